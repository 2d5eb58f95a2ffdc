#pragma once
// Frames and documents built in code, the way the application builds them: frames from
// pictures, added, packed, written and read back. Tests build what they need instead of
// depending on files from elsewhere.

#include "document/ani_cursor.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/stream.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby::test {

// The key frames are built with; no test picture uses it.
inline constexpr TColor kBuildKey = MakeColor(1, 254, 3);

// ARGB of a pixel; alpha 0 is transparent (for every format), other alphas count for 32-bit
// frames only.
using PixelFn = std::function<Color32(int x, int y)>;

inline Color32 Opaque(TColor c)
{
    return Color32Of(c, 255);
}
inline constexpr Color32 kClear = 0;

std::unique_ptr<TKExIcon> MakeFrame(PixelFormat format, int width, int height, const PixelFn& pixel,
                                    std::uint32_t rate = 10);

// A picture with a transparent left column and top row, and the standard colours elsewhere,
// so it survives every palette and differs from its mirror images.
Color32 Sample(int x, int y);
std::unique_ptr<TKExIcon> SampleFrame(PixelFormat format, int size = 32, std::uint32_t rate = 10,
                                      int shift = 0);

// Picture number `picture`, told from every other number by its colours, which survive every
// palette.
std::unique_ptr<TKExIcon> PictureFrame(int picture, int side, std::uint32_t rate,
                                       PixelFormat format = pf32bit);

// Picture number `picture` at every side, one image a side in that order, with the hotspots
// given (image by image; missing ones are 0).
std::unique_ptr<TKExIcon> SizedFrame(int picture, const std::vector<int>& sides,
                                     PixelFormat format = pf32bit,
                                     const std::vector<Hotspot>& hotspots = {},
                                     std::uint32_t rate = 10);

// Packs the frames into a document with the hotspot, writes it and reads it back, as every
// document the application holds has been.
std::unique_ptr<TKAniCur> Reopened(std::vector<std::unique_ptr<TKExIcon>> frames,
                                   std::uint16_t hotspotX = 3, std::uint16_t hotspotY = 4,
                                   const std::string& title = "Test",
                                   const std::string& author = "Tester");

template <typename... Frames> std::unique_ptr<TKAniCur> DocumentOf(Frames... frames)
{
    std::vector<std::unique_ptr<TKExIcon>> list;
    (list.push_back(std::move(frames)), ...);
    return Reopened(std::move(list));
}

// What a test cursor file holds: step i shows picture pictures[i] for rates[i] jiffies (10 + i
// when no rates are given, so a step is told by its length). A picture shown twice is stored
// once, as a sequence.
struct CursorRecipe
{
    std::vector<int> pictures;
    std::vector<std::uint32_t> rates;
    int side = 32;
    PixelFormat format = pf32bit;
    std::string title;
    std::string author;
    std::uint16_t hotspotX = 0;
    std::uint16_t hotspotY = 0;
};

std::unique_ptr<TKAniCur> BuildCursor(const CursorRecipe& recipe);
void WriteCursor(const std::string& path, const CursorRecipe& recipe);
void WriteCursor(const std::string& path, const std::vector<int>& pictures, int side = 32,
                 const std::string& title = "", const std::string& author = "");

Bitmap32 Argb(const TKExIconCursor& frame);
std::vector<std::uint8_t> Slurp(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

} // namespace quillaby::test
