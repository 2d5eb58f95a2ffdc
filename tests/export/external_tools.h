#pragma once
// Runs the third-party readers the export tests check our files with. A test whose tool is
// missing is skipped, never passed.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace quillaby::test {

struct ToolResult
{
    int status = -1;
    std::string output; // standard output and standard error
};

inline ToolResult RunTool(const std::string& command)
{
    ToolResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    result.status = pclose(pipe);
    return result;
}

inline bool HaveTool(const std::string& name)
{
    return RunTool("command -v " + name + " >/dev/null").status == 0;
}

// The system's Python with Pillow; another Python on the path may lack it.
inline std::string PillowPython()
{
    static const std::string found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"})
            if (RunTool(std::string(python) + " -c 'import PIL'").status == 0)
                return std::string(python);
        return std::string();
    }();
    return found;
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Runs a Python snippet with Pillow; the paths are its sys.argv[1:].
inline ToolResult RunPillow(const std::string& script, const std::vector<std::string>& paths)
{
    const std::string python = PillowPython();
    if (python.empty())
        return ToolResult{};
    std::string command = python + " -c " + Quoted(script);
    for (const std::string& path : paths)
        command += " " + Quoted(path);
    return RunTool(command);
}

inline ToolResult RunPillow(const std::string& script, const std::string& path)
{
    return RunPillow(script, std::vector<std::string>{path});
}

#define QUILLABY_REQUIRE_TOOL(tool)                                                                \
    do {                                                                                           \
        if (!::quillaby::test::HaveTool(tool))                                                     \
            GTEST_SKIP() << tool << " is not installed";                                           \
    } while (0)

#define QUILLABY_REQUIRE_PILLOW()                                                                  \
    do {                                                                                           \
        if (::quillaby::test::PillowPython().empty())                                              \
            GTEST_SKIP() << "Python with Pillow is not installed";                                 \
    } while (0)

} // namespace quillaby::test
