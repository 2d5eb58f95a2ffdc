// The cursor browser over a temporary folder: what it lists, what the preview shows, what a
// damaged file does, and where the next browser starts after a cursor was opened.
#include "ui/dialogs/cursor_browser.h"

#include "app/preferences.h"
#include "support/documents.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/main/main_window.h"
#include "ui/pages/welcome_page.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>

namespace quillaby::ui {
namespace {

// Turns the std::string paths of the test folder into QStrings for the browser's Qt calls;
// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

class CursorBrowserTest : public ::testing::Test
{
protected:
    // Every test starts from the same folder: two readable cursors whose extensions differ in
    // case, a cut-short .ani, a text file the browser must not list, and two subfolders that it
    // must list.
    void SetUp() override
    {
        test::WriteCursor(folder / "walk.ani", {0, 1, 2}, 32, "Walk", "Ann");
        // A 16-pixel cursor with an upper-case extension, so the tests can check both the
        // extension match and a preview that resizes to a smaller frame.
        test::WriteCursor(folder / "BIG.ANI", {3, 4}, 16, "Big", "Bob");
        std::ofstream(folder / "damaged.ani") << "RIFF\x10\0\0\0ACONanih";
        std::ofstream(folder / "notes.txt") << "not a cursor";
        std::filesystem::create_directory(folder / "sub");
        std::filesystem::create_directory(folder / "settings");
    }

    // The names the list shows once the model has read the folder on its thread.
    QStringList Listed(CursorBrowser& browser)
    {
        // QFileSystemModel fills its rows on its own thread, so rowCount is polled for up to 5000
        // ms until at least four rows exist; the loop then reads whatever rows have arrived, and
        // the caller's comparison catches a list that is still short.
        QFileSystemModel* files = browser.files();
        const QModelIndex root = files->index(Q(folder.Path()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(root) >= 4; }, 5000));
        QStringList names;
        for (int row = 0; row < files->rowCount(root); ++row)
            names << files->index(row, 0, root).data().toString();
        return names;
    }

    // Created for each test and removed with it, so the browser's watcher and the stored
    // preferences never see another test's files.
    test::TemporaryFolder folder;
};

TEST_F(CursorBrowserTest, ListsFoldersAndAniFilesOnly)
{
    // No preferences and no open callback: this test only looks at listing and navigation.
    CursorBrowser browser(nullptr, {});
    EXPECT_EQ(browser.windowTitle(), "Browsing for animated cursors");
    browser.SetFolder(Q(folder.Path()));
    QStringList names = Listed(browser);
    // The model's order is not what is checked, so the names are sorted first; notes.txt is absent
    // because only folders and .ani files pass, whatever the case of the extension.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, QStringList({"BIG.ANI", "damaged.ani", "settings", "sub", "walk.ani"}));

    // Files coming later show up by themselves.
    test::WriteCursor(folder / "late.ani", {0});
    // Five entries plus late.ani gives the six rows waited for.
    QFileSystemModel* files = browser.files();
    const QModelIndex root = files->index(Q(folder.Path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(root) == 6; }, 5000));

    // The list and the folder box follow each other.
    browser.fileList()->setCurrentIndex(files->index(Q(folder / "sub")));
    // Return on a folder row enters it: both the browser's folder and the list's root move to sub.
    QTest::keyClick(browser.fileList(), Qt::Key_Return);
    EXPECT_EQ(browser.Folder(), Q(folder / "sub"));
    EXPECT_EQ(browser.fileList()->rootIndex(), files->index(Q(folder / "sub")));
    browser.folderTree()->setCurrentIndex(browser.folders()->index(Q(folder.Path())));
    // The folder box shows the folder tree as its drop-down view, so activation is emitted with
    // the tree's current row; the box then shows only the folder's own name, not the full path.
    emit browser.folderBox()->activated(browser.folderTree()->currentIndex().row());
    EXPECT_EQ(browser.folderBox()->currentText(),
              Q(std::filesystem::path(folder.Path()).filename().string()));
    EXPECT_EQ(browser.Folder(), Q(folder.Path()));
    // GoUp moves to the parent of the temporary folder, which stays the current folder for the
    // rest of the test.
    browser.GoUp();
    EXPECT_EQ(browser.Folder(), Q(std::filesystem::path(folder.Path()).parent_path().string()));

    // In the dropped-down tree a branch arrow opens the branch; it does not choose the folder.
    browser.show();
    browser.folderBox()->showPopup();
    QTreeView* tree = browser.folderTree();
    const QModelIndex own = browser.folders()->index(Q(folder.Path()));
    tree->scrollTo(own);
    const QRect row = tree->visualRect(own);
    const bool wasExpanded = tree->isExpanded(own);
    // A click 8 pixels left of the row's rectangle lands in the indentation where the branch arrow
    // is drawn.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() - 8, row.center().y()));
    EXPECT_NE(tree->isExpanded(own), wasExpanded);
    EXPECT_TRUE(tree->isVisible());
    // The folder is still the parent set by GoUp, so the arrow click chose nothing.
    EXPECT_EQ(browser.Folder(), Q(std::filesystem::path(folder.Path()).parent_path().string()));
}

TEST_F(CursorBrowserTest, PreviewsTitleAndAuthorAndEmptiesThePreviewForADamagedFile)
{
    CursorBrowser browser(nullptr, {});
    // Before any selection the information area holds the instruction text.
    EXPECT_EQ(browser.infoText()->text(),
              "First select an animated cursor file (.ani) in the list on the left side.");
    browser.SelectItem(Q(folder / "walk.ani"));
    EXPECT_EQ(browser.infoText()->text(), "Title: Walk\nAuthor: Ann");
    // The preview box takes the frame's 32 x 32 size from walk.ani.
    EXPECT_EQ(browser.previewBox()->size(), QSize(32, 32));
    EXPECT_TRUE(browser.problemText()->isHidden());
    EXPECT_TRUE(browser.timer().isActive());
    // 16 ms is close to one jiffy of 1/60 second, the unit of .ani step rates.
    EXPECT_EQ(browser.timer().interval(), 16);
    // Tick is called by hand instead of waiting on the timer, so the step reached does not depend
    // on real time.
    for (int tick = 0; tick < 10; ++tick) // step 0 lasts 10 jiffies: 9 ticks after a restart
        browser.Tick();
    EXPECT_EQ(browser.model().Player().Step(), 1);

    // A folder and a non-cursor file are both passed by, leaving walk.ani as the previewed file.
    browser.SelectItem(Q(folder / "sub"));
    browser.SelectItem(Q(folder / "notes.txt"));
    EXPECT_EQ(browser.model().PreviewedPath(), folder / "walk.ani") << "not cursors: ignored";

    // The damaged file shows nothing of the cursor before it, and says why where it would play.
    browser.SelectItem(Q(folder / "damaged.ani"));
    // The problem text starts with the file name, so the user can tell which file failed.
    EXPECT_TRUE(browser.problemText()->text().startsWith("damaged.ani cannot be read: "))
        << browser.problemText()->text().toStdString();
    EXPECT_FALSE(browser.problemText()->isHidden());
    // The player, the preview size, the timer and the information text are all cleared, so nothing
    // of walk.ani stays on screen, and FileToOpen holds no path.
    EXPECT_TRUE(browser.model().Player().Empty());
    EXPECT_EQ(browser.previewBox()->size(), QSize(0, 0));
    EXPECT_FALSE(browser.timer().isActive());
    EXPECT_EQ(browser.infoText()->text(), "");
    EXPECT_EQ(browser.model().FileToOpen(), std::nullopt);

    // A readable file after a damaged one hides the problem text again and resizes the preview to
    // 16 x 16.
    browser.SelectItem(Q(folder / "BIG.ANI"));
    EXPECT_EQ(browser.infoText()->text(), "Title: Big\nAuthor: Bob");
    EXPECT_EQ(browser.previewBox()->size(), QSize(16, 16));
    EXPECT_TRUE(browser.problemText()->isHidden());
}

TEST_F(CursorBrowserTest, OpeningACursorMakesTheNextBrowserStartInItsFolder)
{
    // The preferences file lives in the temporary folder, so it goes away with that folder.
    Preferences preferences(folder / "QuillabyPref.xml");
    QString opened;
    {
        // The callback records the path and returns true, which lets the browser close as
        // accepted.
        CursorBrowser browser(&preferences, [&opened](const QString& path) {
            opened = path;
            return true;
        });
        browser.OpenPreviewed(); // nothing previewed: nothing happens
        EXPECT_TRUE(opened.isEmpty());
        browser.SetFolder(Q(folder.Path()));
        // Waiting for the listing makes sure the model has indexes for the files activated below.
        Listed(browser);
        browser.SelectItem(Q(folder / "walk.ani"));
        // Double-clicking a damaged file opens neither it nor the cursor still playing.
        browser.SelectItem(Q(folder / "damaged.ani"));
        // damaged.ani is the current preview, so activating it opens nothing even though walk.ani
        // was playing just before.
        emit browser.fileList()->activated(browser.files()->index(Q(folder / "damaged.ani")));
        EXPECT_TRUE(opened.isEmpty());
        // Activating a readable cursor passes its path to the callback and ends the dialog with
        // Accepted.
        emit browser.fileList()->activated(browser.files()->index(Q(folder / "walk.ani")));
        EXPECT_EQ(opened, Q(folder / "walk.ani"));
        EXPECT_EQ(browser.result(), QDialog::Accepted);
    }
    // The browser was destroyed at the end of the block; a fresh Preferences read from the same
    // file shows that the opened cursor's folder was stored as the last visited path.
    Preferences restarted(folder / "QuillabyPref.xml");
    EXPECT_EQ(restarted.ValueOr(prefs::kBrowserWindow, prefs::kLastVisitedPath, ""), folder.Path());
    CursorBrowser again(&restarted, {});
    again.show();
    EXPECT_EQ(again.Folder(), Q(folder.Path()));

    // "&Close this window" keeps the placement only.
    again.SetFolder(Q(folder / "sub"));
    again.closeButton()->click();
    EXPECT_EQ(Preferences(folder / "QuillabyPref.xml")
                  .ValueOr(prefs::kBrowserWindow, prefs::kLastVisitedPath, ""),
              folder.Path());
    // Placement and preview width are checked on restarted, the object the browser was given,
    // because Close keeps those even though it keeps no folder.
    EXPECT_TRUE(restarted.Placement(prefs::kBrowserWindow).has_value());
    EXPECT_GE(restarted.IntValueOr(prefs::kBrowserWindow, prefs::kPreviewWidth, 0), 150);
}

TEST_F(CursorBrowserTest, TheStoredFolderCountsOnlyWhenItExistsAndIsAnotherOne)
{
    const std::string here = folder.Path();
    // Each case gives the stored folder, the folder now shown, and the expected start folder,
    // which is empty unless the stored folder exists and is a different folder.
    const struct
    {
        std::string stored;
        std::string shown;
        std::optional<std::string> start;
    } cases[] = {
        {"", here, std::nullopt},
        {folder / "gone", here, std::nullopt},
        {here, here + "/sub/..", std::nullopt},
        {folder / "sub", here, folder / "sub"},
    };
    // Empty and missing stored folders give none; here/sub/.. names the shown folder in another
    // spelling and also gives none, so the comparison goes by the folder and not by the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CursorBrowserModel::StartFolder(c.stored, c.shown), c.start);
    }
}

TEST(CursorBrowserInWindow, TheBrowseButtonSaysPleaseWaitUntilTheBrowserShows)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    // Clicking Browse first puts the waiting text in the status bar; the browser does not exist
    // yet.
    window.welcomePage()->browseButton()->click();
    // The browser comes once the window has painted the text.
    EXPECT_EQ(window.StatusText(),
              "Loading animated cursors in the last saved folder... Please wait...");
    EXPECT_EQ(window.findChild<CursorBrowser*>(), nullptr);
    CursorBrowser* browser = nullptr;
    // qWaitFor uses its default timeout of 5 s while the browser is created and shown.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        browser = window.findChild<CursorBrowser*>();
        return browser && browser->isVisible();
    }));
    // Once the browser is visible the status text is cleared and its timer stopped.
    EXPECT_EQ(window.StatusText(), "");
    EXPECT_FALSE(window.statusTimer().isActive());

    // An unreadable file raises no message box over the window; a box would be closed here.
    test::TemporaryFolder folder;
    std::ofstream(folder / "damaged.ani") << "RIFF\x10\0\0\0ACONanih";
    test::WriteCursor(folder / "walk.ani", {0, 1}, 32);
    browser->SetFolder(Q(folder.Path()));
    browser->SelectItem(Q(folder / "walk.ani"));
    int boxes = 0;
    // The zero-delay timer fires inside the event loop run by qWait; if a message box were the
    // active modal window it would be counted and closed, so a box cannot block the test.
    QTimer::singleShot(0, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->reject();
        }
    });
    browser->SelectItem(Q(folder / "damaged.ani"));
    QTest::qWait(20);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(browser->model().Player().Empty());
    EXPECT_TRUE(browser->problemText()->isVisible());
    // Rejecting closes the browser so the window can be torn down.
    browser->reject();
}

} // namespace
} // namespace quillaby::ui
