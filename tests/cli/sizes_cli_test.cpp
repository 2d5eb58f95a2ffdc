// The command line on cursors of several sizes: adding and removing a size, choosing the image
// of one-picture formats, and frames exported with every size.
#include "cli_runner.h"

#include "export/external_tools.h"

#include "document/ani_cursor.h"
#include "platform/stream.h"
#include "support/documents.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby::test {
namespace {

namespace fs = std::filesystem;

// Two frames of 64, 48 and 32 pixels (in that order), each size with its own hotspot.
std::string WriteThreeSizes(const TemporaryFolder& dir)
{
    TKAniCur doc;
    doc.AddFrame(SizedFrame(1, {64, 48, 32}, pf32bit, {{10, 20}, {7, 15}, {5, 10}}));
    doc.AddFrame(SizedFrame(2, {64, 48, 32}, pf32bit, {{12, 22}, {9, 16}, {6, 11}}));
    doc.Pack(std::nullopt);
    const std::string path = (dir / "three.ani").string();
    doc.SaveToFile(path);
    return path;
}

// Lists SizeOf for each image in stored order, so the comparisons below check the order of the
// sizes as well as which sizes are present.
std::vector<ImageSize> FrameSizes(const TKExIconCursor& frame)
{
    std::vector<ImageSize> sizes;
    for (int i = 0; i < frame.ImageCount(); ++i)
        sizes.push_back(frame.SizeOf(i));
    return sizes;
}

TEST(CliSizes, AddSizeRendersFromTheNearestLargerImageAsALanczosRescaleWould)
{
    TemporaryFolder dir;
    const std::string in = WriteThreeSizes(dir), out = (dir / "out.ani").string();
    const CliResult added = RunCli({"edit", in, out, "--add-size", "96"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    TKAniCur before, after;
    before.LoadFromFile(in);
    after.LoadFromFile(out);
    ASSERT_EQ(after.FrameCount(), 2);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const TKExIcon& frame = *after.Frames[f];
        // The new 96-pixel size is appended after the three existing ones, not sorted in, and the
        // loop below checks that the first three keep their bytes.
        ASSERT_EQ(FrameSizes(frame),
                  (std::vector<ImageSize>{{64, 64}, {48, 48}, {32, 32}, {96, 96}}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frame.Images()[i]->Data, before.Frames[f]->Images()[i]->Data);
    }
    // The hotspot of the 64-pixel image, scaled.
    EXPECT_EQ(after.Frames[0]->ImageHotspot(3), (Hotspot{15, 30}));
    // Frame two's 64-pixel hotspot (12, 22) times 96 / 64 = 1.5 gives (18, 33), just as frame
    // one's (10, 20) gave (15, 30).
    EXPECT_EQ(after.Frames[1]->ImageHotspot(3), (Hotspot{18, 33}));

    // Adding 96 to the output a second time must fail, since that output already has a 96x96
    // image.
    const CliResult refused =
        RunCli({"edit", out, (dir / "again.ani").string(), "--add-size", "96"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("holds 96x96 already"), std::string::npos) << refused.err;

    // Pillow's Lanczos rescale of the 64-pixel image is the oracle, compared as shown (colours
    // weighted by alpha); the filters differ a little.
    QUILLABY_REQUIRE_PILLOW();
    // Both images are exported as PNG from frame 0; --size takes either a single N or WxH.
    const std::string big = (dir / "96.png").string(), source = (dir / "64.png").string();
    ASSERT_EQ(RunCli({"export-frame", out, "0", big, "--size", "96"}).exitCode, 0);
    ASSERT_EQ(RunCli({"export-frame", out, "0", source, "--size", "64x64"}).exitCode, 0);
    // The script converts both pictures to RGBA, scales each colour channel by alpha / 255 and
    // appends the alphas, then prints the mean absolute difference over all those values on the 0
    // to 255 scale.
    const ToolResult compared =
        RunPillow("import sys\n"
                  "from PIL import Image\n"
                  "made = Image.open(sys.argv[1]).convert(\"RGBA\")\n"
                  "src = Image.open(sys.argv[2]).convert(\"RGBA\")\n"
                  "assert made.size == (96, 96) and src.size == (64, 64), (made.size, src.size)\n"
                  "want = src.resize((96, 96), Image.LANCZOS)\n"
                  "def shown(im):\n"
                  "    return [c * p[3] // 255 for p in im.getdata() for c in p[:3]] + "
                  "[p[3] for p in im.getdata()]\n"
                  "a, b = shown(made), shown(want)\n"
                  "print(\"%.3f\" % (sum(abs(x - y) for x, y in zip(a, b)) / len(a)))\n",
                  {big, source});
    ASSERT_EQ(compared.status, 0) << compared.output;
    EXPECT_LT(std::stod(compared.output), 3.0) << "mean difference per channel";
}

TEST(CliSizes, RemoveSizeKeepsTheOtherImagesAndRefusesTheLastSize)
{
    TemporaryFolder dir;
    const std::string in = WriteThreeSizes(dir), out = (dir / "out.ani").string();
    // Removing 48x48 moves the 32-pixel image from index 2 to index 1, so its bytes and hotspot
    // are compared across the shift.
    ASSERT_EQ(RunCli({"edit", in, out, "--remove-size", "48x48"}).exitCode, 0);
    TKAniCur before, after;
    before.LoadFromFile(in);
    after.LoadFromFile(out);
    ASSERT_EQ(after.FrameCount(), 2);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(FrameSizes(*after.Frames[f]), (std::vector<ImageSize>{{64, 64}, {32, 32}}));
        EXPECT_EQ(after.Frames[f]->Images()[0]->Data, before.Frames[f]->Images()[0]->Data);
        EXPECT_EQ(after.Frames[f]->Images()[1]->Data, before.Frames[f]->Images()[2]->Data);
        EXPECT_EQ(after.Frames[f]->ImageHotspot(1), before.Frames[f]->ImageHotspot(2));
    }

    const std::string one = (dir / "one.ani").string();
    // Two --remove-size flags in one call take out 64 and 32 together and leave only 48, which a
    // single flag could not do once 48 was the last size.
    ASSERT_EQ(RunCli({"edit", in, one, "--remove-size", "64", "--remove-size", "32"}).exitCode, 0);
    TKAniCur left;
    left.LoadFromFile(one);
    EXPECT_EQ(left.Sizes(), (std::vector<ImageSize>{{48, 48}}));
    EXPECT_EQ(left.HotspotX(), 7); // the first image's hotspot follows the one that stays
    const struct
    {
        std::vector<std::string> args;
        const char* error;
    } refusals[] = {
        {{"edit", one, (dir / "x.ani").string(), "--remove-size", "48"}, "last size"},
        {{"edit", in, (dir / "x.ani").string(), "--remove-size", "16"}, "holds no 16x16 image"},
        {{"edit", in, (dir / "x.ani").string(), "--remove-size", "0"}, "takes N or WxH"},
        {{"convert", in, (dir / "x.gif").string(), "--size", "20"}, "holds no 20x20 image"},
        {{"convert", in, (dir / "x.qbd").string(), "--size", "20"}, "holds no 20x20 image"},
        {{"export-frame", in, "0", (dir / "x.cur").string(), "--size", "32"},
         "--size does not apply"},
    };
    // Refusals: removing the only size, naming a size not present, size 0, a size not present for
    // the single-picture outputs, and --size on a cursor export, which keeps every size.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.error);
        const CliResult r = RunCli(refusal.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(refusal.error), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "x.ani"));
    }
}

TEST(CliSizes, DepthChangesEverySizeAndACursorFrameHoldsEverySizeWithItsHotspot)
{
    TemporaryFolder dir;
    const std::string in = WriteThreeSizes(dir), out = (dir / "out.ani").string();
    // --bits 8 is expected to turn every image of every frame to pf8bit, not only the first size.
    ASSERT_EQ(RunCli({"depth", in, out, "--bits", "8"}).exitCode, 0);
    TKAniCur after;
    after.LoadFromFile(out);
    for (const auto& frame : after.Frames)
        for (const ImagePtr& image : frame->Images())
            EXPECT_EQ(image->PixelFormat, pf8bit);

    const std::string cur = (dir / "f.cur").string();
    // Frame index 1 is the second frame, so the expected hotspots are (12, 22), (9, 16) and (6,
    // 11).
    ASSERT_EQ(RunCli({"export-frame", in, "1", cur}).exitCode, 0);
    TKExCursor cursor;
    cursor.LoadFromFile(cur);
    ASSERT_EQ(FrameSizes(cursor), (std::vector<ImageSize>{{64, 64}, {48, 48}, {32, 32}}));
    const std::vector<std::pair<int, int>> hotspots = {{12, 22}, {9, 16}, {6, 11}};
    for (int i = 0; i < 3; ++i) {
        const auto& data = cursor.Images()[i]->Data;
        // The first four bytes of each stored cursor image are read as two little-endian 16-bit
        // numbers, x then y, and must match that size's hotspot.
        EXPECT_EQ(std::make_pair(int(data[0] | data[1] << 8), int(data[2] | data[3] << 8)),
                  hotspots[i])
            << i;
    }

    // One-picture formats take the image asked for, the first by default.
    const std::string strip = (dir / "s.bmp").string(), strip48 = (dir / "s48.bmp").string();
    // With no --size the first image, 64 pixels, is taken; --size 48 takes the 48-pixel one, and
    // info's height shows which one was written.
    ASSERT_EQ(RunCli({"convert", in, strip}).exitCode, 0);
    ASSERT_EQ(RunCli({"convert", in, strip48, "--size", "48"}).exitCode, 0);
    const CliResult first = RunCli({"info", strip}), second = RunCli({"info", strip48});
    EXPECT_EQ(JsonOf(first)["height"], 64);
    EXPECT_EQ(JsonOf(second)["height"], 48);
    // A disassembly too, and its text says which size it holds.
    const std::string qbd = (dir / "d.qbd").string();
    ASSERT_EQ(RunCli({"convert", in, qbd, "--size", "48"}).exitCode, 0);
    const CliResult disassembly = RunCli({"info", qbd});
    EXPECT_EQ(JsonOf(disassembly)["sizes"], nlohmann::json::array({"48x48"}));
    // (7, 15) is frame 0's hotspot for its 48-pixel image, which shows that the disassembly keeps
    // that size's hotspot and not the first image's.
    EXPECT_EQ(JsonOf(disassembly)["hotspot"], nlohmann::json::array({7, 15}));
    const std::vector<std::uint8_t> text = ReadWholeFile(qbd);
    // The disassembly text uses CRLF line ends, so the Size line is searched for with \r\n on both
    // sides.
    EXPECT_NE(std::string(text.begin(), text.end()).find("\r\nSize=48x48\r\n"), std::string::npos);
}

// Every corpus cursor of several sizes comes out of an .ani to .ani conversion with every image
// of every step as it went in: size, form, hotspot and bytes.
TEST(CliSizes, CorpusCursorsOfSeveralSizesKeepEveryImage)
{
    const std::string folder = CorpusFile("ani");
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "corpus not present";
    TemporaryFolder dir;
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        TKAniCur before;
        try {
            before.LoadFromFile(entry.path().string());
        }
        catch (const std::exception&) {
            continue; // damaged files are the reader tests' business
        }
        // Only documents with at least two sizes are checked; files with a single size are
        // skipped.
        if (before.Sizes().size() < 2)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string out = (dir / "out.ani").string();
        const CliResult r = RunCli({"convert", entry.path().string(), out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        TKAniCur after;
        after.LoadFromFile(out);
        ASSERT_EQ(after.StepCount(), before.StepCount());
        for (int step = 0; step < before.StepCount(); ++step) {
            // Steps are compared rather than frames, so a frame used by several steps is checked
            // once for each step that shows it.
            const TKExIcon &a = before.StepFrame(step), &b = after.StepFrame(step);
            ASSERT_EQ(FrameSizes(b), FrameSizes(a)) << step;
            for (int i = 0; i < a.ImageCount(); ++i) {
                EXPECT_EQ(b.ImageHotspot(i), a.ImageHotspot(i)) << step << "/" << i;
                EXPECT_EQ(b.Images()[i]->IsPng, a.Images()[i]->IsPng);
            }
            // Encode compares the full encoded bytes of the frame, beyond the sizes, hotspots and
            // PNG flags checked above.
            EXPECT_EQ(b.Encode(), a.Encode()) << step;
        }
        ++checked;
    }
    // At least eight multi-size files must have been checked, so a corpus folder without such
    // files cannot pass unnoticed.
    EXPECT_GE(checked, 8);
}

} // namespace
} // namespace quillaby::test
