// Takes a picture of every page of the main window at its first size, offscreen, so the next
// engineer sees what the program looks like without starting it:
//   screenshots [--dark] OUT_DIR [FILE.ani]
// --dark paints everything with a dark palette; QT_SCALE_FACTOR=2 in the environment takes the
// pictures at scale 2.
#include "../../tests/ui/test_window.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/cursor_browser.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/dialogs/pixel_editor_dialog.h"
#include "ui/main/job_runner.h"
#include "ui/main/main_window.h"
#include "ui/pages/export_page.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/themes_page.h"
#include "ui/tool/add_frames_tab.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/import_picture_tab.h"
#include "ui/tool/resize_tab.h"
#include "ui/widgets/hotspot_picture.h"

#include "app/frame_drawing.h"
#include "imaging/drawing/canvas_frame.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "ui/image_conversion.h"
#include "ui/tool/operation_tab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// A dark theme as desktops ship them: light text on dark grey, a blue highlight.
QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
    dark.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x48));
    dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xff));
    dark.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8a, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return dark;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--dark") == 0) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(DarkPalette());
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots [--dark] OUT_DIR [FILE.ani]\n");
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
        // The hotspot picture with the focus, showing its focus ring.
        window.ShowPage(kPropertiesPage);
        window.activateWindow();
        window.propertiesPage()->picture()->setFocus();
        take("properties-focus");
        window.exportPage()->SetFormat(ExportFormat::Xcursor);
        take("export-xcursor");
        window.exportPage()->SetFormat(ExportFormat::AnimatedGif);
    }
    window.ShowGlobalOptions();
    take("options");

    // The Themes page over a scheme of corpus cursors beside the one given, named for their
    // roles: still and animated ones, of several sizes.
    window.ShowPage(kThemesPage);
    take("themes-empty");
    QTemporaryDir temporary;
    const QString scheme = temporary.filePath("Corpus");
    if (argc > 2 && temporary.isValid() && QDir().mkpath(scheme)) {
        const QDir corpus = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteDir();
        const std::pair<const char*, const char*> roles[] = {
            {"../cur/yaru-arrow.cur", "arrow.cur"},     {"emvaized-busy.ani", "busy.ani"},
            {"aero32-aero_working.ani", "working.ani"}, {"mheckert-Link.ani", "link.ani"},
            {"nixon-M-help.ani", "help.ani"},           {"nixon-M-text.ani", "text.ani"},
            {"../cur/emvaized-cross.cur", "cross.cur"}};
        for (const auto& [from, to] : roles)
            QFile::copy(corpus.filePath(from), QDir(scheme).filePath(to));
        if (window.themesPage()->OpenTheme(scheme.toStdString())) {
            while (window.jobs().Busy())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            window.themesPage()->ChooseRole(1);
            // A few ticks, so the animated roles show a later step than their first.
            for (int tick = 0; tick < 20; ++tick)
                window.themesPage()->Tick();
            take("themes");
        }
    }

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
        // The cursor itself as the picture to import: an animation, so every frame is offered.
        ImportModel import;
        PrepareImportSource(import, argv[2], first.GetPixelFormat(), first.GetHeight());
        import.OfferEveryFrame();
        tool.importTab()->SetModel(&import);
        tool.colorsTab()->SetFrame(first, clFuchsia);
        tool.resizeTab()->SetFrame(first, clFuchsia, "32x32", ResizeOption::Stretch);
        window.frameEditor().SetFrame(first);
        const EditFrameView steps{"Editing frame 1 of 2", true, false};
        tool.editFrameTab()->SetEditor(&window.frameEditor(), &window.prompts(), &steps);
        const std::pair<int, const char*> tabs[] = {
            {kAddFramesTab, "tool-add-frames"}, {kImportPictureTab, "tool-import-picture"},
            {kEditFrameTab, "tool-edit-frame"}, {kColorsTab, "tool-colors"},
            {kResizeTab, "tool-resize"},        {kOperationTab, "tool-operation"}};
        // The operation page as the operations menu opens it, with both pictures.
        Bitmap32 before;
        first.ToBitmap32(before);
        const QImage beforeImage = ToQImage(before);
        tool.operationTab()->SetPictures(beforeImage, beforeImage.mirrored(true, false));
        for (const auto& tab : tabs) {
            tool.ShowTab(tab.first);
            grab(tool, tab.second);
        }
        tool.hide();

        // The pixel editor on the first frame, with the onion skin of the frames around it.
        const drawing::Point hotspot{first.HotspotX, first.HotspotY};
        DrawFrameRequest drawing{drawing::PixelEditor(drawing::CanvasFromFrame(first), hotspot),
                                 steps, DrawingContextOf(window.session().Document(), 0, hotspot),
                                 &windowParts.app.options()};
        PixelEditorDialog editor(drawing, window.prompts(), drawing.options);
        grab(editor, "pixel-editor");
        editor.hide();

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
