#pragma once

#include "app/job.h"
#include "app/prompts.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace quillaby::ui {

// The window's long work, one job at a time: the work runs on a thread of its own while the
// window keeps painting and playing; its progress is read onto the gauge every 50 ms, with a
// Cancel button beside it (and Esc) while it runs. The result is adopted on the window's thread,
// only when the work finished: an error is shown, a cancel passes without a word.
class JobRunner : public QObject
{
    Q_OBJECT
public:
    // The gauge and the button stay the window's; the button is hidden while nothing runs.
    JobRunner(QProgressBar& gauge, QPushButton& cancel, Prompts& prompts, QWidget& window);
    ~JobRunner() override;

    bool Busy() const { return m_job != nullptr; }
    // Starts `work` unless a job runs already (then false). `adopt` gets its result on this
    // thread and may start the next job.
    template <typename Result>
    bool Start(std::function<Result(const ProgressFn&)> work, std::function<void(Result)> adopt)
    {
        if (Busy())
            return false;
        auto job = std::make_shared<ResultJob<Result>>(std::move(work));
        // Named first: the job must be in the closure before it is handed on as the owner.
        std::function<void()> finish = [job, adopt = std::move(adopt)] { adopt(job->Take()); };
        Begin(job->job(), std::move(finish), job);
        return true;
    }
    // Stops the running job at its next step; nothing it would have made is kept.
    void Cancel();

signals:
    void busyChanged(bool busy);

private:
    void Begin(Job& job, std::function<void()> finish, std::shared_ptr<void> owner);
    void Poll();
    void ShowProgress(int done, int total);

    QProgressBar& m_gauge;
    QPushButton& m_cancel;
    Prompts& m_prompts;
    QShortcut* m_escape;
    QTimer m_poll;
    Job* m_job = nullptr;
    std::function<void()> m_finish;
    std::shared_ptr<void> m_owner; // the job and its result; dropping it waits for the thread
};

} // namespace quillaby::ui
