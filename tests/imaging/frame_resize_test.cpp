/*
 * Tests frame resizing: the target size that FrameSizeOptions works out, ResizeFrame at every
 * pixel depth for stretch, centre and crop, black-and-white Floyd–Steinberg dithering, and size
 * changes to whole documents through ChangeDocumentSize and RebuildDocument. Frames are built with
 * the test helpers, resized, and then read back through Shown(). The result is compared pixel by
 * pixel with the source picture or with the show key colour. The parameterised FrameResize cases
 * run once for each of the five depths listed at the instantiation.
 */
#include "imaging/frame_resize.h"

#include "imaging/frame_access.h"
#include "test_frames.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace test;

// Custom and non-square, so width and height are used exactly as given. With squareFormat left on,
// the width would follow the height.
FrameSizeOptions SizeOf(int width, int height, ResizeOption option)
{
    FrameSizeOptions options;
    options.size = FrameSizeChoice::Custom;
    options.squareFormat = false;
    options.customWidth = width;
    options.customHeight = height;
    options.option = option;
    return options;
}

TEST(FrameSizeOptions, TargetSizes)
{
    FrameSizeOptions options;
    // Default options give 32, and FrameSizeChoice::None falls back to the same 32.
    EXPECT_EQ(options.TargetWidth(), 32);
    options.size = FrameSizeChoice::Size48x48;
    EXPECT_EQ(options.TargetHeight(), 48);
    options.size = FrameSizeChoice::None;
    EXPECT_EQ(options.TargetWidth(), 32);
    options.size = FrameSizeChoice::Custom;
    options.customWidth = 20;
    // 300 is beyond the allowed range, so the height comes out as 255, and the square width copies
    // that clamped value.
    options.customHeight = 300;
    EXPECT_EQ(options.TargetWidth(), 255); // square: the width follows the height
    options.squareFormat = false;
    EXPECT_EQ(options.TargetWidth(), 20);
    EXPECT_EQ(options.TargetHeight(), 255);
}

// The parameter is the pixel format the source frame is built in.
class FrameResize : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(FrameResize, SameSizeGivesAnExactCopy)
{
    const auto frame = ArrowFrame(GetParam(), 16, 16);
    // At an unchanged size, even Stretch must reproduce the frame exactly, with no resampling
    // drift.
    const auto copy = ResizeFrame(*frame, SizeOf(16, 16, ResizeOption::Stretch));
    EXPECT_TRUE(SameFrame(*frame, *copy));
}

TEST_P(FrameResize, CentreAndCropMoveThePictureUnscaled)
{
    const PixelFormat format = GetParam();
    const auto frame = ArrowFrame(format, 32, 32);
    const Bitmap before = Shown(*frame);
    struct Case
    {
        ResizeOption option;
        int size;
        int offset;
    };
    // Each offset is (size − 32) / 2 truncated towards zero: 16 gives −8, 48 gives 8, and 15 gives
    // −8.5, which becomes −8. Crop keeps the top-left corner, so its offset is 0.
    for (const Case& c : {Case{ResizeOption::Center, 16, -8}, Case{ResizeOption::Center, 48, 8},
                          Case{ResizeOption::Crop, 20, 0}, Case{ResizeOption::Center, 15, -8}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.option) << " " << c.size);
        const auto resized = ResizeFrame(*frame, SizeOf(c.size, c.size, c.option));
        EXPECT_EQ(resized->GetPixelFormat(), format);
        const Bitmap after = Shown(*resized);
        ASSERT_EQ(after.Width(), c.size);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // Maps a destination pixel back to its source pixel. With offset 8, destination x
                // = 8 reads source x = 0.
                const int sx = x - c.offset, sy = y - c.offset;
                const bool covered = sx >= 0 && sy >= 0 && sx < 32 && sy < 32;
                // The uncovered border is transparent.
                ASSERT_EQ(after.Pixel(x, y), covered ? before.Pixel(sx, sy) : kShowKey)
                    << x << "," << y;
            }
    }
}

TEST_P(FrameResize, StretchKeepsFormatAndTransparentAreas)
{
    const PixelFormat format = GetParam();
    const auto frame = ArrowFrame(format, 32, 32);
    // Covers enlarging, a non-uniform shrink, and 1×1, where the pixel checks below are skipped.
    for (auto [w, h] : {std::pair{48, 48}, std::pair{16, 24}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const auto resized = ResizeFrame(*frame, SizeOf(w, h, ResizeOption::Stretch));
        EXPECT_EQ(resized->GetPixelFormat(), format);
        const Bitmap after = Shown(*resized);
        ASSERT_EQ(after.Width(), w);
        ASSERT_EQ(after.Height(), h);
        if (w > 1) {
            // Far from the arrow, still transparent; deep inside it, still white (a palette
            // box's mean with blended edge pixels in a paletted format).
            EXPECT_EQ(after.Pixel(w - 1, 0), kShowKey);
            // At 48×48 this samples (9, 36); at 16×24 it samples (3, 18).
            const TColor inside = after.Pixel(w / 5, h * 3 / 4);
            // The tolerance is 3 × 8 × 8 = 192 in ColorDistance units.
            if (IsPaletted(format))
                EXPECT_LT(ColorDistance(inside, clWhite), 3 * 8 * 8);
            else
                EXPECT_EQ(inside, clWhite);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, FrameResize,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf24bit, pf32bit));

TEST(ResizeFrame, StretchedThirtyTwoBitFrameResamplesAlpha)
{
    // The left half is opaque red at alpha 200, and the right half is fully transparent.
    const auto frame = MakeFrame(pf32bit, 8, 8, [](int x, int) -> std::optional<Color32> {
        return x < 4 ? std::optional<Color32>(Color32Of(clRed, 200)) : std::nullopt;
    });
    // Doubling the width maps x = 1 deep into the red half and x = 15 deep into the empty half. x
    // = 7 falls on the boundary, so its alpha is a blend that lies strictly between 0 and 200.
    const auto resized = ResizeFrame(*frame, SizeOf(16, 8, ResizeOption::Stretch));
    const Bitmap32 argb = ToBitmap32(StoredArgb(*resized));
    EXPECT_EQ(argb.Pixel(1, 4), Color32Of(clRed, 200));
    EXPECT_EQ(AlphaOf32(argb.Pixel(15, 4)), 0);
    const int edge = AlphaOf32(argb.Pixel(7, 4));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 200);
}

TEST(FloydSteinbergBlackWhite, KeepsBlackAndWhiteAndDithersGrey)
{
    // The picture holds only black and white, so dithering must change nothing.
    Bitmap bw(9, 5, pf24bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            bw.SetRaw(x, y, (x + y) % 3 ? clWhite : clBlack);
    ExpectSameBitmap(FloydSteinbergBlackWhite(bw), bw);

    Bitmap grey(20, 20, pf24bit);
    grey.Fill(MakeColor(128, 128, 128));
    const Bitmap dithered = FloydSteinbergBlackWhite(grey);
    int white = 0;
    for (TColor c : dithered.Pixels()) {
        EXPECT_TRUE(c == clWhite || c == clBlack);
        white += c == clWhite;
    }
    // Mid-grey 128 over 400 pixels should come out about half white: 200 ± 20.
    EXPECT_NEAR(white, 200, 20);
}

// The other sizes follow the factor of the one asked, to the nearest pixel, halves up.
TEST(ChangeDocumentSize, OtherSizesScaleByTheSameFactor)
{
    const struct
    {
        // Each axis is scaled by asked / reference. For example, 48 × 40/32 = 60 and 33 × 16/32 =
        // 16.5, which rounds to 17. The last two rows show that 1 × 16/64 = 0.25 still gives 1,
        // and that 256 × 64/32 = 512 is held at 256.
        ImageSize image, reference, asked, expected;
    } cases[] = {
        {{32, 32}, {32, 32}, {40, 20}, {40, 20}}, {{48, 48}, {32, 32}, {40, 40}, {60, 60}},
        {{33, 31}, {32, 32}, {16, 16}, {17, 16}}, // 16.5 and 15.5 up
        {{1, 1}, {64, 64}, {16, 16}, {1, 1}},     {{256, 128}, {32, 32}, {64, 64}, {256, 256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height);
        EXPECT_EQ(ScaledSize(c.image, c.reference, c.asked), c.expected);
    }
}

// A frame holding several sizes of its picture has each changed alone, the first size to the
// size asked and the others by the same factor; its current one stays.
TEST(ChangeDocumentSize, ChangesEveryImageAFrameHolds)
{
    // A 32×32 4-bit image is joined by a 48×40 8-bit one, and the second image is made current.
    auto frame = ArrowFrame(pf4bit, 32, 32);
    const auto large = ArrowFrame(pf8bit, 48, 40);
    frame->AddImage(large->Images()[0]);
    frame->SetImageIndex(1);
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(CopyFrame(*frame));
    const auto doc = DocumentOf(std::move(frames));
    FrameSizeOptions options;
    options.size = FrameSizeChoice::Size16x16;
    options.option = ResizeOption::Stretch;

    // The factor is 16/32 = ½, so the second image should become 24×20. The hotspot fields 3 and 4
    // are passed through.
    const auto resized = ChangeDocumentSize(*doc, {"T", "A", 3, 4}, options, kShowKey, nullptr);
    ASSERT_TRUE(resized);
    const TKExIcon& result = resized->StepFrame(0);
    ASSERT_EQ(result.ImageCount(), 2);
    EXPECT_EQ(result.ImageIndex(), 1);
    for (int i = 0; i < 2; ++i) {
        // The expected result for each image is a one-image copy resized alone with the same key,
        // so the document result must match it byte for byte.
        auto alone = CopyFrame(*frame);
        alone->ReplaceWithImage(frame->Images()[static_cast<std::size_t>(i)]);
        // This matches the key colour handed to ChangeDocumentSize above.
        alone->TransparentColor = kShowKey;
        const ImageSize size = i == 0 ? ImageSize{16, 16} : ImageSize{24, 20};
        EXPECT_EQ(ScaledSize(alone->SizeOf(0), {32, 32}, {16, 16}), size);
        const ImagePtr expected = ResizeFrameTo(*alone, size, options.option)->Images()[0];
        // Each image also keeps its own depth rather than taking on the first image's depth.
        EXPECT_EQ(result.Images()[static_cast<std::size_t>(i)]->Data, expected->Data) << i;
        EXPECT_EQ(result.Images()[static_cast<std::size_t>(i)]->PixelFormat,
                  i == 0 ? pf4bit : pf8bit);
    }

    // A change that gives up on any image gives up on the document.
    const auto refused = RebuildDocument(
        *doc, DocumentProperties::Of(*doc), kShowKey,
        [](int, std::unique_ptr<TKExIcon> image) {
            // The callback gets each image as its own frame. Refusing only the 48-wide one must
            // make RebuildDocument return null.
            return image->GetWidth() == 48 ? nullptr : std::move(image);
        },
        nullptr);
    EXPECT_FALSE(refused);
}

TEST(ChangeDocumentSize, ResizesEveryStepWithoutScalingTheHotspot)
{
    // Every depth is tried with two steps, which must stay two steps in a single frame.
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::vector<std::unique_ptr<TKExIcon>> frames;
        frames.push_back(ArrowFrame(format, 32, 32));
        frames.push_back(ArrowFrame(format, 32, 32));
        const auto doc = DocumentOf(std::move(frames));
        for (ResizeOption option : {ResizeOption::Stretch, ResizeOption::Center}) {
            FrameSizeOptions options;
            options.size = FrameSizeChoice::Size48x48;
            options.option = option;
            const auto resized =
                ChangeDocumentSize(*doc, {"T", "A", 30, 31}, options, clFuchsia, nullptr);
            EXPECT_EQ(resized->StepCount(), 2);
            EXPECT_EQ(resized->FrameCount(), 1);
            // The frames grow from 32 to 48, yet the hotspot (30, 31) is kept exactly rather than
            // scaled.
            EXPECT_EQ(resized->HotspotX(), 30);
            EXPECT_EQ(resized->HotspotY(), 31);
            EXPECT_EQ(resized->StepFrame(1).GetWidth(), 48);
            EXPECT_EQ(resized->StepFrame(1).GetPixelFormat(), format);
            ExpectRoundTrip(*resized);
        }
    }
}

} // namespace
} // namespace quillaby
