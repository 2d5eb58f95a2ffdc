#include "cli/commands.h"

#include "export/frame_export.h"
#include "import/ini_file.h"

#include <algorithm>
#include <array>

namespace quillaby::cli {

// Writes one step's frame as a picture file, as the frame tool's Export button does.
int RunExportFrame(const Args& args)
{
    if (args.size() < 3)
        throw UsageError("export-frame takes an input file, a step number and an output file");
    EditedFrameSettings settings;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--background" && i + 1 < args.size())
            settings.background = ParseColorOption(args[++i]);
        else
            throw UsageError("unknown option for export-frame: " + args[i]);
    }
    static constexpr std::array<const char*, 8> kExtensions = {".bmp", ".jpg", ".jpeg", ".png",
                                                               ".gif", ".psd", ".ico",  ".cur"};
    const std::string ext = LowerExtension(args[2]);
    if (std::find(kExtensions.begin(), kExtensions.end(), ext) == kExtensions.end())
        throw UsageError(
            "export-frame writes .bmp, .jpg, .jpeg, .png, .gif, .psd, .ico or .cur files");
    int step = 0;
    if (!TryStrToInt(args[1], step) || step < 0)
        throw UsageError("not a step number: " + args[1]);

    const auto document = OpenDocument(args[0]);
    if (step >= document->StepCount())
        throw UsageError("step " + args[1] + " is out of range: the cursor has " +
                         std::to_string(document->StepCount()) + " steps");
    ExportFrameImage(document->StepFrame(step), settings, args[2]);
    return 0;
}

} // namespace quillaby::cli
