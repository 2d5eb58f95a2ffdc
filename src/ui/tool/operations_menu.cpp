#include "ui/tool/operations_menu.h"

#include "app/document_commands.h"
#include "app/operation_commands.h"
#include "ui/image_conversion.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/operation_tab.h"

#include <QMenu>

namespace quillaby::ui {

namespace {

QImage Rendered(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    return ToQImage(argb);
}

} // namespace

void AddOperationItems(QMenu& menu)
{
    const std::pair<const char*, FrameOperationKind> items[] = {
        {"Horizontal Flip", FrameOperationKind::HorizontalFlip},
        {"Vertical Flip", FrameOperationKind::VerticalFlip},
        {"Rotate Left", FrameOperationKind::RotateLeft},
        {"Rotate Right", FrameOperationKind::RotateRight},
        {"Rotate...", FrameOperationKind::Rotate},
        {"Merge with Image...", FrameOperationKind::Merge}};
    for (const auto& item : items) {
        if (item.second == FrameOperationKind::Merge)
            menu.addSeparator();
        menu.addAction(item.first)->setData(static_cast<int>(item.second));
    }
}

FrameCommandResult RunOperationsMenu(QWidget* parent, const QPoint& globalPos,
                                     DocumentSession& session, Prompts& prompts,
                                     ProgramOptions* options, Preferences* preferences,
                                     const StepSelection& selection)
{
    RequireSelectionToModify(selection);
    QMenu menu(parent);
    menu.setAccessibleName("Operation");
    AddOperationItems(menu);
    const QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return {};
    return RunOperation(parent, session, prompts, options, preferences, selection,
                        static_cast<FrameOperationKind>(chosen->data().toInt()));
}

FrameCommandResult RunOperation(QWidget* parent, DocumentSession& session, Prompts& prompts,
                                ProgramOptions* options, Preferences* preferences,
                                const StepSelection& selection, FrameOperationKind kind)
{
    const std::optional<PreparedOperation> prepared =
        PrepareOperation(session, prompts, options, selection, kind);
    if (!prepared)
        return {};
    FrameToolDialog dialog(preferences, parent);
    dialog.setWindowTitle(QString::fromStdString(OperationLabel(kind)));
    dialog.ShowTab(kOperationTab);
    dialog.operationTab()->SetPictures(Rendered(*prepared->before), Rendered(*prepared->after));
    if (dialog.Run() != kToolOk)
        return {};
    return ApplyOperation(session, selection, kind, prepared->options);
}

} // namespace quillaby::ui
