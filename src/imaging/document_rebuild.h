#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillaby {

// A key colour for a whole-document change: a colour that no visible pixel of any frame has,
// so no picture pixel can turn transparent when frames are rendered over it and read back.
TColor FindUnusedDocumentColor(const TKAniCur& document);

// Builds a new packed document step by step: `change` gets each step's number and a copy of
// its frame keyed with `key`, and returns the step's new frame (or null to give up: the result
// is then null). Each step keeps its length. The source document is not changed.
using StepChange =
    std::function<std::unique_ptr<TKExIcon>(int step, std::unique_ptr<TKExIcon> keyedCopy)>;
std::unique_ptr<TKAniCur> RebuildDocument(const TKAniCur& document, const std::string& title,
                                          const std::string& author, std::uint16_t hotspotX,
                                          std::uint16_t hotspotY, TColor key,
                                          const StepChange& change, const ProgressFn& progress);

} // namespace quillaby
