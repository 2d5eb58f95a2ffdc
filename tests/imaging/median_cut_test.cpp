#include "imaging/median_cut.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>

namespace quillaby {
namespace {

Bitmap Picture(int width, int height, TColor fill)
{
    Bitmap b(width, height, pf24bit);
    b.Fill(fill);
    return b;
}

// Every pixel's palette colour, in row order.
std::vector<TColor> ReducedColors(const Bitmap& reduced)
{
    std::vector<TColor> colors;
    for (int y = 0; y < reduced.Height(); ++y)
        for (int x = 0; x < reduced.Width(); ++x)
            colors.push_back(reduced.Pixel(x, y));
    return colors;
}

TEST(ReduceBitmapColors, OneColourGivesOneExactEntry)
{
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const TColor odd = MakeColor(201, 77, 13); // low bits set in every channel
        const Bitmap reduced = ReduceBitmapColors(Picture(5, 3, odd), bits);
        EXPECT_EQ(reduced.Format(), pf8bit);
        EXPECT_EQ(reduced.Width(), 5);
        EXPECT_EQ(reduced.Height(), 3);
        ASSERT_EQ(reduced.GetPalette().size(), 1u);
        EXPECT_EQ(reduced.GetPalette()[0], odd);
        for (TColor c : ReducedColors(reduced))
            EXPECT_EQ(c, odd);
        EXPECT_FALSE(reduced.HasTransparentColor());
    }
}

TEST(ReduceBitmapColors, OneBitSplitsOnceAlongTheWeightedAxisUpperHalfFirst)
{
    // Red spans 100, green 90: weighted 120 against 126, so green is cut although red's range
    // is wider. Three pixels low in green, one high.
    Bitmap b = Picture(4, 1, MakeColor(0, 0, 0));
    b.SetPixel(1, 0, MakeColor(100, 0, 0));
    b.SetPixel(2, 0, MakeColor(0, 8, 0));
    b.SetPixel(3, 0, MakeColor(40, 88, 0));
    const Bitmap reduced = ReduceBitmapColors(b, 1);
    // Green mean of the cells (0, 0, 8, 88) is 24: the upper half holds only the last pixel
    // and is numbered first.
    ASSERT_EQ(reduced.GetPalette().size(), 2u);
    EXPECT_EQ(reduced.GetPalette()[0], MakeColor(40, 88, 0));
    EXPECT_EQ(reduced.GetPalette()[1], MakeColor(33, 2, 0)); // means (100/3, 8/3, 0)
    EXPECT_EQ(reduced.Raw(3, 0), 0u);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(reduced.Raw(x, 0), 1u);
}

TEST(ReduceBitmapColors, AxisTiesGoToRedThenGreen)
{
    // Black plus one colour on each of the two tied axes: whichever axis is cut, its colour
    // alone forms the upper half, entry 0. Weighted ranges 28 × 1.2 = 24 × 1.4, 20 × 1.4 =
    // 28 × 1.0 and 20 × 1.2 = 24 × 1.0.
    struct Case
    {
        const char* what;
        TColor first, second;
        TColor expectedUpper;
    };
    const Case cases[] = {
        {"red ties green", MakeColor(28, 0, 0), MakeColor(0, 24, 0), MakeColor(28, 0, 0)},
        {"green ties blue", MakeColor(0, 20, 0), MakeColor(0, 0, 28), MakeColor(0, 20, 0)},
        {"red ties blue", MakeColor(20, 0, 0), MakeColor(0, 0, 24), MakeColor(20, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b = Picture(3, 1, clBlack);
        b.SetPixel(1, 0, c.first);
        b.SetPixel(2, 0, c.second);
        const Bitmap reduced = ReduceBitmapColors(b, 1);
        ASSERT_EQ(reduced.GetPalette().size(), 2u);
        EXPECT_EQ(reduced.GetPalette()[0], c.expectedUpper);
        // The loser's colour is averaged with black in entry 1.
        EXPECT_EQ(reduced.Raw(0, 0), 1u);
    }
}

TEST(ReduceBitmapColors, ColoursOfOneCellMergeToTheirWeightedMean)
{
    // Differ only in the low 2 bits of red and green and the low 3 bits of blue.
    Bitmap b = Picture(4, 1, MakeColor(64, 128, 200));
    b.SetPixel(3, 0, MakeColor(67, 131, 207));
    const Bitmap reduced = ReduceBitmapColors(b, 8);
    ASSERT_EQ(reduced.GetPalette().size(), 1u);
    // (3 × 0 + 3) div 4 = 0 for red and green, 7 div 4 = 1 for blue.
    EXPECT_EQ(reduced.GetPalette()[0], MakeColor(64, 128, 201));
}

TEST(ReduceBitmapColors, KeepsAtMostTwoToTheBitsColours)
{
    Bitmap b(64, 64, pf24bit);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.SetPixel(x, y, MakeColor(x * 4, y * 4, (x ^ y) * 4));
    for (int bits : {1, 4, 8, 0, 16}) {
        SCOPED_TRACE(bits);
        const Bitmap reduced = ReduceBitmapColors(b, bits);
        const std::size_t limit = bits >= 1 && bits <= 8 ? (1u << bits) : 256u;
        EXPECT_EQ(reduced.GetPalette().size(), limit);
        for (std::uint32_t index : reduced.Pixels())
            EXPECT_LT(index, reduced.GetPalette().size());
    }
}

TEST(ReduceBitmapColors, ReadsEveryPixelFormat)
{
    Bitmap paletted(2, 1, pf4bit); // standard 16 colours
    paletted.SetPixel(0, 0, clRed);
    paletted.SetPixel(1, 0, clBlue);
    const Bitmap reduced = ReduceBitmapColors(paletted, 4);
    EXPECT_EQ(std::set<TColor>(reduced.GetPalette().begin(), reduced.GetPalette().end()),
              (std::set<TColor>{clRed, clBlue}));
    EXPECT_EQ(reduced.Pixel(0, 0), clRed);
    EXPECT_EQ(reduced.Pixel(1, 0), clBlue);
}

TEST(TMedianCut, EmptyCellsMapToEntryZero)
{
    TMedianCut cut;
    cut.AddColor(0xFF0000);
    cut.AddColor(0x0000FF);
    cut.BuildPalette(1, true);
    EXPECT_EQ(cut.PaletteCount(), 2);
    EXPECT_EQ(cut.MapColor(0x00FF00), 0);
    EXPECT_NE(cut.MapColor(0xFF0000), cut.MapColor(0x0000FF));
}

// A quantiser reuses the table of the one before it on its thread and resets only the cells
// that one changed: whatever ran before, a picture reduces as it does on a fresh table.
TEST(TMedianCut, ReusedTableGivesWhatAFreshOneGives)
{
    Bitmap gradient(48, 32, pf24bit);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            gradient.SetPixel(x, y, MakeColor(x * 5, y * 8, (x * y) & 0xFF));
    const Bitmap other = Picture(8, 8, MakeColor(3, 200, 90));
    auto reduce = [&](const Bitmap& picture) {
        const Bitmap reduced = ReduceBitmapColors(picture, 4);
        return std::make_pair(reduced.GetPalette(), ReducedColors(reduced));
    };
    decltype(reduce(gradient)) fresh[2];
    std::thread([&] { fresh[0] = reduce(gradient); }).join();
    std::thread([&] { fresh[1] = reduce(other); }).join();
    {
        TMedianCut whole; // a build over every cell, compacted or not, changes them all
        whole.AddColor(0x808080);
        whole.BuildPalette(8, false);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(reduce(gradient), fresh[0]);
        EXPECT_EQ(reduce(other), fresh[1]);
        EXPECT_EQ(reduce(gradient), fresh[0]);
    }
}

TEST(FindUnusedColor, MagentaWhenAbsentAnotherColourWhenPresent)
{
    Bitmap b = Picture(8, 8, clWhite);
    EXPECT_EQ(FindUnusedColor(b), clFuchsia);

    b.SetPixel(3, 5, clFuchsia);
    for (int run = 0; run < 20; ++run) {
        const TColor key = FindUnusedColor(b);
        EXPECT_NE(key, clFuchsia);
        EXPECT_FALSE(BitmapHasColor(b, key));
    }
}

} // namespace
} // namespace quillaby
