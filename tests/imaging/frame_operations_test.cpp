/*
 * Tests the frame operations. RemapPixels builds a bitmap by asking a mapping where each
 * destination pixel is read from, and RotationAngle parses the typed angle. FrameOperation flips,
 * turns, rotates and merges single frames, ApplyFrameOperation does the same to chosen steps of a
 * document, and ResizeFrame centres or crops into a new size. Results are read through Shown for
 * what is displayed and through StoredArgb and AndMaskBitmap for what is stored, and compared with
 * Expected, which gives the reference source pixel per operation and format.
 */
#include "imaging/frame_operations.h"

#include "imaging/frame_access.h"
#include "imaging/frame_resize.h"
#include "test_frames.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace test;

TEST(RemapPixels, CopiesBitsAndFillsOutsideInEveryFormat)
{
    struct Case
    {
        PixelFormat format;
        std::uint32_t stored; // a pixel value of the format
        std::uint32_t fill;
        std::uint32_t expectedFill;
    };
    // Fill values carry high bits the format cannot hold, and expectedFill is what survives.
    // 0x12345677 keeps its low bit 1 in 1-bit, 0x1234567B keeps 0xB in 4-bit, and 16-bit keeps the
    // low 0x5678. 24-bit drops the top byte 0xFF, and 32-bit keeps all 32 bits.
    const Case cases[] = {
        {pf1bit, 1, 0x12345677, 1},
        {pf4bit, 9, 0x1234567B, 0xB},
        {pf8bit, 200, 0x123456AB, 0xAB},
        {pf16bit, 0xF81F, 0x12345678, 0x5678},
        {pf24bit, 0x00C0FFEE, 0xFF336699, 0x00336699},
        {pf32bit, 0x80C0FFEE, 0x00336699, 0x00336699},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        Bitmap source(3, 2, c.format);
        source.SetRaw(0, 1, c.stored);
        // Shifted one pixel to the left: the last column comes from outside.
        const Bitmap moved = RemapPixels(
            source, 3, 2,
            [](int x, int y) {
                // Destination x reads source x + 1, so column 2 asks for x 3 of a 3-wide source
                // and gets the fill, while (0, 1) reads the empty (1, 1).
                return SourcePosition{x + 1, y};
            },
            c.fill);
        EXPECT_EQ(moved.Format(), c.format);
        EXPECT_EQ(moved.GetPalette(), source.GetPalette());
        EXPECT_EQ(moved.Raw(0, 1), 0u);
        EXPECT_EQ(moved.Raw(2, 0), c.expectedFill);
        // A horizontal flip of width 3 maps destination x 2 to source x 0, so the stored pixel
        // reappears unchanged at (2, 1).
        const Bitmap flipped = RemapPixels(source, 3, 2, HorizontalFlipMapping(3, 2), 0);
        EXPECT_EQ(flipped.Raw(2, 1), c.stored);
    }
}

// Integers with spaces or a sign are read as typed, even 1000. Empty text, letters, a decimal,
// trailing characters and an eleven-digit number all give 360, a full turn.
TEST(RotationAngle, ReadsIntegersAndTakesAnythingElseAs360)
{
    EXPECT_EQ(RotationAngle("45"), 45);
    EXPECT_EQ(RotationAngle(" -90 "), -90);
    EXPECT_EQ(RotationAngle("+30"), 30);
    EXPECT_EQ(RotationAngle("1000"), 1000); // the prompt's range is not enforced
    for (const char* text : {"", "abc", "12.5", "9x", "99999999999"})
        EXPECT_EQ(RotationAngle(text), 360) << text;
}

// Where each operation takes a destination pixel from, for a frame of the format.
SourcePosition Expected(FrameOperationKind operation, PixelFormat format, int w, int h, int x,
                        int y)
{
    // Both rotation branches assume a square frame, which every caller here passes. For 12x12, the
    // clockwise branch sends destination (11, 0) to source (0, 0), so the top-left pixel ends
    // top-right; the other sends (0, 11) to (0, 0), so it ends bottom-left.
    const bool right = operation == FrameOperationKind::RotateRight;
    switch (operation) {
    case FrameOperationKind::HorizontalFlip:
        return {w - 1 - x, y};
    case FrameOperationKind::VerticalFlip:
        return {x, h - 1 - y};
    default:
        // Clockwise for "Rotate Right" on 32-bit frames and for "Rotate Left" on the others.
        if (right == (format == pf32bit))
            return {y, h - 1 - x};
        return {w - 1 - y, x};
    }
}

// Runs each TEST_P below once for every depth listed in INSTANTIATE_TEST_SUITE_P.
class FlipsAndTurns : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(FlipsAndTurns, MoveEveryShownPixel)
{
    const PixelFormat format = GetParam();
    const auto original = ArrowFrame(format, 12, 12);
    const Bitmap before = Shown(*original);
    for (auto operation : {FrameOperationKind::HorizontalFlip, FrameOperationKind::VerticalFlip,
                           FrameOperationKind::RotateLeft, FrameOperationKind::RotateRight}) {
        SCOPED_TRACE(static_cast<int>(operation));
        // Each operation starts from a fresh copy of the original, so results do not compound.
        auto frame = CopyFrame(*original);
        ASSERT_TRUE(FrameOperation(operation, *frame, {}));
        EXPECT_EQ(frame->GetPixelFormat(), format);
        const Bitmap after = Shown(*frame);
        ASSERT_EQ(after.Width(), 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const SourcePosition p = Expected(operation, format, 12, 12, x, y);
                ASSERT_EQ(after.Pixel(x, y), before.Pixel(p.x, p.y)) << x << "," << y;
            }
        // Applied twice, a flip gives back what was shown.
        if (operation == FrameOperationKind::HorizontalFlip) {
            ASSERT_TRUE(FrameOperation(operation, *frame, {}));
            ExpectSameBitmap(Shown(*frame), before);
        }
    }
}

TEST_P(FlipsAndTurns, RotatingBy360OrByNoNumberShowsTheSamePicture)
{
    const auto original = ArrowFrame(GetParam(), 12, 10);
    // 'ninety' is no integer, so RotationAngle reads it as 360, and it must act like the full and
    // empty turns.
    for (const char* text : {"360", "-360", "0", "ninety"}) {
        SCOPED_TRACE(text);
        auto frame = CopyFrame(*original);
        FrameOperationOptions options;
        options.angleText = text;
        ASSERT_TRUE(FrameOperation(FrameOperationKind::Rotate, *frame, options));
        ExpectSameBitmap(Shown(*frame), Shown(*original));
        // Formats without a palette keep every stored byte as well.
        if (GetParam() >= pf24bit) {
            EXPECT_TRUE(SameFrame(*frame, *original));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, FlipsAndTurns,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf24bit, pf32bit));

TEST(FrameOperation, RotateRightTurns32BitClockwiseAnd24BitCounterClockwise)
{
    // One red pixel in the top-left corner: clockwise it goes to the top-right corner,
    // counter-clockwise to the bottom-left one.
    auto pixel = [](int x, int y) -> std::optional<Color32> {
        if (x == 0 && y == 0)
            return Opaque(clRed);
        return Opaque(clWhite);
    };
    auto deep = MakeFrame(pf32bit, 8, 8, pixel);
    auto flat = MakeFrame(pf24bit, 8, 8, pixel);
    ASSERT_TRUE(FrameOperation(FrameOperationKind::RotateRight, *deep, {}));
    ASSERT_TRUE(FrameOperation(FrameOperationKind::RotateRight, *flat, {}));
    EXPECT_EQ(Shown(*deep).Pixel(7, 0), clRed);
    EXPECT_EQ(Shown(*flat).Pixel(0, 7), clRed);
}

TEST(FrameOperation, RotateBy90LosesARowUnlikeAQuarterTurn)
{
    const auto original = ArrowFrame(pf24bit, 32, 32);
    const Bitmap before = Shown(*original);
    auto rotated = CopyFrame(*original);
    FrameOperationOptions options;
    options.angleText = "90";
    // On this 32x32 frame, the angle path maps destination (x, y) to source (y, 32 - x), one
    // further than a quarter turn's 31 - x. Column 0 would need row 32, so it shows the key colour
    // instead.
    ASSERT_TRUE(FrameOperation(FrameOperationKind::Rotate, *rotated, options));
    const Bitmap after = Shown(*rotated);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(after.Pixel(0, y), kShowKey); // source row 32 does not exist
        for (int x = 1; x < 32; ++x)
            ASSERT_EQ(after.Pixel(x, y), before.Pixel(y, 32 - x)) << x << "," << y;
    }
    // The quarter turn (clockwise for "Rotate Left" on a 24-bit frame) keeps column 0.
    auto turned = CopyFrame(*original);
    ASSERT_TRUE(FrameOperation(FrameOperationKind::RotateLeft, *turned, {}));
    const Bitmap quarter = Shown(*turned);
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(quarter.Pixel(0, y), before.Pixel(y, 31));
}

TEST(FrameOperation, RotateByAnAngleTurns32BitPicturesAboutTheirCentre)
{
    // A 32-bit 5 × 5 frame turned by 90 degrees about (2, 2) lands on whole pixels.
    const auto original = MakeFrame(pf32bit, 5, 5, [](int x, int y) -> std::optional<Color32> {
        // Only the top row is set, with red 10 * x and alpha 128 + x; every other pixel is left
        // empty.
        if (y == 0)
            return Color32Of(MakeColor(10 * x, 0, 0), 128 + x);
        return std::nullopt;
    });
    auto frame = CopyFrame(*original);
    FrameOperationOptions options;
    options.angleText = "90";
    ASSERT_TRUE(FrameOperation(FrameOperationKind::Rotate, *frame, options));
    // StoredArgb gives the raw stored values, so each expected value packs the alpha into the top
    // byte above the colour.
    const Bitmap stored = StoredArgb(*frame);
    for (int y = 0; y < 5; ++y) // the top row becomes the right column, read downwards
        EXPECT_EQ(stored.Raw(4, y), MakeColor(10 * y, 0, 0) | static_cast<std::uint32_t>(128 + y)
                                                                  << 24);
    // (0, 0) is read from the empty bottom-left pixel, so its alpha stays 0.
    EXPECT_EQ(AlphaOf32(ToBitmap32(stored).Pixel(0, 0)), 0);
}

TEST(FrameOperation, QuarterTurnOfANonSquareFrameIsStretchedBack)
{
    const auto original = ArrowFrame(pf24bit, 16, 32);
    auto frame = CopyFrame(*original);
    ASSERT_TRUE(FrameOperation(FrameOperationKind::RotateLeft, *frame, {}));
    EXPECT_EQ(frame->GetWidth(), 16);
    EXPECT_EQ(frame->GetHeight(), 32);
    // The frame keeps its 16x32 size, so the 32x16 quarter-turned picture is stretched back.
    // Destination (x, y) shows turned (2x, y / 2); for example, (3, 5) shows (6, 2).
    const Bitmap turned =
        RemapPixels(Shown(*original), 32, 16, QuarterTurnMapping(16, 32, true), 0);
    const Bitmap after = Shown(*frame);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(after.Pixel(x, y), turned.Pixel(x * 2, y / 2)) << x << "," << y;
}

// Some real 32-bit cursors have a black bottom-left pixel with alpha 0 and an empty AND mask;
// their black outline must not turn into hidden white pixels.
std::unique_ptr<TKExIcon> OutlinedCursor(int width, int height)
{
    // Every pixel starts as black with alpha 0. For 10x10, an opaque black border runs along x 2
    // and 6 and y 1 and 7, with partly transparent colours inside, placed off centre so that each
    // flip or turn moves it visibly.
    Bitmap32 argb(width, height, Color32Of(clBlack, 0));
    for (int y = 1; y < height - 2; ++y)
        for (int x = 2; x < width - 3; ++x) {
            const bool edge = x == 2 || y == 1 || x == width - 4 || y == height - 3;
            argb.SetPixel(x, y,
                          edge ? Color32Of(clBlack, 255)
                               : Color32Of(MakeColor(x * 9, y * 7, 200), 60 + x + y));
        }
    auto frame = NewFrame(width, height, pf32bit);
    Bitmap noMask(width, height, pf1bit); // all black: nothing hidden
    frame->FromBitmap32(argb, &noMask);
    return frame;
}

TEST(FrameOperation, OutlinedCursorKeepsEveryPixelThroughFlipsAndTurns)
{
    // Each operation must move the stored ARGB values exactly as Expected says and leave the AND
    // mask zero everywhere.
    const auto original = OutlinedCursor(10, 10);
    const Bitmap argb = StoredArgb(*original);
    const Bitmap mask = AndMaskBitmap(*original);
    for (auto operation : {FrameOperationKind::HorizontalFlip, FrameOperationKind::VerticalFlip,
                           FrameOperationKind::RotateLeft, FrameOperationKind::RotateRight}) {
        SCOPED_TRACE(static_cast<int>(operation));
        auto frame = CopyFrame(*original);
        ASSERT_TRUE(FrameOperation(operation, *frame, {}));
        const Bitmap argbAfter = StoredArgb(*frame);
        const Bitmap maskAfter = AndMaskBitmap(*frame);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const SourcePosition p = Expected(operation, pf32bit, 10, 10, x, y);
                ASSERT_EQ(argbAfter.Raw(x, y), argb.Raw(p.x, p.y)) << x << "," << y;
                ASSERT_EQ(maskAfter.Raw(x, y), 0u) << x << "," << y;
            }
    }
    // Centring and cropping into another size move the pixels unchanged as well.
    for (auto option : {ResizeOption::Center, ResizeOption::Crop}) {
        FrameSizeOptions size;
        size.size = FrameSizeChoice::Custom;
        size.customWidth = size.customHeight = 14;
        size.option = option;
        const auto resized = ResizeFrame(*original, size);
        // Resizing 10x10 into 14x14 centres with an offset of (14 - 10) / 2 = 2 and crops from the
        // top-left with offset 0.
        const int offset = option == ResizeOption::Center ? 2 : 0;
        const Bitmap argbAfter = StoredArgb(*resized);
        const Bitmap maskAfter = AndMaskBitmap(*resized);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(argbAfter.Raw(x + offset, y + offset), argb.Raw(x, y));
                ASSERT_EQ(maskAfter.Raw(x + offset, y + offset), 0u);
            }
    }
}

TEST(FrameOperation, MaskedOpaque32BitPixelsStayHiddenWhenRotatedOrMerged)
{
    // Pixels hidden by the AND mask but stored with alpha 255 (what a 32-bit frame converted
    // without shadow holds) must not show up as white after a rotation or a merge.
    Bitmap32 argb(6, 6, Color32Of(clWhite, 255));
    argb.SetPixel(2, 2, Color32Of(clRed, 255));
    Bitmap mask(6, 6, pf24bit);
    mask.Fill(clWhite);
    // Taking black in the mask as shown, as in OutlinedCursor, only the red (2, 2) is visible and
    // every white-stored pixel is hidden. Rotating by 360 and merging an empty picture must keep
    // it that way.
    mask.SetRaw(2, 2, clBlack);
    auto original = NewFrame(6, 6, pf32bit);
    original->FromBitmap32(argb, &mask);

    auto rotated = CopyFrame(*original);
    FrameOperationOptions options;
    options.angleText = "360";
    ASSERT_TRUE(FrameOperation(FrameOperationKind::Rotate, *rotated, options));
    ExpectSameBitmap(Shown(*rotated), Shown(*original));

    auto merged = CopyFrame(*original);
    auto empty = MakeFrame(pf32bit, 6, 6, [](int, int) { return std::nullopt; });
    options.mergePicture = empty.get();
    ASSERT_TRUE(FrameOperation(FrameOperationKind::Merge, *merged, options));
    ExpectSameBitmap(Shown(*merged), Shown(*original));
}

TEST(FrameOperation, MergeBlends32BitPicturesAndKeysTheOthers)
{
    // halfRed covers x < 2 and blue covers y < 2, so (0, 0), (0, 3), (3, 0) and (3, 3) test
    // overlap, picture only, frame only and neither.
    auto halfRed = MakeFrame(pf32bit, 4, 4, [](int x, int) -> std::optional<Color32> {
        return x < 2 ? std::optional<Color32>(Color32Of(clRed, 128)) : std::nullopt;
    });
    auto blue = MakeFrame(pf32bit, 4, 4, [](int, int y) -> std::optional<Color32> {
        return y < 2 ? std::optional<Color32>(Opaque(clBlue)) : std::nullopt;
    });
    FrameOperationOptions options;
    options.mergePicture = halfRed.get();
    ASSERT_TRUE(FrameOperation(FrameOperationKind::Merge, *blue, options));
    const Bitmap32 out = ToBitmap32(StoredArgb(*blue));
    EXPECT_EQ(out.Pixel(0, 0), MakeColor32(255, 128, 0, 127)); // red at 128 over opaque blue
    EXPECT_EQ(out.Pixel(0, 3), Color32Of(clRed, 128));         // over nothing
    EXPECT_EQ(out.Pixel(3, 0), Opaque(clBlue));                // nothing over blue
    EXPECT_EQ(AlphaOf32(out.Pixel(3, 3)), 0);

    // For these formats the expected pixels show no blending: the picture's shown pixels replace
    // the frame's, and pixels empty in both show kShowKey.
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto picture = MakeFrame(format, 4, 4, [](int x, int) -> std::optional<Color32> {
            return x < 2 ? std::optional<Color32>(Opaque(clWhite)) : std::nullopt;
        });
        auto frame = MakeFrame(format, 4, 4, [](int, int y) -> std::optional<Color32> {
            return y < 2 ? std::optional<Color32>(Opaque(clBlack)) : std::nullopt;
        });
        options.mergePicture = picture.get();
        ASSERT_TRUE(FrameOperation(FrameOperationKind::Merge, *frame, options));
        const Bitmap shown = Shown(*frame);
        EXPECT_EQ(shown.Pixel(0, 0), clWhite);
        EXPECT_EQ(shown.Pixel(0, 3), clWhite);
        EXPECT_EQ(shown.Pixel(3, 0), clBlack);
        EXPECT_EQ(shown.Pixel(3, 3), kShowKey);
    }
}

TEST(FrameOperation, MergeWithoutAPictureChangesNothing)
{
    auto frame = ArrowFrame(pf24bit, 8, 8);
    const auto before = CopyFrame(*frame);
    TKExIcon empty;
    // Neither a null picture nor an empty TKExIcon gives anything to merge, so the call returns
    // false and the frame stays as it was.
    for (const TKExIconCursor* picture : {static_cast<const TKExIconCursor*>(nullptr),
                                          static_cast<const TKExIconCursor*>(&empty)}) {
        FrameOperationOptions options;
        options.mergePicture = picture;
        EXPECT_FALSE(FrameOperation(FrameOperationKind::Merge, *frame, options));
        EXPECT_TRUE(SameFrame(*frame, *before));
    }
}

TEST(ApplyFrameOperation, ChangesTheChosenStepsOnly)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (PixelFormat format : {pf4bit, pf4bit, pf4bit})
        frames.push_back(ArrowFrame(format, 16, 16));
    const auto doc = DocumentOf(std::move(frames)); // three equal steps: one stored frame
    ASSERT_EQ(doc->FrameCount(), 1);

    // Only step 1 is flipped, so it needs its own stored frame while steps 0 and 2 keep sharing
    // the original, giving two frames for three steps.
    const auto flipped = ApplyFrameOperation(*doc, {"T", "A", 3, 4}, {1},
                                             FrameOperationKind::VerticalFlip, {}, kBuildKey);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->StepCount(), 3);
    EXPECT_EQ(flipped->FrameCount(), 2);
    EXPECT_EQ(flipped->Title, "T");
    EXPECT_EQ(flipped->StepRate(2), 7u);
    EXPECT_TRUE(SameFrame(flipped->StepFrame(0), doc->StepFrame(0)));
    EXPECT_TRUE(SameFrame(flipped->StepFrame(2), doc->StepFrame(0)));
    EXPECT_FALSE(SameFrame(flipped->StepFrame(1), doc->StepFrame(0)));
    EXPECT_EQ(flipped->StepFrame(1).HotspotX, 3);
    ExpectRoundTrip(*flipped);

    // The whole call gives nullptr when the operation fails, here a Merge with no picture set.
    EXPECT_EQ(
        ApplyFrameOperation(*doc, {"T", "A", 3, 4}, {0}, FrameOperationKind::Merge, {}, kBuildKey),
        nullptr);
}

} // namespace
} // namespace quillaby
