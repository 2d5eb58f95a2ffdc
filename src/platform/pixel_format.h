#pragma once

#include <cstdint>

namespace quillaby {

// Pixel-format codes; the numbers are stored in files, so they never change.
using PixelFormat = std::uint8_t;

inline constexpr PixelFormat pfDevice = 0;
inline constexpr PixelFormat pf1bit = 1;
inline constexpr PixelFormat pf4bit = 2;
inline constexpr PixelFormat pf8bit = 3;
inline constexpr PixelFormat pf15bit = 4;
inline constexpr PixelFormat pf16bit = 5;
inline constexpr PixelFormat pf24bit = 6;
inline constexpr PixelFormat pf32bit = 7;
inline constexpr PixelFormat pfCustom = 8;

int BitsPerPixel(int code);
int ColorCount(int code);
PixelFormat PixelFormatOfBits(int bits);

inline bool IsPaletted(PixelFormat code)
{
    return code >= pf1bit && code <= pf8bit;
}

} // namespace quillaby
