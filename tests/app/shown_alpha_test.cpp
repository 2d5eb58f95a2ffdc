// A 32-bit frame is shown by its alpha, whatever its AND mask says: real cursors with soft
// edges mask only their opaque core, and every picture made from the frame must still show the
// edges.
#include "app/preview_player.h"
#include "export/frame_export.h"
#include "export/gif_export.h"
#include "export/xcursor_writer.h"
#include "imaging/frame_access.h"
#include "import/xcursor_file.h"
#include "platform/png_codec.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

// Side of the square test frame. SoftPixel's ring formula assumes 8, since 2 * x - 7 is then
// symmetric about the centre.
constexpr int kSide = 8;

// Rings around an opaque 2×2 core: alpha 255, 200, 100, 0 from the centre out.
Color32 SoftPixel(int x, int y)
{
    // Chebyshev ring index from the centre, 0 to 3. For x = 3 or 4, |2x - 7| is 1, and 1 / 2 is 0,
    // so that pixel is in the core. For x = 0, 7 / 2 is 3, the outer ring. For x = 1, 5 / 2 is 2.
    const int ring = std::max(std::abs(2 * x - 7), std::abs(2 * y - 7)) / 2;
    // Indexed by the ring, so entry 0 is the 2×2 core and entry 3 is the fully transparent edge.
    static const Color32 rings[] = {MakeColor32(255, 200, 20, 20), MakeColor32(200, 20, 180, 20),
                                    MakeColor32(100, 20, 20, 220), 0};
    return rings[ring];
}

// True for every ring but the core, so the mask hides all 60 soft and clear pixels.
bool MaskedPixel(int x, int y)
{
    return AlphaOf32(SoftPixel(x, y)) < 255;
}

// The mask hides everything but the core, as in the real files.
std::unique_ptr<TKAniCur> SoftEdgedCursor()
{
    Bitmap32 argb(kSide, kSide);
    Bitmap mask(kSide, kSide, pf24bit);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            argb.SetPixel(x, y, SoftPixel(x, y));
            // A white AND-mask pixel hides the pixel and a black one shows it, as the fixture's
            // SetUp checks.
            mask.SetPixel(x, y, MaskedPixel(x, y) ? clWhite : clBlack);
        }
    auto frame = NewFrame(kSide, kSide, pf32bit);
    frame->FromBitmap32(argb, &mask);
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(std::move(frame));
    return test::Reopened(std::move(frames), 1, 1);
}

class ShownAlphaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = SoftEdgedCursor();
        const TKExIconCursor& frame = document->StepFrame(0);
        // The fixture is what it claims: the mask hides pixels that alpha shows.
        const Bitmap mask = AndMaskBitmap(frame);
        // (1,1) lies in ring 2 with alpha 100: the mask hides a pixel that alpha still shows.
        ASSERT_EQ(mask.Pixel(1, 1), clWhite);
        ASSERT_EQ(mask.Pixel(3, 3), clBlack);
    }

    // Walks all 64 pixels row by row and hands each check the expected source colour. The trace
    // labels any failure with its coordinates.
    void ForEachPixel(const std::function<void(int x, int y, Color32 source)>& check) const
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
                check(x, y, SoftPixel(x, y));
            }
    }

    std::unique_ptr<TKAniCur> document;
    test::TemporaryFolder folder;
};

TEST_F(ShownAlphaTest, ThePreviewShowsTheWholeAlphaPicture)
{
    // The preview is composited over white, so every expected pixel is opaque.
    const Bitmap32 preview = StepPictureOnWhite(*document, 0);
    ForEachPixel([&](int x, int y, Color32 c) {
        const int a = AlphaOf32(c);
        // Blends one channel over white with rounding. For ring 1, a = 200 and red 20 give (4000 +
        // 14025 + 127) / 255 = 71. For a = 0 the result is 255, white.
        const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
        EXPECT_EQ(preview.Pixel(x, y),
                  MakeColor32(255, over(RedOf32(c)), over(GreenOf32(c)), over(BlueOf32(c))));
    });
}

TEST_F(ShownAlphaTest, TheGifShowsEveryPixelOpaqueEnough)
{
    const GifImage gif = BuildAnimatedGif(*document, GifExportOptions{});
    ASSERT_EQ(gif.frames.size(), 1u);
    const GifFrame& frame = gif.frames[0];
    // A frame without its own palette falls back to the global one.
    const Palette& palette = frame.palette.empty() ? gif.globalPalette : frame.palette;
    ForEachPixel([&](int x, int y, Color32 c) {
        // A GIF frame may cover only a sub-rectangle. Pixels outside it count as the transparent
        // index.
        const bool inside = x >= frame.left && y >= frame.top && x < frame.left + frame.width &&
                            y < frame.top + frame.height;
        // Row-major indices relative to the frame's own origin.
        const int index = inside ? frame.indices[static_cast<std::size_t>(
                                       (y - frame.top) * frame.width + x - frame.left)]
                                 : frame.transparentIndex;
        if (AlphaOf32(c) < kGifAlphaThreshold) {
            EXPECT_EQ(index, frame.transparentIndex);
            return;
        }
        // ASSERT ends this pixel's lambda, so the palette is never indexed with the transparent
        // index.
        ASSERT_NE(index, frame.transparentIndex);
        // The GIF keeps the straight, unpremultiplied colour of every pixel it shows.
        EXPECT_EQ(RgbOnly(palette[static_cast<std::size_t>(index)]), ColorOf32(c));
    });
}

TEST_F(ShownAlphaTest, ThePngKeepsEveryPixelsColourAndAlpha)
{
    const std::string path = folder.File("frame.png");
    ASSERT_TRUE(ExportFrameImage(document->StepFrame(0), EditedFrameSettings{}, path));
    const std::vector<std::uint8_t> bytes = test::Slurp(path);
    const PngPicture png = DecodePng(bytes.data(), bytes.size());
    ForEachPixel([&](int x, int y, Color32 c) {
        const Color32 out = png.pixels.Pixel(x, y);
        EXPECT_EQ(AlphaOf32(out), AlphaOf32(c));
        // The colour of a fully clear pixel is not compared; only its alpha is.
        if (AlphaOf32(c) > 0)
            EXPECT_EQ(ColorOf32(out), ColorOf32(c));
    });
}

TEST_F(ShownAlphaTest, TheXCursorShowsTheWholeAlphaPicture)
{
    const std::string path = folder.File("soft");
    ExportXcursor(*document, XcursorOptions{}, path);
    const XcursorFile file = ReadXcursorFile(path);
    ASSERT_EQ(file.images.size(), 1u);
    ForEachPixel([&](int x, int y, Color32 c) {
        // Xcursor pixels are read back row-major, 8 wide, and compared with the premultiplied
        // source.
        EXPECT_EQ(file.images[0].pixels[static_cast<std::size_t>(y * kSide + x)], Premultiply(c));
    });
}

} // namespace
} // namespace quillaby
