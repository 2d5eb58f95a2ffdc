/*
 * Packs colours two ways: TColor keeps red in the lowest byte, and Color32 keeps alpha on top and
 * blue in the lowest byte. The helpers convert between the two by channel, so neither layout has
 * to know the other's byte order.
 */
#pragma once

#include <cstdint>

namespace quillaby {

// A 24-bit colour with red in the lowest byte, green in the next and blue in the third.
using TColor = std::uint32_t;

constexpr TColor MakeColor(int red, int green, int blue)
{
    // Each channel is masked to 8 bits before shifting, so an out-of-range value wraps rather than
    // spilling into the next channel: red 300 becomes 44. MakeColor(1, 2, 3) gives 0x030201.
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(TColor c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(TColor c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr TColor RgbOnly(TColor c)
{
    // Clears the top byte, so two colours whose top bytes differ compare equal by their RGB alone.
    return c & 0x00FFFFFF;
}

// Squared distance used wherever a nearest colour is looked for.
constexpr int ColorDistance(TColor a, TColor b)
{
    const int dr = RedOf(a) - RedOf(b);
    const int dg = GreenOf(a) - GreenOf(b);
    const int db = BlueOf(a) - BlueOf(b);
    // The largest result, black against white, is 3 x 255 x 255 = 195075, well inside an int.
    return dr * dr + dg * dg + db * db;
}

inline constexpr TColor clBlack = MakeColor(0, 0, 0);
inline constexpr TColor clWhite = MakeColor(255, 255, 255);
inline constexpr TColor clMaroon = MakeColor(128, 0, 0);
inline constexpr TColor clGreen = MakeColor(0, 128, 0);
inline constexpr TColor clOlive = MakeColor(128, 128, 0);
inline constexpr TColor clNavy = MakeColor(0, 0, 128);
inline constexpr TColor clPurple = MakeColor(128, 0, 128);
inline constexpr TColor clTeal = MakeColor(0, 128, 128);
inline constexpr TColor clGray = MakeColor(128, 128, 128);
inline constexpr TColor clSilver = MakeColor(192, 192, 192);
inline constexpr TColor clRed = MakeColor(255, 0, 0);
inline constexpr TColor clLime = MakeColor(0, 255, 0);
inline constexpr TColor clYellow = MakeColor(255, 255, 0);
inline constexpr TColor clBlue = MakeColor(0, 0, 255);
inline constexpr TColor clFuchsia = MakeColor(255, 0, 255);
inline constexpr TColor clAqua = MakeColor(0, 255, 255);

// ARGB as 32-bit ARGB bitmaps hold it: alpha in the top byte, blue in the lowest.
using Color32 = std::uint32_t;

constexpr Color32 MakeColor32(int alpha, int red, int green, int blue)
{
    // MakeColor32(255, 1, 2, 3) gives 0xFF010203, the reverse channel order of MakeColor(1, 2, 3).
    return (static_cast<Color32>(alpha & 0xFF) << 24) | (static_cast<Color32>(red & 0xFF) << 16) |
           (static_cast<Color32>(green & 0xFF) << 8) | static_cast<Color32>(blue & 0xFF);
}
constexpr int AlphaOf32(Color32 c)
{
    // No mask is needed: shifting a 32-bit value right by 24 leaves only the top byte.
    return static_cast<int>(c >> 24);
}
constexpr int RedOf32(Color32 c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int GreenOf32(Color32 c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf32(Color32 c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr TColor ColorOf32(Color32 c)
{
    return MakeColor(RedOf32(c), GreenOf32(c), BlueOf32(c));
}
// RedOf, GreenOf and BlueOf mask their channels, so whatever the top byte of `c` holds is dropped
// and replaced by `alpha`.
constexpr Color32 Color32Of(TColor c, int alpha)
{
    return MakeColor32(alpha, RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace quillaby
