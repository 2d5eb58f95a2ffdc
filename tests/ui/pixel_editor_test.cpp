// The pixel editor driven as a person would: real mouse and key events on the canvas at 8x zoom,
// and the document it leaves behind.
#include "app/frame_commands.h"
#include "imaging/frame_access.h"
#include "ui/dialogs/pixel_editor_dialog.h"
#include "ui/pages/frames_page.h"
#include "ui/pages/options_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/widgets/pixel_canvas.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"
#include "test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillaby::ui {
namespace {

using drawing::Point;
using drawing::ToolKind;

// Clicks the middle of canvas cell p rather than a raw widget point, so the event lands on that
// pixel at any zoom; it uses the left button unless one is given.
void Click(PixelCanvas* canvas, Point p, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(canvas, button, {}, canvas->CentreOf(p));
}

// Sends a press, a single move and a release, so anything a tool draws between the two cells comes
// from the tool itself and not from a run of intermediate move events.
void DragOn(PixelCanvas* canvas, Point from, Point to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->CentreOf(from));
    QTest::mouseMove(canvas, canvas->CentreOf(to));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvas->CentreOf(to));
}

// Key events go to the canvas widget, so the shortcuts checked below must be handled while the
// canvas has the event.
void Key(PixelCanvas* canvas, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(canvas, key, modifiers);
}

// Matches the exact text, '&' mnemonic included, and returns the first match in findChildren order
// or nullptr; the callers click the result without checking it.
QPushButton* ButtonNamed(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Answers the next modal window from inside its own event loop, so the real exec() runs.
template <typename Window> void WhenModal(std::function<void(Window*)> act, int triesLeft = 50)
{
    // A zero-delay timer runs only once the event loop turns, that is, inside the exec() the
    // caller is about to enter; if no modal window of the type is active yet, it queues itself
    // again, up to 50 more times.
    QTimer::singleShot(0, [act, triesLeft] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            // ASSERT_GT only leaves this lambda, not the test, so an exhausted retry records a
            // failure and stops retrying.
            ASSERT_GT(triesLeft, 0) << "no such modal window";
            WhenModal<Window>(act, triesLeft - 1);
            return;
        }
        act(window);
        // A window that act left open is rejected, so exec() returns and the test cannot hang.
        if (window->isVisible()) {
            ADD_FAILURE() << "the modal window is still open";
            window->reject();
        }
    });
}

class PixelEditorTest : public ::testing::Test
{
protected:
    // Two steps of an 8-bit 6 x 6 cursor, transparent but for a red pixel on the second.
    void SetUp() override
    {
        std::vector<std::unique_ptr<TKExIcon>> frames;
        for (int i = 0; i < 2; ++i)
            frames.push_back(test::MakeFrame(pf8bit, 6, 6, [i](int x, int y) {
                return i == 1 && x == 5 && y == 5 ? test::Opaque(clRed) : test::kClear;
            }));
        // The frames are written to two.ani and opened through the session, so the document under
        // test comes from a real file.
        test::Reopened(std::move(frames), 0, 0)->SaveToFile(folder.File("two.ani"));
        ASSERT_TRUE(session.OpenNamedFile(folder.File("two.ani")));
    }

    // Renders a step as one string per row: '.' for any zero-alpha pixel, '#' for opaque black,
    // 'w' for opaque white and '?' for anything else; the red pixel of step 1 gives ".....?" as
    // the last row.
    std::vector<std::string> Step(int step) const
    {
        const Bitmap32 shown = VisibleArgb(session.Document().StepFrame(step));
        std::vector<std::string> rows;
        for (int y = 0; y < shown.Height(); ++y) {
            std::string row;
            for (int x = 0; x < shown.Width(); ++x) {
                const Color32 c = shown.Pixel(x, y);
                row += AlphaOf32(c) == 0            ? '.'
                       : c == test::Opaque(clBlack) ? '#'
                       : c == test::Opaque(clWhite) ? 'w'
                                                    : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    test::TemporaryFolder folder;
    // prompts must stay declared before session, because members are built in declaration order
    // and session is built from prompts.
    test::RecordingPrompts prompts;
    DocumentSession session{prompts};
    ProgramOptions options;
};

TEST_F(PixelEditorTest, StrokesOnTheCanvasGiveTheDocumentExactlyTheseInOneStep)
{
    Color32 picked = 0;
    // Stands in for the editor's modal showing: the dialog is shown without exec(), driven by
    // events, closed with OK, and its result is returned.
    prompts.drawFrame = [&](DrawFrameRequest& request) {
        PixelEditorDialog dialog(request, prompts, request.options);
        dialog.show();
        PixelCanvas* canvas = dialog.canvas();
        EXPECT_EQ(canvas->Zoom(), 8);
        DragOn(canvas, {0, 0}, {5, 5}); // the pencil's diagonal
        Key(canvas, Qt::Key_G);
        Click(canvas, {5, 0}, Qt::RightButton); // white fills the upper triangle only
        Key(canvas, Qt::Key_I);
        // (4,1) lies in the white triangle, so the picker makes white the primary colour, as
        // checked after the call.
        Click(canvas, {4, 1});
        picked = request.editor.Primary();
        Key(canvas, Qt::Key_M);
        DragOn(canvas, {0, 0}, {1, 1});
        // The block (0,0)-(1,1) lands on rows 3-4 and leaves transparency behind: row 3 becomes
        // "#w.#ww" and row 4 ".#..#w", with the diagonal's (3,3) and (4,4) still showing.
        DragOn(canvas, {1, 1}, {1, 4}); // the 2 x 2 block moves down by three
        Key(canvas, Qt::Key_H);
        Click(canvas, {5, 5});
        QTest::mouseMove(canvas, canvas->CentreOf({2, 3}));
        // The status names the hovered cell and its content; in the final image (2,3) is '.', so
        // it reads transparent.
        EXPECT_EQ(dialog.statusLabel()->text(), "2, 3: transparent");
        ButtonNamed(&dialog, "&OK")->click();
        return EditFrameResultOf(dialog.result());
    };
    const std::size_t steps = session.UndoCount();
    // DrawFrames calls prompts.drawFrame for frame 0, and OK makes it commit.
    EXPECT_TRUE(DrawFrames(session, prompts, options, {0}).committed);

    EXPECT_EQ(picked, test::Opaque(clWhite));
    // All the strokes, the fill, the move and the hotspot change together make a single undo step
    // with this label.
    EXPECT_EQ(session.UndoCount(), steps + 1);
    EXPECT_EQ(session.UndoLabel(), "Draw frame");
    EXPECT_EQ(Step(0), (std::vector<std::string>{"..wwww", "..wwww", "..#www", "#w.#ww", ".#..#w",
                                                 ".....#"}));
    EXPECT_EQ(session.Document().HotspotX(), 5);
    EXPECT_EQ(session.Document().HotspotY(), 5);
    // Step 1 is not touched: its first row is still all transparent.
    EXPECT_EQ(Step(1)[0], "......");
}

TEST_F(PixelEditorTest, CancelChangesNothing)
{
    // A byte snapshot of the document, so Cancel can be shown to leave it exactly as it was.
    const std::vector<std::uint8_t> before = session.DocumentBytes();
    // Through the desktop's own prompts, so the real modal showing runs.
    QtPrompts desktop;
    // The answer is queued before DrawFrames, because DrawFrames blocks in the dialog's exec()
    // until the dialog closes.
    WhenModal<PixelEditorDialog>([](PixelEditorDialog* dialog) {
        DragOn(dialog->canvas(), {0, 0}, {5, 0});
        Key(dialog->canvas(), Qt::Key_H);
        Click(dialog->canvas(), {3, 3});
        ButtonNamed(dialog, "&Cancel")->click();
    });
    EXPECT_FALSE(DrawFrames(session, desktop, options, {0}).committed);
    EXPECT_EQ(session.DocumentBytes(), before);
    // Neither the strokes nor the hotspot click leave an undo step after Cancel.
    EXPECT_FALSE(session.CanUndo());
}

TEST_F(PixelEditorTest, KeysChooseToolsSwapColoursUndoAndZoom)
{
    // A request on a blank 6 x 6 canvas, built without the session's commands, so only the dialog
    // and its editor are involved.
    DrawFrameRequest request{drawing::PixelEditor(drawing::BlankCanvas(6, 6, pf8bit), {}),
                             {},
                             DrawingContextOf(session.Document(), 0, {}),
                             &options};
    PixelEditorDialog dialog(request, prompts, &options);
    dialog.show();
    PixelCanvas* canvas = dialog.canvas();
    const struct
    {
        Qt::Key key;
        ToolKind tool;
    } keys[] = {{Qt::Key_E, ToolKind::Eraser},    {Qt::Key_L, ToolKind::Line},
                {Qt::Key_U, ToolKind::Rectangle}, {Qt::Key_U, ToolKind::Ellipse},
                {Qt::Key_G, ToolKind::Fill},      {Qt::Key_I, ToolKind::Picker},
                {Qt::Key_M, ToolKind::Select},    {Qt::Key_H, ToolKind::Hotspot},
                {Qt::Key_B, ToolKind::Pencil}};
    for (const auto& k : keys) {
        Key(canvas, k.key);
        // The key's number is printed on failure to show which shortcut failed.
        EXPECT_EQ(request.editor.Tool(), k.tool) << static_cast<int>(k.key);
        EXPECT_TRUE(dialog.toolButton(k.tool)->isChecked());
    }
    EXPECT_EQ(dialog.toolButton(ToolKind::Fill)->toolTip(), "Fill (G)");

    const Color32 primary = request.editor.Primary();
    Key(canvas, Qt::Key_X);
    EXPECT_EQ(request.editor.Secondary(), primary);
    // A second X swaps back, so the pencil below paints with the original primary.
    Key(canvas, Qt::Key_X);

    Click(canvas, {2, 2});
    EXPECT_EQ(request.editor.Image().pixels.Pixel(2, 2), primary);
    Key(canvas, Qt::Key_Z, Qt::ControlModifier);
    // On the blank canvas, undoing the single dot brings back full transparency.
    EXPECT_EQ(AlphaOf32(request.editor.Image().pixels.Pixel(2, 2)), 0);
    Key(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(request.editor.Image().pixels.Pixel(2, 2), primary);

    Key(canvas, Qt::Key_Plus);
    EXPECT_EQ(canvas->Zoom(), 12);
    Key(canvas, Qt::Key_Minus);
    Key(canvas, Qt::Key_Minus);
    // From 8, Plus gives 12 and two Minus give 6, so zoom moves neither by a fixed step nor by a
    // fixed factor.
    EXPECT_EQ(canvas->Zoom(), 6);
    dialog.reject();
}

TEST(PixelEditorWindow, OpensFromTheFramesPageTheOptionsAndANewCursor)
{
    TestWindow parts;
    ProgramOptions& options = parts.window.programOptions();
    // The built-in editor is on by default, which is what sends the commands below to
    // prompts.drawFrame.
    EXPECT_TRUE(options.useBuiltInEditor);

    // A new cursor opens with the editor on its first frame.
    std::vector<std::string> captions;
    parts.prompts.drawFrame = [&](DrawFrameRequest& request) {
        captions.push_back(request.view.caption);
        EXPECT_EQ(request.editor.Image().Width(), 32);
        return EditFrameResult::Cancel;
    };
    // Emitted as the welcome page would; the new cursor's 32-pixel first frame opens in the
    // editor.
    emit parts.window.welcomePage()->newRequested();
    EXPECT_EQ(captions, (std::vector<std::string>{"Editing frame 1 of 1"}));

    // "Draw frame" follows "Edit frame" in the Frames page's menu.
    QMenu* menu = parts.window.framesPage()->BuildContextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Edit frame");
    EXPECT_EQ(actions[1]->text(), "Draw frame");
    parts.window.framesPage()->Select({0});
    // With frame 0 selected, "Draw frame" opens the editor a second time.
    actions[1]->trigger();
    EXPECT_EQ(captions.size(), 2u);
    delete menu;
}

TEST_F(PixelEditorTest, EditFramePagesDrawAndEditImageOpenTheEditor)
{
    // A frame editor on step 1, with a drawing context from the same step.
    FrameEditor editor(prompts, options);
    editor.SetFrame(session.Document().StepFrame(1));
    editor.drawingContext =
        std::make_shared<const DrawingContext>(DrawingContextOf(session.Document(), 1, {}));
    FrameToolDialog dialog(nullptr);
    dialog.ShowTab(kEditFrameTab);
    EditFrameTab* tab = dialog.editFrameTab();
    const EditFrameView view{"Editing frame 2 of 2", false, true};
    tab->SetEditor(&editor, &prompts, &view);

    WhenModal<PixelEditorDialog>([](PixelEditorDialog* drawing) {
        EXPECT_TRUE(drawing->onionBox()->isChecked());
        // The check below that (1,0) is black shows the stroke covers the cell between its ends,
        // and the red (5,5) shows the rest of the frame is kept.
        DragOn(drawing->canvas(), {0, 0}, {2, 0});
        ButtonNamed(drawing, "&OK")->click();
    });
    tab->drawButton()->click();
    const Bitmap32 drawn = VisibleArgb(editor.Frame());
    EXPECT_EQ(drawn.Pixel(1, 0), test::Opaque(clBlack));
    EXPECT_EQ(drawn.Pixel(5, 5), test::Opaque(clRed));

    // "&Edit image..." with the built-in editor chosen; "Previous One" inside closes the page.
    int closed = -1;
    // -1 marks "not closed" until the tab emits closeRequested.
    QObject::connect(tab, &EditFrameTab::closeRequested, [&](int result) { closed = result; });
    WhenModal<PixelEditorDialog>([](PixelEditorDialog* drawing) {
        Click(drawing->canvas(), {0, 5});
        // "Previous One" both keeps the click at (0,5) and makes the tab ask to close with
        // kToolPrevious.
        ButtonNamed(drawing, "Previous One")->click();
    });
    ButtonNamed(tab, "&Edit image...")->click();
    EXPECT_EQ(closed, kToolPrevious);
    EXPECT_EQ(VisibleArgb(editor.Frame()).Pixel(0, 5), test::Opaque(clBlack));
    tab->SetEditor(nullptr, nullptr, nullptr);

    // The page that opens on the previous frame opens the editor again by itself.
    bool reopened = false;
    WhenModal<PixelEditorDialog>([&](PixelEditorDialog* drawing) {
        reopened = true;
        ButtonNamed(drawing, "&Cancel")->click();
    });
    tab->SetEditor(&editor, &prompts, &view);
    // The editor opens later, from the event loop, so QTRY_VERIFY keeps turning the loop until it
    // has been seen.
    QTRY_VERIFY(reopened);
    // drawOnOpen is false once the editor has opened by itself.
    EXPECT_FALSE(editor.drawOnOpen);
    tab->SetEditor(nullptr, nullptr, nullptr);
}

} // namespace
} // namespace quillaby::ui
