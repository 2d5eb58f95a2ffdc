#pragma once

#include "platform/bitmap32.h"
#include "platform/color.h"
#include "platform/palette.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillaby {

// Colour types as the PNG format numbers them.
enum PngColorType : int
{
    kPngGray = 0,
    kPngRgb = 2,
    kPngPalette = 3,
    kPngGrayAlpha = 4,
    kPngRgba = 6
};

struct PngPicture
{
    int colorType = kPngRgba;
    int bitDepth = 8;
    Palette palette;              // the PLTE entries of a palette PNG
    bool hasTransparency = false; // a tRNS chunk was present
    // Colours with their alpha: from an alpha channel, from tRNS, or 255 when the file says
    // nothing about transparency.
    Bitmap32 pixels;
};

// Raises an error carrying the PNG library's reason for damaged or oversized input.
PngPicture DecodePng(const std::uint8_t* data, std::size_t size);
bool HasPngSignature(const std::uint8_t* data, std::size_t size);

// 8 bits per channel, red, green, blue and alpha.
std::vector<std::uint8_t> EncodePngRgba(const Bitmap32& picture);
// 8 bits per channel, red, green, blue; with a tRNS entry for the colour when one is given.
std::vector<std::uint8_t> EncodePngRgb(const Bitmap32& picture, std::optional<TColor> transparent);

} // namespace quillaby
