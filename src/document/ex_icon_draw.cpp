// Reading a frame's picture out: the pixels, the mask and the alpha as bitmaps, and the
// picture drawn over the key colour.
#include "document/ex_icon.h"

#include "document/dib.h"

#include <algorithm>

namespace quillaby {
namespace {

Bitmap GreyPalette8()
{
    Bitmap b(0, 0, pf8bit);
    Palette greys(256);
    for (int i = 0; i < 256; ++i)
        greys[static_cast<std::size_t>(i)] = MakeColor(i, i, i);
    b.SetPalette(std::move(greys));
    return b;
}

// Whether a 32-bit image's alpha decides what it shows. As every reader of these files draws
// them, a bitmap image falls back to its AND mask only when all its alpha bytes are 0: such
// files were written before alpha existed, and drawing them by alpha would show nothing.
bool ShowsByAlpha(const TKExIconImage& image, const DibLayout& dib)
{
    if (dib.bitCount != 32)
        return false;
    if (image.IsPng || !dib.hasMask)
        return true;
    const std::uint8_t* rows = image.Data.data() + dib.colorRows;
    for (int y = 0; y < dib.height; ++y) {
        const std::uint8_t* row = rows + dib.rowSize * static_cast<std::size_t>(y);
        for (int x = 0; x < dib.width; ++x)
            if (row[4 * x + 3] != 0)
                return true;
    }
    return false;
}

// One image's pixels as its bytes hold them; (0, 0) is the top-left pixel.
class PixelSource
{
public:
    PixelSource(const TKExIconImage& image, const DibLayout& dib)
        : m_data(image.Data), m_dib(dib),
          m_table(dib.bitCount <= 8 ? ColorTable(image.Data, dib) : Palette{}),
          m_byAlpha(ShowsByAlpha(image, dib))
    {
    }
    TColor Color(int x, int y) const { return DibPixelColor(m_data, m_dib, m_table, x, y); }
    int Alpha(int x, int y) const { return DibAlpha(m_data, m_dib, x, y); }
    bool Masked(int x, int y) const { return DibMaskBit(m_data, m_dib, x, y); }
    // What the pixel shows: by its alpha or by the mask, never both.
    int ShownAlpha(int x, int y) const
    {
        if (m_byAlpha)
            return Alpha(x, y);
        return Masked(x, y) ? 0 : 255;
    }
    // Masked and not shown; alpha 1 reads as hidden too, as building writes it under the mask.
    bool Hidden(int x, int y) const { return Masked(x, y) && ShownAlpha(x, y) <= 1; }

private:
    std::span<const std::uint8_t> m_data;
    const DibLayout& m_dib;
    Palette m_table;
    bool m_byAlpha;
};

// `out` at the size of the image's picture, every pixel's raw value `value(source, x, y)`;
// nothing when the image holds no readable picture, or no alpha channel where `needsAlpha`.
template <typename Value>
std::optional<Bitmap> ReadOut(const TKExIconImage& image, Bitmap out, bool needsAlpha,
                              Value&& value)
{
    const auto dib = ImageDibLayout(image);
    if (!dib || (needsAlpha && dib->bitCount != 32))
        return std::nullopt;
    const PixelSource source(image, *dib);
    out.Resize(dib->width, dib->height);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            out.SetRaw(x, y, value(source, x, y));
    return out;
}

std::uint32_t Grey(int level)
{
    return MakeColor(level, level, level);
}

} // namespace

Bitmap TKExIconCursor::ColorBitmap() const
{
    return ReadOut(*Current(), Bitmap(0, 0, pf24bit), false,
                   [](const PixelSource& s, int x, int y) { return s.Color(x, y); })
        .value_or(Bitmap(0, 0, pf24bit));
}

Bitmap TKExIconCursor::MaskBitmap() const
{
    const TKExIconImage& image = *Current();
    if (image.IsPng)
        return AlphaBitmap();
    return ReadOut(image, Bitmap(0, 0, pf1bit), false,
                   [](const PixelSource& s, int x, int y) { return s.Masked(x, y) ? 1u : 0u; })
        .value_or(Bitmap(0, 0, pf1bit));
}

Bitmap TKExIconCursor::AlphaBitmap() const
{
    return ReadOut(*Current(), Bitmap(0, 0, pf24bit), true,
                   [](const PixelSource& s, int x, int y) { return Grey(s.ShownAlpha(x, y)); })
        .value_or(Bitmap(0, 0, pf24bit));
}

std::optional<Bitmap> TKExIconCursor::AlphaBitmap8(bool invert) const
{
    return ReadOut(*Current(), GreyPalette8(), true, [invert](const PixelSource& s, int x, int y) {
        const int a = s.ShownAlpha(x, y);
        return static_cast<std::uint32_t>(invert ? 255 - a : a);
    });
}

Bitmap TKExIconCursor::FlatBitmap() const
{
    return FlatBitmap(*Current(), TransparentColor);
}

Bitmap TKExIconCursor::FlatBitmap(const TKExIconImage& image, TColor key)
{
    if (image.IsPng)
        return ReadOut(image, Bitmap(0, 0, pf24bit), false,
                       [](const PixelSource& s, int x, int y) { return s.Color(x, y); })
            .value_or(Bitmap(0, 0, pf24bit));
    key = RgbOnly(key);
    return ReadOut(image, Bitmap(0, 0, pf24bit), false,
                   [key](const PixelSource& s, int x, int y) {
                       return s.Hidden(x, y) ? key : s.Color(x, y);
                   })
        .value_or(Bitmap(0, 0, pf24bit));
}

namespace {

void FillBitmap32(const TKExIconImage& image, Bitmap32& target)
{
    const auto dib = ImageDibLayout(image);
    target.SetSize(dib ? dib->width : std::max(image.Width, 0),
                   dib ? dib->height : std::max(image.Height, 0));
    target.Clear(0);
    target.SetMode(DrawMode::Blend);
    if (!dib)
        return;
    const PixelSource source(image, *dib);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            target.SetPixel(x, y, Color32Of(source.Color(x, y), source.ShownAlpha(x, y)));
}

} // namespace

bool TKExIconCursor::ShowsColor(TColor color) const
{
    return ShowsColor(*Current(), color);
}

bool TKExIconCursor::ShowsColor(const TKExIconImage& image, TColor color)
{
    const auto dib = ImageDibLayout(image);
    if (!dib)
        return false;
    const PixelSource source(image, *dib);
    const std::uint32_t rgb = color & 0xFFFFFF;
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const int alpha = source.ShownAlpha(x, y);
            if (alpha > 0 && (ColorOf32(Color32Of(source.Color(x, y), alpha)) & 0xFFFFFF) == rgb)
                return true;
        }
    return false;
}

void TKExIconCursor::ToBitmap32(Bitmap32& target) const
{
    ToBitmap32(*Current(), target);
}

void TKExIconCursor::ToVisibleBitmap32(Bitmap32& target) const
{
    ToVisibleBitmap32(*Current(), target);
}

void TKExIconCursor::ToBitmap32(const TKExIconImage& image, Bitmap32& target)
{
    FillBitmap32(image, target);
}

void TKExIconCursor::ToVisibleBitmap32(const TKExIconImage& image, Bitmap32& target)
{
    FillBitmap32(image, target);
}

void TKExIconCursor::Draw(Bitmap& canvas, const Rect& rect) const
{
    Draw(*Current(), TransparentColor, canvas, rect);
}

void TKExIconCursor::Draw(const TKExIconImage& image, TColor key, Bitmap& canvas, const Rect& rect)
{
    const auto dib = ImageDibLayout(image);
    if (!dib)
        return;
    const Palette table = dib->bitCount <= 8 ? ColorTable(image.Data, *dib) : Palette{};
    if (dib->bitCount != 32) {
        const int w = rect.Width(), h = rect.Height();
        if (w <= 0 || h <= 0)
            return;
        const int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
        const int x1 = std::min(rect.right, canvas.Width()),
                  y1 = std::min(rect.bottom, canvas.Height());
        for (int y = y0; y < y1; ++y) {
            const int sy =
                static_cast<int>(static_cast<std::int64_t>(y - rect.top) * dib->height / h);
            for (int x = x0; x < x1; ++x) {
                const int sx =
                    static_cast<int>(static_cast<std::int64_t>(x - rect.left) * dib->width / w);
                if (!DibMaskBit(image.Data, *dib, sx, sy))
                    canvas.SetPixel(x, y, DibPixelColor(image.Data, *dib, table, sx, sy));
            }
        }
        return;
    }
    // 32 bits: blend over the key colour, unscaled, at the rectangle's corner.
    const PixelSource source(image, *dib);
    const TColor b = RgbOnly(key);
    for (int y = 0; y < dib->height; ++y) {
        const int cy = rect.top + y;
        if (cy < 0 || cy >= canvas.Height())
            continue;
        for (int x = 0; x < dib->width; ++x) {
            const int cx = rect.left + x;
            if (cx < 0 || cx >= canvas.Width())
                continue;
            const int a = source.ShownAlpha(x, y);
            // A hidden pixel is exactly the key, so that the key still tells what is hidden.
            const TColor d = source.Hidden(x, y) ? b : source.Color(x, y);
            auto mix = [a](int dc, int bc) { return dc + ((255 - a) * (bc - dc)) / 255; };
            canvas.SetPixel(cx, cy,
                            MakeColor(mix(RedOf(d), RedOf(b)), mix(GreenOf(d), GreenOf(b)),
                                      mix(BlueOf(d), BlueOf(b))));
        }
    }
}

void TKExIconCursor::AssignTo(Bitmap& target) const
{
    if (!m_images.empty())
        AssignTo(*Current(), TransparentColor, target);
}

void TKExIconCursor::AssignTo(const TKExIconImage& image, TColor key, Bitmap& target)
{
    target = Bitmap(std::max(image.Width, 0), std::max(image.Height, 0), pf24bit);
    target.SetTransparent(true);
    target.SetTransparentColor(key);
    target.Fill(key);
    Draw(image, key, target, Rect{0, 0, target.Width(), target.Height()});
}

} // namespace quillaby