#include "cli/commands.h"

#include "export/export_driver.h"
#include "platform/file_names.h"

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

// X cursor files carry no extension, so that format is named with --format for any output.
constexpr const char* kXcursorFormat = "xcursor";

// The output format: the name's extension, or --format for standard output.
std::string OutputExtension(const Invocation& invocation, const std::string& output)
{
    const auto format = invocation.Value("--format");
    if (format == kXcursorFormat)
        return kXcursorFormat;
    if (output != "-") {
        RefuseOption(invocation, "--format", "applies only when the output is - (standard output)");
        return LowerExtension(output);
    }
    if (!format)
        throw UsageError("writing to standard output needs --format ani, gif, swf, avi or bmp");
    const std::string ext = "." + *format;
    if (ext == ".qbd")
        throw UsageError("a .qbd disassembly is several files and cannot go to standard output");
    if (ext != ".ani" && !ExportFormats().count(ext))
        throw UsageError("--format takes ani, gif, swf, avi or bmp, not " + *format);
    return ext;
}

} // namespace

int RunConvert(const Invocation& invocation)
{
    const std::string& outputArg = invocation.files[1];
    const std::string ext = OutputExtension(invocation, outputArg);
    const bool xcursor = ext == kXcursorFormat;
    const auto format = ExportFormats().find(ext);
    if (ext != ".ani" && !xcursor && format == ExportFormats().end())
        throw UsageError("convert writes .ani, .gif, .swf, .avi, .bmp or .qbd files, not " +
                         OutputName(outputArg));

    ExportOptions options;
    if (const auto background = invocation.Value("--background"))
        options.background = ParseColorOption("--background", *background);
    options.nonTransparent = invocation.Has("--opaque");
    options.vertical = invocation.Has("--vertical");
    options.optimizeGif = invocation.Has("--optimize");
    if (const auto jiffies = invocation.Value("--same-timing")) {
        options.sameTiming = true;
        options.sameTimingJiffies = ParseIntOption("--same-timing", *jiffies, 0, 0x7FFFFFFF);
    }
    if (ext == ".ani")
        RefuseOption(invocation, "--background", "applies only to exports, not to .ani output");
    if (ext != ".gif")
        RefuseOption(invocation, "--opaque", "applies only to .gif output");
    if (ext != ".gif")
        RefuseOption(invocation, "--optimize", "applies only to .gif output");
    if (ext != ".bmp")
        RefuseOption(invocation, "--vertical", "applies only to .bmp strip output");
    if (ext != ".gif" && ext != ".swf" && ext != ".avi")
        RefuseOption(invocation, "--same-timing", "applies only to .gif, .swf and .avi output");
    if (!xcursor)
        RefuseOption(invocation, "--sizes", "applies only to --format xcursor");
    else
        RefuseOption(invocation, "--background", "applies only to exports with a background");
    if (const auto sizes = invocation.Value("--sizes"))
        options.xcursorSizes = XcursorSizesOption(*sizes);

    OutputFile output(outputArg, invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Converting");
    UseXcursorSize(invocation, cli.session);
    cli.Open(input);
    if (ext == ".ani") {
        cli.SaveAnimatedCursor(output);
        return 0;
    }
    options.format = xcursor ? ExportFormat::Xcursor : format->second;
    options.path = output.PathFor(xcursor ? std::string() : ext);
    const std::string done = Concerning(output.Name(), [&] {
        return ExportDocument(cli.session, options, TerminalProgress("Exporting"));
    });
    output.Finish(done);
    return 0;
}

} // namespace quillaby::cli
