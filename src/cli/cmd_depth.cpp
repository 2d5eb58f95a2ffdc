/*
 * Turns the depth command's options into a ColorDepthOptions, then opens the input in a
 * CliSession, runs ChangeColorDepth on it and saves the result as an animated cursor. Every option
 * is checked before the output and input are opened.
 */
#include "cli/commands.h"

namespace quillaby::cli {

// Converts every step to another colour format, as "Modify Color Depth" does.
int RunDepth(const Invocation& invocation)
{
    const auto bits = invocation.Value("--bits");
    if (!bits)
        throw UsageError("depth needs --bits 1, 4, 8, 24 or 32");
    ColorDepthOptions options;
    options.shadow = invocation.Has("--shadow");
    options.keepTransparency = invocation.Has("--keep-transparency");
    // Only the five exact strings map to a format. Anything else, such as "16" or "08", falls to
    // pfCustom and is refused on the next line.
    options.format = *bits == "1"    ? pf1bit
                     : *bits == "4"  ? pf4bit
                     : *bits == "8"  ? pf8bit
                     : *bits == "24" ? pf24bit
                     : *bits == "32" ? pf32bit
                                     : pfCustom;
    if (options.format == pfCustom)
        throw UsageError("--bits takes 1, 4, 8, 24 or 32, not " + *bits);
    // --shadow is passed to RefuseOption unless the format is 32 bits, and --keep-transparency
    // unless IsPaletted holds for the chosen format.
    if (options.format != pf32bit)
        RefuseOption(invocation, "--shadow", "applies only to --bits 32");
    if (!IsPaletted(options.format))
        RefuseOption(invocation, "--keep-transparency", "applies only to --bits 1, 4 or 8");
    RequireAnimatedCursorOutput(invocation);

    OutputFile output(invocation.files[1], invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Converting");
    cli.Open(input);
    Concerning(input.Name(), [&] { ChangeColorDepth(cli.session, options); });
    cli.SaveAnimatedCursor(output);
    return 0;
}

} // namespace quillaby::cli
