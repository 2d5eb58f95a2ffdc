// A cursor of three sizes in the window: the Properties page's "Sizes:" row chooses, adds and
// removes sizes, and the frame windows edit the chosen size alone.
#include "app/frame_commands.h"
#include "app/sizes_row.h"
#include "document/ani_cursor.h"
#include "support/documents.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/pages/frames_page.h"
#include "ui/pages/properties_page.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_preview.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/widgets/frame_list_view.h"
#include "ui/widgets/preview_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillaby::ui {
namespace {

// Runs `act` on the modal window of the type as soon as an exec() shows one.
template <typename Window> void WhenModal(std::function<void(Window*)> act, int triesLeft = 50)
{
    // Unlike the pixel editor test's copy, this one never closes the window afterwards, so act
    // must close it or exec() will not return.
    QTimer::singleShot(0, [act, triesLeft] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ASSERT_GT(triesLeft, 0) << "no such modal window";
            WhenModal<Window>(act, triesLeft - 1);
            return;
        }
        act(window);
    });
}

class SizesRowTest : public ::testing::Test
{
protected:
    // Three steps of 32, 48 and 64 pixels, each size with a hotspot of its own.
    void SetUp() override
    {
        TKAniCur built;
        for (int i = 0; i < 3; ++i)
            built.AddFrame(test::SizedFrame(i + 1, {32, 48, 64}, pf32bit, {{1, 1}, {2, 2}, {3, 3}},
                                            static_cast<std::uint32_t>(10)));
        // The three frames are packed before they are saved and reopened through the application.
        built.Pack(std::nullopt);
        built.SaveToFile(folder.File("three.ani"));
        ASSERT_TRUE(window.app.Open(folder.File("three.ani")));
        window.window.resize(800, 600);
        // The window is sized and shown, so the page's widgets are visible for focus and key
        // clicks.
        window.window.show();
    }

    PropertiesPage* page() { return window.window.propertiesPage(); }
    DocumentSession& session() { return window.app.session(); }

    test::TemporaryFolder folder;
    TestWindow window;
};

TEST_F(SizesRowTest, TheRowListsChoosesAddsAndRemovesSizes)
{
    QComboBox* chooser = page()->sizeChooser();
    EXPECT_EQ(page()->sizesText()->text(), "32x32, 48x48, 64x64");
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_TRUE(page()->removeSizeButton()->isEnabled());
    // Labelled by "Sizes:", which a screen reader reads before the chosen entry.
    QStringList labels;
    // Gathers the names of the chooser's Label relations, joined with '|' so a failure prints them
    // all.
    for (const auto& [other, relation] :
         QAccessible::queryAccessibleInterface(chooser)->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    EXPECT_TRUE(labels.join('|').contains("Sizes:")) << labels.join('|').toStdString();

    chooser->setFocus();
    // Down selects 48x48, which changes the session's chosen size, the preview's picture width and
    // the dimensions text.
    QTest::keyClick(chooser, Qt::Key_Down);
    EXPECT_EQ(session().ChosenSize(), (ImageSize{48, 48}));
    EXPECT_EQ(window.window.preview()->Player().StepPicture(0).Width(), 48);
    EXPECT_TRUE(page()->dimensionsText()->text().contains("48"));

    // Queued before the click, because the add button blocks in the input dialog's exec().
    WhenModal<QInputDialog>([](QInputDialog* ask) {
        ask->setTextValue("96");
        ask->accept();
    });
    page()->addSizeButton()->click();
    EXPECT_EQ(page()->sizesText()->text(), "32x32, 48x48, 64x64, 96x96");
    EXPECT_EQ(chooser->currentText(), "96x96");
    EXPECT_EQ(window.window.preview()->Player().StepPicture(0).Width(), 96);

    // Removing the chosen 96x96 goes back to index 0; two more removals from index 0 take 32x32
    // and then 48x48, which leaves 64x64.
    page()->removeSizeButton()->click();
    EXPECT_EQ(page()->sizesText()->text(), "32x32, 48x48, 64x64");
    EXPECT_EQ(chooser->currentIndex(), 0);
    for (int i = 0; i < 2; ++i)
        page()->removeSizeButton()->click();
    EXPECT_EQ(page()->sizesText()->text(), "64x64");
    EXPECT_FALSE(page()->removeSizeButton()->isEnabled()); // a cursor keeps one size
}

TEST_F(SizesRowTest, EditingFrameTwoAt48ChangesOnlyThatImageAndUndoRestoresIt)
{
    // The original path is kept so that the saved and undone files can be compared with it.
    const std::string original = folder.File("three.ani");
    page()->sizeChooser()->setFocus();
    QTest::keyClick(page()->sizeChooser(), Qt::Key_Down);
    ASSERT_EQ(session().ChosenSize(), (ImageSize{48, 48}));

    // An opaque 48x48 fill on the clipboard for the tab's paste button.
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(QColor(220, 0, 0));
    QApplication::clipboard()->setImage(red);
    int shownWidth = 0;
    QString question;
    WhenModal<FrameToolDialog>([&](FrameToolDialog* dialog) {
        shownWidth = dialog->editFrameTab()->preview()->Picture().width();
        dialog->editFrameTab()->pasteButton()->click();
        // Asked once the dialog closes: keep the other sizes as they are.
        WhenModal<QMessageBox>([&question](QMessageBox* box) {
            question = box->text();
            // No leaves the 32x32 and 64x64 images of frame 2 as they were.
            box->button(QMessageBox::No)->click();
        });
        dialog->accept();
    });
    FramesPage* frames = window.window.framesPage();
    frames->Select({1});
    // Selecting row 1 and running "edit" opens the frame tool on the second frame at the chosen
    // size.
    frames->RunLink("edit");
    EXPECT_EQ(shownWidth, 48);
    EXPECT_EQ(question, "Render the other sizes of this frame (32x32, 64x64) again from the "
                        "edited 48x48 image?");

    window.prompts.fileToSave = folder.File("saved.ani");
    window.app.SaveAs();
    TKAniCur before, saved;
    before.LoadFromFile(original);
    saved.LoadFromFile(folder.File("saved.ani"));
    ASSERT_EQ(saved.StepCount(), 3);
    for (int step = 0; step < 3; ++step)
        for (int image = 0; image < 3; ++image) {
            SCOPED_TRACE(std::to_string(step) + "/" + std::to_string(image));
            const TKExIconImage& was = *before.StepFrame(step).Images()[image];
            const TKExIconImage& now = *saved.StepFrame(step).Images()[image];
            // Of the nine step and image pairs, only step 1, image 1 (frame 2 at 48x48) is written
            // differently; all hotspots stay the same.
            EXPECT_EQ(SameWrittenBytes(was, now), step != 1 || image != 1);
            EXPECT_EQ(saved.StepFrame(step).ImageHotspot(image),
                      before.StepFrame(step).ImageHotspot(image));
        }
    Bitmap32 edited;
    TKExIconCursor::ToVisibleBitmap32(*saved.StepFrame(1).Images()[1], edited);
    // The pasted colour reaches the far corner, so the paste covered the whole 48x48 image.
    EXPECT_EQ(edited.Pixel(47, 47), MakeColor32(255, 220, 0, 0));

    session().Undo();
    window.prompts.fileToSave = folder.File("undone.ani");
    window.app.SaveAs();
    // One undo gives a file byte for byte the same as the original, so the edit is reverted with
    // nothing left over.
    EXPECT_EQ(test::Slurp(folder.File("undone.ani")), test::Slurp(original));
}

TEST_F(SizesRowTest, WithNoSizeChosenThePreviewPlaysTheDesktopsSizeAndTheListTheFirst)
{
    // The old value is saved, and isNull() tells an unset variable from an empty one, so the
    // variable is restored exactly after ChooseSize has read it.
    const QByteArray before = qgetenv("XCURSOR_SIZE");
    qputenv("XCURSOR_SIZE", "64");
    ChooseSize(session(), -1); // nothing chosen: the window shows it afresh
    if (before.isNull())
        qunsetenv("XCURSOR_SIZE");
    else
        qputenv("XCURSOR_SIZE", before);
    // With no size chosen, the preview plays the 64 set in XCURSOR_SIZE, while the frame list and
    // the chooser fall back to the first size.
    EXPECT_EQ(window.window.preview()->Player().StepPicture(0).Width(), 64);
    EXPECT_EQ(window.window.framesPage()->list()->iconSize(), QSize(32, 32));
    EXPECT_EQ(page()->sizeChooser()->currentText(), "32x32");
}

} // namespace
} // namespace quillaby::ui
