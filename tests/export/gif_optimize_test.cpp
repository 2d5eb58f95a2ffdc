#include "export/gif_encoder.h"
#include "export/gif_export.h"
#include "export/gif_optimize.h"
#include "external_tools.h"
#include "imaging/frame_access.h"
#include "platform/stream.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace quillaby {
namespace {

constexpr std::uint32_t C = kGifClear;

// What a browser shows after each frame: frames drawn over the canvas, their transparent
// index leaving it as it was, disposal 2 clearing the frame's rectangle afterwards.
std::vector<GifScreen> Composited(const GifImage& gif)
{
    GifScreen canvas(static_cast<std::size_t>(gif.width) * gif.height, C);
    std::vector<GifScreen> shown;
    for (const GifFrame& frame : gif.frames) {
        EXPECT_LE(frame.left + frame.width, gif.width);
        EXPECT_LE(frame.top + frame.height, gif.height);
        EXPECT_TRUE(frame.disposal == 1 || frame.disposal == 2);
        const Palette& palette = frame.palette.empty() ? gif.globalPalette : frame.palette;
        auto at = [&](int x, int y) {
            return static_cast<std::size_t>(frame.top + y) * gif.width + frame.left + x;
        };
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = frame.indices[static_cast<std::size_t>(y) * frame.width + x];
                if (index != frame.transparentIndex)
                    canvas[at(x, y)] = RgbOnly(palette.at(static_cast<std::size_t>(index)));
            }
        shown.push_back(canvas);
        if (frame.disposal == 2)
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                    canvas[at(x, y)] = C;
    }
    return shown;
}

// Colours spread over the whole cube, so two such screens do not fit one map.
GifScreen Scattered(int size, std::uint32_t seed)
{
    GifScreen screen;
    for (int i = 0; i < size * size; ++i)
        screen.push_back((static_cast<std::uint32_t>(i) * 2654435761u + seed * 40503u) & 0xFFFFFF);
    return screen;
}

struct OptimizeCase
{
    const char* name;
    int size;
    std::vector<GifScreen> screens;
    std::vector<int> steps;
};

// With few colours the palette is exact, so every step must show exactly its screen.
TEST(BuildOptimizedGif, EveryStepShowsItsScreen)
{
    const GifScreen dots = {1, C, C, C, C, C, C, C, C, C, C, C, C, C, C, 2};
    GifScreen third = dots;
    third[3] = 3; // a small change far from the next one
    GifScreen cleared = third;
    cleared[0] = C; // clears a pixel outside the previous frame's rectangle
    const std::vector<OptimizeCase> cases = {
        {"one step", 4, {dots}, {0}},
        {"nothing shown", 2, {{C, C, C, C}}, {0, 0}},
        {"a clear pixel outside the previous frame", 4, {dots, third, cleared}, {0, 1, 2, 0}},
        {"repeated steps", 4, {dots, third}, {0, 0, 0, 1, 1, 0}},
        {"opaque screens", 2, {{1, 2, 3, 4}, {1, 2, 3, 5}, {4, 3, 2, 1}}, {0, 1, 2, 1}},
        {"a sprite moving over a clear screen",
         4,
         {{7, 8, C, C, 9, 9, C, C, C, C, C, C, C, C, C, C},
          {C, C, C, C, C, 7, 8, C, C, 9, 9, C, C, C, C, C},
          {C, C, C, C, C, C, C, C, C, C, 7, 8, C, C, 9, 9}},
         {0, 1, 2, 1}},
        {"more colours than one map holds", 15, {Scattered(15, 1), Scattered(15, 2)}, {0, 1, 0}},
    };
    for (const OptimizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> delays;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            delays.push_back(static_cast<int>(i) + 5);
        const GifImage gif =
            BuildOptimizedGif(c.size, c.size, c.screens, c.steps, delays, clFuchsia);
        ASSERT_EQ(gif.frames.size(), c.steps.size());
        const std::vector<GifScreen> shown = Composited(gif);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(shown[i], c.screens[static_cast<std::size_t>(c.steps[i])]) << "step " << i;
            EXPECT_EQ(gif.frames[i].delay, delays[i]);
        }
        // The loop starts again from a clear canvas.
        EXPECT_EQ(gif.frames.back().disposal, 2);
        MemoryStream out;
        SaveGif(gif, out);
    }
}

TEST(BuildOptimizedGif, CropsToWhatChangesAndSharesOneMap)
{
    GifScreen first(64, C), second(64, C);
    first[9] = second[9] = 1;
    second[18] = 2;
    const GifImage gif = BuildOptimizedGif(8, 8, {first, second}, {0, 1, 1}, {1, 1, 1}, clFuchsia);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_FALSE(gif.globalPalette.empty());
    for (const GifFrame& frame : gif.frames)
        EXPECT_TRUE(frame.palette.empty());
    EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 1); // only pixel 18 changes
    EXPECT_EQ(gif.frames[1].left, 2);
    EXPECT_EQ(gif.frames[1].top, 2);
}

// Mean square error per channel over the pixels a screen shows; a pixel whose clearness differs
// fails the test.
double ShownError(const std::vector<GifScreen>& shown, const std::vector<GifScreen>& screens)
{
    double error = 0, count = 0;
    for (std::size_t step = 0; step < shown.size(); ++step)
        for (std::size_t i = 0; i < shown[step].size(); ++i) {
            const std::uint32_t want = screens[step][i], got = shown[step][i];
            EXPECT_EQ(want == C, got == C) << "step " << step << " pixel " << i;
            if (want == C || got == C)
                continue;
            for (const int shift : {0, 8, 16}) {
                const int d = static_cast<int>((want >> shift) & 0xFF) -
                              static_cast<int>((got >> shift) & 0xFF);
                error += d * d;
            }
            count += 3;
        }
    return count > 0 ? error / count : 0;
}

// Close colours, more than a map holds, with a disc moving over a still background: the lossy
// encoding is smaller and spends no more than its budget, 1.8 times the error of the nearest
// colours of one shared map (what the exact encoding shows here), counting the near colours that
// stay on the canvas outside later frames.
TEST(BuildOptimizedGif, LossyCodesShorterWithinItsBudget)
{
    constexpr int kSize = 32, kSteps = 8;
    std::vector<GifScreen> screens;
    std::vector<int> steps, delays;
    for (int n = 0; n < kSteps; ++n) {
        GifScreen screen;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool disc = std::hypot(x - 6 - 3 * n, y - 16) < 5;
                const bool clear = x + y < 3;
                screen.push_back(clear  ? C
                                 : disc ? MakeColor(121 + x, 84 + y, 62 + (x + y) % 4)
                                        : MakeColor(120 + x, 80 + y, 60 + (x + y) % 4));
            }
        screens.push_back(std::move(screen));
        steps.push_back(n);
        delays.push_back(4);
    }
    auto build = [&](bool lossy) {
        const GifImage gif =
            BuildOptimizedGif(kSize, kSize, screens, steps, delays, clFuchsia, lossy);
        MemoryStream out;
        SaveGif(gif, out);
        return std::pair{ShownError(Composited(gif), screens), out.Size()};
    };
    const auto [exactError, exactSize] = build(false);
    const auto [lossyError, lossySize] = build(true);
    EXPECT_LT(lossySize, exactSize);
    EXPECT_GE(lossyError, exactError);
    EXPECT_LE(lossyError, 1.8 * exactError) << exactError;
}

// The optimised and the plain export of one document, as Pillow composites them: clear in the
// same pixels, and colours no farther from the cursor's (rendered on the background when opaque).
class OptimizedGif : public testing::TestWithParam<bool>
{
};

std::vector<Color32> OpaqueRendering(const TKExIconCursor& frame)
{
    const Bitmap rendering = RenderedOver(frame, clWhite);
    std::vector<Color32> pixels;
    for (int y = 0; y < rendering.Height(); ++y)
        for (int x = 0; x < rendering.Width(); ++x)
            pixels.push_back(Color32Of(rendering.Pixel(x, y), 255));
    return pixels;
}

TEST_P(OptimizedGif, ShowsWhatThePlainExportShows)
{
    const bool opaque = GetParam();
    QUILLABY_REQUIRE_PILLOW();
    auto disc = [](int n) {
        // A soft-edged disc moving over a fixed gradient, as a cursor's spinning part does.
        return test::MakeFrame(pf32bit, 24, 24, [n](int x, int y) {
            const double d = std::hypot(x - 8 - n * 3, y - 10 - n);
            const int alpha = std::clamp(static_cast<int>((8 - d) * 60), 0, 255);
            return MakeColor32(alpha, x * 10, y * 10, 128);
        });
    };
    const auto document = test::DocumentOf(
        disc(0), disc(1), disc(2), disc(3), test::SampleFrame(pf4bit, 24),
        test::SampleFrame(pf8bit, 24, 10, 1), test::SampleFrame(pf24bit, 24, 10, 2),
        test::SampleFrame(pf24bit, 24, 10, 2), disc(3), disc(2), disc(1), disc(0));
    test::TemporaryFolder folder;
    std::vector<std::string> paths;
    for (const bool optimize : {false, true}) {
        GifExportOptions options;
        options.optimize = optimize;
        options.transparent = !opaque;
        const GifImage gif = BuildAnimatedGif(*document, options);
        paths.push_back(folder.File(optimize ? "optimized.gif" : "plain.gif"));
        SafeFileWriter writer(paths.back());
        SaveGif(gif, writer.Out());
        writer.Commit();
    }
    // The cursor's own colours, RGBA step by step.
    paths.push_back(folder.File("source.rgba"));
    {
        std::ofstream raw(paths.back(), std::ios::binary);
        for (int step = 0; step < document->StepCount(); ++step)
            for (const Color32 c : opaque ? OpaqueRendering(document->StepFrame(step))
                                          : test::Argb(document->StepFrame(step)).Pixels()) {
                const char rgba[] = {static_cast<char>(RedOf32(c)), static_cast<char>(GreenOf32(c)),
                                     static_cast<char>(BlueOf32(c)),
                                     static_cast<char>(AlphaOf32(c))};
                raw.write(rgba, 4);
            }
    }
    const char* script = R"(
import sys
from PIL import Image
def frames(path):
    im = Image.open(path)
    out = []
    for n in range(im.n_frames):
        im.seek(n)
        out.append((im.info.get("duration"), im.convert("RGBA").tobytes()))
    return out
plain, optimized = frames(sys.argv[1]), frames(sys.argv[2])
source = open(sys.argv[3], "rb").read()
step = len(plain[0][1])
print("frames", len(plain), len(optimized))
def error(shown, s):
    e = 0
    for i in range(0, step, 4):
        if s[i + 3] >= 150:
            e += sum((s[i + c] - shown[i + c]) ** 2 for c in range(3))
    return e
errors = [0, 0]
for n, ((pd, p), (od, o)) in enumerate(zip(plain, optimized)):
    s = source[n * step:(n + 1) * step]
    differ = sum((p[i + 3] == 0) != (o[i + 3] == 0) for i in range(0, step, 4))
    print(n, pd == od, differ)
    errors[0] += error(p, s)
    errors[1] += error(o, s)
print("no farther", errors[1] <= errors[0], errors)
)";
    const test::ToolResult result = test::RunPillow(script, paths);
    ASSERT_EQ(result.status, 0) << result.output;
    std::ostringstream expected;
    expected << "frames 12 12\n";
    for (int n = 0; n < 12; ++n)
        expected << n << " True 0\n";
    EXPECT_EQ(result.output.substr(0, expected.str().size()), expected.str());
    EXPECT_NE(result.output.find("no farther True"), std::string::npos) << result.output;
    // Smaller, so the optimised encoding is the one written, not the plain one it falls back to.
    EXPECT_LT(test::Slurp(paths[1]).size(), test::Slurp(paths[0]).size());
}

INSTANTIATE_TEST_SUITE_P(TransparentAndOpaque, OptimizedGif, testing::Bool());

} // namespace
} // namespace quillaby
