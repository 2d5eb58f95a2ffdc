/*
 * Exercises the icon frame class: the bytes of the images it builds, how it maps colours and
 * transparency into them, how it renders them back, and how copying, emptying, refused formats and
 * image selection behave. Most tests build a frame from a small picture with FromGraphic,
 * FromColorAlpha or FromBitmap32. Others load one from IconFile bytes. They then read single
 * pixels back with PixelOf at offset 0, since an icon's image data begins with its 40-byte header.
 * The rest render through ToBitmap32, AssignTo or Draw and compare against the picture's own
 * colours.
 */
#include "byte_fixtures.h"

#include "document/ex_icon.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;

// The frame's 2 x 2 picture: top row white, black; bottom row black, transparent (magenta).
Bitmap TwoByTwo()
{
    // Fuchsia becomes the key colour, so pixel (1, 1) is the only one the frame should mask.
    Bitmap b(2, 2, pf24bit);
    b.SetPixel(0, 0, clWhite);
    b.SetPixel(1, 0, clBlack);
    b.SetPixel(0, 1, clBlack);
    b.SetPixel(1, 1, clFuchsia);
    b.SetTransparentColor(clFuchsia);
    return b;
}

// Expected bytes traced: each 1-bit row of width 2 pads to 4 bytes. The bottom colour row holds
// black (0) and a masked pixel (bits 0), giving 0x00. The top row has white (1) at x = 0, giving
// 0x80. Only the bottom mask row has a bit, x = 1, giving 0x80 >> 1 = 0x40.
TEST(FrameImage, TwoByTwoOneBitPictureHasTheIconByteLayout)
{
    // clang-format off
    const Bytes expected = {
        40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0,  // size, width, height x 2, planes, bits
        0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // compression, image size, resolutions
        2,  0, 0, 0, 0, 0, 0, 0,                          // colours used, important
        0,  0, 0, 0, 255, 255, 255, 0,                    // black, white
        0x00, 0, 0, 0, 0x80, 0, 0, 0,                     // colour rows, bottom row first
        0x40, 0, 0, 0, 0x00, 0, 0, 0,                     // mask rows, bottom row first
    };
    // clang-format on
    TKExIcon icon;
    icon.SetPixelFormat(pf1bit);
    icon.SetWidth(2);
    icon.SetHeight(2);
    icon.FromGraphic(TwoByTwo());
    EXPECT_EQ(icon.Image().Data, expected);

    TKExCursor cursor; // 1 bit from construction; its images start with the hotspot
    cursor.SetWidth(2);
    cursor.SetHeight(2);
    cursor.FromGraphic(TwoByTwo());
    // The cursor's image is the icon's bytes after four zero bytes, the hotspot of a cursor never
    // given one.
    EXPECT_EQ(cursor.Image().Data, Join({Bytes(4, 0), expected}));
}

// Colours near standard ones, each with the index of the standard colour it must become.
struct NearColour
{
    // The near colour as the picture holds it.
    TColor color;
    // The palette index the frame must write for it.
    std::uint32_t index;
};
// The fifth colour sits close to fuchsia but is not equal to it, so it must be mapped like any
// other colour and never masked.
const NearColour kNearColours[] = {
    {MakeColor(250, 10, 10), 9},   {MakeColor(10, 10, 120), 4},  {MakeColor(200, 200, 190), 8},
    {MakeColor(120, 130, 120), 7}, {MakeColor(250, 0, 240), 13}, // near magenta, not the key
};

// Marks about one pixel in seven as key: (0, 0), (7, 0) and (5, 1) are key pixels, (1, 0) is not.
bool IsKeyPixel(int x, int y)
{
    return (x + 2 * y) % 7 == 0;
}

// Non-key pixels cycle through the five near colours along diagonals of equal x + y, so the test
// can recompute each expected index from x and y alone.
Bitmap MagentaKeyedPicture(int size)
{
    Bitmap b(size, size, pf24bit);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.SetPixel(x, y, IsKeyPixel(x, y) ? clFuchsia : kNearColours[(x + y) % 5].color);
    b.SetTransparentColor(clFuchsia);
    return b;
}

// Blank must give the same encoded bytes and palette as a frame whose format, width and height are
// set one call after another. The sizes include non-square ones, a 7-pixel height and a 1 x 255
// strip.
TEST(FrameImage, ABlankFrameDrawnOnceIsTheOneSetUpStepByStep)
{
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit})
        for (auto [width, height] : {std::pair{32, 32}, {48, 48}, {16, 32}, {32, 7}, {1, 255}}) {
            SCOPED_TRACE(testing::Message() << int{format} << " " << width << "x" << height);
            TKExIcon stepByStep;
            stepByStep.SetPixelFormat(format);
            stepByStep.SetWidth(width);
            stepByStep.SetHeight(height);
            // Blank returns a pointer to a new frame; only its Encode output and palette are
            // compared.
            const auto blank = TKExIcon::Blank(width, height, format);
            EXPECT_EQ(blank->Encode(), stepByStep.Encode());
            EXPECT_EQ(blank->GetPalette(), stepByStep.GetPalette());
        }
}

TEST(FrameImage, FromGraphicMasksTheKeyColourAndMapsTheRestToTheNearestEntry)
{
    // Left at the default size and depth, so the picture must be 32 x 32 to match.
    TKExIcon icon; // 32 x 32, 4 bits
    icon.FromGraphic(MagentaKeyedPicture(32));
    const ByteBlock& data = icon.Image().Data;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const DibPixel p = PixelOf(data, 0, x, y);
            EXPECT_EQ(p.masked, IsKeyPixel(x, y));
            // A masked pixel's colour bits must be 0, not the index its near colour would get.
            EXPECT_EQ(p.bits, IsKeyPixel(x, y) ? 0u : kNearColours[(x + y) % 5].index);
        }
}

// A key pixel gets alpha 0: alpha, not the mask, says what a 32-bit image shows.
TEST(FrameImage, FromColorAlphaTakesTheAlphaOfEveryUnkeyedPixelFromTheRedChannel)
{
    // The alpha picture is filled with red 128, so every unkeyed pixel must come out with alpha
    // 128; green and blue play no part.
    TKExIcon icon;
    icon.SetPixelFormat(pf32bit);
    Bitmap alpha(32, 32, pf24bit);
    alpha.Fill(MakeColor(128, 7, 200));
    icon.FromColorAlpha(MagentaKeyedPicture(32), alpha);
    const ByteBlock& data = icon.Image().Data;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const DibPixel p = PixelOf(data, 0, x, y);
            const TColor c = kNearColours[(x + y) % 5].color;
            const std::uint32_t rgb =
                static_cast<std::uint32_t>(BlueOf(c) | (GreenOf(c) << 8) | (RedOf(c) << 16));
            EXPECT_EQ(p.bits >> 24, IsKeyPixel(x, y) ? 0u : 128u);
            EXPECT_EQ(p.masked, IsKeyPixel(x, y));
            // Under a key pixel the colour bytes are 0xFFFFFF, alpha 0 and the mask bit set;
            // elsewhere they are the picture's own RGB.
            EXPECT_EQ(p.bits & 0xFFFFFF, IsKeyPixel(x, y) ? 0xFFFFFFu : rgb);
        }
}

// Alpha 0 and 1 both count as transparent while 2 does not, at both depths, so 1 and 2 are placed
// to show the boundary.
TEST(FrameImage, FromBitmap32TakesAlphaZeroAndOneAsTransparent)
{
    const int alphas[2][4] = {{200, 1, 0, 255}, {2, 128, 1, 50}};
    Bitmap32 argb(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            argb.SetPixel(x, y, MakeColor32(alphas[y][x], 10 + x, 20 + y, 30));
    for (PixelFormat format : {pf8bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        TKExIcon icon;
        icon.SetPixelFormat(format);
        icon.SetWidth(4);
        icon.SetHeight(2);
        icon.FromBitmap32(argb);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const DibPixel p = PixelOf(icon.Image().Data, 0, x, y);
                EXPECT_EQ(p.masked, alphas[y][x] <= 1) << x << "," << y;
                // Only at 32 bits can the raw pixel equal the ARGB value; at 8 bits only the mask
                // is checked.
                if (format == pf32bit) { // the ARGB bytes as they are, alpha 1 included
                    EXPECT_EQ(p.bits, argb.Pixel(x, y)) << x << "," << y;
                }
            }
    }
}

// The entry announces 16 colours, 1 plane and 4 bits. The image is loaded from file bytes rather
// than built by the frame, so the reader's handling of row padding is tested.
TEST(FrameImage, ToBitmap32GivesEachPixelItsOwnMaskBit)
{
    // 30 pixels: neither colour rows (15 bytes) nor mask rows (30 bits) fill their padding.
    auto index = [](int x, int y) { return static_cast<std::uint32_t>((3 * x + y) % 16); };
    auto masked = [](int x, int y) { return (x * x + y) % 3 == 0; };
    MemoryStream file(IconFile(1, {{30, 30, 16, 1, 4, Dib(30, 30, 4, index, masked)}}));
    TKExIcon icon;
    icon.LoadFromStream(file);

    Bitmap32 target;
    icon.ToBitmap32(target);
    ASSERT_EQ(target.Width(), 30);
    ASSERT_EQ(target.Height(), 30);
    // Blend mode with alpha 0 or 255 per pixel is how a non-32-bit image's mask reaches the ARGB
    // result.
    EXPECT_EQ(target.Mode(), DrawMode::Blend);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const Color32 expected =
                Color32Of(StandardPalette16()[index(x, y)], masked(x, y) ? 0 : 255);
            EXPECT_EQ(target.Pixel(x, y), expected) << x << "," << y;
        }
}

// Alpha decides what a 32-bit image shows, even where its mask hides the pixel; only an image
// whose alpha bytes are all 0 is shown through its mask. Every reading out agrees.
TEST(FrameImage, AThirtyTwoBitImageShowsItsAlphaUnlessItHasNone)
{
    // The mask hides every pixel but x = 1, so only alpha can make the others visible.
    const auto masked = [](int x, int) { return x != 1; };
    const auto colorOf = [](int x, int) { return MakeColor(10 * x, 20, 30); };
    const struct
    {
        const char* what;
        int alphas[4];
        // In the first row alpha is used as given, even 1 under the mask. In the second, with no
        // alpha at all, only the unmasked x = 1 shows, at 255.
        int shown[4];
    } rows[] = {
        {"soft edges the mask hides", {0, 255, 120, 1}, {0, 255, 120, 1}},
        {"no alpha at all", {0, 0, 0, 0}, {0, 255, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryStream file(IconFile(1, {{4, 1, 0, 1, 32,
                                        Dib(
                                            4, 1, 32,
                                            [&](int x, int y) {
                                                const TColor c = colorOf(x, y);
                                                return static_cast<std::uint32_t>(
                                                    row.alphas[x] << 24 | RedOf(c) << 16 |
                                                    GreenOf(c) << 8 | BlueOf(c));
                                            },
                                            masked)}}));
        TKExIcon icon;
        icon.LoadFromStream(file);
        // A key that none of the image's colours equal, so a pixel equal to it can only mean
        // hidden.
        const TColor key = MakeColor(1, 2, 3);
        icon.TransparentColor = key;
        Bitmap32 argb;
        icon.ToVisibleBitmap32(argb);
        Bitmap drawn;
        icon.AssignTo(drawn);
        const Bitmap flat = icon.FlatBitmap();
        const Bitmap alpha = icon.AlphaBitmap();
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            const int a = row.shown[x];
            EXPECT_EQ(argb.Pixel(x, 0), Color32Of(colorOf(x, 0), a));
            EXPECT_EQ(alpha.Pixel(x, 0), MakeColor(a, a, a));
            // The key stays exact wherever nothing shows, so it still tells what is hidden.
            const bool hidden = a <= 1 && masked(x, 0);
            EXPECT_EQ(flat.Pixel(x, 0), hidden ? key : colorOf(x, 0));
            // Fully hidden and fully opaque pixels draw exactly. A partly transparent one is
            // blended and must merely differ from the key.
            if (hidden || a == 255)
                EXPECT_EQ(drawn.Pixel(x, 0), hidden ? key : colorOf(x, 0));
            else
                EXPECT_NE(drawn.Pixel(x, 0), key);
            // ShowsColor is expected true for any alpha above 0, including 1, which the mask test
            // above treats as hidden.
            EXPECT_EQ(icon.ShowsColor(colorOf(x, 0)), a > 0);
        }
    }
    // Built images write alpha 0 under their mask, so a blank one still shows nothing.
    Bitmap32 blank;
    TKExIcon::Blank(4, 4, pf32bit)->ToBitmap32(blank);
    for (Color32 c : blank.Pixels())
        EXPECT_EQ(AlphaOf32(c), 0);
}

// Pixel 0 has alpha 0, pixel 1 is opaque and pixel 2 is about half transparent, to show each case
// of the blend.
TEST(FrameImage, DrawBlendsThirtyTwoBitPixelsOverTheKeyColourTruncatingTowardZero)
{
    Bitmap32 argb(3, 1);
    argb.SetPixel(0, 0, MakeColor32(0, 9, 9, 9));
    argb.SetPixel(1, 0, MakeColor32(255, 10, 20, 30));
    argb.SetPixel(2, 0, MakeColor32(128, 200, 100, 200));
    TKExIcon icon;
    icon.SetPixelFormat(pf32bit);
    icon.SetWidth(3);
    icon.SetHeight(1);
    icon.FromBitmap32(argb);
    // The frame's key is what Draw blends over; the black canvas under it never shows.
    icon.TransparentColor = MakeColor(100, 200, 100);

    Bitmap canvas(3, 1, pf24bit);
    canvas.Fill(clBlack);
    icon.Draw(canvas, Rect{0, 0, 3, 1});
    EXPECT_EQ(canvas.Pixel(0, 0), MakeColor(100, 200, 100));
    EXPECT_EQ(canvas.Pixel(1, 0), MakeColor(10, 20, 30));
    // 200 + (127 * -100) div 255 = 151 and 100 + (127 * 100) div 255 = 149.
    EXPECT_EQ(canvas.Pixel(2, 0), MakeColor(151, 149, 151));

    // Drawn with a key of its own, the image blends over that key; the frame's plays no part.
    Bitmap overBlack;
    // Over black, red is 200 + (127 * -200) div 255 = 200 - 99 = 101. Green is 100 + (127 * -100)
    // div 255 = 51, matching the expected pixel.
    TKExIconCursor::AssignTo(icon.Image(), clBlack, overBlack);
    EXPECT_EQ(overBlack.TransparentColor(), clBlack);
    EXPECT_EQ(overBlack.Pixel(0, 0), clBlack);
    EXPECT_EQ(overBlack.Pixel(2, 0), MakeColor(101, 51, 101));
    // Rendering with a key of its own must not write that key into the frame.
    EXPECT_EQ(icon.TransparentColor, MakeColor(100, 200, 100));
}

// Rendering into a bitmap shows the colours where the mask is clear and the key colour
// elsewhere, at every depth the frame can be built in.
class RenderingAtEveryDepth : public testing::TestWithParam<PixelFormat>
{
};

// Runs once for each depth in the instantiation below.
TEST_P(RenderingAtEveryDepth, ShowsColoursAndTheKeyColour)
{
    const PixelFormat format = GetParam();
    // Colours every depth holds exactly (1 bit: black and white only).
    const std::vector<TColor> colors = format == pf1bit
                                           ? std::vector<TColor>{clBlack, clWhite}
                                           : std::vector<TColor>{clBlack, clWhite, clRed, clBlue};
    // The picture's key differs from the frame's key set later, so the output must show the
    // frame's key, not merely copy the picture's.
    const TColor key = MakeColor(1, 2, 3);
    Bitmap picture(7, 5, pf24bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.SetPixel(x, y, (x + y) % 4 == 0 ? key : colors[(x + 2 * y) % colors.size()]);
    picture.SetTransparentColor(key);

    TKExIcon icon;
    icon.SetPixelFormat(format);
    icon.SetWidth(7);
    icon.SetHeight(5);
    // The depth is set before FromGraphic, and the check after it shows that FromGraphic kept that
    // depth.
    icon.FromGraphic(picture);
    EXPECT_EQ(icon.GetPixelFormat(), format);
    icon.TransparentColor = MakeColor(5, 6, 7);
    Bitmap rendered;
    icon.AssignTo(rendered);
    ASSERT_EQ(rendered.Width(), 7);
    ASSERT_EQ(rendered.Height(), 5);
    EXPECT_EQ(rendered.TransparentColor(), MakeColor(5, 6, 7));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(rendered.Pixel(x, y),
                      (x + y) % 4 == 0 ? MakeColor(5, 6, 7) : picture.Pixel(x, y))
                << x << "," << y;
}

// FormatName turns the parameter into names such as Bits15, since pf15bit has no bit count of its
// own.
INSTANTIATE_TEST_SUITE_P(Depths, RenderingAtEveryDepth,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit,
                                         pf32bit),
                         FormatName);

// Assign must share the image record and take the transparent colour. Hotspot, cursor mode and
// rate stay at their defaults. Changes made to either copy later must leave the original's bytes,
// size, depth and palette alone.
TEST(FrameImage, AssignSharesThePictureAndLaterChangesToTheCopyLeaveTheOriginal)
{
    auto original = MakeFrame(pf4bit, 32, 32, 1);
    original->TransparentColor = clLime;
    original->HotspotX = 3;
    original->CursorMode = true;
    original->Rate = 5;
    const ByteBlock data = original->Image().Data;
    const auto palette = original->GetPalette();

    TKExIcon depth;
    depth.Assign(*original);
    // The two frames hold equal image pointers: shared, not duplicated.
    EXPECT_EQ(depth.Images()[0], original->Images()[0]);
    EXPECT_EQ(depth.TransparentColor, clLime);
    EXPECT_EQ(depth.HotspotX, 0);
    EXPECT_FALSE(depth.CursorMode);
    EXPECT_EQ(depth.Rate, 0u);
    depth.SetPixelFormat(pf8bit);
    EXPECT_EQ(depth.GetPixelFormat(), pf8bit);

    TKExIcon width;
    width.Assign(*original);
    width.SetWidth(40);
    EXPECT_EQ(width.GetWidth(), 40);

    EXPECT_EQ(original->Image().Data, data);
    EXPECT_EQ(original->GetWidth(), 32);
    EXPECT_EQ(original->GetHeight(), 32);
    EXPECT_EQ(original->GetPixelFormat(), pf4bit);
    EXPECT_EQ(original->GetPalette(), palette);
}

// After AssignNothing the frame reports empty yet keeps the width, height and depth that MakeFrame
// gave it.
TEST(FrameImage, AssignNothingEmptiesThePictureButKeepsSizeAndFormat)
{
    auto frame = MakeFrame(pf8bit, 20, 10, 0);
    ASSERT_FALSE(frame->GetEmpty());
    frame->AssignNothing();
    EXPECT_TRUE(frame->GetEmpty());
    EXPECT_EQ(frame->GetWidth(), 20);
    EXPECT_EQ(frame->GetHeight(), 10);
    EXPECT_EQ(frame->GetPixelFormat(), pf8bit);
}

// Widening a fresh icon keeps its default height of 32. It must fill in a picture where every mask
// bit is set, which renders entirely in the default key colour.
TEST(FrameImage, SetWidthOnAnEmptyIconGivesAFullyTransparentPicture)
{
    TKExIcon icon;
    icon.SetWidth(48);
    EXPECT_EQ(icon.GetWidth(), 48);
    EXPECT_EQ(icon.GetHeight(), 32);
    ASSERT_FALSE(icon.GetEmpty());
    Bitmap rendered;
    icon.AssignTo(rendered);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            EXPECT_TRUE(PixelOf(icon.Image().Data, 0, x, y).masked) << x << "," << y;
            EXPECT_EQ(rendered.Pixel(x, y), kDefaultTransparentColor) << x << "," << y;
        }
}

// Each refused format must raise the exact message and leave both the image pointer and the
// reported depth unchanged.
TEST(FrameImage, InvalidPixelFormatIsRefusedAndThePictureKept)
{
    auto frame = MakeFrame(pf4bit, 8, 8, 0);
    const ImagePtr before = frame->Images()[0];
    for (PixelFormat code : {pfDevice, pfCustom}) {
        EXPECT_EQ(ErrorText([&] { frame->SetPixelFormat(code); }),
                  "Pixel Format Not Valid for Icons or Cursors");
        EXPECT_EQ(frame->Images()[0], before);
        EXPECT_EQ(frame->GetPixelFormat(), pf4bit);
    }
    // Setting the format the frame already has must not replace its image.
    frame->SetPixelFormat(pf4bit); // the current code: nothing to do
    EXPECT_EQ(frame->Images()[0], before);
}

// Two images, 16 and 24 pixels square. An index past the end, or a negative one, selects the last
// image.
TEST(FrameImage, AnIndexBeyondTheImagesChoosesTheLastOne)
{
    MemoryStream file(
        IconFile(1, {{16, 16, 16, 1, 4, Dib(16, 16, 4)}, {24, 24, 0, 1, 8, Dib(24, 24, 8)}}));
    TKExIcon icon;
    icon.LoadFromStream(file);
    const struct
    {
        int set;
        int index;
        int side;
    } cases[] = {{1, 1, 24}, {0, 0, 16}, {5, 1, 24}, {-1, 1, 24}};
    for (const auto& c : cases) {
        icon.SetImageIndex(c.set);
        EXPECT_EQ(icon.ImageIndex(), c.index) << c.set;
        EXPECT_EQ(icon.GetWidth(), c.side) << c.set;
        EXPECT_EQ(icon.GetHeight(), c.side) << c.set;
    }
}

// The picture is 48 pixels wide, wider than the default 32, to show that no column is cut. Every
// non-key pixel is an exact palette entry from 1 to 15, so each must map back to itself.
TEST(FrameImage, FromBitmapWithPaletteKeepsTheWholeWidePicture)
{
    const TColor key = MakeColor(1, 2, 3);
    const Palette& palette = StandardPalette16();
    auto isKey = [](int x, int y) { return x >= 44 && y < 4; };
    Bitmap picture(48, 32, pf24bit);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.SetPixel(x, y, isKey(x, y) ? key : palette[1 + (x / 3 + y) % 15]);
    picture.SetTransparentColor(key);

    TKExIcon icon;
    icon.SetWidth(48);
    icon.FromBitmapWithPalette(picture, palette);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const DibPixel p = PixelOf(icon.Image().Data, 0, x, y);
            EXPECT_EQ(p.masked, isKey(x, y)) << x << "," << y;
            if (!isKey(x, y)) {
                EXPECT_EQ(palette[p.bits], picture.Pixel(x, y)) << x << "," << y;
            }
        }
    // The given palette, not one the frame picks, must be the one stored.
    EXPECT_EQ(icon.GetPalette(), palette);
}

} // namespace
} // namespace quillaby
