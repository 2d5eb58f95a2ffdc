#include "ui/main/job_runner.h"

#include "app/command_boundary.h"

#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace quillaby::ui {

namespace {
// Often enough for a gauge that moves smoothly, rarely enough to cost the work nothing.
constexpr int kPollMs = 50;
} // namespace

JobRunner::JobRunner(QProgressBar& gauge, QPushButton& cancel, Prompts& prompts, QWidget& window)
    : QObject(&window), m_gauge(gauge), m_cancel(cancel), m_prompts(prompts),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), &window))
{
    m_cancel.hide();
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(&m_cancel, &QPushButton::clicked, this, &JobRunner::Cancel);
    connect(m_escape, &QShortcut::activated, this, &JobRunner::Cancel);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &JobRunner::Poll);
}

JobRunner::~JobRunner()
{
    if (m_job)
        m_job->Cancel();
    // m_owner goes last and waits for the thread, which uses nothing of this object.
}

void JobRunner::Begin(Job& job, std::function<void()> finish, std::shared_ptr<void> owner)
{
    m_job = &job;
    m_finish = std::move(finish);
    m_owner = std::move(owner);
    ShowProgress(0, 0);
    m_cancel.setEnabled(true);
    m_cancel.show();
    m_escape->setEnabled(true);
    m_poll.start();
    emit busyChanged(true);
}

void JobRunner::Cancel()
{
    if (!m_job)
        return;
    m_job->Cancel();
    // Pressed once is enough: the work stops at its next step.
    m_cancel.setEnabled(false);
}

void JobRunner::ShowProgress(int done, int total)
{
    m_gauge.setMaximum(total > 0 ? total : 100);
    m_gauge.setValue(total > 0 ? done : 0);
}

void JobRunner::Poll()
{
    if (!m_job)
        return;
    const Job::Progress progress = m_job->CurrentProgress();
    ShowProgress(progress.done, progress.total);
    if (!m_job->Done())
        return;
    m_poll.stop();
    // Idle before the result is adopted, so the adoption may start the next job.
    const std::function<void()> finish = std::exchange(m_finish, nullptr);
    const std::shared_ptr<void> owner = std::exchange(m_owner, nullptr);
    m_job = nullptr;
    ShowProgress(0, 0);
    m_cancel.hide();
    m_escape->setEnabled(false);
    emit busyChanged(false);
    // A cancel passes without a word: nothing happened.
    RunCommand(m_prompts, finish);
}

} // namespace quillaby::ui
