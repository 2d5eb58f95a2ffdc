#include "ui/tool/document_changes.h"

#include "app/command_boundary.h"

#include "app/document_commands.h"
#include "app/preferences.h"
#include "app/properties_view.h"
#include "imaging/document_rebuild.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/resize_tab.h"

#include <QApplication>
#include <QCursor>

namespace quillaby::ui {

namespace {

// The hourglass for the length of the work, gone again on every way out.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

template <typename Work> void RunWaiting(Prompts& prompts, Work work)
{
    RunCommand(prompts, [&] {
        WaitCursor wait;
        work();
    });
}

bool HasFrames(const DocumentSession& session)
{
    return session.Loaded() && session.Document().StepCount() > 0 &&
           session.Document().FrameCount() > 0;
}

} // namespace

void PrepareColorsPage(FrameToolDialog& dialog, const DocumentSession& session)
{
    dialog.setWindowTitle("Modify Color Depth");
    dialog.ShowTab(kColorsTab);
    const TKAniCur& document = session.Document();
    dialog.colorsTab()->SetFrame(document.StepFrame(0), FindUnusedDocumentColor(document));
}

void ApplyColorsPage(const FrameToolDialog& dialog, DocumentSession& session, Prompts& prompts)
{
    const ColorDepthOptions options = dialog.colorsTab()->Options();
    RunWaiting(prompts, [&] { ChangeColorDepth(session, options); });
}

void PrepareResizePage(FrameToolDialog& dialog, const DocumentSession& session,
                       const Preferences* preferences)
{
    dialog.setWindowTitle("Modify Cursor Size");
    dialog.ShowTab(kResizeTab);
    const TKAniCur& document = session.Document();
    TKExIcon& first = document.StepFrame(0);
    const int method = preferences ? preferences->ResizeMethod() : prefs::kDefaultResizeMethod;
    dialog.resizeTab()->SetFrame(
        first, FindUnusedDocumentColor(document),
        QString::fromStdString(DimensionsText(first.GetWidth(), first.GetHeight())),
        static_cast<ResizeOption>(method));
}

void ApplyResizePage(const FrameToolDialog& dialog, DocumentSession& session, Prompts& prompts,
                     Preferences* preferences)
{
    const FrameSizeOptions options = dialog.resizeTab()->Options();
    if (preferences) {
        preferences->SetValue(prefs::kMainWindow, prefs::kResizeMethod,
                              std::to_string(static_cast<int>(options.option)));
        preferences->Save();
    }
    RunWaiting(prompts, [&] { ChangeCursorSize(session, options); });
}

void ModifyColorDepth(QWidget* parent, DocumentSession& session, Prompts& prompts,
                      Preferences* preferences)
{
    if (!HasFrames(session))
        return;
    FrameToolDialog dialog(preferences, parent);
    PrepareColorsPage(dialog, session);
    if (dialog.Run() == kToolOk)
        ApplyColorsPage(dialog, session, prompts);
}

void ModifyCursorSize(QWidget* parent, DocumentSession& session, Prompts& prompts,
                      Preferences* preferences)
{
    if (!HasFrames(session))
        return;
    FrameToolDialog dialog(preferences, parent);
    PrepareResizePage(dialog, session, preferences);
    if (dialog.Run() == kToolOk)
        ApplyResizePage(dialog, session, prompts, preferences);
}

} // namespace quillaby::ui
