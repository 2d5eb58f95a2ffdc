#include "cli/commands.h"

#include "export/export_driver.h"
#include "import/color_names.h"
#include "import/ini_file.h"

#include <cstdio>
#include <map>

namespace quillaby::cli {
namespace {

const std::map<std::string, ExportFormat>& ExportFormats()
{
    static const std::map<std::string, ExportFormat> formats = {
        {".gif", ExportFormat::AnimatedGif}, {".swf", ExportFormat::FlashSwf},
        {".avi", ExportFormat::AviClip},     {".bmp", ExportFormat::BitmapStrip},
        {".qbd", ExportFormat::Disassembly},
    };
    return formats;
}

const std::string& ValueOf(const Args& args, std::size_t& i)
{
    if (i + 1 >= args.size())
        throw UsageError(args[i] + " needs a value");
    return args[++i];
}

} // namespace


TColor ParseColorOption(const std::string& text)
{
    if (text.size() == 7 && text[0] == '#') {
        int rgb = 0;
        if (TryStrToInt("$" + text.substr(1), rgb))
            return MakeColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else if (const auto value = StringToColor(text)) {
        return ColorToRGB(*value);
    }
    throw UsageError("not a colour: " + text);
}

int RunConvert(const Args& args)
{
    if (args.size() < 2)
        throw UsageError("convert takes an input and an output file");
    ExportOptions options;
    options.path = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--background") {
            options.background = ParseColorOption(ValueOf(args, i));
        } else if (option == "--opaque") {
            options.nonTransparent = true;
        } else if (option == "--vertical") {
            options.vertical = true;
        } else if (option == "--same-timing") {
            const std::string& value = ValueOf(args, i);
            int jiffies = 0;
            if (!TryStrToInt(value, jiffies))
                throw UsageError("--same-timing takes a number of jiffies, not " + value);
            options.sameTiming = true;
            options.sameTimingJiffies = jiffies;
        } else {
            throw UsageError("unknown option for convert: " + option);
        }
    }

    const std::string outputExt = LowerExtension(options.path);
    const auto format = ExportFormats().find(outputExt);
    if (outputExt != ".ani" && format == ExportFormats().end())
        throw UsageError("convert writes .ani, .gif, .swf, .avi, .bmp or .qbd files");
    const auto document = OpenDocument(args[0]);
    if (outputExt == ".ani") {
        SaveAnimatedCursorAs(*document, options.path);
        return 0;
    }
    options.format = format->second;
    const std::string done = ExportAnimation(*document, options, TerminalProgress("Exporting"));
    if (!done.empty())
        std::printf("%s\n", done.c_str());
    return 0;
}

} // namespace quillaby::cli
