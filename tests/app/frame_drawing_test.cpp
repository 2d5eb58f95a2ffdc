// "Draw frame" and the Edit Frame page's pixel editor on a session: what OK commits, in how
// many undo steps, and that Cancel and an unchanged picture leave the document alone.
#include "app/frame_drawing.h"

#include "app/frame_commands.h"
#include "app/frame_editor.h"
#include "imaging/frame_access.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using drawing::Button;
using drawing::Point;
using drawing::ToolKind;

// Every test starts from a three-step document that was saved to a file and then opened by name,
// so the session begins as a freshly opened file.
class FrameDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<TKExIcon>> frames;
        // Each frame is 4 by 4 and clear except pixel (0, 0), which is red on the frame at index 1
        // and blue on the other two; step 1 can be told apart and a stray edit to another step
        // shows up.
        for (int i = 0; i < 3; ++i)
            frames.push_back(test::MakeFrame(format, 4, 4, [i](int x, int y) {
                return x == 0 && y == 0 ? test::Opaque(i == 1 ? clRed : clBlue) : test::kClear;
            }));
        const auto document = test::Reopened(std::move(frames), 1, 1);
        document->SaveToFile(folder.File("three.ani"));
        ASSERT_TRUE(session.OpenNamedFile(folder.File("three.ani")));
    }

    // Reads a step's picture as 32-bit ARGB, so a transparent pixel reads with alpha 0 whatever
    // the frame's own format.
    Bitmap32 Shown(int step) const { return VisibleArgb(session.Document().StepFrame(step)); }

    PixelFormat format = pf8bit;
    test::TemporaryFolder folder;
    test::RecordingPrompts prompts;
    // The session is constructed with the prompts, so prompts must be declared above it to be
    // constructed first.
    DocumentSession session{prompts};
    ProgramOptions options;
};

// Simulates a mouse drag: press on the first point, move through every point including the first,
// release on the last. The list must hold at least one point, and a single point presses and
// releases in place.
void Draw(drawing::PixelEditor& editor, ToolKind tool, std::vector<Point> drag)
{
    editor.SetTool(tool);
    editor.Press(drag.front(), Button::Primary);
    for (const Point p : drag)
        editor.Move(p);
    editor.Release(drag.back());
}

TEST_F(FrameDrawingTest, OkCommitsOnceWithTheHotspotCancelChangesNothing)
{
    std::vector<EditFrameView> views;
    std::vector<std::size_t> contextSizes;
    // The prompt stands in for the dialog: it records what it was shown, draws a pencil line along
    // row 3, puts the hotspot at (2, 3) and answers OK.
    prompts.drawFrame = [&](DrawFrameRequest& request) {
        views.push_back(request.view);
        contextSizes.push_back(request.context.steps.size());
        Draw(request.editor, ToolKind::Pencil, {{0, 3}, {3, 3}});
        Draw(request.editor, ToolKind::Hotspot, {{2, 3}});
        return EditFrameResult::Ok;
    };
    const std::size_t before = session.UndoCount();
    EXPECT_TRUE(DrawFrames(session, prompts, options, {1}).committed);

    // Both strokes and the hotspot move land in a single undo step.
    EXPECT_EQ(session.UndoCount(), before + 1);
    EXPECT_EQ(session.UndoLabel(), "Draw frame");
    ASSERT_EQ(views.size(), 1u);
    // The caption counts from 1, so step index 1 reads as frame 2, while the context carries all
    // three steps.
    EXPECT_EQ(views[0].caption, "Editing frame 2 of 3");
    EXPECT_EQ(contextSizes[0], 3u);
    const Bitmap32 drawn = Shown(1);
    // The pencil fills every pixel between (0, 3) and (3, 3), not only the two ends.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(drawn.Pixel(x, 3), test::Opaque(clBlack)) << x;
    // The strokes are laid over the existing picture: the red dot stays and an untouched pixel
    // stays clear.
    EXPECT_EQ(drawn.Pixel(0, 0), test::Opaque(clRed));
    EXPECT_EQ(AlphaOf32(drawn.Pixel(1, 1)), 0);
    EXPECT_EQ(Shown(0).Pixel(0, 3), 0u); // the other steps are untouched
    EXPECT_EQ(session.Document().HotspotX(), 2);
    EXPECT_EQ(session.Document().HotspotY(), 3);

    session.Undo();
    // One Undo takes back the picture and the hotspot together, and the hotspot's X returns to 1.
    EXPECT_EQ(AlphaOf32(Shown(1).Pixel(0, 3)), 0);
    EXPECT_EQ(session.editing.hotspotX, 1);

    // Cancel, or OK on an unchanged picture, adds no step.
    const std::size_t undone = session.UndoCount();
    // Drawing and then cancelling, and answering OK with nothing changed, each report no commit.
    prompts.drawFrame = [](DrawFrameRequest& request) {
        Draw(request.editor, ToolKind::Pencil, {{0, 3}});
        return EditFrameResult::Cancel;
    };
    EXPECT_FALSE(DrawFrames(session, prompts, options, {1}).committed);
    prompts.drawFrame = [](DrawFrameRequest&) { return EditFrameResult::Ok; };
    EXPECT_FALSE(DrawFrames(session, prompts, options, {1}).committed);
    EXPECT_EQ(session.UndoCount(), undone);
}

TEST_F(FrameDrawingTest, NextAndPreviousMoveFromInside)
{
    std::vector<int> shown;
    int call = 0;
    // Each showing records the step it opened on and draws at (3, 3); the answers Next, Previous,
    // OK move from step 1 to 2, back to 1, then close.
    prompts.drawFrame = [&](DrawFrameRequest& request) {
        shown.push_back(request.context.current);
        Draw(request.editor, ToolKind::Pencil, {{3, 3}});
        const EditFrameResult answers[] = {EditFrameResult::Next, EditFrameResult::Previous,
                                           EditFrameResult::Ok};
        return answers[call++];
    };
    const FrameCommandResult result = DrawFrames(session, prompts, options, {1});
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1}));
    // The selection is the step the dialog closed on, and the drawing made on step 2 before
    // leaving it by Next is kept though OK was pressed on step 1.
    EXPECT_EQ(result.selection, (StepSelection{1}));
    EXPECT_EQ(Shown(2).Pixel(3, 3), test::Opaque(clBlack));
    EXPECT_EQ(Shown(0).Pixel(3, 3), 0u);
}

TEST_F(FrameDrawingTest, EditFramePagesDrawingCommitsWithItsOk)
{
    prompts.editResults = {EditFrameResult::Ok};
    // The Edit Frame page hands its frame to the pixel editor and takes the picture back.
    struct DrawingPrompts : test::RecordingPrompts
    {
        // The page must hand over a drawing context, whose hotspot seeds the pixel editor; the
        // fill runs on frame 0 from (3, 3), and StoreDrawing puts the picture back on the page
        // before OK.
        EditFrameResult RunEditFrame(FrameEditor& editor, const EditFrameView&) override
        {
            EXPECT_TRUE(editor.drawingContext);
            drawing::PixelEditor drawing = DrawingOf(editor, editor.drawingContext->hotspot);
            Draw(drawing, ToolKind::Fill, {{3, 3}});
            StoreDrawing(editor, drawing);
            return EditFrameResult::Ok;
        }
    } drawingPrompts;
    // A second session with these prompts opens the same saved file, so the fixture's own session
    // is not touched.
    DocumentSession other{drawingPrompts};
    ASSERT_TRUE(other.OpenNamedFile(folder.File("three.ani")));
    EditFrames(other, drawingPrompts, options, {0});
    // A commit through the Edit Frame page is labelled as an edit, not as a drawing.
    EXPECT_EQ(other.UndoLabel(), "Edit frame");
    const Bitmap32 filled = VisibleArgb(other.Document().StepFrame(0));
    // The fill turns the clear pixels black but stops at the blue pixel at (0, 0).
    EXPECT_EQ(filled.Pixel(3, 3), test::Opaque(clBlack));
    EXPECT_EQ(filled.Pixel(0, 0), test::Opaque(clBlue));
}

TEST_F(FrameDrawingTest, PasteLargerThanTheFrameAsksFirst)
{
    drawing::PixelEditor editor(drawing::BlankCanvas(4, 4, pf32bit), {});
    prompts.clipboard = Bitmap32(8, 2, test::Opaque(clRed));
    // With no answer the question counts as cancelled: the paste is refused and leaves no
    // selection.
    prompts.resizeAnswer.reset();
    EXPECT_FALSE(PasteIntoDrawing(editor, prompts, &options));
    EXPECT_FALSE(editor.CurrentSelection());
    // Cropping an 8 by 2 picture into a 4 by 4 canvas keeps 4 by 2; the question carries the
    // picture's width and height followed by the canvas's.
    prompts.resizeAnswer = ResizeAnswer{ResizeOption::Crop, false};
    EXPECT_TRUE(PasteIntoDrawing(editor, prompts, &options));
    ASSERT_EQ(prompts.resizeQuestions.size(), 2u);
    EXPECT_EQ(prompts.resizeQuestions[0], (std::array<int, 4>{8, 2, 4, 4}));
    EXPECT_EQ(editor.Copy().Width(), 4);
    EXPECT_EQ(editor.Copy().Height(), 2);

    prompts.clipboard = Bitmap32(2, 2, test::Opaque(clRed)); // fits: no question
    EXPECT_TRUE(PasteIntoDrawing(editor, prompts, &options));
    // The count stays at the two questions from the first two pastes.
    EXPECT_EQ(prompts.resizeQuestions.size(), 2u);
    // With nothing on the clipboard the paste throws rather than returning false.
    prompts.clipboard.reset();
    EXPECT_THROW(PasteIntoDrawing(editor, prompts, &options), Error);
}

TEST(OnionSkin, StepsAroundTheCurrentOneStopAtTheEnds)
{
    // From step 1 in five steps, three steps follow (2 to 4) but only step 0 precedes, so the
    // before list is cut at the start rather than wrapping round; with 9 in the middle and two
    // steps, step 0 gets only step 1 after it.
    const OnionSteps steps = OnionStepsOf(1, 3, 5);
    EXPECT_EQ(steps.before, (std::vector<int>{0}));
    EXPECT_EQ(steps.after, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(OnionStepsOf(0, 9, 2).after, (std::vector<int>{1}));
}

} // namespace
} // namespace quillaby
