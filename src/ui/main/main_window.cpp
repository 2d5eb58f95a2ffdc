/*
 * Builds and drives the main window: a side bar, a stack of five pages under a title strip, a
 * status bar holding a message label, a progress gauge and a Cancel button, and a menu bar built
 * from the shared menu table. Commands from the menus, the side bar and the pages mostly go
 * through m_app.Run. Long work such as conversions and colour or size changes goes through the
 * JobRunner, whose busy signal disables the pages and tools and updates the menus. The window
 * listens to the application: each change notice updates the title and menus, and a document
 * change also refreshes the pages. Placement and export choices are read from preferences at start
 * and written back on close.
 */
#include "ui/main/main_window.h"

#include "app/document_jobs.h"
#include "app/export_page.h"
#include "app/frame_commands.h"
#include "app/sizes_row.h"
#include "app/web_links.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/cursor_browser.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/cursor_test_runner.h"
#include "ui/main/job_runner.h"
#include "ui/main/side_bar.h"
#include "ui/pages/export_page.h"
#include "ui/pages/frames_page.h"
#include "ui/pages/options_page.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/tool/document_changes.h"
#include "ui/widgets/frame_list_view.h"
#include "ui/widgets/preview_widget.h"
#include "ui/widgets/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

constexpr const char* kCaption = "Quillaby 2 - Animated Cursor Software";

// Indexed by each page's position in m_pages, in the order BuildPages adds them: properties,
// frames, welcome, export, options. Both arrays must keep that order.
const char* const kPageTitles[] = {"Animated Cursor Properties", "Edit Cursor Frames",
                                   "Welcome to Quillaby", "Export Cursor to Another Format",
                                   "Program Options"};
// F1 where the focused control has no topic of its own.
const int kPageTopics[] = {kPropertiesTopic, kFramesTopic, kStartingTopic, kExportTopic,
                           kOptionsTopic};

} // namespace

MainWindow::MainWindow(Application& application, QtPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), m_app(application), m_prompts(prompts)
{
    m_prompts.SetParent(this);
    setWindowTitle(kCaption);
    setAccessibleName("Quillaby 2");
    setAcceptDrops(true);
    setMinimumSize(690, 495);
    resize(685, 501);

    m_gauge = new QProgressBar;
    m_gauge->setFixedWidth(162);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    m_gauge->setAccessibleName("Progress");
    auto* cancelWork = new QPushButton("Cancel");
    // The runner's QObject parent is this window, and it owns the Esc shortcut. Its busyChanged
    // signal is how the window learns that a job started or ended.
    m_jobs = new JobRunner(*m_gauge, *cancelWork, m_prompts, *this);
    connect(m_jobs, &JobRunner::busyChanged, this, &MainWindow::ShowWorking);

    auto* splitter = new QSplitter(Qt::Horizontal);
    m_sideBar = new SideBar;
    connect(m_sideBar, &SideBar::commandRequested, this, &MainWindow::RunSideBarCommand);
    splitter->addWidget(m_sideBar);
    splitter->addWidget(BuildPages());
    splitter->setStretchFactor(1, 1);
    // These are the starting widths of the side bar and the pages. The stretch factor gives any
    // extra width to the pages.
    splitter->setSizes({201, 484});
    setCentralWidget(splitter);

    m_statusLabel = new QLabel;
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->addPermanentWidget(m_gauge);
    statusBar()->addPermanentWidget(cancelWork);
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, &MainWindow::ExpireStatus);

    m_prompts.Attach(m_app.preferences());
    // Model status text goes through ShowStatus, which also times its expiry. ShowStatus ignores
    // the warning flag.
    m_prompts.onStatus = [this](const std::string& text, bool warning) {
        ShowStatus(text, warning);
    };
    // Same rule as JobRunner::ShowProgress: a total of zero or less shows an empty bar over
    // 0..100, otherwise the bar shows done of total. For example, 3 of 12 fills a quarter of it.
    m_prompts.onProgress = [this](int done, int total) {
        m_gauge->setMaximum(total > 0 ? total : 100);
        m_gauge->setValue(total > 0 ? done : 0);
    };
    m_app.AddListener(this);
    // m_properties already exists here because BuildPages ran above, and the connect below needs
    // it.
    m_cursorTest = new CursorTestRunner(session(), m_prompts, this);
    connect(m_properties, &PropertiesPage::testCursorRequested, this,
            [this] { m_cursorTest->Toggle(); });

    BuildMenuBar();

    // RestorePlacement must come after BuildPages, since it sets the export page's format and
    // background. UpdateTitleAndActions must come after BuildMenuBar, since UpdateMenu walks
    // m_menuActions.
    ShowPage(kWelcomePage);
    RestorePlacement();
    UpdateTitleAndActions();
}

MainWindow::~MainWindow()
{
    // The listener is removed first, so no change notice reaches a window that is being torn down.
    m_app.RemoveListener(this);
    m_prompts.Detach();
}

void MainWindow::DocumentChanged(const ChangeNotice& notice)
{
    // Only a notice about the document rebuilds the pages. Every notice updates the title, the
    // menus and the recent list.
    if (notice.document)
        Refresh();
    UpdateTitleAndActions();
}

void MainWindow::RunSideBarCommand(SideBarCommand command)
{
    // The side bar's Save always asks for a name through SaveAs, unlike the menu's Save.
    switch (command) {
    case SideBarCommand::HowToUse:
        ShowHelpTopic(this, kHowToUseTopic);
        break;
    case SideBarCommand::Tutorial:
        OpenWebLink(WebLink::Tutorial);
        break;
    case SideBarCommand::HomePage:
        OpenWebLink(WebLink::HomePage);
        break;
    case SideBarCommand::GlobalOptions:
        ShowGlobalOptions();
        break;
    case SideBarCommand::UpdateCheck:
        OpenWebLink(WebLink::UpdateCheck);
        break;
    case SideBarCommand::About:
        ShowAbout();
        break;
    case SideBarCommand::Properties:
        ShowPage(kPropertiesPage);
        break;
    case SideBarCommand::Frames:
        ShowPage(kFramesPage);
        break;
    case SideBarCommand::Export:
        ShowPage(kExportPage);
        break;
    case SideBarCommand::Save:
        SaveAs();
        break;
    case SideBarCommand::Load:
        OpenWithDialog();
        break;
    case SideBarCommand::Welcome:
        ShowPage(kWelcomePage);
        break;
    case SideBarCommand::TestCursor:
        m_cursorTest->Toggle();
        break;
    }
}

QWidget* MainWindow::BuildPages()
{
    auto* right = new QWidget;
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleStrip = new QLabel;
    m_titleStrip->setFixedHeight(33);
    m_titleStrip->setStyleSheet(
        "QLabel { color: white; font-weight: bold; padding-left: 4px; background: "
        "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3f5872, stop:1 #9aaabb); }");
    layout->addWidget(m_titleStrip);

    m_pages = new QStackedWidget;
    m_properties = new PropertiesPage(session());
    connect(m_properties, &PropertiesPage::changeColorsRequested, this, &MainWindow::ChangeColors);
    connect(m_properties, &PropertiesPage::resizeRequested, this, &MainWindow::ResizeCursor);
    connect(m_properties, &PropertiesPage::sizeChosen, this,
            [this](int index) { m_app.Run([&] { ChooseSize(session(), index); }); });
    connect(m_properties, &PropertiesPage::addSizeRequested, this,
            [this] { m_app.Run([this] { AskToAddSize(session(), m_prompts); }); });
    connect(m_properties, &PropertiesPage::removeSizeRequested, this,
            [this] { m_app.Run([this] { RemoveChosenSize(session()); }); });
    m_welcome = new WelcomePage;
    m_pages->addWidget(m_properties);
    // The frames page shares the side-bar preview's player, the options and the frame editor with
    // the rest of the window. It gets the job runner below for its long work.
    m_frames = new FramesPage(session(), m_prompts, m_app.options(), m_app.frameEditor(),
                              m_sideBar->preview()->Player());
    m_frames->SetPreferences(m_app.preferences());
    // Commands on the selected frames follow the selection.
    connect(m_frames->list()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::UpdateMenu);
    m_frames->SetJobRunner(m_jobs);
    m_pages->addWidget(m_frames);
    m_pages->addWidget(m_welcome);
    m_export = new ExportPage(session(), m_prompts, *m_jobs);
    m_pages->addWidget(m_export);
    m_optionsPage = new OptionsPage(m_app.options());
    // Returning from the options page goes to the page that ShowGlobalOptions recorded.
    connect(m_optionsPage, &OptionsPage::returnRequested, this,
            [this] { ShowPage(m_pageBeforeOptions); });
    m_pages->addWidget(m_optionsPage);
    layout->addWidget(m_pages, 1);

    connect(m_welcome, &WelcomePage::openRequested, this, &MainWindow::OpenWithDialog);
    connect(m_welcome, &WelcomePage::newRequested, this, &MainWindow::NewCursor);
    connect(m_welcome, &WelcomePage::browseRequested, this, &MainWindow::BrowseCursors);
    connect(m_welcome, &WelcomePage::recentRequested, this, [this](const QString& path) {
        // The recent entry is opened only when Run reports that RequireRecentFile succeeded.
        // OpenExistingFile then applies its own checks again.
        if (m_app.Run([&] { m_app.RequireRecentFile(path.toStdString()); }))
            OpenExistingFile(path);
    });
    return right;
}

void MainWindow::ShowPage(int page)
{
    // Entered is called before the switch, each time the export page is shown, including from the
    // Export menu command.
    if (page == kExportPage)
        m_export->Entered();
    m_pages->setCurrentIndex(page);
    // Two spaces pad the title inside the strip, on top of the 4px padding from its stylesheet.
    m_titleStrip->setText(QString("  ") + kPageTitles[page]);
}

void MainWindow::ShowGlobalOptions()
{
    // The return page is recorded only when coming from another page. Without this check, opening
    // options twice would make options its own return page.
    if (CurrentPage() != kOptionsPage)
        m_pageBeforeOptions = CurrentPage();
    ShowPage(kOptionsPage);
}

void MainWindow::ShowContextHelp()
{
    // A topic of 0 means the focused widget has none, so the current page's topic from kPageTopics
    // is used instead.
    int topic = HelpTopicOf(focusWidget());
    if (topic == 0)
        topic = kPageTopics[CurrentPage()];
    ShowHelpTopic(this, topic);
}

void MainWindow::OpenWebLink(WebLink link)
{
    m_prompts.OpenAddress(WebAddress(link, m_app.preferences()));
}

void MainWindow::ShowAbout()
{
    AboutBox box(QString::fromStdString(WebAddress(WebLink::HomePage, m_app.preferences())), this);
    box.exec();
}

int MainWindow::CurrentPage() const
{
    return m_pages->currentIndex();
}
bool MainWindow::ToolsEnabled() const
{
    return m_sideBar->ToolsEnabled();
}
PreviewWidget* MainWindow::preview() const
{
    return m_sideBar->preview();
}
bool MainWindow::PreviewShown() const
{
    return m_sideBar->PreviewShown();
}

void MainWindow::Refresh()
{
    const TKAniCur& document = session().Document();
    // A document without frames refreshes nothing here. DocumentChanged still updates the title
    // and menus afterwards.
    if (document.FrameCount() == 0)
        return;
    m_sideBar->ShowPreview();
    m_properties->Fill();
    // Read afresh each time: the window may have moved to a screen of another scale.
    const QByteArray xcursorSize = qgetenv("XCURSOR_SIZE");
    session().desktopCursorSize = DesktopCursorSize(
        xcursorSize.isNull() ? std::nullopt : std::optional(xcursorSize.toStdString()),
        devicePixelRatioF());
    m_sideBar->preview()->SetDocument(
        document, [this](const TKExIconCursor& frame) { return session().PreviewImage(frame); });
    m_frames->Rebuild();
    // m_wasLoaded turns true once and stays true. ShowWorking also relies on it to re-enable the
    // tools after a job.
    if (!m_wasLoaded && session().Loaded()) {
        // The first document: the tools open and the properties show.
        m_wasLoaded = true;
        m_sideBar->OpenTools();
        ShowPage(kPropertiesPage);
    }
}

void MainWindow::UpdateTitleAndActions()
{
    const DocumentSession& document = session();
    if (document.Loaded()) {
        // The [*] placeholder shows the modified mark only while setWindowModified is true. Until
        // a document is loaded, the constructor's caption stays.
        setWindowTitle(
            QString("%1[*] - %2").arg(QString::fromStdString(m_app.DocumentName()), kCaption));
        setWindowModified(document.Modified());
    }
    UpdateMenu();
    m_welcome->SetRecentFiles(m_app.recent().Entries());
}

bool MainWindow::MayDiscardChanges(DiscardReason reason)
{
    bool mayGoOn = false;
    // mayGoOn stays false unless the lambda runs to its end, so any other outcome keeps the
    // current document.
    m_app.Run([this, &mayGoOn, reason] { mayGoOn = m_app.MayDiscardChanges(reason); });
    return mayGoOn;
}

bool MainWindow::OpenExistingFile(const QString& path)
{
    // The short-circuit refuses while a job runs or when the path no longer exists, before the
    // user is ever asked about unsaved changes.
    if (m_jobs->Busy() || !QFileInfo::exists(path) || !MayDiscardChanges())
        return false;
    const FileKind kind = DetectFileKind(path.toStdString());
    // Files opened by conversion go to the job runner and this returns true at once. The document
    // is adopted later, so true here means the work started, not that the file opened.
    if (OpensByConversion(kind)) {
        StartConversion(path.toStdString(), kind);
        return true;
    }
    bool opened = false;
    m_app.Run([&] { opened = m_app.Open(path.toStdString()); });
    if (opened)
        ShowPage(kPropertiesPage);
    return opened;
}

void MainWindow::OpenWithDialog()
{
    if (m_jobs->Busy() || !MayDiscardChanges())
        return;
    // The file dialog starts from the session's last open file name.
    const std::optional<std::string> chosen = m_prompts.ChooseFileToOpen(session().openFileName);
    if (!chosen)
        return;
    const FileKind kind = DetectFileKind(*chosen);
    if (OpensByConversion(kind)) {
        StartConversion(*chosen, kind);
        return;
    }
    bool opened = false;
    m_app.Run([&] { opened = m_app.Open(*chosen); });
    if (opened)
        ShowPage(kPropertiesPage);
}

void MainWindow::StartConversion(const std::string& path, FileKind kind)
{
    // This runs two chained jobs. The first prepares the conversion off the window's thread.
    // Inside its adopt, the import dialog runs on the window's thread, and only when that dialog
    // is accepted does the second job cut the document. Starting the second job from inside adopt
    // works because JobRunner is idle again before it calls adopt.
    m_jobs->Start<std::shared_ptr<PreparedConversion>>(
        [path, kind](const ProgressFn&) {
            return std::make_shared<PreparedConversion>(PrepareConversion(kind, path));
        },
        [this, path](std::shared_ptr<PreparedConversion> prepared) {
            // Cancelling the import dialog ends the chain with no change to the document.
            if (!m_prompts.RunImportDialog(prepared->Model()))
                return;
            m_jobs->Start<std::shared_ptr<TKAniCur>>(
                [prepared](const ProgressFn& progress) {
                    // prepared is captured into the second job, so it lives as long as that job
                    // needs it.
                    return std::shared_ptr<TKAniCur>(prepared->Cut(progress));
                },
                [this, path](std::shared_ptr<TKAniCur> converted) {
                    m_app.AdoptConversion(*converted, path);
                    ShowPage(kPropertiesPage);
                });
        });
}

void MainWindow::ShowWorking(bool busy)
{
    // While busy, both the pages and the side-bar tools are disabled. After a job, the tools come
    // back only if a document has been loaded.
    m_pages->setEnabled(!busy);
    m_sideBar->SetToolsEnabled(m_wasLoaded && !busy);
    UpdateTitleAndActions();
}

void MainWindow::NewCursor()
{
    // This stops if a job is running, if the user keeps the changes, or if Run reports that making
    // the new cursor did not succeed. Only after all three pass does frame 0 open in the pixel
    // editor.
    if (m_jobs->Busy() || !MayDiscardChanges(DiscardReason::NewCursor) ||
        !m_app.Run([this] { m_app.NewCursor(); }))
        return;
    // A cursor made from nothing is drawn next: the pixel editor opens on its first frame.
    m_app.Run([this] {
        const FrameCommandResult drawn =
            DrawFrames(m_app.session(), m_prompts, m_app.options(), {0});
        // The frame list selects what DrawFrames reports, when it reports anything.
        if (drawn.selection)
            m_frames->Select(*drawn.selection);
    });
}

void MainWindow::BrowseCursors()
{
    // The loading text is shown without the status timer, so it stays until the browser's shown
    // signal clears it.
    const std::string wait = quillaby::texts::kBrowserLoading;
    m_app.status().ShowWithoutTimer(wait);
    m_statusLabel->setText(QString::fromStdString(wait));
    // The browser lists the folder as it is built: the text is painted now, without running the
    // event loop, and the browser comes with the next turn of it.
    m_statusLabel->repaint();
    QTimer::singleShot(0, this, [this] {
        // The browser opens files through OpenExistingFile, with all its checks and conversions,
        // and deletes itself on close. open() shows it window-modal without blocking here.
        auto* browser = new CursorBrowser(
            m_app.preferences(), [this](const QString& path) { return OpenExistingFile(path); },
            this);
        browser->setAttribute(Qt::WA_DeleteOnClose);
        connect(browser, &CursorBrowser::shown, this, [this] {
            m_app.status().ShowWithoutTimer("");
            m_statusLabel->clear();
        });
        browser->open();
    });
}

void MainWindow::SaveAs()
{
    m_app.Run([this] { m_app.SaveAs(); });
}

void MainWindow::Save()
{
    m_app.Run([this] { m_app.Save(); });
}

void MainWindow::ChangeColors()
{
    ModifyColorDepth(this, session(), *m_jobs, m_app.preferences());
}

void MainWindow::ResizeCursor()
{
    ModifyCursorSize(this, session(), *m_jobs, m_app.preferences());
}

void MainWindow::BuildMenuBar()
{
    // For each menu, the whole entry table is scanned and matching entries are kept in table
    // order. m_menuActions pairs each entry with its action so that UpdateMenu and MenuAction can
    // find them.
    for (const Menu menu : Menus()) {
        QMenu* items = menuBar()->addMenu(MenuName(menu));
        for (const MenuEntry& entry : MenuEntries()) {
            if (entry.menu != menu)
                continue;
            if (entry.groupStart)
                items->addSeparator();
            QAction* action = nullptr;
            // Open Recent becomes a submenu with no command of its own, and RunMenuCommand does
            // nothing for it.
            if (entry.command == MenuCommand::OpenRecent) {
                QMenu* recent = items->addMenu(entry.text);
                // Filled as it opens, so it always lists what the Welcome page lists.
                connect(recent, &QMenu::aboutToShow, this, [this, recent] {
                    // The submenu is cleared and rebuilt at each opening. clear() deletes the old
                    // actions because the menu owns them.
                    recent->clear();
                    for (const std::string& path : m_app.recent().Entries()) {
                        const QString name = QString::fromStdString(path);
                        connect(recent->addAction(name), &QAction::triggered, this,
                                [this, name] { OpenExistingFile(name); });
                    }
                });
                action = recent->menuAction();
            } else {
                action = items->addAction(entry.text);
                action->setShortcuts(QKeySequence::listFromString(entry.keys));
                // Keys that act on the frame list only: the list's own actions take them there,
                // and here they are only shown.
                if (entry.scope == KeyScope::FrameList)
                    action->setShortcutContext(Qt::WidgetShortcut);
                connect(action, &QAction::triggered, this,
                        [this, command = entry.command] { RunMenuCommand(command); });
            }
            m_menuActions.emplace_back(&entry, action);
        }
    }
}

QAction* MainWindow::MenuAction(MenuCommand command) const
{
    // A linear search: if entries repeat a command, the first one wins, and nullptr comes back
    // when no entry has the command.
    for (const auto& [entry, action] : m_menuActions)
        if (entry->command == command)
            return action;
    return nullptr;
}

void MainWindow::UpdateMenu()
{
    const QItemSelectionModel* selection = m_frames->list()->selectionModel();
    // The context carries whether a job is running and whether any frame is selected. A null
    // selection model counts as no selection.
    const MenuContext context{m_jobs->Busy(), selection && selection->hasSelection()};
    for (const auto& [entry, action] : m_menuActions) {
        action->setEnabled(MenuCommandEnabled(entry->command, m_app, context));
        // Texts are recomputed as well, so labels that depend on the application's state follow
        // it.
        action->setText(QString::fromStdString(MenuCommandText(*entry, m_app)));
    }
}

void MainWindow::RunFrameCommand(const QString& anchor)
{
    // Frame commands from the menu switch to the frames page first, then reach it as link anchors.
    ShowPage(kFramesPage);
    m_frames->RunLink(anchor);
}

void MainWindow::RunMenuCommand(MenuCommand command)
{
    // A shortcut reaches a command the menu shows disabled only through a stale state.
    if (QAction* action = MenuAction(command); action && !action->isEnabled())
        return;
    switch (command) {
    case MenuCommand::NewCursor:
        NewCursor();
        break;
    case MenuCommand::Open:
        OpenWithDialog();
        break;
    case MenuCommand::OpenRecent:
        break;
    case MenuCommand::BrowseCursors:
        BrowseCursors();
        break;
    case MenuCommand::Save:
        Save();
        break;
    case MenuCommand::SaveAs:
        SaveAs();
        break;
    case MenuCommand::Export:
        ShowPage(kExportPage);
        // The menu's Export shows the export page and runs the export at once. The side bar's
        // Export only shows the page.
        m_export->Export();
        break;
    case MenuCommand::TestCursor:
        m_cursorTest->Toggle();
        break;
    case MenuCommand::Quit:
        close();
        break;
    case MenuCommand::Undo:
        m_app.Run([this] { session().Undo(); });
        break;
    case MenuCommand::Redo:
        m_app.Run([this] { session().Redo(); });
        break;
    case MenuCommand::ChangeColors:
        ChangeColors();
        break;
    case MenuCommand::Resize:
        ResizeCursor();
        break;
    case MenuCommand::AddFrame:
        RunFrameCommand("add");
        break;
    case MenuCommand::EditFrame:
        RunFrameCommand("edit");
        break;
    case MenuCommand::DrawFrame:
        RunFrameCommand("draw");
        break;
    case MenuCommand::RemoveFrames:
        RunFrameCommand("del");
        break;
    case MenuCommand::ImportImages:
        RunFrameCommand("import");
        break;
    case MenuCommand::ExportFrame:
        RunFrameCommand("export");
        break;
    case MenuCommand::MergeWith:
        RunFrameCommand("merge");
        break;
    case MenuCommand::MoveUp:
        RunFrameCommand("moveup");
        break;
    case MenuCommand::MoveDown:
        RunFrameCommand("movedown");
        break;
    case MenuCommand::Reverse:
        RunFrameCommand("reve");
        break;
    case MenuCommand::SetLength:
        RunFrameCommand("len");
        break;
    case MenuCommand::Operation:
        RunFrameCommand("op");
        break;
    case MenuCommand::SelectAllFrames:
        ShowPage(kFramesPage);
        m_frames->list()->setFocus();
        // Focus goes to the list first, so its frame-list shortcuts act on the new selection.
        m_frames->list()->selectAll();
        break;
    case MenuCommand::WelcomePage:
        ShowPage(kWelcomePage);
        break;
    case MenuCommand::PropertiesPage:
        ShowPage(kPropertiesPage);
        break;
    case MenuCommand::FramesPage:
        ShowPage(kFramesPage);
        break;
    case MenuCommand::ExportPage:
        ShowPage(kExportPage);
        break;
    case MenuCommand::GlobalOptions:
        ShowGlobalOptions();
        break;
    case MenuCommand::ContextHelp:
        ShowContextHelp();
        break;
    case MenuCommand::HowToUse:
        ShowHelpTopic(this, kHowToUseTopic);
        break;
    case MenuCommand::Tutorial:
        OpenWebLink(WebLink::Tutorial);
        break;
    case MenuCommand::HomePage:
        OpenWebLink(WebLink::HomePage);
        break;
    case MenuCommand::UpdateCheck:
        OpenWebLink(WebLink::UpdateCheck);
        break;
    case MenuCommand::About:
        ShowAbout();
        break;
    }
}

void MainWindow::ShowStatus(const std::string& text, bool)
{
    StatusMessage& status = m_app.status();
    const std::int64_t now = m_app.Now();
    // The model keeps the message and its deadline. The Qt timer is started only when it is idle,
    // so a newer message does not restart it; when the timer fires, ExpireStatus checks the
    // model's deadline. For example, a deadline 3000 ms ahead starts the timer for 3000 ms, and a
    // deadline already passed gives 0.
    status.Show(text, now);
    m_statusLabel->setText(QString::fromStdString(text));
    if (!m_statusTimer.isActive())
        m_statusTimer.start(static_cast<int>(std::max<std::int64_t>(0, status.Deadline() - now)));
}

void MainWindow::ExpireStatus()
{
    StatusMessage& status = m_app.status();
    const std::int64_t now = m_app.Now();
    // The label is cleared only when the model says the message has expired. Otherwise, if the
    // model is still timing a message, the timer is restarted for the time left until the model's
    // deadline, never below 0.
    if (status.Expire(now))
        m_statusLabel->clear();
    else if (status.TimerRunning())
        m_statusTimer.start(static_cast<int>(std::max<std::int64_t>(0, status.Deadline() - now)));
}

QString MainWindow::StatusText() const
{
    return m_statusLabel->text();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close is refused, and the window stays open, when the user keeps the document.
    if (!MayDiscardChanges(DiscardReason::Closing)) {
        event->ignore();
        return;
    }
    // Work left running would only be thrown away: it stops at once.
    m_jobs->Cancel();
    // Placement and settings are saved only when the close goes ahead.
    SavePlacement();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted here. Which of them opens is decided on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    OpenDroppedFiles(event->mimeData()->urls());
}

void MainWindow::OpenDroppedFiles(const QList<QUrl>& urls)
{
    // Only the first URL is used, and only if it is a local file. The rest of a multi-file drop is
    // ignored.
    if (!urls.isEmpty() && urls.front().isLocalFile())
        OpenExistingFile(urls.front().toLocalFile());
}

void MainWindow::RestorePlacement()
{
    Preferences* preferences = m_app.preferences();
    // Without a preferences store, nothing is restored here and SavePlacement saves nothing
    // either.
    if (!preferences)
        return;
    m_app.RestoreSettings();
    RestoreWindowPlacement(*this, *preferences, prefs::kMainWindow);
    m_export->SetFormat(ExportFormatAt(preferences->ExportFormat()));
    // The export background falls back to white when no value is stored.
    const int background = preferences->IntValueOr(prefs::kMainWindow, prefs::kExportBackground,
                                                   static_cast<int>(clWhite));
    m_export->SetBackground(static_cast<TColor>(background));
}

void MainWindow::SavePlacement()
{
    Preferences* preferences = m_app.preferences();
    if (!preferences)
        return;
    SaveWindowPlacement(*this, *preferences, prefs::kMainWindow);
    m_app.StoreSettings();
    // Format and background are stored as decimal text of their integer values, which
    // RestorePlacement reads back. Save writes the store to disk last.
    preferences->SetValue(prefs::kMainWindow, prefs::kExportFormat,
                          std::to_string(static_cast<int>(m_export->options().format)));
    preferences->SetValue(prefs::kMainWindow, prefs::kExportBackground,
                          std::to_string(m_export->options().background));
    preferences->Save();
}

} // namespace quillaby::ui
