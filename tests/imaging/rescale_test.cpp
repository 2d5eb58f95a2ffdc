/*
 * Tests the rescaling routines. It checks the weights of the Mitchell and B-spline kernels,
 * FilteredRescale on 24-bit bitmaps, and FilteredRescaleArgb, which filters each byte of a 32-bit
 * pixel separately. It also checks centre and crop placement through CenterOffset and
 * PlacePicture, and FitPictureToFrame, which brings a picture and its mask to a frame size and
 * depth. Each test builds small bitmaps with known pixels, then checks exact outputs or tight
 * bounds.
 */
#include "imaging/rescale.h"

#include "platform/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillaby {
namespace {

Bitmap Filled(int width, int height, TColor color, PixelFormat format = pf24bit)
{
    Bitmap b(width, height, format);
    b.Fill(color);
    return b;
}

// Tests that loop over this array run once for each kernel.
const ResampleKernel* const kKernels[] = {&MitchellKernel(), &BSplineKernel()};

TEST(FilteredRescale, KernelsAreTheStandardCubics)
{
    // Mitchell's weight goes negative at 1.5 (−5/144). That negative lobe is what lets filtered
    // sums overshoot at hard edges.
    EXPECT_NEAR(MitchellKernel().weight(0), 8.0 / 9.0, 1e-12);
    EXPECT_NEAR(MitchellKernel().weight(1), 1.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellKernel().weight(-1.5), -5.0 / 144.0, 1e-12);
    EXPECT_NEAR(BSplineKernel().weight(0), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(BSplineKernel().weight(1), 1.0 / 6.0, 1e-12);
    // Both kernels reach two pixels out and give a weight of exactly zero at that edge.
    for (const ResampleKernel* k : kKernels) {
        EXPECT_EQ(k->support, 2.0);
        EXPECT_EQ(k->weight(2.0), 0.0);
    }
}

TEST(FilteredRescale, FlatPicturesStayExactlyFlat)
{
    // A key colour must stay the key colour in the middle of a transparent area.
    const TColor key = MakeColor(254, 1, 253);
    // Each row is source width, source height, destination width, destination height. The rows
    // cover a shrink, an enlargement, a 7×9 picture stretched to 255×1, and 3×3 to 1×1.
    const int sizes[][4] = {{40, 30, 13, 7}, {40, 30, 90, 61}, {7, 9, 255, 1}, {3, 3, 1, 1}};
    for (const ResampleKernel* kernel : kKernels)
        for (const auto& s : sizes) {
            SCOPED_TRACE(testing::Message()
                         << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3]);
            // The destination starts out 8-bit; FilteredRescale turns it into a 24-bit bitmap, as
            // checked below.
            Bitmap destination(s[2], s[3], pf8bit); // made 24-bit
            FilteredRescale(Filled(s[0], s[1], key), destination, *kernel);
            EXPECT_EQ(destination.Format(), pf24bit);
            for (int y = 0; y < s[3]; ++y)
                for (int x = 0; x < s[2]; ++x)
                    ASSERT_EQ(destination.Pixel(x, y), key);
        }
}

TEST(FilteredRescale, OnePixelWideSourceFillsEveryColumn)
{
    // The source is a single column of red, lime and blue.
    Bitmap column(1, 3, pf24bit);
    column.SetPixel(0, 0, clRed);
    column.SetPixel(0, 1, clLime);
    column.SetPixel(0, 2, clBlue);
    for (const ResampleKernel* kernel : kKernels) {
        Bitmap destination(5, 3, pf24bit);
        FilteredRescale(column, destination, *kernel);
        for (int y = 0; y < 3; ++y) {
            // There is only one source column, so every output column must repeat column 0.
            for (int x = 1; x < 5; ++x)
                EXPECT_EQ(destination.Pixel(x, y), destination.Pixel(0, y));
            // Each row is mostly its own source pixel's colour.
            const TColor c = destination.Pixel(0, y);
            // The channels are indexed by row: row 0 is checked for red, row 1 for green and row 2
            // for blue.
            const int own[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
            EXPECT_GT(own[y], 150);
        }
    }
    // A single pixel enlarged to 6×4 must fill even the far corner with its colour.
    Bitmap one = Filled(1, 1, clYellow);
    Bitmap big(6, 4, pf24bit);
    FilteredRescale(one, big, MitchellKernel());
    EXPECT_EQ(big.Pixel(5, 3), clYellow);
}

TEST(FilteredRescale, SourceWithoutPixelsIsTooSmall)
{
    Bitmap destination(4, 4, pf24bit);
    // Either a zero width or a zero height must raise Error with this exact message.
    for (const Bitmap& source : {Bitmap(0, 5, pf24bit), Bitmap(5, 0, pf24bit)})
        EXPECT_THAT([&] { FilteredRescale(source, destination, MitchellKernel()); },
                    testing::ThrowsMessage<Error>(testing::StrEq("Source bitmap too small")));
}

// Hard edges make sums overshoot below 0 and above 255 in every channel: each channel must come
// out as it does alone, and the same whichever byte of the pixel carries it.
TEST(FilteredRescaleArgb, EveryChannelIsFilteredAloneAndAlike)
{
    // Moves every byte up one place, and the top byte wraps round to the bottom.
    const auto rotated = [](Color32 p) { return p << 8 | p >> 24; };
    const int sizes[][4] = {{16, 16, 5, 7}, {9, 4, 23, 11}, {64, 64, 24, 24}, {1, 3, 4, 1}};
    for (const ResampleKernel* kernel : kKernels)
        for (const auto& s : sizes) {
            SCOPED_TRACE(testing::Message()
                         << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3]);
            Bitmap32 picture(s[0], s[1]);
            for (int y = 0; y < s[1]; ++y)
                for (int x = 0; x < s[0]; ++x) {
                    // Each channel k is set to 0xFF on its own mod-3 pattern. This gives hard
                    // 0/255 edges, which drive the sums past both ends of the range.
                    Color32 p = 0;
                    for (int k = 0; k < 4; ++k)
                        if ((x * (k + 1) + y * (3 - k)) % 3 == 0)
                            p |= Color32{0xFF} << (8 * k);
                    picture.SetPixel(x, y, p);
                }
            const Bitmap32 all = FilteredRescaleArgb(picture, s[2], s[3], *kernel);
            ASSERT_EQ(all.Width(), s[2]);
            ASSERT_EQ(all.Height(), s[3]);
            for (int k = 0; k < 4; ++k) {
                const Color32 mask = Color32{0xFF} << (8 * k);
                // Only channel k is kept. Any overshoot leaking into a neighbouring byte would
                // make the masked comparison fail.
                Bitmap32 alone = picture;
                for (Color32& p : alone.Pixels())
                    p &= mask;
                const Bitmap32 result = FilteredRescaleArgb(alone, s[2], s[3], *kernel);
                for (std::size_t i = 0; i < all.Pixels().size(); ++i)
                    ASSERT_EQ(result.Pixels()[i], all.Pixels()[i] & mask) << "channel " << k;
            }
            // Filtering the rotated pixels must give the rotated result, so every byte position is
            // treated alike.
            Bitmap32 turned = picture;
            for (Color32& p : turned.Pixels())
                p = rotated(p);
            const Bitmap32 result = FilteredRescaleArgb(turned, s[2], s[3], *kernel);
            for (std::size_t i = 0; i < all.Pixels().size(); ++i)
                ASSERT_EQ(result.Pixels()[i], rotated(all.Pixels()[i]));
        }
}

TEST(PlacePicture, CentreTruncatesTowardsZeroAndCropKeepsTheTopLeft)
{
    // CenterOffset(target, source) is (target − source) / 2 truncated: (15 − 32)/2 = −8.5 gives
    // −8, and (32 − 15)/2 = 8.5 gives 8.
    EXPECT_EQ(CenterOffset(15, 32), -8);
    EXPECT_EQ(CenterOffset(16, 32), -8);
    EXPECT_EQ(CenterOffset(48, 32), 8);
    EXPECT_EQ(CenterOffset(32, 15), 8);

    Bitmap source(32, 32, pf24bit);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            source.SetPixel(x, y, MakeColor(x, y, 9));
    struct Case
    {
        ResizeOption option;
        int size;
        int offset;
    };
    for (const Case& c : {Case{ResizeOption::Center, 16, -8}, Case{ResizeOption::Center, 15, -8},
                          Case{ResizeOption::Center, 48, 8}, Case{ResizeOption::Crop, 16, 0},
                          Case{ResizeOption::Crop, 48, 0}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.option) << " " << c.size);
        // The target starts out white, so the uncovered parts stay visibly untouched. A 48-pixel
        // crop leaves the right and bottom 16 pixels white.
        Bitmap target = Filled(c.size, c.size, clWhite);
        PlacePicture(source, target, c.option, MitchellKernel());
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const int sx = x - c.offset, sy = y - c.offset;
                const bool covered = sx >= 0 && sy >= 0 && sx < 32 && sy < 32;
                ASSERT_EQ(target.Pixel(x, y), covered ? MakeColor(sx, sy, 9) : clWhite);
            }
    }
}

TEST(FitPictureToFrame, PictureOfTheTargetSizeIsLeftAlone)
{
    Bitmap color = Filled(8, 8, clRed);
    Bitmap mask = Filled(8, 8, clBlack);
    // At the target size nothing is converted: the colour picture stays 24-bit with no key, even
    // though pf4bit is asked for.
    FitPictureToFrame(color, mask, ResizeOption::Stretch, 8, 8, pf4bit, clFuchsia);
    EXPECT_EQ(color.Format(), pf24bit);
    EXPECT_FALSE(color.HasTransparentColor());
    EXPECT_EQ(mask.Pixel(0, 0), clBlack);
}

TEST(FitPictureToFrame, MaskComesFromTheKeyAndColoursAreReduced)
{
    const TColor key = clFuchsia;
    // Red and blue fill the top-left 10×10 corner, and the key colour covers the rest.
    Bitmap color = Filled(20, 20, key);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            color.SetPixel(x, y, x < 5 ? clRed : clBlue);
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        Bitmap c = color;
        Bitmap mask = Filled(20, 20, clBlack); // not read
        FitPictureToFrame(c, mask, ResizeOption::Center, 16, 12, format, key);
        ASSERT_EQ(c.Width(), 16);
        ASSERT_EQ(c.Height(), 12);
        // Paletted depths come back as an 8-bit bitmap whose palette holds at most 2^bits entries;
        // pf24bit comes back with an empty palette.
        EXPECT_EQ(c.Format(), IsPaletted(format) ? pf8bit : pf24bit);
        EXPECT_EQ(c.TransparentColor(), key);
        EXPECT_LE(c.GetPalette().size(), IsPaletted(format) ? (1u << BitsPerPixel(format)) : 0u);
        // Offset (-2, -4): source (2..17, 4..15).
        EXPECT_EQ(mask.Pixel(0, 0), clBlack);
        // The mask is white where the placed source pixel is the key colour. (8, 0) reads source
        // (10, 4), and (0, 6) reads source (2, 10).
        EXPECT_EQ(mask.Pixel(8, 0), clWhite);
        EXPECT_EQ(mask.Pixel(0, 6), clWhite);
        // A 1-bit palette holds at most two entries, so red, blue and the key cannot all be kept
        // apart.
        if (format != pf1bit) {
            EXPECT_EQ(c.Pixel(0, 0), clRed);
            // (7, 5) reads source (9, 9), which is blue. (15, 11) reads source (17, 15), which is
            // the key colour.
            EXPECT_EQ(c.Pixel(7, 5), clBlue);
            EXPECT_EQ(c.Pixel(15, 11), key);
        }
    }
}

TEST(FitPictureToFrame, ThirtyTwoBitPicturesCarryTheirAlpha)
{
    Bitmap color = Filled(10, 10, clRed);
    Bitmap alpha = Filled(10, 10, clWhite);
    // Centring 10×10 in 14×12 gives offset (2, 1). The border takes the key colour with black
    // alpha, and (2, 1) is source (0, 0).
    FitPictureToFrame(color, alpha, ResizeOption::Center, 14, 12, pf32bit, clFuchsia);
    EXPECT_EQ(color.TransparentColor(), clFuchsia);
    EXPECT_FALSE(alpha.Transparent());
    EXPECT_EQ(color.Pixel(0, 0), clFuchsia);
    EXPECT_EQ(alpha.Pixel(0, 0), clBlack);
    EXPECT_EQ(color.Pixel(2, 1), clRed);
    EXPECT_EQ(alpha.Pixel(2, 1), clWhite);

    Bitmap stretched = Filled(10, 10, clRed);
    Bitmap stretchedAlpha = Filled(10, 10, clWhite);
    // Stretching to 25×4 keeps solid red and full alpha everywhere, right up to the far corner.
    FitPictureToFrame(stretched, stretchedAlpha, ResizeOption::Stretch, 25, 4, pf32bit, clFuchsia);
    EXPECT_EQ(stretched.Width(), 25);
    EXPECT_EQ(stretched.Pixel(24, 3), clRed);
    EXPECT_EQ(stretchedAlpha.Pixel(12, 2), clWhite);
}

} // namespace
} // namespace quillaby
