#include "imaging/document_rebuild.h"

#include "imaging/frame_access.h"
#include "imaging/median_cut.h"

namespace quillaby {

TColor FindUnusedDocumentColor(const TKAniCur& document)
{
    // A pixel renders as the key only when it is hidden or has exactly the key's colour, so the
    // colours of the shown pixels are all that must be avoided.
    std::vector<TColor> shown;
    for (const auto& frame : document.Frames) {
        if (frame->GetEmpty())
            continue;
        const Bitmap32 argb = VisibleArgb(*frame);
        for (Color32 c : argb.Pixels())
            if (AlphaOf32(c) > 0)
                shown.push_back(ColorOf32(c));
    }
    Bitmap all(static_cast<int>(shown.size()), shown.empty() ? 0 : 1, pf24bit);
    std::copy(shown.begin(), shown.end(), all.Pixels().begin());
    return FindUnusedColor(all);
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
