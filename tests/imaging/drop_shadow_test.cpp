/*
 * Checks the drop-shadow helpers on small 24-bit bitmaps. ShapeRegion turns every pixel unlike the
 * background into horizontal runs, which can be moved and painted. SmoothBitmap averages in place,
 * and DrawTransparent copies all but a key colour. AddDropShadow returns a colour bitmap with a
 * matching greyscale alpha bitmap, fed here by ShadowOfBlock with a key-transparent picture
 * holding one red block.
 */
#include "imaging/drop_shadow.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

Bitmap Grey(int width, int height, int value)
{
    Bitmap b(width, height, pf24bit);
    b.Fill(MakeColor(value, value, value));
    return b;
}

// (2, 0) differs in one channel and (5, 0) only by swapped channels, yet both count. The first run
// is reported as left 1, right 3 for pixels 1 and 2, so right is one past the last pixel.
TEST(ShapeRegion, CollectsRunsOfPixelsThatDifferFromTheBackground)
{
    const TColor bg = MakeColor(10, 20, 30);
    Bitmap b(6, 2, pf24bit);
    b.Fill(bg);
    b.SetPixel(1, 0, clRed);
    b.SetPixel(2, 0, MakeColor(10, 20, 31)); // one channel differs
    b.SetPixel(5, 0, MakeColor(30, 20, 10)); // red and blue swapped
    const PixelRegion region = ShapeRegion(b, bg);
    ASSERT_EQ(region.Runs().size(), 2u);
    EXPECT_EQ(region.Runs()[0].left, 1);
    EXPECT_EQ(region.Runs()[0].right, 3);
    EXPECT_EQ(region.Runs()[1].left, 5);
    EXPECT_EQ(region.Runs()[1].top, 0);

    PixelRegion moved = region;
    // Moved by (1, 1), the first run covers x 2 and 3 in row 1, so painting whites those and
    // leaves x 4 black; the second run starts at x 6, beyond the 6-wide canvas.
    moved.Offset(1, 1);
    Bitmap canvas = Grey(6, 2, 0);
    moved.Paint(canvas, clWhite); // the part past the right edge is lost
    EXPECT_EQ(canvas.Pixel(2, 1), clWhite);
    EXPECT_EQ(canvas.Pixel(4, 1), clBlack);
    EXPECT_TRUE(moved.Contains(3, 1));
}

TEST(SmoothBitmap, WorksInPlaceFromTheTop)
{
    // One column, two rows: the top row becomes (0 + 0 + 100 + 0 + 0) div 5 = 20, and the
    // bottom row reads that new value: (20 + 100 + 100 + 100 + 100) div 5 = 84.
    Bitmap b(1, 2, pf24bit);
    b.SetPixel(0, 0, clBlack);
    b.SetPixel(0, 1, MakeColor(100, 100, 100));
    SmoothBitmap(b);
    EXPECT_EQ(b.Pixel(0, 0), MakeColor(20, 20, 20));
    EXPECT_EQ(b.Pixel(0, 1), MakeColor(84, 84, 84));
}

TEST(SmoothBitmap, KeepsFlatPicturesAndSingleRows)
{
    // Widths that leave row padding in a 24-bit picture: the last pixel is not tinted.
    for (int width : {1, 2, 3, 5}) {
        Bitmap flat = Grey(width, 4, 200);
        SmoothBitmap(flat);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(flat.Pixel(x, 3), MakeColor(200, 200, 200)) << width;
    }
    Bitmap row(4, 1, pf24bit);
    row.SetPixel(1, 0, clWhite);
    SmoothBitmap(row);
    EXPECT_EQ(row.Pixel(1, 0), clWhite);
    EXPECT_EQ(row.Pixel(0, 0), clBlack);
}

// Source pixels equal to the key leave the destination's grey 50; others, like the red at x 1, are
// copied over.
TEST(DrawTransparent, SkipsTheKeyColour)
{
    Bitmap destination = Grey(3, 1, 50);
    Bitmap source(3, 1, pf24bit);
    source.Fill(clFuchsia);
    source.SetPixel(1, 0, clRed);
    DrawTransparent(destination, source, clFuchsia);
    EXPECT_EQ(destination.Pixel(0, 0), MakeColor(50, 50, 50));
    EXPECT_EQ(destination.Pixel(1, 0), clRed);
}

// The background is the transparent key, which is how AddDropShadow tells the shape from the rest.
DropShadow ShadowOfBlock(TColor background, int left, int top)
{
    Bitmap source(12, 12, pf24bit);
    source.Fill(background);
    for (int y = top; y < top + 3; ++y)
        for (int x = left; x < left + 3; ++x)
            source.SetPixel(x, y, clRed);
    source.SetTransparent(true);
    source.SetTransparentColor(background);
    return AddDropShadow(source);
}

// Inside the block the colour stays red and the alpha white. Below and right, the colour is grey
// and the alpha a partial grey; elsewhere the colour is white with black alpha.
TEST(AddDropShadow, PictureStaysOpaqueWithGreysBelowAndRight)
{
    const DropShadow shadow = ShadowOfBlock(clFuchsia, 2, 2);
    EXPECT_EQ(shadow.color.TransparentColor(), clFuchsia);
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 5; ++x) {
            EXPECT_EQ(shadow.color.Pixel(x, y), clRed);
            EXPECT_EQ(shadow.alpha.Pixel(x, y), clWhite);
        }
    for (auto [x, y] : {std::pair{5, 5}, std::pair{6, 6}, std::pair{5, 3}, std::pair{3, 6}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const TColor c = shadow.color.Pixel(x, y);
        const TColor a = shadow.alpha.Pixel(x, y);
        EXPECT_TRUE(RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c));
        EXPECT_LT(RedOf(c), 255);
        EXPECT_GT(RedOf(a), 0);
        EXPECT_LT(RedOf(a), 255);
        EXPECT_TRUE(RedOf(a) == GreenOf(a) && GreenOf(a) == BlueOf(a));
    }
    // Above and left of the picture, and far away, nothing.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{11, 0}, std::pair{0, 11}}) {
        EXPECT_EQ(shadow.color.Pixel(x, y), clWhite);
        EXPECT_EQ(shadow.alpha.Pixel(x, y), clBlack);
    }
}

TEST(AddDropShadow, BackgroundColourDoesNotMatter)
{
    const DropShadow grey = ShadowOfBlock(MakeColor(128, 128, 128), 2, 2);
    const DropShadow odd = ShadowOfBlock(MakeColor(10, 200, 90), 2, 2);
    EXPECT_EQ(grey.alpha.Pixels(), odd.alpha.Pixels());
    EXPECT_EQ(grey.color.Pixels(), odd.color.Pixels());
}

TEST(AddDropShadow, ShadowPastTheEdgeIsLost)
{
    // The block touches the right edge; its shadow still shows below it.
    const DropShadow shadow = ShadowOfBlock(clFuchsia, 9, 4);
    // The block covers x 9 to 11 and y 4 to 6, so (11, 5) and (11, 6) are block pixels and (11, 7)
    // below them carries shadow.
    EXPECT_EQ(shadow.color.Pixel(11, 5), clRed);
    EXPECT_EQ(shadow.alpha.Pixel(11, 6), clWhite);
    EXPECT_GT(RedOf(shadow.alpha.Pixel(11, 7)), 0);
    EXPECT_EQ(shadow.alpha.Pixel(0, 0), clBlack);
}

} // namespace
} // namespace quillaby
