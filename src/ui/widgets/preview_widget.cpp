#include "ui/widgets/preview_widget.h"

#include "ui/image_conversion.h"

#include <QPainter>

namespace quillaby::ui {

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Cursor Preview");
    setAccessibleDescription("The animation, playing");
    // The whole box is painted every time: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPreviewTickMs);
    connect(&m_timer, &QTimer::timeout, this, &PreviewWidget::Tick);
}

void PreviewWidget::SetDocument(const TKAniCur& document)
{
    m_timer.stop();
    m_player.Build(document);
    Restart();
}

void PreviewWidget::Restart()
{
    m_player.Restart();
    m_player.Place(width(), height());
    UpdatePicture();
    if (!m_player.Empty() && isEnabled())
        m_timer.start();
}

void PreviewWidget::SetPlaying(bool on)
{
    if (!on) {
        m_timer.stop();
        return;
    }
    Restart();
}

void PreviewWidget::Tick()
{
    if (m_player.Tick())
        UpdatePicture();
}

void PreviewWidget::UpdatePicture()
{
    m_picture = m_player.Empty() ? QImage() : ToQImage(m_player.Picture());
    update();
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(m_player.Left(), m_player.Top(), m_picture);
}

void PreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_player.Place(width(), height());
}

} // namespace quillaby::ui
