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
    // Instead of a fixed scale: the widget takes the room it is given and the frame is zoomed by
    // the largest whole factor that fits it (reduced to fit when larger).
    void SetFitToBox(bool on);
    bool FitsToBox() const { return m_fit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintFitted(QPainter& painter);

    QImage m_picture;
    int m_scale = 1;
    bool m_fit = false;
};

} // namespace quillaby::ui
