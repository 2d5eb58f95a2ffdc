/*
 * Gathers the inputs for a frame operation and runs it on a copy. It works either on the Edit
 * Frame tab's working frame or, for the Operation tab, on the first selected step.
 * AskOperationInputs fills in the angle for Rotate or the imported picture for Merge. Both callers
 * then copy the frame, set the copy's transparent colour and call FrameOperation, and keep the
 * result only when it reports success.
 */
#include "app/operation_commands.h"

#include "app/command_boundary.h"
#include "app/document_commands.h"
#include "app/picture_import.h"
#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"

namespace quillaby {
namespace {

constexpr const char* kRotationTitle = "Rotation";
constexpr const char* kRotationPrompt = "Please enter the angle in degrees (-360..360):";

} // namespace

void RequireSelectionToModify(const StepSelection& selection)
{
    // Raised as a Refusal rather than failing quietly, so the user is told to select frames first.
    if (selection.empty())
        throw Refusal(texts::kSelectFramesToModify);
}

bool AskOperationInputs(Prompts& prompts, ProgramOptions* options, FrameOperationKind kind,
                        const TKExIconCursor& like, FrameOperationOptions& operation,
                        std::unique_ptr<TKExIcon>& mergePicture)
{
    if (kind == FrameOperationKind::Rotate) {
        // The current angleText is offered as the default and replaced by what the user types; a
        // cancelled box returns nothing and leaves the operation untouched.
        const std::optional<std::string> angle =
            prompts.InputBox(kRotationTitle, kRotationPrompt, operation.angleText);
        if (!angle)
            return false;
        operation.angleText = *angle;
    } else if (kind == FrameOperationKind::Merge) {
        const std::optional<std::string> path = ChooseImportPicture(prompts);
        if (!path)
            return false;
        // The picture is imported in the size and format of `like`; a null result means the user
        // cancelled the import dialog.
        mergePicture = ImportPictureLike(prompts, options, *path, like);
        if (!mergePicture)
            return false;
        // Only a raw pointer goes into the options; the unique_ptr handed back to the caller owns
        // the picture and must outlive every use of the options.
        operation.mergePicture = mergePicture.get();
    }
    return true;
}

bool OperateOnWorkingFrame(Prompts& prompts, ProgramOptions* options, FrameEditor& editor,
                           FrameOperationKind kind)
{
    if (!editor.HasFrame())
        return false;
    FrameOperationOptions operation;
    std::unique_ptr<TKExIcon> mergePicture;
    if (!AskOperationInputs(prompts, options, kind, editor.Frame(), operation, mergePicture))
        return false;
    // On a copy: a failed operation leaves the working frame as it was.
    std::unique_ptr<TKExIcon> frame = CopyFrame(editor.Frame());
    // The copy's transparent colour comes from the editor's background setting, passed through
    // RgbOnly.
    frame->TransparentColor = RgbOnly(editor.settings.background);
    if (!FrameOperation(kind, *frame, operation))
        return false;
    editor.SetFrame(*frame);
    return true;
}

std::optional<PreparedOperation> PrepareOperation(const DocumentSession& session, Prompts& prompts,
                                                  ProgramOptions* options,
                                                  const StepSelection& selection,
                                                  FrameOperationKind kind)
{
    RequireSelectionToModify(selection);
    // The operation is asked and tried on the selection's first element only; the other selected
    // steps are not looked at here.
    const int first = *selection.begin();
    // An index outside the document's steps gives nothing rather than an error.
    if (first < 0 || first >= session.Document().StepCount())
        return std::nullopt;
    PreparedOperation prepared;
    prepared.before = session.ChosenFrame(first);
    if (!AskOperationInputs(prompts, options, kind, session.Document().StepFrame(first),
                            prepared.options, prepared.mergePicture))
        return std::nullopt;
    // `before` stays untouched for the Operation tab's before view; only the copy in `after` is
    // changed.
    prepared.after = CopyFrame(*prepared.before);
    // `after` is keyed with FindUnusedDocumentColor's result on the document, as the command keys
    // every frame.
    prepared.after->TransparentColor = FindUnusedDocumentColor(session.Document());
    if (!FrameOperation(kind, *prepared.after, prepared.options))
        return std::nullopt;
    return prepared;
}

} // namespace quillaby
