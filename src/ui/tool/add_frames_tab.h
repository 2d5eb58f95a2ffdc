#pragma once

#include "app/prompts.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace quillaby::ui {

class FramePreview;

// "Add Frames": blank frames, copies of one step, or the clipboard's picture.
class AddFramesTab : public QWidget
{
    Q_OBJECT
public:
    explicit AddFramesTab(QWidget* parent = nullptr);

    // Lists the steps, selects the first and looks at the clipboard, as every showing does.
    void Fill(int stepCount);
    AddFramesChoice Choice() const;

    QRadioButton* blankChoice() const { return m_blank; }
    QRadioButton* copyChoice() const { return m_copy; }
    QRadioButton* clipboardChoice() const { return m_clipboard; }
    QCheckBox* alphaOption() const { return m_alpha; }
    QListWidget* frameList() const { return m_frames; }
    FramePreview* clipboardPreview() const { return m_preview; }

private:
    void UpdateStates();

    QRadioButton* m_blank;
    QRadioButton* m_copy;
    QRadioButton* m_clipboard;
    QSpinBox* m_blankCount;
    QSpinBox* m_copyCount;
    QLabel* m_blankText;
    QLabel* m_copyText;
    QListWidget* m_frames;
    QCheckBox* m_alpha;
    QScrollArea* m_previewArea;
    FramePreview* m_preview;
};

} // namespace quillaby::ui
