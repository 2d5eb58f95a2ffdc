/*
 * Keeps the editor's state, that is, the picture without floating pixels, the selection and the
 * hotspot, and derives the shown picture from it by stamping the floating pixels on top. Each path
 * that changes state calls Show afterwards. A stroke runs Press, Move, Release. Press snapshots
 * the state; Release hands that snapshot to Record as a single undo step. Commands end any stroke,
 * snapshot, change, Show, then Record. Lift moves the selected pixels into a floating bitmap and
 * erases beneath them, and Drop stamps them back and clips the selection to the picture.
 */
#include "imaging/drawing/pixel_editor.h"

#include <algorithm>

namespace quillaby::drawing {

namespace {

// A picture hangs over the edges of the canvas while it floats; only what lies inside lands.
void Stamp(Bitmap32& target, const Bitmap32& picture, int left, int top)
{
    for (int y = 0; y < picture.Height(); ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= target.Height())
            continue;
        for (int x = 0; x < picture.Width(); ++x) {
            const int tx = left + x;
            if (tx >= 0 && tx < target.Width())
                target.SetPixel(tx, ty, picture.Pixel(x, y));
        }
    }
}

// Parts outside the source come out transparent: left -2 with width 4 gives two transparent
// columns first.
Bitmap32 Crop(const Bitmap32& source, int left, int top, int width, int height)
{
    Bitmap32 out(width, height, kTransparentPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + x, sy = top + y;
            if (sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height())
                out.SetPixel(x, y, source.Pixel(sx, sy));
        }
    return out;
}

// Floating pixels are compared by content, not by identity.
bool SameSelection(const std::optional<Selection>& a, const std::optional<Selection>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->left != b->left || a->top != b->top || a->width != b->width || a->height != b->height ||
        a->floating.has_value() != b->floating.has_value())
        return false;
    return !a->floating || a->floating->Pixels() == b->floating->Pixels();
}

// Only what changes pixels, or where floating pixels are, is worth an undo step: drawing a new
// selection rectangle is not.
bool WorthAStep(const EditorState& before, const EditorState& after)
{
    if (before.hotspot != after.hotspot || !(before.image == after.image))
        return true;
    // A changed selection counts only when pixels float before or after, since moving floating
    // pixels changes the result even though the unstamped picture does not.
    const bool floating = (before.selection && before.selection->floating) ||
                          (after.selection && after.selection->floating);
    return floating && !SameSelection(before.selection, after.selection);
}

} // namespace

// The starting colours are black and white as the picture can hold them, so a palette without them
// gets its nearest entries.
PixelEditor::PixelEditor(CanvasImage image, Point hotspot)
    : m_state{std::move(image), std::nullopt, hotspot},
      m_primary(Constrain(m_state.image, Color32Of(clBlack, 255))),
      m_secondary(Constrain(m_state.image, Color32Of(clWhite, 255)))
{
    // Show runs first so m_shown is valid before Modified or Image are asked.
    Show();
    m_original = m_state;
}

CanvasImage PixelEditor::Result() const
{
    // Floating pixels are already stamped into m_shown; any part lying outside the canvas is lost.
    return m_shown;
}

bool PixelEditor::Modified() const
{
    // Compares the shown picture, so lifting a selection without moving it does not count as a
    // change.
    return m_state.hotspot != m_original.hotspot || !(m_shown == m_original.image);
}

void PixelEditor::FinishStroke()
{
    // A stroke cut short ends as if released at its last point, so it still becomes one step.
    if (m_stroke)
        Release(m_stroke->last);
}

void PixelEditor::LiftSelectionOrWhole()
{
    // With nothing selected, the command acts on the whole picture.
    if (!m_state.selection)
        m_state.selection = Selection{0, 0, m_state.image.Width(), m_state.image.Height(), {}};
    Lift();
}

void PixelEditor::SetTool(ToolKind tool)
{
    FinishStroke();
    m_tool = tool;
}

void PixelEditor::SetColor(Button which, Color32 color)
{
    (which == Button::Primary ? m_primary : m_secondary) = Constrain(m_state.image, color);
}

void PixelEditor::Show()
{
    m_shown = m_state.image;
    if (m_state.selection && m_state.selection->floating)
        Stamp(m_shown.pixels, *m_state.selection->floating, m_state.selection->left,
              m_state.selection->top);
}

void PixelEditor::Record(EditorState before)
{
    // Redo history is cleared only when a step is actually recorded.
    if (!WorthAStep(before, m_state))
        return;
    m_undo.push_back(std::move(before));
    m_redo.clear();
    // Each step holds a whole picture; a long session keeps the latest steps.
    constexpr std::size_t kMaxSteps = 200;
    // Past 200 steps the oldest is dropped.
    if (m_undo.size() > kMaxSteps)
        m_undo.erase(m_undo.begin());
}

void PixelEditor::Lift()
{
    // Callers make sure a selection exists; an already floating selection is left as it is.
    Selection& s = *m_state.selection;
    if (s.floating)
        return;
    s.floating = Crop(m_state.image.pixels, s.left, s.top, s.width, s.height);
    const Color32 erased = EraseColor(m_state.image);
    // Only the cells inside the picture are erased; the part of the selection off the canvas was
    // cropped as transparent.
    for (int y = s.top; y < s.top + s.height; ++y)
        for (int x = s.left; x < s.left + s.width; ++x)
            if (m_state.image.Contains({x, y}))
                m_state.image.pixels.SetPixel(x, y, erased);
}

void PixelEditor::Drop()
{
    if (!m_state.selection || !m_state.selection->floating)
        return;
    Selection& s = *m_state.selection;
    Stamp(m_state.image.pixels, *s.floating, s.left, s.top);
    s.floating.reset();
    // The selection is clipped to the picture: left -3, width 10 on a 16-wide picture becomes left
    // 0, width 7. One lying wholly outside is forgotten.
    const int left = std::max(s.left, 0), top = std::max(s.top, 0);
    const int right = std::min(s.left + s.width, m_state.image.Width());
    const int bottom = std::min(s.top + s.height, m_state.image.Height());
    if (right <= left || bottom <= top) {
        m_state.selection.reset();
        return;
    }
    s = Selection{left, top, right - left, bottom - top, std::nullopt};
}

void PixelEditor::Paint(const std::vector<Point>& points, Color32 color)
{
    const std::optional<Selection>& selection = m_state.selection;
    // Points outside the picture, or outside a selection when there is one, are skipped.
    for (const Point p : points)
        if (m_state.image.Contains(p) && (!selection || selection->Contains(p)))
            m_state.image.pixels.SetPixel(p.x, p.y, color);
}

void PixelEditor::Press(Point p, Button button)
{
    FinishStroke();
    const ToolDefinition& tool = DefinitionOf(m_tool);
    // The state before the press is kept whole, so undo brings back any floating selection that
    // this press drops.
    m_stroke = Stroke{button, p, p, m_state, {}};
    if (tool.ink == Ink::Select) {
        // Pressing inside the selection with the select tool starts a move: its pixels lift and
        // the origin is kept, and no rectangle is drawn.
        if (m_state.selection && m_state.selection->Contains(p)) {
            Lift();
            m_stroke->moving = true;
            m_stroke->originLeft = m_state.selection->left;
            m_stroke->originTop = m_state.selection->top;
            Show();
            return;
        }
        // Pressing elsewhere drops and forgets the old selection; Apply then starts a new
        // rectangle at p.
        Drop();
        m_state.selection.reset();
    } else if (tool.ink == Ink::Paint || tool.ink == Ink::Erase) {
        Drop();
    }
    // Taken after the drop, so two-point shapes redraw over the picture with the dropped pixels in
    // it.
    m_stroke->startImage = m_state.image;
    Apply(*m_stroke, p, p);
    Show();
}

void PixelEditor::Move(Point p)
{
    if (!m_stroke)
        return;
    const ToolDefinition& tool = DefinitionOf(m_tool);
    if (m_stroke->moving) {
        // Origin plus pointer delta: origin 4, start 10, pointer 13 gives left 7.
        m_state.selection->left = m_stroke->originLeft + p.x - m_stroke->start.x;
        m_state.selection->top = m_stroke->originTop + p.y - m_stroke->start.y;
    } else if (tool.controller == Controller::Freehand) {
        Apply(*m_stroke, m_stroke->last, p);
    } else if (tool.controller == Controller::TwoPoints) {
        // The shape follows the pointer: it is drawn again on the picture as it was before it.
        m_state.image = m_stroke->startImage;
        Apply(*m_stroke, m_stroke->start, p);
    } else if (tool.ink != Ink::Paint) {
        Apply(*m_stroke, p, p); // picking and placing the hotspot follow the drag; a fill does not
    }
    m_stroke->last = p;
    Show();
}

void PixelEditor::Release(Point p)
{
    if (!m_stroke)
        return;
    // The release point is applied like any move before the stroke's snapshot is recorded.
    Move(p);
    EditorState before = std::move(m_stroke->before);
    m_stroke.reset();
    Record(std::move(before));
}

void PixelEditor::Apply(const Stroke& stroke, Point from, Point to)
{
    const ToolDefinition& tool = DefinitionOf(m_tool);
    CanvasImage& image = m_state.image;
    switch (tool.ink) {
    case Ink::Pick:
        // Reads the shown picture, so floating pixels can be picked; SetColor then constrains the
        // colour.
        if (m_shown.Contains(to))
            SetColor(stroke.button, m_shown.pixels.Pixel(to.x, to.y));
        return;
    case Ink::Hotspot:
        // The hotspot is clamped into the picture: x=40 on a 32-wide picture becomes 31.
        m_state.hotspot = {std::clamp(to.x, 0, std::max(image.Width() - 1, 0)),
                           std::clamp(to.y, 0, std::max(image.Height() - 1, 0))};
        return;
    case Ink::Select: {
        // Both corners are included, then clipped: from (5,5) to (2,8) gives left 2, top 5, width
        // 4, height 4.
        const int left = std::max(std::min(from.x, to.x), 0);
        const int top = std::max(std::min(from.y, to.y), 0);
        const int right = std::min(std::max(from.x, to.x) + 1, image.Width());
        const int bottom = std::min(std::max(from.y, to.y) + 1, image.Height());
        if (right > left && bottom > top)
            m_state.selection = Selection{left, top, right - left, bottom - top, std::nullopt};
        else
            m_state.selection.reset();
        return;
    }
    case Ink::Paint:
    case Ink::Erase:
        break;
    }
    const Color32 color = tool.ink == Ink::Erase             ? EraseColor(image)
                          : stroke.button == Button::Primary ? m_primary
                                                             : m_secondary;
    std::vector<Point> points;
    if (tool.intertwine == Intertwine::Fill) {
        // Each mirrored seed fills its own region of the picture as it was before the fill.
        const Bitmap32 seedPicture = image.pixels;
        for (const Point seed : Mirrored(to, settings.mirror, image.Width(), image.Height())) {
            const std::vector<Point> region =
                FillRegion(seedPicture, seed, settings.tolerance, settings.eightConnected);
            points.insert(points.end(), region.begin(), region.end());
        }
        Paint(points, color);
        return;
    }
    std::vector<Point> shape;
    switch (tool.intertwine) {
    case Intertwine::Rectangle:
        shape = RectanglePoints(from, to, settings.filled);
        break;
    case Intertwine::Ellipse:
        shape = EllipsePoints(from, to, settings.filled);
        break;
    default:
        shape = LinePoints(from, to);
        break;
    }
    // Each shape point is widened by the brush when the tool uses one, then every stamped point is
    // mirrored.
    for (const Point p : shape) {
        std::vector<Point> stamped;
        if (tool.usesBrush)
            AddBrush(stamped, p, settings.brushSize);
        else
            stamped.push_back(p);
        for (const Point s : stamped)
            for (const Point m : Mirrored(s, settings.mirror, image.Width(), image.Height()))
                points.push_back(m);
    }
    Paint(points, color);
}

void PixelEditor::SelectAll()
{
    FinishStroke();
    EditorState before = m_state;
    Drop();
    m_state.selection = Selection{0, 0, m_state.image.Width(), m_state.image.Height(), {}};
    Show();
    Record(std::move(before));
}

void PixelEditor::Deselect()
{
    FinishStroke();
    EditorState before = m_state;
    Drop();
    m_state.selection.reset();
    Show();
    Record(std::move(before));
}

Bitmap32 PixelEditor::Copy() const
{
    const std::optional<Selection>& s = m_state.selection;
    // Without a selection the whole shown picture is copied; floating pixels come back whole, even
    // the parts off the canvas.
    if (!s)
        return m_shown.pixels;
    if (s->floating)
        return *s->floating;
    return Crop(m_shown.pixels, s->left, s->top, s->width, s->height);
}

Bitmap32 PixelEditor::Cut()
{
    FinishStroke();
    // Copied before lifting; the lifted pixels are then thrown away with the selection, which
    // leaves the area erased.
    Bitmap32 copied = Copy();
    EditorState before = m_state;
    LiftSelectionOrWhole();
    m_state.selection.reset();
    Show();
    Record(std::move(before));
    return copied;
}

void PixelEditor::Paste(const Bitmap32& picture)
{
    // An empty picture changes nothing and records no step.
    if (picture.Empty())
        return;
    FinishStroke();
    EditorState before = m_state;
    Drop();
    m_state.selection = Selection{0, 0, picture.Width(), picture.Height(),
                                  ConstrainPicture(m_state.image, picture)};
    Show();
    Record(std::move(before));
}

void PixelEditor::FlipSelection(bool horizontally)
{
    FinishStroke();
    EditorState before = m_state;
    LiftSelectionOrWhole();
    Bitmap32& f = *m_state.selection->floating;
    // Reads come from a copy because the flip writes into the same bitmap.
    const Bitmap32 source = f;
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x)
            f.SetPixel(x, y,
                       horizontally ? source.Pixel(f.Width() - 1 - x, y)
                                    : source.Pixel(x, f.Height() - 1 - y));
    Show();
    Record(std::move(before));
}

void PixelEditor::RotateSelection(bool clockwise)
{
    FinishStroke();
    EditorState before = m_state;
    LiftSelectionOrWhole();
    Selection& s = *m_state.selection;
    const Bitmap32 source = *s.floating;
    const int w = source.Width(), h = source.Height();
    // The turned bitmap swaps width and height.
    Bitmap32 turned(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (clockwise)
                turned.SetPixel(h - 1 - y, x, source.Pixel(x, y));
            else
                turned.SetPixel(y, w - 1 - x, source.Pixel(x, y));
        }
    // Turned about its centre, so a square selection stays where it was.
    s.left += (w - h) / 2;
    s.top += (h - w) / 2;
    s.width = h;
    s.height = w;
    s.floating = std::move(turned);
    Show();
    Record(std::move(before));
}

void PixelEditor::Undo()
{
    // Undo and redo wait while a stroke is in progress, since the stroke's snapshot would no
    // longer match the state.
    if (m_stroke || m_undo.empty())
        return;
    m_redo.push_back(std::move(m_state));
    m_state = std::move(m_undo.back());
    m_undo.pop_back();
    Show();
}

void PixelEditor::Redo()
{
    if (m_stroke || m_redo.empty())
        return;
    m_undo.push_back(std::move(m_state));
    m_state = std::move(m_redo.back());
    m_redo.pop_back();
    Show();
}

Bitmap32 FitToFrame(const Bitmap32& picture, int width, int height, ResizeOption option)
{
    if (option == ResizeOption::Stretch) {
        // Nearest pixel by integer scaling: 64 pixels into 32 takes source column 10 for x=5. The
        // 64-bit product keeps large sizes from overflowing.
        Bitmap32 out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.SetPixel(x, y,
                             picture.Pixel(static_cast<int>(static_cast<std::int64_t>(x) *
                                                            picture.Width() / width),
                                           static_cast<int>(static_cast<std::int64_t>(y) *
                                                            picture.Height() / height)));
        return out;
    }
    // Any other option crops to the frame's size. Center shifts the crop by the negated
    // CenterOffset, but only along an axis where the picture is larger; otherwise the crop starts
    // at the top-left corner.
    const int w = std::min(width, picture.Width()), h = std::min(height, picture.Height());
    const bool centre = option == ResizeOption::Center;
    const int left = centre ? -CenterOffset(width, picture.Width()) : 0;
    const int top = centre ? -CenterOffset(height, picture.Height()) : 0;
    return Crop(picture, picture.Width() > width ? left : 0, picture.Height() > height ? top : 0, w,
                h);
}

} // namespace quillaby::drawing
