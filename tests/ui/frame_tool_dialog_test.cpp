// The frame tool dialog and the resize dialog driven as a user would: modal showings are
// answered from the dialog's own event loop (WhenModal), so the real exec() paths run.
#include "app/frame_commands.h"
#include "app/preferences.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/main/job_runner.h"
#include "ui/main/main_window.h"
#include "ui/pages/options_page.h"
#include "ui/pages/properties_page.h"
#include "ui/tool/add_frames_tab.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/document_changes.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_preview.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/import_picture_tab.h"
#include "ui/tool/operation_tab.h"
#include "ui/tool/operations_menu.h"
#include "ui/tool/resize_tab.h"

#include "../imaging/test_frames.h"
#include "test_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

// A temporary path named after the suite and test, so tests running side by side never share a
// file; the suffix picks the extension.
std::string UniqueName(const char* suffix)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return (fs::temp_directory_path() /
            (std::string("quillaby-tool-") + test->test_suite_name() + "-" + test->name() + suffix))
        .string();
}

// Runs `act` on the modal window of the type as soon as an exec() shows one.
template <typename Window> void WhenModal(std::function<void(Window*)> act, int triesLeft = 50)
{
    // A zero-delay timer fires once the next event loop runs, which is the loop inside exec();
    // when no modal window of that type is up yet, the check is rescheduled, up to 50 tries.
    QTimer::singleShot(0, [act, triesLeft] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            // ASSERT leaves only this lambda, so the failure is recorded and no further try is
            // scheduled.
            ASSERT_GT(triesLeft, 0) << "no such modal window";
            WhenModal<Window>(act, triesLeft - 1);
            return;
        }
        act(window);
        // Rejecting a window that act left open makes exec() return, so the test goes on and
        // reports the failure instead of hanging.
        if (window->isVisible()) { // a failed expectation must not leave the test waiting
            ADD_FAILURE() << "the modal window is still open";
            window->reject();
        }
    });
}

// Step i is a 32 x 32 24-bit frame with a coloured square whose size depends on i.
std::unique_ptr<TKExIcon> Step(int i)
{
    // Step i colours a block of 4 + 4i columns by 20 rows and leaves the rest transparent; for
    // Step(1) the block covers x 0 to 7 and its pixel at x 0 is MakeColor(40, 170, 90).
    auto frame = test::MakeFrame(pf24bit, 32, 32, [i](int x, int y) -> std::optional<Color32> {
        if (x < 4 + 4 * i && y < 20)
            return test::Opaque(MakeColor(40 * i, 200 - 30 * i, 90 + x * 4));
        return std::nullopt;
    });
    // Rate 10 + i lets a step be recognised by its timing, for example 12 for the third step.
    frame->Rate = static_cast<std::uint32_t>(10 + i);
    return frame;
}

class FrameToolDialogTest : public ::testing::Test
{
protected:
    // Saves five steps to a temporary .ani, opens it in the window and removes the file; the tests
    // work only on the opened document.
    void SetUp() override
    {
        TKAniCur document;
        for (int i = 0; i < 5; ++i)
            document.AddFrame(Step(i));
        document.Pack(0, 0);
        const std::string path = UniqueName(".ani");
        document.SaveToFile(path);
        ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(path)));
        fs::remove(path);
    }

    // Declared before the reference below, so parts is constructed first and the reference is
    // bound to a live window.
    TestWindow parts;
    MainWindow& window = parts.window;
};

TEST_F(FrameToolDialogTest, TheColorsPageShowsTheChangeLiveAndOkConvertsInOneUndoStep)
{
    // The undo count is taken first so the test can prove the whole conversion adds exactly one
    // step.
    const std::size_t undoBefore = window.session().UndoCount();
    bool shown = false;
    WhenModal<FrameToolDialog>([&shown](FrameToolDialog* dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), "Modify Color Depth");
        EXPECT_EQ(dialog->TitleText(), "  Changing Color Depth");
        ColorsTab* tab = dialog->colorsTab();
        // The document's current format is checked but disabled, since choosing it would change
        // nothing.
        EXPECT_FALSE(tab->formatChoice(pf24bit)->isEnabled()) << "the current format";
        EXPECT_TRUE(tab->formatChoice(pf24bit)->isChecked());
        // The shadow option only applies to 32-bit output, so it turns on with pf32bit and is off
        // for 24-bit.
        EXPECT_FALSE(tab->shadowOption()->isEnabled());
        const QImage before = tab->afterPicture()->Picture();
        tab->formatChoice(pf4bit)->click();
        // The after-picture changes as soon as a format is clicked, before OK.
        EXPECT_NE(tab->afterPicture()->Picture(), before);
        tab->formatChoice(pf32bit)->click();
        EXPECT_TRUE(tab->shadowOption()->isEnabled());
        tab->formatChoice(pf4bit)->click();
        dialog->accept();
    });
    // The click runs the dialog's exec(), which WhenModal answers from inside.
    window.propertiesPage()->changeButton()->click();
    ASSERT_TRUE(shown);
    // The conversion runs as a job, so the document is read only after the job runner is idle.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
    const TKAniCur& document = window.session().Document();
    EXPECT_EQ(document.StepCount(), 5);
    for (int s = 0; s < document.StepCount(); ++s)
        EXPECT_EQ(document.StepFrame(s).GetPixelFormat(), pf4bit) << s;
    // All five steps change in one undo step, and one undo brings back 24 bits.
    EXPECT_EQ(window.session().UndoCount(), undoBefore + 1);
    window.undoAction()->trigger();
    EXPECT_EQ(window.session().Document().StepFrame(0).GetPixelFormat(), pf24bit);
}

TEST_F(FrameToolDialogTest, TheResizePageSelectsTheStoredMethodAgainAlsoAfterARestart)
{
    const std::string path = UniqueName(".xml");
    fs::remove(path);
    {
        Preferences preferences(path);
        FrameToolDialog first(&preferences);
        PrepareResizePage(first, window.session(), &preferences);
        ResizeTab* tab = first.resizeTab();
        // With no stored value the method is Center and the size is 32 x 32, with the height field
        // disabled until Custom is chosen.
        EXPECT_TRUE(tab->optionChoice(ResizeOption::Center)->isChecked()) << "the default";
        EXPECT_TRUE(tab->sizeChoice(FrameSizeChoice::Size32x32)->isChecked());
        EXPECT_FALSE(tab->heightEdit()->isEnabled());
        tab->sizeChoice(FrameSizeChoice::Custom)->click();
        tab->optionChoice(ResizeOption::Crop)->click();
        // Square format ties width to height for a square frame, so setting the height to 20 also
        // gives a width of 20.
        tab->heightEdit()->setValue(20); // "Square format" is ticked for a square frame
        EXPECT_EQ(tab->widthEdit()->value(), 20);
        EXPECT_EQ(tab->previewPicture()->Picture().size(), QSize(20, 20));
        ApplyResizePage(first, window.session(), window.jobs(), &preferences);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
        EXPECT_EQ(window.session().Document().StepFrame(0).GetHeight(), 20);

        // A second dialog on the same preferences restores Crop, while the size choice is back at
        // 32 x 32.
        FrameToolDialog second(&preferences);
        PrepareResizePage(second, window.session(), &preferences);
        EXPECT_TRUE(second.resizeTab()->optionChoice(ResizeOption::Crop)->isChecked());
        EXPECT_TRUE(second.resizeTab()->sizeChoice(FrameSizeChoice::Size32x32)->isChecked());
    }
    // The first Preferences object is gone, so Crop is read back from the file itself.
    Preferences restarted(path);
    FrameToolDialog third(&restarted);
    PrepareResizePage(third, window.session(), &restarted);
    EXPECT_TRUE(third.resizeTab()->optionChoice(ResizeOption::Crop)->isChecked());
    fs::remove(path);
}

TEST(FrameToolDialogPlacement, EveryCloseKeepsSizeStateAndZoomUnderFtoolForTheNextShowing)
{
    const std::string path = UniqueName(".xml");
    fs::remove(path);
    Preferences preferences(path);
    {
        FrameToolDialog dialog(&preferences);
        // The dialog cannot be made smaller than 540 x 535.
        EXPECT_EQ(dialog.minimumSize(), QSize(540, 535));
        // With empty preferences RestorePlacement leaves the import tab at the default zoom.
        dialog.RestorePlacement();
        EXPECT_EQ(dialog.importTab()->ZoomLevel(), prefs::kDefaultZoom);
        dialog.importTab()->SetZoomLevel(7);
        dialog.resize(610, 580);
        dialog.show();
        // Rejecting closes the dialog, and the checks below show that closing stored its size, its
        // maximised state and the zoom.
        dialog.reject();
    }
    ASSERT_TRUE(preferences.Placement(prefs::kToolWindow));
    EXPECT_EQ(preferences.Placement(prefs::kToolWindow)->width, 610);
    // A window that was never maximised is stored as "0".
    EXPECT_EQ(preferences.Value(prefs::kToolWindow, prefs::kWindowMaximized), "0");
    Preferences restarted(path);
    FrameToolDialog again(&restarted);
    again.RestorePlacement();
    // A new dialog on a fresh read of the file gets back the 610 x 580 size and zoom 7.
    EXPECT_EQ(again.size(), QSize(610, 580));
    EXPECT_EQ(again.importTab()->ZoomLevel(), 7);
    fs::remove(path);
}

TEST_F(FrameToolDialogTest, PastingALargerPictureAsksHowAndDontAskAgainSwitchesTheQuestionOff)
{
    // A 64 x 64 picture is larger than the 32 x 32 frame, which is what makes the paste ask how to
    // fit it.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(10, 120, 230));
    QApplication::clipboard()->setImage(picture);
    FrameEditor editor(window.prompts(), window.programOptions());
    editor.SetFrame(*Step(2));
    editor.timing = 1000; // beyond the box's 300: showing the frame must not shorten it
    // The test depends on the question being switched on at the start.
    ASSERT_TRUE(window.programOptions().askResizeMethod);

    bool asked = false;
    WhenModal<FrameToolDialog>([&asked](FrameToolDialog* dialog) {
        // The resize question opens from inside the edit dialog's exec(), so its handler is armed
        // before the paste click.
        WhenModal<ResizeDialog>([&asked](ResizeDialog* question) {
            asked = true;
            EXPECT_EQ(question->windowTitle(), "Resize Image");
            EXPECT_TRUE(question->text()->text().contains(
                "(dimensions: <B>64</B>x<B>64</B>) does not fit the <B>current cursor size</B> "
                "(<B>32</B>x<B>32</B>)"));
            // Stretch is the preselected method.
            EXPECT_TRUE(question->choice(ResizeOption::Stretch)->isChecked());
            question->dontAskAgainBox()->setChecked(true);
            question->accept();
        });
        dialog->editFrameTab()->pasteButton()->click();
        dialog->accept();
    });
    const EditFrameView view{"Editing frame 3 of 5", true, true};
    // RunEditFrame returns Ok when the edit dialog is accepted.
    EXPECT_EQ(window.prompts().RunEditFrame(editor, view), EditFrameResult::Ok);
    EXPECT_TRUE(asked);
    EXPECT_EQ(editor.timing, 1000);
    // Ticking "don't ask again" turns the program option off, and the options page shows it off.
    EXPECT_FALSE(window.programOptions().askResizeMethod);
    window.show();
    window.ShowGlobalOptions();
    EXPECT_FALSE(window.optionsPage()->askBox()->isChecked()) << "the page shows it off";
    // Stretched: the whole frame shows the picture's colour.
    const Bitmap32 shown = editor.Preview();
    EXPECT_EQ(shown.Width(), 32);
    // Stretching fills the whole frame, so even the far corner (31, 31) has the picture's colour.
    EXPECT_EQ(ColorOf32(shown.Pixel(31, 31)), MakeColor(10, 120, 230));

    // The question is off: the next paste fits without asking.
    picture.fill(QColor(200, 20, 20));
    QApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(editor.Paste());
    EXPECT_EQ(ColorOf32(editor.Preview().Pixel(0, 0)), MakeColor(200, 20, 20));
}

// Copy puts the frame as the page shows it on the clipboard: a PNG with its alpha and, for
// programs that read none, the frame over the background; our own Paste gives back its pixels.
TEST_F(FrameToolDialogTest, CopyPutsTheFrameWithItsAlphaOnTheClipboardAndPasteGivesItBack)
{
    // Run for one format with alpha and two palette formats; SCOPED_TRACE labels any failure with
    // the bit depth.
    for (const PixelFormat format : {pf32bit, pf8bit, pf4bit}) {
        SCOPED_TRACE(BitsPerPixel(format));
        // Opaque columns, a soft edge (alpha counts in 32 bits only) and a transparent strip.
        const auto original =
            test::MakeFrame(format, 32, 32, [](int x, int y) -> std::optional<Color32> {
                if (x >= 24)
                    return std::nullopt;
                if (x >= 16)
                    return Color32Of(clRed, 255 - (x - 16) * 30);
                return test::Opaque(y % 2 ? clBlue : clWhite);
            });
        // VisibleArgb gives the frame as the page shows it, the reference for both the copied PNG
        // and the pasted result.
        const Bitmap32 shown = VisibleArgb(*original);
        FrameEditor editor(window.prompts(), window.programOptions());
        editor.SetFrame(*original);
        FrameToolDialog dialog(nullptr);
        dialog.ShowTab(kEditFrameTab);
        EditFrameTab* tab = dialog.editFrameTab();
        tab->SetEditor(&editor, &window.prompts(), nullptr);
        QPushButton* copy = nullptr;
        // The Copy button is found by its accessible name, since the tab does not expose it.
        for (QPushButton* button : tab->findChildren<QPushButton*>())
            if (button->accessibleName() == "Copy")
                copy = button;
        ASSERT_NE(copy, nullptr);
        // Clearing first means a PNG found afterwards can only come from this Copy.
        QApplication::clipboard()->clear();
        copy->click();

        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(data && data->hasFormat("image/png"));
        QImage png;
        ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
        png = png.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(png.size(), QSize(32, 32));
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(png.pixel(x, y), shown.Pixel(x, y)) << x << "," << y;
                transparent += qAlpha(png.pixel(x, y)) == 0;
            }
        EXPECT_EQ(transparent, 8 * 32);
        // Only the 32-bit frame keeps the soft edge; the palette formats show it fully opaque.
        EXPECT_EQ(qAlpha(png.pixel(17, 0)), format == pf32bit ? 225 : 255);

        // The plain image has no alpha channel: the transparent column at (30, 5) shows the
        // editor's background, and row 0 at x 0 is white.
        const QImage plain = qvariant_cast<QImage>(data->imageData());
        ASSERT_EQ(plain.size(), QSize(32, 32));
        EXPECT_FALSE(plain.hasAlphaChannel());
        EXPECT_EQ(plain.pixel(0, 0) & 0xFFFFFF, RgbOnly(clWhite));
        EXPECT_EQ(plain.pixel(30, 5) & 0xFFFFFF, RgbOnly(editor.settings.background));

        // Pasted over a changed frame, the picture comes back as it was copied.
        editor.SetFrame(*test::MakeFrame(format, 32, 32, [](int, int) {
            return std::optional<Color32>(test::Opaque(clBlack));
        }));
        tab->pasteButton()->click();
        const Bitmap32 pasted = VisibleArgb(editor.Frame());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Color32 want = shown.Pixel(x, y);
                const Color32 got = pasted.Pixel(x, y);
                ASSERT_EQ(AlphaOf32(got), AlphaOf32(want)) << x << "," << y;
                // Colour is compared only where the pixel is visible, since a fully transparent
                // pixel's colour does not show.
                if (AlphaOf32(want) != 0)
                    ASSERT_EQ(ColorOf32(got), ColorOf32(want)) << x << "," << y;
            }
        tab->SetEditor(nullptr, nullptr, nullptr);
    }
}

TEST_F(FrameToolDialogTest, TheAddFramesChoicesFollowTheClipboardAndTheChosenKind)
{
    // Text on the clipboard is no picture, so the clipboard choice is disabled and its alpha
    // option hidden.
    QApplication::clipboard()->setText("no picture here");
    WhenModal<FrameToolDialog>([](FrameToolDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Add frame");
        EXPECT_EQ(dialog->TitleText(), "  Adding new frames");
        AddFramesTab* tab = dialog->addFramesTab();
        EXPECT_FALSE(tab->clipboardChoice()->isEnabled());
        EXPECT_TRUE(tab->alphaOption()->isHidden());
        EXPECT_TRUE(tab->blankChoice()->isChecked());
        // The frame list is only enabled for the copy choice; it names each of the five frames and
        // starts on the first.
        EXPECT_FALSE(tab->frameList()->isEnabled());
        ASSERT_EQ(tab->frameList()->count(), 5);
        EXPECT_EQ(tab->frameList()->item(4)->text(), "Frame 5");
        EXPECT_EQ(tab->frameList()->currentRow(), 0);
        tab->copyChoice()->click();
        EXPECT_TRUE(tab->frameList()->isEnabled());
        // Row 3 is the fourth frame; the result's copyStep gives that same index.
        tab->frameList()->setCurrentRow(3);
        dialog->accept();
    });
    const std::optional<AddFramesChoice> choice = window.prompts().AskAddFrames(5);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->kind, AddFramesChoice::Kind::Copy);
    EXPECT_EQ(choice->copyStep, 3);

    // The same dialog again, now with a picture on the clipboard.
    QApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_ARGB32));
    // The prompts reuse one shared tool dialog; Fill refreshes the tab against the clipboard now
    // holding an image.
    AddFramesTab* tab = window.prompts().SharedToolDialog().addFramesTab();
    tab->Fill(5);
    EXPECT_TRUE(tab->clipboardChoice()->isEnabled());
    EXPECT_FALSE(tab->alphaOption()->isHidden());
    // Choosing the clipboard enables its alpha option and leaves the frame list disabled.
    tab->clipboardChoice()->click();
    EXPECT_TRUE(tab->alphaOption()->isEnabled());
    EXPECT_FALSE(tab->frameList()->isEnabled());
}

TEST_F(FrameToolDialogTest, TheImportPageKeepsTheDialogOpenUntilTheSelectionIsValid)
{
    const std::string path = UniqueName(".png");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 90));
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    ImportModel model;
    // The import model is prepared from a 40 x 30 picture for 24-bit, 32-pixel frames before the
    // file is removed.
    PrepareImportSource(model, path, pf24bit, 32);
    fs::remove(path);
    QString error;
    WhenModal<FrameToolDialog>([&error](FrameToolDialog* dialog) {
        EXPECT_EQ(dialog->TitleText(), "  Importing Image or Animation File");
        ImportPictureTab* tab = dialog->importTab();
        // A left edge of 100 lies outside the 40-pixel-wide picture.
        tab->leftEdit()->setValue(100); // beyond the 40 pixels
        dialog->accept();
        // An invalid selection keeps the dialog open and shows a message box as a child of the
        // tab.
        EXPECT_TRUE(dialog->isVisible());
        auto* box = tab->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        error = box->text();
        box->close();
        EXPECT_FALSE(error.isEmpty());
        // After the box is closed, a left edge of 10 is valid and the second accept ends the
        // dialog.
        tab->leftEdit()->setValue(10);
        dialog->accept();
    });
    EXPECT_TRUE(window.prompts().RunImportDialog(model));
    EXPECT_EQ(model.selection.left, 10);
}

TEST_F(FrameToolDialogTest, TheEditFramePagesOperationMenuFlipsTheWorkingFrameAndItsPreview)
{
    FrameEditor editor(window.prompts(), window.programOptions());
    editor.SetFrame(*Step(1)); // a square in the left 8 columns
    FrameToolDialog dialog(nullptr);
    dialog.ShowTab(kEditFrameTab);
    EditFrameTab* tab = dialog.editFrameTab();
    tab->SetEditor(&editor, &window.prompts(), nullptr);
    EXPECT_TRUE(tab->nextButton()->isHidden()) << "only the edit command shows them";
    // Pixel (0, 0) lies inside the coloured square, so it is opaque before the flip.
    EXPECT_EQ(tab->preview()->Picture().pixelColor(0, 0).alpha(), 255);
    QList<QAction*> items;
    for (QToolButton* button : tab->findChildren<QToolButton*>())
        if (button->accessibleName() == "Operation")
            items = button->menu()->actions();
    ASSERT_EQ(items.size(), 7); // six items and the separator
    EXPECT_EQ(items[0]->text(), "Horizontal Flip");
    // Index 5 is the separator, splitting the first five items from the last one.
    EXPECT_TRUE(items[5]->isSeparator());
    items[0]->trigger();
    // The horizontal flip moves x 0 to x 31, so the colour of Step(1) at x 0, MakeColor(40, 170,
    // 90), appears at (31, 0), and (0, 0) becomes transparent.
    EXPECT_EQ(ColorOf32(editor.Preview().Pixel(31, 0)), MakeColor(40, 170, 90));
    EXPECT_EQ(tab->preview()->Picture().pixelColor(0, 0).alpha(), 0);
    tab->SetEditor(nullptr, nullptr, nullptr);
}

TEST_F(FrameToolDialogTest, NextFrameOnTheThirdOfFiveSavesItAndOpensTheFourth)
{
    int showings = 0;
    WhenModal<FrameToolDialog>([&showings](FrameToolDialog* dialog) {
        ++showings;
        EXPECT_EQ(dialog->windowTitle(), "Editing frame 3 of 5");
        EXPECT_EQ(dialog->TitleText(), "  Editing selected cursor frame");
        EditFrameTab* tab = dialog->editFrameTab();
        // The third step, index 2, has rate 10 + 2 = 12.
        EXPECT_EQ(tab->timingEdit()->value(), 12);
        tab->timingSlider()->setValue(77);
        // The next frame's dialog opens from inside this one's exec(), so its handler is armed
        // before Next is clicked.
        WhenModal<FrameToolDialog>([&showings](FrameToolDialog* next) {
            ++showings;
            EXPECT_EQ(next->windowTitle(), "Editing frame 4 of 5");
            EXPECT_EQ(next->editFrameTab()->timingEdit()->value(), 13);
            next->reject();
        });
        tab->nextButton()->click();
    });
    // Editing starts on step index 2, the third of five.
    const FrameCommandResult result =
        EditFrames(window.session(), window.prompts(), window.programOptions(), {2});
    EXPECT_EQ(showings, 2);
    EXPECT_TRUE(result.committed);
    // The selection moves on to the fourth step, index 3.
    EXPECT_EQ(result.selection, StepSelection{3});
    // Next saved 77 for the third step; the fourth keeps its rate of 13 because its dialog was
    // rejected.
    EXPECT_EQ(window.session().Document().StepRate(2), 77u);
    EXPECT_EQ(window.session().Document().StepRate(3), 13u);
}

TEST_F(FrameToolDialogTest, RotateAsksTheAngleShowsTheChangeAndOkTurnsOnlyTheSelectedSteps)
{
    const std::size_t undoBefore = window.session().UndoCount();
    const Bitmap32 first = VisibleArgb(window.session().Document().StepFrame(0));
    const Bitmap32 second = VisibleArgb(window.session().Document().StepFrame(1));
    bool previewed = false;
    WhenModal<QInputDialog>([&previewed](QInputDialog* box) {
        EXPECT_EQ(box->windowTitle(), "Rotation");
        // The angle box offers 45 degrees by default and is answered with 90.
        EXPECT_EQ(box->labelText(), "Please enter the angle in degrees (-360..360):");
        EXPECT_EQ(box->textValue(), "45");
        box->setTextValue("90");
        // Once the angle is accepted, the operation page opens with before and after pictures that
        // differ.
        WhenModal<FrameToolDialog>([&previewed](FrameToolDialog* dialog) {
            previewed = true;
            EXPECT_EQ(dialog->CurrentTab(), kOperationTab);
            EXPECT_NE(dialog->operationTab()->beforePicture()->Picture(),
                      dialog->operationTab()->afterPicture()->Picture());
            dialog->accept();
        });
        box->accept();
    });
    // Steps 1 and 3 are selected, so step 0 must keep its pixels while step 1 changes, all in one
    // undo step.
    const FrameCommandResult result =
        RunOperation(&window, window.session(), window.prompts(), &window.programOptions(), nullptr,
                     {1, 3}, FrameOperationKind::Rotate);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(window.session().UndoCount(), undoBefore + 1);
    EXPECT_EQ(VisibleArgb(window.session().Document().StepFrame(0)).Pixels(), first.Pixels());
    EXPECT_NE(VisibleArgb(window.session().Document().StepFrame(1)).Pixels(), second.Pixels());
}

} // namespace
} // namespace quillaby::ui
