// The main window on the offscreen platform: what a user sees after start, after opening a file,
// and what the status bar, the hotspot picture, undo and the unsaved-changes question do.
#include "ui/main/main_window.h"

#include "app/cursor_test.h"
#include "ui/main/cursor_test_runner.h"
#include "ui/main/job_runner.h"

#include "app/frame_commands.h"
#include "app/picture_fit.h"
#include "app/properties_view.h"
#include "document/saved_document.h"
#include "export/xcursor_writer.h"
#include "support/documents.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/pages/export_page.h"
#include "ui/pages/frames_page.h"
#include "ui/pages/options_page.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/widgets/hotspot_picture.h"
#include "ui/widgets/named_color_box.h"
#include "ui/widgets/preview_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

QString CorpusCursor()
{
    // An empty string means the corpus file is absent, and the fixture then skips.
    const fs::path path = fs::path(QUILLABY_CORPUS_DIR) / "ani" / "aero32-aero_working.ani";
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

QString Plain(const std::string& text)
{
    // Label texts use \n. Converting \r\n lets them compare equal to the strings the formatting
    // functions return.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every MainWindowTest needs the corpus cursor, so all of them skip without it rather than
        // fail.
        cursor = CorpusCursor();
        if (cursor.isEmpty())
            GTEST_SKIP() << "the shared corpus is not beside this checkout";
    }
    QString cursor;
    TestWindow parts;
    // Declared after parts, because it is bound to parts.window when the fixture is constructed.
    MainWindow& window = parts.window;
};

TEST(MainWindowStart, StartsOnTheWelcomePageWithToolsDisabledAndNoPreview)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    EXPECT_EQ(window.CurrentPage(), kWelcomePage);
    EXPECT_FALSE(window.ToolsEnabled());
    EXPECT_FALSE(window.PreviewShown());
    // A failed open leaves the window where it was: still the welcome page, with nothing to undo.
    EXPECT_FALSE(window.OpenExistingFile("/nonexistent/walk.ani"));
    EXPECT_EQ(window.CurrentPage(), kWelcomePage);
    EXPECT_FALSE(window.undoAction()->isEnabled());
}

TEST_F(MainWindowTest, OpeningACursorShowsItsPropertiesAndPlaysIt)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor)) << window.prompts().onStatus.operator bool();
    EXPECT_EQ(window.CurrentPage(), kPropertiesPage);
    EXPECT_TRUE(window.ToolsEnabled());
    EXPECT_TRUE(window.PreviewShown());
    const TKAniCur& document = window.session().Document();
    const TKExIcon& first = document.StepFrame(0);
    PropertiesPage* page = window.propertiesPage();
    // The labels must show exactly what ColorFormatText and DimensionsText give for the first
    // step's frame.
    EXPECT_EQ(page->colorText()->text(), Plain(ColorFormatText(first.GetPixelFormat())));
    EXPECT_EQ(page->dimensionsText()->text(),
              Plain(DimensionsText(first.GetWidth(), first.GetHeight())));
    EXPECT_TRUE(
        page->infoText()->text().startsWith(QString("%1 frame(s)").arg(document.StepCount())));
    EXPECT_EQ(page->titleEdit()->text().toStdString(), document.Title);
    EXPECT_EQ(window.preview()->Player().StepCount(), document.StepCount());
}

TEST_F(MainWindowTest, DroppingSeveralFilesOpensOnlyTheFirst)
{
    // Only the first URL is opened. The ".b" copy and the missing file are never tried, so the
    // recent list holds exactly one entry.
    window.OpenDroppedFiles({QUrl::fromLocalFile(cursor), QUrl::fromLocalFile(cursor + ".b"),
                             QUrl::fromLocalFile("/nonexistent/c.ani")});
    EXPECT_EQ(window.application().recent().Entries().size(), 1u);
    EXPECT_TRUE(window.ToolsEnabled());
}

// Closes the message box the next command shows, keeping its text.
void CloseNextMessageBox(QStringList& texts)
{
    // A zero-delay timer fires on the next pass of an event loop, and the modal message box's own
    // loop provides that pass. If no message box is modal when it fires, nothing is recorded.
    QTimer::singleShot(0, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
}

TEST(MainWindowRecent, ListsWhatOpenedOrWasSavedByAbsolutePathAndDropsAFileThatIsGone)
{
    test::TemporaryFolder folder;
    test::WriteCursor(folder / "walk.ani", {0, 1});
    // The bytes are not a readable cursor, so the open fails with a message.
    std::ofstream(folder / "broken.ani") << "RIFX....ACON";
    TestWindow parts;
    MainWindow& window = parts.window;
    QStringList messages;

    const fs::path before = fs::current_path();
    // The working directory is changed so the file can be opened by a relative name. It is
    // restored before the first ASSERT, so a failure cannot leave the process inside the folder.
    fs::current_path(folder.Path());
    const QString here = QString::fromStdString(fs::current_path().string());
    EXPECT_TRUE(window.OpenExistingFile("walk.ani"));
    CloseNextMessageBox(messages);
    EXPECT_FALSE(window.OpenExistingFile("broken.ani"));
    fs::current_path(before);
    // Only the broken file shows a message. walk.ani opened quietly.
    EXPECT_EQ(messages.size(), 1) << "the failed open says why";
    ASSERT_TRUE(window.application().Run(
        [&] { window.session().SaveAnimatedCursor((folder / "saved.ani").string()); }));

    QMenu* recent = window.welcomePage()->recentMenu();
    QStringList listed;
    for (QAction* action : recent->actions())
        listed << action->text();
    // The newest entry is first and entries are numbered from 1. broken.ani is absent because a
    // failed open is not listed, and relative names appear as absolute paths.
    EXPECT_EQ(listed, QStringList({"1 " + here + "/saved.ani", "2 " + here + "/walk.ani"}));

    fs::remove(folder / "walk.ani");
    CloseNextMessageBox(messages);
    // Triggering the now-missing walk.ani entry shows a message instead of opening, and the entry
    // is dropped. saved.ani is renumbered as the only entry.
    recent->actions().at(1)->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], here + "/walk.ani no longer exists. It has been removed from the "
                                  "recently opened files.");
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().at(0)->text(), "1 " + here + "/saved.ani");
}

TEST(MainWindowStatus, TheTextGoesWithTheFirstTimerEvenAfterASecondMessage)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    qint64 now = 0;
    // An injected clock lets the test move time without waiting. ExpireStatus is then called
    // directly in place of the timer.
    windowParts.app.SetClock([&now] { return now; });
    window.ShowStatus("first");
    EXPECT_TRUE(window.statusTimer().isActive());
    EXPECT_EQ(window.statusTimer().interval(), 4000);
    now = 3000;
    window.ShowStatus("second");
    EXPECT_EQ(window.StatusText(), "second");
    now = 4000;
    window.ExpireStatus(); // what the timer does when it fires
    // The timer started by "first" at 0 expires at 4000. "second" is cleared after only 1000 ms
    // because its own 4000 ms are not counted.
    EXPECT_EQ(window.StatusText(), "");
}

TEST_F(MainWindowTest, AHotspotClickSetsTheEditsAndOnlyTheNextCommitStoresIt)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    // A shown window of fixed size gives the picture its layout, which PointOfPixel depends on.
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    const int storedX = window.session().Document().HotspotX();
    HotspotPicture* picture = window.propertiesPage()->picture();
    // Releasing the button on pixel (5, 7) fills the spin edits but leaves the document as it was.
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, picture->PointOfPixel(5, 7));
    EXPECT_EQ(window.propertiesPage()->hotspotX()->value(), 5);
    EXPECT_EQ(window.propertiesPage()->hotspotY()->value(), 7);
    EXPECT_EQ(window.session().Document().HotspotX(), storedX);
    // The next commit of any kind stores the pending hotspot along with its own change.
    SetFrameLengthText(window.session(), {}, "abc"); // a commit that changes nothing else
    EXPECT_EQ(window.session().Document().HotspotX(), 5);
    EXPECT_EQ(window.session().Document().HotspotY(), 7);
}

TEST_F(MainWindowTest, TheHotspotPictureZoomsRingsTheHotspotAndTakesArrowKeysAsOneEdit)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    HotspotPicture* picture = window.propertiesPage()->picture();
    const PictureFit fit = picture->Fit();
    ASSERT_FALSE(fit.Empty());
    const int side = window.session().Document().StepFrame(0).GetWidth();
    // The zoom is only checked when twice the frame side fits the box both ways. A 32-pixel
    // cursor, for example, needs a box of at least 64 by 64.
    if (side * 2 <= picture->width() && side * 2 <= picture->height()) {
        EXPECT_GE(fit.zoom, 2) << "the picture fills its box by a whole factor";
    }
    EXPECT_GE(fit.shown.left, 0);
    EXPECT_LE(fit.shown.right, picture->width());

    QSpinBox* x = window.propertiesPage()->hotspotX();
    QSpinBox* y = window.propertiesPage()->hotspotY();
    const int startX = x->value(), startY = y->value();
    x->setValue(5);
    y->setValue(7);
    // White just around the hotspot pixel, black around that: one of them shows on any colour.
    const QImage shot = picture->grab().toImage();
    const Rect square = picture->Fit().PixelRect(5, 7);
    // The ring is sampled halfway down the square. The checks treat left as the square's first
    // column and right as one past its last.
    const int middle = (square.top + square.bottom) / 2;
    EXPECT_EQ(shot.pixelColor(square.left - 1, middle), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(square.left - 2, middle), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(square.right, middle), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(square.right + 1, middle), QColor(Qt::black));

    QTest::keyClick(picture, Qt::Key_Right);
    QTest::keyClick(picture, Qt::Key_Down);
    QTest::keyClick(picture, Qt::Key_Down);
    EXPECT_EQ(x->value(), 6);
    // One Right and two Downs move (5, 7) to (6, 9).
    EXPECT_EQ(y->value(), 9);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(picture, Qt::Key_Left);
    // Ten Lefts from 6 would reach -4, but x stops at 0. y stays 9.
    EXPECT_EQ(x->value(), 0) << "the hotspot stays on the picture";
    EXPECT_EQ(window.session().editing.hotspotX, 0.0);
    EXPECT_EQ(window.session().editing.hotspotY, 9.0);
    // The moves are one hotspot edit, undone as one, like typing in the spin edits.
    EXPECT_EQ(window.undoAction()->text(), "&Undo Move hotspot");
    // All thirteen key moves are undone together, back to the values from before the edits.
    // Nothing else is left to undo.
    window.undoAction()->trigger();
    EXPECT_EQ(x->value(), startX);
    EXPECT_EQ(y->value(), startY);
    EXPECT_FALSE(window.undoAction()->isEnabled());
}

TEST_F(MainWindowTest, UndoAndRedoRestoreTheDocumentAndTheModifiedMarker)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    EXPECT_FALSE(window.isWindowModified());
    const int steps = window.session().Document().StepCount();
    ASSERT_GT(steps, 1);
    SetFrameLengthText(window.session(), {}, "3");
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.undoAction()->text(), "&Undo Set length");
    window.undoAction()->trigger();
    // Undo back to the state that was opened clears the modified marker. Redo sets it again along
    // with the length of 3.
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_TRUE(window.redoAction()->isEnabled());
    window.redoAction()->trigger();
    EXPECT_EQ(window.session().Document().StepRate(0), 3u);
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(MainWindowTest, TheUnsavedChangesQuestionsAnswers)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    SetFrameLengthText(window.session(), {}, "997");
    parts.prompts.saveChangesAnswer = SaveChangesAnswer::Cancel;
    // A Cancel answer refuses to discard. The second open is then refused too, and the length of
    // 997 survives.
    EXPECT_FALSE(window.MayDiscardChanges());
    EXPECT_FALSE(window.OpenExistingFile(cursor)) << "Cancel keeps the changed document";
    EXPECT_EQ(window.session().Document().StepRate(0), 997u);
    parts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
    EXPECT_TRUE(window.OpenExistingFile(cursor));
    // Discard lets the same file open again, which replaces the edited rate.
    EXPECT_NE(window.session().Document().StepRate(0), 997u);
}

TEST_F(MainWindowTest, TypingATitleKeepsAHotspotBeyondTheSpinEditsAndTheNextSaveProposesTheNewFile)
{
    const test::TemporaryFolder temporary;
    const fs::path& folder = temporary.Path();
    TKAniCur read;
    read.LoadFromFile(cursor.toStdString());
    const std::string original = (folder / "wide.ani").string();
    // The check below expects editing.hotspotX to stay 300, the value given to BuildSavedDocument,
    // even though the spin edits may not reach it.
    BuildSavedDocument(read, "", "", 300, 2)->SaveToFile(original);
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(original)));
    // A key typed into the title commits the editing copy, and that commit must not clamp the
    // hotspot.
    QTest::keyClicks(window.propertiesPage()->titleEdit(), "T");
    EXPECT_EQ(window.session().editing.hotspotX, 300);
    EXPECT_EQ(window.session().editing.title.back(), 'T');

    const std::string copy = (folder / "copy.ani").string();
    ASSERT_TRUE(window.application().Run([&] { window.session().SaveAnimatedCursor(copy); }));
    // After a save, the session's file name is the new file, so the next save proposes it.
    EXPECT_EQ(window.session().saveFileName, copy);
}

TEST_F(MainWindowTest, TheExportPageWritesAGifAndAnAviThatFfprobeReads)
{
    // ffprobe must be on the path. Without it the written files cannot be checked, so the test
    // skips.
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    window.ShowPage(kExportPage);
    ExportPage* page = window.exportPage();
    const test::TemporaryFolder temporary;
    const fs::path& folder = temporary.Path();
    const std::pair<ExportFormat, const char*> exports[] = {{ExportFormat::AnimatedGif, "out.gif"},
                                                            {ExportFormat::AviClip, "out.avi"}};
    for (const auto& [format, name] : exports) {
        // The combo box index is taken to be the ExportFormat value, so the box's order must match
        // the enum.
        page->formatBox()->setCurrentIndex(static_cast<int>(format));
        const std::string path = (folder / name).string();
        ASSERT_TRUE(page->Export(QString::fromStdString(path))) << name;
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
        EXPECT_TRUE(window.StatusText().startsWith("Successfully exported")) << name;
        // The path is quoted with single quotes for the shell. An exit code of 0 means ffprobe
        // read the file without error.
        EXPECT_EQ(std::system(("ffprobe -v error '" + path + "' >/dev/null 2>&1").c_str()), 0)
            << name;
    }
    // Every GIF may be drawn on the background (a cursor without transparent pixels is); an X
    // cursor keeps its alpha and has none.
    page->formatBox()->setCurrentIndex(0);
    EXPECT_TRUE(page->backgroundBox()->isEnabled());
    page->formatBox()->setCurrentIndex(static_cast<int>(ExportFormat::Xcursor));
    EXPECT_FALSE(page->backgroundBox()->isEnabled());
}

TEST_F(MainWindowTest, TheExportPageWritesTheXcursorSizesTypedAndRefusesAnythingElse)
{
    ASSERT_TRUE(window.OpenExistingFile(cursor));
    window.ShowPage(kExportPage);
    ExportPage* page = window.exportPage();
    EXPECT_FALSE(page->sizesEdit()->isVisibleTo(page)) << "GIF has no sizes";
    page->formatBox()->setCurrentIndex(static_cast<int>(ExportFormat::Xcursor));
    EXPECT_TRUE(page->sizesEdit()->isVisibleTo(page));
    const fs::path path = fs::temp_directory_path() / "quillaby-ui-xcursor-sizes";
    // A file left by an earlier run would otherwise satisfy or spoil the exists check below.
    fs::remove(path);

    // The empty item between the commas makes the whole list invalid.
    page->sizesEdit()->setText("32,,48");
    QString message;
    // The refusal shows a message box inside Export, and this zero-delay timer closes it from
    // within the box's loop.
    QTimer::singleShot(0, [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    EXPECT_FALSE(page->Export(QString::fromStdString(path.string())));
    EXPECT_EQ(message.toStdString(), quillaby::texts::kXcursorSizesError);
    EXPECT_FALSE(fs::exists(path)) << "nothing is written";

    // Spaces around items are accepted. The order does not matter, because the sizes are gathered
    // into a set.
    page->sizesEdit()->setText(" 48, 24 ");
    ASSERT_TRUE(page->Export(QString::fromStdString(path.string())));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
    std::set<std::uint32_t> sizes;
    for (const XcursorImage& image : ReadXcursorFile(path.string()).images)
        sizes.insert(image.nominalSize);
    // The file holds images of exactly the nominal sizes typed, no more.
    EXPECT_EQ(sizes, (std::set<std::uint32_t>{24, 48}));
    fs::remove(path);
}

TEST(MainWindowOptions, TheOptionsStartWithTheirDefaultsAndReturnToThePreviousPage)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    OptionsPage* page = window.optionsPage();
    window.ShowGlobalOptions();
    EXPECT_EQ(window.CurrentPage(), kOptionsPage);
    EXPECT_TRUE(page->builtInEditor()->isChecked());
    EXPECT_FALSE(page->editorPath()->isEnabled());
    EXPECT_FALSE(page->browseButton()->isEnabled());
    EXPECT_FALSE(page->pngBox()->isChecked());
    EXPECT_TRUE(page->askBox()->isChecked());

    // Choosing the path editor enables the command field. Edits reach programOptions at once, with
    // no OK step.
    page->pathEditor()->setChecked(true);
    EXPECT_TRUE(page->editorPath()->isEnabled());
    QTest::keyClicks(page->editorPath(), "paint %s");
    page->askBox()->setChecked(false);
    EXPECT_FALSE(window.programOptions().useBuiltInEditor);
    EXPECT_FALSE(window.programOptions().useDefaultEditor);
    EXPECT_EQ(window.programOptions().editorCommand, "paint %s");
    EXPECT_FALSE(window.programOptions().askResizeMethod);

    // Return goes back to the page shown before the options, here the welcome page.
    emit page->returnRequested();
    EXPECT_EQ(window.CurrentPage(), kWelcomePage);
    TestWindow nextParts;
    MainWindow& next = nextParts.window;
    // A second window built the same way starts from the defaults again, so the changed options
    // were not carried over.
    EXPECT_TRUE(next.programOptions().askResizeMethod) << "a new start has the defaults again";
}

TEST(MainWindowPlacement, SizeAndRecentFilesComeBackInTheNextWindow)
{
    const fs::path file = fs::temp_directory_path() / "quillaby-ui-prefs.xml";
    fs::remove(file);
    {
        Preferences preferences(file.string());
        TestWindow windowParts(&preferences);
        MainWindow& window = windowParts.window;
        window.resize(800, 600);
        window.application().recent().Add("/a/b.ani");
        window.close();
    }
    Preferences preferences(file.string());
    TestWindow againParts(&preferences);
    MainWindow& again = againParts.window;
    // The size and recent list written by the first window come back in the second.
    EXPECT_EQ(again.size(), QSize(800, 600));
    EXPECT_EQ(again.application().recent().Entries(), std::vector<std::string>{"/a/b.ani"});
    fs::remove(file);
}

TEST_F(MainWindowTest, F5StartsAndStopsTheCursorTest)
{
    window.show();
    window.activateWindow();
    // Key clicks only reach the window's shortcuts once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5); // before any document: nothing
    EXPECT_FALSE(window.cursorTest().Running());
    ASSERT_TRUE(window.OpenExistingFile(cursor));

    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_TRUE(window.cursorTest().Running());
    // While the test runs, the application pointer is overridden with the cursor's own bitmap.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    EXPECT_TRUE(window.cursorTest().durationTimer().isActive());
    EXPECT_EQ(window.cursorTest().durationTimer().interval(), 30000);
    // The temporary file is absent while the test is running.
    EXPECT_FALSE(fs::exists(window.cursorTest().test().TemporaryFile()));
    // The pointer follows the player: enough ticks to pass the first step change it.
    const QPixmap first = QApplication::overrideCursor()->pixmap();
    // At most 200 ticks, stopping early if the test ends. A changed cacheKey shows that a new
    // pixmap replaced the first one.
    for (int i = 0; i < 200 && window.cursorTest().test().Running(); ++i)
        window.cursorTest().Tick();
    EXPECT_NE(QApplication::overrideCursor()->pixmap().cacheKey(), first.cacheKey());

    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_FALSE(window.cursorTest().Running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Stopping removes the override and shows the ended text.
    EXPECT_EQ(window.StatusText().toStdString(), quillaby::texts::kCursorTestEnded);

    // Toggle starts the test again, so that TimeOut has a running test to end.
    window.cursorTest().Toggle();
    window.cursorTest().TimeOut(); // what the 30-second timer does
    EXPECT_FALSE(window.cursorTest().Running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The menu bar as a keyboard user meets it: the window shown and active, keys pressed on it.
class MainWindowMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the window is shown, so every test can open horse.ani.
        test::WriteCursor(horse, {0, 1, 2});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Matches the title with its '&', for example "&Edit". Returns nullptr when no menu has that
    // title.
    QMenu* Menu(const QString& title)
    {
        for (QAction* action : window.menuBar()->actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    }
    // What a save of the current document writes, written elsewhere.
    std::vector<std::uint8_t> ExpectedBytes()
    {
        const std::string path = folder.File("expected.ani");
        // WriteCopy writes the current document elsewhere. A save in place must produce these same
        // bytes.
        window.session().WriteCopy(path);
        return test::Slurp(path);
    }

    test::TemporaryFolder folder;
    // folder must stay declared above this line, since File is called on it during initialisation.
    const std::string horse = folder.File("horse.ani");
    TestWindow parts;
    MainWindow& window = parts.window;
};

TEST_F(MainWindowMenu, HoldsEverySideBarCommandAndUndoNamesTheLastCommand)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "F&rames", "&View", "&Help"}));
    // Every item of the side bar, under a name of its own in the menus.
    QStringList items;
    // findChildren also returns submenus, so their items count as well.
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            items << action->text().remove('&');
    for (const char* item :
         {"How to Use Quillaby", "Show the Animated Tutorial", "Visit Quillaby Homepage",
          "Global Options", "Check For Updates", "About Quillaby", "Cursor Properties",
          "Edit Cursor Frames", "Export to Another Format", "Save As...", "Open...", "Welcome Page",
          "Test Cursor"})
        EXPECT_TRUE(items.contains(item)) << item;

    QAction* undo = window.undoAction();
    ASSERT_TRUE(Menu("&Edit")->actions().contains(undo));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(window.MenuAction(MenuCommand::Save)->isEnabled()) << "nothing to save yet";
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(horse)));
    window.framesPage()->Select({0, 1, 2});
    // Reverse runs on the three selected frames and switches to the frames page.
    window.RunMenuCommand(MenuCommand::Reverse);
    EXPECT_EQ(window.CurrentPage(), kFramesPage);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo Reverse frames");
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z undoes the reverse. Its name moves to Redo, and Undo turns off.
    EXPECT_EQ(window.session().Document().StepRate(0), 10u);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(window.redoAction()->text(), "&Redo Reverse frames");

    // Commands on the selected frames follow the list's selection.
    QAction* remove = window.MenuAction(MenuCommand::RemoveFrames);
    EXPECT_TRUE(remove->isEnabled());
    window.framesPage()->Select({});
    // An empty selection disables commands that act on selected frames.
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(MainWindowMenu, CtrlSWritesANamedDocumentBackWithoutADialog)
{
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(horse)));
    SetFrameLengthText(window.session(), {}, "7");
    ASSERT_TRUE(window.isWindowModified());
    const auto expected = ExpectedBytes();

    // The document has a name, so Ctrl+S writes it in place with no dialog, and the bytes match
    // WriteCopy's.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(parts.prompts.saveDialogs, 0);
    EXPECT_EQ(test::Slurp(horse), expected);
    EXPECT_FALSE(window.isWindowModified());

    // Save As always asks, as the side bar's save does.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(parts.prompts.saveDialogs, 1);
}

TEST_F(MainWindowMenu, CtrlSAsksWhereANewCursorGoes)
{
    window.RunMenuCommand(MenuCommand::NewCursor);
    ASSERT_TRUE(window.session().Loaded());
    // A new cursor has no file yet, so Ctrl+S shows a dialog. Only after fileToSave is set does
    // the second Ctrl+S write.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(parts.prompts.saveDialogs, 1);
    const std::string chosen = folder.File("new.ani");
    parts.prompts.fileToSave = chosen;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(parts.prompts.saveDialogs, 2);
    EXPECT_EQ(test::Slurp(chosen), ExpectedBytes());
    // After the save, the window title starts with the chosen file's name.
    EXPECT_TRUE(window.windowTitle().startsWith("new.ani"));
}

// A cursor file opens with every size in the window, and Ctrl+S asks for an .ani instead of
// writing one over it.
TEST_F(MainWindowMenu, ACursorFileOpensWithEverySizeAndCtrlSAsksWhereItGoes)
{
    const std::string cur = folder.File("arrow.cur");
    // A 32 by 32 and a 48 by 48 image, encoded as a cursor file.
    const std::vector<std::uint8_t> bytes = test::SizedFrame(1, {32, 48}, pf32bit)->Encode();
    std::ofstream(cur, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(cur)));
    EXPECT_EQ(window.CurrentPage(), kPropertiesPage);
    EXPECT_EQ(window.session().Document().Sizes(), (std::vector<ImageSize>{{32, 32}, {48, 48}}));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(parts.prompts.saveDialogs, 1);
    // The dialog comes up instead of a write, so the .cur file keeps its bytes.
    EXPECT_EQ(test::Slurp(cur), bytes);
}

TEST_F(MainWindowMenu, TheCloseQuestionNamesTheFileAndSavesInPlace)
{
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(horse)));
    SetFrameLengthText(window.session(), {}, "7");
    parts.prompts.saveChangesAnswer = SaveChangesAnswer::Cancel;
    // Cancel keeps the window open. The one question asked names the file.
    EXPECT_FALSE(window.close());
    ASSERT_EQ(parts.prompts.saveChangesQuestions.size(), 1u);
    EXPECT_EQ(parts.prompts.saveChangesQuestions[0], "Save changes to horse.ani before closing?");

    const auto expected = ExpectedBytes();
    parts.prompts.saveChangesAnswer = SaveChangesAnswer::Save;
    // A Save answer writes horse.ani in place without a save dialog, then lets the window close.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(parts.prompts.saveDialogs, 0);
    EXPECT_EQ(test::Slurp(horse), expected);
}

} // namespace
} // namespace quillaby::ui
