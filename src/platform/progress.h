#pragma once

#include <functional>

namespace quillaby {

// Called with the amount of work done and the total, so long work can drive a progress bar.
using ProgressFn = std::function<void(int done, int total)>;

} // namespace quillaby
