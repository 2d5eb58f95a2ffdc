#pragma once

#include "imaging/drawing/pixel_editor.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace quillaby::ui {

// The pixel editor's drawing surface: the picture at a whole zoom over the checkerboard and the
// onion skin, with the pixel grid, the selection and the hotspot cross-hair. Pointer events
// become the editor's strokes; the middle button, or the left one with the space bar held,
// pans the scroll area around it.
class PixelCanvas : public QWidget
{
    Q_OBJECT
public:
    PixelCanvas(drawing::PixelEditor& editor, QScrollArea* area, QWidget* parent = nullptr);

    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    // The faint pictures under the canvas, nearest first, and their opacity (0 to 1).
    void SetOnion(std::vector<QImage> pictures, double opacity);
    // After the editor changed outside a stroke (undo, paste, colours).
    void PictureChanged();

    // The pixel under a point of the widget.
    drawing::Point PixelAt(QPoint position) const;
    // The centre of a pixel in widget coordinates.
    QPoint CentreOf(drawing::Point pixel) const;

    QSize sizeHint() const override;

signals:
    // The pointer's pixel, or (-1, -1) when it left the picture.
    void pointerMoved(int x, int y);
    void pictureEdited();
    // Ctrl+wheel: +1 zooms in, -1 out.
    void zoomStep(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Rebuild();

    drawing::PixelEditor& m_editor;
    QScrollArea* m_area;
    int m_zoom = 8;
    QImage m_picture;
    QImage m_inverting; // white where a pixel inverts the screen
    bool m_hasInverting = false;
    std::vector<QImage> m_onion;
    double m_onionOpacity = 0.3;
    bool m_spaceHeld = false;
    bool m_panning = false;
    QPoint m_panStart;
    QPoint m_scrollStart;
};

} // namespace quillaby::ui
