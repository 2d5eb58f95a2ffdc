#pragma once

#include "app/application.h"
#include "app/document_commands.h"
#include "app/document_session.h"
#include "app/prompts.h"
#include "platform/progress.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillaby::cli {

// Wrong words on the command line: one line naming the problem and a hint to --help; exit 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

struct OptionSpec
{
    const char* name;  // "--bits"
    const char* value; // the value's placeholder; nullptr for a switch
    const char* help;
};

struct Invocation;

struct CommandSpec
{
    const char* name;
    const char* synopsis; // after "quillaby-cli NAME "
    const char* summary;  // one line for the global help
    const char* details;  // the command's help after its options; may be empty
    std::size_t minFiles;
    std::size_t maxFiles;
    bool writes; // takes --no-clobber
    std::vector<OptionSpec> options;
    int (*run)(const Invocation&);
};

// A parsed command line: the file names, and the options in the order given.
struct Invocation
{
    const CommandSpec* command = nullptr;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> options;
    bool quiet = false;
    bool noClobber = false;

    bool Has(const std::string& name) const;
    // The last value given for the option.
    std::optional<std::string> Value(const std::string& name) const;
};

// Runs the command line and returns the exit code: 0 done, 1 an error (its message on stderr,
// naming the file it concerns), 2 wrong arguments.
int Run(const Args& args);

// Options anywhere among the file names, --opt=value or --opt value, -- ends the options.
Invocation Parse(const CommandSpec& command, const Args& args);
std::string GlobalHelp();
std::string CommandHelp(const CommandSpec& command);

int RunInfo(const Invocation& invocation);
int RunConvert(const Invocation& invocation);
int RunDepth(const Invocation& invocation);
int RunResize(const Invocation& invocation);
int RunEdit(const Invocation& invocation);
int RunExportFrame(const Invocation& invocation);
int RunTheme(const Invocation& invocation);
int RunThumbnail(const Invocation& invocation);

// --- helpers shared by the commands ---

// A progress bar on stderr, drawn only when stderr is a terminal and the work has lasted long
// enough to be worth one.
// It also stops the work, raising Cancelled, once Ctrl+C or SIGTERM came.
ProgressFn TerminalProgress(const std::string& label);
ProgressFn TerminalBar(const std::string& label);

// The dialogs' defaults and progress on the terminal; errors reach Run as exceptions.
class CliPrompts : public DefaultPrompts
{
public:
    explicit CliPrompts(const std::string& label) : m_progress(TerminalProgress(label)) {}
    void Progress(int done, int total) override
    {
        if (m_progress)
            m_progress(done, total);
    }
    // The Add Frames tab's answer, set by the edit that adds frames.
    AddFramesChoice addChoice;

    std::optional<AddFramesChoice> AskAddFrames(int) override { return addChoice; }

private:
    ProgressFn m_progress;
};

// How a file named on the command line appears in messages ("-" is a standard stream).
std::string InputName(const std::string& arg);
std::string OutputName(const std::string& arg);

// A file to read: a named file, or standard input spooled to a temporary file whose name
// carries the extension of the kind its bytes show.
class InputFile
{
public:
    explicit InputFile(const std::string& arg);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_path, m_name;
    std::filesystem::path m_spool;
};

// A file to write: a named file (refused under --no-clobber when it exists), or standard
// output, written to a temporary file first and copied out by Finish.
class OutputFile
{
public:
    OutputFile(const std::string& arg, const Invocation& invocation);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool IsStandardOutput() const { return m_arg == "-"; }
    // Where the writers write; `extension` names the format for standard output.
    std::string PathFor(const std::string& extension);
    const std::string& Name() const { return m_name; }
    // Copies a standard-output result out and prints the success line unless --quiet.
    void Finish(const std::string& successText);

private:
    std::string m_arg, m_name, m_path;
    std::filesystem::path m_spool;
    bool m_quiet;
};

// The session a command works on, with its prompts.
class CliSession
{
public:
    explicit CliSession(const std::string& label)
        : prompts(label), app(prompts), session(app.session())
    {
    }
    // Opens any file the open command accepts, with the dialogs' defaults; what reading left
    // out is printed on stderr as "NAME: warning".
    void Open(const InputFile& input);
    // Saves through the session's one save path.
    void SaveAnimatedCursor(OutputFile& output);

    CliPrompts prompts;
    Application app;
    DocumentSession& session;
    // How the opened file is named in messages.
    std::string name;
};

// A colour name (clWhite, clFuchsia, …), #RRGGBB, or $00BBGGRR; system colours resolved.
TColor ParseColorOption(const std::string& option, const std::string& text);
// A whole number of the option, within [low, high].
int ParseIntOption(const std::string& option, const std::string& text, int low, int high);
// --size N: the nominal size an X cursor input is read at.
void UseXcursorSize(const Invocation& invocation, DocumentSession& session);
// --sizes 24,32,48: each 1 to kMaxXcursorSize, repeats dropped, order kept.
std::vector<std::uint32_t> XcursorSizesOption(const std::string& text);
// fit, center or crop.
ResizeOption ParseMethod(const std::string& text);
// The .ani output of depth, resize and edit: a name ending in .ani, or standard output.
void RequireAnimatedCursorOutput(const Invocation& invocation);
// Options given that do not apply: "--opaque applies only to .gif output".
void RefuseOption(const Invocation& invocation, const std::string& option, const std::string& why);

namespace texts {
inline constexpr const char* kSavedCursor = "Successfully saved animated cursor.";
inline constexpr const char* kExportedFrame = "Successfully exported frame picture.";
} // namespace texts

std::string Describe(const std::exception& e);

// While one lives, a failure is about the named file: Run, the one place that catches, prints
// the innermost such name before the error ("out.gif: Cannot create file ..."). Wrong
// arguments name no file.
class Subject
{
public:
    explicit Subject(std::string name);
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

private:
    std::string m_name;
    int m_uncaught;
};

// Runs `work` as being about the file `name`.
template <typename Work> auto Concerning(const std::string& name, Work&& work)
{
    const Subject subject(name);
    return work();
}

} // namespace quillaby::cli
