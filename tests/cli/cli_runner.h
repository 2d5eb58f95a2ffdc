#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace quillaby::test {

struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct CliContext
{
    std::filesystem::path cwd;   // the working folder; the test's own when empty
    std::filesystem::path input; // standard input; /dev/null when empty
};

// Runs the real quillaby-cli binary with the arguments; stdout and stderr are captured.
CliResult RunCli(const std::vector<std::string>& args, const CliContext& context = {});

// A fresh folder for one test, removed afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string CorpusFile(const std::string& relative);

// What `info` printed, parsed; a failed test and null when it is not JSON.
nlohmann::json JsonOf(const CliResult& result);

} // namespace quillaby::test
