/*
 * Parses --size WxH (each side 1 to 255, split at x or X) and an optional --method into
 * FrameSizeOptions, using a custom, non-square size and centring unless --method says otherwise.
 * It then opens the input, runs ChangeCursorSize and saves an animated cursor.
 */
#include "cli/commands.h"

namespace quillaby::cli {

// Resizes every step, as "Modify Cursor Size" does; the hotspot stays where it is.
int RunResize(const Invocation& invocation)
{
    const auto size = invocation.Value("--size");
    if (!size)
        throw UsageError("resize needs --size WIDTHxHEIGHT");
    FrameSizeOptions options;
    options.size = FrameSizeChoice::Custom;
    options.squareFormat = false;
    options.option = ResizeOption::Center;
    // find_first_of accepts either case, so "32X48" gives width 32 and height 48.
    const std::size_t x = size->find_first_of("xX");
    if (x == std::string::npos)
        throw UsageError("--size takes WIDTHxHEIGHT, each 1 to 255, not " + *size);
    options.customWidth = ParseIntOption("--size", size->substr(0, x), 1, 255);
    options.customHeight = ParseIntOption("--size", size->substr(x + 1), 1, 255);
    if (const auto method = invocation.Value("--method"))
        options.option = ParseMethod(*method);
    RequireAnimatedCursorOutput(invocation);

    OutputFile output(invocation.files[1], invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Resizing");
    cli.Open(input);
    Concerning(input.Name(), [&] { ChangeCursorSize(cli.session, options); });
    cli.SaveAnimatedCursor(output);
    return 0;
}

} // namespace quillaby::cli
