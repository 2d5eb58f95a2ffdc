// How an X cursor's millisecond delays become the whole jiffies of a document's steps.
#include "import/xcursor_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillaby {
namespace {

XcursorFile Frames(const std::vector<std::uint32_t>& delays)
{
    XcursorFile file;
    for (std::size_t i = 0; i < delays.size(); ++i)
        file.images.push_back(
            {24, 2, 2, 0, 0, delays[i], std::vector<std::uint32_t>(4, 0xFF000000u + 40 * i)});
    return file;
}

std::vector<std::uint32_t> StepRates(const TKAniCur& document)
{
    std::vector<std::uint32_t> rates;
    for (int step = 0; step < document.StepCount(); ++step)
        rates.push_back(document.StepRate(step));
    return rates;
}

TEST(XcursorTiming, StepsLastWholeJiffiesAndTheLoopKeepsItsLength)
{
    struct Case
    {
        std::vector<std::uint32_t> delays;
        std::vector<std::uint32_t> jiffies;
    };
    const std::vector<Case> cases = {
        // A jiffy or longer: one step a frame, rounded on the running total.
        {{50, 50, 100}, {3, 3, 6}},
        {{117, 16, 67, 83}, {7, 1, 4, 5}},
        // Shorter: a frame ending in the jiffy the one before it ended in is left out.
        {{13, 13, 13, 13, 13, 13}, {1, 1, 1, 1, 1}},
        {{5, 5, 5}, {1}},
        // Untimed frames all stay.
        {{0, 0, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const auto document = XcursorToDocument(Frames(c.delays));
        EXPECT_EQ(StepRates(*document), c.jiffies) << ::testing::PrintToString(c.delays);
    }
    // Adwaita's spinner: 60 frames of 16 ms loop in 960 ms, 57.6 jiffies.
    const auto spinner = XcursorToDocument(Frames(std::vector<std::uint32_t>(60, 16)));
    std::uint32_t total = 0;
    for (std::uint32_t rate : StepRates(*spinner))
        total += rate;
    EXPECT_EQ(total, 58u);
}

} // namespace
} // namespace quillaby
