#pragma once

#include "app/frame_commands.h"
#include "app/image_editor.h"
#include "app/preferences.h"

class QMenu;
class QPoint;
class QWidget;

namespace quillaby::ui {

// The operations menu's six items and separator, in menu order; each action carries its
// FrameOperationKind as data.
void AddOperationItems(QMenu& menu);

// The operations menu popped up at `globalPos` for the Frames page's "Operation...": the chosen
// item runs through RunOperation. Nothing is committed when the menu or the tab is dismissed.
FrameCommandResult RunOperationsMenu(QWidget* parent, const QPoint& globalPos,
                                     DocumentSession& session, Prompts& prompts,
                                     ProgramOptions* options, Preferences* preferences,
                                     const StepSelection& selection);

// One operation on the selected steps: its questions, then the Operation tab with the first
// selected step before and after, then the model's command on OK (one undo step). The tab keeps
// its placement in `preferences` when there are any.
FrameCommandResult RunOperation(QWidget* parent, DocumentSession& session, Prompts& prompts,
                                ProgramOptions* options, Preferences* preferences,
                                const StepSelection& selection, FrameOperationKind kind);

} // namespace quillaby::ui
