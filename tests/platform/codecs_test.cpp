/*
 * Tests the platform's picture layer: pixel format tables, the shared palettes, Bitmap's
 * transparent colour, and the BMP, PNG and JPEG codecs. Round trips check that encoding and then
 * decoding keeps pixels and alpha. BmpHeader, AppendChunk, PngHeader and JpegClaiming build files
 * whose headers claim sizes their data cannot back. The hostile-picture tests run each decoder
 * under an AllocationProbe. They require a refusal by Error before any large allocation, and a
 * peak memory near one copy of the pixels when real pictures are decoded.
 */
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/palette.h"
#include "platform/picture_limits.h"
#include "platform/png_codec.h"

#include "../allocation_probe.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

namespace quillaby {
namespace {

TEST(PixelFormats, CodesBitsAndColourCounts)
{
    const struct
    {
        int code, bits, colors;
    } cases[] = {{0, 0, 0},  {1, 1, 2},  {2, 4, 16}, {3, 8, 256}, {4, 16, 0},
                 {5, 16, 0}, {6, 24, 0}, {7, 32, 0}, {8, 0, 0}};
    // Codes 4 and 5 are both 16-bit, formats above 8 bits have no colour count, and the unknown
    // code 8 gives zero for both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BitsPerPixel(c.code), c.bits);
        EXPECT_EQ(BitsPerPixel(c.code | 0x80), c.bits); // only the low 7 bits count
        EXPECT_EQ(ColorCount(c.code), c.colors);
    }
    EXPECT_EQ(PixelFormatOfBits(16), pf16bit);
    // No format has 2 bits, so PixelFormatOfBits falls back to pfCustom.
    EXPECT_EQ(PixelFormatOfBits(2), pfCustom);
}

TEST(Palettes, SharedPalettesHaveTheirDocumentedEntries)
{
    EXPECT_EQ(StandardPalette16()[4], MakeColor(0, 0, 128));
    EXPECT_EQ(StandardPalette16()[9], MakeColor(255, 0, 0));
    const Palette& p = DefaultPalette256();
    ASSERT_EQ(p.size(), 256u);
    // Index 2*36+3*6+5 = 95 picks cube levels 2, 3 and 5 for red, green and blue, expected as 102,
    // 153 and 255, steps of 51.
    EXPECT_EQ(p[2 * 36 + 3 * 6 + 5], MakeColor(102, 153, 255));
    // Entries 216 and 239 are the greys 10 and 240, and the last entry is white.
    EXPECT_EQ(p[216], MakeColor(10, 10, 10));
    EXPECT_EQ(p[239], MakeColor(240, 240, 240));
    EXPECT_EQ(p[255], clWhite);
    // Ties go to the lowest index: black is entry 0 and also the cube's first entry.
    EXPECT_EQ(NearestPaletteIndex(p, clBlack), 0);
}

TEST(Bitmap, TransparentColourDefaultsToTheBottomLeftPixel)
{
    // The bottom row is y = 1, so lime at (0, 1) is the default until a colour is set.
    Bitmap b(3, 2, pf24bit);
    b.Fill(clRed);
    b.SetPixel(0, 1, clLime);
    EXPECT_EQ(b.TransparentColor(), clLime);
    b.SetTransparentColor(clBlue);
    EXPECT_EQ(b.TransparentColor(), clBlue);
    Bitmap mono(3, 2, pf1bit);
    // A fresh 1-bit bitmap reports white.
    EXPECT_EQ(mono.TransparentColor(), clWhite);
}

TEST(Png, RgbaRoundTripKeepsColourAndAlpha)
{
    Bitmap32 picture(3, 2);
    // MakeColor32 takes alpha first, so this pixel's alpha of 3 must survive exactly.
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
    // The first pixel is opaque fuchsia, the colour passed as transparent. It decodes with alpha 0
    // and its RGB kept, while the other pixel keeps its alpha of 255.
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
    // Half a file cuts through the data and must throw, not read past the end.
    truncated.resize(bytes.size() / 2);
    EXPECT_THROW(DecodePng(truncated.data(), truncated.size()), Error);
    // A header claiming a huge picture over a few bytes of data is refused before allocation.
    auto huge = bytes;
    // By the PNG layout, bytes 16 to 23 are the big-endian width and height of IHDR, and each
    // becomes 0x000F0000, which is 983040.
    huge[16] = 0x00;
    huge[17] = 0x0F;
    huge[18] = 0x00;
    huge[19] = 0x00;
    huge[20] = 0x00;
    huge[21] = 0x0F;
    huge[22] = 0x00;
    huge[23] = 0x00;
    EXPECT_THROW(DecodePng(huge.data(), huge.size()), Error);
}

TEST(Bmp, EveryFormatRoundTrips)
{
    // Each format gets white at (0,0) and red at (4,2), or white again for 1-bit. Every pixel is
    // compared after a round trip, and only 32-bit also checks the alpha of 77.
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
    // Bytes 18 and 19 are the low bytes of the info header's width, making it 0x1FFF, 8191
    // columns, against 48 bytes of pixel data.
    tooWide[18] = 0xFF;
    tooWide[19] = 0x1F; // width far beyond the pixel bytes
    auto badBits = good;
    // Byte 28 is the bit count, and 7 is not a depth.
    badBits[28] = 7;
    auto shortFile = good;
    // 54 bytes of headers leave only 6 of the 48 pixel bytes.
    shortFile.resize(60);
    for (const auto* bytes : {&tooWide, &badBits, &shortFile}) {
        try {
            DecodeBmp(bytes->data(), bytes->size());
            FAIL();
        }
        catch (const Error& e) {
            // Every such file gets the same bare message.
            EXPECT_STREQ(e.what(), "Invalid Bitmap");
        }
    }
}

// A 54-byte bitmap file: headers only, claiming the size and format given.
std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height, int bits,
                                    std::uint32_t compression = 0)
{
    // Encodes a 1 x 1 picture to get valid headers and keeps the first 54 bytes: the 14-byte file
    // header and the 40-byte info header.
    Bitmap tiny(1, 1, pf24bit);
    auto b = EncodeBmp(tiny);
    b.resize(54);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // File size and pixel offset both become 54, so no pixel data follows. Width, height, bit
    // count and compression are little-endian at offsets 18, 22, 28 and 30, and a negative height
    // is stored as its two's complement.
    put32(2, 54);
    put32(10, 54);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[28] = static_cast<std::uint8_t>(bits);
    put32(30, compression);
    return b;
}

void AppendChunk(std::vector<std::uint8_t>& png, const char* type,
                 const std::vector<std::uint8_t>& body)
{
    auto put32be = [&](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            png.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The length is big-endian and counts the body only; the CRC covers type and body, as PNG
    // requires, using zlib's crc32.
    put32be(static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32be(static_cast<std::uint32_t>(
        crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG whose header claims width x height RGB with no real pixels, followed by `padding`
// bytes, so that a check of the size against the data alone would let it through.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height, std::size_t padding)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    // Bit depth 8, colour type 2 for RGB, and zeros for compression, filter and interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    AppendChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendChunk(png, "IEND", {});
    // The padding goes after IEND, so it adds file size without adding pixels.
    png.resize(png.size() + padding, 0);
    return png;
}

// A real JPEG whose frame header is rewritten to claim another size.
std::vector<std::uint8_t> JpegClaiming(int width, int height)
{
    Bitmap small(8, 8, pf24bit);
    small.Fill(clRed);
    auto jpeg = EncodeJpeg(small, 90);
    // Finds the first 0xFF 0xC0 frame marker. After two marker bytes, two length bytes and one
    // precision byte come height and then width, big-endian. The i + 8 bound keeps every write
    // inside the file.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    return jpeg;
}

// Headers that claim far more than they hold are refused by what they claim, before the
// pixels are allocated: any request above 16 MB fails here as it would on a full machine.
TEST(HostilePictures, LyingHeadersAreRefusedBeforeTheirPixelsAreAllocated)
{
    // The message tail shared by every refusal that names a size.
    const std::string limit =
        "more than the limit of 16384 pixels a side and 67108864 pixels in all";
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(const std::vector<std::uint8_t>&)> decode;
        std::string message;
    } cases[] = {
        {"bmp 8192x8192 24-bit, no data", BmpHeader(8192, 8192, 24),
         [](const auto& b) { DecodeBmp(b.data(), b.size()); }, "Invalid Bitmap"},
        {"bmp 8192x8192 8-bit, no palette", BmpHeader(8192, -8192, 8),
         [](const auto& b) { DecodeBmp(b.data(), b.size()); }, "Invalid Bitmap"},
        {"bmp 8192x8192 run-length", BmpHeader(8192, 8192, 8, 1),
         [](const auto& b) { DecodeBmp(b.data(), b.size()); }, "Invalid Bitmap"},
        {"bmp 20000x20000", BmpHeader(20000, 20000, 24),
         [](const auto& b) { DecodeBmp(b.data(), b.size()); },
         "Invalid Bitmap: the picture is 20000 x 20000 pixels, " + limit},
        {"png 20000x20000 over 1.3 MB", PngHeader(20000, 20000, 1300000),
         [](const auto& b) { DecodePng(b.data(), b.size()); },
         "The PNG picture cannot be read: the picture is 20000 x 20000 pixels, " + limit},
        {"png 9000x9000: each side fits, the pixels do not", PngHeader(9000, 9000, 300000),
         [](const auto& b) { DecodePng(b.data(), b.size()); },
         "The PNG picture cannot be read: the picture is 9000 x 9000 pixels, " + limit},
        {"jpeg 20000x20000", JpegClaiming(20000, 20000),
         [](const auto& b) { DecodeJpeg(b.data(), b.size()); },
         "The JPEG picture cannot be read: the picture is 20000 x 20000 pixels, " + limit},
    };
    // The three 8192 BMP cases are within the limit, at 67108864 pixels exactly, so they fail on
    // missing data with the bare message. The 20000 cases break the side limit, and 9000 x 9000 =
    // 81,000,000 pixels breaks the total.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 16 MiB cap: a decoder that allocated for the claimed size would hit it and get
        // bad_alloc instead of refusing.
        test::AllocationProbe probe(16u << 20);
        try {
            c.decode(c.bytes);
            ADD_FAILURE() << "accepted";
        }
        catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        catch (const std::bad_alloc&) {
            ADD_FAILURE() << "ran out of memory instead of refusing";
        }
        // Checked for every case, so a large allocation made before the refusal also fails the
        // test.
        EXPECT_FALSE(probe.CapHit()) << "largest request " << probe.Largest();
    }
}

TEST(HostilePictures, TheLimitItselfIsAccepted)
{
    // The side limit paired with the most pixels that side allows is accepted, and so is 8192 x
    // 8192; one more column or row is refused.
    EXPECT_FALSE(PictureSizeProblem(kMaxPictureSide, kMaxPicturePixels / kMaxPictureSide));
    EXPECT_FALSE(PictureSizeProblem(8192, 8192));
    EXPECT_TRUE(PictureSizeProblem(kMaxPictureSide + 1, 1));
    EXPECT_TRUE(PictureSizeProblem(8193, 8192));
    // A zero side is refused, and so are sides of 0xFFFFFFFF.
    EXPECT_TRUE(PictureSizeProblem(0, 5));
    EXPECT_TRUE(PictureSizeProblem(0xFFFFFFFFll, 0xFFFFFFFFll));
}

// A decoded picture is held once: its rows are read into the picture itself, not into a
// buffer beside it.
TEST(HostilePictures, DecodingAPngHoldsItsPixelsOnce)
{
    // 1500 x 1000 is 1,500,000 pixels. A bound of 4.5 bytes a pixel allows 6,750,000 bytes, well
    // under the 12,000,000 that two 32-bit copies would need.
    Bitmap32 picture(1500, 1000, MakeColor32(200, 10, 20, 30));
    picture.SetPixel(1499, 999, MakeColor32(255, 1, 2, 3));
    const auto bytes = EncodePngRgba(picture);
    const double pixels = 1500.0 * 1000.0;
    // The probe starts after encoding, so only the decode is measured; the distinct far-corner
    // pixel checks that the last row arrived.
    test::AllocationProbe probe;
    const PngPicture decoded = DecodePng(bytes.data(), bytes.size());
    EXPECT_LT(probe.PeakBytes() / pixels, 4.5);
    EXPECT_EQ(decoded.pixels.Pixel(0, 0), MakeColor32(200, 10, 20, 30));
    EXPECT_EQ(decoded.pixels.Pixel(1499, 999), MakeColor32(255, 1, 2, 3));
}

TEST(HostilePictures, DecodingAJpegHoldsItsPixelsOnce)
{
    Bitmap photo(1500, 1000, pf24bit);
    photo.Fill(MakeColor(40, 120, 200));
    const auto bytes = EncodeJpeg(photo, 95);
    test::AllocationProbe probe;
    const Bitmap decoded = DecodeJpeg(bytes.data(), bytes.size());
    // The same bound applies to JPEG; because JPEG is lossy, colours are compared within 3 of the
    // original.
    EXPECT_LT(probe.PeakBytes() / (1500.0 * 1000.0), 4.5);
    ASSERT_EQ(decoded.Width(), 1500);
    EXPECT_NEAR(RedOf(decoded.Pixel(700, 500)), 40, 3);
    EXPECT_NEAR(BlueOf(decoded.Pixel(700, 500)), 200, 3);
}

} // namespace
} // namespace quillaby
