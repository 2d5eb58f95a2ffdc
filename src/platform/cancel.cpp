#include "platform/cancel.h"

#include "platform/errors.h"

#include <utility>

namespace quillaby {

void ThrowIfCancelled(const CancelFlag& flag)
{
    if (flag.Requested())
        throw Cancelled();
}

ProgressFn CancellableProgress(const CancelFlag& flag, ProgressFn report)
{
    return [&flag, report = std::move(report)](int done, int total) {
        // The end of work (0, 0) is reported from cleanup paths too, which must not raise.
        if (total > 0)
            ThrowIfCancelled(flag);
        if (report)
            report(done, total);
    };
}

} // namespace quillaby
