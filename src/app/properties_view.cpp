#include "app/properties_view.h"

#include "app/preview_player.h"
#include "document/ani_cursor.h"

#include <cstdio>
#include <string>

namespace quillaby {

std::string ColorFormatText(PixelFormat format)
{
    const int colors = ColorCount(format);
    int bits = BitsPerPixel(format);
    if (bits == 0)
        bits = 32;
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
    return std::to_string(steps) + " frame(s)\r\nLasts " +
           Seconds(static_cast<double>(totalJiffies) / 60.0, decimalSeparator) + " second(s)\r\n(" +
           std::to_string(totalJiffies) + " jiffies exactly).";
}

std::uint64_t TotalJiffies(const TKAniCur& document)
{
    std::uint64_t total = 0;
    for (int step = 0; step < document.StepCount(); ++step)
        total += document.StepRate(step);
    return total;
}

Bitmap32 HotspotPicture(const TKAniCur& document, int hotspotX, int hotspotY)
{
    if (document.StepCount() == 0 || document.FrameCount() == 0)
        return {};
    Bitmap32 picture = StepPictureOnWhite(document, 0);
    const int w = picture.Width();
    const int h = picture.Height();
    const auto plot = [&](int x, int y, Color32 c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            picture.SetPixel(x, y, c);
    };
    // A dashed border: 18 pixels drawn, 6 left out, walked once around the picture.
    const Color32 black = MakeColor32(255, 0, 0, 0);
    int walked = 0;
    const auto dash = [&](int x, int y) {
        if (walked++ % 24 < 18)
            plot(x, y, black);
    };
    for (int x = 0; x < w; ++x)
        dash(x, 0);
    for (int y = 1; y < h; ++y)
        dash(w - 1, y);
    for (int x = w - 2; x >= 0; --x)
        dash(x, h - 1);
    for (int y = h - 2; y > 0; --y)
        dash(0, y);
    const Color32 red = MakeColor32(255, 255, 0, 0);
    for (int d = 1; d <= 3; ++d) {
        plot(hotspotX, hotspotY - d, red);
        plot(hotspotX, hotspotY + d, red);
        plot(hotspotX - d, hotspotY, red);
        plot(hotspotX + d, hotspotY, red);
    }
    return picture;
}

} // namespace quillaby
