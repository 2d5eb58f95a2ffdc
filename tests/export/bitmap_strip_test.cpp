/*
 * Checks BuildBitmapStrip, which lays chosen steps of a document side by side or top to bottom in
 * one 32-bit bitmap on a background colour. It also checks FromBitmap32, which turns such a bitmap
 * into a 32-bit Bitmap. The tests cover the strip's size and placement, alpha blending over the
 * background, and steps that share one frame. They also cover the offset of a smaller step and the
 * empty step list.
 */
#include "export/bitmap_strip.h"
#include "imaging/frame_access.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::kClear;
using test::MakeFrame;
using test::Opaque;

// Step k is a square of side `size` whose left column is clear and the rest one colour.
std::unique_ptr<TKExIcon> Block(PixelFormat format, int width, int height, TColor color)
{
    // Column 0 is fully transparent, so the tests can see the background show through there; every
    // other pixel is opaque.
    return MakeFrame(format, width, height,
                     [=](int x, int) { return x == 0 ? kClear : Opaque(color); });
}

TEST(BuildBitmapStrip, PlacesThreeStepsSideBySideOrTopToBottom)
{
    const auto doc = test::DocumentOf(Block(pf32bit, 32, 32, clRed), Block(pf4bit, 32, 32, clLime),
                                      Block(pf24bit, 32, 32, clBlue));
    const TColor colors[] = {clRed, clLime, clBlue};
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        const Bitmap32 strip = BuildBitmapStrip(*doc, clYellow, {0, 1, 2}, vertical);
        EXPECT_EQ(strip.Width(), vertical ? 32 : 96);
        EXPECT_EQ(strip.Height(), vertical ? 96 : 32);
        for (int k = 0; k < 3; ++k) {
            const int left = vertical ? 0 : 32 * k, top = vertical ? 32 * k : 0;
            // A clear pixel takes the background's colour with zero alpha.
            EXPECT_EQ(strip.Pixel(left, top + 5), Color32Of(clYellow, 0)); // clear column
            EXPECT_EQ(strip.Pixel(left + 1, top + 5), Opaque(colors[k]));
            EXPECT_EQ(strip.Pixel(left + 31, top + 31), Opaque(colors[k]));
        }
    }
    // An empty step list yields an empty bitmap.
    EXPECT_TRUE(BuildBitmapStrip(*doc, clYellow, {}, false).Empty());
}

TEST(BuildBitmapStrip, BlendsPartialAlphaOverTheBackground)
{
    const auto doc = test::DocumentOf(MakeFrame(pf32bit, 2, 1, [](int x, int) {
        return x == 0 ? Color32Of(clRed, 128) : Color32Of(clRed, 1);
    }));
    const Bitmap32 strip = BuildBitmapStrip(*doc, clLime, {0}, false);
    // MakeColor32 takes alpha first, as the last test shows; red at alpha 128 over lime gives red
    // 255 × 128 / 255 = 128 and green 255 × 127 / 255 = 127, and the source alpha is kept.
    EXPECT_EQ(strip.Pixel(0, 0), MakeColor32(128, 128, 127, 0));
    // At alpha 1 the background nearly wins: red 1, green 254, alpha still 1.
    EXPECT_EQ(strip.Pixel(1, 0), MakeColor32(1, 1, 254, 0));
}

TEST(BuildBitmapStrip, WritesARepeatedFrameOncePerStep)
{
    const auto doc = test::DocumentOf(Block(pf4bit, 8, 8, clRed), Block(pf4bit, 8, 8, clBlue),
                                      Block(pf4bit, 8, 8, clRed));
    // The first and third steps hold equal pictures, so the document keeps two frames; the strip
    // still gets a 8-pixel slot for each of the three steps, and x = 20 lies in the third.
    ASSERT_EQ(doc->FrameCount(), 2);
    const Bitmap32 strip = BuildBitmapStrip(*doc, clWhite, {0, 1, 2}, false);
    EXPECT_EQ(strip.Width(), 24);
    EXPECT_EQ(strip.Pixel(20, 3), Opaque(clRed));
}

TEST(BuildBitmapStrip, OffsetsASmallerStepByAQuarterOfTheDifference)
{
    TKAniCur doc;
    doc.AddFrame(Block(pf24bit, 32, 32, clRed));
    doc.AddFrame(Block(pf24bit, 48, 48, clBlue));
    doc.Pack(0, 0);
    const Bitmap32 across = BuildBitmapStrip(doc, clWhite, {0, 1}, false);
    // Steps of 32 and 48 pixels differ by 16, so the smaller one sits 16 / 4 = 4 pixels in across
    // the strip's direction: rows 4 to 35 here, and from column 4 in the vertical strip below.
    EXPECT_EQ(across.Width(), 80);
    EXPECT_EQ(across.Height(), 48);
    EXPECT_EQ(across.Pixel(5, 3), Color32Of(clWhite, 0));
    EXPECT_EQ(across.Pixel(5, 4), Opaque(clRed));
    EXPECT_EQ(across.Pixel(5, 35), Opaque(clRed));
    EXPECT_EQ(across.Pixel(5, 36), Color32Of(clWhite, 0));

    const Bitmap32 down = BuildBitmapStrip(doc, clWhite, {0, 1}, true);
    EXPECT_EQ(down.Width(), 48);
    EXPECT_EQ(down.Height(), 80);
    EXPECT_EQ(down.Pixel(4, 5), Color32Of(clWhite, 0)); // x = 4 is the clear column
    EXPECT_EQ(down.Pixel(5, 5), Opaque(clRed));
}

TEST(ToBitmap32bit, KeepsColourAndAlpha)
{
    // The first argument is the alpha, the other three the colour.
    Bitmap32 argb(1, 1, MakeColor32(7, 10, 20, 30));
    const Bitmap b = FromBitmap32(argb);
    EXPECT_EQ(b.Format(), pf32bit);
    EXPECT_EQ(b.Pixel(0, 0), MakeColor(10, 20, 30));
    EXPECT_EQ(b.Alpha(0, 0), 7);
}

} // namespace
} // namespace quillaby
