#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"

#include <vector>

namespace quillaby {

// A set of pixels kept as one-pixel-high runs; it can be moved and painted.
class PixelRegion
{
public:
    void AddRun(int left, int right, int y) { m_runs.push_back(Rect{left, y, right, y + 1}); }
    void Offset(int dx, int dy);
    // Paints the region's pixels that lie inside the bitmap.
    void Paint(Bitmap& bitmap, TColor color) const;
    bool Contains(int x, int y) const;
    const std::vector<Rect>& Runs() const { return m_runs; }

private:
    std::vector<Rect> m_runs;
};

// The pixels whose colour differs from the background colour in any channel.
PixelRegion ShapeRegion(const Bitmap& picture, TColor background);

// One in-place pass of a five-tap smoothing filter over every colour channel. Rows above and
// pixels to the left are read already smoothed. A picture one row high is left as it is.
void SmoothBitmap(Bitmap& picture);

// Copies the source over the destination at (0, 0), leaving the destination's pixel wherever
// the source pixel has the key colour.
void DrawTransparent(Bitmap& destination, const Bitmap& source, TColor key);

struct DropShadow
{
    Bitmap color; // the picture over white with a grey shadow; the source's transparent setting
    Bitmap alpha; // black = transparent, greys for the shadow, white for the picture
};

// A soft grey shadow below and to the right of the picture's shape, carried by colour and
// alpha. The source is a frame rendered over its key colour.
DropShadow AddDropShadow(const Bitmap& source);

} // namespace quillaby
