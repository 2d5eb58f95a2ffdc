/*
 * Plays a cursor document in a small box. A PreviewPlayer built from the document supplies the
 * pictures, and a timer calls its Tick every kPreviewTickMs. The picture is converted and
 * repainted only when Tick reports a change. Fit places the picture in device pixels, and
 * paintEvent draws it there on white, smoothing only a reduced picture.
 */
#include "ui/widgets/preview_widget.h"

#include "document/ani_cursor.h"
#include "ui/image_conversion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillaby::ui {

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Cursor Preview");
    setAccessibleDescription("The animation, playing");
    // The whole box is painted every time: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    // A precise timer keeps the short interval close to its nominal length.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPreviewTickMs);
    connect(&m_timer, &QTimer::timeout, this, &PreviewWidget::Tick);
}

void PreviewWidget::SetDocument(const TKAniCur& document, const ImageChoice& image)
{
    m_timer.stop();
    m_player.Build(document, PreviewPlayer::Pictures::OnWhite, image);
    m_firstSide = 0;
    // With no steps or no frames, m_firstSide stays 0, and that is what PreviewZoom receives.
    if (document.StepCount() > 0 && document.FrameCount() > 0) {
        const ImageSize first = document.StepFrame(0).SizeOf(0);
        m_firstSide = std::max(first.width, first.height);
    }
    Restart();
}

void PreviewWidget::Restart()
{
    m_player.Restart();
    UpdatePicture();
    // An empty player or a disabled widget shows its picture, which may be empty, but does not
    // play.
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
    // A tick that leaves the step unchanged costs no conversion and no repaint.
    if (m_player.Tick())
        UpdatePicture();
}

void PreviewWidget::UpdatePicture()
{
    m_picture = m_player.Empty() ? QImage() : ToQImage(m_player.Picture());
    update();
}

PictureFit PreviewWidget::Fit() const
{
    // At the size the desktop draws the pointer (whole screen pixels per pixel at a high scale,
    // fewer for a larger image), reduced when too large.
    const qreal ratio = devicePixelRatioF();
    // The box is measured in device pixels, rounded down: at scale 1.5, a 65-pixel-wide box offers
    // 97.
    return FitPicture(
        m_picture.width(), m_picture.height(), static_cast<int>(std::floor(width() * ratio)),
        static_cast<int>(std::floor(height() * ratio)),
        PreviewZoom(ratio, m_firstSide, std::max(m_picture.width(), m_picture.height())));
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const PictureFit fit = Fit();
    if (fit.Empty())
        return;
    const qreal ratio = devicePixelRatioF();
    // Painting happens in device pixels, so Fit's rectangle maps one to one onto the screen and an
    // unreduced picture stays sharp.
    painter.scale(1 / ratio, 1 / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit.reduced);
    const Rect& shown = fit.shown;
    painter.drawImage(QRect(shown.left, shown.top, shown.Width(), shown.Height()), m_picture);
}

} // namespace quillaby::ui
