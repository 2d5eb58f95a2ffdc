#pragma once

#include "app/command_boundary.h"
#include "app/document_session.h"
#include "app/frame_editor.h"
#include "app/image_editor.h"
#include "app/recent_files.h"
#include "app/status_message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillaby {

class Preferences;

// What would throw the unsaved changes away; the question names it.
enum class DiscardReason
{
    Closing,
    Opening,
    NewCursor
};

namespace texts {
inline constexpr const char* kSaveDialogTitle = "Save animated cursor as";
inline constexpr const char* kSaveFilter = "Animated cursors (*.ani)|*.ani|All files (*.*)|*.*";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kRecentFileGone =
    "%s no longer exists. It has been removed from the recently opened files.";
} // namespace texts

// The program without its windows: the current document with its history, the Program Options,
// the frame editor the add-frames and export-frame commands share, the recent files, the
// preferences and the status bar's rule. The desktop and the command line each build one and
// drive it the same way; listeners hear of every change of the document, its history and its
// saved state through one notification.
class Application : private ChangeListener
{
public:
    // `preferences` may be null: nothing is kept between runs (the command line, tests).
    explicit Application(Prompts& prompts, Preferences* preferences = nullptr);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Prompts& prompts() { return m_prompts; }
    DocumentSession& session() { return m_session; }
    const DocumentSession& session() const { return m_session; }
    // The Program Options page's settings: this run only, defaults at every start.
    ProgramOptions& options() { return m_options; }
    FrameEditor& frameEditor() { return m_frameEditor; }
    RecentFiles& recent() { return m_recent; }
    const RecentFiles& recent() const { return m_recent; }
    Preferences* preferences() const { return m_preferences; }

    // The status bar's message and its clear rule, on the application's clock in milliseconds
    // (the steady clock; tests set their own).
    StatusMessage& status() { return m_status; }
    std::int64_t Now() const { return m_clock(); }
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    void AddListener(ChangeListener* listener);
    void RemoveListener(ChangeListener* listener);

    // The command boundary for the window (RunCommand): true when the command ran to its end.
    template <typename Command> bool Run(Command&& command)
    {
        return RunCommand(m_prompts, std::forward<Command>(command));
    }

    // --- the file commands; each raises its errors ---
    // A file given by name (the first argument, a drop, a recent entry); false when it does not
    // exist or nothing was opened.
    bool Open(const std::string& path);
    // The open dialog, then the file; false when cancelled or nothing was opened.
    bool OpenWithDialog();
    void NewCursor();
    // The save dialog, then the save; false when cancelled.
    bool SaveAs();
    // A document with a file of its own is written straight back to it (no dialog, no replace
    // question); any other goes through the save dialog. False when cancelled.
    bool Save();
    // Asks Save / Discard / Cancel over unsaved changes; true when the work may go on. Save
    // saves as Save does.
    bool MayDiscardChanges(DiscardReason reason = DiscardReason::Opening);
    // "Save changes to horse.ani before closing?"
    std::string SaveChangesQuestion(DiscardReason reason) const;
    // A file that opened or was saved joins the recent list, which is part of what listeners
    // show.
    void AddRecent(const std::string& path);
    // The last half of a conversion the window ran as a job: the document becomes the session's
    // and its file joins the recent list.
    void AdoptConversion(const TKAniCur& converted, const std::string& path);
    // Before a recent entry is opened: a file that is gone is dropped from the list, and a
    // message box names it.
    void RequireRecentFile(const std::string& path);
    // The name the window's caption shows: the saved file's name, else "Untitled".
    std::string DocumentName() const;

    // The recent files kept between runs; the preferences are written by the caller.
    void RestoreSettings();
    void StoreSettings();

private:
    void DocumentChanged(const ChangeNotice& notice) override;

    Prompts& m_prompts;
    Preferences* m_preferences;
    DocumentSession m_session;
    ProgramOptions m_options;
    FrameEditor m_frameEditor;
    RecentFiles m_recent;
    StatusMessage m_status;
    std::function<std::int64_t()> m_clock;
    std::vector<ChangeListener*> m_listeners;
};

} // namespace quillaby
