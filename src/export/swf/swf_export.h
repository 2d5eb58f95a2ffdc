#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <cstdint>

namespace quillaby {

class Stream;

struct SwfExportOptions
{
    TColor background = clWhite;
    bool sameTiming = false; // "Use the same timing for all frames:"
    std::uint32_t sameTimingJiffies = 0;
};

// Writes the document as a looping SWF movie into `out`; progress is reported per step.
void ExportSwf(const TKAniCur& document, const SwfExportOptions& options, Stream& out,
               const ProgressFn& progress);

} // namespace quillaby
