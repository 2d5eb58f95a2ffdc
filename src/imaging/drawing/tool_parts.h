#pragma once

#include "imaging/drawing/canvas_image.h"

#include <array>
#include <optional>
#include <vector>

// A tool is put together from small parts, each testable on a plain picture: a controller (how
// pointer events become points), an intertwine (how the points become pixels), a point shape
// (what lands on each pixel of a line) and an ink (what happens to those pixels).
namespace quillaby::drawing {

enum class Controller
{
    Freehand,  // every pointer position, joined by lines
    TwoPoints, // the press and the current position; redrawn from the start on every move
    OnePoint   // the press (and, while dragging, the current position)
};

enum class Intertwine
{
    Line,
    Rectangle,
    Ellipse,
    Fill,
    Point,
    Region // the rectangle between the two points, as a selection
};

enum class Ink
{
    Paint,
    Erase,
    Pick,
    Hotspot,
    Select
};

enum class ToolKind
{
    Pencil,
    Eraser,
    Line,
    Rectangle,
    Ellipse,
    Fill,
    Picker,
    Select,
    Hotspot
};

struct ToolDefinition
{
    ToolKind kind;
    const char* name;
    char key; // pressed without modifiers
    Controller controller;
    Intertwine intertwine;
    bool usesBrush; // the point shape is the brush; otherwise one pixel
    Ink ink;
};

inline constexpr std::array<ToolDefinition, 9> kTools{{
    {ToolKind::Pencil, "Pencil", 'B', Controller::Freehand, Intertwine::Line, true, Ink::Paint},
    {ToolKind::Eraser, "Eraser", 'E', Controller::Freehand, Intertwine::Line, true, Ink::Erase},
    {ToolKind::Line, "Line", 'L', Controller::TwoPoints, Intertwine::Line, true, Ink::Paint},
    {ToolKind::Rectangle, "Rectangle", 'U', Controller::TwoPoints, Intertwine::Rectangle, false,
     Ink::Paint},
    {ToolKind::Ellipse, "Ellipse", 'U', Controller::TwoPoints, Intertwine::Ellipse, false,
     Ink::Paint},
    {ToolKind::Fill, "Fill", 'G', Controller::OnePoint, Intertwine::Fill, false, Ink::Paint},
    {ToolKind::Picker, "Color picker", 'I', Controller::OnePoint, Intertwine::Point, false,
     Ink::Pick},
    {ToolKind::Select, "Selection", 'M', Controller::TwoPoints, Intertwine::Region, false,
     Ink::Select},
    {ToolKind::Hotspot, "Hotspot", 'H', Controller::OnePoint, Intertwine::Point, false,
     Ink::Hotspot},
}};

const ToolDefinition& DefinitionOf(ToolKind kind);
// The tool a key chooses when `current` is in use: a key shared by several tools steps through
// them. Nothing for a key no tool has.
std::optional<ToolKind> ToolForKey(char key, ToolKind current);

// --- intertwines ---
// Every pixel of the line, both ends included, each step moving one pixel along the longer axis.
std::vector<Point> LinePoints(Point a, Point b);
std::vector<Point> RectanglePoints(Point a, Point b, bool filled);
// The ellipse touching all four sides of the box the two corners span.
std::vector<Point> EllipsePoints(Point a, Point b, bool filled);
// The pixels connected to the seed whose every channel (alpha included) differs from the seed's
// by at most `tolerance`.
std::vector<Point> FillRegion(const Bitmap32& picture, Point seed, int tolerance,
                              bool eightConnected);

// --- point shape ---
// The square brush of `size` pixels (1 to 8) around the point; an even size reaches one pixel
// further right and down.
void AddBrush(std::vector<Point>& out, Point p, int size);

// --- symmetry ---
struct Mirror
{
    bool vertical = false;   // across the vertical middle: left and right swap
    bool horizontal = false; // across the horizontal middle
};
// The point and its mirror images in a picture of that size.
std::vector<Point> Mirrored(Point p, Mirror mirror, int width, int height);

} // namespace quillaby::drawing
