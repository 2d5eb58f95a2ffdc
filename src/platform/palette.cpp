/*
 * Holds the fixed default palettes, each built once as a function-local static and handed out by
 * reference. It also maps pixel formats and palette sizes to one another and matches colours to
 * palette entries.
 */
#include "platform/palette.h"

#include <algorithm>
#include <tuple>

namespace quillaby {

const Palette& BlackWhitePalette()
{
    static const Palette palette{clBlack, clWhite};
    return palette;
}

const Palette& StandardPalette16()
{
    static const Palette palette{clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                 clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                 clBlue,  clFuchsia, clAqua,   clWhite};
    return palette;
}

const Palette& DefaultPalette256()
{
    // The 256 entries are a 6 x 6 x 6 cube with steps of 51 (0 to 255), 216 entries, then 24 greys
    // from 10 to 240, then the 16 standard colours. Black and white therefore appear more than
    // once.
    static const Palette palette = [] {
        Palette p;
        p.reserve(256);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(MakeColor(51 * r, 51 * g, 51 * b));
        for (int k = 1; k <= 24; ++k)
            p.push_back(MakeColor(10 * k, 10 * k, 10 * k));
        for (TColor c : StandardPalette16())
            p.push_back(c);
        return p;
    }();
    return palette;
}

const Palette& DefaultPaletteOf(PixelFormat code)
{
    // Formats without a palette get a reference to this empty static, so callers never receive a
    // dangling reference.
    static const Palette none;
    switch (code) {
    case pf1bit:
        return BlackWhitePalette();
    case pf4bit:
        return StandardPalette16();
    case pf8bit:
        return DefaultPalette256();
    default:
        return none;
    }
}

PixelFormat PixelFormatOfPaletteSize(std::size_t entries, PixelFormat otherwise)
{
    if (entries >= 1 && entries <= 2)
        return pf1bit;
    if (entries >= 3 && entries <= 16)
        return pf4bit;
    if (entries >= 17 && entries <= 256)
        return pf8bit;
    return otherwise;
}

int NearestPaletteIndex(const Palette& palette, TColor color)
{
    int best = 0;
    // Starts above the largest possible distance (195075), so the first entry is always taken.
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = ColorDistance(palette[i], color);
        // The strict comparison keeps the earlier index on a tie. An exact match cannot be beaten,
        // so the loop ends there.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

std::vector<TColor> SortedDistinctColors(std::vector<TColor> colors)
{
    // Only RGB takes part: colours differing just in the top byte become equal and are merged
    // below.
    for (TColor& c : colors)
        c = RgbOnly(c);
    auto key = [](TColor c) { return std::make_tuple(RedOf(c), GreenOf(c), BlueOf(c)); };
    // Sorts by red first, which is not the numeric order of TColor, where red is the lowest byte.
    // Red 1, green 0 (value 1) sorts after red 0, green 1 (value 256).
    std::sort(colors.begin(), colors.end(), [&](TColor a, TColor b) { return key(a) < key(b); });
    // unique removes only adjacent repeats, so it relies on the sort that comes before it.
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    return colors;
}

} // namespace quillaby
