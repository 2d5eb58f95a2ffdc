/*
 * Works out where a picture sits in a box of device pixels and maps between box pixels and picture
 * pixels. FitPicture chooses a whole enlargement factor or, when even 1:1 does not fit, a
 * reduction that keeps the proportions, and centres the result. PixelAt and PixelRect convert
 * between the two with integer arithmetic on the shown rectangle. The other helpers derive whole
 * factors from the screen's scale and keep a nudged hotspot on the picture.
 */
#include "app/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillaby {

namespace {

Rect Centred(int width, int height, int boxWidth, int boxHeight)
{
    // Integer halving puts an odd leftover pixel on the right or bottom: a width of 10 in a box of
    // 15 gives left 2 and right 12.
    const int left = (boxWidth - width) / 2;
    const int top = (boxHeight - height) / 2;
    return Rect{left, top, left + width, top + height};
}

// Floor division, so pixels left of or above the picture map to negative indices.
int FloorDiv(std::int64_t a, std::int64_t b)
{
    // For a negative a this rounds toward minus infinity: FloorDiv(-3, 2) is -2, where plain
    // division gives -1. The divisor is taken to be positive.
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

} // namespace

PictureFit FitPicture(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight, int maxZoom)
{
    PictureFit fit;
    // Any side of zero or less gives the default fit, whose shown rectangle is empty, so Empty()
    // is true.
    if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return fit;
    fit.pictureWidth = pictureWidth;
    fit.pictureHeight = pictureHeight;
    // Example: a 32x32 picture in a 100x70 box gives min(3, 2) = 2, so it is shown 64x64 at left
    // 18, top 3.
    const int zoom = std::min(boxWidth / pictureWidth, boxHeight / pictureHeight);
    if (zoom >= 1) {
        // maxZoom of zero or less, such as kFillBox, means no limit.
        fit.zoom = maxZoom > 0 ? std::min(zoom, maxZoom) : zoom;
        fit.grid = fit.zoom >= kGridFromZoom;
        fit.shown = Centred(pictureWidth * fit.zoom, pictureHeight * fit.zoom, boxWidth, boxHeight);
        return fit;
    }
    fit.reduced = true;
    // The tighter side fills the box; the other keeps the proportions, at least one pixel.
    const std::int64_t pw = pictureWidth, ph = pictureHeight;
    int width = boxWidth, height = boxHeight;
    // The aspect ratios are compared by cross-multiplying in 64 bits. Example: a 200x100 picture
    // in a 50x50 box gives 5000 <= 10000, so the width fills the box and the height is 100*50/200
    // = 25.
    if (boxWidth * ph <= boxHeight * pw)
        height = static_cast<int>(std::max<std::int64_t>(1, ph * boxWidth / pw));
    else
        width = static_cast<int>(std::max<std::int64_t>(1, pw * boxHeight / ph));
    fit.shown = Centred(width, height, boxWidth, boxHeight);
    return fit;
}

std::optional<PixelPoint> PictureFit::PixelAt(int x, int y) const
{
    if (Empty() || x < shown.left || y < shown.top || x >= shown.right || y >= shown.bottom)
        return std::nullopt;
    // Example: that 200x100 picture shown 50x25, with a box pixel 10 right of the left edge, maps
    // to picture x = 10*200/50 = 40.
    const std::int64_t dx = x - shown.left, dy = y - shown.top;
    return PixelPoint{static_cast<int>(dx * pictureWidth / shown.Width()),
                      static_cast<int>(dy * pictureHeight / shown.Height())};
}

Rect PictureFit::PixelRect(int x, int y) const
{
    if (Empty())
        return {};
    // Each edge is where the pixel's own edge lands, so neighbouring squares never overlap.
    const auto edgeX = [&](int px) {
        return shown.left + FloorDiv(static_cast<std::int64_t>(px) * shown.Width(), pictureWidth);
    };
    const auto edgeY = [&](int py) {
        return shown.top + FloorDiv(static_cast<std::int64_t>(py) * shown.Height(), pictureHeight);
    };
    Rect r{edgeX(x), edgeY(y), edgeX(x + 1), edgeY(y + 1)};
    // A reduced picture may give a pixel no width at all; the mark still needs one.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

int WholeScale(double devicePixelRatio)
{
    // The small epsilon lets a ratio that should be 2 but reads 1.9999999 still give 2; ratios
    // below 1 give 1.
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 1e-6)));
}

int PreviewZoom(double devicePixelRatio, int firstSide, int shownSide)
{
    const int whole = WholeScale(devicePixelRatio);
    // When the shown image is no larger than the first size, or there is no first size, the full
    // whole factor applies.
    if (firstSide <= 0 || shownSide <= firstSide)
        return whole;
    // Example: at ratio 2, a first side of 32 and a shown side of 64 give 2*32/64 = 1, so the
    // 64-pixel image is shown 1:1. At ratio 1 with a shown side of 48 the result, 0, is raised to
    // 1.
    return std::max(1, whole * firstSide / shownSide);
}

PixelPoint NudgedHotspot(PixelPoint hotspot, int dx, int dy, int pictureWidth, int pictureHeight)
{
    const auto keep = [](int value, int size) {
        // The upper bound never goes below 0, so an empty picture clamps to 0 and std::clamp never
        // gets a lower bound above its upper one.
        return std::clamp(value, 0, std::max(0, size - 1));
    };
    return {keep(hotspot.x + dx, pictureWidth), keep(hotspot.y + dy, pictureHeight)};
}

} // namespace quillaby
