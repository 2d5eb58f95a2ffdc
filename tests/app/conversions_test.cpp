/*
 * Tests converting animated GIFs, AVI clips and PNG pictures into cursor documents and frames.
 * Each test writes its input into a temporary folder, converts it, and checks steps, rates, pixels
 * and alpha. GIF inputs come from WriteGifFixture, built from 8 x 8 frames made by Full over a
 * four-colour palette. The AVI test needs ffmpeg on the path and is skipped without it.
 */
#include "app/document_session.h"
#include "gif_fixture.h"
#include "import/conversions.h"
#include "import/image_import.h"
#include "platform/png_codec.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

class ConversionTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // This is a frame covering the whole 8 x 8 screen in one palette index. control = false leaves
    // out the frame's control data, and GifDelaysBecomeJiffies expects such a frame to get 10
    // jiffies.
    static test::GifFixtureFrame Full(std::uint8_t index, int delay, bool control = true)
    {
        test::GifFixtureFrame f;
        f.width = f.height = 8;
        f.indices.assign(64, index);
        f.delay = delay;
        f.control = control;
        return f;
    }

    test::TemporaryFolder m_dir;
    // Fixture indices 0 to 3 are black, red, lime and blue.
    const Palette m_palette{clBlack, clRed, clLime, clBlue};
};

TEST_F(ConversionTest, GifDelaysBecomeJiffies)
{
    // GIF delays in hundredths of a second become sixtieths. The cases expect 3, 1 and 4, close to
    // 0.6 times 5, 2 and 7.
    EXPECT_EQ(GifDelayToJiffies(5), 3u);
    EXPECT_EQ(GifDelayToJiffies(2), 1u);
    EXPECT_EQ(GifDelayToJiffies(7), 4u);
    test::WriteGifFixture(Path("t.gif"), 8, 8, m_palette,
                          {Full(0, 5), Full(1, 2), Full(2, 7), Full(3, 0, false)});
    const auto doc = ConvertAnimatedGif(Path("t.gif"), {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->StepCount(), 4);
    // All four rates differ, so they stay per step. The last one, with no control data, is 10.
    EXPECT_EQ(doc->Rates, (std::vector<std::uint32_t>{3, 1, 4, 10}));
    EXPECT_EQ(doc->Title, "Converted from t.gif");
    EXPECT_EQ(doc->Author, "Built with Quillaby");
    EXPECT_EQ(doc->HotspotX(), 0);
    EXPECT_EQ(doc->StepFrame(0).GetPixelFormat(), pf8bit);
}

TEST_F(ConversionTest, EqualDelaysCollapseAndIdenticalFramesFormASequence)
{
    test::WriteGifFixture(Path("t.gif"), 8, 8, m_palette, {Full(1, 10), Full(2, 10), Full(1, 10)});
    const auto doc = ConvertAnimatedGif(Path("t.gif"), {});
    ASSERT_TRUE(doc);
    // Three equal delays of 10 leave no per-step rates. The display rate holds 6 for all steps.
    EXPECT_TRUE(doc->Rates.empty());
    EXPECT_EQ(doc->Header.DisplayRate, 6u);
    // Steps 0 and 2 are the same picture, so only two frames are stored and the sequence plays 0,
    // 1, 0.
    EXPECT_EQ(doc->FrameCount(), 2);
    EXPECT_EQ(doc->Sequence, (std::vector<std::uint32_t>{0, 1, 0}));
}

TEST_F(ConversionTest, OptimisedGifFramesAreComposedAsAViewerShowsThem)
{
    // Frame 2 repaints only a 2 x 2 corner; the rest of the picture comes from frame 1.
    test::GifFixtureFrame corner;
    corner.left = corner.top = 6;
    corner.width = corner.height = 2;
    corner.indices.assign(4, 2);
    corner.delay = 10;
    test::WriteGifFixture(Path("opt.gif"), 8, 8, m_palette, {Full(1, 10), corner});
    const auto doc = ConvertAnimatedGif(Path("opt.gif"), {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->StepCount(), 2);
    Bitmap32 second;
    doc->StepFrame(1).ToBitmap32(second);
    ASSERT_EQ(second.Width(), 8);
    EXPECT_EQ(second.Pixel(0, 0), MakeColor32(255, 255, 0, 0)); // from frame 1
    EXPECT_EQ(second.Pixel(7, 7), MakeColor32(255, 0, 255, 0)); // its own corner
}

TEST_F(ConversionTest, GifTransparencyAndDisposalToBackground)
{
    // Frame 1 paints everything but a transparent centre; it is disposed to background, so
    // frame 2 (a 2 x 2 patch) stands alone on a transparent screen.
    auto first = Full(1, 10);
    first.indices[3 * 8 + 3] = 0;
    first.transparent = 0;
    // Disposal 2 clears frame 1's area to background before frame 2, so none of frame 1 carries
    // over.
    first.disposal = 2;
    test::GifFixtureFrame patch;
    patch.left = patch.top = 2;
    patch.width = patch.height = 2;
    patch.indices.assign(4, 3);
    patch.transparent = 0;
    test::WriteGifFixture(Path("disp.gif"), 8, 8, m_palette, {first, patch});
    const auto doc = ConvertAnimatedGif(Path("disp.gif"), {});
    ASSERT_TRUE(doc);
    Bitmap32 a, b;
    doc->StepFrame(0).ToBitmap32(a);
    doc->StepFrame(1).ToBitmap32(b);
    EXPECT_EQ(AlphaOf32(a.Pixel(3, 3)), 0);
    EXPECT_EQ(AlphaOf32(a.Pixel(0, 0)), 255);
    EXPECT_EQ(AlphaOf32(b.Pixel(0, 0)), 0);
    // The patch's index 3 is blue and opaque, while around it step 2 is transparent.
    EXPECT_EQ(b.Pixel(2, 2), MakeColor32(255, 0, 0, 255));
}

TEST_F(ConversionTest, ADamagedGifIsAnErrorNotACrash)
{
    test::WriteGifFixture(Path("t.gif"), 8, 8, m_palette, {Full(1, 10)});
    std::vector<char> bytes(fs::file_size(Path("t.gif")));
    std::ifstream(Path("t.gif"), std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Keeping half of a valid file gives a stream that ends early, and conversion must raise
    // Error.
    bytes.resize(bytes.size() / 2);
    std::ofstream(Path("cut.gif"), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_THROW(ConvertAnimatedGif(Path("cut.gif"), {}), Error);
    // A text file that merely starts with a GIF signature must also raise Error.
    std::ofstream(Path("junk.gif")) << "GIF89a but not really";
    EXPECT_THROW(ConvertAnimatedGif(Path("junk.gif"), {}), Error);
}

bool HaveFfmpeg()
{
    // std::system returns 0 only when the shell ran ffmpeg and it exited successfully.
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

TEST_F(ConversionTest, AviFrameRatesBecomeJiffies)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const struct
    {
        int fps;
        std::uint32_t jiffies;
    } cases[] = {{15, 4}, {25, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const std::string clip = Path("clip" + std::to_string(c.fps) + ".avi");
        // testsrc makes five 16 x 16 frames of uncompressed 24-bit BGR, hence the pf24bit
        // expectation.
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=16x16:rate=" + std::to_string(c.fps) +
            " -frames:v 5 -c:v rawvideo -pix_fmt bgr24 " + clip;
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto doc = ConvertAviClip(clip, {});
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->StepCount(), 5);
        EXPECT_EQ(doc->StepRate(0), c.jiffies);
        EXPECT_EQ(doc->StepFrame(0).GetPixelFormat(), pf24bit);
        // No colour of a clip turns into a hole when transparency is not asked for.
        Bitmap32 argb;
        doc->StepFrame(0).ToBitmap32(argb);
        for (Color32 p : argb.Pixels())
            ASSERT_EQ(AlphaOf32(p), 255);
    }
}

TEST_F(ConversionTest, APngWithAlphaImportsAsA32BitFrameAndAsksToResize)
{
    // The picture is 48 x 48 and opaque, except for a fully transparent pixel and a
    // half-transparent one in its top-left corner.
    Bitmap32 picture(48, 48, MakeColor32(255, 10, 20, 30));
    picture.SetPixel(0, 0, MakeColor32(0, 0, 0, 0));
    picture.SetPixel(1, 0, MakeColor32(128, 200, 0, 0));
    const auto bytes = EncodePngRgba(picture);
    std::ofstream(Path("a.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    DefaultPrompts prompts;
    DocumentSession session(prompts);
    session.NewCursor(); // 32 x 32, 24 bits
    int asked = 0;
    ImportCallbacks callbacks;
    // The callback receives the picture's width and height, then the frame's. The checks below
    // expect Crop to keep the top-left corner with both alpha test pixels.
    callbacks.askResize = [&](int pw, int ph, int fw, int fh) -> std::optional<ResizeAnswer> {
        ++asked;
        EXPECT_EQ(pw, 48);
        EXPECT_EQ(ph, 48);
        EXPECT_EQ(fw, 32);
        EXPECT_EQ(fh, 32);
        return ResizeAnswer{ResizeOption::Crop, false};
    };
    ResizeSetting resize;
    auto frame = ImportImageFile(Path("a.png"), session.Document(), resize, callbacks);
    ASSERT_TRUE(frame);
    EXPECT_EQ(asked, 1);
    // Alpha in the PNG makes the frame 32-bit although the cursor is 24-bit, and the 128 alpha
    // survives exactly.
    EXPECT_EQ(frame->GetPixelFormat(), pf32bit);
    EXPECT_EQ(frame->GetWidth(), 32);
    Bitmap32 argb;
    frame->ToBitmap32(argb);
    EXPECT_EQ(AlphaOf32(argb.Pixel(0, 0)), 0);
    EXPECT_EQ(AlphaOf32(argb.Pixel(1, 0)), 128);
    EXPECT_EQ(argb.Pixel(5, 5), MakeColor32(255, 10, 20, 30));

    // Cancelling the resize question cancels the import.
    callbacks.askResize = [](int, int, int, int) -> std::optional<ResizeAnswer> {
        return std::nullopt;
    };
    EXPECT_FALSE(ImportImageFile(Path("a.png"), session.Document(), resize, callbacks));
}

} // namespace
} // namespace quillaby
