#include "ui/tool/frame_preview.h"

#include "ui/widgets/checkerboard.h"

#include <QMouseEvent>
#include <QPainter>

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
    resize(sizeHint());
    update();
}

void FramePreview::SetScale(int scale)
{
    m_scale = std::max(1, scale);
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize FramePreview::sizeHint() const
{
    if (m_picture.isNull())
        return {32, 32};
    return m_picture.size() * m_scale;
}

void FramePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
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
