/*
 * Starts outside programs for the prompts. StartProgram launches a program, found by name on the
 * search path, with its arguments and does not wait for it. OpenWithDefaultApplication hands a
 * path to whatever the desktop associates with it. On Windows each argument is quoted into the
 * single command line the child splits again; elsewhere posix_spawnp gets the arguments as they
 * are and a detached thread reaps the child. A program that cannot start raises Error naming it
 * and giving the system's reason.
 */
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

#ifdef _WIN32
// Windows hands a child one command line that it splits again: quote each argument so that it
// comes back whole (backslashes before a quote doubled, quotes escaped).
std::string QuotedArgument(const std::string& argument)
{
    // An argument with no blank, tab, newline, vertical tab or quote passes as it is; an empty one
    // still gets quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: n of them become 2n+1 there, so a\"b becomes
        // "a\\\"b", while a\b stays a\b inside the quotes.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}
#endif
} // namespace

void Prompts::StartProgram(const std::vector<std::string>& arguments)
{
    // With no program name there is nothing to run; this is reported as "not found", with an empty
    // name.
    if (arguments.empty())
        throw Error(Format(kCannotStart, "", std::strerror(ENOENT)));
#ifdef _WIN32
    std::vector<std::string> quoted;
    for (const std::string& argument : arguments)
        quoted.push_back(QuotedArgument(argument));
    std::vector<char*> argv;
    for (const std::string& argument : quoted)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The program is looked up by its unquoted name; _P_NOWAIT returns as soon as the child is
    // created.
    if (_spawnvp(_P_NOWAIT, arguments[0].c_str(), argv.data()) == -1)
        throw Error(Format(kCannotStart, arguments[0].c_str(), std::strerror(errno)));
#else
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, so that number is what gets
    // described.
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
    // ShellExecuteA signals success with a value above 32; anything else is taken to mean no
    // associated program.
    if (reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        throw Error(Format(kCannotStart, path.c_str(), "no program is associated with it"));
#else
    // xdg-open is started like any other program, so a missing xdg-open gives the usual "Cannot
    // start" error.
    StartProgram({"xdg-open", path});
#endif
}

} // namespace quillaby
