#include "document/ani_cursor.h"

#include "platform/errors.h"

#include <algorithm>
#include <unordered_map>

namespace quillaby {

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
    // Stamped first, so frames that differ only in their hotspots merge.
    if (hotspot)
        for (auto& frame : Frames)
            frame->SetEveryHotspot(*hotspot, frame->SizeOf(0));

    // Every frame is encoded once, up front, so an encoding error changes nothing, and each
    // frame learns the lowest earlier frame with the same bytes from one hash lookup instead
    // of being encoded again for every pair.
    std::vector<int> firstEqual(count, -1);
    if (count > 1) {
        std::vector<IconEncoding> encodings;
        encodings.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            encodings.push_back(Frames[i]->EncodeParts());
        // hash -> the first frames seen with it, one per distinct encoding
        std::unordered_multimap<std::uint64_t, std::uint32_t> firstOf;
        firstOf.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t hash = encodings[i].Hash();
            const auto [begin, end] = firstOf.equal_range(hash);
            for (auto it = begin; it != end && firstEqual[i] < 0; ++it)
                if (encodings[it->second].SameBytes(encodings[i]) &&
                    SameNominalSizes(*Frames[it->second], *Frames[i]))
                    firstEqual[i] = static_cast<int>(it->second);
            if (firstEqual[i] < 0)
                firstOf.emplace(hash, i);
        }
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
