/*
 * Drives the command-line tool through X cursor files: an .ani goes out with chosen sizes and
 * comes back, and `info` output and the reloaded documents are compared step by step. Other tests
 * check that --size picks images by the nominal size a theme lists them under, that options which
 * do not apply exit with status 2, and that thumbnails come at the asked size from either format
 * but not from a cut file. A corpus sweep sends every qualifying 32-bit multi-size cursor both
 * ways. Small helpers read raw bytes, a PNG's size and the premultiplied visible pixels used in
 * the comparisons.
 */
#include "cli_runner.h"
#include "document/ani_cursor.h"
#include "export/xcursor_writer.h"
#include "import/xcursor_file.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace quillaby::test {
namespace {

std::vector<unsigned char> Bytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as stored; the whole file is read into the vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Width and height from the PNG's header chunk.
std::pair<unsigned, unsigned> PngSize(const std::filesystem::path& path)
{
    const auto b = Bytes(path);
    // A PNG's width and height sit after the 8-byte signature and the IHDR length and type, so
    // anything under 24 bytes gives {0, 0}, which no expected size matches.
    if (b.size() < 24)
        return {0, 0};
    const auto u32 = [&](std::size_t at) {
        // Big-endian words; each byte is widened to unsigned before shifting so the top byte is
        // not shifted as a promoted int.
        return (unsigned{b[at]} << 24) | (unsigned{b[at + 1]} << 16) | (unsigned{b[at + 2]} << 8) |
               b[at + 3];
    };
    return {u32(16), u32(20)};
}

TEST(CliXcursor, ConvertsBothWaysThroughTheOpenCommand)
{
    TemporaryFolder dir;
    const std::string file = WriteAero(dir);
    const std::string xcursor = (dir / "wait").string();
    const CliResult written =
        RunCli({"convert", file, xcursor, "--format", "xcursor", "--sizes", "24,32,48"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    // Every nominal size is read, in the file's order; there is no size to choose.
    const CliResult original = RunCli({"info", file});
    const CliResult all = RunCli({"info", xcursor});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const nlohmann::json originalInfo = JsonOf(original), allInfo = JsonOf(all);
    EXPECT_EQ(allInfo["sizes"], nlohmann::json::array({"24x24", "32x32", "48x48"}));
    // Converting to an X cursor and reading it back keeps the step rates and step list exactly.
    EXPECT_EQ(allInfo["step_rates"], originalInfo["step_rates"]);
    EXPECT_EQ(allInfo["steps"], originalInfo["steps"]);
    // A size the file does not list is refused with status 2.
    EXPECT_EQ(RunCli({"info", "--size", "20", xcursor}).exitCode, 2);

    // Each size comes back with its own image; the original's is as it was.
    const std::string back = (dir / "back.ani").string();
    ASSERT_EQ(RunCli({"convert", xcursor, back}).exitCode, 0);
    EXPECT_EQ(JsonOf(RunCli({"info", back}))["step_rates"], originalInfo["step_rates"]);
    TKAniCur before, after;
    before.LoadFromFile(file);
    after.LoadFromFile(back);
    for (int step = 0; step < before.StepCount(); ++step) {
        // Only each original step's first image is looked up, by its size; FindImage gives a
        // negative index when the rebuilt step has no image of that size.
        const int image = after.StepFrame(step).FindImage(before.StepFrame(step).SizeOf(0));
        ASSERT_GE(image, 0);
        EXPECT_EQ(after.StepFrame(step).ImageHotspot(image),
                  before.StepFrame(step).ImageHotspot(0));
    }
}

// A theme draws its 24 on 32 pixels and its 48 on 64: --size names what the theme calls them.
TEST(CliXcursor, SizeChoosesTheImagesAThemeListsUnderIt)
{
    TemporaryFolder dir;
    const std::string xcursor = (dir / "left_ptr").string();
    {
        XcursorFile file;
        // Nominal 24 stored on 32 x 32 pixels and nominal 48 on 64 x 64, all opaque white.
        file.images.push_back({24, 32, 32, 4, 4, 50, std::vector<std::uint32_t>(32 * 32, ~0u)});
        file.images.push_back({48, 64, 64, 8, 8, 50, std::vector<std::uint32_t>(64 * 64, ~0u)});
        // The inner scope closes the stream, so the file is complete before the command line reads
        // it.
        FileStream out(xcursor, FileMode::Create);
        WriteXcursor(file, out);
    }
    // 64 is no nominal size here yet still yields the 64-pixel image, while 36 below is refused.
    const std::pair<const char*, int> rows[] = {{"24", 32}, {"48", 64}, {"64", 64}};
    for (const auto& [size, side] : rows) {
        SCOPED_TRACE(size);
        // One output path serves every row; each conversion overwrites it.
        const std::string gif = (dir / "out.gif").string();
        const CliResult r = RunCli({"convert", xcursor, gif, "--size", size});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(JsonOf(RunCli({"info", gif}))["width"], side);
    }
    EXPECT_NE(RunCli({"convert", xcursor, (dir / "x.gif").string(), "--size", "36"}).exitCode, 0);
}

TEST(CliXcursor, RefusesSizesThatDoNotApply)
{
    TemporaryFolder dir;
    struct Case
    {
        std::vector<std::string> args;
    };
    // Each row is an option that does not fit: --sizes with a GIF target, a zero size, an empty
    // list item, and --background with an X cursor target. in.ani is never written.
    const Case cases[] = {
        {{"convert", "in.ani", "out.gif", "--sizes", "32"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--sizes", "32,0"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--sizes", "32,,48"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--background", "clRed"}},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args, {dir.Path(), {}});
        // The last argument names the offending value in a failure message.
        EXPECT_EQ(r.exitCode, 2) << c.args.back() << r.err;
    }
}

TEST(CliThumbnail, WritesThePngOfTheSizeAndNothingForADamagedFile)
{
    TemporaryFolder dir;
    const std::string ani = WriteCoin(dir);
    const std::string xcursor = (dir / "coin").string();
    ASSERT_EQ(RunCli({"convert", ani, xcursor, "--format", "xcursor"}).exitCode, 0);
    for (const std::string& input : {ani, xcursor}) {
        SCOPED_TRACE(input);
        const auto png = dir / "thumb.png";
        const CliResult r = RunCli({"thumbnail", "-s", "96", input, png.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Both the .ani and its X cursor give a 96 x 96 thumbnail; the PNG is removed so the next
        // input's result is not mistaken for it.
        EXPECT_EQ(PngSize(png), std::make_pair(96u, 96u));
        std::filesystem::remove(png);
    }
    auto damaged = Bytes(xcursor);
    // Halving the X cursor cuts it inside its image data.
    damaged.resize(damaged.size() / 2);
    std::ofstream(dir / "damaged", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    const CliResult r =
        RunCli({"thumbnail", "-s", "64", (dir / "damaged").string(), (dir / "t.png").string()});
    // A damaged input exits 1, names the X cursor format, and leaves no PNG behind.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("X cursor"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.png"));
    EXPECT_EQ(RunCli({"thumbnail", ani, (dir / "t.png").string()}).exitCode, 2); // no -s
}

// Premultiplied, so that a hidden pixel's colour counts for nothing.
std::vector<std::uint32_t> Shown(const TKExIconImage& image)
{
    Bitmap32 argb;
    TKExIconCursor::ToVisibleBitmap32(image, argb);
    // Pixels are copied out so they can be premultiplied and compared by value.
    std::vector<std::uint32_t> pixels(argb.Pixels().begin(), argb.Pixels().end());
    for (std::uint32_t& pixel : pixels)
        pixel = Premultiply(pixel);
    return pixels;
}

bool AllThirtyTwoBit(const TKAniCur& document)
{
    // Stops at the first image that is not pf32bit; a document without images counts as all
    // 32-bit.
    for (const auto& frame : document.Frames)
        for (const ImagePtr& image : frame->Images())
            if (image->PixelFormat != pf32bit)
                return false;
    return true;
}

// Every 32-bit corpus cursor of several sizes goes to an X cursor file and back to an .ani with
// every image of every step at its size, with its hotspot and its pixels.
TEST(CliXcursor, CorpusCursorsOfSeveralSizesKeepEveryImageThroughAnXcursor)
{
    const std::string folder = CorpusFile("ani");
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "corpus not present";
    TemporaryFolder dir;
    // Both paths are reused for every corpus file, each conversion overwriting the last.
    const std::string xcursor = (dir / "x").string(), back = (dir / "back.ani").string();
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        TKAniCur before;
        try {
            before.LoadFromFile(entry.path().string());
        }
        catch (const std::exception&) {
            continue; // damaged files are the reader tests' business
        }
        // Only cursors with at least two sizes, every image 32-bit and no frame replaced by the
        // error frame are checked, since other ones need not survive exactly.
        if (before.Sizes().size() < 2 || !AllThirtyTwoBit(before) ||
            !before.LoadReport.ErrorFrames.empty())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const CliResult there =
            RunCli({"convert", entry.path().string(), xcursor, "--format", "xcursor"});
        ASSERT_EQ(there.exitCode, 0) << there.err;
        const CliResult again = RunCli({"convert", xcursor, back});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        TKAniCur after;
        after.LoadFromFile(back);
        ASSERT_EQ(after.StepCount(), before.StepCount());
        for (int step = 0; step < before.StepCount(); ++step) {
            const TKExIcon &a = before.StepFrame(step), &b = after.StepFrame(step);
            for (int i = 0; i < a.ImageCount(); ++i) {
                // Images are matched by size, not index, because the rebuilt step may order them
                // differently.
                const int j = b.FindImage(a.SizeOf(i));
                ASSERT_GE(j, 0) << step << "/" << i;
                EXPECT_EQ(b.ImageHotspot(j), a.ImageHotspot(i)) << step << "/" << i;
                EXPECT_EQ(Shown(*b.Images()[j]), Shown(*a.Images()[i])) << step << "/" << i;
            }
        }
        ++checked;
    }
    // Guards against the filter skipping so many files that the test checks almost nothing.
    EXPECT_GE(checked, 8);
}

} // namespace
} // namespace quillaby::test
