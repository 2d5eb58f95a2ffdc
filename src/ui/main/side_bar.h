#pragma once

#include <QSplitter>

class QToolBox;

namespace quillaby::ui {

class PreviewWidget;

// What an item of the side bar asks for.
enum class SideBarCommand
{
    HowToUse,
    Tutorial,
    HomePage,
    GlobalOptions,
    UpdateCheck,
    About,
    Properties,
    Frames,
    Export,
    Themes,
    Save,
    Load,
    Welcome,
    TestCursor
};

// The main window's left column: the "Options & Help" and "Tools" sections and, below them, the
// cursor preview with its fold button. The items only say what they ask for; the window acts.
class SideBar : public QSplitter
{
    Q_OBJECT
public:
    explicit SideBar(QWidget* parent = nullptr);

    // The tools open with the first document.
    void OpenTools();
    // Off while long work runs.
    void SetToolsEnabled(bool enabled);
    bool ToolsEnabled() const;
    PreviewWidget* preview() const { return m_preview; }
    void ShowPreview();
    bool PreviewShown() const;

signals:
    void commandRequested(SideBarCommand command);

private:
    QWidget*
    BuildSection(const std::initializer_list<std::pair<const char*, SideBarCommand>>& items);
    QWidget* BuildPreviewPanel();

    QToolBox* m_sections = nullptr;
    QWidget* m_previewPanel = nullptr;
    PreviewWidget* m_preview = nullptr;
};

} // namespace quillaby::ui
