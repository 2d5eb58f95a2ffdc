#pragma once

#include "document/ex_icon.h"
#include "imaging/frame_resize.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace quillaby::ui {

class FramePreview;

// "Resize": the new size of every frame and how each picture is put into it, with the first
// frame resized as a preview.
class ResizeTab : public QWidget
{
    Q_OBJECT
public:
    explicit ResizeTab(QWidget* parent = nullptr);

    // The first frame (copied) with the key the command resizes with, the size text of the
    // Properties page and the option to select; "32x32" is selected, and "Square format" is
    // ticked for a square frame.
    void SetFrame(const TKExIconCursor& first, TColor key, const QString& currentSize,
                  ResizeOption option);
    FrameSizeOptions Options() const;

    QRadioButton* sizeChoice(FrameSizeChoice size) const;
    QRadioButton* optionChoice(ResizeOption option) const;
    QSpinBox* heightEdit() const { return m_height; }
    QSpinBox* widthEdit() const { return m_width; }
    QCheckBox* squareFormat() const { return m_square; }
    FramePreview* previewPicture() const { return m_preview; }

private:
    void SizeChosen();
    void EditChanged(QSpinBox* changed);
    void Refresh();

    std::unique_ptr<TKExIcon> m_frame;
    QLabel* m_current;
    QRadioButton* m_sizes[4];
    QLabel* m_heightLabel;
    QLabel* m_widthLabel;
    QSpinBox* m_height;
    QSpinBox* m_width;
    QCheckBox* m_square;
    QRadioButton* m_options[3];
    FramePreview* m_preview;
    bool m_coupling = false;
};

} // namespace quillaby::ui
