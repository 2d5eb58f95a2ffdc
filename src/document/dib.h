#pragma once

#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/pixel_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillaby {

// Where the parts of an image's bytes lie, after checking that every part the header announces
// is present. Nothing reads an image's pixels without one of these.
struct DibLayout
{
    std::size_t header = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // the picture's height: half the header's height field
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t table = 0;
    std::uint32_t tableEntries = 0;
    std::size_t colorRows = 0;
    std::size_t rowSize = 0;
    std::size_t maskRows = 0;
    std::size_t maskRowSize = 0;
    bool hasMask = false;
};

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitFields = 3;
inline constexpr std::size_t kBitmapHeaderSize = 40;

// `requireMask` is false only for pictures decoded from PNG, which carry alpha instead.
std::optional<DibLayout> ParseDib(std::span<const std::uint8_t> data, std::size_t header,
                                  bool requireMask);

// The pixel-format code of a header's bit count and compression; raises the pixel format error
// for 16 bits with a compression other than none or bit fields.
PixelFormat PixelFormatOfHeader(int bitCount, std::uint32_t compression);

std::size_t RowSize(std::int64_t width, int bitCount);

// The picture as a 32-bit image after `prefix` (a cursor image's hotspot bytes, or nothing):
// header, colour rows with alpha, and, when `withMask`, mask rows marking the pixels of alpha 0.
std::vector<std::uint8_t> Dib32OfPicture(const Bitmap32& picture,
                                         const std::vector<std::uint8_t>& prefix, bool withMask);

struct TKExIconImage;
// The layout of an image's bytes: nothing for an empty image or bytes that do not hold one.
std::optional<DibLayout> ImageDibLayout(const TKExIconImage& image);

Palette ColorTable(std::span<const std::uint8_t> data, const DibLayout& dib);
// Palette index (paletted), or packed colour with the alpha byte on top (32 bits), or the
// colour (16, 24 bits) of one pixel; (0, 0) is the top-left pixel.
// These three are read once per pixel while a frame is decoded, so the common cases are
// inline.
TColor DibPixelColorOutOfLine(std::span<const std::uint8_t> data, const DibLayout& dib,
                              const Palette& table, int x, int y);
inline TColor DibPixelColor(std::span<const std::uint8_t> data, const DibLayout& dib,
                            const Palette& table, int x, int y)
{
    if (dib.bitCount != 32)
        return DibPixelColorOutOfLine(data, dib, table, x, y);
    const std::uint8_t* row =
        data.data() + dib.colorRows + dib.rowSize * static_cast<std::size_t>(dib.height - 1 - y);
    return MakeColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
}

inline int DibAlpha(std::span<const std::uint8_t> data, const DibLayout& dib, int x, int y)
{
    if (dib.bitCount != 32)
        return 255;
    const std::uint8_t* row =
        data.data() + dib.colorRows + dib.rowSize * static_cast<std::size_t>(dib.height - 1 - y);
    return row[4 * x + 3];
}

inline bool DibMaskBit(std::span<const std::uint8_t> data, const DibLayout& dib, int x, int y)
{
    if (!dib.hasMask)
        return false;
    const std::uint8_t* row =
        data.data() + dib.maskRows + dib.maskRowSize * static_cast<std::size_t>(dib.height - 1 - y);
    return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

} // namespace quillaby
