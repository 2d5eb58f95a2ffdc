#include "app/prompts.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include <shellapi.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace quillaby {

namespace {
constexpr const char* kCannotStart = "Cannot start \"%s\": %s";
}

void Prompts::StartProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw Error(Format(kCannotStart, "", std::strerror(ENOENT)));
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
#ifdef _WIN32
    if (_spawnvp(_P_NOWAIT, argv[0], argv.data()) == -1)
        throw Error(Format(kCannotStart, argv[0], std::strerror(errno)));
#else
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw Error(Format(kCannotStart, argv[0], std::strerror(error)));
    // Nobody waits for the editor; reap it when it ends so it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
#endif
}

void Prompts::OpenWithDefaultApplication(const std::string& path)
{
#ifdef _WIN32
    if (reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        throw Error(Format(kCannotStart, path.c_str(), "no program is associated with it"));
#else
    StartProgram({"xdg-open", path});
#endif
}

} // namespace quillaby
