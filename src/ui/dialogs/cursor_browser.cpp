/*
 * Puts a file browser for animated cursors into a resizable dialog. Two QFileSystemModel instances
 * feed it: one gives the folder tree dropped down from the Look In box, the other the subfolders
 * and .ani files of the current folder, and SetFolder moves both together. Selecting a file hands
 * it to CursorBrowserModel, whose player the preview box draws and the timer advances; opening
 * goes through the OpenFn callback. Placement and the preview column's width are restored from
 * preferences on the first show and saved in done, which every way of closing passes through.
 */
#include "ui/dialogs/cursor_browser.h"

#include "app/preferences.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/image_conversion.h"
#include "ui/widgets/window_placement.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

constexpr int kPreviewAreaHeight = 129;
constexpr int kDesignedColumnWidth = 190;
constexpr int kSmallestColumn = 150;

// A button centred by stretches on both sides; its accessible name drops the mnemonic marker, so
// "&Close this window" is read as "Close this window".
QPushButton* CentredButton(QVBoxLayout* layout, const char* text)
{
    auto* button = new QPushButton(text);
    button->setAccessibleName(QString(text).remove('&'));
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(button);
    strip->addStretch();
    layout->addLayout(strip);
    return button;
}

} // namespace

// The previewed picture at its own size, drawn at its top-left corner; the white area around
// keeps it centred.
class BrowserPreviewBox : public QWidget
{
public:
    explicit BrowserPreviewBox(const PreviewPlayer& player) : m_player(player)
    {
        setAccessibleName("Cursor preview");
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Zero size until a picture is loaded, so an empty preview takes no room in the area.
        setFixedSize(0, 0);
    }
    void UpdatePicture()
    {
        // The box takes the picture's size, and the grid cell's centre alignment then centres it
        // in the area; with no picture it shrinks back to 0 x 0.
        m_picture = m_player.Empty() ? QImage() : ToQImage(m_player.Picture());
        setFixedSize(m_picture.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_picture.isNull())
            painter.drawImage(0, 0, m_picture);
    }

private:
    const PreviewPlayer& m_player;
    QImage m_picture;
};

CursorBrowser::CursorBrowser(Preferences* preferences, OpenFn open, QWidget* parent)
    : QDialog(parent), m_openFile(std::move(open)), m_preferences(preferences)
{
    setWindowTitle(texts::kBrowserCaption);
    setAccessibleName(texts::kBrowserCaption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    // The white window keeps dark text under any desktop palette, a dark one included.
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    SetHelpTopic(this, kBrowserTopic);
    // The designed client area; the frame around it makes the outer 515 x 405 minimum.
    setMinimumSize(510, 372);
    resize(510, 372);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* lookIn = new QLabel("Loo&k In:");
    m_folderBox = new QComboBox;
    m_folderBox->setAccessibleName("Look In");
    m_folderBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The folder box drops down the folder tree of the whole computer, opened at the folder shown.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QString());
    m_folderTree = new QTreeView;
    m_folderTree->setHeaderHidden(true);
    m_folderTree->setAccessibleName("Folder tree");
    m_folderBox->setModel(m_folders);
    m_folderBox->setView(m_folderTree);
    // Only the name column stays; size, type and date would crowd the drop-down.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_folderTree->hideColumn(column);
    m_folderTree->setMinimumHeight(240);
    // Installed after the combo box's own filter, so it runs first.
    m_folderTree->viewport()->installEventFilter(this);
    lookIn->setBuddy(m_folderBox);
    m_up = new QToolButton;
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_up->setAccessibleName("Up one folder");
    m_up->setToolTip("Up one folder");
    top->addWidget(lookIn);
    top->addWidget(m_folderBox, 1);
    top->addWidget(m_up);
    layout->addLayout(top);

    // Read on Qt's own thread and watched: a large folder never blocks the window, and the list
    // follows files as they come and go.
    m_files = new QFileSystemModel(this);
    // AllDirs keeps every folder listed whatever its name, while the *.ani filter applies to
    // files; with filter disables off, other files are hidden rather than greyed out.
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_files->setNameFilters({"*.ani"});
    m_files->setNameFilterDisables(false);
    m_list = new QListView;
    m_list->setModel(m_files);
    m_list->setAccessibleName("Folders and animated cursors");
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setLayoutMode(QListView::Batched);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_list);
    m_column = BuildPreviewColumn();
    m_splitter->addWidget(m_column);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setCollapsible(1, false);
    // width() is 510 here after the resize above, so the list starts 320 wide and the column 190.
    m_splitter->setSizes({width() - kDesignedColumnWidth, kDesignedColumnWidth});
    layout->addWidget(m_splitter, 1);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPreviewTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CursorBrowser::Tick);
    connect(m_up, &QToolButton::clicked, this, &CursorBrowser::GoUp);
    // The folder comes from the tree's current index: the combo box's own row is only a row under
    // whatever root it has at the moment.
    connect(m_folderBox, &QComboBox::activated, this,
            [this] { SetFolder(m_folders->filePath(m_folderTree->currentIndex())); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { SelectItem(m_files->filePath(index)); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (m_files->isDir(index)) {
            SetFolder(m_files->filePath(index));
            return;
        }
        // Only the file activated opens, and only once it could be previewed.
        const QString path = m_files->filePath(index);
        // SelectItem ignores non-cursor paths and may fail to preview, so the second comparison
        // decides whether anything opens.
        if (path.toStdString() != m_model.PreviewedPath())
            SelectItem(path);
        if (path.toStdString() == m_model.PreviewedPath())
            OpenPreviewed();
    });
    // m_open and m_close exist only once BuildPreviewColumn has run above; connected earlier they
    // would still be null.
    connect(m_open, &QPushButton::clicked, this, &CursorBrowser::OpenPreviewed);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Every widget SetFolder touches exists by now; RestorePlacement may move to a remembered
    // folder on the first show.
    SetFolder(QDir::homePath());
}

CursorBrowser::~CursorBrowser() = default;

QWidget* CursorBrowser::BuildPreviewColumn()
{
    auto* column = new QWidget;
    column->setMinimumWidth(kSmallestColumn);
    auto* layout = new QVBoxLayout(column);
    auto* area = new QWidget;
    area->setFixedHeight(kPreviewAreaHeight);
    area->setAutoFillBackground(true);
    area->setAccessibleName("Preview area");
    auto* centre = new QGridLayout(area);
    m_box = new BrowserPreviewBox(m_model.Player());
    centre->addWidget(m_box, 0, 0, Qt::AlignCenter);
    // Why a file shows nothing, in place of its picture rather than in a box over the window.
    m_problem = new QLabel;
    m_problem->setWordWrap(true);
    m_problem->setAlignment(Qt::AlignCenter);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_problem->hide();
    // The problem label shares cell 0,0 with the preview box; SelectItem shows it only when
    // previewing failed.
    centre->addWidget(m_problem, 0, 0);
    layout->addWidget(area);
    m_info = new QLabel(texts::kBrowserHint);
    m_info->setWordWrap(true);
    m_info->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(m_info);
    layout->addStretch();
    m_open = CentredButton(layout, "&Open in Quillaby");
    m_close = CentredButton(layout, "&Close this window");
    return column;
}

bool CursorBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a branch arrow in the dropped-down tree opens or closes that branch instead of
    // choosing the folder and closing the list.
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == m_folderTree->viewport() &&
        (press || event->type() == QEvent::MouseButtonRelease)) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_folderTree->indexAt(at);
        // A point left of the item's visual rectangle lies in the indentation, where the branch
        // arrow is drawn. Press and release are both consumed so the combo box neither picks the
        // row nor closes the list; only the press toggles, so one click toggles once.
        if (index.isValid() && at.x() < m_folderTree->visualRect(index).left()) {
            if (press)
                m_folderTree->setExpanded(index, !m_folderTree->isExpanded(index));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* CursorBrowser::previewBox() const
{
    return m_box;
}

void CursorBrowser::SetFolder(const QString& folder)
{
    const QString path = QDir(folder).absolutePath();
    // setRootPath makes the model read and watch that folder; the list's root index then shows its
    // contents.
    m_files->setRootPath(path);
    m_list->setRootIndex(m_files->index(path));
    m_folder = path;
    // A combo box picks rows of its root: the folder is made current under its own parent.
    const QModelIndex index = m_folders->index(path);
    m_folderBox->setRootModelIndex(index.parent());
    m_folderBox->setCurrentIndex(index.row());
    m_folderBox->setRootModelIndex(QModelIndex());
    m_folderTree->setCurrentIndex(index);
    m_folderTree->scrollTo(index);
    m_folderBox->setToolTip(path);
    // At a file system root, such as "/" or a drive, there is nothing to go up to.
    m_up->setEnabled(!QDir(path).isRoot());
}

QString CursorBrowser::Folder() const
{
    return m_folder;
}

void CursorBrowser::GoUp()
{
    QDir dir(Folder());
    if (dir.cdUp())
        SetFolder(dir.absolutePath());
}

void CursorBrowser::SelectItem(const QString& path)
{
    // A folder whose name passes IsAnimatedCursor is skipped here too; it is entered by activation
    // instead.
    if (!CursorBrowserModel::IsAnimatedCursor(path.toStdString()) || QFileInfo(path).isDir())
        return;
    const bool shown = m_model.Preview(path.toStdString());
    // The timer stops before the new picture is shown, so no tick runs in between; it restarts
    // only when the player has something to play.
    m_timer.stop();
    m_box->UpdatePicture();
    m_problem->setText(QString::fromStdString(m_model.Problem()));
    m_problem->setVisible(!shown);
    m_info->setText(QString::fromStdString(m_model.InfoText()).replace("\r\n", "\n"));
    if (!m_model.Player().Empty())
        m_timer.start();
}

void CursorBrowser::OpenPreviewed()
{
    const std::optional<std::string> path = m_model.FileToOpen();
    // When there is nothing to open, no callback, or the callback reports failure, the dialog
    // stays open and no folder is remembered.
    if (!path || !m_openFile || !m_openFile(QString::fromStdString(*path)))
        return;
    if (m_preferences)
        m_preferences->SetValue(prefs::kBrowserWindow, prefs::kLastVisitedPath,
                                Folder().toStdString());
    done(QDialog::Accepted);
}

void CursorBrowser::Tick()
{
    if (m_model.Player().Tick())
        m_box->UpdatePicture();
}

void CursorBrowser::showEvent(QShowEvent* event)
{
    // Placement is read from preferences on the first show only; later shows keep wherever the
    // dialog was.
    if (!m_restored) {
        m_restored = true;
        RestorePlacement();
    }
    QDialog::showEvent(event);
    emit shown();
}

void CursorBrowser::done(int result)
{
    // accept, reject and OpenPreviewed all end here, so the timer stops and placement is saved
    // however the dialog closes.
    m_timer.stop();
    SavePlacement();
    QDialog::done(result);
}

void CursorBrowser::RestorePlacement()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (!m_preferences)
        return;
    RestoreWindowPlacement(*this, *m_preferences, prefs::kBrowserWindow);
    const int column = m_preferences->IntValueOr(prefs::kBrowserWindow, prefs::kPreviewWidth,
                                                 kDesignedColumnWidth);
    // The column is never narrower than 150 and the list takes the rest: with width 510 and a
    // stored 100, the sizes become 360 and 150.
    m_splitter->setSizes({std::max(0, width() - std::max(column, kSmallestColumn)),
                          std::max(column, kSmallestColumn)});
    const std::optional<std::string> start = CursorBrowserModel::StartFolder(
        m_preferences->ValueOr(prefs::kBrowserWindow, prefs::kLastVisitedPath, ""),
        Folder().toStdString());
    if (start)
        SetFolder(QString::fromStdString(*start));
}

void CursorBrowser::SavePlacement()
{
    if (!m_preferences)
        return;
    SaveWindowPlacement(*this, *m_preferences, prefs::kBrowserWindow);
    m_preferences->SetValue(prefs::kBrowserWindow, prefs::kPreviewWidth,
                            std::to_string(m_column->width()));
    m_preferences->Save();
}

} // namespace quillaby::ui
