#pragma once

#include "platform/color.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillaby {

// Remembers recent nearest-palette answers; a copy starts empty, so bitmaps copy cheaply.
class NearestColorCache
{
public:
    NearestColorCache() = default;
    NearestColorCache(const NearestColorCache&) {}
    NearestColorCache& operator=(const NearestColorCache&)
    {
        m_entries.clear();
        return *this;
    }
    void Clear() { m_entries.clear(); }
    int Lookup(const Palette& palette, TColor color);

private:
    // Each entry: colour + 1 in the high half (0 = empty), index in the low half.
    std::vector<std::uint64_t> m_entries;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The platform's picture: a size, a pixel format, a palette for the paletted formats, and the
// transparency settings. Every pixel is kept as one 32-bit value whose meaning follows the
// format: a palette index (1, 4, 8 bits), the packed 5-5-5 or 5-6-5 value (15, 16 bits), a
// colour (24 bits), or a colour with its alpha in the top byte (32 bits).
class Bitmap
{
public:
    Bitmap() = default;
    Bitmap(int width, int height, PixelFormat format = pf24bit);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    PixelFormat Format() const { return m_format; }

    // Discards the picture: new size, every pixel 0.
    void Resize(int width, int height);
    // Changes the format; the picture is kept as colours (and alpha, between 32-bit formats).
    void SetFormat(PixelFormat format);

    const Palette& GetPalette() const { return m_palette; }
    // Sets the palette entries without touching the stored indices.
    void SetPalette(Palette palette)
    {
        m_palette = std::move(palette);
        m_nearest.Clear();
    }

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    std::uint32_t Raw(int x, int y) const { return m_pixels[Offset(x, y)]; }
    void SetRaw(int x, int y, std::uint32_t value) { m_pixels[Offset(x, y)] = value; }
    // The fourth byte of a 32-bit pixel.
    int Alpha(int x, int y) const { return static_cast<int>(m_pixels[Offset(x, y)] >> 24); }
    void SetAlpha(int x, int y, int alpha);

    void Fill(TColor color);
    // The raw value that stands for the colour in this format.
    std::uint32_t RawOf(TColor color) const;
    TColor ColorOfRaw(std::uint32_t raw) const;

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }
    // The colour set explicitly, or else the bottom-left pixel's (white for a 1-bit bitmap).
    TColor TransparentColor() const;
    bool HasTransparentColor() const { return m_transparentColor.has_value(); }
    void SetTransparentColor(TColor color) { m_transparentColor = RgbOnly(color); }
    void ClearTransparentColor() { m_transparentColor.reset(); }

    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }
    std::vector<std::uint32_t>& Pixels() { return m_pixels; }

private:
    std::size_t Offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = pf24bit;
    Palette m_palette;
    mutable NearestColorCache m_nearest;
    std::vector<std::uint32_t> m_pixels;
    bool m_transparent = false;
    std::optional<TColor> m_transparentColor;
};

bool BitmapHasColor(const Bitmap& bitmap, TColor color);

// A copy in another pixel format: colours kept (alpha only between 32-bit formats),
// transparency settings kept.
Bitmap ConvertedTo(const Bitmap& source, PixelFormat format);

// Nearest-neighbour stretch of `src` into `dst`'s rectangle, clipped to `dst`.
void StretchDraw(Bitmap& dst, const Rect& rect, const Bitmap& src);
// Copies `src` unscaled with its top-left corner at (x, y), clipped to `dst`.
void DrawAt(Bitmap& dst, int x, int y, const Bitmap& src);

} // namespace quillaby
