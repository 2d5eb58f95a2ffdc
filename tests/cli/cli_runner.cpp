#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sys/wait.h>

namespace quillaby::test {
namespace {

std::string Quote(const std::string& arg)
{
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

CliResult RunCli(const std::vector<std::string>& args, const CliContext& context)
{
    TempDir capture;
    std::string command = Quote(QUILLABY_CLI);
    if (!context.cwd.empty())
        command = "cd " + Quote(context.cwd.string()) + " && " + command;
    for (const auto& arg : args)
        command += " " + Quote(arg);
    command += " >" + Quote((capture / "out").string()) + " 2>" +
               Quote((capture / "err").string()) + " <" +
               Quote(context.input.empty() ? "/dev/null" : context.input.string());
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Slurp(capture / "out");
    result.err = Slurp(capture / "err");
    return result;
}

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("quillaby-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string CorpusFile(const std::string& relative)
{
    return (std::filesystem::path(QUILLABY_CORPUS_DIR) / relative).string();
}

nlohmann::json JsonOf(const CliResult& result)
{
    const nlohmann::json json = nlohmann::json::parse(result.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON:\n" << result.out << result.err;
    return json.is_discarded() ? nlohmann::json() : json;
}

} // namespace quillaby::test
