// Quillaby 2, the desktop program.
#include "app/preferences.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillaby 2");
    QApplication::setApplicationVersion("2.0.0");
    // Wayland compositors find the window's icon and launcher through the desktop file's name.
    QGuiApplication::setDesktopFileName("org.quillaby.Quillaby");
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/quillaby-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    quillaby::Preferences preferences(quillaby::Preferences::ChooseFile(
        QApplication::applicationDirPath().toStdString(), quillaby::Preferences::UserDataFolder()));
    quillaby::ui::QtPrompts prompts;
    quillaby::Application app(prompts, &preferences);
    quillaby::ui::MainWindow window(app, prompts);
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString first = arguments.at(1);
        // Opened once the window shows, so a long conversion paints its progress.
        QTimer::singleShot(0, &window, [&window, first] { window.OpenExistingFile(first); });
    }
    return application.exec();
}
