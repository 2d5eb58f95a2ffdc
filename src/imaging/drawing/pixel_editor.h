#pragma once

#include "imaging/drawing/canvas_image.h"
#include "imaging/drawing/tool_parts.h"
#include "imaging/rescale.h"

#include <optional>
#include <vector>

namespace quillaby::drawing {

enum class Button
{
    Primary,  // draws with the primary colour
    Secondary // draws with the secondary colour
};

struct ToolSettings
{
    int brushSize = 1; // 1 to 8
    bool filled = false;
    bool eightConnected = false;
    int tolerance = 0; // 0 to 255 per channel
    Mirror mirror;
};

// A rectangle of the picture chosen with the selection tool. Once moved, flipped, rotated or
// pasted its pixels float above the picture until it is dropped.
struct Selection
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::optional<Bitmap32> floating;
    bool Contains(Point p) const
    {
        return p.x >= left && p.y >= top && p.x < left + width && p.y < top + height;
    }
};

// What one undo step brings back.
struct EditorState
{
    CanvasImage image; // without the floating pixels
    std::optional<Selection> selection;
    Point hotspot;
};

// The pixel editor without its window: the picture, the tools and colours, the selection and
// the editor's own undo, where every stroke (press to release) is one step.
class PixelEditor
{
public:
    PixelEditor(CanvasImage image, Point hotspot);

    // The picture as shown: floating pixels drawn over it.
    const CanvasImage& Image() const { return m_shown; }
    Point Hotspot() const { return m_state.hotspot; }
    const std::optional<Selection>& CurrentSelection() const { return m_state.selection; }
    // The finished picture, floating pixels dropped where they are.
    CanvasImage Result() const;
    // Whether the picture or the hotspot differ from the start.
    bool Modified() const;

    ToolKind Tool() const { return m_tool; }
    // Choosing a tool ends a stroke in progress; a floating selection stays until another tool
    // draws.
    void SetTool(ToolKind tool);
    ToolSettings settings;

    Color32 Primary() const { return m_primary; }
    Color32 Secondary() const { return m_secondary; }
    // Colours the picture cannot hold become the nearest one it can.
    void SetColor(Button which, Color32 color);
    void SwapColors() { std::swap(m_primary, m_secondary); }

    // --- a stroke ---
    void Press(Point p, Button button);
    void Move(Point p);
    void Release(Point p);
    bool Stroking() const { return m_stroke.has_value(); }

    // --- the selection ---
    void SelectAll();
    // Drops floating pixels onto the picture and forgets the selection (one step when they
    // float).
    void Deselect();
    // The selected pixels (the whole picture without a selection).
    Bitmap32 Copy() const;
    // Copy, then the selected pixels erased.
    Bitmap32 Cut();
    // The picture floats at the top-left corner as the selection, its colours made ones the
    // picture can hold; a picture larger than the frame should be fitted first (FitToFrame).
    void Paste(const Bitmap32& picture);
    // Without a selection these act on the whole picture. With one, painting outside it
    // changes nothing.
    void FlipSelection(bool horizontally);
    void RotateSelection(bool clockwise);
    bool PasteNeedsFitting(const Bitmap32& picture) const
    {
        return picture.Width() > m_shown.Width() || picture.Height() > m_shown.Height();
    }

    // --- undo inside the editor ---
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();

private:
    struct Stroke
    {
        Button button;
        Point start;
        Point last;
        EditorState before;
        CanvasImage startImage; // after the press dropped what floated
        bool moving = false;    // dragging the selection
        int originLeft = 0;
        int originTop = 0;
    };

    void Apply(const Stroke& stroke, Point from, Point to);
    void Paint(const std::vector<Point>& points, Color32 color);
    void Lift();
    // A command in the middle of a stroke ends the stroke first.
    void FinishStroke();
    void LiftSelectionOrWhole();
    void Drop();
    void Record(EditorState before);
    void Show();

    EditorState m_state;
    CanvasImage m_shown;
    ToolKind m_tool = ToolKind::Pencil;
    Color32 m_primary;
    Color32 m_secondary;
    std::optional<Stroke> m_stroke;
    std::vector<EditorState> m_undo;
    std::vector<EditorState> m_redo;
    EditorState m_original;
};

// A pasted picture larger than the frame put into the frame's size as the resize question's
// answer says (Stretch takes the nearest pixel, so pixel art stays sharp).
Bitmap32 FitToFrame(const Bitmap32& picture, int width, int height, ResizeOption option);

} // namespace quillaby::drawing
