#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/png_codec.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

TEST(PixelFormats, CodesBitsAndColourCounts)
{
    const struct
    {
        int code, bits, colors;
    } cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 4, 16}, {3, 8, 256}, {4, 16, 0},
                 {5, 16, 0}, {6, 24, 0}, {7, 32, 0}, {8, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BitsPerPixel(c.code), c.bits);
        EXPECT_EQ(BitsPerPixel(c.code | 0x80), c.bits);  // only the low 7 bits count
        EXPECT_EQ(ColorCount(c.code), c.colors);
    }
    EXPECT_EQ(PixelFormatOfBits(16), pf16bit);
    EXPECT_EQ(PixelFormatOfBits(2), pfCustom);
}

TEST(Palettes, SharedPalettesHaveTheirDocumentedEntries)
{
    EXPECT_EQ(StandardPalette16()[4], MakeColor(0, 0, 128));
    EXPECT_EQ(StandardPalette16()[9], MakeColor(255, 0, 0));
    const Palette& p = DefaultPalette256();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[2 * 36 + 3 * 6 + 5], MakeColor(102, 153, 255));
    EXPECT_EQ(p[216], MakeColor(10, 10, 10));
    EXPECT_EQ(p[239], MakeColor(240, 240, 240));
    EXPECT_EQ(p[255], clWhite);
    // Ties go to the lowest index: black is entry 0 and also the cube's first entry.
    EXPECT_EQ(NearestPaletteIndex(p, clBlack), 0);
}

TEST(Bitmap, TransparentColourDefaultsToTheBottomLeftPixel)
{
    Bitmap b(3, 2, pf24bit);
    b.Fill(clRed);
    b.SetPixel(0, 1, clLime);
    EXPECT_EQ(b.TransparentColor(), clLime);
    b.SetTransparentColor(clBlue);
    EXPECT_EQ(b.TransparentColor(), clBlue);
    Bitmap mono(3, 2, pf1bit);
    EXPECT_EQ(mono.TransparentColor(), clWhite);
}

TEST(Png, RgbaRoundTripKeepsColourAndAlpha)
{
    Bitmap32 picture(3, 2);
    picture.SetPixel(0, 0, MakeColor32(0, 1, 2, 3));
    picture.SetPixel(2, 1, MakeColor32(128, 200, 100, 50));
    const auto bytes = EncodePngRgba(picture);
    const PngPicture decoded = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(decoded.colorType, kPngRgba);
    EXPECT_EQ(decoded.pixels.Pixels(), picture.Pixels());
}

TEST(Png, RgbWithTransparentColourReadsAsAlphaZeroThere)
{
    Bitmap32 picture(2, 1);
    picture.SetPixel(0, 0, MakeColor32(255, 255, 0, 255));
    picture.SetPixel(1, 0, MakeColor32(255, 10, 20, 30));
    const auto bytes = EncodePngRgb(picture, clFuchsia);
    const PngPicture decoded = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(decoded.colorType, kPngRgb);
    EXPECT_TRUE(decoded.hasTransparency);
    EXPECT_EQ(decoded.pixels.Pixel(0, 0), MakeColor32(0, 255, 0, 255));
    EXPECT_EQ(decoded.pixels.Pixel(1, 0), MakeColor32(255, 10, 20, 30));
}

TEST(Png, DamagedOrLyingDataIsAnErrorNotACrash)
{
    Bitmap32 picture(4, 4, MakeColor32(255, 1, 2, 3));
    auto bytes = EncodePngRgba(picture);
    auto truncated = bytes;
    truncated.resize(bytes.size() / 2);
    EXPECT_THROW(DecodePng(truncated.data(), truncated.size()), Error);
    // A header claiming a huge picture over a few bytes of data is refused before allocation.
    auto huge = bytes;
    huge[16] = 0x00; huge[17] = 0x0F; huge[18] = 0x00; huge[19] = 0x00;
    huge[20] = 0x00; huge[21] = 0x0F; huge[22] = 0x00; huge[23] = 0x00;
    EXPECT_THROW(DecodePng(huge.data(), huge.size()), Error);
}

TEST(Bmp, EveryFormatRoundTrips)
{
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        Bitmap b(5, 3, format);
        b.SetPixel(0, 0, clWhite);
        b.SetPixel(4, 2, format == pf1bit ? clWhite : clRed);
        if (format == pf32bit)
            b.SetAlpha(4, 2, 77);
        const auto bytes = EncodeBmp(b);
        const Bitmap back = DecodeBmp(bytes.data(), bytes.size());
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
            }
        }
        if (format == pf32bit) {
            EXPECT_EQ(back.Alpha(4, 2), 77);
        }
    }
}

TEST(Bmp, HeadersThatLieAreInvalidBitmaps)
{
    Bitmap b(4, 4, pf24bit);
    const auto good = EncodeBmp(b);
    auto tooWide = good;
    tooWide[18] = 0xFF; tooWide[19] = 0x7F;  // width far beyond the pixel bytes
    auto badBits = good;
    badBits[28] = 7;
    auto shortFile = good;
    shortFile.resize(60);
    for (const auto* bytes : {&tooWide, &badBits, &shortFile}) {
        try {
            DecodeBmp(bytes->data(), bytes->size());
            FAIL();
        }
        catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Invalid Bitmap");
        }
    }
}

} // namespace
} // namespace quillaby
