#include "cli/commands.h"

#include "imaging/color_depth.h"
#include "imaging/document_rebuild.h"

namespace quillaby::cli {

// Converts every step to another colour format, as "Modify Color Depth" does.
int RunDepth(const Args& args)
{
    if (args.size() < 2)
        throw UsageError("depth takes an input and an output file");
    ColorDepthOptions options;
    options.shadow = false;
    bool haveBits = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--bits") {
            if (i + 1 >= args.size())
                throw UsageError("--bits needs a value: 1, 4, 8, 24 or 32");
            const std::string& value = args[++i];
            const PixelFormat format = value == "1"    ? pf1bit
                                       : value == "4"  ? pf4bit
                                       : value == "8"  ? pf8bit
                                       : value == "24" ? pf24bit
                                       : value == "32" ? pf32bit
                                                       : pfCustom;
            if (format == pfCustom)
                throw UsageError("--bits takes 1, 4, 8, 24 or 32, not " + value);
            options.format = format;
            haveBits = true;
        } else if (option == "--shadow") {
            options.shadow = true;
        } else if (option == "--keep-transparency") {
            options.keepTransparency = true;
        } else {
            throw UsageError("unknown option for depth: " + option);
        }
    }
    if (!haveBits)
        throw UsageError("depth needs --bits 1, 4, 8, 24 or 32");
    if (LowerExtension(args[1]) != ".ani")
        throw UsageError("depth writes .ani files");

    const auto document = OpenAnimatedCursor(args[0]);
    const auto converted = ChangeDocumentColorDepth(
        *document, document->Title, document->Author, document->HotspotX(), document->HotspotY(),
        options, FindUnusedDocumentColor(*document), TerminalProgress("Converting"));
    converted->SaveToFile(args[1]);
    return 0;
}

} // namespace quillaby::cli
