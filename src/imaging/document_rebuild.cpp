#include "imaging/document_rebuild.h"

#include "document/saved_document.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"

#include <algorithm>
#include <map>

namespace quillaby {
namespace {

// What a change of one image sees: a frame holding only that image, keyed with `key`. A frame of
// one image is copied whole, so its change gives the bytes it always gave.
std::unique_ptr<TKExIcon> KeyedImage(const TKExIcon& frame, int image, TColor key)
{
    auto copy = CopyFrame(frame);
    copy->TransparentColor = key;
    if (frame.ImageCount() > 1)
        copy->ReplaceWithImage(frame.Images()[static_cast<std::size_t>(image)]);
    return copy;
}

// The step's new frame: every image of the frame changed on its own, the current one kept.
std::unique_ptr<TKExIcon> ChangeEveryImage(const TKExIcon& frame, int step, TColor key,
                                           const ImageChange& change)
{
    std::unique_ptr<TKExIcon> result;
    const int images = std::max(frame.ImageCount(), 1);
    for (int image = 0; image < images; ++image) {
        auto changed = change(step, KeyedImage(frame, image, key));
        if (!changed)
            return nullptr;
        if (!result)
            result = std::move(changed);
        else
            result->AddImage(changed->Images()[static_cast<std::size_t>(changed->ImageIndex())]);
    }
    // Changes keep each image's hotspot where it was, as they keep the frame's.
    for (int image = 0; image < std::min(result->ImageCount(), frame.ImageCount()); ++image)
        result->SetImageHotspot(image, frame.ImageHotspot(image));
    result->SetImageIndex(frame.ImageIndex());
    return result;
}

} // namespace

TColor FindUnusedDocumentColor(const TKAniCur& document)
{
    // A pixel renders as the key only when it is hidden or has exactly the key's colour, so the
    // colours of the shown pixels are all that must be avoided, in every image a change keys.
    const auto visitShown = [&document](const auto& visit) {
        for (const auto& frame : document.Frames)
            for (const ImagePtr& image : frame->Images()) {
                if (image->Data.empty())
                    continue;
                Bitmap32 argb;
                TKExIconCursor::ToVisibleBitmap32(*image, argb);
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
                    return std::any_of(frame->Images().begin(), frame->Images().end(),
                                       [&](const ImagePtr& image) {
                                           return TKExIconCursor::ShowsColor(*image, rgb);
                                       });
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
                                          const ImageChange& change, const ProgressFn& progress,
                                          const ChangeKind& kindOf)
{
    auto result = std::make_unique<TKAniCur>();
    result->Title = properties.title;
    result->Author = properties.author;
    const int steps = document.StepCount();
    // (stored frame, kind of change) -> the first step's new frame
    std::map<std::pair<std::int64_t, int>, const TKExIcon*> done;
    for (int step = 0; step < steps; ++step) {
        const std::pair<std::int64_t, int> made{document.StepFrameIndex(step),
                                                kindOf ? kindOf(step) : 0};
        std::unique_ptr<TKExIcon> changed;
        if (const auto found = done.find(made); found != done.end()) {
            const TKExIcon& first = *found->second;
            changed = std::make_unique<TKExIcon>();
            changed->Assign(first);
            changed->HotspotX = first.HotspotX;
            changed->HotspotY = first.HotspotY;
            changed->CursorMode = first.CursorMode;
            changed->BadFormat = first.BadFormat;
        } else {
            changed = ChangeEveryImage(document.StepFrame(step), step, key, change);
            if (!changed)
                return nullptr;
            done.emplace(made, changed.get());
        }
        changed->Rate = document.StepRate(step);
        result->AddFrame(std::move(changed));
        if (progress)
            progress(step + 1, steps);
    }
    result->Pack(ChangedHotspot(document, {properties.hotspotX, properties.hotspotY}));
    return result;
}

} // namespace quillaby
