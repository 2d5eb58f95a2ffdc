/*
 * Paints a frame picture over a checkerboard in one of two modes: fixed, where the widget is the
 * picture's size times a whole-number scale, or fitted, where the widget takes the room its layout
 * gives and FitPicture decides where the picture goes and how large it is. SetPicture, SetScale
 * and SetFitToBox update the size hint and repaint. paintEvent picks the mode's path and draws a
 * dotted focus frame in both modes. A left-button release emits clicked.
 */
#include "ui/tool/frame_preview.h"

#include "app/picture_fit.h"
#include "ui/widgets/checkerboard.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillaby::ui {

FramePreview::FramePreview(const QString& name, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FramePreview::SetPicture(const QImage& picture)
{
    m_picture = picture;
    updateGeometry();
    if (!m_fit) // fitted, the widget keeps the size its box gives it
        resize(sizeHint());
    update();
}

void FramePreview::SetScale(int scale)
{
    // A scale of 0 or below is raised to 1, so the size hint never collapses to nothing.
    m_scale = std::max(1, scale);
    updateGeometry();
    resize(sizeHint());
    update();
}

void FramePreview::SetFitToBox(bool on)
{
    m_fit = on;
    // Expanding lets the layout grow the widget. Turning fit off returns to Fixed, so the size
    // hint alone sets the size.
    setSizePolicy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  on ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize FramePreview::minimumSizeHint() const
{
    // Fitted, the widget may shrink to 32 by 32 whatever the picture. Fixed, it never goes below
    // its full scaled size.
    return m_fit ? QSize(32, 32) : sizeHint();
}

QSize FramePreview::sizeHint() const
{
    if (m_picture.isNull())
        return {32, 32};
    // A 32 by 32 frame at scale 3 asks for 96 by 96.
    return m_picture.size() * m_scale;
}

void FramePreview::PaintFitted(QPainter& painter)
{
    // The fit is computed in device pixels. On a 2x screen a 100 by 80 widget offers FitPicture
    // 200 by 160.
    const qreal ratio = devicePixelRatioF();
    const PictureFit fit = FitPicture(m_picture.width(), m_picture.height(),
                                      static_cast<int>(std::floor(width() * ratio)),
                                      static_cast<int>(std::floor(height() * ratio)));
    if (fit.Empty())
        return;
    const QRect shown(fit.shown.left, fit.shown.top, fit.shown.Width(), fit.shown.Height());
    painter.save();
    // Device pixels for the picture; the checkerboard keeps its squares' size on screen.
    painter.scale(1 / ratio, 1 / ratio);
    // The clip is set in device coordinates, then the painter returns to logical units, so the
    // checkerboard squares keep their on-screen size.
    painter.setClipRect(shown);
    painter.scale(ratio, ratio);
    // The rectangle is rounded outward so the checkerboard covers every clipped device pixel. At
    // ratio 2, a shown left edge of 3 gives a logical left of 1.
    const QRect logical(QPoint(static_cast<int>(std::floor(shown.left() / ratio)),
                               static_cast<int>(std::floor(shown.top() / ratio))),
                        QPoint(static_cast<int>(std::ceil((shown.right() + 1) / ratio)),
                               static_cast<int>(std::ceil((shown.bottom() + 1) / ratio))));
    PaintCheckerboard(painter, logical, logical.topLeft());
    painter.scale(1 / ratio, 1 / ratio);
    // Smoothing is used only when the picture was reduced. Enlarged frames keep hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit.reduced);
    painter.drawImage(shown, m_picture);
    painter.restore();
}

void FramePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_fit) {
        if (!m_picture.isNull())
            PaintFitted(painter);
        if (hasFocus()) {
            painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    // Only the scaled picture's area from the top-left corner is painted, whatever the widget's
    // actual size.
    const QRect area(QPoint(0, 0), sizeHint());
    PaintCheckerboard(painter, area, area.topLeft());
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, m_picture);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FramePreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace quillaby::ui
