#include "cli/commands.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_resize.h"

#include <charconv>

namespace quillaby::cli {
namespace {

int SideOf(const std::string& text, const std::string& size)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 255)
        throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 255, not " + size);
    return value;
}

} // namespace

// Resizes every step, as "Modify Cursor Size" does; the hotspot stays where it is.
int RunResize(const Args& args)
{
    if (args.size() < 2)
        throw UsageError("resize takes an input and an output file");
    FrameSizeOptions options;
    options.size = FrameSizeChoice::Custom;
    options.squareFormat = false;
    options.option = ResizeOption::Center;
    bool haveSize = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size() && (option == "--size" || option == "--method"))
            throw UsageError(option + " needs a value");
        if (option == "--size") {
            const std::string& size = args[++i];
            const std::size_t x = size.find_first_of("xX");
            if (x == std::string::npos)
                throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 255, not " + size);
            options.customWidth = SideOf(size.substr(0, x), size);
            options.customHeight = SideOf(size.substr(x + 1), size);
            haveSize = true;
        } else if (option == "--method") {
            const std::string& method = args[++i];
            if (method == "fit")
                options.option = ResizeOption::Stretch;
            else if (method == "center")
                options.option = ResizeOption::Center;
            else if (method == "crop")
                options.option = ResizeOption::Crop;
            else
                throw UsageError("--method takes fit, center or crop, not " + method);
        } else {
            throw UsageError("unknown option for resize: " + option);
        }
    }
    if (!haveSize)
        throw UsageError("resize needs --size WIDTHxHEIGHT");
    if (LowerExtension(args[1]) != ".ani")
        throw UsageError("resize writes .ani files");

    const auto document = OpenAnimatedCursor(args[0]);
    const auto resized = ChangeDocumentSize(
        *document, document->Title, document->Author, document->HotspotX(), document->HotspotY(),
        options, FindUnusedDocumentColor(*document), TerminalProgress("Resizing"));
    resized->SaveToFile(args[1]);
    return 0;
}

} // namespace quillaby::cli
