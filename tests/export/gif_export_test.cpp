/*
 * Tests the animated GIF path. GifDelay turns step timings into GIF delays, and RenderFrameForGif
 * and ReduceArgbForGif make palette bitmaps carrying a transparent key entry. BuildAnimatedGif
 * assembles a GifImage from a document, and SeparateKeyEntry frees a palette slot for the key. The
 * GifKeying suite checks at every pixel depth that exactly the pixels with alpha below 150 take
 * the transparent index. GifFileTest saves one three-step file through SafeFileWriter for Pillow
 * and giftext to read back.
 */
#include "export/gif_encoder.h"
#include "export/gif_export.h"
#include "external_tools.h"
#include "platform/stream.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillaby {
namespace {

using test::kClear;
using test::MakeFrame;
using test::Opaque;
using test::SampleFrame;

// The frame's own palette is used when it has one, otherwise the global palette; a
// transparentIndex of -1 converts to a huge size_t, so at() throws, which is why callers assert
// the index first.
TColor TransparentColorOf(const GifImage& gif, const GifFrame& frame)
{
    const Palette& palette = frame.palette.empty() ? gif.globalPalette : frame.palette;
    return palette.at(static_cast<std::size_t>(frame.transparentIndex));
}

// 1 where the frame shows nothing in a GIF: alpha below 150, or masked.
std::vector<bool> ClearPixels(const TKExIconCursor& frame)
{
    // The 150 cut-off is the same threshold the alpha test below checks against BuildAnimatedGif.
    const Bitmap32 argb = test::Argb(frame);
    std::vector<bool> clear;
    for (const Color32 c : argb.Pixels())
        clear.push_back(AlphaOf32(c) < 150);
    return clear;
}

// Worked values: 10 times 1.66667 is 16.67, rounding to 17; 1 gives 1.67, so 2; 60 gives 100;
// 100000 gives about 166667, which is capped at 65535, the largest 16-bit delay.
TEST(GifDelay, RoundsJiffiesTimesOnePointSixSixSixSeven)
{
    const struct
    {
        std::int64_t jiffies;
        int delay;
    } cases[] = {{10, 17}, {6, 10}, {1, 2}, {3, 5}, {0, 0}, {60, 100}, {100000, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jiffies);
        EXPECT_EQ(GifDelay(c.jiffies), c.delay);
    }
}

TEST(BuildAnimatedGif, DelaysFollowEachStepOrTheCommonTiming)
{
    // The expected per-step delays 17, 10 and 2 are GifDelay of 10, 6 and 1, the third SampleFrame
    // arguments.
    const auto doc = test::DocumentOf(SampleFrame(pf4bit, 16, 10, 0), SampleFrame(pf4bit, 16, 6, 1),
                                      SampleFrame(pf4bit, 16, 1, 2));
    const struct
    {
        bool common;
        std::int64_t timing;
        std::vector<int> delays;
    } cases[] = {{false, 0, {17, 10, 2}}, {true, 3, {5, 5, 5}}, {true, -3, {5, 5, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timing);
        GifExportOptions options;
        options.useCommonTiming = c.common;
        options.commonTiming = c.timing;
        const GifImage gif = BuildAnimatedGif(*doc, options);
        ASSERT_EQ(gif.frames.size(), 3u);
        std::vector<int> delays;
        for (const GifFrame& f : gif.frames) {
            delays.push_back(f.delay);
            // Disposal 2 on every frame means each one is cleared to the background before the
            // next is drawn.
            EXPECT_EQ(f.disposal, 2);
        }
        EXPECT_EQ(delays, c.delays);
        EXPECT_TRUE(gif.loopForever);
    }
}

TEST(BuildAnimatedGif, AlphaBelow150IsTransparentAndFromIt150Opaque)
{
    // Values on either side of the 150 cut-off, one per column of a 6 by 1 frame.
    const int alphas[] = {0, 1, 149, 150, 151, 255};
    const auto doc = test::DocumentOf(
        MakeFrame(pf32bit, 6, 1, [&](int x, int) { return Color32Of(clRed, alphas[x]); }));
    const GifImage gif = BuildAnimatedGif(*doc, GifExportOptions{});
    const GifFrame& frame = gif.frames.at(0);
    ASSERT_GE(frame.transparentIndex, 0);
    for (int x = 0; x < 6; ++x) {
        SCOPED_TRACE(alphas[x]);
        EXPECT_EQ(frame.indices[static_cast<std::size_t>(x)] == frame.transparentIndex,
                  alphas[x] < 150);
    }
}

TEST(RenderFrameForGif, GivesA4BitFrameTheStandardColoursPlusTheKey)
{
    const auto frame = SampleFrame(pf4bit, 8);
    const TColor key = MakeColor(1, 2, 3);
    const GifBitmap rendered = RenderFrameForGif(*frame, pf8bit, false, key);
    const Palette& palette = rendered.bitmap.GetPalette();
    // The 16 standard colours followed by the key make 17 entries, with the key at index 16.
    ASSERT_EQ(palette.size(), 17u);
    EXPECT_TRUE(
        std::equal(StandardPalette16().begin(), StandardPalette16().end(), palette.begin()));
    EXPECT_EQ(palette[16], key);
    EXPECT_EQ(rendered.keyIndex, 16);
    EXPECT_EQ(rendered.bitmap.TransparentColor(), key);
    EXPECT_EQ(rendered.bitmap.Raw(0, 0), 16u); // a transparent pixel

    // A key that is a standard colour is not added twice.
    const GifBitmap fuchsia = RenderFrameForGif(*frame, pf8bit, false, clFuchsia);
    // Fuchsia is already standard entry 13, so the palette stays at 16 entries and the key reuses
    // that index.
    EXPECT_EQ(fuchsia.bitmap.GetPalette().size(), 16u);
    EXPECT_EQ(fuchsia.keyIndex, 13);
}

TEST(ReduceArgbForGif, PutsTheKeyInThePaletteAndOnEveryClearPixel)
{
    // Columns 0 to 4 have alpha 100, below 150 and so clear; the rest are opaque with colours that
    // vary by position.
    Bitmap32 argb(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            argb.SetPixel(x, y, MakeColor32(x < 5 ? 100 : 255, 12 * x, 12 * y, 200));
    const GifBitmap reduced = ReduceArgbForGif(argb, MakeColor(9, 200, 9), true, pf8bit);
    ASSERT_EQ(reduced.bitmap.Format(), pf8bit);
    EXPECT_EQ(reduced.bitmap.Height(), 20);
    ASSERT_GE(reduced.keyIndex, 0);
    EXPECT_EQ(reduced.bitmap.GetPalette().at(static_cast<std::size_t>(reduced.keyIndex)),
              reduced.key);
    // (4, 7) is in the last clear column and takes the key; (5, 7) is in the first opaque column
    // and must not.
    EXPECT_EQ(reduced.bitmap.Raw(4, 7), static_cast<std::uint32_t>(reduced.keyIndex));
    EXPECT_NE(reduced.bitmap.Raw(5, 7), static_cast<std::uint32_t>(reduced.keyIndex));
}

TEST(BuildAnimatedGif, KeyIsFuchsiaUnlessTheFirstStepShowsFuchsia)
{
    const auto plain = test::DocumentOf(SampleFrame(pf24bit, 8));
    const GifImage a = BuildAnimatedGif(*plain, GifExportOptions{});
    EXPECT_EQ(TransparentColorOf(a, a.frames[0]), clFuchsia);

    // Row 3 of this first step is opaque fuchsia, so the default key cannot be used and another
    // colour has to be picked.
    const auto pink = test::DocumentOf(MakeFrame(pf24bit, 8, 8, [](int x, int y) {
        return x == 0 ? kClear : Opaque(y == 3 ? clFuchsia : clBlue);
    }));
    const GifImage b = BuildAnimatedGif(*pink, GifExportOptions{});
    ASSERT_GE(b.frames[0].transparentIndex, 0);
    EXPECT_NE(TransparentColorOf(b, b.frames[0]), clFuchsia);
}

TEST(BuildAnimatedGif, FramesWithoutTransparentPixelsGiveAnOpaqueGif)
{
    const auto doc = test::DocumentOf(
        MakeFrame(pf24bit, 8, 8, [](int x, int) { return Opaque(x < 4 ? clRed : clBlue); }));
    // No pixel is clear, so no transparent index is used whether or not transparency was asked
    // for.
    for (const bool opaqueAsked : {false, true}) {
        GifExportOptions options;
        options.transparent = !opaqueAsked;
        const GifImage gif = BuildAnimatedGif(*doc, options);
        EXPECT_EQ(gif.frames.at(0).transparentIndex, -1);
    }
}

TEST(BuildAnimatedGif, AnOpaqueExportShowsTheBackgroundWhereFramesAreClear)
{
    const auto doc = test::DocumentOf(SampleFrame(pf4bit, 8));
    GifExportOptions options;
    options.transparent = false;
    options.background = clAqua;
    const GifImage gif = BuildAnimatedGif(*doc, options);
    const GifFrame& frame = gif.frames.at(0);
    EXPECT_EQ(frame.transparentIndex, -1);
    const Palette& palette = frame.palette.empty() ? gif.globalPalette : frame.palette;
    // indices[0] is pixel (0, 0), a clear pixel of the sample frame, so its palette entry must be
    // the background colour.
    EXPECT_EQ(palette.at(frame.indices[0]), clAqua);
}

// Every depth, a first step and a second one whose opaque pixels include the key colour itself
// and colours next to it: exactly the clear pixels get the transparent index.
class GifKeying : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(GifKeying, OnlyClearPixelsTakeTheTransparentIndex)
{
    const PixelFormat format = GetParam();
    auto first = SampleFrame(format, 24, 10);
    // Pixels with x+y < 6 are clear, for example (2, 2) before the diagonal test; the rest of the
    // diagonal is opaque fuchsia, the key colour itself; column 7 has alpha 120 and is clear; the
    // others are close to fuchsia.
    auto second = MakeFrame(
        format, 24, 24,
        [](int x, int y) {
            if (x + y < 6)
                return kClear;
            if (x == y)
                return Opaque(clFuchsia);
            return Color32Of(MakeColor(255 - x, 3 * y, 250 - x % 3), x == 7 ? 120 : 255);
        },
        5);
    const auto doc = test::DocumentOf(std::move(first), std::move(second));
    const GifImage gif = BuildAnimatedGif(*doc, GifExportOptions{});
    ASSERT_EQ(gif.frames.size(), 2u);
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const GifFrame& frame = gif.frames[static_cast<std::size_t>(step)];
        ASSERT_GE(frame.transparentIndex, 0);
        // The key stays fuchsia because the first step does not show it, so step 1's opaque
        // fuchsia pixels must map to some other index.
        EXPECT_EQ(TransparentColorOf(gif, frame), clFuchsia);
        const std::vector<bool> clear = ClearPixels(doc->StepFrame(step));
        ASSERT_EQ(clear.size(), frame.indices.size());
        // ASSERT stops at the first pixel that differs instead of reporting all 576.
        for (std::size_t i = 0; i < clear.size(); ++i)
            ASSERT_EQ(frame.indices[i] == frame.transparentIndex, clear[i]) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, GifKeying,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf24bit, pf32bit));

TEST(SeparateKeyEntry, FreesAFullPalettesKeyEntryFromOpaquePixels)
{
    // A full 256-entry grey palette with every index used once per row, so there is no free entry
    // for the key.
    GifFrame frame;
    frame.width = 256;
    frame.height = 2;
    for (int i = 0; i < 256; ++i)
        frame.palette.push_back(MakeColor(i, i, i));
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 256; ++i)
            frame.indices.push_back(static_cast<std::uint8_t>(i));
    TransparencyMap clear(512, 0);
    clear[300] = 1; // the second row's pixel 44
    // Afterwards index 128 holds the key and only clear pixel 300 uses it; the two opaque pixels
    // that used 128 (indices 128 and 384) move to a neighbouring grey, 127 or 129.
    SeparateKeyEntry(frame, clear, MakeColor(128, 128, 128), 128);
    EXPECT_EQ(frame.transparentIndex, 128);
    EXPECT_EQ(frame.palette[128], MakeColor(128, 128, 128));
    EXPECT_EQ(frame.indices[300], 128);
    EXPECT_EQ(std::count(frame.indices.begin(), frame.indices.end(), 128), 1);
    EXPECT_THAT(frame.indices[128], testing::AnyOf(127, 129));
}

// Each test gets a freshly built and saved three-step GIF in its own temporary folder.
class GifFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The first step is 32 bit with columns 0 to 3 clear and the rest at alpha 200, above the
        // cut-off; its timing of 10 becomes delay 17.
        auto first = MakeFrame(
            pf32bit, 16, 16,
            [](int x, int y) { return x < 4 ? kClear : MakeColor32(200, 16 * x, 16 * y, 99); }, 10);
        const auto doc = test::DocumentOf(std::move(first), SampleFrame(pf4bit, 16, 6),
                                          SampleFrame(pf8bit, 16, 1, 3));
        const GifImage gif = BuildAnimatedGif(*doc, GifExportOptions{});
        // m_path is set as it is passed to the writer, and Commit is only called once SaveGif has
        // written the whole image to writer.Out().
        SafeFileWriter writer(m_path = m_folder.File("anim.gif"));
        SaveGif(gif, writer.Out());
        writer.Commit();
    }

    test::TemporaryFolder m_folder;
    std::string m_path;
};

TEST_F(GifFileTest, PillowReadsFramesDurationsDisposalLoopAndTransparency)
{
    QUILLABY_REQUIRE_PILLOW();
    const char* script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print("frames", im.n_frames, "loop", im.info.get("loop"), "version", im.info.get("version").decode())
for i in range(im.n_frames):
    im.seek(i)
    rgba = im.convert("RGBA")
    print("frame", i, im.info.get("duration"), im.disposal_method,
          rgba.getpixel((0, 0))[3], rgba.getpixel((8, 8))[3])
)";
    const test::ToolResult result = test::RunPillow(script, m_path);
    ASSERT_EQ(result.status, 0) << result.output;
    // Pillow gives durations in milliseconds, ten times the delay in hundredths, so 17, 10 and 2
    // read as 170, 100 and 20; loop 0 means repeat forever; pixel (0, 0) is clear in every step
    // and (8, 8) opaque.
    EXPECT_EQ(result.output, "frames 3 loop 0 version GIF89a\n"
                             "frame 0 170 2 0 255\n"
                             "frame 1 100 2 0 255\n"
                             "frame 2 20 2 0 255\n");
}

TEST_F(GifFileTest, GiftextReadsTheRecords)
{
    QUILLABY_REQUIRE_TOOL("giftext");
    const test::ToolResult result = test::RunTool("giftext " + test::Quoted(m_path));
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string& out = result.output;
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        // The search restarts one character after each hit, so overlapping occurrences are counted
        // too.
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Disposal Mode: 2"), 3u);
    EXPECT_EQ(count("Transparency on: yes"), 3u);
    EXPECT_EQ(count("Image #"), 3u);
    // The trailing newline keeps "DelayTime: 2" from also matching a line such as "DelayTime: 20".
    EXPECT_EQ(count("DelayTime: 17\n"), 1u);
    EXPECT_EQ(count("DelayTime: 10\n"), 1u);
    EXPECT_EQ(count("DelayTime: 2\n"), 1u);
    EXPECT_EQ(count("GIF89 application block"), 1u);
    // The loop record names itself and carries loop count 0.
    const auto bytes = test::Slurp(m_path);
    const std::string file(bytes.begin(), bytes.end());
    // The length 16 is given explicitly because the literal contains embedded NUL bytes, which
    // would otherwise end the string early.
    EXPECT_NE(file.find(std::string("NETSCAPE2.0\x03\x01\x00\x00\x00", 16)), std::string::npos);
}

} // namespace
} // namespace quillaby
