// X cursor themes taken to Windows cursors and back with the command line: what the user
// gets back is what the theme held, size by size.
#include "cli_runner.h"
#include "import/xcursor_file.h"
#include "support/documents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quillaby::test {
namespace {

namespace fs = std::filesystem;

struct Picture
{
    std::uint32_t nominal;
    int width, height;
    int hotX, hotY;
    std::uint32_t delay; // ms
};

// Premultiplied ARGB told apart by size, frame and place, with clear, opaque and partly
// covered pixels; no channel exceeds its alpha, so a reader gives every pixel back as stored.
std::uint32_t PixelOf(const Picture& p, int frame, int x, int y)
{
    const std::uint32_t a = (x + y) % 5 == 0 ? 0 : (x * 3 + y * 11 + frame * 40) % 3 ? 255 : 128;
    if (a == 0)
        return 0;
    const std::uint32_t r = (x * 7 + p.nominal) % (a + 1), g = (y * 5 + frame * 30) % (a + 1),
                        b = (p.width * 3 + p.height + x * y) % (a + 1);
    return a << 24 | r << 16 | g << 8 | b;
}

std::string XcursorBytes(const std::vector<Picture>& pictures)
{
    std::string out;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    u32(kXcursorMagic);
    u32(kXcursorFileHeaderSize);
    u32(kXcursorFileVersion);
    u32(static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t at = kXcursorFileHeaderSize + 12 * static_cast<std::uint32_t>(pictures.size());
    for (const Picture& p : pictures) {
        u32(kXcursorImageType);
        u32(p.nominal);
        u32(at);
        at += kXcursorImageHeaderSize + 4 * static_cast<std::uint32_t>(p.width * p.height);
    }
    std::map<std::uint32_t, int> frameOfSize;
    for (const Picture& p : pictures) {
        for (std::uint32_t v :
             {kXcursorImageHeaderSize, kXcursorImageType, p.nominal, kXcursorChunkVersion,
              std::uint32_t(p.width), std::uint32_t(p.height), std::uint32_t(p.hotX),
              std::uint32_t(p.hotY), p.delay})
            u32(v);
        const int frame = frameOfSize[p.nominal]++;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                u32(PixelOf(p, frame, x, y));
    }
    return out;
}

// Equal neighbours as one picture with their delays summed: one long frame and two equal
// short ones look the same to the user.
struct Run
{
    const XcursorImage* image;
    std::uint32_t length;
};

std::map<std::uint32_t, std::vector<Run>> RunsBySize(const XcursorFile& file)
{
    std::map<std::uint32_t, std::vector<Run>> sizes;
    for (const XcursorImage& image : file.images) {
        std::vector<Run>& runs = sizes[image.nominalSize];
        const XcursorImage* last = runs.empty() ? nullptr : runs.back().image;
        if (last && last->width == image.width && last->height == image.height &&
            last->hotspotX == image.hotspotX && last->hotspotY == image.hotspotY &&
            last->pixels == image.pixels)
            runs.back().length += image.delay;
        else
            runs.push_back({&image, image.delay});
    }
    return sizes;
}

bool SamePicture(const XcursorImage& a, const XcursorImage& b)
{
    return a.width == b.width && a.height == b.height && a.hotspotX == b.hotspotX &&
           a.hotspotY == b.hotspotY && a.pixels == b.pixels;
}

// One jiffy, the step of a Windows cursor's timing.
constexpr double kJiffyMs = 1000.0 / 60;

// The rebuilt runs are the source's in order, short of runs shorter than one jiffy: a Windows
// step lasts whole jiffies, so such frames may go to keep the loop's length.
bool Follows(const std::vector<Run>& want, const std::vector<Run>& got)
{
    std::size_t i = 0;
    for (const Run& run : got) {
        while (i < want.size() && !SamePicture(*want[i].image, *run.image)) {
            if (want[i].length >= kJiffyMs)
                return false;
            ++i;
        }
        if (i == want.size())
            return false;
        ++i;
    }
    for (; i < want.size(); ++i)
        if (want[i].length >= kJiffyMs)
            return false;
    return true;
}

std::uint32_t LengthOf(const std::vector<Run>& runs)
{
    std::uint32_t length = 0;
    for (const Run& run : runs)
        length += run.length;
    return length;
}

std::string SizesOf(const std::map<std::uint32_t, std::vector<Run>>& sizes)
{
    std::string text;
    for (const auto& [nominal, runs] : sizes)
        text += std::to_string(nominal) + " ";
    return text;
}

// The rebuilt cursor gives the user the source's sizes, and at each size the same pictures,
// hotspots and animation length within one jiffy.
void ExpectSameCursor(const std::string& source, const std::string& rebuilt)
{
    SCOPED_TRACE(fs::path(rebuilt).filename().string());
    const XcursorFile original = ReadXcursorFile(source);
    const XcursorFile back = ReadXcursorFile(rebuilt);
    const auto want = RunsBySize(original), got = RunsBySize(back);
    ASSERT_EQ(SizesOf(got), SizesOf(want)) << "nominal sizes";
    for (const auto& [nominal, runs] : want) {
        SCOPED_TRACE(nominal);
        const std::vector<Run>& other = got.at(nominal);
        if (!Follows(runs, other)) {
            ASSERT_EQ(other.size(), runs.size()) << "frames";
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const XcursorImage &s = *runs[i].image, &r = *other[i].image;
                SCOPED_TRACE("frame " + std::to_string(i));
                EXPECT_EQ(r.width, s.width);
                EXPECT_EQ(r.height, s.height);
                EXPECT_EQ(r.hotspotX, s.hotspotX);
                EXPECT_EQ(r.hotspotY, s.hotspotY);
                EXPECT_TRUE(r.pixels == s.pixels) << "the pixels differ";
            }
        }
        // A still cursor's delay means nothing.
        if (runs.size() > 1) {
            EXPECT_LE(std::abs(double(LengthOf(other)) - LengthOf(runs)), kJiffyMs)
                << LengthOf(runs) << " ms, rebuilt " << LengthOf(other) << " ms";
        }
    }
}

struct ThemeCase
{
    const char* name;
    std::map<std::string, std::vector<Picture>> cursors; // X name -> images in table order
};

const std::vector<ThemeCase>& Cases()
{
    static const std::vector<ThemeCase> cases = {
        // Busy arrows wider than their nominal size beside a square one, and a spinner whose
        // frames trim a column now and then.
        {"sides differ within one nominal size",
         {{"left_ptr_watch", {{48, 96, 64, 2, 3, 500}, {48, 64, 64, 2, 3, 500}}},
          {"watch",
           {{32, 33, 49, 16, 24, 70}, {32, 32, 49, 15, 24, 80}, {32, 33, 49, 16, 24, 90}}}}},
        // Nominal sizes below and above the pictures' sides, stored largest first.
        {"nominal sizes that are not the sides",
         {{"left_ptr", {{48, 64, 64, 8, 8, 50}, {24, 32, 32, 4, 4, 50}, {36, 48, 48, 6, 6, 50}}},
          {"hand2", {{24, 23, 23, 9, 1, 50}, {48, 45, 45, 18, 2, 50}, {72, 68, 68, 27, 3, 50}}},
          {"xterm", {{12, 16, 16, 7, 7, 50}}}}},
        // Every size animated, with a hotspot that moves from frame to frame.
        {"several sizes, animated",
         {{"watch",
           {{24, 24, 24, 1, 1, 35},
            {24, 24, 24, 2, 1, 50},
            {24, 24, 24, 3, 2, 65},
            {24, 24, 24, 4, 3, 100},
            {32, 32, 32, 1, 1, 35},
            {32, 32, 32, 3, 1, 50},
            {32, 32, 32, 4, 3, 65},
            {32, 32, 32, 5, 4, 100},
            {48, 48, 48, 2, 2, 35},
            {48, 48, 48, 4, 2, 50},
            {48, 48, 48, 6, 4, 65},
            {48, 48, 48, 8, 6, 100}}}}},
        // Frames shorter than a jiffy, as smooth spinners have: the loop keeps its length.
        {"frames shorter than a jiffy",
         {{"watch",
           {{24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13},
            {24, 24, 24, 1, 1, 13}}}}},
        // Sizes that split one loop into different frames.
        {"frame counts differ per size",
         {{"left_ptr_watch",
           {{24, 24, 24, 0, 0, 100},
            {24, 24, 24, 0, 0, 100},
            {48, 48, 48, 0, 0, 60},
            {48, 48, 48, 1, 1, 70},
            {48, 48, 48, 2, 2, 70}}}}},
    };
    return cases;
}

void PrintTo(const ThemeCase& theme, std::ostream* out)
{
    *out << theme.name;
}

class ThemeRoundTrip : public testing::TestWithParam<ThemeCase>
{
};

TEST_P(ThemeRoundTrip, GivesBackEverySizeHotspotPixelAndLength)
{
    const ThemeCase& theme = GetParam();
    TemporaryFolder dir;
    const fs::path source = dir / "icons/Odd";
    fs::create_directories(source / "cursors");
    WriteText((source / "index.theme").string(), "[Icon Theme]\nName=Odd\n");
    for (const auto& [name, pictures] : theme.cursors)
        WriteText((source / "cursors" / name).string(), XcursorBytes(pictures));

    const CliResult exported =
        RunCli({"theme", "export-windows", source.string(), (dir / "windows").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err.find("warning"), std::string::npos) << exported.err;
    for (const auto& entry : fs::directory_iterator(dir / "windows")) {
        if (entry.path().extension() == ".inf")
            continue;
        const CliResult info = RunCli({"info", entry.path().string()});
        EXPECT_EQ(info.exitCode, 0) << entry.path() << ": " << info.err;
        if (info.exitCode == 0) {
            EXPECT_TRUE(JsonOf(info)["warnings"].empty()) << entry.path() << ": " << info.out;
        }
    }

    const CliResult built =
        RunCli({"theme", "build", (dir / "windows").string(), (dir / "icons/Back").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    for (const auto& [name, pictures] : theme.cursors)
        ExpectSameCursor((source / "cursors" / name).string(),
                         (dir / "icons/Back/cursors" / name).string());
}

INSTANTIATE_TEST_SUITE_P(XcursorFiles, ThemeRoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ThemeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// A cursor that cannot be read costs the theme that one role, said as a warning that names it.
TEST(CliTheme, ExportSkipsAnUnreadableCursorAndNamesIt)
{
    TemporaryFolder dir;
    const fs::path source = dir / "icons/Half";
    fs::create_directories(source / "cursors");
    WriteText((source / "index.theme").string(), "[Icon Theme]\nName=Half\n");
    WriteText((source / "cursors/left_ptr").string(), XcursorBytes({{24, 24, 24, 1, 1, 50}}));
    std::string cut = XcursorBytes({{24, 24, 24, 1, 1, 50}, {24, 24, 24, 1, 1, 50}});
    cut.resize(cut.size() / 2);
    WriteText((source / "cursors/watch").string(), cut);

    const CliResult exported =
        RunCli({"theme", "export-windows", source.string(), (dir / "windows").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.err.find("warning"), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("watch"), std::string::npos) << exported.err;
    EXPECT_TRUE(fs::exists(dir / "windows/pointer.cur"));
    EXPECT_FALSE(fs::exists(dir / "windows/busy.ani") || fs::exists(dir / "windows/busy.cur"));
    const auto inf = Slurp((dir / "windows/install.inf").string());
    EXPECT_EQ(std::string(inf.begin(), inf.end()).find("busy"), std::string::npos);
}

} // namespace
} // namespace quillaby::test
