// The player's arithmetic and what the Properties page shows, without a window.
#include "app/export_page.h"
#include "app/picture_fit.h"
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
    // Each count includes the tick that reported the change, so advancing on the very next tick
    // counts 1; there is no cap, so a player whose Tick never returns true would loop forever.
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
    // One blank side by side picture per length; only the lengths matter to the timing tests.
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
    // For 10, 20, 10 the first showing takes 9 ticks, then 20 and 10, and the cycle wraps to step
    // 0 at its full 10. A length of 0 takes one tick every time, its first showing included, so no
    // step is ever shown for zero ticks.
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
    // With three lengths of 1, two ticks reach step 2; Restart returns to step 0 and Elapsed then
    // reads 1.0.
    player.Tick();
    player.Tick();
    ASSERT_EQ(player.Step(), 2);
    player.Restart();
    EXPECT_EQ(player.Step(), 0);
    EXPECT_DOUBLE_EQ(player.Elapsed(), 1.0);
}

TEST(PreviewPlayer, APictureTallerThanTheBoxIsReducedNotCropped)
{
    // A 128 by 128 picture in a 199 by 122 box at cap 1: the height decides, so it shrinks to 122
    // square and is centred at (199 - 122) / 2 = 38.5, kept as 38.
    const PictureFit fit = FitPicture(128, 128, 199, 122, 1);
    EXPECT_TRUE(fit.reduced);
    EXPECT_EQ(fit.shown.top, 0);
    EXPECT_EQ(fit.shown.Height(), 122);
    EXPECT_EQ(fit.shown.left, 38);
    EXPECT_EQ(fit.shown.Width(), 122);
    PreviewPlayer empty;
    // A player with no frames never advances.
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
        // Rates 7, 5, 3 for the three frames become the step lengths in that order.
        frame->Rate = static_cast<std::uint32_t>(7 - 2 * i);
        document.AddFrame(std::move(frame));
    }
    document.Pack(0, 0);

    PreviewPlayer player;
    player.Build(document);
    ASSERT_EQ(player.StepCount(), 3);
    // Two pictures serve three steps, and step 2 returns the very object step 0 does, since the
    // addresses are compared.
    EXPECT_EQ(player.PictureCount(), 2) << "steps showing one frame share its picture";
    EXPECT_EQ(player.FrameLengths(), (std::vector<double>{7, 5, 3}));
    const Bitmap32& first = player.StepPicture(0);
    EXPECT_EQ(first.Pixel(1, 2), Opaque(clRed));
    // Transparent pixels are drawn on white.
    EXPECT_EQ(first.Pixel(0, 0), Opaque(clWhite));
    const Bitmap32& second = player.StepPicture(1);
    // The 6 by 6 blue frame is drawn into a picture of step 0's 4-pixel width.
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
    // The text gives the height first though the width is the first argument: 32, 16 reads Height
    // 16, Width 32.
    EXPECT_EQ(DimensionsText(48, 48), "Height: 48 - Width: 48");
    EXPECT_EQ(DimensionsText(32, 16), "Height: 16 - Width: 32");

    // 100 jiffies over 60 per second is 1.666…, shown as 1.67, while 60 shows as a bare 1. The
    // third argument sets the decimal separator, and 600000000 / 60 = 10000000 switches to
    // exponent form with a three-digit exponent.
    EXPECT_EQ(AnimationInfoText(10, 100),
              "10 frame(s)\r\nLasts 1.67 second(s)\r\n(100 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(4, 60), "4 frame(s)\r\nLasts 1 second(s)\r\n(60 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(10, 100, ','),
              "10 frame(s)\r\nLasts 1,67 second(s)\r\n(100 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(1, 0), "1 frame(s)\r\nLasts 0 second(s)\r\n(0 jiffies exactly).");
    EXPECT_EQ(AnimationInfoText(1, 600000000ull),
              "1 frame(s)\r\nLasts 1E+007 second(s)\r\n(600000000 jiffies exactly).");
}

TEST(PropertiesView, HotspotPictureIsTheFirstFrameOnWhiteAndEmptyWithoutFrames)
{
    TKAniCur document;
    // A document with no frames gives an empty picture.
    EXPECT_TRUE(HotspotPicture(document).Empty());
    auto frame = MakeFrame(pf24bit, 16, 8, [](int x, int) -> std::optional<Color32> {
        return x == 3 ? std::optional(Opaque(clRed)) : std::nullopt;
    });
    frame->Rate = 10;
    document.AddFrame(std::move(frame));
    document.Pack(5, 7);
    const Bitmap32 picture = HotspotPicture(document);
    ASSERT_EQ(picture.Width(), 16);
    ASSERT_EQ(picture.Height(), 8);
    EXPECT_EQ(picture.Pixel(3, 7), Opaque(clRed)) << "no mark is drawn into the picture";
    // (5, 7) is the pair passed to Pack, and the pixel there shows the white background.
    EXPECT_EQ(picture.Pixel(5, 7), Opaque(clWhite));
}

// A row gives the picture's and the box's width and height, the zoom cap, and the expected shown
// rectangle (left, top, right, bottom), factor, and reduced and grid flags.
struct FitCase
{
    int picture[2];
    int box[2];
    int maxZoom;
    Rect shown;
    int zoom;
    bool reduced;
    bool grid;
};

TEST(PictureFitting, WholeFactorsFillTheBoxAndLargerPicturesAreReducedInProportion)
{
    // For 32 in 300 by 200, 300 / 32 gives 9 but 200 / 32 gives 6, so factor 6 draws 192 pixels
    // from (300 - 192) / 2 = 54 and (200 - 192) / 2 = 4. In these rows grid is set only at factors
    // 4 and 6.
    const FitCase cases[] = {
        // 32 px in a 300 x 200 box: factor 6 (the height decides), centred.
        {{32, 32}, {300, 200}, kFillBox, {54, 4, 246, 196}, 6, false, true},
        // Exactly fitting, then one pixel short of the next factor.
        {{32, 32}, {64, 64}, kFillBox, {0, 0, 64, 64}, 2, false, false},
        {{32, 32}, {127, 127}, kFillBox, {15, 15, 111, 111}, 3, false, false},
        {{32, 32}, {128, 128}, kFillBox, {0, 0, 128, 128}, 4, false, true},
        // A cap: the side bar's preview shows its own size (times the screen's whole scale).
        {{32, 32}, {300, 200}, 1, {134, 84, 166, 116}, 1, false, false},
        {{32, 32}, {300, 200}, 2, {118, 68, 182, 132}, 2, false, false},
        // Larger than the box: reduced, the tighter side filling it.
        {{200, 100}, {100, 100}, kFillBox, {0, 25, 100, 75}, 1, true, false},
        {{100, 200}, {100, 100}, 1, {25, 0, 75, 100}, 1, true, false},
        {{255, 1}, {50, 50}, kFillBox, {0, 24, 50, 25}, 1, true, false},
        // Larger one way only is still reduced, never cropped.
        {{40, 10}, {32, 100}, kFillBox, {0, 46, 32, 54}, 1, true, false},
        // Nothing to show.
        {{0, 0}, {100, 100}, kFillBox, {}, 1, false, false},
        {{32, 32}, {0, 100}, kFillBox, {}, 1, false, false},
        {{32, 32}, {-5, -5}, kFillBox, {}, 1, false, false},
    };
    // 127 / 32 = 3 draws 96 pixels from 15. Reducing 255 by 1 into 50 gives a height of 0.2, kept
    // as 1 pixel at top 24, and 40 by 10 into 32 wide scales by 0.8 to 32 by 8 at top 46. An empty
    // picture or a zero or negative box gives an empty rectangle with factor 1.
    for (const FitCase& c : cases) {
        const PictureFit fit =
            FitPicture(c.picture[0], c.picture[1], c.box[0], c.box[1], c.maxZoom);
        SCOPED_TRACE(testing::Message() << c.picture[0] << "x" << c.picture[1] << " in " << c.box[0]
                                        << "x" << c.box[1] << " max " << c.maxZoom);
        EXPECT_EQ(fit.shown.left, c.shown.left);
        EXPECT_EQ(fit.shown.top, c.shown.top);
        EXPECT_EQ(fit.shown.right, c.shown.right);
        EXPECT_EQ(fit.shown.bottom, c.shown.bottom);
        EXPECT_EQ(fit.zoom, c.zoom);
        EXPECT_EQ(fit.reduced, c.reduced);
        EXPECT_EQ(fit.grid, c.grid);
    }
}

TEST(PictureFitting, PixelsAndTheirSquaresMapBothWays)
{
    const PictureFit zoomed = FitPicture(32, 32, 300, 200); // factor 6 from (54, 4)
    EXPECT_EQ(zoomed.PixelAt(54, 4), (PixelPoint{0, 0}));
    // At factor 6 from (54, 4), x from 54 to 59 names pixel 0 and 60 starts pixel 1; 245 gives
    // (245 - 54) / 6 = 31.8, which is pixel 31, and 246 is already past the right edge.
    EXPECT_EQ(zoomed.PixelAt(59, 9), (PixelPoint{0, 0}));
    EXPECT_EQ(zoomed.PixelAt(60, 10), (PixelPoint{1, 1}));
    EXPECT_EQ(zoomed.PixelAt(245, 195), (PixelPoint{31, 31}));
    EXPECT_FALSE(zoomed.PixelAt(53, 4)) << "beside the picture";
    EXPECT_FALSE(zoomed.PixelAt(246, 100));
    // Pixel (5, 7) starts at 54 + 5 × 6 = 84 and 4 + 7 × 6 = 46, and its square spans one factor
    // each way.
    const Rect square = zoomed.PixelRect(5, 7);
    EXPECT_EQ(square.left, 84);
    EXPECT_EQ(square.top, 46);
    EXPECT_EQ(square.Width(), 6);
    EXPECT_EQ(square.Height(), 6);
    EXPECT_EQ(zoomed.PixelAt(square.left, square.top), (PixelPoint{5, 7}));
    EXPECT_EQ(zoomed.PixelAt(square.right - 1, square.bottom - 1), (PixelPoint{5, 7}));

    // Reduced by three: every box pixel names a picture pixel, and a pixel's square is never empty.
    const PictureFit reduced = FitPicture(255, 255, 85, 85);
    ASSERT_TRUE(reduced.reduced);
    // 255 into 85 is a reduction by three, so box pixel 84 names picture pixel 252; pixel 254 also
    // lands in box column 84, and its square is still at least one pixel wide.
    EXPECT_EQ(reduced.PixelAt(84, 84), (PixelPoint{252, 252}));
    const Rect tiny = reduced.PixelRect(254, 254);
    EXPECT_EQ(tiny.left, 84);
    EXPECT_GE(tiny.Width(), 1);
    // An empty picture maps no box pixel at all.
    EXPECT_FALSE(FitPicture(0, 0, 10, 10).PixelAt(0, 0));
}

TEST(PictureFitting, ArrowKeysMoveTheHotspotOnlyWithinThePicture)
{
    // The hotspot is clamped to 0 through 31 on both axes, so one read at (300, 40) comes back to
    // (31, 31) even though only x was nudged.
    EXPECT_EQ(NudgedHotspot({5, 7}, 1, 0, 32, 32), (PixelPoint{6, 7}));
    EXPECT_EQ(NudgedHotspot({0, 0}, -1, -1, 32, 32), (PixelPoint{0, 0}));
    EXPECT_EQ(NudgedHotspot({31, 31}, 1, 1, 32, 32), (PixelPoint{31, 31}));
    EXPECT_EQ(NudgedHotspot({300, 40}, -1, 0, 32, 32), (PixelPoint{31, 31}))
        << "a hotspot read beyond the picture comes back onto it";
    // WholeScale drops the fraction and never goes below 1.
    EXPECT_EQ(WholeScale(1.0), 1);
    EXPECT_EQ(WholeScale(1.5), 1);
    EXPECT_EQ(WholeScale(2.0), 2);
    EXPECT_EQ(WholeScale(0.5), 1);
    // A larger image of the cursor is enlarged as much less as it is larger.
    EXPECT_EQ(PreviewZoom(2.0, 32, 32), 2);
    // Scale 2.0 with 32 and 64 halves to 1, 3.0 gives 1.5, floored to 1, and 4.0 gives 2. The
    // result is never below 1, and a zero first size or a second size below the first leaves the
    // whole scale.
    EXPECT_EQ(PreviewZoom(2.0, 32, 64), 1);
    EXPECT_EQ(PreviewZoom(3.0, 32, 64), 1);
    EXPECT_EQ(PreviewZoom(4.0, 32, 64), 2);
    EXPECT_EQ(PreviewZoom(2.0, 48, 32), 2); // a smaller one chosen: as the screen has it
    EXPECT_EQ(PreviewZoom(1.0, 32, 128), 1);
    EXPECT_EQ(PreviewZoom(2.0, 0, 64), 2);
}

} // namespace
} // namespace quillaby

namespace quillaby {
namespace {

TEST(StatusMessage, ASecondMessageDoesNotRestartTheClearTimer)
{
    StatusMessage status;
    // The first message, at 0, sets a deadline of 4000. Showing the second at 3000 keeps that
    // deadline, so it clears at 4000, and a message shown after the clear gets a fresh 4000: 14000
    // for one shown at 10000.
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
    // Switching to the bitmap strip clears vertical, which was set just before, and hides both the
    // GIF optimisation and the timing.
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

    // SetSameTiming stores the jiffies only when none are stored: 12 is kept over 30, and turning
    // the option off sets 0.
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
    // Xcursor is the sixth format name, at index 5, and only this format shows the sizes box; a
    // default ExportOptions does not.
    EXPECT_EQ(std::string(texts::kExportFormats[5]), "X cursor (Xcursor)");
    EXPECT_TRUE(view.sizesVisible);
    EXPECT_FALSE(ExportViewOf(ExportOptions{}).sizesVisible);
}

TEST(ExportPageModel, XcursorSizesAreAListOrNothing)
{
    // Sizes are comma-separated whole numbers from 1 to 512, with blanks allowed around each.
    // Repeats are dropped while the first order is kept, blank text takes an empty list, and a
    // refused text makes SetXcursorSizes return false.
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
        // Every refused row must leave the 7 in place, so nothing is written unless the whole text
        // is taken.
        EXPECT_EQ(SetXcursorSizes(options, row.text), row.taken);
        EXPECT_EQ(options.xcursorSizes, row.sizes);
    }
}

} // namespace
} // namespace quillaby
