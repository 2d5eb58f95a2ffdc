/*
 * Turns the report of what reading an animated cursor left out into short warnings. LoadWarnings
 * groups frames by the number of images each lost and adds one text for the frames that show the
 * error frame. FramesText sorts and de-duplicates the frame numbers and collapses runs into
 * ranges. JoinWords then joins the items with commas and a final "and".
 */
#include "app/load_warnings.h"

#include <algorithm>

namespace quillaby {
namespace {

// "a", "a and b", "a, b and c"
std::string JoinWords(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += i + 1 == words.size() ? " and " : ", ";
        out += words[i];
    }
    return out;
}

// "frame 3", "frames 2 and 5", "frames 0-19 and 24": runs of three or more become ranges.
std::string FramesText(std::vector<int> frames)
{
    // Sorting and removing duplicates first lets a run be found by neighbours differing by exactly
    // 1; a repeated number would otherwise split a run.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::vector<std::string> items;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1)
            ++j;
        // j - i >= 2 means three or more numbers: {2,3} stays "2 and 3", while {2,3,4} becomes
        // "2-4".
        if (j - i >= 2) {
            items.push_back(std::to_string(frames[i]) + "-" + std::to_string(frames[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k)
                items.push_back(std::to_string(frames[k]));
        }
        i = j + 1;
    }
    // Singular or plural follows the count of distinct frames, not of items: {0,1,2} is the single
    // item "0-2" but reads "frames 0-2".
    return (frames.size() == 1 ? "frame " : "frames ") + JoinWords(items);
}

} // namespace

std::string SizeText(const ImageSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::vector<std::string> LoadWarnings(const AniLoadReport& report)
{
    std::vector<std::string> warnings;
    // Frames that lost the same number of images share one text.
    std::vector<std::pair<int, std::vector<int>>> skipped;
    // Groups keep the order in which their counts first appear. Example: frames 1 and 4 losing 2
    // each and frame 5 losing 1 give "frames 1 and 4 each lost 2 images that could not be read"
    // and then "frame 5 lost 1 image that could not be read".
    for (const auto& [frame, lost] : report.SkippedImages) {
        const int count = lost;
        const auto same = std::find_if(skipped.begin(), skipped.end(),
                                       [&](const auto& group) { return group.first == count; });
        if (same == skipped.end())
            skipped.push_back({count, {frame}});
        else
            same->second.push_back(frame);
    }
    for (const auto& [count, frames] : skipped)
        warnings.push_back(
            FramesText(frames) + (frames.size() == 1 ? " lost " : " each lost ") +
            std::to_string(count) +
            (count == 1 ? " image that could not be read" : " images that could not be read"));
    if (!report.ErrorFrames.empty()) {
        // The verb agrees with the number: one frame "shows" the error frame, several "show" it.
        const bool one = report.ErrorFrames.size() == 1;
        warnings.push_back(FramesText(report.ErrorFrames) +
                           (one ? " could not be read and shows" : " could not be read and show") +
                           " the error frame");
    }
    return warnings;
}

} // namespace quillaby
