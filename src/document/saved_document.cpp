#include "document/saved_document.h"

#include "platform/stream.h"

#include <unordered_map>

namespace quillaby {
namespace {

// A picture that comes back from its encoding as it was keeps being shared with the document,
// so a save does not hold a second copy of every picture. Only a record in the state a fresh
// decoding leaves it (no palette worked out yet) can stand in for that decoding.
void ShareUnchangedImages(const TKExIcon& source, TKExIcon& copy)
{
    if (source.ImageCount() != copy.ImageCount())
        return;
    for (int i = 0; i < copy.ImageCount(); ++i) {
        const ImagePtr& original = source.Images()[static_cast<std::size_t>(i)];
        const TKExIconImage& fresh = *copy.Images()[static_cast<std::size_t>(i)];
        if (original->PaletteReady || fresh.PaletteReady || original->Palette || fresh.Palette ||
            original->IsIcon != fresh.IsIcon || original->Width != fresh.Width ||
            original->Height != fresh.Height || original->PixelFormat != fresh.PixelFormat ||
            original->IsPng != fresh.IsPng ||
            (i > 0 &&
             (original->HotspotX != fresh.HotspotX || original->HotspotY != fresh.HotspotY)) ||
            !SameWrittenBytes(*original, fresh))
            return;
    }
    const Hotspot hotspot = copy.ImageHotspot(0);
    const int index = copy.ImageIndex();
    const TColor key = copy.TransparentColor;
    copy.Assign(source);
    copy.TransparentColor = key;
    copy.SetImageIndex(index);
    copy.SetImageHotspot(0, hotspot);
}

} // namespace

std::optional<Hotspot> ChangedHotspot(const TKAniCur& document, Hotspot typed)
{
    if (typed == Hotspot{document.HotspotX(), document.HotspotY()})
        return std::nullopt;
    return typed;
}

std::vector<std::unique_ptr<TKExIcon>> StepFrameCopies(const TKAniCur& document)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (int s = 0; s < document.StepCount(); ++s) {
        auto frame = std::make_unique<TKExIcon>();
        const TKExIcon& source = document.StepFrame(s);
        frame->Assign(source);
        frame->HotspotX = source.HotspotX;
        frame->HotspotY = source.HotspotY;
        frame->CursorMode = true;
        frame->Rate = document.StepRate(s);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::unique_ptr<TKAniCur> BuildSavedDocument(const TKAniCur& document, const std::string& title,
                                             const std::string& author,
                                             std::optional<Hotspot> hotspot,
                                             const ProgressFn& progress)
{
    auto saved = std::make_unique<TKAniCur>();
    saved->Title = title;
    saved->Author = author;
    const int steps = document.StepCount();
    // Steps showing the same frame share its copy's pictures: a long sequence over one large
    // frame costs a frame's bytes once, not once a step.
    std::unordered_map<std::int64_t, const TKExIcon*> copies;
    for (int step = 0; step < steps; ++step) {
        if (progress)
            progress(step, steps);
        auto frame = std::make_unique<TKExIcon>();
        const std::int64_t index = document.StepFrameIndex(step);
        if (const auto known = copies.find(index); known != copies.end()) {
            const TKExIcon& copy = *known->second;
            frame->Assign(copy);
            frame->HotspotX = copy.HotspotX;
            frame->HotspotY = copy.HotspotY;
            frame->CursorMode = copy.CursorMode;
            frame->BadFormat = copy.BadFormat;
        } else {
            MemoryStream encoding;
            document.StepFrame(step).SaveToStream(encoding);
            encoding.SetPosition(0);
            frame->LoadFrameFromStream(encoding, &document.StepFrame(step));
            ShareUnchangedImages(document.StepFrame(step), *frame);
            copies.emplace(index, frame.get());
        }
        frame->Rate = document.StepRate(step);
        saved->AddFrame(std::move(frame));
    }
    saved->Pack(hotspot);
    if (progress)
        progress(steps, steps);
    return saved;
}

} // namespace quillaby
