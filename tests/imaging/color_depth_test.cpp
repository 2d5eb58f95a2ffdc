/*
 * Tests colour depth changes. ConvertFrameColorFormat runs on every pair of five pixel formats and
 * must keep size and the shown picture as far as the target format allows. Further tests cover the
 * 32-bit cases, where alpha, the mask and the optional shadow decide what shows.
 * ChangeDocumentColorDepth converts every step with progress reports and leaves the source
 * document as it was. FindUnusedDocumentColor must pick a key colour shown by no image of any
 * frame, and a corpus check compares its fast look-up with the full visible picture.
 */
#include "imaging/color_depth.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace quillaby {
namespace {

using namespace test;
namespace fs = std::filesystem;

// What a picture of black, white, red and blue shows in a frame of the format: the standard
// 16- and 256-colour palettes hold all four, black and white turn red and blue black.
TColor InFormat(TColor c, PixelFormat format)
{
    // kShowKey marks hidden pixels in a Shown bitmap and stays as it is in every format.
    if (format != pf1bit || c == kShowKey)
        return c;
    // At one bit, anything but white becomes black, so clRed gives clBlack.
    return c == clWhite ? clWhite : clBlack;
}

struct Conversion
{
    PixelFormat from;
    PixelFormat to;
};

// Parameterised by a from/to pair of pixel formats.
class ColorDepthChange : public testing::TestWithParam<Conversion>
{
};

TEST_P(ColorDepthChange, KeepsShapeAndColoursTheFormatCanHold)
{
    const auto [from, to] = GetParam();
    const auto source = ArrowFrame(from, 13, 11);
    const Bitmap before = Shown(*source);
    // Both ways of handling transparency must give the same shown picture.
    for (bool keepTransparency : {false, true}) {
        SCOPED_TRACE(keepTransparency);
        ColorDepthOptions options;
        options.format = to;
        options.shadow = false;
        options.keepTransparency = keepTransparency;
        const auto converted = ConvertFrameColorFormat(*source, options);
        EXPECT_EQ(converted->GetPixelFormat(), to);
        EXPECT_EQ(converted->GetWidth(), 13);
        EXPECT_EQ(converted->GetHeight(), 11);
        const Bitmap after = Shown(*converted);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(after.Pixel(x, y), InFormat(before.Pixel(x, y), to)) << x << "," << y;
    }
    // A freshly built ArrowFrame with the same arguments stands for the source before conversion.
    EXPECT_TRUE(SameFrame(*source, *ArrowFrame(from, 13, 11))); // the source is untouched
}

// 25 pairs, including each format converted to itself.
std::vector<Conversion> AllConversions()
{
    std::vector<Conversion> all;
    for (PixelFormat from : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit})
        for (PixelFormat to : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit})
            all.push_back({from, to});
    return all;
}

INSTANTIATE_TEST_SUITE_P(AllDepths, ColorDepthChange, testing::ValuesIn(AllConversions()),
                         [](const testing::TestParamInfo<Conversion>& info) {
                             // Test names such as From8To32, built from the bits per pixel of each
                             // side.
                             return "From" + std::to_string(BitsPerPixel(info.param.from)) + "To" +
                                    std::to_string(BitsPerPixel(info.param.to));
                         });

// Hidden pixels get alpha 0 as well: alpha, not the mask, says what a 32-bit image shows.
TEST(ConvertFrameColorFormat, ThirtyTwoBitsWithoutShadowIsOpaqueWhereShownWithTheMaskKept)
{
    const auto source = ArrowFrame(pf4bit, 12, 12);
    ColorDepthOptions options;
    options.format = pf32bit;
    options.shadow = false;
    const auto converted = ConvertFrameColorFormat(*source, options);
    // In an alpha bitmap, clWhite is alpha 255 and clBlack alpha 0.
    const Bitmap alpha = converted->AlphaBitmap();
    const Bitmap mask = AndMaskBitmap(*converted);
    const Bitmap before = Shown(*source);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool hidden = before.Pixel(x, y) == kShowKey;
            ASSERT_EQ(alpha.Pixel(x, y), hidden ? clBlack : clWhite);
            // The mask still hides exactly the pixels that were hidden before.
            ASSERT_EQ(mask.Pixel(x, y) == clWhite, hidden);
        }
}

TEST(ConvertFrameColorFormat, ShadowKeepsThePictureOpaqueWithGreysAroundIt)
{
    const auto source = ArrowFrame(pf8bit, 16, 16);
    // A key colour set on the source must be carried over to the converted frame.
    source->TransparentColor = clFuchsia;
    ColorDepthOptions options;
    options.format = pf32bit;
    // The shadow option is left at its default, unlike the tests around it that turn it off, so
    // this test expects greys.
    const auto converted = ConvertFrameColorFormat(*source, options);
    EXPECT_EQ(converted->TransparentColor, clFuchsia);
    const Bitmap32 argb = ToBitmap32(StoredArgb(*converted));
    const Bitmap before = Shown(*source);
    int shadowPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Color32 c = argb.Pixel(x, y);
            // Shown pixels keep their colour at alpha 255.
            if (before.Pixel(x, y) != kShowKey) {
                ASSERT_EQ(c, Color32Of(before.Pixel(x, y), 255)) << x << "," << y;
                continue;
            }
            if (AlphaOf32(c) == 0)
                continue;
            ++shadowPixels;
            // Shadow pixels are partly transparent greys, with equal red, green and blue.
            EXPECT_LT(AlphaOf32(c), 255);
            EXPECT_TRUE(RedOf32(c) == GreenOf32(c) && GreenOf32(c) == BlueOf32(c));
        }
    EXPECT_GT(shadowPixels, 10);
    // Nothing is hidden by the mask: the alpha channel carries the transparency.
    EXPECT_FALSE(BitmapHasColor(AndMaskBitmap(*converted), clWhite));
}

TEST(ConvertFrameColorFormat, OnePixelHighFrameGetsNoShadowAndNoError)
{
    // Only x = 2 is shown; a picture one pixel high leaves no room below it for a shadow.
    const auto source = MakeFrame(pf24bit, 6, 1, [](int x, int) -> std::optional<Color32> {
        return x == 2 ? std::optional<Color32>(Opaque(clRed)) : std::nullopt;
    });
    ColorDepthOptions options;
    options.format = pf32bit;
    const auto converted = ConvertFrameColorFormat(*source, options);
    const Bitmap32 argb = ToBitmap32(StoredArgb(*converted));
    EXPECT_EQ(argb.Pixel(2, 0), Opaque(clRed));
    for (int x : {0, 1, 3, 4, 5})
        EXPECT_EQ(AlphaOf32(argb.Pixel(x, 0)), 0);
}

TEST(ChangeDocumentColorDepth, EveryStepConvertedAndTheDocumentRoundTrips)
{
    for (PixelFormat to : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(to));
        std::vector<std::unique_ptr<TKExIcon>> frames;
        frames.push_back(ArrowFrame(pf24bit, 16, 16));
        frames.push_back(ArrowFrame(pf32bit, 16, 16));
        frames.push_back(ArrowFrame(pf24bit, 16, 16));
        const auto doc = DocumentOf(std::move(frames));
        ColorDepthOptions options;
        options.format = to;
        int calls = 0;
        // Progress must be reported once per step, with done counting 1, 2, 3 out of 3. The title,
        // author and hotspot given here must appear on the result.
        const auto converted = ChangeDocumentColorDepth(*doc, {"Title", "Me", 9, 2}, options,
                                                        clFuchsia, [&](int done, int total) {
                                                            ++calls;
                                                            EXPECT_EQ(total, 3);
                                                            EXPECT_EQ(done, calls);
                                                        });
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(converted->StepCount(), 3);
        EXPECT_EQ(converted->Author, "Me");
        EXPECT_EQ(converted->HotspotX(), 9);
        EXPECT_EQ(converted->StepRate(1), 6u);
        for (int step = 0; step < 3; ++step)
            EXPECT_EQ(converted->StepFrame(step).GetPixelFormat(), to);
        // ExpectRoundTrip checks that the converted document survives being stored and read again.
        ExpectRoundTrip(*converted);
        // The source document keeps its own keys.
        EXPECT_EQ(doc->StepFrame(0).TransparentColor, kBuildKey);
    }
}

TEST(FindUnusedDocumentColor, AvoidsColoursShownInAnyFrame)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(ArrowFrame(pf24bit, 8, 8));
    frames.push_back(MakeFrame(pf24bit, 8, 8, [](int x, int y) -> std::optional<Color32> {
        return x == 3 && y == 3 ? std::optional<Color32>(Opaque(clFuchsia)) : std::nullopt;
    }));
    const auto doc = DocumentOf(std::move(frames));
    // Black, white and, from the second frame, magenta are shown, so the key must be another
    // colour.
    const TColor key = FindUnusedDocumentColor(*doc);
    EXPECT_NE(key, clFuchsia);
    EXPECT_NE(key, clBlack);
    EXPECT_NE(key, clWhite);

    // A frame that only hides magenta under its mask leaves magenta free.
    std::vector<std::unique_ptr<TKExIcon>> hidden;
    hidden.push_back(ArrowFrame(pf32bit, 8, 8));
    // The 32-bit arrow's hidden pixels may hold magenta, but hidden pixels do not count as shown.
    EXPECT_EQ(FindUnusedDocumentColor(*DocumentOf(std::move(hidden))), clFuchsia);

    // Magenta shown only by another image of a frame is avoided: a change keys every image.
    auto sized = ArrowFrame(pf24bit, 8, 8);
    // A second, 4 × 4 image that is all magenta, added to the 8-pixel frame.
    sized->AddImage(MakeFrame(pf24bit, 4, 4, [](int, int) {
                        return std::optional<Color32>(Opaque(clFuchsia));
                    })->Images()[0]);
    std::vector<std::unique_ptr<TKExIcon>> sizes;
    sizes.push_back(std::move(sized));
    EXPECT_NE(FindUnusedDocumentColor(*DocumentOf(std::move(sizes))), clFuchsia);
}

TEST(FindUnusedDocumentColor, LooksForTheFirstCandidateAsTheVisiblePictureShowsIt)
{
    // The first candidate is looked for without making each frame's visible picture: every
    // colour of every corpus frame must be found, or not, exactly as that picture shows it.
    const fs::path dir = fs::path(QUILLABY_CORPUS_DIR) / "ani";
    // Without the corpus directory the test is skipped rather than failed.
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    for (const auto& entry : fs::directory_iterator(dir)) {
        TKAniCur doc;
        try {
            doc.LoadFromFile(entry.path().string());
        }
        catch (const Error&) {
            // Files that fail to load are skipped; the test only checks frames that load.
            continue; // the damaged files of the corpus
        }
        for (const auto& frame : doc.Frames) {
            // Hidden starts with clFuchsia so the usual first candidate is always tried.
            std::set<TColor> shown, hidden{clFuchsia};
            const Bitmap32 visible = VisibleArgb(*frame);
            for (Color32 c : visible.Pixels())
                (AlphaOf32(c) > 0 ? shown : hidden).insert(ColorOf32(c) & 0xFFFFFF);
            // Some of each, spread over the set: each look goes through the whole frame.
            const auto some = [](const std::set<TColor>& colors) {
                std::vector<TColor> picked;
                // Every nth colour, where n is size / 16 + 1. For example, 40 colours give n = 3,
                // so indices 0, 3 up to 39: 14 looks.
                const std::size_t every = colors.size() / 16 + 1;
                std::size_t i = 0;
                for (TColor c : colors)
                    if (i++ % every == 0)
                        picked.push_back(c);
                return picked;
            };
            for (TColor c : some(shown))
                ASSERT_TRUE(frame->ShowsColor(c)) << entry.path() << " " << std::hex << c;
            for (TColor c : some(hidden))
                if (!shown.count(c))
                    ASSERT_FALSE(frame->ShowsColor(c)) << entry.path() << " " << std::hex << c;
        }
    }
}

} // namespace
} // namespace quillaby
