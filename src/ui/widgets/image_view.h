#pragma once

#include "import/selection_marquee.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <optional>

namespace quillaby::ui {

// A picture over the grey and white checkerboard, scaled by a whole factor with nearest-neighbour
// sampling, with scroll bars, and optionally the red selection marquee that the mouse and the
// arrow keys move and resize. The picture comes in parts: only what is on screen is asked for,
// so a picture of thousands of pixels a side scrolls as lightly as a small one.
class ImageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // The pixels of a part of the picture (picture coordinates, inside the picture), with alpha.
    using PartSource = std::function<QImage(const QRect& part)>;

    explicit ImageView(QWidget* parent = nullptr);

    void SetPicture(QSize size, PartSource source);
    void SetPicture(const QImage& picture);
    QSize PictureSize() const { return m_size; }
    // The picture's magnification, 1 (its own size) to 16; Ctrl with the wheel, + or - changes it.
    void SetScale(int scale);
    int Scale() const { return m_scale; }

    void SetMarqueeShown(bool on);
    void SetMarquee(const Rect& marquee);
    const Rect& Marquee() const { return m_marquee; }
    void SetMarqueeSelected(bool on);
    bool MarqueeSelected() const { return m_selected; }
    // Scrolls so that the marquee's top-left corner is in sight.
    void EnsureMarqueeVisible();

    // While on, the cross cursor shows and a click (or Return or Space, for the pixel under the
    // pointer) picks a pixel instead of touching the marquee.
    void SetPickMode(bool on);
    bool PickMode() const { return m_pickMode; }

    // Where a picture pixel's top-left corner is in the viewport, and the pixel under a viewport
    // point (nothing outside the picture).
    QPoint ViewportPointOf(QPoint pixel) const;
    std::optional<QPoint> PixelAt(QPoint viewportPoint) const;
    // The viewport as painted around a point (checkerboard, picture and marquee), for the
    // magnifier.
    QImage RenderAround(QPoint viewportPoint, QSize size);

signals:
    // The user moved or resized the marquee.
    void MarqueeChanged();
    // The pointer moved over the viewport (viewport coordinates).
    void PointerMoved(QPoint viewportPoint);
    // A click in pick mode let go over this picture pixel.
    void PixelPicked(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Render(QPainter& painter, const QRect& area);
    void DrawMarquee(QPainter& painter) const;
    QRect MarqueeOnScreen() const;
    MarqueeGrip GripAt(QPoint viewportPoint) const;
    void UpdateScrollBars();
    void ZoomAbout(int scale, QPoint viewportPoint);
    void UpdateCursor(MarqueeGrip grip);
    QPoint Origin() const;
    void ChangeMarquee(const Rect& marquee);

    QSize m_size;
    PartSource m_source;
    int m_scale = 1;
    // The picture part last asked for, kept while the same part is on screen.
    QRect m_cachedPart;
    QImage m_cached;

    bool m_marqueeShown = false;
    bool m_selected = false;
    Rect m_marquee{0, 0, 32, 32};
    MarqueeGrip m_dragGrip = MarqueeGrip::None;
    Rect m_dragStart;
    QPoint m_dragFrom;
    bool m_pickMode = false;
};

} // namespace quillaby::ui
