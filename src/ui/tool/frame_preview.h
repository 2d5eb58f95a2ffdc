#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace quillaby::ui {

// A frame picture over the 8 x 8 grey and white checkerboard (grey in the top-left corner), so
// transparent and half-transparent pixels show as such; scaled by whole steps without smoothing.
// The frame tool dialog's pictures: Edit Frame's preview and the before/after pictures.
class FramePreview : public QWidget
{
    Q_OBJECT
public:
    explicit FramePreview(const QString& name, QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    // Whole-number magnification; 1 shows the frame at its size.
    void SetScale(int scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    int m_scale = 1;
};

} // namespace quillaby::ui
