#pragma once

#include "platform/progress.h"

#include <atomic>

namespace quillaby {

// The one flag that stops long work: the window's Cancel button, Esc or Ctrl+C set it, and the
// work reads it between steps, where its progress is reported. Setting it is async-signal-safe,
// so a signal handler may do nothing else.
class CancelFlag
{
public:
    void Request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }
    void Reset() noexcept { m_requested.store(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");
    std::atomic<bool> m_requested{false};
};

// Raises Cancelled when the flag is set.
void ThrowIfCancelled(const CancelFlag& flag);

// A progress function that stops the work when the flag is set: each step reported is a point
// where nothing half-written is kept, so that is where Cancelled is raised. `report`, when
// given, gets the steps that go on. The flag must outlive the function.
ProgressFn CancellableProgress(const CancelFlag& flag, ProgressFn report = nullptr);

} // namespace quillaby
