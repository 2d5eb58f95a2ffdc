#pragma once

#include "app/application.h"
#include "app/menu_commands.h"
#include "app/preferences.h"
#include "app/web_links.h"
#include "ui/qt_prompts.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QUrl;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace quillaby::ui {

class CursorTestRunner;
class CursorBrowser;
class JobRunner;
class ExportPage;
class FramesPage;
class OptionsPage;
class PreviewWidget;
class PropertiesPage;
class SideBar;
class ThemesPage;
enum class SideBarCommand;
class WelcomePage;

enum Page
{
    kPropertiesPage = 0,
    kFramesPage = 1,
    kWelcomePage = 2,
    kExportPage = 3,
    kOptionsPage = 4,
    kThemesPage = 5
};

// The main window: the side bar with its two sections and the preview, the title strip, the
// pages and the status bar, over the application it is given. It asks its questions through
// `prompts`, which the application asks through too, and follows the application's one change
// notification.
class MainWindow : public QMainWindow, private ChangeListener
{
    Q_OBJECT
public:
    MainWindow(Application& application, QtPrompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    Application& application() { return m_app; }
    DocumentSession& session() { return m_app.session(); }
    QtPrompts& prompts() { return m_prompts; }
    // The long work: one job at a time, with the gauge and Cancel on the status bar.
    JobRunner& jobs() { return *m_jobs; }

    // Opens the file when it exists, as the first argument, a drop or a recent entry do. A
    // file that is converted opens as a job: true then means the conversion started.
    bool OpenExistingFile(const QString& path);
    // Of the files dropped on the window only the first counts.
    void OpenDroppedFiles(const QList<QUrl>& urls);
    void ShowPage(int page);
    int CurrentPage() const;
    bool ToolsEnabled() const;
    bool PreviewShown() const;

    void ShowStatus(const std::string& text, bool warning = false);
    QString StatusText() const;
    // What the clear timer does when it fires (on the application's clock).
    void ExpireStatus();
    QTimer& statusTimer() { return m_statusTimer; }

    PropertiesPage* propertiesPage() const { return m_properties; }
    FramesPage* framesPage() const { return m_frames; }
    PreviewWidget* preview() const;
    WelcomePage* welcomePage() const { return m_welcome; }
    ExportPage* exportPage() const { return m_export; }
    OptionsPage* optionsPage() const { return m_optionsPage; }
    ThemesPage* themesPage() const { return m_themes; }
    // The Program Options page's settings: this run only, defaults at every start.
    ProgramOptions& programOptions() { return m_app.options(); }
    // The working frame the add-frames and export-frame commands share for the whole run.
    FrameEditor& frameEditor() { return m_app.frameEditor(); }
    // "Global Options": remembers the page on show and shows the options.
    void ShowGlobalOptions();
    CursorTestRunner& cursorTest() { return *m_cursorTest; }
    // F1: the topic of the focused control or its nearest parent, else that of the page shown.
    void ShowContextHelp();
    void OpenWebLink(WebLink link);
    void ShowAbout();
    QAction* undoAction() const { return MenuAction(MenuCommand::Undo); }
    QAction* redoAction() const { return MenuAction(MenuCommand::Redo); }
    // The menu bar's action for the command.
    QAction* MenuAction(MenuCommand command) const;
    void RunMenuCommand(MenuCommand command);

    // Asks Save / Discard / Cancel over unsaved changes; true when the work may go on.
    bool MayDiscardChanges(DiscardReason reason = DiscardReason::Opening);

    // Straight back to the document's file when it has one, else through the dialog.
    void Save();
    void SaveAs();
    // The Welcome page's browse button: the "Please wait" text, then, once the window has
    // painted it, the cursor browser, modal to the window.
    void BrowseCursors();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DocumentChanged(const ChangeNotice& notice) override;
    void RunSideBarCommand(SideBarCommand command);
    QWidget* BuildPages();
    void Refresh();
    void UpdateTitleAndActions();
    void BuildMenuBar();
    void UpdateMenu();
    void ChangeColors();
    void ResizeCursor();
    void RunFrameCommand(const QString& anchor);
    void OpenWithDialog();
    // GIF, AVI and strips: read and cut on a job, the Import Picture tab between the two.
    void StartConversion(const std::string& path, FileKind kind);
    // While a job runs, nothing that changes the document can start.
    void ShowWorking(bool busy);
    void NewCursor();
    void RestorePlacement();
    void SavePlacement();

    Application& m_app;
    QtPrompts& m_prompts;
    QTimer m_statusTimer;

    SideBar* m_sideBar = nullptr;
    QLabel* m_titleStrip = nullptr;
    QStackedWidget* m_pages = nullptr;
    PropertiesPage* m_properties = nullptr;
    FramesPage* m_frames = nullptr;
    WelcomePage* m_welcome = nullptr;
    ExportPage* m_export = nullptr;
    OptionsPage* m_optionsPage = nullptr;
    ThemesPage* m_themes = nullptr;
    int m_pageBeforeOptions = kWelcomePage;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_gauge = nullptr;
    JobRunner* m_jobs = nullptr;
    CursorTestRunner* m_cursorTest = nullptr;
    std::vector<std::pair<const MenuEntry*, QAction*>> m_menuActions;
    bool m_wasLoaded = false;
};

} // namespace quillaby::ui
