#pragma once

#include "document/ani_cursor.h"
#include "platform/progress.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// One frame per step, sharing the step's picture, with the step's length in Rate: what every
// command that rebuilds the document starts from.
std::vector<std::unique_ptr<TKExIcon>> StepFrameCopies(const TKAniCur& document);

// The document as saving writes it: every step copied through its icon-file encoding into a
// new frame with the step's length, then packed, so identical frames merge again and the texts
// are applied. A hotspot given sets every frame's (scaled per size); without one each frame
// keeps its own.
std::unique_ptr<TKAniCur> BuildSavedDocument(const TKAniCur& document, const std::string& title,
                                             const std::string& author,
                                             std::optional<Hotspot> hotspot,
                                             const ProgressFn& progress = nullptr);
inline std::unique_ptr<TKAniCur> BuildSavedDocument(const TKAniCur& document,
                                                    const std::string& title,
                                                    const std::string& author,
                                                    std::uint16_t hotspotX, std::uint16_t hotspotY,
                                                    const ProgressFn& progress = nullptr)
{
    return BuildSavedDocument(document, title, author, Hotspot{hotspotX, hotspotY}, progress);
}

// The hotspot a change applies: the one typed on the Properties page when it differs from the
// document's (its first frame's), else none, so every frame keeps its own.
std::optional<Hotspot> ChangedHotspot(const TKAniCur& document, Hotspot typed);

} // namespace quillaby
