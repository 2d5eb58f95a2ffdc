#pragma once

#include "platform/bitmap.h"

#include <optional>

namespace quillaby {

struct PixelPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Where a picture goes in a box, in the box's device pixels: enlarged by the largest whole factor
// that fits (up to `maxZoom`), or reduced to fit with its proportions kept when even 1:1 does not.
// Whole factors keep every picture pixel a square of equal size, so a cursor stays crisp.
struct PictureFit
{
    int pictureWidth = 0;
    int pictureHeight = 0;
    Rect shown;   // the picture's rectangle in the box, centred
    int zoom = 1; // device pixels per picture pixel when not reduced
    bool reduced = false;
    bool grid = false; // pixels large enough that a one-pixel grid leaves them readable

    bool Empty() const { return shown.Width() <= 0 || shown.Height() <= 0; }
    // The box pixel's picture pixel; nothing beside the picture.
    std::optional<PixelPoint> PixelAt(int x, int y) const;
    // The rectangle a picture pixel covers in the box (may lie outside the picture).
    Rect PixelRect(int x, int y) const;
};

// From this factor on the pixel grid is drawn: below it the lines would cover a third of each
// pixel or more.
inline constexpr int kGridFromZoom = 4;
// No limit on the factor: the picture fills its box.
inline constexpr int kFillBox = 0;

PictureFit FitPicture(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight,
                      int maxZoom = kFillBox);

// The whole factor a scale factor of the screen rounds down to, at least 1: pictures shown at
// their own size are enlarged by it, so at scale 2 a 32-pixel cursor covers 64 device pixels.
int WholeScale(double devicePixelRatio);

// The whole factor the preview enlarges its picture by, at most: WholeScale for the document's
// first size; a larger image (one picked for a screen of a high scale, or chosen) by as much
// less, so the pointer shows as large as the desktop draws it. At least 1.
int PreviewZoom(double devicePixelRatio, int firstSide, int shownSide);

// The hotspot one arrow key press moves to, kept on the picture.
PixelPoint NudgedHotspot(PixelPoint hotspot, int dx, int dy, int pictureWidth, int pictureHeight);

} // namespace quillaby
