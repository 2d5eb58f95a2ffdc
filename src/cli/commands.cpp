/*
 * Runs one command line: Run answers --version and help itself, finds the command, hands the
 * parsed Invocation to its run function, and turns each exception it catches into a stderr message
 * and an exit code. Subject and Concerning tie a failure to the file it concerns through one
 * thread-local name, which Run clears at the start and reads when it prints. CliSession opens
 * input and saves output through the document session, with the file names used in messages.
 */
#include "cli/commands.h"

#include "app/load_warnings.h"
#include "cli/interrupt.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#ifndef QUILLABY_VERSION
// Used only when the build defines no version of its own.
#define QUILLABY_VERSION "2"
#endif

namespace quillaby::cli {
namespace {

constexpr const char* kProgram = "quillaby-cli";

void ShowWarnings(const std::string& name, const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), warning.c_str());
}

} // namespace

namespace {
// The innermost file a failure was about, set as the failure leaves its Subject.
std::string& FailedSubject()
{
    // thread_local keeps one thread's failure from naming another thread's file.
    thread_local std::string name;
    return name;
}
} // namespace

Subject::Subject(std::string name) : m_name(std::move(name)), m_uncaught(std::uncaught_exceptions())
{
}

Subject::~Subject()
{
    // Only a Subject that an exception unwinds records its name, and only when none is recorded
    // yet; the innermost Subject is destroyed first, so its name wins over those of the enclosing
    // ones.
    if (std::uncaught_exceptions() > m_uncaught && FailedSubject().empty())
        FailedSubject() = m_name;
}

std::string Describe(const std::exception& e)
{
    return DescribeError(e);
}

int Run(const Args& given)
{
    const CommandEntry* command = nullptr;
    // Clears a name left over from an earlier Run on this thread, so a new failure is not blamed
    // on an old file.
    FailedSubject().clear();
    try {
        const Args args = CommandFirst(given);
        const std::string& first = args[0];
        if (first == "--version") {
            std::printf("%s %s\n", kProgram, QUILLABY_VERSION);
            return 0;
        }
        // A bare "help" gives the global help; "help NAME" goes on to look up NAME and print that
        // command's help.
        if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
            std::printf("%s", GlobalHelp().c_str());
            return 0;
        }
        const std::string name = first == "help" ? args[1] : first;
        command = FindCommand(name);
        if (!command)
            throw UsageError("unknown command: " + name);
        const Args rest(args.begin() + 1, args.end());
        // Words after "--" are file names, so a file called --help there does not ask for help.
        const auto end = std::find(rest.begin(), rest.end(), "--");
        if (first == "help" || std::find(rest.begin(), end, "--help") != end ||
            std::find(rest.begin(), end, "-h") != end) {
            std::printf("%s", CommandHelp(*command).c_str());
            return 0;
        }
        if (std::find(rest.begin(), end, "--version") != end) {
            std::printf("%s %s\n", kProgram, QUILLABY_VERSION);
            return 0;
        }
        // Parse may throw UsageError or other errors; the handlers below then name the command it
        // was working on.
        return command->run(Parse(*command, rest));
    }
    catch (const UsageError& e) {
        // The hint names the command when one was found, e.g. "Try 'quillaby-cli resize --help'";
        // for an unknown command it points at the global "quillaby-cli --help".
        std::fprintf(stderr, "%s: %s\nTry '%s%s%s --help' for more information.\n", kProgram,
                     e.what(), kProgram, command ? " " : "", command ? command->name : "");
        return 2;
    }
    catch (const InvalidChoice& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s %s --help' for more information.\n", kProgram,
                     e.what(), kProgram, command ? command->name : "");
        return 2;
    }
    catch (const Cancelled&) {
        // Ctrl+C or a kill: the work stopped at a step and removed what it was writing.
        std::fprintf(stderr, "%s: interrupted; nothing was written\n", kProgram);
        return InterruptExitCode();
    }
    catch (const std::exception& e) {
        const std::string& subject = FailedSubject();
        // Prefixes the innermost file a Subject recorded, e.g. "out.gif: ...", or prints the bare
        // message when no Subject was unwinding.
        std::fprintf(stderr, "%s%s%s\n", subject.c_str(), subject.empty() ? "" : ": ",
                     Describe(e).c_str());
        return 1;
    }
}

void CliSession::Open(const InputFile& input)
{
    // Set first so later messages name the file even if opening fails.
    name = input.Name();
    // A failed open is reported as a usage error, exit 2, and any exception thrown inside is
    // prefixed with the input's name.
    Concerning(input.Name(), [&] {
        if (!session.OpenNamedFile(input.Path())) {
            throw UsageError("cannot open " + input.Name() +
                             ": the input must be an .ani, .gif, .avi, .bmp strip, .qbd, .cur, "
                             ".ico or X cursor file");
        }
    });
    // Warnings are printed only after a successful open.
    ShowWarnings(input.Name(), session.OpenWarnings());
}

void CliSession::SaveAnimatedCursor(OutputFile& output)
{
    // For standard output this is a spool file whose .ani extension tells the writer the format;
    // Finish then copies it out.
    const std::string path = output.PathFor(".ani");
    Concerning(output.Name(), [&] { session.SaveAnimatedCursor(path); });
    output.Finish(texts::kSavedCursor);
}

} // namespace quillaby::cli
