#pragma once

#include "app/frame_commands.h"

class QPoint;
class QWidget;

namespace quillaby::ui {

// The operations menu popped up at `globalPos` for the Frames page's "Operation...": the chosen
// item runs through the Operation tab (angle, merged picture, before/after) and the model's
// command on `selection`. Nothing is committed when the menu or the tab is dismissed.
FrameCommandResult RunOperationsMenu(QWidget* parent, const QPoint& globalPos,
                                     DocumentSession& session, Prompts& prompts,
                                     const StepSelection& selection);

} // namespace quillaby::ui
