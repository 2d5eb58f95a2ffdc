#include "ui/tool/operations_menu.h"

namespace quillaby::ui {

FrameCommandResult RunOperationsMenu(QWidget*, const QPoint&, DocumentSession&, Prompts&,
                                     const StepSelection&)
{
    // The menu and the Operation tab come with the frame tool dialog.
    return {};
}

} // namespace quillaby::ui
