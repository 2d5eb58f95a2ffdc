/*
 * Shows a picture scaled by a whole factor inside a scroll area, and edits a selection marquee
 * over it. The scroll bar values are the content offset. Origin turns them into the viewport
 * position of the picture's corner, and every conversion between viewport points and picture
 * pixels goes through Origin and m_scale. Pixels come from a PartSource asked only for the part on
 * screen, and the last part is kept as a cache. Drags and arrow keys build new marquees through
 * DragMarquee and ChangeMarquee, while pick mode turns a release, Return or Space into PixelPicked
 * instead.
 */
#include "ui/widgets/image_view.h"

#include "ui/widgets/arrow_keys.h"
#include "ui/widgets/checkerboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillaby::ui {
namespace {

inline constexpr int kHandleSize = 6;
inline constexpr int kMaxScale = 16;

// Division rounding toward negative infinity, unlike C++ truncation: FloorDiv(-5, 4) is -2, where
// -5 / 4 gives -1. The divisor must be positive.
int FloorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int CeilDiv(int value, int divisor)
{
    // Ceiling through the floor of the negation: CeilDiv(5, 4) is -FloorDiv(-5, 4), which is 2.
    return -FloorDiv(-value, divisor);
}

} // namespace

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setAccessibleName("Image view");
    setAccessibleDescription("The picture to import; the red marquee marks the part to take. "
                             "Arrow keys move the marquee, Shift with arrow keys resizes it, "
                             "Ctrl with + and - or the wheel zooms");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setAccessibleName("Horizontal scroll bar");
    verticalScrollBar()->setAccessibleName("Vertical scroll bar");
}

void ImageView::SetPicture(QSize size, PartSource source)
{
    m_size = size;
    m_source = std::move(source);
    // Clearing the cached part makes the next paint ask the new source, since an empty rect
    // contains no part.
    m_cachedPart = QRect();
    m_cached = QImage();
    UpdateScrollBars();
    viewport()->update();
}

void ImageView::SetPicture(const QImage& picture)
{
    // The lambda captures the image by value, so the part source does not depend on the caller's
    // variable.
    SetPicture(picture.size(), [picture](const QRect& part) { return picture.copy(part); });
}

void ImageView::SetScale(int scale)
{
    ZoomAbout(scale, viewport()->rect().center());
}

void ImageView::ZoomAbout(int scale, QPoint viewportPoint)
{
    // Clamped to 1 through 16. An unchanged scale returns before the scroll bars are touched.
    scale = std::clamp(scale, 1, kMaxScale);
    if (scale == m_scale)
        return;
    // The picture point under `viewportPoint` stays there.
    const QPoint content = viewportPoint - Origin();
    // Content coordinates grow with the scale, so the point is rescaled. With the scroll at 100,
    // the point at 50 and the scale going from 2 to 4, content 150 becomes 300 and the new scroll
    // is 250, which keeps picture pixel 75 under the point.
    const QPoint kept = content * scale / m_scale;
    m_scale = scale;
    // The ranges must grow first, or setValue would clamp the new offsets to the old, smaller
    // range.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(kept.x() - viewportPoint.x());
    verticalScrollBar()->setValue(kept.y() - viewportPoint.y());
    viewport()->update();
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One notch is 120 units; a delta under a notch gives zero steps and no zoom.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ZoomAbout(m_scale + steps, event->position().toPoint());
}

void ImageView::SetMarqueeShown(bool on)
{
    m_marqueeShown = on;
    viewport()->update();
}

void ImageView::SetMarquee(const Rect& marquee)
{
    m_marquee = marquee;
    viewport()->update();
}

void ImageView::SetMarqueeSelected(bool on)
{
    m_selected = on;
    viewport()->update();
}

void ImageView::EnsureMarqueeVisible()
{
    const QPoint corner(std::min(m_marquee.left, m_marquee.right) * m_scale,
                        std::min(m_marquee.top, m_marquee.bottom) * m_scale);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Scrolls only when the corner lies before the view or within 16 pixels of its far edge. It
    // then leaves a 16-pixel margin before the corner; the scroll bar clamps a negative value to
    // its minimum.
    if (corner.x() < h->value() || corner.x() + 16 > h->value() + viewport()->width())
        h->setValue(corner.x() - 16);
    if (corner.y() < v->value() || corner.y() + 16 > v->value() + viewport()->height())
        v->setValue(corner.y() - 16);
}

void ImageView::SetPickMode(bool on)
{
    m_pickMode = on;
    m_dragGrip = MarqueeGrip::None;
    if (on)
        viewport()->setCursor(Qt::CrossCursor);
    else
        viewport()->unsetCursor();
}

QPoint ImageView::Origin() const
{
    // The scroll values are the content offset, so the picture's corner sits at their negation.
    return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QPoint ImageView::ViewportPointOf(QPoint pixel) const
{
    return Origin() + pixel * m_scale;
}

std::optional<QPoint> ImageView::PixelAt(QPoint viewportPoint) const
{
    const QPoint at = viewportPoint - Origin();
    // Flooring matters left of or above the picture: at scale 4, a point 3 pixels left of it gives
    // pixel -1 and is rejected, where truncation would give 0.
    const QPoint pixel(FloorDiv(at.x(), m_scale), FloorDiv(at.y(), m_scale));
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= m_size.width() ||
        pixel.y() >= m_size.height())
        return std::nullopt;
    return pixel;
}

void ImageView::UpdateScrollBars()
{
    const QSize content = m_size * m_scale;
    const QSize room = viewport()->size();
    // The range is how far the scaled picture exceeds the viewport, or 0 when it fits. A single
    // step moves 8 picture pixels at any scale.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setSingleStep(8 * m_scale);
    verticalScrollBar()->setSingleStep(8 * m_scale);
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport size sets the ranges and page steps, so every resize redoes them.
    UpdateScrollBars();
}

void ImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    Render(painter, event->rect());
}

void ImageView::Render(QPainter& painter, const QRect& area)
{
    painter.save();
    painter.setClipRect(area);
    // The checkerboard is anchored to the picture origin, so it scrolls with the picture.
    PaintCheckerboard(painter, area, Origin());

    const QRect onScreen(Origin(), m_size * m_scale);
    const QRect visible = onScreen & viewport()->rect();
    if (m_source && !visible.isEmpty()) {
        // The picture pixels the viewport shows, partly shown ones included.
        const QPoint from = visible.topLeft() - Origin();
        // To is one past the last visible content point, so partly shown pixels at both ends are
        // included. At scale 4, content 6 through 20 gives pixels 1 through 5.
        const QPoint to = visible.bottomRight() + QPoint(1, 1) - Origin();
        const QRect part(QPoint(FloorDiv(from.x(), m_scale), FloorDiv(from.y(), m_scale)),
                         QPoint(CeilDiv(to.x(), m_scale) - 1, CeilDiv(to.y(), m_scale) - 1));
        // A needed part inside the cached one is reused, so repaints without scrolling or zooming
        // do not call the source.
        if (!m_cachedPart.contains(part)) {
            m_cached = m_source(part);
            m_cachedPart = part;
        }
        // The part's pixels land at multiples of the scale from the origin. The source rect is
        // taken relative to the cached image, which may be larger than the part.
        const QRect target(Origin() + part.topLeft() * m_scale, part.size() * m_scale);
        // Without smooth transformation QPainter scales by nearest neighbour.
        painter.drawImage(target, m_cached, part.translated(-m_cachedPart.topLeft()));
    }
    if (m_marqueeShown)
        DrawMarquee(painter);
    painter.restore();
}

QRect ImageView::MarqueeOnScreen() const
{
    // Min and absolute sizes normalise a marquee whose right lies left of its left, or whose
    // bottom lies above its top, into one screen rect of scale times its size.
    const int left = std::min(m_marquee.left, m_marquee.right);
    const int top = std::min(m_marquee.top, m_marquee.bottom);
    return QRect(ViewportPointOf(QPoint(left, top)),
                 QSize(std::abs(m_marquee.Width()), std::abs(m_marquee.Height())) * m_scale);
}

void ImageView::DrawMarquee(QPainter& painter) const
{
    const QRect r = MarqueeOnScreen();
    // A zero-width pen draws one-pixel lines. Shrinking by one keeps the outline inside r, whose
    // right and bottom are inclusive.
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // Handles appear only for a selected marquee; GripAt likewise tests them only then.
    if (!m_selected)
        return;
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    const int xs[] = {r.left(), r.center().x(), r.right()};
    const int ys[] = {r.top(), r.center().y(), r.bottom()};
    // Eight handles sit at the corners and edge midpoints, with the centre skipped. Each handle is
    // kHandleSize square, since a rect outlined with a one-pixel pen covers one pixel more than
    // its given size.
    for (int x : xs)
        for (int y : ys)
            if (x != xs[1] || y != ys[1])
                painter.drawRect(x - kHandleSize / 2, y - kHandleSize / 2, kHandleSize - 1,
                                 kHandleSize - 1);
}

MarqueeGrip ImageView::GripAt(QPoint p) const
{
    if (!m_marqueeShown)
        return MarqueeGrip::None;
    const QRect r = MarqueeOnScreen();
    if (m_selected) {
        // A pointer within kHandleSize / 2 + 1, that is 4 pixels, of a handle's centre on both
        // axes hits it, a little beyond the drawn box.
        auto near = [p](int x, int y) {
            return std::abs(p.x() - x) <= kHandleSize / 2 + 1 &&
                   std::abs(p.y() - y) <= kHandleSize / 2 + 1;
        };
        const int l = r.left(), cx = r.center().x(), rt = r.right();
        const int t = r.top(), cy = r.center().y(), b = r.bottom();
        // Corners are listed before edge midpoints, so on a marquee small enough for handles to
        // overlap, the corner grip wins.
        const struct
        {
            int x, y;
            MarqueeGrip grip;
        } handles[] = {
            {l, t, MarqueeGrip::TopLeft},    {rt, t, MarqueeGrip::TopRight},
            {l, b, MarqueeGrip::BottomLeft}, {rt, b, MarqueeGrip::BottomRight},
            {cx, t, MarqueeGrip::Top},       {cx, b, MarqueeGrip::Bottom},
            {l, cy, MarqueeGrip::Left},      {rt, cy, MarqueeGrip::Right},
        };
        for (const auto& h : handles)
            if (near(h.x, h.y))
                return h.grip;
    }
    // Away from the handles, or when the marquee is not selected, a point inside the marquee grips
    // the body for moving.
    return r.contains(p) ? MarqueeGrip::Body : MarqueeGrip::None;
}

void ImageView::UpdateCursor(MarqueeGrip grip)
{
    switch (grip) {
    case MarqueeGrip::Body:
        viewport()->setCursor(Qt::SizeAllCursor);
        break;
    case MarqueeGrip::Left:
    case MarqueeGrip::Right:
        viewport()->setCursor(Qt::SizeHorCursor);
        break;
    case MarqueeGrip::Top:
    case MarqueeGrip::Bottom:
        viewport()->setCursor(Qt::SizeVerCursor);
        break;
    case MarqueeGrip::TopLeft:
    case MarqueeGrip::BottomRight:
        viewport()->setCursor(Qt::SizeFDiagCursor);
        break;
    case MarqueeGrip::TopRight:
    case MarqueeGrip::BottomLeft:
        viewport()->setCursor(Qt::SizeBDiagCursor);
        break;
    case MarqueeGrip::None:
        viewport()->unsetCursor();
        break;
    }
}

void ImageView::ChangeMarquee(const Rect& marquee)
{
    // Only a real change repaints and signals, so drag steps that round to the same pixels emit
    // nothing.
    if (marquee.left == m_marquee.left && marquee.top == m_marquee.top &&
        marquee.right == m_marquee.right && marquee.bottom == m_marquee.bottom)
        return;
    m_marquee = marquee;
    viewport()->update();
    emit MarqueeChanged();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    // Focus comes first, in any mode and for any button, so the arrow keys work right after a
    // click.
    setFocus(Qt::MouseFocusReason);
    if (m_pickMode || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const MarqueeGrip grip = GripAt(at);
    // A press outside the marquee deselects it and starts no drag.
    if (grip == MarqueeGrip::None) {
        SetMarqueeSelected(false);
        return;
    }
    SetMarqueeSelected(true);
    m_dragGrip = grip;
    // The drag keeps its starting marquee and point, and each move recomputes from them, so
    // rounding never accumulates.
    m_dragStart = m_marquee;
    m_dragFrom = at;
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Emitted before the mode checks, so it also fires in pick mode and during drags.
    emit PointerMoved(at);
    if (m_pickMode)
        return;
    if (m_dragGrip == MarqueeGrip::None) {
        // Without a drag, the cursor only previews which grip a press would take.
        UpdateCursor(GripAt(at));
        return;
    }
    const QPoint moved = at - m_dragFrom;
    // Viewport movement is rounded to whole picture pixels: at scale 4, a move of 6 pixels is 1.5
    // and rounds to 2.
    const int dx = static_cast<int>(std::lround(static_cast<double>(moved.x()) / m_scale));
    const int dy = static_cast<int>(std::lround(static_cast<double>(moved.y()) / m_scale));
    const bool symmetric = event->modifiers().testFlag(Qt::ControlModifier);
    ChangeMarquee(
        DragMarquee(m_dragStart, m_dragGrip, dx, dy, symmetric, m_size.width(), m_size.height()));
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a drag, whatever the button.
    m_dragGrip = MarqueeGrip::None;
    if (!m_pickMode)
        return;
    if (const auto pixel = PixelAt(event->position().toPoint()))
        emit PixelPicked(*pixel);
}

void ImageView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Pick mode's keys are checked first, so Return and Space pick a pixel instead of reaching the
    // base class.
    if (m_pickMode && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // The keyboard's click: the pixel under the pointer, which the picker put on the marquee.
        if (const auto pixel = PixelAt(viewport()->mapFromGlobal(QCursor::pos())))
            emit PixelPicked(*pixel);
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier) &&
        (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
        SetScale(m_scale + (key == Qt::Key_Minus ? -1 : 1));
        return;
    }
    const std::optional<ArrowStep> step = ArrowStepOf(key);
    if (!step) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int dx = step->dx, dy = step->dy;
    // Arrows without a marquee fall through to the base class, which scrolls.
    if (!m_marqueeShown) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool resize = event->modifiers().testFlag(Qt::ShiftModifier);
    SetMarqueeSelected(true);
    // Shift drags the bottom-right corner and a plain arrow moves the whole body, one step at a
    // time. A keyed change also selects the marquee so its handles show.
    ChangeMarquee(DragMarquee(m_marquee, resize ? MarqueeGrip::BottomRight : MarqueeGrip::Body, dx,
                              dy, false, m_size.width(), m_size.height()));
}

QImage ImageView::RenderAround(QPoint viewportPoint, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled with the window colour first, so any part of the area beyond the viewport shows
    // background.
    image.fill(palette().color(QPalette::Window));
    const QRect area(viewportPoint - QPoint(size.width() / 2, size.height() / 2), size);
    const QRect shown = area & viewport()->rect();
    if (!shown.isEmpty()) {
        QPainter painter(&image);
        // The translation puts the area's top-left at the image's corner, and only the part inside
        // the viewport is rendered. A 15-pixel square around (40, 40) starts at (33, 33).
        painter.translate(-area.topLeft());
        Render(painter, shown);
    }
    return image;
}

} // namespace quillaby::ui
