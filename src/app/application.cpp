/*
 * Holds the program state that the desktop and the command line share, and routes document changes
 * to listeners. The constructor makes the application the session's listener and hands the session
 * the options; the destructor clears that pointer. DocumentChanged adds any saved path to the
 * recent list and then forwards the notice to each registered listener. AddRecent and
 * RequireRecentFile send an empty notice so listeners redraw the recent list. The file commands
 * run the session's open and save paths and add files that succeeded to the recent list.
 * RestoreSettings and StoreSettings move that list to and from the preferences when there are any.
 */
#include "app/application.h"

#include "app/document_jobs.h"
#include "app/preferences.h"
#include "platform/errors.h"
#include "platform/file_names.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace quillaby {

// m_frameEditor keeps m_options, which is declared before it and so is already built. The clock
// counts steady-clock milliseconds, so changes to the wall clock never move a status time-out.
Application::Application(Prompts& prompts, Preferences* preferences)
    : m_prompts(prompts), m_preferences(preferences), m_session(prompts),
      m_frameEditor(prompts, m_options), m_clock([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      })
{
    m_session.SetListener(this);
    m_session.programOptions = &m_options;
}

Application::~Application()
{
    // The session keeps no pointer to this object once its destruction begins.
    m_session.SetListener(nullptr);
}

void Application::AddListener(ChangeListener* listener)
{
    m_listeners.push_back(listener);
}

void Application::RemoveListener(ChangeListener* listener)
{
    // Erase-remove drops every copy, so a listener added twice goes with one call.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void Application::DocumentChanged(const ChangeNotice& notice)
{
    // The saved path joins the list before listeners hear, so they show the updated list.
    if (!notice.savedTo.empty())
        m_recent.Add(notice.savedTo);
    // A listener may remove itself while it is told.
    const std::vector<ChangeListener*> listeners = m_listeners;
    for (ChangeListener* listener : listeners)
        listener->DocumentChanged(notice);
}

bool Application::Open(const std::string& path)
{
    std::error_code ec;
    // With the error_code overload, a path that cannot be checked counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(path, ec))
        return false;
    // Only a file that opened is worth offering again; a failure raised on the way is not.
    if (!m_session.OpenNamedFile(path))
        return false;
    AddRecent(path);
    return true;
}

bool Application::OpenWithDialog()
{
    const std::optional<std::string> chosen = m_prompts.ChooseFileToOpen(m_session.openFileName);
    if (!chosen)
        return false;
    // The choice is stored before Open, and it becomes the dialog's proposal next time.
    m_session.openFileName = *chosen;
    if (!m_session.Open(OpenSender::Named))
        return false;
    AddRecent(*chosen);
    return true;
}

void Application::AddRecent(const std::string& path)
{
    m_recent.Add(path);
    // An empty notice has no savedTo, so DocumentChanged only passes it on to the listeners.
    DocumentChanged(ChangeNotice{});
}

void Application::AdoptConversion(const TKAniCur& converted, const std::string& path)
{
    quillaby::AdoptConversion(m_session, converted, path);
    AddRecent(path);
}

void Application::RequireRecentFile(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return;
    m_recent.Remove(path);
    DocumentChanged(ChangeNotice{});
    // The list is updated and listeners are told before the throw, so the removal stands although
    // the command ends in a message box.
    throw Refusal(Format(texts::kRecentFileGone, path.c_str()), Refusal::Shown::MessageBox);
}

void Application::NewCursor()
{
    m_session.NewCursor();
}

bool Application::SaveAs()
{
    const std::string& proposed = m_session.saveFileName;
    std::optional<std::string> path =
        m_prompts.ChooseFileToSave({texts::kSaveDialogTitle, texts::kSaveFilter, false,
                                    proposed == ".ani" ? "" : proposed, "ani"});
    // An empty path is treated like a cancel.
    if (!path || path->empty())
        return false;
    m_session.SaveAnimatedCursor(*path);
    return true;
}

bool Application::Save()
{
    if (!m_session.HasFile())
        return SaveAs();
    m_session.SaveAnimatedCursor(m_session.saveFileName);
    return true;
}

std::string Application::SaveChangesQuestion(DiscardReason reason) const
{
    const char* before = reason == DiscardReason::Closing   ? "closing"
                         : reason == DiscardReason::Opening ? "opening another file"
                                                            : "starting a new cursor";
    return "Save changes to " + DocumentName() + " before " + before + "?";
}

bool Application::MayDiscardChanges(DiscardReason reason)
{
    if (!m_session.Loaded() || !m_session.Modified())
        return true;
    switch (m_prompts.AskSaveChanges(SaveChangesQuestion(reason))) {
    case SaveChangesAnswer::Save:
        // A save that leaves the document still modified does not let the work go on.
        return Save() && !m_session.Modified();
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    // Cancel keeps the changes and stops the work.
    return false;
}

std::string Application::DocumentName() const
{
    const std::string& name = m_session.saveFileName;
    // Empty and the bare ".ani" both count as no name.
    if (name.empty() || name == ".ani")
        return texts::kUntitled;
    return FileNameOf(name);
}

void Application::RestoreSettings()
{
    // Without preferences, the recent list keeps what it holds.
    if (m_preferences)
        m_recent.Assign(m_preferences->RecentFiles());
}

void Application::StoreSettings()
{
    if (m_preferences)
        m_preferences->SetRecentFiles(m_recent.Entries());
}

} // namespace quillaby
