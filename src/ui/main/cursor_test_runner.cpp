#include "ui/main/cursor_test_runner.h"

#include "app/command_boundary.h"

#include "ui/image_conversion.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>

#include <algorithm>

namespace quillaby::ui {

CursorTestRunner::CursorTestRunner(DocumentSession& session, Prompts& prompts, QObject* parent)
    : QObject(parent), m_session(session), m_prompts(prompts)
{
    m_duration.setSingleShot(true);
    m_duration.setInterval(CursorTest::kDurationMs);
    connect(&m_duration, &QTimer::timeout, this, &CursorTestRunner::TimeOut);
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(kPreviewTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CursorTestRunner::Tick);
}

CursorTestRunner::~CursorTestRunner()
{
    // The pointer belongs to the application, which outlives the window.
    if (m_overriding)
        QApplication::restoreOverrideCursor();
}

void CursorTestRunner::Toggle()
{
    if (m_test.Running()) {
        End();
        m_test.Stop(m_prompts);
        return;
    }
    RunCommand(m_prompts, [this] { m_test.Toggle(m_session, m_prompts); });
    if (!m_test.Running())
        return;
    ShowPicture(false);
    m_duration.start();
    if (m_test.Player().StepCount() > 1)
        m_tick.start();
}

void CursorTestRunner::TimeOut()
{
    End();
    m_test.Stop(m_prompts);
}

void CursorTestRunner::Tick()
{
    // Long work puts its hourglass over the test's pointer; changing the top cursor then would
    // turn the hourglass into the animation.
    const QCursor* top = QApplication::overrideCursor();
    if (top && top->shape() != Qt::BitmapCursor)
        return;
    if (m_test.Running() && m_test.Player().Tick())
        ShowPicture(true);
}

void CursorTestRunner::ShowPicture(bool replace)
{
    PreviewPlayer& player = m_test.Player();
    QCursor cursor(Qt::ArrowCursor);
    if (!player.Empty()) {
        const Bitmap32& picture = player.Picture();
        // A hotspot typed outside the frame is kept in the file; the pointer needs one inside.
        cursor = QCursor(QPixmap::fromImage(ToQImage(picture)),
                         std::clamp(m_test.HotspotX(), 0, picture.Width() - 1),
                         std::clamp(m_test.HotspotY(), 0, picture.Height() - 1));
    }
    if (replace && m_overriding) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        m_overriding = true;
    }
}

void CursorTestRunner::End()
{
    m_duration.stop();
    m_tick.stop();
    if (m_overriding) {
        QApplication::restoreOverrideCursor();
        m_overriding = false;
    }
}

} // namespace quillaby::ui
