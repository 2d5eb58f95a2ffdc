// The help window, F1, the web links of the side bar and the about box.
#include "test_window.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/pages/export_page.h"
#include "ui/pages/options_page.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/widgets/named_color_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

namespace quillaby::ui {
namespace {

// The help window lives for the whole run; hidden after each test, so it takes no later test's
// pointer or keys.
class Help : public ::testing::Test
{
protected:
    // Instance(false) can return null, so the hide runs only when an earlier call has created the
    // window.
    void TearDown() override
    {
        if (HelpWindow* help = HelpWindow::Instance(false))
            help->hide();
    }
};

// The search covers every push button in the window and returns the first whose text matches
// exactly, or null if none does.
QPushButton* SideItem(const MainWindow& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST_F(Help, EveryTopicHasATitledPageWhoseLinksLeadToOtherPages)
{
    // The pattern captures the topic number of each link of the form "N.html" in a page.
    static const QRegularExpression link("href=\"(\\d+)\\.html\"");
    // Topics 1003 through 1021 make 19 pages, which matches the contents count checked after the
    // loop.
    for (int topic = 1003; topic <= 1021; ++topic) {
        SCOPED_TRACE(topic);
        ASSERT_FALSE(HelpPageOf(topic).isEmpty());
        ShowHelpTopic(nullptr, topic);
        HelpWindow* help = HelpWindow::Instance(false);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->CurrentTopic(), topic);
        EXPECT_FALSE(help->CurrentTitle().isEmpty());
        // The contents list's current entry follows the shown topic and carries the same title.
        EXPECT_EQ(help->contents()->currentItem()->text(), help->CurrentTitle());

        // The page source is read from the application's Qt resources.
        QFile file(QString(":/help/%1.html").arg(topic));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Every numbered link in the page must lead to a topic that has a page of its own.
        for (auto match = link.globalMatch(html); match.hasNext();)
            EXPECT_FALSE(HelpPageOf(match.next().captured(1).toInt()).isEmpty())
                << html.toStdString();
    }
    EXPECT_EQ(HelpWindow::Instance(false)->contents()->count(), 19);
    // The numbers just below and above the range have no page, which fixes the range at exactly
    // 1003 to 1021.
    EXPECT_TRUE(HelpPageOf(1002).isEmpty());
    EXPECT_TRUE(HelpPageOf(1022).isEmpty());
}

TEST_F(Help, OneWindowServesEveryRequestAndWalksBackAndForward)
{
    ShowHelpTopic(nullptr, kHowToUseTopic);
    HelpWindow* help = HelpWindow::Instance(false);
    ShowHelpTopic(nullptr, kPropertiesTopic);
    // The second request reuses the same window instead of creating another.
    EXPECT_EQ(HelpWindow::Instance(false), help);
    // The browser's history holds both topics in the order they were shown.
    help->browser()->backward();
    EXPECT_EQ(help->CurrentTopic(), kHowToUseTopic);
    help->browser()->forward();
    EXPECT_EQ(help->CurrentTopic(), kPropertiesTopic);
    // Choosing from the contents shows that page.
    help->contents()->setCurrentRow(0);
    EXPECT_EQ(help->CurrentTopic(), kHowToUseTopic);
}

TEST_F(Help, HelpAskedFromAModalDialogStaysUsableAndOutlivesIt)
{
    ShowHelpTopic(nullptr, kHowToUseTopic);
    HelpWindow* help = HelpWindow::Instance(false);
    {
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        // Help asked for from a modal dialog is reparented to that dialog, so it stays usable
        // while the dialog blocks the rest of the application.
        ShowHelpTopic(&dialog, kImportTopic);
        EXPECT_EQ(help->parentWidget(), &dialog);
        EXPECT_EQ(help->CurrentTopic(), kImportTopic);
        // A click in the contents shows that page.
        QListWidget* contents = help->contents();
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, {},
                          contents->visualItemRect(contents->item(0)).center());
        EXPECT_EQ(help->CurrentTopic(), kHowToUseTopic);
        // The dialog is closed here and destroyed at the end of the block.
        dialog.done(QDialog::Rejected);
    }
    // The help window survives the dialog's destruction with no parent. It is still shown, and
    // still on the topic chosen inside it.
    ASSERT_EQ(HelpWindow::Instance(false), help);
    EXPECT_EQ(help->parentWidget(), nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentTopic(), kHowToUseTopic);
}

TEST_F(Help, F1ShowsTheTopicOfTheFocusedControlOrElseOfThePage)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    window.show();
    window.activateWindow();
    // F1 is sent as a key click, which needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.ShowGlobalOptions();
    window.optionsPage()->askBox()->setFocus();
    // F1 on the options page's ask box shows the options topic and opens the help window.
    QTest::keyClick(window.optionsPage()->askBox(), Qt::Key_F1);
    HelpWindow* help = HelpWindow::Instance(false);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CurrentTopic(), kOptionsTopic);
    EXPECT_TRUE(help->isVisible());

    const struct
    {
        int page;
        QWidget* focus;
        int topic;
    } cases[] = {
        {kWelcomePage, window.welcomePage()->newButton(), kStartingTopic},
        {kWelcomePage, window.welcomePage()->openButton(), kOpeningTopic},
        {kPropertiesPage, window.propertiesPage()->titleEdit(), kPropertiesTopic},
        {kExportPage, window.exportPage()->formatBox(), kExportTopic},
        {kExportPage, window.exportPage()->backgroundBox(), kStartingTopic},
        // The side bar has no topic: the page on show answers.
        {kExportPage, SideItem(window, "Global Options"), kExportTopic},
    };
    // The AVI clip always has a background.
    window.exportPage()->SetFormat(ExportFormat::AviClip);
    // For each case the page is shown and the control focused. The focus is asserted, since
    // otherwise context help would answer for some other widget.
    for (const auto& c : cases) {
        window.ShowPage(c.page);
        c.focus->setFocus();
        ASSERT_EQ(window.focusWidget(), c.focus) << c.focus->accessibleName().toStdString();
        window.ShowContextHelp();
        EXPECT_EQ(help->CurrentTopic(), c.topic) << c.focus->accessibleName().toStdString();
    }

    // The options page's "Edit Image" link tells about the image editor round trip.
    for (QLabel* label : window.optionsPage()->findChildren<QLabel*>())
        if (label->text().contains("editimg"))
            emit label->linkActivated("editimg");
    EXPECT_EQ(help->CurrentTopic(), kEditFrameTopic);
}

TEST_F(Help, TheSideBarOpensHelpAndTheThreeWebPages)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    for (const char* item :
         {"Show the Animated Tutorial", "Visit Quillaby Homepage", "Check For Updates"}) {
        QPushButton* button = SideItem(window, item);
        ASSERT_NE(button, nullptr) << item;
        EXPECT_TRUE(button->isEnabled()) << item;
        // The three web items hand their addresses to the prompts, which record them instead of
        // opening a browser.
        button->click();
    }
    QStringList opened;
    for (const std::string& address : windowParts.prompts.openedAddresses)
        opened << QString::fromStdString(address);
    ASSERT_EQ(opened.size(), 3);
    // The third address is the update check, with product and version in its query.
    EXPECT_TRUE(opened[2].endsWith("/check.aspx?prod=Quillaby&ver=20000"))
        << opened[2].toStdString();
    EXPECT_TRUE(opened[2].startsWith(QString(kDefaultWebHost) + "/"));
    // The first two items open different addresses.
    EXPECT_NE(opened[0], opened[1]);

    SideItem(window, "How to use Quillaby")->click();
    EXPECT_EQ(HelpWindow::Instance(false)->CurrentTopic(), kHowToUseTopic);
    EXPECT_TRUE(SideItem(window, "About Quillaby")->isEnabled());
}

TEST_F(Help, TheAboutBoxShowsTheVersionUnderItsBanner)
{
    AboutBox box("https://quillaby.example.org/");
    box.show();
    EXPECT_EQ(box.windowTitle(), "About Quillaby 2");
    EXPECT_EQ(box.versionText()->text(), "Version Reference: 2.0.0");
    // The box has a fixed size of 372 by 351.
    EXPECT_EQ(box.size(), QSize(372, 351));
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    const bool hasBanner = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        // The banner is the label holding a 370 by 75 pixmap.
        return label->pixmap().size() == QSize(370, 75);
    });
    EXPECT_TRUE(hasBanner);
    const bool hasContact = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        // The contact address passed to the constructor appears in one of the labels' text.
        return label->text().contains("https://quillaby.example.org/");
    });
    EXPECT_TRUE(hasContact);
}

TEST_F(Help, TheWelcomePageShowsItsPicture)
{
    WelcomePage page;
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        // The welcome picture is the label holding a 100 by 300 pixmap.
        return label->pixmap().size() == QSize(100, 300);
    }));
}

} // namespace
} // namespace quillaby::ui
