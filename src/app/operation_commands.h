#pragma once

#include "app/document_session.h"
#include "app/frame_commands.h"
#include "app/frame_editor.h"
#include "app/image_editor.h"
#include "app/prompts.h"
#include "imaging/frame_operations.h"

#include <memory>
#include <optional>

namespace quillaby {

// The one check before an operation on the Frames page's selection: a refusal when no step is
// selected.
void RequireSelectionToModify(const StepSelection& selection);

// What the operation needs to know before it runs: "Rotate..." asks the angle, "Merge with
// Image..." imports the picture into `mergePicture` in the size and format of `like`. False when
// the user cancelled; errors are raised.
bool AskOperationInputs(Prompts& prompts, ProgramOptions* options, FrameOperationKind kind,
                        const TKExIconCursor& like, FrameOperationOptions& operation,
                        std::unique_ptr<TKExIcon>& mergePicture);

// The Edit Frame tab's menu item: the operation on the working frame, keyed with the tab's
// background colour. False when nothing changed; errors are raised and leave the frame as it
// was.
bool OperateOnWorkingFrame(Prompts& prompts, ProgramOptions* options, FrameEditor& editor,
                           FrameOperationKind kind);

// An operation on the selected steps, asked and tried on the first of them, ready for the
// Operation tab to show before and after and for ApplyOperation on OK.
struct PreparedOperation
{
    FrameOperationOptions options;
    std::unique_ptr<TKExIcon> mergePicture; // what options.mergePicture points to
    std::unique_ptr<TKExIcon> before;       // the first selected step's frame, chosen size current
    std::unique_ptr<TKExIcon> after;        // keyed as the command keys every frame
};
// A refusal when no step is selected; nothing when the user cancelled or the operation changed
// nothing; errors are raised.
std::optional<PreparedOperation> PrepareOperation(const DocumentSession& session, Prompts& prompts,
                                                  ProgramOptions* options,
                                                  const StepSelection& selection,
                                                  FrameOperationKind kind);

} // namespace quillaby
