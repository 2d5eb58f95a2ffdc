#pragma once

#include "app/frame_editor.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace quillaby::ui {

class FramePreview;
class NamedColorBox;

// "Edit Frame": the working frame of a FrameEditor with its timing and background colour, and
// the buttons that change it (operations, external editor, clipboard, import) or write it out.
class EditFrameTab : public QWidget
{
    Q_OBJECT
public:
    explicit EditFrameTab(QWidget* parent = nullptr);

    // Shows the editor's frame and timing; the prompts answer the buttons' questions. Both
    // outlive the showing. "Next Frame" and "Previous One" are shown only when `steps` is set.
    void SetEditor(FrameEditor* editor, Prompts* prompts, const EditFrameView* steps);
    // Draws the working frame again over the chosen background.
    void Refresh();

    QSpinBox* timingEdit() const { return m_timing; }
    QSlider* timingSlider() const { return m_slider; }
    NamedColorBox* backgroundBox() const { return m_background; }
    FramePreview* preview() const { return m_preview; }
    QPushButton* pasteButton() const { return m_paste; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* drawButton() const { return m_draw; }
    // "&Draw...": the working frame in the pixel editor.
    void Draw();

signals:
    // "Next Frame" or "Previous One": the dialog closes with that result.
    void closeRequested(int result);

private:
    QPushButton* AddButton(const char* text, const char* name, const char* hint = nullptr);
    void Import();
    void Export();
    // Runs one of the editor's actions, showing what it raises.
    // Runs an action on the working frame through the command boundary, then shows the frame.
    void RunOnFrame(const std::function<void()>& action);

    FrameEditor* m_editor = nullptr;
    Prompts* m_prompts = nullptr;
    FramePreview* m_preview;
    QSpinBox* m_timing;
    QSlider* m_slider;
    NamedColorBox* m_background;
    QToolButton* m_operation;
    QWidget* m_buttonColumn;
    QPushButton* m_paste = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_draw = nullptr;
    std::optional<EditFrameView> m_steps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quillaby::ui
