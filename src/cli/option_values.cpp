/*
 * Turns the text of single options into checked values, throwing UsageError with the option's
 * name, the accepted forms and the text given, so Run reports it with exit 2 and a --help hint.
 */
#include "cli/option_values.h"

#include "export/xcursor_writer.h"
#include "import/color_names.h"
#include "platform/file_names.h"

#include "platform/text.h"

namespace quillaby::cli {

ImageSize ParseSizeOption(const std::string& option, const std::string& text)
{
    // Splits at the first 'x': "32" gives 32 by 32, "32x48" gives 32 wide and 48 high; "0", "300"
    // or "32x" fail.
    const std::size_t x = text.find('x');
    const auto side = [&](const std::string& part) {
        const auto value = ParseInteger(part, 1, 256);
        if (!value)
            throw UsageError(option + " takes N or WxH, each from 1 to 256, not " + text);
        return static_cast<int>(*value);
    };
    if (x == std::string::npos) {
        const int n = side(text);
        return {n, n};
    }
    return {side(text.substr(0, x)), side(text.substr(x + 1))};
}

std::vector<std::uint32_t> XcursorSizesOption(const std::string& text)
{
    // Any text the parser refuses becomes a usage error that names the allowed range.
    if (auto sizes = ParseXcursorSizes(text))
        return *sizes;
    throw UsageError("--sizes takes sizes from 1 to " + std::to_string(kMaxXcursorSize) +
                     " separated by commas, not " + text);
}

TColor ParseColorOption(const std::string& option, const std::string& text)
{
    // Exactly '#' and six hex digits: "#FF8000" gives red 255, green 128, blue 0. A '#' text that
    // fails to parse goes straight to the error without being tried as a name.
    if (text.size() == 7 && text[0] == '#') {
        if (const auto rgb = ParseInteger(std::string_view(text).substr(1), 0, 0xFFFFFF, 16))
            return MakeColor((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
    } else if (const auto value = StringToColor(text)) {
        // Names and $ forms go through StringToColor, and ColorToRGB turns a system colour into
        // its RGB value.
        return ColorToRGB(*value);
    }
    throw UsageError(option + " takes a colour (clWhite, #RRGGBB or $00BBGGRR), not " + text);
}

int ParseIntOption(const std::string& option, const std::string& text, int low, int high)
{
    const auto value = ParseInteger(text, low, high);
    if (!value)
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text);
    return static_cast<int>(*value);
}

void RefuseOption(const Invocation& invocation, const std::string& option, const std::string& why)
{
    // Only an option actually given is refused, so a command can call this for every option that
    // does not fit its output.
    if (invocation.Has(option))
        throw UsageError(option + " " + why);
}

ResizeOption ParseMethod(const std::string& text)
{
    if (text == "fit")
        return ResizeOption::Stretch;
    if (text == "center")
        return ResizeOption::Center;
    if (text == "crop")
        return ResizeOption::Crop;
    throw UsageError("--method takes fit, center or crop, not " + text);
}

void RequireAnimatedCursorOutput(const Invocation& invocation)
{
    // files[1] is the output, so the command must take at least two files; "-" passes whatever
    // format the writer chooses.
    const std::string& output = invocation.files[1];
    if (output != "-" && LowerExtension(output) != ".ani")
        throw UsageError(std::string(invocation.command->name) + " writes .ani files, not " +
                         output);
}

} // namespace quillaby::cli
