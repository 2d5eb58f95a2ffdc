/*
 * Makes a drop-shadow version of a picture as a colour bitmap plus a matching alpha bitmap.
 * ShapeRegion collects the non-background pixels as row runs. PaintShadow offsets those runs and
 * paints them twice in grey, then softens them with SmoothBitmap. DrawTransparent lays the
 * original back on top afterwards, so the picture itself stays sharp. AddDropShadow runs this
 * pipeline once in colour over white and once in alpha over black. It takes the background from
 * the picture's bottom-right pixel.
 */
#include "imaging/drop_shadow.h"

#include <algorithm>

namespace quillaby {
namespace {

constexpr TColor kOuterShadow = MakeColor(210, 210, 210);
constexpr TColor kInnerShadow = MakeColor(130, 130, 130);
// The same two bands as alpha levels, setting how opaque each grey band of the shadow is.
constexpr TColor kOuterShadowAlpha = MakeColor(200, 200, 200);
constexpr TColor kInnerShadowAlpha = MakeColor(120, 120, 120);

TColor BottomRight(const Bitmap& b)
{
    // Needs a non-empty bitmap; AddDropShadow returns before reaching here when the source is
    // empty.
    return b.Pixel(b.Width() - 1, b.Height() - 1);
}
TColor BottomLeft(const Bitmap& b)
{
    return b.Pixel(0, b.Height() - 1);
}

// Paints the shape at offset (2, 2) in the outer grey, then at (1, 1) in the inner one, and
// smooths the result.
void PaintShadow(Bitmap& layer, PixelRegion shape, TColor outer, TColor inner)
{
    // The outer grey is painted first, then the inner grey one pixel closer overwrites where they
    // overlap. The outer grey is left as a one-pixel rim further out.
    shape.Offset(2, 2);
    shape.Paint(layer, outer);
    shape.Offset(-1, -1);
    shape.Paint(layer, inner);
    SmoothBitmap(layer);
}

} // namespace

void PixelRegion::Offset(int dx, int dy)
{
    for (Rect& r : m_runs) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

void PixelRegion::Paint(Bitmap& bitmap, TColor color) const
{
    // The colour is converted to the bitmap's raw form once, not for every pixel.
    const std::uint32_t raw = bitmap.RawOf(color);
    for (const Rect& r : m_runs) {
        // Runs are one row high, so only top needs a check; right is exclusive and is clipped to
        // the width.
        if (r.top < 0 || r.top >= bitmap.Height())
            continue;
        const int left = std::max(r.left, 0);
        const int right = std::min(r.right, bitmap.Width());
        for (int x = left; x < right; ++x)
            bitmap.SetRaw(x, r.top, raw);
    }
}

bool PixelRegion::Contains(int x, int y) const
{
    return std::any_of(m_runs.begin(), m_runs.end(),
                       [&](const Rect& r) { return y == r.top && x >= r.left && x < r.right; });
}

PixelRegion ShapeRegion(const Bitmap& picture, TColor background)
{
    // The background is compared by RGB only.
    background = RgbOnly(background);
    PixelRegion region;
    for (int y = 0; y < picture.Height(); ++y) {
        int x = 0;
        while (x < picture.Width()) {
            if (picture.Pixel(x, y) == background) {
                ++x;
                continue;
            }
            const int start = x;
            // Runs are half-open. For a row of background, background, shape, shape, background,
            // the run is [2, 4).
            while (x < picture.Width() && picture.Pixel(x, y) != background)
                ++x;
            region.AddRun(start, x, y);
        }
    }
    return region;
}

void SmoothBitmap(Bitmap& picture)
{
    const int height = picture.Height();
    const int n = 3 * picture.Width(); // the channel bytes of a row, blue, green, red
    if (height <= 1 || n == 0)
        return;
    picture.SetFormat(pf24bit);
    // Rows of bytes in the order a 24-bit picture keeps them, without the row padding: padding
    // carries no picture and must not leak into the last pixel.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor c = picture.Raw(x, y);
            std::uint8_t* p = &bytes[static_cast<std::size_t>(y) * n + 3 * x];
            p[0] = static_cast<std::uint8_t>(BlueOf(c));
            p[1] = static_cast<std::uint8_t>(GreenOf(c));
            p[2] = static_cast<std::uint8_t>(RedOf(c));
        }
    auto at = [&](int row, int i) -> std::uint8_t& {
        return bytes[static_cast<std::size_t>(row) * n + i];
    };
    const int last = height - 1;
    // The filter works in place, so rows above and bytes to the left are read already smoothed.
    // The sum is truncated by the division: neighbours 10, 20, 30, 40, 50 give 30.
    for (int r = 0; r < height; ++r) {
        const int up = std::max(0, r - 1);
        const int down = std::min(r + 1, last);
        for (int i = 0; i < n; ++i) {
            // Stepping by 3 reaches the same channel of the neighbouring pixel. At the row's ends,
            // the byte stands in for its own missing neighbour.
            const int left = i - 3 < 0 ? i : i - 3;
            const int right = i + 3 > n - 1 ? i : i + 3;
            at(r, i) = static_cast<std::uint8_t>(
                (at(up, i) + at(r, i) + at(down, i) + at(r, left) + at(r, right)) / 5);
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = &bytes[static_cast<std::size_t>(y) * n + 3 * x];
            picture.SetRaw(x, y, MakeColor(p[2], p[1], p[0]));
        }
}

void DrawTransparent(Bitmap& destination, const Bitmap& source, TColor key)
{
    key = RgbOnly(key);
    // Only the overlap of the two bitmaps is touched.
    const int w = std::min(destination.Width(), source.Width());
    const int h = std::min(destination.Height(), source.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = source.Pixel(x, y);
            if (c != key)
                destination.SetPixel(x, y, c);
        }
}

DropShadow AddDropShadow(const Bitmap& source)
{
    DropShadow result;
    // An empty source still yields an alpha bitmap of the same size.
    if (source.Empty()) {
        result.color = source;
        result.alpha = Bitmap(source.Width(), source.Height(), pf24bit);
        return result;
    }
    const TColor background = BottomRight(source);

    Bitmap& c = result.color;
    c = source;
    c.SetFormat(pf24bit);
    // The copy keeps the source's size and settings; white is the ground the shadow is painted on.
    c.Fill(clWhite);
    PaintShadow(c, ShapeRegion(source, background), kOuterShadow, kInnerShadow);
    // The source goes on after the smoothing, so only the shadow is softened. The key is the
    // bottom-left pixel.
    DrawTransparent(c, source, BottomLeft(source));

    // The shape in white on black.
    Bitmap m(source.Width(), source.Height(), pf24bit);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            m.SetRaw(x, y, source.Pixel(x, y) == background ? clBlack : clWhite);

    Bitmap& a = result.alpha;
    a = m;
    // The background comes from the source's bottom-right pixel, so the mask is black there, and
    // this region is the white shape.
    const PixelRegion shape = ShapeRegion(a, BottomRight(a));
    a.Fill(clBlack);
    PaintShadow(a, shape, kOuterShadowAlpha, kInnerShadowAlpha);
    // The white shape is laid back over the greys, so the picture itself ends up fully opaque in
    // alpha.
    DrawTransparent(a, m, BottomLeft(m));
    return result;
}

} // namespace quillaby
