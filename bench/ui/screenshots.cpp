// Takes a picture of every page of the main window at its first size, offscreen, so the next
// engineer sees what the program looks like without starting it: screenshots OUT_DIR [FILE.ani]
#include "../../tests/ui/test_window.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/cursor_browser.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/pages/export_page.h"
#include "ui/tool/add_frames_tab.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/resize_tab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

    using namespace quillaby;
    using namespace quillaby::ui;
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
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
        window.exportPage()->SetFormat(ExportFormat::Xcursor);
        take("export-xcursor");
        window.exportPage()->SetFormat(ExportFormat::AnimatedGif);
    }
    window.ShowGlobalOptions();
    take("options");

    // The windows beside the main one, each at its first size.
    const auto grab = [&](QWidget& widget, const QString& name) {
        widget.show();
        QApplication::processEvents();
        const QString path = out.filePath(name + ".png");
        widget.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    if (window.session().Loaded()) {
        const TKExIcon& first = window.session().Document().StepFrame(0);
        FrameToolDialog tool(nullptr);
        tool.addFramesTab()->Fill(window.session().Document().StepCount());
        tool.colorsTab()->SetFrame(first, clFuchsia);
        tool.resizeTab()->SetFrame(first, clFuchsia, "32x32", ResizeOption::Stretch);
        window.frameEditor().SetFrame(first);
        const EditFrameView steps{"Editing frame 1 of 2", true, false};
        tool.editFrameTab()->SetEditor(&window.frameEditor(), &window.prompts(), &steps);
        const std::pair<int, const char*> tabs[] = {{kAddFramesTab, "tool-add-frames"},
                                                    {kEditFrameTab, "tool-edit-frame"},
                                                    {kColorsTab, "tool-colors"},
                                                    {kResizeTab, "tool-resize"},
                                                    {kOperationTab, "tool-operation"}};
        for (const auto& tab : tabs) {
            tool.ShowTab(tab.first);
            grab(tool, tab.second);
        }
        tool.hide();

        CursorBrowser browser(nullptr, {});
        const QString cursor = QString::fromLocal8Bit(argv[2]);
        browser.SetFolder(QFileInfo(cursor).absolutePath());
        browser.SelectItem(cursor);
        // The folder is listed and sorted on another thread.
        QElapsedTimer listing;
        listing.start();
        while (listing.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        grab(browser, "browser");
        browser.hide();
    }
    AboutBox about("https://quillaby.example.org/");
    grab(about, "about");
    ShowHelpTopic(nullptr, 1019);
    grab(*HelpWindow::Instance(), "help");
    delete HelpWindow::Instance(false);
    return 0;
}
