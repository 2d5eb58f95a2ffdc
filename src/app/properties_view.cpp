/*
 * Builds the texts and the picture the Properties page shows: colour format, dimensions, step
 * count with duration, and the hotspot picture. The duration comes from summing every step's rate
 * in jiffies and dividing by 60. A local helper formats the seconds, padding any exponent and
 * putting in the caller's decimal separator.
 */
#include "app/properties_view.h"

#include "app/preview_player.h"
#include "document/ani_cursor.h"

#include <cstdio>
#include <string>

namespace quillaby {

std::string ColorFormatText(PixelFormat format)
{
    const int colors = ColorCount(format);
    // A format that reports no bit count is shown as 32 bpp, so it also gets the alpha-channel
    // note.
    int bits = BitsPerPixel(format);
    if (bits == 0)
        bits = 32;
    // A colour count of zero takes the true-colour wording instead of a number.
    std::string text =
        colors != 0 ? std::to_string(colors) + " colors - " : std::string("True colors (16,8M) - ");
    text += std::to_string(bits) + " bpp";
    if (bits == 32)
        text += " - includes alpha channel";
    return text;
}

std::string DimensionsText(int width, int height)
{
    return "Height: " + std::to_string(height) + " - Width: " + std::to_string(width);
}

namespace {

// Three significant digits in general format; an exponent gets at least three digits.
std::string Seconds(double value, char decimalSeparator)
{
    char buffer[64];
    // Values from 1000 up, or below 0.0001, come out with an exponent, e.g. 1234.5 gives
    // "1.23E+03", which the loop below pads to "1.23E+003".
    std::snprintf(buffer, sizeof buffer, "%.3G", value);
    std::string text = buffer;
    const auto e = text.find('E');
    if (e != std::string::npos) {
        const char sign = text[e + 1];
        std::string digits = text.substr(e + 2);
        while (digits.size() < 3)
            digits.insert(digits.begin(), '0');
        text = text.substr(0, e) + "E" + sign + digits;
    }
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
    return text;
}

} // namespace

std::string AnimationInfoText(std::uint64_t steps, std::uint64_t totalJiffies,
                              char decimalSeparator)
{
    // E.g. 90 jiffies gives 1.5 seconds, written "1,5" when the separator is a comma.
    return std::to_string(steps) + " frame(s)\r\nLasts " +
           Seconds(static_cast<double>(totalJiffies) / 60.0, decimalSeparator) + " second(s)\r\n(" +
           std::to_string(totalJiffies) + " jiffies exactly).";
}

std::uint64_t TotalJiffies(const TKAniCur& document)
{
    std::uint64_t total = 0;
    // Every step's rate is added, so a document with no steps totals 0.
    for (int step = 0; step < document.StepCount(); ++step)
        total += document.StepRate(step);
    return total;
}

Bitmap32 HotspotPicture(const TKAniCur& document)
{
    // StepPictureOnWhite is reached only when step 0 and a frame both exist; otherwise an empty
    // Bitmap32 comes back.
    if (document.StepCount() == 0 || document.FrameCount() == 0)
        return {};
    return StepPictureOnWhite(document, 0);
}

} // namespace quillaby
