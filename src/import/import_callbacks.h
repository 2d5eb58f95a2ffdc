#pragma once

#include "imaging/rescale.h"
#include "platform/progress.h"

#include <functional>
#include <optional>
#include <string>

namespace quillaby {

class ImportModel;

struct ResizeAnswer
{
    ResizeOption option = ResizeOption::Stretch;
    bool dontAskAgain = false;
};

// What imports and conversions ask of the person at the keyboard. The desktop answers with
// dialogs; the command line and the tests answer with fixed choices.
struct ImportCallbacks
{
    // Shows the Import Picture tab on the prepared model; false when the user cancels.
    std::function<bool(ImportModel& model)> runDialog;
    // The resize dialog; nothing when the user cancels.
    std::function<std::optional<ResizeAnswer>(int pictureWidth, int pictureHeight, int frameWidth,
                                              int frameHeight)>
        askResize;
    ProgressFn progress;
};

// Whether to ask for the resizing method, and the option used without asking.
struct ResizeSetting
{
    bool ask = true;
    ResizeOption option = ResizeOption::Stretch;
};

} // namespace quillaby
