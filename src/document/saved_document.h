#pragma once

#include "document/ani_cursor.h"
#include "platform/progress.h"

#include <memory>
#include <string>
#include <vector>

namespace quillaby {

// One frame per step, sharing the step's picture, with the step's length in Rate: what every
// command that rebuilds the document starts from.
std::vector<std::unique_ptr<TKExIcon>> StepFrameCopies(const TKAniCur& document);

// The document as saving writes it: every step copied through its icon-file encoding into a
// new frame with the step's length, then packed with the given hotspot, so identical frames
// merge again and the texts and hotspot are applied.
std::unique_ptr<TKAniCur> BuildSavedDocument(const TKAniCur& document, const std::string& title,
                                             const std::string& author, std::uint16_t hotspotX,
                                             std::uint16_t hotspotY,
                                             const ProgressFn& progress = nullptr);

} // namespace quillaby
