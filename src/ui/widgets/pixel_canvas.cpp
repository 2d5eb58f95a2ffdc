/*
 * Draws the pixel editor's picture at a whole zoom and turns pointer and key events into editor
 * strokes, panning and zoom requests. Rebuild caches two images from the editor's picture: the
 * shown picture with masked pixels cleared, and a white overlay marking inverting pixels.
 * paintEvent scales only the exposed part of each image, drawing over the checkerboard and onion
 * pictures, then adds the grid, the selection and the hotspot. Each stroke event calls the editor
 * first and then PictureChanged, which rebuilds the cache and resizes on a size change, before
 * pictureEdited is emitted. The pan fields carry state from press through move to release and
 * drive the scroll area's bars.
 */
#include "ui/widgets/pixel_canvas.h"

#include "ui/image_conversion.h"
#include "ui/widgets/checkerboard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillaby::ui {

PixelCanvas::PixelCanvas(drawing::PixelEditor& editor, QScrollArea* area, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_area(area)
{
    setAccessibleName("Drawing canvas");
    // Mouse tracking lets moves with no button held report the pointer's pixel. Strong focus lets
    // the space bar reach keyPressEvent. The opaque-paint attribute is allowed because paintEvent
    // fills every exposed rectangle itself.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Rebuild();
}

void PixelCanvas::SetZoom(int zoom)
{
    // The zoom is kept between 1 and 64 screen pixels per picture pixel, so PixelAt and paintEvent
    // never divide by zero. Resizing to the new hint lets the scroll area adjust its bars.
    m_zoom = std::clamp(zoom, 1, 64);
    resize(sizeHint());
    update();
}

void PixelCanvas::SetOnion(std::vector<QImage> pictures, double opacity)
{
    // These are drawn in vector order beneath the picture, all at this one opacity.
    m_onion = std::move(pictures);
    m_onionOpacity = opacity;
    update();
}

void PixelCanvas::PictureChanged()
{
    Rebuild();
    // Resizing only on a real size change avoids a relayout for every stroke step.
    if (size() != sizeHint())
        resize(sizeHint());
    update();
}

QSize PixelCanvas::sizeHint() const
{
    const drawing::CanvasImage& image = m_editor.Image();
    return {image.Width() * m_zoom, image.Height() * m_zoom};
}

drawing::Point PixelCanvas::PixelAt(QPoint position) const
{
    // This uses floor rather than integer division, so points left of or above the widget give
    // negative pixels. At zoom 8, x = -3 gives -1, while -3 / 8 would give 0 and land on the first
    // column.
    return {static_cast<int>(std::floor(static_cast<double>(position.x()) / m_zoom)),
            static_cast<int>(std::floor(static_cast<double>(position.y()) / m_zoom))};
}

QPoint PixelCanvas::CentreOf(drawing::Point pixel) const
{
    // At zoom 8, pixel (2, 3) centres at (20, 28). At zoom 1 the half is 0, so the "centre" is the
    // pixel's own corner.
    return {pixel.x * m_zoom + m_zoom / 2, pixel.y * m_zoom + m_zoom / 2};
}

void PixelCanvas::Rebuild()
{
    const drawing::CanvasImage& image = m_editor.Image();
    // The clearing below works on this local Bitmap32, not on the editor's image.
    Bitmap32 shown = image.pixels;
    m_hasInverting = false;
    // The overlay is remade at the picture's size and starts fully transparent, so pixels that
    // stopped inverting vanish from it.
    m_inverting = QImage(image.Width(), image.Height(), QImage::Format_ARGB32);
    m_inverting.fill(Qt::transparent);
    // Inverting pixels are looked for only in pictures without alpha. With alpha, no pixel is
    // marked and m_hasInverting stays false.
    if (!drawing::HasAlpha(image))
        for (int y = 0; y < shown.Height(); ++y)
            for (int x = 0; x < shown.Width(); ++x)
                if (shown.Pixel(x, y) == drawing::kInvertPixel) {
                    // Opaque white drawn in Difference mode turns whatever lies beneath into its
                    // complement.
                    m_inverting.setPixel(x, y, 0xFFFFFFFFu);
                    m_hasInverting = true;
                }
    // Masked pixels keep a colour for the screen; on the canvas they are see-through.
    if (!drawing::HasAlpha(image))
        for (Color32& c : shown.Pixels())
            if (AlphaOf32(c) == 0)
                c = 0;
    m_picture = ToQImage(shown);
}

void PixelCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().window());
    const QRect whole(QPoint(0, 0), sizeHint());
    const QRect area = exposed & whole;
    if (area.isEmpty())
        return;
    PaintCheckerboard(painter, area, QPoint(0, 0));

    // Only the pixels the exposed area shows are scaled.
    const QRect pixels(area.left() / m_zoom, area.top() / m_zoom,
                       area.right() / m_zoom - area.left() / m_zoom + 1,
                       area.bottom() / m_zoom - area.top() / m_zoom + 1);
    // At zoom 8, an exposed span from x 10 to 25 (right inclusive) gives pixels 1 to 3 (10 / 8 =
    // 1, 25 / 8 = 3) and a target from x 8 to 31. Drawing whole pixels keeps each scaled pixel
    // square, and the clip set next trims the overhang.
    const QRect target(pixels.left() * m_zoom, pixels.top() * m_zoom, pixels.width() * m_zoom,
                       pixels.height() * m_zoom);
    painter.setClipRect(area);
    if (!m_onion.empty()) {
        // Onion pictures go beneath the current picture, so its transparent pixels let them show.
        painter.setOpacity(m_onionOpacity);
        for (const QImage& picture : m_onion)
            painter.drawImage(target, picture, pixels);
        painter.setOpacity(1.0);
    }
    painter.drawImage(target, m_picture, pixels);
    if (m_hasInverting) {
        // Difference with the white overlay inverts everything painted so far, and transparent
        // overlay pixels change nothing. The mode is reset afterwards so the grid and the marks
        // draw normally.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.drawImage(target, m_inverting, pixels);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // The grid appears only from zoom 4 up. The +1 draws the closing border after the last visible
    // pixel.
    if (m_zoom >= 4) {
        painter.setPen(QColor(128, 128, 128, 90));
        for (int x = pixels.left(); x <= pixels.right() + 1; ++x)
            painter.drawLine(x * m_zoom, target.top(), x * m_zoom, target.bottom());
        for (int y = pixels.top(); y <= pixels.bottom() + 1; ++y)
            painter.drawLine(target.left(), y * m_zoom, target.right(), y * m_zoom);
    }

    if (const auto& selection = m_editor.CurrentSelection()) {
        // Width and height are one less because a one-pixel pen outlines width + 1 pixels. A 4 x 2
        // selection at zoom 8 therefore outlines exactly 32 x 16. White under a black dash keeps
        // the outline visible on light and dark pixels alike.
        const QRect box(selection->left * m_zoom, selection->top * m_zoom,
                        selection->width * m_zoom - 1, selection->height * m_zoom - 1);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(box);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(box);
    }

    const QPoint hotspot = CentreOf(m_editor.Hotspot());
    painter.setPen(QPen(QColor(220, 0, 0), 1));
    painter.drawLine(hotspot.x(), 0, hotspot.x(), whole.bottom());
    painter.drawLine(0, hotspot.y(), whole.right(), hotspot.y());
    // The half-side is at least 2. At zoom 8: half 4, and the box runs from centre - 4 for 8
    // pixels, outlining exactly the hotspot's own pixel.
    const int half = std::max(m_zoom / 2, 2);
    painter.drawRect(hotspot.x() - half, hotspot.y() - half, 2 * half - 1, 2 * half - 1);
}

void PixelCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const bool pan =
        event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_spaceHeld);
    // Without a scroll area there is no pan. A middle press then falls to the button check and is
    // dropped, while a space-left press draws.
    if (pan && m_area) {
        m_panning = true;
        // Global positions are used because the widget moves under the pointer as the bars scroll.
        m_panStart = event->globalPosition().toPoint();
        m_scrollStart = {m_area->horizontalScrollBar()->value(),
                         m_area->verticalScrollBar()->value()};
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // Left draws as the primary button and right as the secondary. The pixel is passed even when
    // it lies outside the picture.
    m_editor.Press(PixelAt(event->position().toPoint()), event->button() == Qt::LeftButton
                                                             ? drawing::Button::Primary
                                                             : drawing::Button::Secondary);
    PictureChanged();
    emit pictureEdited();
}

void PixelCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        // Dragging right by 30 screen pixels sets the bar to its start value minus 30, so the
        // picture follows the hand. QScrollBar clamps the value to its range.
        const QPoint moved = event->globalPosition().toPoint() - m_panStart;
        m_area->horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
        m_area->verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
        return;
    }
    const drawing::Point pixel = PixelAt(event->position().toPoint());
    // (-1, -1) tells listeners the pointer is off the picture, even while it is still over the
    // widget.
    if (m_editor.Image().Contains(pixel))
        emit pointerMoved(pixel.x, pixel.y);
    else
        emit pointerMoved(-1, -1);
    // Moves feed the editor only during a stroke that a press began.
    if (m_editor.Stroking()) {
        m_editor.Move(pixel);
        PictureChanged();
        emit pictureEdited();
    }
}

void PixelCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // The pan is checked first, so a release never reaches the editor during a pan.
    if (m_panning) {
        m_panning = false;
        unsetCursor();
        return;
    }
    // A release with no stroke, such as of a button the press ignored, is dropped.
    if (!m_editor.Stroking())
        return;
    m_editor.Release(PixelAt(event->position().toPoint()));
    PictureChanged();
    emit pictureEdited();
}

void PixelCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    // Only the sign matters: one notch or a fast swipe each emit a single step. A purely
    // horizontal scroll (y delta 0) emits nothing but is still accepted.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        emit zoomStep(delta > 0 ? 1 : -1);
    event->accept();
}

void PixelCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Auto-repeat presses are swallowed, so holding space sets the cursor once and never
        // reaches the base class.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            setCursor(Qt::OpenHandCursor);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void PixelCanvas::keyReleaseEvent(QKeyEvent* event)
{
    // Only the real release ends space mode. A pan still under way keeps its closed hand until
    // mouseReleaseEvent.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        if (!m_panning)
            unsetCursor();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PixelCanvas::leaveEvent(QEvent* event)
{
    // Leaving the widget clears the pointer readout, just as leaving the picture does.
    emit pointerMoved(-1, -1);
    QWidget::leaveEvent(event);
}

} // namespace quillaby::ui
