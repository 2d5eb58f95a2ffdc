/*
 * Runs the convert command. It picks the output's writer from the output name's extension or from
 * --format, refuses every option that writer does not read, then opens the input. The input is
 * either saved as an animated cursor or handed to ExportDocument. A null ExportFormatInfo stands
 * for .ani output throughout. All option checks run before the output and input are opened.
 */
#include "cli/commands.h"

#include "export/export_driver.h"
#include "export/export_formats.h"
#include "platform/file_names.h"

namespace quillaby::cli {
namespace {

constexpr const char* kAnimatedCursor = ".ani";

// The output: ".ani", or the export format the name's extension or --format names.
const ExportFormatInfo* OutputFormat(const Invocation& invocation, const std::string& output,
                                     std::string& ext)
{
    const auto name = invocation.Value("--format");
    // X cursor files carry no extension, so that format is named with --format for any output.
    if (const ExportFormatInfo* format = name ? ExportFormatByName(*name) : nullptr;
        format && !*format->extension)
        return format;
    if (output != "-") {
        // With a named output the extension decides the format, and ".ani" yields null.
        RefuseOption(invocation, "--format", "applies only when the output is - (standard output)");
        ext = LowerExtension(output);
        const ExportFormatInfo* format = ExportFormatByExtension(ext);
        if (ext != kAnimatedCursor && !format)
            throw UsageError("convert writes .ani, .gif, .swf, .avi, .bmp or .qbd files, not " +
                             OutputName(output));
        return format;
    }
    if (!name)
        throw UsageError("writing to standard output needs --format ani, gif, swf, avi or bmp");
    // For standard output, "--format gif" yields ".gif", and "--format ani" yields ".ani", which
    // no export format has.
    ext = "." + *name;
    const ExportFormatInfo* format = ExportFormatByExtension(ext);
    if (format && !format->toStandardOutput)
        throw UsageError("a .qbd disassembly is several files and cannot go to standard output");
    if (ext != kAnimatedCursor && !format)
        throw UsageError("--format takes ani, gif, swf, avi or bmp, not " + *name);
    return format;
}

// An option the output's writer does not read is refused, naming the formats that read it.
void RefuseUnread(const Invocation& invocation, const ExportFormatInfo* format,
                  const std::string& option, bool ExportFormatInfo::*reads)
{
    // reads selects which flag of the format to test, for example &ExportFormatInfo::vertical.
    if (format && format->*reads)
        return;
    // For .ani output, --background is refused with a message that names .ani.
    if (!format && option == "--background")
        RefuseOption(invocation, option, "applies only to exports, not to .ani output");
    std::string readers;
    for (const ExportFormatInfo& info : ExportFormats()) {
        if (!(info.*reads))
            continue;
        // Formats without an extension are named by their --format form.
        const std::string name =
            *info.extension ? info.extension : "--format " + std::string(info.name);
        readers += (readers.empty() ? "" : ", ") + name;
    }
    const std::size_t last = readers.rfind(", ");
    // The last separator becomes " and ": ".gif, .avi, .bmp" turns into ".gif, .avi and .bmp".
    if (last != std::string::npos)
        readers.replace(last, 2, " and ");
    RefuseOption(invocation, option, "applies only to " + readers + " output");
}

} // namespace

int RunConvert(const Invocation& invocation)
{
    const std::string& outputArg = invocation.files[1];
    std::string ext;
    const ExportFormatInfo* format = OutputFormat(invocation, outputArg, ext);

    ExportOptions options;
    if (const auto background = invocation.Value("--background"))
        options.background = ParseColorOption("--background", *background);
    options.nonTransparent = invocation.Has("--opaque");
    options.vertical = invocation.Has("--vertical");
    options.optimizeGif = invocation.Has("--optimize");
    if (const auto jiffies = invocation.Value("--same-timing")) {
        options.sameTiming = true;
        // Jiffies may range from 0 to 0x7FFFFFFF, the largest 32-bit signed value.
        options.sameTimingJiffies = ParseIntOption("--same-timing", *jiffies, 0, 0x7FFFFFFF);
    }
    RefuseUnread(invocation, format, "--background", &ExportFormatInfo::background);
    RefuseUnread(invocation, format, "--opaque", &ExportFormatInfo::opaque);
    RefuseUnread(invocation, format, "--optimize", &ExportFormatInfo::optimize);
    RefuseUnread(invocation, format, "--vertical", &ExportFormatInfo::vertical);
    RefuseUnread(invocation, format, "--same-timing", &ExportFormatInfo::sameTiming);
    RefuseUnread(invocation, format, "--sizes", &ExportFormatInfo::sizes);
    // Parsed only after the refusal above has let --sizes through.
    if (const auto sizes = invocation.Value("--sizes"))
        options.xcursorSizes = XcursorSizesOption(*sizes);

    OutputFile output(outputArg, invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Converting");
    cli.Open(input);
    // With no format, the cursor is saved as it is; --size is read only for formats that have an
    // extension.
    if (!format) {
        cli.SaveAnimatedCursor(output);
        return 0;
    }
    // One-picture formats show one image a frame: the one of the size asked. A disassembly
    // takes it from the whole cursor, so that its text can name the sizes it was one of.
    if (const auto size = invocation.Value("--size"); size && *format->extension) {
        const ImageSize asked = ParseSizeOption("--size", *size);
        if (format->format == ExportFormat::Disassembly) {
            // The disassembly keeps every size. The asked size must exist, and it is passed on
            // through options.size.
            RequireSize(cli.session.Document(), asked);
            options.size = asked;
        } else {
            // Other formats work on a document cut down to the one size asked, recorded as a
            // "Choose size" change.
            cli.session.ChangeDocument(*DocumentAtSize(cli.session.Document(), asked),
                                       "Choose size");
        }
    }
    options.format = format->format;
    options.path = output.PathFor(format->extension);
    // Errors during the export name the output file.
    const std::string done = Concerning(output.Name(), [&] {
        return ExportDocument(cli.session, options, TerminalProgress("Exporting"));
    });
    output.Finish(done);
    return 0;
}

} // namespace quillaby::cli
