#pragma once

#include "app/frame_commands.h"

#include <memory>

class QMenu;
class QPoint;
class QWidget;

namespace quillaby::ui {

// The operations menu's six items and separator, in menu order; each action carries its
// FrameOperationKind as data.
void AddOperationItems(QMenu& menu);

// What the operation needs to know before it runs: "Rotate..." asks the angle, "Merge with
// Image..." imports the picture into `mergePicture` in the size and format of `like`. False when
// the user cancelled or the picture could not be used (its error is shown).
bool AskOperationInputs(Prompts& prompts, FrameOperationKind kind, const TKExIconCursor& like,
                        FrameOperationOptions& options, std::unique_ptr<TKExIcon>& mergePicture);

// The Edit Frame tab's menu item: the operation on the working frame, keyed with the tab's
// background colour. False when nothing changed.
bool OperateOnWorkingFrame(Prompts& prompts, FrameEditor& editor, FrameOperationKind kind);

// The operations menu popped up at `globalPos` for the Frames page's "Operation...": the chosen
// item runs through RunOperation. Nothing is committed when the menu or the tab is dismissed.
FrameCommandResult RunOperationsMenu(QWidget* parent, const QPoint& globalPos,
                                     DocumentSession& session, Prompts& prompts,
                                     const StepSelection& selection);

// One operation on the selected steps: its questions, then the Operation tab with the first
// selected step before and after, then the model's command on OK (one undo step).
FrameCommandResult RunOperation(QWidget* parent, DocumentSession& session, Prompts& prompts,
                                const StepSelection& selection, FrameOperationKind kind);

} // namespace quillaby::ui
