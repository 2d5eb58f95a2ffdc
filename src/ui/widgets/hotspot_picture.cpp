/*
 * Shows a picture fitted into the widget in device pixels and lets a click or an arrow key pick
 * one of its pixels as the hotspot. Fit turns the widget size into a PictureFit shifted by an
 * inset that leaves room for the focus ring. Painting, PointOfPixel and click handling all use
 * that same fit, so what is drawn and what is hit agree. The hotspot fields change only through
 * SetHotspot; clicks and keys only emit hotspotChosen with the proposed pixel.
 */
#include "ui/widgets/hotspot_picture.h"

#include "ui/widgets/arrow_keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillaby::ui {

namespace {

// The extent comes from Rect's own Width and Height; only the left and top corner are copied
// directly.
QRect ToQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// A ring of width `t` just outside `inner`.
void FillRing(QPainter& painter, const QRect& inner, int t, const QColor& color)
{
    // The top and bottom strips span the full outer width, while the side strips span only the
    // inner height, so the four never overlap. The +1 offsets are needed because QRect's right and
    // bottom are inclusive.
    const QRect outer = inner.adjusted(-t, -t, t, t);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), t), color);
    painter.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), t), color);
    painter.fillRect(QRect(outer.left(), inner.top(), t, inner.height()), color);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), t, inner.height()), color);
}

} // namespace

HotspotPicture::HotspotPicture(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Hotspot picture");
    setAccessibleDescription("The first frame with the hotspot marked; click a pixel or use the "
                             "arrow keys to move the hotspot");
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HotspotPicture::SetPicture(const QImage& picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

void HotspotPicture::SetHotspot(int x, int y)
{
    m_hotspotX = x;
    m_hotspotY = y;
    update();
}

int HotspotPicture::Thickness() const
{
    return WholeScale(devicePixelRatioF());
}

int HotspotPicture::Inset() const
{
    // Three thicknesses: the focus ring fills the outer two, and the third keeps a gap between the
    // ring and the picture.
    return 3 * Thickness();
}

PictureFit HotspotPicture::Fit() const
{
    const qreal ratio = devicePixelRatioF();
    const int inset = Inset();
    // The box is the widget size in device pixels, floored, less the inset on both sides. The
    // fitted rect is then shifted by the inset, so it is measured from the widget's corner.
    PictureFit fit = FitPicture(m_picture.width(), m_picture.height(),
                                static_cast<int>(std::floor(width() * ratio)) - 2 * inset,
                                static_cast<int>(std::floor(height() * ratio)) - 2 * inset);
    fit.shown.left += inset;
    fit.shown.right += inset;
    fit.shown.top += inset;
    fit.shown.bottom += inset;
    return fit;
}

QPoint HotspotPicture::PointOfPixel(int x, int y) const
{
    const Rect r = Fit().PixelRect(x, y);
    const qreal ratio = devicePixelRatioF();
    // The pixel rect's midpoint in device pixels, divided by the ratio and truncated back to
    // widget coordinates. For example, a rect from 10 to 20 at ratio 2 gives 15, which becomes 7.
    return QPoint(static_cast<int>((r.left + r.right) / 2 / ratio),
                  static_cast<int>((r.top + r.bottom) / 2 / ratio));
}

QSize HotspotPicture::sizeHint() const
{
    return QSize(200, 160);
}

QSize HotspotPicture::minimumSizeHint() const
{
    return QSize(48, 48);
}

void HotspotPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Device pixels from here on: whole-factor zoom and one-pixel lines stay exact at any scale.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const int t = Thickness();
    if (hasFocus()) {
        // The ring takes the outermost 2t device pixels: the inner rect is the edge shrunk by 2t,
        // and FillRing grows it back by the same amount.
        const QRect edge(0, 0, static_cast<int>(std::floor(width() * ratio)),
                         static_cast<int>(std::floor(height() * ratio)));
        FillRing(painter, edge.adjusted(2 * t, 2 * t, -2 * t, -2 * t), 2 * t,
                 palette().color(QPalette::Highlight));
    }
    const PictureFit fit = Fit();
    // An empty fit, such as with no picture, leaves only the focus ring painted.
    if (fit.Empty())
        return;
    const QRect shown = ToQRect(fit.shown);
    painter.save();
    // The clip keeps the grid lines inside the picture. Save and restore drop the clip again
    // before the hotspot, whose rings and arms reach past the picture's edge.
    painter.setClipRect(shown);
    // Smoothing is used only when the picture is shrunk; enlarged pixels stay hard-edged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit.reduced);
    painter.drawImage(shown, m_picture);
    if (fit.grid) {
        // Grey at half strength darkens light pixels and lightens dark ones alike.
        const QColor line(128, 128, 128, 128);
        // Only interior lines are drawn, one at each multiple of the zoom: a picture 4 pixels wide
        // gets three vertical lines.
        for (int x = 1; x < fit.pictureWidth; ++x)
            painter.fillRect(QRect(shown.left() + x * fit.zoom, shown.top(), 1, shown.height()),
                             line);
        for (int y = 1; y < fit.pictureHeight; ++y)
            painter.fillRect(QRect(shown.left(), shown.top() + y * fit.zoom, shown.width(), 1),
                             line);
    }
    painter.restore();
    PaintHotspot(painter, fit);
}

void HotspotPicture::PaintHotspot(QPainter& painter, const PictureFit& fit) const
{
    // A hotspot outside the picture, which includes any hotspot when the picture is empty, draws
    // no mark.
    if (m_hotspotX < 0 || m_hotspotY < 0 || m_hotspotX >= fit.pictureWidth ||
        m_hotspotY >= fit.pictureHeight)
        return;
    const int t = Thickness();
    const QRect pixel = ToQRect(fit.PixelRect(m_hotspotX, m_hotspotY));
    // White inside black: one of the two stands out on any colour, and the pixel stays visible.
    FillRing(painter, pixel, t, Qt::white);
    FillRing(painter, pixel.adjusted(-t, -t, t, t), t, Qt::black);
    // Arms lead the eye to a small mark on a large picture.
    const int reach = std::max(4 * t, 2 * std::max(pixel.width(), pixel.height()));
    // The two rings together reach 2t beyond the pixel, so the arms start just outside this rect.
    // With t of 1 and a pixel rect 8 wide, reach is 16.
    const QRect ring = pixel.adjusted(-2 * t, -2 * t, 2 * t, 2 * t);
    // Half a thickness back from the pixel's middle, so an arm t wide is centred on the pixel.
    const int cx = pixel.left() + pixel.width() / 2 - t / 2;
    const int cy = pixel.top() + pixel.height() / 2 - t / 2;
    const QRect arms[] = {
        QRect(cx, ring.top() - reach, t, reach), QRect(cx, ring.bottom() + 1, t, reach),
        QRect(ring.left() - reach, cy, reach, t), QRect(ring.right() + 1, cy, reach, t)};
    for (const QRect& arm : arms) {
        // Black grown by t on every side is painted first, then white on top, so each arm is a
        // white bar with a black border like the rings.
        painter.fillRect(arm.adjusted(-t, -t, t, t), Qt::black);
        painter.fillRect(arm, Qt::white);
    }
}

void HotspotPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qreal ratio = devicePixelRatioF();
    // The release point in device pixels, floored so any point inside a pixel's span maps to that
    // pixel. Outside the picture PixelAt gives nothing and no signal follows.
    const QPointF at = event->position() * ratio;
    if (const auto pixel = Fit().PixelAt(static_cast<int>(std::floor(at.x())),
                                         static_cast<int>(std::floor(at.y()))))
        emit hotspotChosen(pixel->x, pixel->y);
}

void HotspotPicture::keyPressEvent(QKeyEvent* event)
{
    const std::optional<ArrowStep> step = ArrowStepOf(event->key());
    if (!step) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int dx = step->dx, dy = step->dy;
    // With no picture, an arrow key is consumed without effect instead of being passed to the base
    // class.
    if (m_picture.isNull())
        return;
    const PixelPoint next =
        NudgedHotspot({m_hotspotX, m_hotspotY}, dx, dy, m_picture.width(), m_picture.height());
    // Only a changed position is signalled. The mark itself moves only once SetHotspot is called.
    if (next != PixelPoint{m_hotspotX, m_hotspotY})
        emit hotspotChosen(next.x, next.y);
}

void HotspotPicture::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus ring depends on hasFocus, so each focus change repaints.
    update();
}

void HotspotPicture::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace quillaby::ui
