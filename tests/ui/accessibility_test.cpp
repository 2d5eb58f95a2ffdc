// Screen readers and tools read the program through Qt's accessibility: every control a user can
// reach with the keyboard must say what it is.
#include "test_window.h"
#include "ui/main/main_window.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby::ui {
namespace {

// The focusable widgets under `root` that expose no name.
QStringList Unnamed(QWidget* root)
{
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Parts Qt builds inside a named control (a spin box's edit) speak through that control.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(root) ||
            widget->objectName().startsWith("qt_"))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString("%1 in %2")
                           .arg(widget->metaObject()->className(),
                                widget->parentWidget()->metaObject()->className());
    }
    return unnamed;
}

TEST(Accessibility, EveryReachableControlOfEveryPageHasAName)
{
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    window.show();
    const std::filesystem::path cursor =
        std::filesystem::path(QUILLABY_CORPUS_DIR) / "ani" / "aero32-aero_working.ani";
    if (std::filesystem::exists(cursor))
        window.OpenExistingFile(QString::fromStdString(cursor.string()));
    for (int page : {kWelcomePage, kPropertiesPage, kFramesPage, kExportPage, kOptionsPage}) {
        window.ShowPage(page);
        QApplication::processEvents();
        EXPECT_EQ(Unnamed(&window).join(", ").toStdString(), "") << "page " << page;
    }
}

} // namespace
} // namespace quillaby::ui
