// Ctrl+C half-way through a convert: the command stops at its next step with 128 + the signal,
// and neither the output nor any temporary file is left in the folder.
#include "cli_runner.h"

#include "../imaging/test_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quillaby::test {
namespace {

namespace fs = std::filesystem;

// Enough 32 x 32 steps that writing them takes a while even on a fast machine.
constexpr int kSteps = 2000;

void WriteLongCursor(const fs::path& path)
{
    TKAniCur document;
    for (int i = 0; i < kSteps; ++i) {
        auto frame = MakeFrame(pf24bit, 32, 32, [i](int x, int y) -> std::optional<Color32> {
            if ((x * y + i) % 7 == 0)
                return std::nullopt;
            return Opaque(MakeColor((i * 13) % 256, x * 8, y * 8));
        });
        frame->Rate = 3;
        document.AddFrame(std::move(frame));
    }
    document.Pack(0, 0);
    document.SaveToFile(path.string());
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the command with its output on a file, sends `signal` once `halfWay` says so, and
// returns its exit status and what it printed on stderr.
std::pair<int, std::string> Interrupted(const std::vector<std::string>& args, int signal,
                                        const std::function<bool()>& halfWay, const fs::path& err)
{
    std::vector<std::string> argv{QUILLABY_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& arg : argv)
        raw.push_back(arg.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (!sent && halfWay()) {
            kill(pid, signal);
            sent = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the command did not stop";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(sent) << "the command finished before half-way was seen";
    std::ifstream in(err);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(Interrupt, AConvertStoppedHalfWayLeavesNoOutputAndNoTemporary)
{
    TemporaryFolder inputs;
    WriteLongCursor(inputs / "long.ani");
    const struct
    {
        const char* output;
        int signal;
        int code;
    } cases[] = {
        // A disassembly writes one picture per step under a temporary name: half of them seen
        // is half-way.
        {"out.qbd", SIGINT, 130},
        // The other formats write one temporary file; its first bytes mark the start.
        {"out.gif", SIGTERM, 143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TemporaryFolder folder;
        const fs::path out = folder / c.output;
        const auto halfWay = [&] {
            std::error_code ec;
            int files = 0;
            for (auto it = fs::directory_iterator(folder.Path(), ec);
                 !ec && it != fs::directory_iterator(); it.increment(ec))
                ++files;
            return fs::path(c.output).extension() == ".qbd" ? files >= kSteps / 2 : files > 0;
        };
        const auto [code, err] =
            Interrupted({"convert", (inputs / "long.ani").string(), out.string()}, c.signal,
                        halfWay, inputs / "err.txt");
        EXPECT_EQ(code, c.code) << err;
        EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});
    }
}

} // namespace
} // namespace quillaby::test
