/*
 * Keeps every pixel as one 32-bit raw value and translates between raw values and colours by pixel
 * format. Paletted formats find their indices through NearestColorCache, which RawOf fills and
 * which SetFormat and SetPalette empty whenever the palette may change. SetFormat rebuilds the
 * picture in a temporary bitmap through Pixel and SetPixel, then moves its pixels and palette in.
 * StretchDraw samples by nearest neighbour and copies raw values only between equal non-paletted
 * formats.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cassert>

namespace quillaby {
namespace {

// Keeps the top five bits of each channel, so red 255, green 128, blue 0 gives (31 << 10) | (16 <<
// 5) = 32256.
std::uint32_t Pack555(TColor c)
{
    return static_cast<std::uint32_t>(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) |
                                      (BlueOf(c) >> 3));
}

std::uint32_t Pack565(TColor c)
{
    return static_cast<std::uint32_t>(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) |
                                      (BlueOf(c) >> 3));
}

// Widening repeats the top bits in the low ones, so full intensity stays 255.
int Widen5(std::uint32_t v)
{
    // For example 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
    return static_cast<int>((v << 3) | (v >> 2));
}
int Widen6(std::uint32_t v)
{
    return static_cast<int>((v << 2) | (v >> 4));
}

} // namespace

int NearestColorCache::Lookup(const Palette& palette, TColor color)
{
    // The 4096-slot table is allocated on first use, because a cleared or copied cache is empty.
    constexpr std::size_t kSize = 4096;
    if (m_entries.empty())
        m_entries.assign(kSize, 0);
    // Adding one keeps every stored key nonzero, because 0 marks an unused slot.
    const std::uint64_t key = static_cast<std::uint64_t>(color) + 1;
    // The slot comes from multiplying the colour by a large odd constant and taking twelve bits
    // from bit 20 up; colours that collide replace each other.
    std::uint64_t& slot = m_entries[(color * 2654435761u >> 20) & (kSize - 1)];
    if ((slot >> 32) == key)
        return static_cast<int>(slot & 0xFFFFFFFFu);
    const int index = NearestPaletteIndex(palette, color);
    slot = (key << 32) | static_cast<std::uint32_t>(index);
    return index;
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : m_format(format)
{
    m_palette = DefaultPaletteOf(format);
    Resize(width, height);
}

void Bitmap::Resize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
}

void Bitmap::SetFormat(PixelFormat format)
{
    if (format == m_format)
        return;
    Bitmap converted(m_width, m_height, format);
    // Between paletted formats the old palette is kept only if it fits the new colour count;
    // otherwise colours are matched to the new format's default palette.
    if (IsPaletted(format) && IsPaletted(m_format))
        converted.m_palette = m_palette.size() <= static_cast<std::size_t>(ColorCount(format))
                                  ? m_palette
                                  : converted.m_palette;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Each pixel passes through its colour, so indices are matched again and packed
            // formats drop low bits.
            converted.SetPixel(x, y, Pixel(x, y));
            if (format == pf32bit && m_format == pf32bit)
                converted.SetAlpha(x, y, Alpha(x, y));
        }
    m_format = format;
    m_palette = std::move(converted.m_palette);
    // Cached indices belong to the old palette and format.
    m_nearest.Clear();
    m_pixels = std::move(converted.m_pixels);
}

TColor Bitmap::ColorOfRaw(std::uint32_t raw) const
{
    switch (m_format) {
    case pf1bit:
    case pf4bit:
    case pf8bit:
        // An index past the palette's end reads as black.
        return raw < m_palette.size() ? m_palette[raw] : clBlack;
    case pf15bit:
        return MakeColor(Widen5((raw >> 10) & 31), Widen5((raw >> 5) & 31), Widen5(raw & 31));
    case pf16bit:
        return MakeColor(Widen5((raw >> 11) & 31), Widen6((raw >> 5) & 63), Widen5(raw & 31));
    default:
        return RgbOnly(raw);
    }
}

std::uint32_t Bitmap::RawOf(TColor color) const
{
    color = RgbOnly(color);
    switch (m_format) {
    case pf1bit:
    case pf4bit:
    case pf8bit:
        return static_cast<std::uint32_t>(m_nearest.Lookup(m_palette, color));
    case pf15bit:
        return Pack555(color);
    case pf16bit:
        return Pack565(color);
    // A colour drawn on a 32-bit picture is opaque.
    case pf32bit:
        return color | 0xFF000000u;
    default:
        return color;
    }
}

TColor Bitmap::Pixel(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    return ColorOfRaw(m_pixels[Offset(x, y)]);
}

void Bitmap::SetPixel(int x, int y, TColor color)
{
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    m_pixels[Offset(x, y)] = RawOf(color);
}

void Bitmap::SetAlpha(int x, int y, int alpha)
{
    // Only the top byte changes; alpha is masked to 8 bits, so 300 stores 44.
    std::uint32_t& p = m_pixels[Offset(x, y)];
    p = (p & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
}

void Bitmap::Fill(TColor color)
{
    std::fill(m_pixels.begin(), m_pixels.end(), RawOf(color));
}

TColor Bitmap::TransparentColor() const
{
    if (m_transparentColor)
        return *m_transparentColor;
    if (m_format == pf1bit)
        return clWhite;
    if (Empty())
        return clBlack;
    // Otherwise the bottom-left pixel, since row 0 is the top.
    return Pixel(0, m_height - 1);
}

bool BitmapHasColor(const Bitmap& bitmap, TColor color)
{
    color = RgbOnly(color);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == color)
                return true;
    return false;
}

Bitmap ConvertedTo(const Bitmap& source, PixelFormat format)
{
    Bitmap copy = source;
    copy.SetFormat(format);
    return copy;
}

void StretchDraw(Bitmap& dst, const Rect& rect, const Bitmap& src)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0 || src.Empty())
        return;
    // Paletted raw values are never copied directly, because the two bitmaps may hold different
    // palettes.
    const bool sameFormat = dst.Format() == src.Format() && !IsPaletted(src.Format());
    const int x0 = std::max(rect.left, 0);
    const int y0 = std::max(rect.top, 0);
    const int x1 = std::min(rect.right, dst.Width());
    const int y1 = std::min(rect.bottom, dst.Height());
    for (int y = y0; y < y1; ++y) {
        // Rows are mapped from the unclipped rectangle top: a 10-high rectangle over a 4-high
        // source maps y - top = 7 to 28 / 10 = 2, and the 64-bit product keeps large sizes from
        // overflowing.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y - rect.top) * src.Height() / h);
        for (int x = x0; x < x1; ++x) {
            const int sx =
                static_cast<int>(static_cast<std::int64_t>(x - rect.left) * src.Width() / w);
            if (sameFormat)
                dst.SetRaw(x, y, src.Raw(sx, sy));
            else
                dst.SetPixel(x, y, src.Pixel(sx, sy));
        }
    }
}

void DrawAt(Bitmap& dst, int x, int y, const Bitmap& src)
{
    StretchDraw(dst, Rect{x, y, x + src.Width(), y + src.Height()}, src);
}

} // namespace quillaby
