/*
 * Runs a piece of work on its own thread and lets the owner poll progress, cancel the work and
 * collect its outcome. The worker writes progress into one atomic word and keeps any exception it
 * throws. Finish joins the thread and rethrows that exception once; if Finish was never called,
 * the destructor cancels and joins.
 */
#include "app/job.h"

namespace quillaby {

Job::Job(Work work)
{
    m_thread = std::thread([this, work = std::move(work)] {
        const ProgressFn report = [this](int done, int total) {
            // One word, so the owner never reads the done of one step with the total of another.
            m_progress.store(static_cast<std::uint32_t>(done) |
                                 static_cast<std::uint64_t>(static_cast<std::uint32_t>(total))
                                     << 32,
                             std::memory_order_relaxed);
        };
        try {
            work(CancellableProgress(m_cancel, report));
        }
        catch (...) {
            // The exception is kept rather than left to escape the thread, which would end the
            // program, and Finish rethrows it on the owner's thread.
            m_error = std::current_exception();
        }
        m_done.store(true, std::memory_order_release);
    });
}

Job::~Job()
{
    if (m_thread.joinable()) {
        Cancel();
        m_thread.join();
    }
}

Job::Progress Job::CurrentProgress() const noexcept
{
    const std::uint64_t word = m_progress.load(std::memory_order_relaxed);
    // The low 32 bits hold done and the high 32 bits hold total; e.g. done 3 of 10 is stored as
    // (10 << 32) | 3.
    return {static_cast<int>(static_cast<std::uint32_t>(word)),
            static_cast<int>(static_cast<std::uint32_t>(word >> 32))};
}

void Job::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
    // Exchange clears the stored error, so a second Finish returns normally.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

} // namespace quillaby
