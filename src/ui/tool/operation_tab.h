#pragma once

#include <QWidget>

namespace quillaby::ui {

class FramePreview;

// "Operation": the first chosen frame before and after the operation, for OK or Cancel.
class OperationTab : public QWidget
{
    Q_OBJECT
public:
    explicit OperationTab(QWidget* parent = nullptr);

    void SetPictures(const QImage& before, const QImage& after);
    FramePreview* beforePicture() const { return m_before; }
    FramePreview* afterPicture() const { return m_after; }

private:
    FramePreview* m_before;
    FramePreview* m_after;
};

// A picture under its caption, scrolled when larger than the place it gets.
QWidget* CaptionedPicture(const char* caption, FramePreview* picture);

} // namespace quillaby::ui
