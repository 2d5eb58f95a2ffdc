#include "ui/widgets/hotspot_picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillaby::ui {

HotspotPicture::HotspotPicture(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Hotspot picture");
    setAccessibleDescription("The first frame with the hotspot marked; click a pixel to make it "
                             "the hotspot");
    setCursor(Qt::CrossCursor);
}

void HotspotPicture::SetPicture(const QImage& picture)
{
    m_picture = picture;
    setFixedSize(picture.isNull() ? QSize(1, 1) : picture.size());
    update();
}

QSize HotspotPicture::sizeHint() const
{
    return m_picture.isNull() ? QSize(1, 1) : m_picture.size();
}

void HotspotPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

void HotspotPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The picture shows the frame at its own size: widget pixels are frame pixels.
    const QPoint at = event->position().toPoint();
    emit clicked(at.x(), at.y());
}

} // namespace quillaby::ui
