/*
 * Paints a picture it is given, enlarged by a whole zoom and centred, with the middle pixel
 * outlined. The caller asks SourceSize how large that picture should be.
 */
#include "ui/widgets/magnifier.h"

#include <QPainter>

#include <algorithm>

namespace quillaby::ui {
namespace {

inline constexpr int kSide = 120;

} // namespace

Magnifier::Magnifier(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Magnifier");
    setAccessibleDescription("The picture around the mouse pointer, enlarged");
    setFixedSize(kSide, kSide);
}

QSize Magnifier::sizeHint() const
{
    return QSize(kSide, kSide);
}

void Magnifier::SetZoom(int zoom)
{
    // The zoom is clamped to 1 through 10.
    m_zoom = std::clamp(zoom, 1, 10);
    update();
}

QSize Magnifier::SourceSize() const
{
    // An odd side keeps the pointer's pixel in the middle.
    const int side = (width() / m_zoom) | 1;
    // With the fixed width of 120, zoom 2 gives 61 and zoom 3 gives 41. 61 pixels at zoom 2 is
    // 122, so the edges are cropped by one.
    return QSize(side, side);
}

void Magnifier::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void Magnifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_picture.isNull()) {
        const QSize shown = m_picture.size() * m_zoom;
        // A picture larger than the widget gets a negative offset and is cropped evenly on both
        // sides.
        const QPoint at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        painter.drawImage(QRect(at, shown), m_picture);
        // The middle pixel, outlined in both colours so it shows on any picture.
        const QRect middle(at + QPoint(m_picture.width() / 2, m_picture.height() / 2) * m_zoom,
                           QSize(m_zoom, m_zoom));
        painter.setPen(QPen(Qt::black, 0));
        // Black one pixel around the middle pixel's zoomed square, then white one pixel further
        // out.
        painter.drawRect(middle.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::white, 0));
        painter.drawRect(middle.adjusted(-2, -2, 1, 1));
    }
    painter.setPen(QPen(palette().color(QPalette::Mid), 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace quillaby::ui
