#include "document/ani_cursor.h"

#include "platform/errors.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

namespace quillaby {
namespace {

// All a frame's icon-file encoding depends on besides its records' bytes (a document's frames
// are all icons, so only cursor mode picks the file type): frames with equal identities encode
// to the same bytes, since a shared record never changes.
struct EncodingIdentity
{
    explicit EncodingIdentity(const TKExIcon& frame) : cursorMode(frame.CursorMode)
    {
        records.reserve(frame.Images().size());
        for (const ImagePtr& image : frame.Images())
            records.push_back(image.get());
        // Only cursor mode writes the hotspots.
        if (cursorMode)
            for (int i = 0; i < frame.ImageCount(); ++i)
                hotspots.push_back(frame.ImageHotspot(i));
    }

    bool cursorMode = false;
    std::vector<const TKExIconImage*> records;
    std::vector<Hotspot> hotspots;

    friend bool operator==(const EncodingIdentity&, const EncodingIdentity&) = default;
    struct Hasher
    {
        std::size_t operator()(const EncodingIdentity& identity) const
        {
            std::size_t h = identity.cursorMode ? 1 : 0;
            const auto mix = [&h](std::size_t v) { h = (h ^ v) * 0x100000001B3ull; };
            for (const TKExIconImage* record : identity.records)
                mix(std::hash<const void*>()(record));
            for (const Hotspot& hotspot : identity.hotspots)
                mix((std::size_t{hotspot.x} << 16) | hotspot.y);
            return h;
        }
    };
};

} // namespace

AniReadError::AniReadError(const std::string& detail)
    : Error(Format(texts::kAniReadError, detail.c_str()))
{
}

void TKAniCur::AddFrame(std::unique_ptr<TKExIcon> frame)
{
    Rates.push_back(frame->Rate);
    frame->Rate = 0;
    Frames.push_back(std::move(frame));
    Sequence.push_back(static_cast<std::uint32_t>(Sequence.size()));
}

const TKExIcon& TKAniCur::StepFrame(std::int64_t step) const
{
    std::int64_t index = step;
    if (!Sequence.empty()) {
        if (step < 0 || step >= static_cast<std::int64_t>(Sequence.size()))
            throw ListIndexError();
        index = Sequence[static_cast<std::size_t>(step)];
        if (index >= static_cast<std::int64_t>(Frames.size()))
            throw ListIndexError(index);
    } else if (step < 0 || step >= static_cast<std::int64_t>(Frames.size())) {
        throw ListIndexError();
    }
    return *Frames[static_cast<std::size_t>(index)];
}

std::uint32_t TKAniCur::StepRate(std::int64_t step) const
{
    if (Rates.empty())
        return Header.DisplayRate;
    if (step < 0 || step >= static_cast<std::int64_t>(Rates.size()))
        throw ListIndexError();
    return Rates[static_cast<std::size_t>(step)];
}

std::int64_t TKAniCur::StepFrameIndex(std::int64_t step) const
{
    if (Sequence.empty())
        return step;
    if (step < 0 || step >= static_cast<std::int64_t>(Sequence.size()))
        throw ListIndexError();
    return Sequence[static_cast<std::size_t>(step)];
}

std::vector<ImageSize> TKAniCur::Sizes() const
{
    std::vector<ImageSize> sizes;
    for (const auto& frame : Frames)
        for (int i = 0; i < frame->ImageCount(); ++i)
            if (std::find(sizes.begin(), sizes.end(), frame->SizeOf(i)) == sizes.end())
                sizes.push_back(frame->SizeOf(i));
    return sizes;
}

namespace {

// Frames of the same bytes listed under other nominal sizes stay apart, or one would lose its.
bool SameNominalSizes(const TKExIconCursor& a, const TKExIconCursor& b)
{
    for (int i = 0; i < a.ImageCount() && i < b.ImageCount(); ++i)
        if (a.Images()[static_cast<std::size_t>(i)]->NominalSize !=
            b.Images()[static_cast<std::size_t>(i)]->NominalSize)
            return false;
    return true;
}

} // namespace

void TKAniCur::Pack(std::optional<Hotspot> hotspot)
{
    const auto count = static_cast<std::uint32_t>(Frames.size());
    Header.NumSteps = count;
    Header.NumFrames = count;
    if (Rates.empty())
        throw ListIndexError(0);
    // Stamped first, so frames that differ only in their hotspots merge. Stamping copies the
    // records of the images after the first; frames that shared records share the copies too,
    // so they still encode once below. The originals are held meanwhile, so no new record
    // can take the address of one still looked up.
    if (hotspot) {
        std::map<std::vector<ImagePtr>, const TKExIcon*> stamped;
        for (auto& frame : Frames) {
            const auto [done, added] = stamped.emplace(frame->Images(), frame.get());
            if (!added) {
                const TColor key = frame->TransparentColor;
                const int index = frame->ImageIndex();
                frame->Assign(*done->second);
                frame->TransparentColor = key;
                frame->SetImageIndex(index);
            }
            frame->SetEveryHotspot(*hotspot, frame->SizeOf(0));
        }
    }

    // Every frame is encoded once, up front, so an encoding error changes nothing, and each
    // frame learns the lowest earlier frame with the same bytes from one hash lookup instead
    // of being encoded again for every pair. Frames made of the same records share one
    // encoding, hash and comparison: a long sequence over one large picture costs that
    // picture once, not once a step.
    std::vector<int> firstEqual(count, -1);
    if (count > 1) {
        std::vector<std::int64_t> sameRecordsAs(count, -1);
        std::unordered_map<EncodingIdentity, std::uint32_t, EncodingIdentity::Hasher> byIdentity;
        byIdentity.reserve(count);
        std::vector<std::pair<std::uint32_t, IconEncoding>> encodings;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto [known, added] = byIdentity.emplace(EncodingIdentity(*Frames[i]), i);
            if (added)
                encodings.emplace_back(i, Frames[i]->EncodeParts());
            else
                sameRecordsAs[i] = known->second;
        }
        // hash -> the first frames seen with it, one per distinct encoding
        std::unordered_multimap<std::uint64_t, std::size_t> firstOf;
        firstOf.reserve(encodings.size());
        for (std::size_t e = 0; e < encodings.size(); ++e) {
            const auto& [i, encoding] = encodings[e];
            const std::uint64_t hash = encoding.Hash();
            const auto [begin, end] = firstOf.equal_range(hash);
            for (auto it = begin; it != end && firstEqual[i] < 0; ++it)
                if (encodings[it->second].second.SameBytes(encoding) &&
                    SameNominalSizes(*Frames[encodings[it->second].first], *Frames[i]))
                    firstEqual[i] = static_cast<int>(encodings[it->second].first);
            if (firstEqual[i] < 0)
                firstOf.emplace(hash, e);
        }
        // The first frame of a set of records is the lowest of them, so the lowest frame with
        // its bytes is its own first equal, or itself.
        for (std::uint32_t i = 0; i < count; ++i)
            if (const std::int64_t r = sameRecordsAs[i]; r >= 0)
                firstEqual[i] = firstEqual[r] >= 0 ? firstEqual[r] : static_cast<int>(r);
    }

    const std::uint32_t first = Rates[0];
    bool uniform = true;
    for (std::size_t i = 1; i < Rates.size() && uniform; ++i)
        uniform = Rates[i] == first;
    if (uniform) {
        Rates.clear();
        Header.DisplayRate = first;
    }

    // The merging is defined walking down from the last frame: a merged frame i takes the
    // number of its first equal j, and every later step showing a frame above i shows one
    // number lower. Walked that way it costs a pass over the sequence per merged frame, so it
    // is done in one pass: a step ends up lowered by the merged frames below both its own
    // position and the number it shows. The first merge, the highest, fails before any change.
    std::vector<std::uint32_t> mergedBelow(static_cast<std::size_t>(count) + 1, 0);
    std::int64_t highestMerged = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        mergedBelow[i + 1] = mergedBelow[i] + (firstEqual[i] >= 0 ? 1 : 0);
        if (firstEqual[i] >= 0)
            highestMerged = i;
    }
    if (highestMerged >= static_cast<std::int64_t>(Sequence.size()))
        throw ListIndexError(highestMerged);
    const bool found = highestMerged >= 1;
    if (found) {
        for (std::size_t k = 0; k < Sequence.size(); ++k) {
            const bool merged = k < count && firstEqual[k] >= 0;
            const std::uint64_t shown =
                merged ? static_cast<std::uint64_t>(firstEqual[k]) : Sequence[k];
            const std::uint64_t below = std::min<std::uint64_t>({k, shown, count});
            Sequence[k] = static_cast<std::uint32_t>(shown - mergedBelow[below]);
        }
        std::size_t kept = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            if (firstEqual[i] < 0)
                Frames[kept++] = std::move(Frames[i]);
        Frames.resize(kept);
        Header.NumFrames = static_cast<std::uint32_t>(kept);
    }
    if (found)
        Header.Flags |= kAniFlagSequence;
    else
        Sequence.clear();

    for (auto& frame : Frames) {
        frame->CursorMode = true;
    }
}

} // namespace quillaby
