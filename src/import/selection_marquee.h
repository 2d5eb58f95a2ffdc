#pragma once

#include "platform/bitmap.h"

namespace quillaby {

// The part of the selection marquee a drag started on: its inside moves it, an edge or corner
// resizes it.
enum class MarqueeGrip
{
    None,
    Body,
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// The marquee after a drag: `start` is the rectangle when the button went down, (dx, dy) how far
// the pointer has gone since, in picture pixels. A moved marquee stays on the picture while it
// fits there; a dragged edge stops at the picture's border and one pixel short of the opposite
// edge. `symmetric` (Ctrl held during a resize) keeps the centre: the dragged edge sets the half
// side, at least 2 pixels. An empty picture (0 x 0) sets no right or bottom border.
Rect DragMarquee(const Rect& start, MarqueeGrip grip, int dx, int dy, bool symmetric,
                 int pictureWidth, int pictureHeight);

} // namespace quillaby
