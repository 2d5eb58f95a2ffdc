#pragma once

#include "app/cursor_browser.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;

namespace quillaby {
class Preferences;
}

namespace quillaby::ui {

class BrowserPreviewBox;

// The modal cursor browser: folders and ".ani" files on the left, the selected cursor playing on
// the right with its title and author, and a button that opens it in the main window. Placement,
// the preview column's width and the folder a cursor was opened from are kept under "fbrowse".
class CursorBrowser : public QDialog
{
    Q_OBJECT
public:
    // Opens a file in the main window; false when it was not opened (the question about unsaved
    // changes was cancelled, or the file could not be read).
    using OpenFn = std::function<bool(const QString& path)>;

    // `preferences` may be null (nothing is kept).
    CursorBrowser(Preferences* preferences, OpenFn open, QWidget* parent = nullptr);
    ~CursorBrowser() override;

    void SetFolder(const QString& folder);
    QString Folder() const;
    void GoUp();
    // An item of the list was selected: ".ani" files are previewed, anything else is ignored.
    void SelectItem(const QString& path);
    // "&Open in Quillaby": the previewed file, when it still exists.
    void OpenPreviewed();
    // One tick of the preview's 16 ms timer.
    void Tick();

    const CursorBrowserModel& model() const { return m_model; }
    QListView* fileList() const { return m_list; }
    QFileSystemModel* files() const { return m_files; }
    QComboBox* folderBox() const { return m_folderBox; }
    QTreeView* folderTree() const { return m_folderTree; }
    QFileSystemModel* folders() const { return m_folders; }
    QLabel* infoText() const { return m_info; }
    // The reason a selected file shows nothing, in the preview area.
    QLabel* problemText() const { return m_problem; }
    QWidget* previewBox() const;
    QPushButton* openButton() const { return m_open; }
    QPushButton* closeButton() const { return m_close; }
    QTimer& timer() { return m_timer; }

    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    OpenFn m_openFile;
    QWidget* BuildPreviewColumn();
    void RestorePlacement();
    void SavePlacement();

    Preferences* m_preferences;
    CursorBrowserModel m_model;
    QTimer m_timer;
    bool m_restored = false;

    QString m_folder;
    QComboBox* m_folderBox = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QTreeView* m_folderTree = nullptr;
    QToolButton* m_up = nullptr;
    QFileSystemModel* m_files = nullptr;
    QListView* m_list = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_column = nullptr;
    BrowserPreviewBox* m_box = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace quillaby::ui
