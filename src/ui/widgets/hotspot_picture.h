#pragma once

#include "app/picture_fit.h"

#include <QImage>
#include <QWidget>

namespace quillaby::ui {

// Step 0's frame zoomed by a whole factor to fill the box (reduced to fit when larger), with the
// pixel grid when the pixels are large and the hotspot ringed in black and white, so the mark
// shows on any colour. A click names the pixel under the pointer as the new hotspot; with the
// focus, the arrow keys move it by one pixel.
class HotspotPicture : public QWidget
{
    Q_OBJECT
public:
    explicit HotspotPicture(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void SetHotspot(int x, int y);
    const QImage& Picture() const { return m_picture; }
    // Where the picture lies, in device pixels from the widget's top-left corner.
    PictureFit Fit() const;
    // The widget point at the centre of a picture pixel, for clicks made by tests and tools.
    QPoint PointOfPixel(int x, int y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A picture pixel chosen as the hotspot, by a click or an arrow key.
    void hotspotChosen(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Device pixels kept free at each edge for the focus ring.
    int Inset() const;
    int Thickness() const;
    void PaintHotspot(QPainter& painter, const PictureFit& fit) const;

    QImage m_picture;
    int m_hotspotX = 0;
    int m_hotspotY = 0;
};

} // namespace quillaby::ui
