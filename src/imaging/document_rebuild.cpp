#include "imaging/document_rebuild.h"

#include "imaging/frame_access.h"
#include "imaging/median_cut.h"

#include <algorithm>

namespace quillaby {

TColor FindUnusedDocumentColor(const TKAniCur& document)
{
    // A pixel renders as the key only when it is hidden or has exactly the key's colour, so the
    // colours of the shown pixels are all that must be avoided.
    const auto visitShown = [&document](const auto& visit) {
        for (const auto& frame : document.Frames) {
            if (frame->GetEmpty())
                continue;
            const Bitmap32 argb = VisibleArgb(*frame);
            for (Color32 c : argb.Pixels())
                if (AlphaOf32(c) > 0 && !visit(ColorOf32(c) & 0xFFFFFF))
                    return;
        }
    };
    // The first candidate is almost never shown, so it is looked for alone; only when it is
    // are all shown colours collected. One bit per colour: a long animation shows millions of
    // pixels but never more than 2^24 colours.
    std::vector<std::uint64_t> shown;
    return FindUnusedColor([&](TColor candidate) {
        const std::uint32_t rgb = candidate & 0xFFFFFF;
        if (shown.empty()) {
            const bool found =
                std::any_of(document.Frames.begin(), document.Frames.end(), [&](const auto& frame) {
                    return !frame->GetEmpty() && frame->ShowsColor(rgb);
                });
            if (!found)
                return false;
            shown.resize(std::size_t{1} << 18);
            visitShown([&](std::uint32_t c) {
                shown[c >> 6] |= std::uint64_t{1} << (c & 63);
                return true;
            });
        }
        return (shown[rgb >> 6] >> (rgb & 63) & 1) != 0;
    });
}

DocumentProperties DocumentProperties::Of(const TKAniCur& document)
{
    return {document.Title, document.Author, document.HotspotX(), document.HotspotY()};
}

std::unique_ptr<TKAniCur> RebuildDocument(const TKAniCur& document,
                                          const DocumentProperties& properties, TColor key,
                                          const StepChange& change, const ProgressFn& progress)
{
    auto result = std::make_unique<TKAniCur>();
    result->Title = properties.title;
    result->Author = properties.author;
    const int steps = document.StepCount();
    for (int step = 0; step < steps; ++step) {
        auto copy = CopyFrame(document.StepFrame(step));
        copy->TransparentColor = key;
        auto changed = change(step, std::move(copy));
        if (!changed)
            return nullptr;
        changed->Rate = document.StepRate(step);
        result->AddFrame(std::move(changed));
        if (progress)
            progress(step + 1, steps);
    }
    result->Pack(properties.hotspotX, properties.hotspotY);
    return result;
}

} // namespace quillaby
