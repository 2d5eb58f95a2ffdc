// The Frames page over a real session: the items, the keys, the swap by dropping, the selection
// after each refresh, and the page in the main window.
#include "ui/pages/frames_page.h"

#include "app/preview_player.h"
#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/main/main_window.h"
#include "ui/widgets/frame_list_model.h"
#include "ui/widgets/frame_list_view.h"
#include "ui/widgets/preview_widget.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillaby::ui {
namespace {

// Five steps over three pictures (0 1 2 0 1); step i lasts 10 + i jiffies, which is how the
// tests tell the steps apart after they moved.
class FramesPageTest : public ::testing::Test, private ChangeListener
{
protected:
    // The session and the page share one document, and the page reads it through the listener set
    // below. Every test first needs a five-step file opened and the page shown, active and
    // focused, because the key clicks go to the list and only reach it in an active window.
    void SetUp() override
    {
        test::WriteCursor(folder / "five.ani", {0, 1, 2, 0, 1});
        // The listener is set before the file opens, so the change the open reports already
        // reaches DocumentChanged and the page has its five items before any test looks.
        session.SetListener(this);
        ASSERT_TRUE(session.OpenNamedFile(folder / "five.ani")) << prompts.lastError;
        page.resize(600, 400);
        page.show();
        page.activateWindow();
        // Without an active window, QTest key clicks on the list would not be delivered as
        // shortcuts, and the Delete and Ctrl+A tests would see nothing happen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        list()->setFocus();
    }

    // What the main window does on every change of the document.
    void DocumentChanged(const ChangeNotice& notice) override
    {
        // A notice that carries no document is ignored. Any other notice rebuilds both the preview
        // player and the page from the session's current document, so selection and undo are
        // tested through the same refresh path each time.
        if (!notice.document)
            return;
        player.Build(session.Document());
        page.Rebuild();
    }

    FrameListView* list() { return page.list(); }
    // Which original step each step now is.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (int i = 0; i < session.Document().StepCount(); ++i)
            order.push_back(static_cast<int>(session.Document().StepRate(i)) - 10);
        return order;
    }

    test::TemporaryFolder folder;
    test::RecordingPrompts prompts;
    // Errors from opening land in prompts.lastError, which the open assertion in SetUp prints.
    DocumentSession session{prompts};
    ProgramOptions options;
    FrameEditor editor{prompts, options};
    PreviewPlayer player;
    // Members are built in declaration order, so the page comes last: it is constructed with
    // references to the session, prompts, options, editor and player, which must already exist. It
    // is also destroyed first.
    FramesPage page{session, prompts, options, editor, player};
};

TEST_F(FramesPageTest, ShowsOneItemPerStepWithItsCaptionAndPicture)
{
    // The picture count is three while the list shows five rows, so the model lists steps, not
    // pictures.
    ASSERT_EQ(session.Document().FrameCount(), 3);
    FrameListModel* model = page.listModel();
    ASSERT_EQ(model->rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const QModelIndex index = model->index(i);
        // Row i reads "Frame i+1" over "Length: 10+i". For example, row 2 gives "Frame 3\nLength:
        // 12".
        EXPECT_EQ(index.data().toString(), QString("Frame %1\nLength: %2").arg(i + 1).arg(10 + i));
        EXPECT_FALSE(qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).isNull());
        // Items are never renamed in place; the flags leave out ItemIsEditable for each row.
        EXPECT_FALSE(model->flags(index) & Qt::ItemIsEditable);
    }
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list()->viewMode(), QListView::IconMode);
    // Each link group label must carry an accessible name, so none is left unnamed.
    for (QLabel* links : page.linkGroups())
        EXPECT_FALSE(links->accessibleName().isEmpty());
}

TEST_F(FramesPageTest, EditIsTheMenusDefaultAndWhatADoubleClickDoes)
{
    // BuildContextMenu hands the menu to the caller, and the unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<QMenu> menu(page.BuildContextMenu());
    QStringList texts;
    // Separators are recorded as "-" so the check covers the grouping as well as the order of the
    // entries.
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(texts,
              QStringList({"Edit frame", "Draw frame", "Select Al&l", "-", "Add frame...",
                           "Delete frame(s)", "Reverse Frame(s)", "-", "Move Frame Up",
                           "Move Frame Down", "-", "Import image(s)...", "Export frame as..."}));
    ASSERT_TRUE(menu->defaultAction());
    EXPECT_EQ(menu->defaultAction()->text(), "Edit frame");

    const QPoint third = list()->visualRect(page.listModel()->index(2)).center();
    // The single click selects the third item first, so the double click that follows edits that
    // item.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    ASSERT_FALSE(prompts.editViews.empty());
    // The caption counts from one and names the step count, so row index 2 of five steps reads
    // "frame 3 of 5".
    EXPECT_EQ(prompts.editViews.back().caption, "Editing frame 3 of 5");
}

TEST_F(FramesPageTest, DelAsksAndRemovesTheSelectedStepsButNeverAllOfThem)
{
    // Steps 1 and 3 are selected, and the confirmation uses the default answer of the recording
    // prompts.
    page.Select({1, 3});
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(prompts.lastQuestion, "Are you sure you want to remove the 2 selected frame(s)?");
    // Removing steps 1 and 3 leaves steps 0, 2 and 4, and the list shrinks to match.
    EXPECT_EQ(Order(), std::vector<int>({0, 2, 4}));
    EXPECT_EQ(page.listModel()->rowCount(), 3);

    // Ctrl+A selects the three remaining steps. Deleting them all is refused with a message
    // instead of a question, and the order stays unchanged.
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page.Selection(), StepSelection({0, 1, 2}));
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(prompts.lastMessage,
              "The animated cursor must always contain one frame at least. Unable to continue.");
    EXPECT_EQ(Order(), std::vector<int>({0, 2, 4}));

    // With the question answered No, deleting a single step removes nothing.
    prompts.confirmAnswer = false;
    page.Select({0});
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(Order(), std::vector<int>({0, 2, 4}));
}

TEST_F(FramesPageTest, DroppingItemOneOnItemFourSwapsThem)
{
    page.Select({0});
    const QModelIndex target = page.listModel()->index(3);
    // The model's own drag payload for item 0, the same data a drag started on the list would
    // carry.
    std::unique_ptr<QMimeData> data(page.listModel()->mimeData({page.listModel()->index(0)}));
    QDropEvent drop(QPointF(list()->visualRect(target).center()), Qt::MoveAction, data.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(list()->visualRect(target).center(), Qt::MoveAction, data.get(),
                          Qt::LeftButton, Qt::NoModifier);
    // The enter event is sent first and must be accepted, as it would be during a real drag,
    // before the drop is delivered.
    QApplication::sendEvent(list()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(list()->viewport(), &drop);
    // Item 0 dropped on item 3 swaps the two steps: rates 13, 11, 12, 10, 14 give {3, 1, 2, 0, 4}.
    // The row count stays at 5, so nothing was inserted or taken out.
    EXPECT_EQ(Order(), std::vector<int>({3, 1, 2, 0, 4}));
    EXPECT_EQ(page.listModel()->rowCount(), 5);

    // Onto the item itself or onto empty space: nothing.
    QDropEvent onItself(QPointF(list()->visualRect(page.listModel()->index(0)).center()),
                        Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // A drop on the dragged item's own row is ignored.
    QApplication::sendEvent(list()->viewport(), &onItself);
    QDropEvent outside(QPointF(590, 390), Qt::MoveAction, data.get(), Qt::LeftButton,
                       Qt::NoModifier);
    // The point (590, 390) lies inside the 600 by 400 page but past the items, so it hits empty
    // space.
    QApplication::sendEvent(list()->viewport(), &outside);
    // Files from elsewhere are the window's to open, not a swap.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder / "five.ani"))});
    QDropEvent fileDrop(QPointF(list()->visualRect(target).center()), Qt::CopyAction, &files,
                        Qt::LeftButton, Qt::NoModifier);
    // A dropped file URL, even one onto an item, reorders nothing.
    QApplication::sendEvent(list()->viewport(), &fileDrop);
    EXPECT_EQ(Order(), std::vector<int>({3, 1, 2, 0, 4}));
    // Of the four drops, only the swap made an undo step; the three ignored drops recorded none.
    EXPECT_EQ(session.UndoCount(), 1u);

    // A drag that ends nowhere leaves every item in place (Qt's own move would take it out).
    const QPoint start = list()->visualRect(page.listModel()->index(1)).center();
    // A real mouse drag on item 1, ending 40 pixels down and right, away from any drop target.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    const QPointF moved = start + QPoint(40, 40);
    QMouseEvent move(QEvent::MouseMove, moved, list()->viewport()->mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &move); // the view gets ready to drag
    QApplication::sendEvent(list()->viewport(), &move); // and starts it
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 40));
    // The rows and the order are untouched by the drag.
    EXPECT_EQ(page.listModel()->rowCount(), 5);
    EXPECT_EQ(Order(), std::vector<int>({3, 1, 2, 0, 4}));
}

TEST_F(FramesPageTest, SelectAllThenReverseReversesTheWholeRun)
{
    // Ctrl+A selects all five steps, which is one continuous run.
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    // RunLink runs the page's action named by the anchor string.
    page.RunLink("reve");
    // The whole run is reversed. Afterwards the selection is the single step 0, not the whole run.
    EXPECT_EQ(Order(), std::vector<int>({4, 3, 2, 1, 0}));
    EXPECT_EQ(page.Selection(), StepSelection({0}));

    // Steps 1, 2 and 4 leave a gap at 3, so the reverse is refused with a warning and the order is
    // unchanged.
    page.Select({1, 2, 4});
    page.RunLink("reve");
    EXPECT_EQ(prompts.lastWarning,
              "Frames must be selected continuously in order to apply this operation.");
    EXPECT_EQ(Order(), std::vector<int>({4, 3, 2, 1, 0}));
}

TEST_F(FramesPageTest, TheSelectionComesBackAfterEveryRefresh)
{
    page.Select({2, 3});
    // "7" is the answer to the length prompt.
    prompts.inputAnswer = "7";
    page.RunLink("len");
    // Step 2 takes the new length 7 while step 0 keeps its 10. After the refresh only step 2 is
    // selected.
    EXPECT_EQ(session.Document().StepRate(2), 7u);
    EXPECT_EQ(session.Document().StepRate(0), 10u);
    EXPECT_EQ(page.Selection(), StepSelection({2}));

    page.Select({4});
    // Moving the last step down does nothing. Moving it up carries it to row 3, and the selection
    // follows it there.
    page.RunLink("movedown"); // the last step stays where it is
    page.RunLink("moveup");
    EXPECT_EQ(page.Selection(), StepSelection({3}));

    page.Select({4});
    page.RunLink("del");
    // Deleting row 4 of five leaves four rows. The old selection index no longer exists, so it
    // falls to the new last row, 3.
    EXPECT_EQ(page.listModel()->rowCount(), 4);
    EXPECT_EQ(page.Selection(), StepSelection({3})) << "the last item when the list got shorter";

    // The undo reports a change, which rebuilds the page through DocumentChanged. The row comes
    // back, and the selection stays on row 3 instead of returning to 4.
    session.Undo();
    EXPECT_EQ(page.listModel()->rowCount(), 5);
    EXPECT_EQ(page.Selection(), StepSelection({3}));
}

TEST_F(FramesPageTest, MissingSelectionsAreStatusWarningsThatOpenNothing)
{
    // An empty list clears the selection, so every action below has nothing to act on.
    page.Select({});
    const struct
    {
        const char* anchor;
        const char* warning;
    } cases[] = {
        {"export", "Please first select the frame to export."},
        {"edit", "Please first select a frame to edit."},
        {"del", "Please first select the frame(s) to remove."},
        {"moveup", "Please first select the frame to move."},
        {"op", "Please first select the frame(s) you would like to modify."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        // The warning is cleared first so that a warning left by the previous case cannot satisfy
        // this one.
        prompts.lastWarning.clear();
        page.RunLink(c.anchor);
        EXPECT_EQ(prompts.lastWarning, c.warning);
    }
    // No save dialog, no question and no undo step: each missing selection stopped its action
    // before anything was opened or changed.
    EXPECT_FALSE(prompts.saveDialogShown);
    EXPECT_TRUE(prompts.lastQuestion.empty());
    EXPECT_EQ(session.UndoCount(), 0u);
}

TEST(FramesPageInWindow, IsPageOneAndFollowsTheWindowsRefresh)
{
    test::TemporaryFolder folder;
    test::WriteCursor(folder / "three.ani", {0, 1, 2});
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(folder / "three.ani")));
    QPushButton* item = nullptr;
    // The window's buttons are searched by caption; if more than one matched, the last would win.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == "Edit Cursor Frames")
            item = button;
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    item->click();
    // Clicking the side item switches the window to the frames page.
    EXPECT_EQ(window.CurrentPage(), kFramesPage);
    FramesPage* page = window.framesPage();
    EXPECT_EQ(page->listModel()->rowCount(), 3);
    page->Select({1});
    // Step 1 has rate 11, so after moving it up the document's first step has rate 11 and stays
    // selected at row 0.
    page->RunLink("moveup");
    EXPECT_EQ(window.session().Document().StepRate(0), 11u);
    EXPECT_EQ(page->Selection(), StepSelection({0}));
    // The preview player also holds three steps, so the window refreshed the player as well as the
    // page.
    EXPECT_EQ(window.preview()->Player().StepCount(), 3);

    // A file dropped on the list goes on to the window, which opens it.
    test::WriteCursor(folder / "two.ani", {5, 6});
    // The moved step left the document changed, so opening another file asks about saving; Discard
    // lets the open go ahead.
    windowParts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder / "two.ani"))});
    QWidget* viewport = page->list()->viewport();
    QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(viewport->rect().center()), Qt::CopyAction, &files, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Two steps means the window opened two.ani in place of the edited file.
    EXPECT_EQ(window.session().Document().StepCount(), 2);
}

// Every line of every caption fits its item as the list lays it out, from the first show on: for
// lengths of one to seven digits, a small and a large picture, and a desktop theme that gives item
// views a larger font than the rest of the window.
TEST(FramesPageInWindow, NoCaptionIsElided)
{
    // The item-view font is saved here and restored at the end, so later tests do not inherit the
    // larger font.
    const QFont original = QApplication::font("QAbstractItemView");
    // A value of 0 leaves the theme's font as it is; 16 makes the item views' font larger than the
    // application's.
    for (const int itemViewPoints : {0, 16}) {
        if (itemViewPoints > 0) {
            QFont larger = QApplication::font();
            larger.setPointSize(itemViewPoints);
            // Setting a font under the class name "QAbstractItemView" applies it only to item
            // views and their subclasses, such as the frame list.
            QApplication::setFont(larger, "QAbstractItemView");
        }
        test::TemporaryFolder folder;
        TestWindow windowParts;
        MainWindow& window = windowParts.window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        windowParts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
        for (const int side : {32, 96}) {
            const std::string path = folder / ("lengths" + std::to_string(side) + ".ani");
            // Seven steps over three pictures, with lengths of 1 to 1234567 so the captions hold
            // one to seven digits. The pictures are side pixels square.
            test::WriteCursor(
                path, {{0, 1, 2, 0, 1, 2, 0}, {1, 10, 100, 1000, 10000, 99999, 1234567}, side});
            ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(path)));
            window.ShowPage(kFramesPage);
            // The list is measured right after its first show, once pending layout events have
            // run, and not after any later resize.
            QApplication::processEvents();
            FrameListView* list = window.framesPage()->list();
            const QFontMetrics metrics(list->font());
            // The delegate keeps a margin on either side of the text.
            const int margin =
                list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const QRect item = list->visualRect(index);
                // Each caption line is measured on its own, because the item lays the lines out
                // one under another.
                for (const QString& line : index.data().toString().split('\n'))
                    EXPECT_LE(metrics.horizontalAdvance(line) + 2 * margin, item.width())
                        << itemViewPoints << "pt, " << side << "px: " << line.toStdString();
            }
        }
    }
    QApplication::setFont(original, "QAbstractItemView");
}

} // namespace
} // namespace quillaby::ui
