#pragma once

#include "platform/cancel.h"
#include "platform/progress.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace quillaby {

// Long work on a thread of its own. The work owns nothing of its owner's: it takes copies (a
// document, options, a path) and hands back a result that the owner adopts on its own thread,
// in one place, only once the work has finished. The progress function the work gets reports
// to the owner's gauge and is where the one cancel flag is read: a cancelled job stops at its
// next step with Cancelled, and whatever it was writing is discarded on the way out.
class Job
{
public:
    using Work = std::function<void(const ProgressFn& progress)>;

    struct Progress
    {
        int done = 0;
        int total = 0;
    };

    // Starts the work at once.
    explicit Job(Work work);
    // A job dropped unfinished is cancelled and waited for: its thread never outlives what the
    // owner lent it.
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void Cancel() noexcept { m_cancel.Request(); }
    bool CancelRequested() const noexcept { return m_cancel.Requested(); }
    // The work has returned or raised; Finish will not wait.
    bool Done() const noexcept { return m_done.load(std::memory_order_acquire); }
    // The last step the work reported; total 0 before the first.
    Progress CurrentProgress() const noexcept;
    // Waits for the work and raises again what it raised, Cancelled included.
    void Finish();

private:
    CancelFlag m_cancel;
    std::atomic<std::uint64_t> m_progress{0};
    std::atomic<bool> m_done{false};
    std::exception_ptr m_error; // written by the worker before m_done, read after it
    std::thread m_thread;
};

// A job that hands back a value: the work's result is kept until Take, which raises the
// work's error instead when there was one.
template <typename Result> class ResultJob
{
public:
    using Work = std::function<Result(const ProgressFn& progress)>;

    explicit ResultJob(Work work)
        : m_slot(std::make_shared<std::optional<Result>>()),
          m_job([slot = m_slot, work = std::move(work)](const ProgressFn& progress) {
              slot->emplace(work(progress));
          })
    {
    }

    Job& job() { return m_job; }
    Result Take()
    {
        m_job.Finish();
        return std::move(**m_slot);
    }

private:
    std::shared_ptr<std::optional<Result>> m_slot;
    Job m_job; // last: its thread starts once the slot exists
};

} // namespace quillaby
