#pragma once

#include <QDialog>

class QLabel;
class QStackedWidget;

namespace quillaby {
class Preferences;
}

namespace quillaby::ui {

class AddFramesTab;
class ColorsTab;
class EditFrameTab;
class ImportPictureTab;
class OperationTab;
class ResizeTab;

// The pages in the order their commands number them.
enum ToolTab
{
    kAddFramesTab = 0,
    kImportPictureTab = 1,
    kEditFrameTab = 2,
    kColorsTab = 3,
    kResizeTab = 4,
    kOperationTab = 5
};

// How a showing ended: QDialog's own two, and the Edit Frame tab's two buttons.
enum ToolResult
{
    kToolCancel = QDialog::Rejected,
    kToolOk = QDialog::Accepted,
    kToolNext = 2,
    kToolPrevious = 3
};

// The frame tool dialog: one page per command that opens it, chosen by that command (the pages
// have no tabs to click), a title strip naming the page, and OK, Cancel and Help. Its size,
// place and the magnifier's zoom are kept under "ftool" and restored before every showing.
class FrameToolDialog : public QDialog
{
    Q_OBJECT
public:
    // `preferences` may be null (nothing is kept).
    explicit FrameToolDialog(Preferences* preferences, QWidget* parent = nullptr);

    void ShowTab(int tab);
    int CurrentTab() const;
    QString TitleText() const;

    AddFramesTab* addFramesTab() const { return m_addFrames; }
    ImportPictureTab* importTab() const { return m_import; }
    EditFrameTab* editFrameTab() const { return m_editFrame; }
    ColorsTab* colorsTab() const { return m_colors; }
    ResizeTab* resizeTab() const { return m_resize; }
    OperationTab* operationTab() const { return m_operation; }

    // Restores the placement and shows the dialog modally; one of ToolResult.
    int Run();
    // What Run does before showing; tests that show the dialog themselves call it.
    void RestorePlacement();

    // Every way of closing passes here: OK on the Import Picture page first stores the
    // selection and stays open when it is not valid; the placement is saved on every close.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SavePlacement();
    void ShowHelp();

    Preferences* m_preferences;
    QLabel* m_title = nullptr;
    QStackedWidget* m_pages = nullptr;
    AddFramesTab* m_addFrames = nullptr;
    ImportPictureTab* m_import = nullptr;
    EditFrameTab* m_editFrame = nullptr;
    ColorsTab* m_colors = nullptr;
    ResizeTab* m_resize = nullptr;
    OperationTab* m_operation = nullptr;
};

} // namespace quillaby::ui
