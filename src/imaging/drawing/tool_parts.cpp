/*
 * Builds the pixel lists that drawing tools lay down, and finds tools in the definition table by
 * kind or by key. LinePoints, RectanglePoints and EllipsePoints turn two points into pixels, and
 * FillRegion grows a region from a seed in a picture. AddBrush widens a point to the brush square,
 * and Mirrored adds a point's mirror images. The shape functions return new vectors, while
 * AddBrush appends to the vector the caller passes in. None of them keeps state between calls.
 */
#include "imaging/drawing/tool_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace quillaby::drawing {

const ToolDefinition& DefinitionOf(ToolKind kind)
{
    for (const ToolDefinition& tool : kTools)
        if (tool.kind == kind)
            return tool;
    // A kind that matches no entry falls back to the first entry, the pencil, so the caller always
    // gets a definition.
    return kTools[0];
}

std::optional<ToolKind> ToolForKey(char key, ToolKind current)
{
    // Only lower-case ASCII letters are raised, because the table's keys are upper case; other
    // characters are compared as given.
    if (key >= 'a' && key <= 'z')
        key = static_cast<char>(key - 'a' + 'A');
    std::vector<ToolKind> matching;
    for (const ToolDefinition& tool : kTools)
        if (tool.key == key)
            matching.push_back(tool.kind);
    if (matching.empty())
        return std::nullopt;
    const auto at = std::find(matching.begin(), matching.end(), current);
    // Steps forward and wraps. With 'U' matching Rectangle then Ellipse, a press while Rectangle
    // is in use gives Ellipse, and a press while Ellipse is in use gives Rectangle. A press while
    // any other tool is in use gives Rectangle, the first match.
    if (at == matching.end() || at + 1 == matching.end())
        return matching.front();
    return *(at + 1);
}

std::vector<Point> LinePoints(Point a, Point b)
{
    std::vector<Point> points;
    // dy is kept negative so that error = dx + dy balances the two axes without division; sx and
    // sy are the step direction on each axis.
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    // Example (0,0) to (3,1): dx=3, dy=-1, error=2, and the walk yields (0,0), (1,0), (2,1),
    // (3,1). Equal ends give one point.
    for (Point p = a;;) {
        points.push_back(p);
        if (p == b)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        // Both tests can pass in one round, which makes a diagonal step.
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
    return points;
}

std::vector<Point> RectanglePoints(Point a, Point b, bool filled)
{
    // The corners may come in any order and both edges are included. For example, (2,5) and (0,3)
    // span a 3×3 box, whose outline has 8 pixels.
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    std::vector<Point> points;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (filled || y == top || y == bottom || x == left || x == right)
                points.push_back({x, y});
    return points;
}

namespace {

// The outline of the ellipse inscribed in the box, with integer error terms, so boxes of even
// and odd sizes are both exactly symmetric.
std::vector<Point> EllipseOutline(int x0, int y0, int x1, int y1)
{
    std::vector<Point> points;
    // a and b are the box's width and height minus one; b1 is 1 when the box has an even number of
    // rows.
    std::int64_t a = std::abs(x1 - x0), b = std::abs(y1 - y0);
    const std::int64_t b1 = b & 1;
    std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    std::int64_t error = dx + dy + b1 * a * a;
    if (x0 > x1) {
        x0 = x1;
        x1 += static_cast<int>(a);
    }
    if (y0 > y1)
        y0 = y1;
    // Starts at the middle row or rows. For top 0: b=4 gives y0=y1=2; b=3 gives y0=2 and y1=1, the
    // two middle rows.
    y0 += static_cast<int>((b + 1) / 2);
    y1 = y0 - static_cast<int>(b1);
    const std::int64_t stepA = 8 * a * a, stepB = 8 * b * b;
    // Walks one quadrant and pushes each point into all four. Points repeat where quadrants meet,
    // and EllipsePoints merges or removes those repeats.
    do {
        points.push_back({x1, y0});
        points.push_back({x0, y0});
        points.push_back({x0, y1});
        points.push_back({x1, y1});
        const std::int64_t twice = 2 * error;
        if (twice <= dy) {
            ++y0;
            --y1;
            dy += stepA;
            error += dy;
        }
        // An x step may follow a y step in the same round; the second half of the test reads the
        // error as the y step left it.
        if (twice >= dx || 2 * error > dy) {
            ++x0;
            --x1;
            dx += stepB;
            error += dx;
        }
    } while (x0 <= x1);
    // A box one pixel wide stops early; its tips are finished here.
    while (y0 - y1 <= b) {
        points.push_back({x0 - 1, y0});
        points.push_back({x1 + 1, y0++});
        points.push_back({x0 - 1, y1});
        points.push_back({x1 + 1, y1--});
    }
    return points;
}

} // namespace

std::vector<Point> EllipsePoints(Point a, Point b, bool filled)
{
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    // Each row's leftmost and rightmost outline x, keyed by y; this is what a filled ellipse
    // spans.
    std::map<int, std::pair<int, int>> rows;
    std::vector<Point> outline;
    for (const Point p : EllipseOutline(left, top, right, bottom)) {
        // The tip loop may step outside the box on degenerate boxes; the box bounds the shape.
        if (p.x < left || p.x > right || p.y < top || p.y > bottom)
            continue;
        outline.push_back(p);
        auto [it, added] = rows.try_emplace(p.y, p.x, p.x);
        if (!added) {
            it->second.first = std::min(it->second.first, p.x);
            it->second.second = std::max(it->second.second, p.x);
        }
    }
    std::vector<Point> points;
    if (filled) {
        // std::map visits the rows in ascending y, so the filled pixels come out row by row, left
        // to right.
        for (const auto& [y, span] : rows)
            for (int x = span.first; x <= span.second; ++x)
                points.push_back({x, y});
        return points;
    }
    // Row-major sorting puts repeated quadrant points next to each other, which std::unique needs
    // before it can drop them.
    std::sort(outline.begin(), outline.end(),
              [](Point l, Point r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    return outline;
}

std::vector<Point> FillRegion(const Bitmap32& picture, Point seed, int tolerance,
                              bool eightConnected)
{
    const int w = picture.Width(), h = picture.Height();
    std::vector<Point> region;
    // A seed outside the picture yields an empty region.
    if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h)
        return region;
    const Color32 origin = picture.Pixel(seed.x, seed.y);
    // Each channel is tested on its own. With a seed red of 200 and tolerance 10, red 210 passes
    // and red 211 fails. Tolerance 0 means an exact match.
    auto near = [&](Color32 c) {
        return std::abs(AlphaOf32(c) - AlphaOf32(origin)) <= tolerance &&
               std::abs(RedOf32(c) - RedOf32(origin)) <= tolerance &&
               std::abs(GreenOf32(c) - GreenOf32(origin)) <= tolerance &&
               std::abs(BlueOf32(c) - BlueOf32(origin)) <= tolerance;
    };
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<Point> pending{seed};
    // Pixels are marked when pushed, not when popped, so no pixel is pushed twice. The seed is
    // always in the region, because its own colour is never tested.
    seen[static_cast<std::size_t>(seed.y) * w + seed.x] = 1;
    // An explicit stack: a recursive fill would overflow on large frames.
    while (!pending.empty()) {
        const Point p = pending.back();
        pending.pop_back();
        // The region comes out in stack order, not scanline order.
        region.push_back(p);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Skips the pixel itself, and also skips the diagonals unless eightConnected is
                // set.
                if ((dx == 0 && dy == 0) || (!eightConnected && dx != 0 && dy != 0))
                    continue;
                const Point n{p.x + dx, p.y + dy};
                if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h)
                    continue;
                auto& mark = seen[static_cast<std::size_t>(n.y) * w + n.x];
                if (mark || !near(picture.Pixel(n.x, n.y)))
                    continue;
                mark = 1;
                pending.push_back(n);
            }
    }
    return region;
}

void AddBrush(std::vector<Point>& out, Point p, int size)
{
    // Example size 4: before is 1, so the square covers x-1 to x+2 and y-1 to y+2. Size 1 is the
    // point alone. Overlapping brushes leave duplicates in out.
    size = std::clamp(size, 1, 8);
    const int before = (size - 1) / 2;
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
            out.push_back({p.x - before + dx, p.y - before + dy});
}

std::vector<Point> Mirrored(Point p, Mirror mirror, int width, int height)
{
    std::vector<Point> points{p};
    if (mirror.vertical)
        points.push_back({width - 1 - p.x, p.y});
    // Mirrors every point gathered so far, so both flags give four points. With width 10, x=2
    // mirrors to 7. A point on an odd middle mirrors onto itself and is kept twice.
    if (mirror.horizontal) {
        const std::size_t count = points.size();
        for (std::size_t i = 0; i < count; ++i)
            points.push_back({points[i].x, height - 1 - points[i].y});
    }
    return points;
}

} // namespace quillaby::drawing
