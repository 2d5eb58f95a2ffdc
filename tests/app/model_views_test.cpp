// The player's arithmetic and what the Properties page shows, without a window.
#include "app/export_page.h"
#include "app/preview_player.h"
#include "app/properties_view.h"
#include "app/status_message.h"

#include "../imaging/test_frames.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::MakeFrame;
using test::Opaque;

// Counts the ticks until each of the first `advances` step changes.
std::vector<int> TicksBetweenAdvances(PreviewPlayer& player, int advances)
{
    std::vector<int> counts;
    int ticks = 0;
    while (static_cast<int>(counts.size()) < advances) {
        ++ticks;
        if (player.Tick()) {
            counts.push_back(ticks);
            ticks = 0;
        }
    }
    return counts;
}

PreviewPlayer PlayerOf(std::vector<double> lengths, int side = 4)
{
    PreviewPlayer player;
    player.SetFrames(std::vector<Bitmap32>(lengths.size(), Bitmap32(side, side)), lengths);
    return player;
}

TEST(PreviewPlayer, StepsLastCeilOfLengthOverTickAndTheFirstShowingIsOneTickShort)
{
    struct Case
    {
        std::vector<double> lengths;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        {{10, 20, 10}, {9, 20, 10, 10, 20}},
        {{0, 1, 2}, {1, 1, 2, 1, 1, 2}},
        {{5}, {4, 5, 5}}, // one step repaints the same picture each time its length elapses
    };
    for (const Case& c : cases) {
        PreviewPlayer player = PlayerOf(c.lengths);
        EXPECT_EQ(TicksBetweenAdvances(player, static_cast<int>(c.ticks.size())), c.ticks);
    }
}

TEST(PreviewPlayer, RestartShowsStepZeroAgain)
{
    PreviewPlayer player = PlayerOf({1, 1, 1});
    player.Tick();
    player.Tick();
    ASSERT_EQ(player.Step(), 2);
    player.Restart();
    EXPECT_EQ(player.Step(), 0);
    EXPECT_DOUBLE_EQ(player.Elapsed(), 1.0);
}

TEST(PreviewPlayer, PlacementCentresWithTruncatingDivision)
{
    PreviewPlayer player = PlayerOf({10}, 128);
    player.Place(199, 122);
    EXPECT_EQ(player.Left(), 35);
    EXPECT_EQ(player.Top(), -3);
    PreviewPlayer empty;
    EXPECT_FALSE(empty.Tick());
}

TEST(PreviewPlayer, BuildDrawsEachFrameOnceOnWhiteAtStepZerosSize)
{
    TKAniCur document;
    const auto dot = [] {
        return MakeFrame(pf24bit, 4, 4, [](int x, int y) -> std::optional<Color32> {
            return x == 1 && y == 2 ? std::optional(Opaque(clRed)) : std::nullopt;
        });
    };
    for (int i = 0; i < 3; ++i) { // a dot, a larger blue frame, the dot again
        auto frame = i == 1 ? MakeFrame(pf24bit, 6, 6,
                                        [](int, int) { return std::optional(Opaque(clBlue)); })
                            : dot();
        frame->Rate = static_cast<std::uint32_t>(7 - 2 * i);
        document.AddFrame(std::move(frame));
    }
    document.Pack(0, 0);

    PreviewPlayer player;
    player.Build(document);
    ASSERT_EQ(player.StepCount(), 3);
    EXPECT_EQ(player.PictureCount(), 2) << "steps showing one frame share its picture";
    EXPECT_EQ(player.FrameLengths(), (std::vector<double>{7, 5, 3}));
    const Bitmap32& first = player.StepPicture(0);
    EXPECT_EQ(first.Pixel(1, 2), Opaque(clRed));
    EXPECT_EQ(first.Pixel(0, 0), Opaque(clWhite));
    const Bitmap32& second = player.StepPicture(1);
    EXPECT_EQ(second.Width(), 4);
    EXPECT_EQ(second.Pixel(3, 3), Opaque(clBlue));
    EXPECT_EQ(&player.StepPicture(2), &first);
}

TEST(PropertiesView, Texts)
{
    EXPECT_EQ(ColorFormatText(pf1bit), "2 colors - 1 bpp");
    EXPECT_EQ(ColorFormatText(pf8bit), "256 colors - 8 bpp");
    EXPECT_EQ(ColorFormatText(pf24bit), "True colors (16,8M) - 24 bpp");
    EXPECT_EQ(ColorFormatText(pf32bit), "True colors (16,8M) - 32 bpp - includes alpha channel");
    EXPECT_EQ(DimensionsText(48, 48), "Height: 48 - Width: 48");
    EXPECT_EQ(DimensionsText(32, 16), "Height: 16 - Width: 32");

    EXPECT_EQ(AnimationInfoText(10, 100),
              "10 frame(s)\r\nLasts 1.67 second(s)\r\n(100 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(4, 60), "4 frame(s)\r\nLasts 1 second(s)\r\n(60 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(10, 100, ','),
              "10 frame(s)\r\nLasts 1,67 second(s)\r\n(100 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(1, 0), "1 frame(s)\r\nLasts 0 second(s)\r\n(0 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(1, 600000000ull),
              "1 frame(s)\r\nLasts 1E+007 second(s)\r\n(600000000 jiffies exactly).");
}

TEST(PropertiesView, HotspotPictureMarksTheHotspotWithFourArmsStoppingShortOfIt)
{
    TKAniCur document;
    auto frame = MakeFrame(pf24bit, 16, 16, [](int, int) { return std::nullopt; });
    frame->Rate = 10;
    document.AddFrame(std::move(frame));
    document.Pack(0, 0);
    const Bitmap32 picture = HotspotPicture(document, 5, 7);
    ASSERT_EQ(picture.Width(), 16);
    const Color32 red = Opaque(clRed);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(picture.Pixel(5, 7 - d), red);
        EXPECT_EQ(picture.Pixel(5, 7 + d), red);
        EXPECT_EQ(picture.Pixel(5 - d, 7), red);
        EXPECT_EQ(picture.Pixel(5 + d, 7), red);
    }
    EXPECT_EQ(picture.Pixel(5, 7), Opaque(clWhite)) << "the hotspot pixel itself stays visible";
    EXPECT_EQ(picture.Pixel(5, 3), Opaque(clWhite));
    EXPECT_EQ(picture.Pixel(0, 0), Opaque(clBlack)) << "the dashed border starts with a dash";
    // A hotspot outside the frame draws nothing and does not fail.
    EXPECT_NO_THROW(HotspotPicture(document, 200, 200));
}

} // namespace
} // namespace quillaby

namespace quillaby {
namespace {

TEST(StatusMessage, ASecondMessageDoesNotRestartTheClearTimer)
{
    StatusMessage status;
    status.Show("first", 0);
    EXPECT_FALSE(status.Expire(3000));
    status.Show("second", 3000);
    EXPECT_EQ(status.Text(), "second");
    EXPECT_FALSE(status.Expire(3999));
    EXPECT_TRUE(status.Expire(4000)) << "about one second after the second message";
    EXPECT_EQ(status.Text(), "");
    status.Show("third", 10000);
    EXPECT_EQ(status.Deadline(), 14000);
}

} // namespace
} // namespace quillaby

namespace quillaby {
namespace {

TEST(ExportPageModel, FormatsShowTheirOptionsAndTheTimingFollowsTheFirstStep)
{
    ExportOptions options;
    ExportPageView view = ExportViewOf(options);
    EXPECT_EQ(view.checkCaption, "Non-Transparent Animation");
    EXPECT_TRUE(view.backgroundEnabled) << "a cursor with no transparent pixel is drawn on it";
    EXPECT_TRUE(view.optimizeVisible);
    EXPECT_FALSE(options.optimizeGif) << "the plain encoding unless asked";
    options.nonTransparent = true;
    EXPECT_TRUE(ExportViewOf(options).backgroundEnabled);

    options.vertical = true;
    ChangeExportFormat(options, ExportFormat::BitmapStrip);
    view = ExportViewOf(options);
    EXPECT_EQ(view.checkCaption, "Build a Vertical Bitmap");
    EXPECT_FALSE(view.optimizeVisible);
    EXPECT_FALSE(options.vertical) << "the strip's check box starts unchecked";
    EXPECT_FALSE(view.timingVisible);
    EXPECT_TRUE(view.backgroundEnabled);

    ChangeExportFormat(options, ExportFormat::AviClip);
    view = ExportViewOf(options);
    EXPECT_FALSE(view.checkVisible);
    EXPECT_EQ(view.eachTimingCaption, "For all frames use the timing of the first frame");

    SetSameTiming(options, true, 12);
    EXPECT_EQ(options.sameTimingJiffies, 12);
    EXPECT_TRUE(ExportViewOf(options).jiffiesEnabled);
    SetSameTiming(options, true, 30);
    EXPECT_EQ(options.sameTimingJiffies, 12) << "a value already there stays";
    SetSameTiming(options, false, 30);
    EXPECT_EQ(options.sameTimingJiffies, 0);

    EXPECT_EQ(ExportDialogOf(ExportFormat::Disassembly).title, "Disassemble cursor as");
    EXPECT_EQ(ExportExtensionOf(ExportFormat::FlashSwf), "swf");

    // The sixth format: X cursor files keep their alpha and carry no extension.
    ChangeExportFormat(options, ExportFormat::Xcursor);
    view = ExportViewOf(options);
    EXPECT_FALSE(view.checkVisible);
    EXPECT_FALSE(view.timingVisible);
    EXPECT_FALSE(view.backgroundEnabled);
    EXPECT_EQ(ExportExtensionOf(ExportFormat::Xcursor), "");
    EXPECT_EQ(std::string(texts::kExportFormats[5]), "X cursor (Xcursor)");
    EXPECT_TRUE(view.sizesVisible);
    EXPECT_FALSE(ExportViewOf(ExportOptions{}).sizesVisible);
}

TEST(ExportPageModel, XcursorSizesAreAListOrNothing)
{
    const struct
    {
        const char* text;
        bool taken;
        std::vector<std::uint32_t> sizes;
    } rows[] = {
        {"", true, {}}, // the frame's own size
        {"  ", true, {}},
        {"24,32,48", true, {24, 32, 48}},
        {" 48 , 24,48", true, {48, 24}}, // order kept, repeats dropped
        {"1,512", true, {1, 512}},
        {"0", false, {7}},
        {"513", false, {7}},
        {"0024", true, {24}}, // leading zeros read as every whole number does
        {"32,,48", false, {7}},
        {"32,", false, {7}},
        {"32;48", false, {7}},
        {"-32", false, {7}},
        {"4 8", false, {7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ExportOptions options;
        options.xcursorSizes = {7}; // what a refused text leaves
        EXPECT_EQ(SetXcursorSizes(options, row.text), row.taken);
        EXPECT_EQ(options.xcursorSizes, row.sizes);
    }
}

} // namespace
} // namespace quillaby
