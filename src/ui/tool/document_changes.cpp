/*
 * Runs the Properties page's whole-document colour depth and size changes. Each command first
 * checks that the session has steps and frames. It then fills the matching page of a local frame
 * tool dialog, and on OK reads the page's options and hands StartDocumentChange a lambda that
 * rebuilds the document. StartDocumentChange runs that work on a copy read from the session's
 * bytes and has the session adopt the result under one label.
 */
#include "ui/tool/document_changes.h"

#include "app/document_commands.h"
#include "app/document_jobs.h"
#include "app/preferences.h"
#include "app/properties_view.h"
#include "imaging/document_rebuild.h"
#include "ui/main/job_runner.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/resize_tab.h"

namespace quillaby::ui {

namespace {

// Both counts must be positive, since both pages read the session's frame 0.
bool HasFrames(const DocumentSession& session)
{
    return session.Loaded() && session.Document().StepCount() > 0 &&
           session.Document().FrameCount() > 0;
}

} // namespace

bool StartDocumentChange(JobRunner& jobs, DocumentSession& session, const std::string& label,
                         DocumentWork work)
{
    // The work lambda captures only these copies, never the session, and reads its own document
    // from the bytes. Only the completion lambda touches the session, and it holds it by
    // reference, so the session must outlive the job.
    const SharedBytes bytes = DocumentBytesForWork(session);
    const DocumentProperties properties = session.editing.Properties();
    return jobs.Start<std::shared_ptr<TKAniCur>>(
        [bytes, properties, work = std::move(work)](const ProgressFn& progress) {
            return std::shared_ptr<TKAniCur>(
                work(*ReadDocumentForWork(bytes), properties, progress));
        },
        [&session, label](std::shared_ptr<TKAniCur> changed) {
            // Runs with the work's result; until then the session keeps its document.
            session.ChangeDocument(*changed, label);
        });
}

void PrepareColorsPage(FrameToolDialog& dialog, const DocumentSession& session)
{
    dialog.setWindowTitle("Modify Color Depth");
    dialog.ShowTab(kColorsTab);
    const TKAniCur& document = session.Document();
    // The pointer from ChosenFrame lives until the end of this statement, long enough for SetFrame
    // to take its copy.
    dialog.colorsTab()->SetFrame(*session.ChosenFrame(0), FindUnusedDocumentColor(document));
}

void ApplyColorsPage(const FrameToolDialog& dialog, DocumentSession& session, JobRunner& jobs)
{
    const ColorDepthOptions options = dialog.colorsTab()->Options();
    StartDocumentChange(jobs, session, texts::kModifyColorDepth,
                        [options](const TKAniCur& document, const DocumentProperties& properties,
                                  const ProgressFn& progress) {
                            return ColorDepthChanged(document, properties, options, progress);
                        });
}

void PrepareResizePage(FrameToolDialog& dialog, const DocumentSession& session,
                       const Preferences* preferences)
{
    dialog.setWindowTitle("Modify Cursor Size");
    dialog.ShowTab(kResizeTab);
    const TKAniCur& document = session.Document();
    // Held in a named pointer because the frame is read several times below.
    const std::unique_ptr<TKExIcon> chosen = session.ChosenFrame(0);
    const TKExIcon& first = *chosen;
    // Without preferences the page opens on the default method; the stored integer is cast
    // straight to a ResizeOption.
    const int method = preferences ? preferences->ResizeMethod() : prefs::kDefaultResizeMethod;
    dialog.resizeTab()->SetFrame(
        first, FindUnusedDocumentColor(document),
        QString::fromStdString(DimensionsText(first.GetWidth(), first.GetHeight())),
        static_cast<ResizeOption>(method));
}

void ApplyResizePage(const FrameToolDialog& dialog, DocumentSession& session, JobRunner& jobs,
                     Preferences* preferences)
{
    const FrameSizeOptions options = dialog.resizeTab()->Options();
    // The method is stored and saved as soon as OK is pressed, before the job starts.
    if (preferences) {
        preferences->SetValue(prefs::kMainWindow, prefs::kResizeMethod,
                              std::to_string(static_cast<int>(options.option)));
        preferences->Save();
    }
    // The chosen size takes the asked size, as the page showed it.
    const ImageSize reference = session.ChosenSize();
    StartDocumentChange(
        jobs, session, texts::kModifyCursorSize,
        [options, reference](const TKAniCur& document, const DocumentProperties& properties,
                             const ProgressFn& progress) {
            return CursorSizeChanged(document, properties, options, progress, reference);
        });
}

void ModifyColorDepth(QWidget* parent, DocumentSession& session, JobRunner& jobs,
                      Preferences* preferences)
{
    if (!HasFrames(session))
        return;
    // The dialog is local and gone when this returns; the options are read from it before that,
    // and the job holds only copies.
    FrameToolDialog dialog(preferences, parent);
    PrepareColorsPage(dialog, session);
    if (dialog.Run() == kToolOk)
        ApplyColorsPage(dialog, session, jobs);
}

void ModifyCursorSize(QWidget* parent, DocumentSession& session, JobRunner& jobs,
                      Preferences* preferences)
{
    if (!HasFrames(session))
        return;
    FrameToolDialog dialog(preferences, parent);
    PrepareResizePage(dialog, session, preferences);
    if (dialog.Run() == kToolOk)
        ApplyResizePage(dialog, session, jobs, preferences);
}

} // namespace quillaby::ui
