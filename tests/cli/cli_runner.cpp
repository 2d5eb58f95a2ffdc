#include "cli_runner.h"

#include "support/documents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
    TemporaryFolder capture;
    std::string command = Quote(QUILLABY_CLI);
    if (!context.environment.empty()) {
        std::string env = "env";
        for (const std::string& variable : context.environment)
            env += " " + Quote(variable);
        command = env + " " + command;
    }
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

std::string WriteCoin(const TemporaryFolder& folder)
{
    CursorRecipe coin;
    coin.pictures = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    coin.rates.assign(coin.pictures.size(), 3);
    coin.format = pf4bit;
    coin.title = "Spinning Coin";
    coin.author = "Tester";
    coin.hotspotX = coin.hotspotY = 16;
    WriteCursor(folder.File("coin.ani"), coin);
    return folder.File("coin.ani");
}

std::string WriteDrum(const TemporaryFolder& folder)
{
    CursorRecipe drum;
    drum.pictures = {3, 4, 5, 6};
    drum.rates.assign(drum.pictures.size(), 10);
    drum.format = pf4bit;
    drum.title = "Drum";
    WriteCursor(folder.File("drum.ani"), drum);
    return folder.File("drum.ani");
}

std::string WriteAero(const TemporaryFolder& folder)
{
    CursorRecipe aero;
    aero.pictures = {0, 1, 2, 3, 4};
    aero.rates = {4, 6, 8, 6, 4};
    aero.title = "Working";
    aero.hotspotX = 5;
    aero.hotspotY = 2;
    WriteCursor(folder.File("aero_working.ani"), aero);
    return folder.File("aero_working.ani");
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
