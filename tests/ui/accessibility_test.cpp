// Screen readers read the program through Qt's accessibility: a label is read as the text it
// shows, a value together with its caption, and every control the keyboard reaches says what it
// is. Each page and dialog is walked with a real document open.
#include "support/documents.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/cursor_browser.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/main/job_runner.h"
#include "ui/main/main_window.h"
#include "ui/pages/themes_page.h"
#include "ui/tool/frame_tool_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillaby::ui {
namespace {

QString Name(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).simplified() : QString();
}

// The text a person sees: markup and mnemonics gone, a trailing ellipsis or colon left out (a
// name may drop them).
QString Shown(QString text, bool rich)
{
    if (rich || Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text.replace("&&", QChar(1)).remove('&').replace(QChar(1), "&");
    text = text.simplified();
    for (const char* tail : {"...", ":"})
        if (text.endsWith(tail))
            text.chop(static_cast<int>(qstrlen(tail)));
    return text.trimmed();
}

QString Shown(QLabel* label)
{
    return Shown(label->text(), label->textFormat() == Qt::RichText);
}

bool Visible(QWidget* widget, QWidget* root)
{
    return widget == root || widget->isVisibleTo(root);
}

QString Where(QWidget* widget)
{
    return QString("%1 in %2")
        .arg(widget->metaObject()->className(),
             widget->parentWidget() ? widget->parentWidget()->metaObject()->className()
                                    : "nothing");
}

QLabel* FirstLabel(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return label;
    if (QLayout* layout = item->layout(); layout && layout->count() > 0)
        return qobject_cast<QLabel*>(layout->itemAt(0)->widget());
    return nullptr;
}

// Values shown beside their caption, as they sit on screen: a form row's caption and the label
// its field starts with, or a caption ending in a colon directly followed by a label in a row.
std::vector<std::pair<QLabel*, QLabel*>> CaptionedValues(QWidget* root)
{
    std::vector<std::pair<QLabel*, QLabel*>> pairs;
    for (QLayout* layout : root->findChildren<QLayout*>()) {
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* caption = form->itemAt(row, QFormLayout::LabelRole);
                auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
                QLabel* value = FirstLabel(form->itemAt(row, QFormLayout::FieldRole));
                // A field that starts with a caption of its own ("X:") holds no value label.
                if (label && value && !value->text().trimmed().endsWith(':'))
                    pairs.emplace_back(label, value);
            }
        } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            for (int i = 0; i + 1 < box->count(); ++i) {
                auto* caption = qobject_cast<QLabel*>(box->itemAt(i)->widget());
                auto* value = qobject_cast<QLabel*>(box->itemAt(i + 1)->widget());
                if (caption && value && caption->text().trimmed().endsWith(':') &&
                    !value->text().trimmed().endsWith(':'))
                    pairs.emplace_back(caption, value);
            }
        }
    }
    return pairs;
}

// What a screen reader would get wrong under `root`: a label or button not read as the text it
// shows, a value read without its caption, a control the keyboard reaches that has no name.
QStringList Problems(QWidget* root)
{
    QStringList problems;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!Visible(widget, root))
            continue;
        const QString name = Name(widget);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown = Shown(label);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = Shown(button->text(), false);
        // A text of dots alone says nothing; such a button has a name of its own.
        if (!shown.isEmpty() && !shown.contains(QRegularExpression("\\w")))
            shown.clear();
        if (!shown.isEmpty() && !name.contains(shown))
            problems
                << QString("%1 shows \"%2\" but is read as \"%3\"").arg(Where(widget), shown, name);
        // Parts Qt builds inside a named control (a spin box's edit) speak through that control.
        if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() &&
            !widget->objectName().startsWith("qt_") && name.isEmpty())
            problems << QString("%1 has no name").arg(Where(widget));
    }
    for (const auto& [caption, value] : CaptionedValues(root)) {
        if (!Visible(value, root) || Shown(value).isEmpty() || Shown(caption).isEmpty())
            continue;
        const QString expected = Shown(caption) + ": " + Shown(value);
        if (!Name(value).startsWith(expected))
            problems << QString("the value \"%1\" is read as \"%2\", not with its caption \"%3\"")
                            .arg(Shown(value), Name(value), Shown(caption));
    }
    return problems;
}

// Runs `act` on the modal window of the type once an exec() shows it, then closes it.
template <typename Window> void WhenModal(std::function<void(Window*)> act, int triesLeft = 50)
{
    QTimer::singleShot(0, [act, triesLeft] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ASSERT_GT(triesLeft, 0) << "no such modal window";
            WhenModal<Window>(act, triesLeft - 1);
            return;
        }
        act(window);
        window->reject();
    });
}

QPushButton* ButtonShowing(QWidget* root, const QString& text)
{
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

class Accessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::CursorRecipe recipe;
        recipe.pictures = {0, 1, 2};
        recipe.title = "Reader";
        recipe.author = "Tester";
        test::WriteCursor(folder.File("reader.ani"), recipe);
        window.show();
        ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(folder.File("reader.ani"))));
    }

    test::TemporaryFolder folder;
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
};

TEST_F(Accessibility, EveryPageReadsItsTextsValuesAndControls)
{
    for (int page :
         {kWelcomePage, kPropertiesPage, kFramesPage, kExportPage, kOptionsPage, kThemesPage}) {
        window.ShowPage(page);
        QApplication::processEvents();
        EXPECT_EQ(Problems(&window).join("\n").toStdString(), "") << "page " << page;
    }
    // The title strip is read as the page's title, and a value with its caption.
    window.ShowPage(kWelcomePage);
    QStringList names;
    for (QLabel* label : window.findChildren<QLabel*>())
        names << Name(label);
    EXPECT_TRUE(names.contains("Welcome to Quillaby")) << names.join(" | ").toStdString();
    window.ShowPage(kPropertiesPage);
    names.clear();
    for (QLabel* label : window.findChildren<QLabel*>())
        names << Name(label);
    EXPECT_TRUE(names.contains("Dimensions: Height: 32 - Width: 32"))
        << names.join(" | ").toStdString();
}

TEST_F(Accessibility, TheThemesPageReadsItsControlsWithATheme)
{
    test::CursorRecipe recipe;
    recipe.pictures = {0, 1};
    std::filesystem::create_directories(folder / "theme");
    test::WriteCursor(folder.File("theme/arrow.ani"), recipe);
    test::WriteCursor(folder.File("theme/busy.ani"), recipe);
    window.ShowPage(kThemesPage);
    ASSERT_TRUE(window.themesPage()->OpenTheme(folder.File("theme")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 30000));
    window.themesPage()->ChooseRole(0);
    QApplication::processEvents();
    EXPECT_EQ(Problems(window.themesPage()).join("\n").toStdString(), "");
    EXPECT_EQ(Name(window.themesPage()->roleList()).toStdString(), "Roles");
    EXPECT_EQ(Name(window.themesPage()->nameEdit()).toStdString(), "Theme name:");
}

TEST_F(Accessibility, TheToolDialogReadsEveryTab)
{
    // The colour and size tabs as the Properties page opens them, over the open document.
    window.ShowPage(kPropertiesPage);
    for (const char* text : {"C&hange...", "Resi&ze..."}) {
        QPushButton* button = ButtonShowing(&window, text);
        ASSERT_NE(button, nullptr) << text;
        bool seen = false;
        WhenModal<FrameToolDialog>([&seen, text](FrameToolDialog* dialog) {
            seen = true;
            EXPECT_EQ(Problems(dialog).join("\n").toStdString(), "") << text;
        });
        button->click();
        EXPECT_TRUE(seen) << text;
    }
    FrameToolDialog dialog(nullptr);
    dialog.show();
    for (int tab : {kAddFramesTab, kImportPictureTab, kEditFrameTab, kOperationTab}) {
        dialog.ShowTab(tab);
        QApplication::processEvents();
        EXPECT_EQ(Problems(&dialog).join("\n").toStdString(), "") << "tab " << tab;
    }
}

TEST_F(Accessibility, EveryOtherDialogReadsItsTextsAndControls)
{
    ResizeDialog resize;
    resize.SetSizes(64, 48, 32, 32);
    AboutBox about("https://quillaby.example.org");
    CursorBrowser browser(nullptr, {});
    browser.SetFolder(QString::fromStdString(folder.Path().string()));
    HelpWindow* help = HelpWindow::Instance();
    const std::pair<const char*, QWidget*> dialogs[] = {
        {"resize", &resize}, {"about", &about}, {"browser", &browser}, {"help", help}};
    for (const auto& [what, dialog] : dialogs) {
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(Problems(dialog).join("\n").toStdString(), "") << what;
        dialog->hide();
    }
}

} // namespace
} // namespace quillaby::ui
