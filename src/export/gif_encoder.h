#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/palette.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillaby {

class Stream;

// One picture of a GIF as the file stores it: palette indices row by row from the top, the
// picture's own colour map (or none when the file's global map serves it), and its graphic
// control record.
struct GifFrame
{
    int left = 0; // the picture's place on the logical screen
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    Palette palette;
    int transparentIndex = -1; // -1: the frame has no transparent colour
    int delay = 0;             // 1/100 s
    int disposal = 2;
    bool hasControl = true; // write a graphic control extension
};

struct GifImage
{
    int width = 0;
    int height = 0;
    Palette globalPalette; // empty: every frame carries its own
    int backgroundIndex = 0;
    bool loopForever = false; // the Netscape application record, loop count 0
    std::vector<GifFrame> frames;
};

// 1 where a pixel is transparent, row by row from the top.
using TransparencyMap = std::vector<std::uint8_t>;

// An 8-bit paletted bitmap as a GIF frame, indices unchanged.
GifFrame FrameOfPalettedBitmap(const Bitmap& bitmap);

// Reduces a true-colour picture to at most 256 colours with an optimal palette and
// Floyd–Steinberg dithering. With a transparency map the transparent pixels get one entry of
// their own, coloured `key`, which no opaque pixel uses.
GifFrame QuantizeForGif(const Bitmap& picture, const TransparencyMap* transparent, TColor key);

// Makes `key` the frame's transparent entry: every transparent pixel takes it and no opaque
// pixel keeps it. `hint` is the entry the key is expected at (-1 when unknown).
void SeparateKeyEntry(GifFrame& frame, const TransparencyMap& transparent, TColor key, int hint);

// Drops the entries no pixel uses from each colour map, and moves a map that every frame shares
// into the file's global map.
void OptimizeColorMaps(GifImage& image);

// The bytes the frame's compressed pixels take when coded against a colour map of
// `paletteSize` entries: what choosing between two encodings of one frame compares.
std::size_t GifFrameCodeSize(const GifFrame& frame, int paletteSize);

// Writes GIF89a.
void SaveGif(const GifImage& image, Stream& out);

namespace texts {
inline constexpr const char* kGifWriteError = "The GIF picture cannot be written: %s";
} // namespace texts

} // namespace quillaby
