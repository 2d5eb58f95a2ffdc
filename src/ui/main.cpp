// Quillaby 2, the desktop program.
#include "app/preferences.h"
#include "app/web_links.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Given(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

// Qt aborts with a core dump when it finds no screen; the user deserves one line saying what to do.
bool HasDisplay(int argc, char** argv)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return Given(argc, argv, "-platform") || Given(argc, argv, "--platform");
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before Qt starts, so they work on a machine without a screen.
    if (Given(argc, argv, "--version")) {
        std::printf("quillaby %s\n", quillaby::kVersionText);
        return 0;
    }
    if (Given(argc, argv, "--help") || Given(argc, argv, "-h")) {
        std::printf("usage: quillaby [FILE]\n\n"
                    "Opens the Quillaby 2 window, and FILE in it.\n"
                    "  --help     this text\n"
                    "  --version  the program's version\n"
                    "Without a display, quillaby-cli converts and edits files.\n");
        return 0;
    }
#ifdef Q_OS_LINUX
    if (!HasDisplay(argc, argv)) {
        std::fprintf(stderr, "quillaby: no display: set DISPLAY or WAYLAND_DISPLAY (or "
                             "QT_QPA_PLATFORM=offscreen), or use quillaby-cli\n");
        return 1;
    }
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillaby 2");
    QApplication::setApplicationVersion(quillaby::kVersionText);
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
