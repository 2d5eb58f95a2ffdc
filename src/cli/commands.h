#pragma once

#include "app/application.h"
#include "app/document_commands.h"
#include "app/document_session.h"
#include "app/prompts.h"
#include "cli/arguments.h"
#include "cli/cli_errors.h"
#include "cli/command_table.h"
#include "cli/option_values.h"
#include "cli/standard_streams.h"
#include "platform/progress.h"

#include <optional>
#include <string>
#include <vector>

namespace quillaby::cli {

// Runs the command line and returns the exit code: 0 done, 1 an error (its message on stderr,
// naming the file it concerns), 2 wrong arguments.
int Run(const Args& args);

int RunInfo(const Invocation& invocation);
int RunConvert(const Invocation& invocation);
int RunDepth(const Invocation& invocation);
int RunResize(const Invocation& invocation);
int RunEdit(const Invocation& invocation);
int RunExportFrame(const Invocation& invocation);
int RunTheme(const Invocation& invocation);
int RunThumbnail(const Invocation& invocation);

// The dialogs' defaults and progress on the terminal; errors reach Run as exceptions.
class CliPrompts : public DefaultPrompts
{
public:
    explicit CliPrompts(const std::string& label) : m_progress(TerminalProgress(label)) {}
    // A failure ends the bar before Run prints it.
    ~CliPrompts() override
    {
        if (m_progress)
            m_progress(0, 0);
    }
    CliPrompts(const CliPrompts&) = delete;
    CliPrompts& operator=(const CliPrompts&) = delete;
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

namespace texts {
inline constexpr const char* kSavedCursor = "Successfully saved animated cursor.";
inline constexpr const char* kExportedFrame = "Successfully exported frame picture.";
} // namespace texts

} // namespace quillaby::cli
