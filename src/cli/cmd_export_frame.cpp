/*
 * Picks the output format either from --format (for standard output) or from the output name's
 * lowercased extension, and accepts only the eight listed picture kinds. It refuses options that
 * the chosen kind does not take, then parses the step number. After that it opens the input,
 * optionally replaces the document with one image size, and has ExportStep write that step to the
 * path OutputFile gives for the extension.
 */
#include "cli/commands.h"

#include "platform/file_names.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quillaby::cli {

// Writes one step's frame as a picture file, as the frame tool's Export button does.
int RunExportFrame(const Invocation& invocation)
{
    // ".jpeg" is listed separately because extensions are compared as exact strings.
    static constexpr std::array<const char*, 8> kExtensions = {".bmp", ".jpg", ".jpeg", ".png",
                                                               ".gif", ".psd", ".ico",  ".cur"};
    const std::string& outputArg = invocation.files[2];
    std::string ext;
    if (outputArg == "-") {
        const auto format = invocation.Value("--format");
        if (!format)
            throw UsageError("writing to standard output needs --format bmp, jpg, png, gif, psd, "
                             "ico or cur");
        // "--format png" becomes ".png". Any text is accepted at this point, and an unknown one,
        // such as "tiff", is refused by the check below.
        ext = "." + *format;
    } else {
        RefuseOption(invocation, "--format", "applies only when the output is - (standard output)");
        ext = LowerExtension(outputArg);
    }
    if (std::find(kExtensions.begin(), kExtensions.end(), ext) == kExtensions.end())
        throw UsageError("export-frame writes .bmp, .jpg, .jpeg, .png, .gif, .psd, .ico or .cur "
                         "files, not " +
                         OutputName(outputArg));
    if (ext == ".ico" || ext == ".cur") {
        RefuseOption(invocation, "--background", "does not apply to .ico and .cur output");
        RefuseOption(invocation, "--size",
                     "does not apply to .ico and .cur output, which hold "
                     "every size");
    }
    EditedFrameSettings settings;
    if (const auto background = invocation.Value("--background"))
        settings.background = ParseColorOption("--background", *background);
    // Only the range 0 to INT_MAX is checked here, before the document is open.
    const auto step = ParseInteger(invocation.files[1], 0, std::numeric_limits<int>::max());
    if (!step)
        throw UsageError("STEP is a step number from 0, not " + invocation.files[1]);

    OutputFile output(outputArg, invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Reading");
    cli.Open(input);
    // The session's document is replaced before the export, so ExportStep sees only the chosen
    // size.
    if (const auto size = invocation.Value("--size"))
        cli.session.ChangeDocument(
            *DocumentAtSize(cli.session.Document(), ParseSizeOption("--size", *size)),
            "Choose size");
    const std::string path = output.PathFor(ext);
    Concerning(output.Name(),
               [&] { ExportStep(cli.session, static_cast<int>(*step), settings, path); });
    // Finish is reached only after ExportStep returned without throwing.
    output.Finish(texts::kExportedFrame);
    return 0;
}

} // namespace quillaby::cli
