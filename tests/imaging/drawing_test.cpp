// The pixel editor's model on small pictures written as text: one character a pixel.
#include "imaging/drawing/canvas_frame.h"
#include "imaging/drawing/pixel_editor.h"
#include "imaging/frame_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillaby::drawing {
namespace {

using Picture = std::vector<std::string>;

// These colours are opaque, and pixels are compared as whole Color32 values, so red at alpha 100
// counts as a different colour and has its own character 'h'.
constexpr Color32 kBlack = Color32Of(clBlack, 255);
constexpr Color32 kWhite = Color32Of(clWhite, 255);
constexpr Color32 kRed = Color32Of(clRed, 255);

// Any character not listed, '.' included, falls to the default and becomes transparent, so a
// mistyped character quietly reads as an empty pixel.
Color32 ColorOfChar(char c)
{
    switch (c) {
    case '#':
        return kBlack;
    case 'w':
        return kWhite;
    case 'r':
        return kRed;
    case '~':
        return kInvertPixel;
    case 'h':
        return Color32Of(clRed, 100);
    default:
        return kTransparentPixel;
    }
}

// Tries each known character in turn and returns the first whose colour equals c; any other colour
// prints as '?', as the untouched greys in FillStopsAtTheTolerance do.
char CharOfColor(Color32 c)
{
    for (const char ch : std::string("#wr~h."))
        if (ColorOfChar(ch) == c)
            return ch;
    return '?';
}

// Width comes from the first row and height from the row count; rows must be non-empty and no row
// may be shorter than the first, since rows[y][x] is read unchecked.
CanvasImage Canvas(PixelFormat format, const Picture& rows)
{
    CanvasImage image =
        BlankCanvas(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), format);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.pixels.SetPixel(x, y, ColorOfChar(rows[y][x]));
    return image;
}

Picture Text(const CanvasImage& image)
{
    Picture rows;
    for (int y = 0; y < image.Height(); ++y) {
        std::string row;
        for (int x = 0; x < image.Width(); ++x)
            row += CharOfColor(image.pixels.Pixel(x, y));
        rows.push_back(row);
    }
    return rows;
}

using Drag = std::vector<Point>; // pressed at the first, moved through the rest, released

// Presses at the first point, moves through each later one and releases at the last. A one-point
// drag presses and releases in place with no Move, the button goes only to Press, and drag must
// not be empty.
void Stroke(PixelEditor& editor, const Drag& drag, Button button = Button::Primary)
{
    editor.Press(drag.front(), button);
    for (std::size_t i = 1; i < drag.size(); ++i)
        editor.Move(drag[i]);
    editor.Release(drag.back());
}

const PixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};

// The drags are replayed in order as separate strokes with the primary button, after the tool and
// then the settings are set.
struct ToolCase
{
    const char* name;
    ToolKind tool;
    ToolSettings settings;
    std::vector<Drag> drags;
    Picture start;
    Picture expected;
};

// Each helper starts from default ToolSettings and changes one field, so a case tests one option
// at a time.
ToolSettings Brush(int size)
{
    ToolSettings s;
    s.brushSize = size;
    return s;
}
ToolSettings Filled()
{
    ToolSettings s;
    s.filled = true;
    return s;
}
ToolSettings EightConnected()
{
    ToolSettings s;
    s.eightConnected = true;
    return s;
}
ToolSettings MirrorBoth()
{
    ToolSettings s;
    // In the 'mirror across both middles' case, a single press at (0, 0) on the 6x3 canvas also
    // marks (5, 0), (0, 2) and (5, 2).
    s.mirror = {true, true};
    return s;
}
ToolSettings MirrorVertical()
{
    ToolSettings s;
    s.mirror.vertical = true;
    return s;
}

const Picture kEmpty6x3 = {"......", "......", "......"};
const Picture kEmpty7x5 = {".......", ".......", ".......", ".......", "......."};
// The white diagonal closes off the top-left corner only for a 4-connected fill; its pixels touch
// only at corners, so an 8-connected fill from (0, 0) slips between them.
const Picture kDiagonalWall = {"..w.", ".w..", "w...", "...."};

// Black, white and transparent exist in every format, so each case runs on all of them.
const ToolCase kToolCases[] = {
    {"line",
     ToolKind::Line,
     {},
     {{{0, 0}, {3, 2}, {5, 2}}},
     kEmpty6x3,
     {"##....", "..##..", "....##"}},
    {"line drawn backwards",
     ToolKind::Line,
     {},
     {{{5, 2}, {0, 0}}},
     kEmpty6x3,
     {"##....", "..##..", "....##"}},
    {"pencil joins the pointer's positions",
     ToolKind::Pencil,
     {},
     {{{0, 0}, {5, 2}}},
     kEmpty6x3,
     {"##....", "..##..", "....##"}},
    {"pencil of 2 pixels",
     ToolKind::Pencil,
     Brush(2),
     {{{1, 0}}},
     kEmpty6x3,
     {".##...", ".##...", "......"}},
    {"pencil of 3 pixels clipped at the edge",
     ToolKind::Pencil,
     Brush(3),
     {{{0, 0}}},
     kEmpty6x3,
     {"##....", "##....", "......"}},
    {"rectangle outline",
     ToolKind::Rectangle,
     {},
     {{{4, 2}, {1, 0}}},
     kEmpty6x3,
     {".####.", ".#..#.", ".####."}},
    {"rectangle filled",
     ToolKind::Rectangle,
     Filled(),
     {{{1, 0}, {2, 1}}},
     kEmpty6x3,
     {".##...", ".##...", "......"}},
    {"ellipse in a 7x5 box",
     ToolKind::Ellipse,
     {},
     {{{0, 0}, {6, 4}}},
     kEmpty7x5,
     {"..###..", ".#...#.", "#.....#", ".#...#.", "..###.."}},
    {"ellipse filled",
     ToolKind::Ellipse,
     Filled(),
     {{{0, 0}, {6, 4}}},
     kEmpty7x5,
     {"..###..", ".#####.", "#######", ".#####.", "..###.."}},
    {"fill stopped by a boundary",
     ToolKind::Fill,
     {},
     {{{0, 0}}},
     kDiagonalWall,
     {"##w.", "#w..", "w...", "...."}},
    {"fill 8-connected leaks through a diagonal",
     ToolKind::Fill,
     EightConnected(),
     {{{0, 0}}},
     kDiagonalWall,
     {"##w#", "#w##", "w###", "####"}},
    {"fill keeps to the seed's colour",
     ToolKind::Fill,
     {},
     {{{2, 0}}},
     kDiagonalWall,
     {"..#.", ".w..", "w...", "...."}},
    {"mirror across both middles",
     ToolKind::Pencil,
     MirrorBoth(),
     {{{0, 0}}},
     kEmpty6x3,
     {"#....#", "......", "#....#"}},
    {"mirror of a line",
     ToolKind::Line,
     MirrorVertical(),
     {{{0, 0}, {1, 2}}},
     kEmpty6x3,
     {"#....#", ".#..#.", ".#..#."}},
    {"eraser", ToolKind::Eraser, {}, {{{1, 1}, {2, 1}}}, {"####", "####"}, {"####", "#..#"}},
    {"moved selection",
     ToolKind::Select,
     {},
     {{{0, 0}, {1, 1}}, {{1, 1}, {4, 2}}},
     {"##w...", "##....", "......"},
     {"..w...", "...##.", "...##."}},
    {"a new selection drops the moved one",
     ToolKind::Select,
     {},
     {{{0, 0}, {0, 0}}, {{0, 0}, {2, 0}}, {{5, 2}, {5, 2}}},
     {"#.....", "......", "......"},
     {"..#...", "......", "......"}},
};

// The drawing cases expect '#' from the default primary colour, so that default is black in each
// format. The 'line' case passes (3, 2) before ending at (5, 2) and still matches 'line drawn
// backwards', so a shape depends only on where the drag starts and ends.
TEST(DrawingTools, DrawExactPixelsInEveryFormat)
{
    for (const PixelFormat format : kFormats)
        for (const ToolCase& c : kToolCases) {
            SCOPED_TRACE(std::string(c.name) + " at format " + std::to_string(format));
            PixelEditor editor(Canvas(format, c.start), {});
            editor.SetTool(c.tool);
            editor.settings = c.settings;
            for (const Drag& drag : c.drags)
                Stroke(editor, drag);
            EXPECT_EQ(Text(editor.Result()), c.expected);
        }
}

// The selection covers the 2x2 box from (1, 0) to (2, 1), so the line across row 0 lands only on
// (1, 0) and (2, 0).
TEST(DrawingTools, PaintingStaysInsideTheSelection)
{
    PixelEditor editor(Canvas(pf24bit, kEmpty6x3), {});
    editor.SetTool(ToolKind::Select);
    Stroke(editor, {{1, 0}, {2, 1}});
    editor.SetTool(ToolKind::Line);
    Stroke(editor, {{0, 0}, {5, 0}});
    EXPECT_EQ(Text(editor.Result()), (Picture{".##...", "......", "......"}));
}

// The row holds greys 0, 10, 20, 30 and 40, and the fill starts at 0. Grey 10 is within 15 and
// turns red, while grey 20 is not, though it is only 10 from its filled neighbour, so each pixel
// is compared with the seed's colour.
TEST(DrawingTools, FillStopsAtTheTolerance)
{
    CanvasImage image = BlankCanvas(5, 1, pf24bit);
    for (int x = 0; x < 5; ++x)
        image.pixels.SetPixel(x, 0, Color32Of(MakeColor(10 * x, 10 * x, 10 * x), 255));
    PixelEditor editor(image, {});
    editor.SetTool(ToolKind::Fill);
    editor.settings.tolerance = 15;
    editor.SetColor(Button::Primary, kRed);
    Stroke(editor, {{0, 0}});
    EXPECT_EQ(Text(editor.Result()), (Picture{"rr???"}));
}

// 'b' and 'E' pick their tool whatever is current. 'U' from a non-shape tool gives Rectangle and
// then alternates between Rectangle and Ellipse, and a key with no tool gives nullopt.
TEST(DrawingTools, KeysChooseToolsAndUStepsThroughTheShapes)
{
    EXPECT_EQ(ToolForKey('b', ToolKind::Fill), ToolKind::Pencil);
    EXPECT_EQ(ToolForKey('E', ToolKind::Fill), ToolKind::Eraser);
    EXPECT_EQ(ToolForKey('U', ToolKind::Pencil), ToolKind::Rectangle);
    EXPECT_EQ(ToolForKey('U', ToolKind::Rectangle), ToolKind::Ellipse);
    EXPECT_EQ(ToolForKey('U', ToolKind::Ellipse), ToolKind::Rectangle);
    EXPECT_EQ(ToolForKey('Q', ToolKind::Pencil), std::nullopt);
}

TEST(DrawingColors, PaletteLimitsWhatCanBeDrawn)
{
    const CanvasImage oneBit = Canvas(pf1bit, {"."});
    const CanvasImage fourBit = Canvas(pf4bit, {"."});
    const CanvasImage truecolor = Canvas(pf24bit, {"."});
    const CanvasImage alpha = Canvas(pf32bit, {"."});
    const Color32 orange = Color32Of(MakeColor(250, 120, 10), 255);

    // A 32-bit canvas lists no inverting swatch, only the transparent one, which is why the frame
    // test skips '~' for that format.
    EXPECT_EQ(Swatches(oneBit),
              (std::vector<Color32>{kBlack, kWhite, kTransparentPixel, kInvertPixel}));
    EXPECT_EQ(Swatches(fourBit).size(), 18u);
    EXPECT_EQ(Swatches(truecolor), (std::vector<Color32>{kTransparentPixel, kInvertPixel}));
    EXPECT_EQ(Swatches(alpha), (std::vector<Color32>{kTransparentPixel}));

    EXPECT_FALSE(Allows(fourBit, orange));
    EXPECT_TRUE(Allows(fourBit, Constrain(fourBit, orange)));
    // Constrain picks an allowed colour. In 1-bit the orange becomes black and the pale (250, 200,
    // 150) becomes white; truecolor keeps any opaque colour but turns red at alpha 100 into
    // transparent, while the 32-bit canvas keeps that alpha.
    EXPECT_EQ(Constrain(oneBit, orange), kBlack);
    EXPECT_EQ(Constrain(oneBit, Color32Of(MakeColor(250, 200, 150), 255)), kWhite);
    EXPECT_EQ(Constrain(truecolor, orange), orange);
    EXPECT_EQ(Constrain(truecolor, Color32Of(clRed, 100)), kTransparentPixel);
    EXPECT_EQ(Constrain(alpha, Color32Of(clRed, 100)), Color32Of(clRed, 100));
    EXPECT_EQ(Constrain(alpha, kInvertPixel), kInvertPixel); // only alpha 0: transparent anyway

    // A palette without white has no pixel to invert the screen with.
    CanvasImage dark = fourBit;
    dark.palette = {clBlack, clRed};
    EXPECT_FALSE(HasInvertPixel(dark));
    EXPECT_EQ(Constrain(dark, kInvertPixel), kTransparentPixel);

    // SetColor applies the same limit, so the orange that the 4-bit canvas refuses is stored as a
    // colour it allows.
    PixelEditor editor(fourBit, {});
    editor.SetColor(Button::Primary, orange);
    EXPECT_TRUE(Allows(fourBit, editor.Primary()));
}

TEST(DrawingColors, PickerTakesThePixelsColourAndXSwaps)
{
    PixelEditor editor(Canvas(pf32bit, {"rh."}), {});
    editor.SetTool(ToolKind::Picker);
    Stroke(editor, {{0, 0}});
    Stroke(editor, {{1, 0}}, Button::Secondary);
    EXPECT_EQ(editor.Primary(), kRed);
    EXPECT_EQ(editor.Secondary(), Color32Of(clRed, 100));
    editor.SwapColors();
    EXPECT_EQ(editor.Primary(), Color32Of(clRed, 100));
    EXPECT_FALSE(editor.CanUndo()); // picking changes no pixel
}

TEST(DrawingSelection, PasteCopyFlipAndRotate)
{
    PixelEditor editor(Canvas(pf1bit, {"....", "....", "...."}), {});
    Bitmap32 picture(2, 1);
    picture.SetPixel(0, 0, kRed);                   // nearest in black and white: black
    picture.SetPixel(1, 0, Color32Of(clWhite, 60)); // mostly transparent
    editor.Paste(picture);
    EXPECT_EQ(Text(editor.Image()), (Picture{"#...", "....", "...."}));
    // Flipping mirrors the 2x1 selection across its width, so the black pixel moves from x 0 to x
    // 1.
    editor.FlipSelection(true);
    EXPECT_EQ(Text(editor.Image()), (Picture{".#..", "....", "...."}));
    // A quarter turn makes the 2x1 selection 1 wide and 2 tall, and Copy() then returns that
    // shape.
    editor.RotateSelection(true);
    EXPECT_EQ(editor.CurrentSelection()->width, 1);
    EXPECT_EQ(editor.Copy().Height(), 2);
    editor.Deselect();
    EXPECT_FALSE(editor.CurrentSelection());

    PixelEditor cutting(Canvas(pf24bit, {"#w", "r."}), {});
    cutting.SetTool(ToolKind::Select);
    Stroke(cutting, {{0, 0}, {1, 0}});
    const Bitmap32 cut = cutting.Cut();
    EXPECT_EQ(cut.Width(), 2);
    EXPECT_EQ(cut.Pixel(1, 0), kWhite);
    EXPECT_EQ(Text(cutting.Result()), (Picture{"..", "r."}));
}

TEST(DrawingSelection, PasteLargerThanTheFrameIsFittedAsAnswered)
{
    const CanvasImage frame = Canvas(pf32bit, {"..", ".."});
    Bitmap32 big(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            big.SetPixel(x, y, x == 1 && y == 1 ? kBlack : kRed);
    PixelEditor editor(frame, {});
    EXPECT_TRUE(editor.PasteNeedsFitting(big));
    EXPECT_FALSE(editor.PasteNeedsFitting(Bitmap32(2, 1)));

    // big is red with black only at (1, 1). Stretch shrinks 4x4 to 2x2 and keeps no black; Center
    // keeps the middle 2x2 from (4 - 2) / 2 = 1, so (1, 1) lands at (0, 0); Crop keeps the
    // top-left 2x2 with black at (1, 1).
    struct
    {
        ResizeOption option;
        Picture expected;
    } cases[] = {{ResizeOption::Stretch, {"rr", "rr"}},
                 {ResizeOption::Center, {"#r", "rr"}},
                 {ResizeOption::Crop, {"rr", "r#"}}};
    for (const auto& c : cases) {
        PixelEditor pasting(frame, {});
        pasting.Paste(FitToFrame(big, 2, 2, c.option));
        EXPECT_EQ(Text(pasting.Result()), c.expected) << static_cast<int>(c.option);
    }
    // Only the larger side is cut; the other keeps its size.
    EXPECT_EQ(FitToFrame(Bitmap32(5, 1), 2, 2, ResizeOption::Center).Height(), 1);
}

TEST(DrawingUndo, EachStrokeIsOneStep)
{
    // Three strokes make three undo steps. The line ignores its passing points and ends as (0, 0)
    // to (5, 0), filling row 0; the hotspot stroke changes no pixel but still counts; the pencil
    // fills (0, 2) and (1, 2).
    PixelEditor editor(Canvas(pf8bit, kEmpty6x3), {});
    editor.SetTool(ToolKind::Line);
    Stroke(editor, {{0, 0}, {1, 1}, {2, 2}, {5, 0}}); // the shape follows the pointer
    editor.SetTool(ToolKind::Hotspot);
    Stroke(editor, {{4, 2}});
    EXPECT_EQ(editor.Hotspot(), (Point{4, 2}));
    editor.SetTool(ToolKind::Pencil);
    Stroke(editor, {{0, 2}, {1, 2}});
    const Picture all = {"######", "......", "##...."};

    editor.Undo();
    EXPECT_EQ(Text(editor.Image()), (Picture{"######", "......", "......"}));
    editor.Undo();
    EXPECT_EQ(editor.Hotspot(), (Point{0, 0}));
    editor.Undo();
    EXPECT_EQ(Text(editor.Image()), kEmpty6x3);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.Modified());
    editor.Redo();
    editor.Redo();
    editor.Redo();
    EXPECT_EQ(Text(editor.Image()), all);
    EXPECT_EQ(editor.Hotspot(), (Point{4, 2}));

    // After one undo the redo list holds the pencil stroke, and the new one-point stroke at (5, 2)
    // throws it away.
    editor.Undo();
    Stroke(editor, {{5, 2}});
    EXPECT_FALSE(editor.CanRedo()); // a new stroke forgets what was undone
}

// What the eraser leaves, and every kind of pixel, survive the way into a frame and back.
TEST(DrawingFrames, PixelsSurviveTheFrameInEveryFormat)
{
    for (const PixelFormat format : kFormats) {
        SCOPED_TRACE(format);
        // 32-bit canvases offer no inverting pixel (see PaletteLimitsWhatCanBeDrawn), so only the
        // other formats paint '~' at (3, 0).
        const bool alpha = format == pf32bit;
        PixelEditor editor(Canvas(format, {"####", "#ww#"}), {});
        editor.SetTool(ToolKind::Eraser);
        Stroke(editor, {{0, 0}, {1, 0}});
        if (!alpha) {
            editor.SetColor(Button::Primary, kInvertPixel);
            editor.SetTool(ToolKind::Pencil);
            Stroke(editor, {{3, 0}});
        }
        const Picture drawn = alpha ? Picture{"..##", "#ww#"} : Picture{"..#~", "#ww#"};
        EXPECT_EQ(Text(editor.Result()), drawn);

        // Round trip: the canvas is stored into a new frame of the same size and format and then
        // read back, and both pixels and palette must match.
        auto frame = NewFrame(4, 2, format);
        StoreCanvasInFrame(editor.Result(), *frame);
        EXPECT_EQ(frame->GetPixelFormat(), format);
        const CanvasImage back = CanvasFromFrame(*frame);
        EXPECT_EQ(Text(back), drawn);
        EXPECT_EQ(back.palette, editor.Result().palette);
        // As shown: the erased pixels and the inverting one let the screen through.
        const Bitmap32 shown = VisibleArgb(*frame);
        EXPECT_EQ(AlphaOf32(shown.Pixel(0, 0)), 0);
        EXPECT_EQ(AlphaOf32(shown.Pixel(3, 1)), 255);
    }
}

} // namespace
} // namespace quillaby::drawing
