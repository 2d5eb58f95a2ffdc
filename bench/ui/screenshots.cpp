// Takes a picture of every page of the main window at its first size, offscreen, so the next
// engineer sees what the program looks like without starting it: screenshots OUT_DIR [FILE.ani]
#include "ui/main/main_window.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots OUT_DIR [FILE.ani]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    using namespace quillaby::ui;
    MainWindow window(nullptr);
    window.show();
    const auto take = [&](const QString& name) {
        QApplication::processEvents();
        const QString path = out.filePath(name + ".png");
        window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    take("welcome");
    if (argc > 2 && window.OpenExistingFile(QString::fromLocal8Bit(argv[2]))) {
        const std::pair<int, const char*> pages[] = {
            {kPropertiesPage, "properties"}, {kFramesPage, "frames"}, {kExportPage, "export"}};
        for (const auto& page : pages) {
            window.ShowPage(page.first);
            take(page.second);
        }
    }
    window.ShowGlobalOptions();
    take("options");
    return 0;
}
