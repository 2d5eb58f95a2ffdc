/*
 * Computes the marquee rectangle during a drag from the rectangle at button-down and the total
 * pointer offset, so each call starts again from `start` instead of adding to the last result. A
 * body drag shifts each axis and keeps its side. An edge or corner grip resizes each axis on its
 * own, and an axis the grip does not touch is left as it was.
 */
#include "import/selection_marquee.h"

#include <algorithm>
#include <cstdlib>

namespace quillaby {
namespace {

inline constexpr int kMinHalfSide = 2;

bool MovesLow(MarqueeGrip grip, bool horizontal)
{
    if (horizontal)
        return grip == MarqueeGrip::Left || grip == MarqueeGrip::TopLeft ||
               grip == MarqueeGrip::BottomLeft;
    return grip == MarqueeGrip::Top || grip == MarqueeGrip::TopLeft ||
           grip == MarqueeGrip::TopRight;
}

bool MovesHigh(MarqueeGrip grip, bool horizontal)
{
    if (horizontal)
        return grip == MarqueeGrip::Right || grip == MarqueeGrip::TopRight ||
               grip == MarqueeGrip::BottomRight;
    return grip == MarqueeGrip::Bottom || grip == MarqueeGrip::BottomLeft ||
           grip == MarqueeGrip::BottomRight;
}

// One axis of a resize: [low, high) with `delta` applied to the dragged side(s); `limit` is the
// picture's side, 0 when there is none.
void ResizeAxis(int& low, int& high, bool movesLow, bool movesHigh, int delta, bool symmetric,
                int limit)
{
    if (!movesLow && !movesHigh)
        return;
    // With no picture, the high side gets a bound beyond any place this drag can reach, so it is
    // never clamped.
    const int upper = limit > 0 ? limit : high + std::abs(delta) + kMinHalfSide * 2;
    if (symmetric) {
        const int centre = low + (high - low) / 2;
        const int edge = (movesLow ? low : high) + delta;
        // For example, [10, 30) has centre 20; dragging the right edge by 5 puts it at 35, so half
        // is 15 and the result is [5, 35).
        int half = std::abs(edge - centre);
        // Stay on the picture on both sides, but never thinner than the least half side.
        half = std::min(half, std::min(centre, upper - centre));
        half = std::max(half, kMinHalfSide);
        low = centre - half;
        high = centre + half;
        return;
    }
    if (movesLow)
        low = std::clamp(low + delta, std::min(0, high - 1), high - 1);
    else
        high = std::clamp(high + delta, low + 1, std::max(upper, low + 1));
}

void MoveAxis(int& low, int& high, int delta, int limit)
{
    const int side = high - low;
    low += delta;
    if (limit > 0)
        low = std::clamp(low, 0, std::max(0, limit - side));
    high = low + side;
}

} // namespace

Rect DragMarquee(const Rect& start, MarqueeGrip grip, int dx, int dy, bool symmetric,
                 int pictureWidth, int pictureHeight)
{
    Rect r = start;
    if (grip == MarqueeGrip::None)
        return r;
    if (grip == MarqueeGrip::Body) {
        MoveAxis(r.left, r.right, dx, pictureWidth);
        MoveAxis(r.top, r.bottom, dy, pictureHeight);
        return r;
    }
    ResizeAxis(r.left, r.right, MovesLow(grip, true), MovesHigh(grip, true), dx, symmetric,
               pictureWidth);
    ResizeAxis(r.top, r.bottom, MovesLow(grip, false), MovesHigh(grip, false), dy, symmetric,
               pictureHeight);
    return r;
}

} // namespace quillaby
