/*
 * Offers the frame operations as a popup menu and runs them: flips, quarter turns, rotation by a
 * typed angle, and merging with an imported picture. AskOperationInputs gathers what an operation
 * needs. RunOperation previews the operation on the first selected step in the Operation tab and,
 * on OK, hands the whole selection to ApplyOperation. OperateOnWorkingFrame applies the operation
 * straight to the editor's frame. Both the preview and the editor's operation work on copies, so a
 * failed operation or a cancel leaves the document and the editor frame as they were.
 */
#include "ui/tool/operations_menu.h"

#include "app/command_boundary.h"

#include "app/document_commands.h"
#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"
#include "ui/image_conversion.h"
#include "ui/qt_prompts.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/operation_tab.h"
#include "ui/tool/picture_import.h"

#include <QMenu>

namespace quillaby::ui {

namespace {

constexpr const char* kRotationTitle = "Rotation";
constexpr const char* kRotationPrompt = "Please enter the angle in degrees (-360..360):";

// ToQImage takes a 32-bit ARGB bitmap, so the frame is rendered into one first.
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
        // The separator sets Merge apart from the flips and rotations.
        if (item.second == FrameOperationKind::Merge)
            menu.addSeparator();
        // The kind travels as an int in the action's data, and RunOperationsMenu casts it back.
        menu.addAction(item.first)->setData(static_cast<int>(item.second));
    }
}

bool AskOperationInputs(Prompts& prompts, FrameOperationKind kind, const TKExIconCursor& like,
                        FrameOperationOptions& options, std::unique_ptr<TKExIcon>& mergePicture)
{
    // Only Rotate and Merge ask anything; every other kind returns true at once and leaves options
    // untouched.
    if (kind == FrameOperationKind::Rotate) {
        // The angle text already in options is offered as the default answer.
        const std::optional<std::string> angle =
            prompts.InputBox(kRotationTitle, kRotationPrompt, options.angleText);
        if (!angle)
            return false;
        options.angleText = *angle;
    } else if (kind == FrameOperationKind::Merge) {
        const std::optional<std::string> path = ChooseImportPicture(prompts);
        if (!path)
            return false;
        // mergePicture owns the imported picture and options.mergePicture only points at it, so
        // the caller must keep mergePicture alive for as long as options is used.
        mergePicture = ImportPictureLike(prompts, *path, like);
        if (!mergePicture)
            return false;
        options.mergePicture = mergePicture.get();
    }
    return true;
}

bool OperateOnWorkingFrame(Prompts& prompts, FrameEditor& editor, FrameOperationKind kind)
{
    if (!editor.HasFrame())
        return false;
    FrameOperationOptions options;
    std::unique_ptr<TKExIcon> mergePicture;
    if (!AskOperationInputs(prompts, kind, editor.Frame(), options, mergePicture))
        return false;
    // On a copy: a failed operation leaves the working frame as it was.
    std::unique_ptr<TKExIcon> frame = CopyFrame(editor.Frame());
    // The editor's background colour, reduced to its RGB part, becomes the copy's transparent
    // colour.
    frame->TransparentColor = RgbOnly(editor.settings.background);
    if (!FrameOperation(kind, *frame, options))
        return false;
    editor.SetFrame(*frame);
    return true;
}

FrameCommandResult RunOperationsMenu(QWidget* parent, const QPoint& globalPos,
                                     DocumentSession& session, Prompts& prompts,
                                     const StepSelection& selection)
{
    if (selection.empty())
        throw Refusal(quillaby::texts::kSelectFramesToModify);
    QMenu menu(parent);
    menu.setAccessibleName("Operation");
    AddOperationItems(menu);
    // exec blocks until an item is chosen or the menu is dismissed; a dismissed menu gives null,
    // which becomes an empty result.
    const QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return {};
    return RunOperation(parent, session, prompts, selection,
                        static_cast<FrameOperationKind>(chosen->data().toInt()));
}

FrameCommandResult RunOperation(QWidget* parent, DocumentSession& session, Prompts& prompts,
                                const StepSelection& selection, FrameOperationKind kind)
{
    if (selection.empty())
        throw Refusal(quillaby::texts::kSelectFramesToModify);
    // Only the first selected step is previewed. An index outside the document's steps gives an
    // empty result before any question is asked.
    const int first = *selection.begin();
    if (first < 0 || first >= session.Document().StepCount())
        return {};
    const TKExIcon& step = session.Document().StepFrame(first);
    FrameOperationOptions options;
    std::unique_ptr<TKExIcon> mergePicture;
    if (!AskOperationInputs(prompts, kind, step, options, mergePicture))
        return {};

    // The dialog gets preferences only when the prompts are QtPrompts; any other Prompts gives it
    // none.
    auto* qtPrompts = dynamic_cast<QtPrompts*>(&prompts);
    FrameToolDialog dialog(qtPrompts ? qtPrompts->preferences() : nullptr, parent);
    dialog.setWindowTitle(QString::fromStdString(OperationLabel(kind)));
    dialog.ShowTab(kOperationTab);
    {
        // Keyed as the command keys every frame, so the picture after is what OK gives.
        std::unique_ptr<TKExIcon> after = CopyFrame(step);
        after->TransparentColor = FindUnusedDocumentColor(session.Document());
        // A failing operation ends the command here, before the dialog is shown.
        if (!FrameOperation(kind, *after, options))
            return {};
        dialog.operationTab()->SetPictures(Rendered(step), Rendered(*after));
    }
    if (dialog.Run() != kToolOk)
        return {};
    // options may still point into mergePicture, which is alive in this scope, so the merge
    // applied is the one that was previewed.
    return ApplyOperation(session, selection, kind, options);
}

} // namespace quillaby::ui
