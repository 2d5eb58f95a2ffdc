// Small X cursor files of odd shapes through a Windows export and a rebuilt theme: every
// nominal size, image side, hotspot and pixel comes back.
#include "export/cursor_theme.h"
#include "export/xcursor_writer.h"
#include "import/xcursor_file.h"
#include "platform/stream.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

struct Picture
{
    std::uint32_t nominal;
    int width, height, hotspotX, hotspotY;
    std::uint32_t delay;
    int shade;
};

// Opaque, transparent and half-transparent pixels whose premultiplied values survive
// unpremultiplying exactly, each picture told apart by its shade.
XcursorImage ImageOf(const Picture& p)
{
    XcursorImage image{p.nominal, p.width, p.height, p.hotspotX, p.hotspotY, p.delay, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            image.pixels.push_back((x + y) % 3 == 0 ? 0u
                                   : x == y         ? 0x80404040u
                                                    : 0xFF000000u | std::uint32_t(p.shade) << 16 |
                                                  std::uint32_t(x) << 8 | std::uint32_t(y));
    return image;
}

struct Case
{
    const char* name;
    std::vector<Picture> pictures; // in table order
    // For each nominal size, which of its pictures each step shows (in its table order).
    std::map<std::uint32_t, std::vector<int>> steps;
};

std::map<std::uint32_t, std::vector<XcursorImage>> BySize(const XcursorFile& file)
{
    std::map<std::uint32_t, std::vector<XcursorImage>> sizes;
    for (const XcursorImage& image : file.images)
        sizes[image.nominalSize].push_back(image);
    return sizes;
}

std::uint32_t Length(const std::vector<XcursorImage>& images)
{
    std::uint32_t total = 0;
    for (const XcursorImage& image : images)
        total += image.delay;
    return total;
}

TEST(ThemeSizes, XcursorFilesComeBackThroughWindowsCursorsWithEverySize)
{
    const std::vector<Case> cases = {
        // Breeze-like: each nominal size drawn on a larger square.
        {"several sizes",
         {{24, 32, 32, 4, 5, 50, 1}, {36, 48, 48, 6, 7, 50, 2}, {48, 64, 64, 8, 10, 50, 3}},
         {{24, {0}}, {36, {0}}, {48, {0}}}},
        // redglass-like: one frame of each size is wider than the other.
        {"odd image sizes",
         {{24, 48, 32, 4, 4, 500, 1},
          {24, 32, 32, 4, 4, 500, 2},
          {48, 96, 64, 8, 8, 500, 3},
          {48, 64, 64, 8, 8, 500, 4}},
         {{24, {0, 1}}, {48, {0, 1}}}},
        {"animated",
         {{24, 23, 23, 1, 2, 70, 1},
          {24, 23, 23, 1, 2, 90, 2},
          {24, 23, 23, 3, 2, 110, 3},
          {32, 30, 30, 2, 3, 70, 4},
          {32, 30, 30, 2, 3, 90, 5},
          {32, 30, 30, 4, 3, 110, 6}},
         {{24, {0, 1, 2}}, {32, {0, 1, 2}}}},
        // The steps follow the size with the most images; the other shows what it shows at
        // the middle of each step.
        {"differing frame counts",
         {{48, 48, 48, 0, 0, 200, 1},
          {48, 48, 48, 0, 0, 200, 2},
          {24, 24, 24, 0, 0, 100, 3},
          {24, 24, 24, 0, 0, 100, 4},
          {24, 24, 24, 0, 0, 100, 5},
          {24, 24, 24, 0, 0, 100, 6}},
         {{24, {0, 1, 2, 3}}, {48, {0, 0, 1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        XcursorFile source;
        for (const Picture& p : c.pictures)
            source.images.push_back(ImageOf(p));
        fs::create_directories(folder.File("in/cursors"));
        {
            FileStream out(folder.File("in/cursors/left_ptr"), FileMode::Create);
            WriteXcursor(source, out);
        }
        const auto bySize = BySize(source);

        // Each frame holds one image a nominal size, in the order the file first names them.
        const auto document = ReadXcursorDocument(folder.File("in/cursors/left_ptr"));
        for (int step = 0; step < document->StepCount(); ++step) {
            const TKExIcon& frame = document->StepFrame(step);
            ASSERT_EQ(frame.ImageCount(), static_cast<int>(c.steps.size()));
            EXPECT_EQ(frame.NominalSizeOf(0), c.pictures.front().nominal);
        }

        std::vector<std::string> warnings;
        ASSERT_EQ(ExportThemeToWindows(folder.File("in"), folder.File("win"), &warnings), 1);
        EXPECT_TRUE(warnings.empty());
        BuildCursorTheme(folder.File("win"), folder.File("out"), {});
        const XcursorFile back = ReadXcursorFile(folder.File("out/cursors/left_ptr"));
        const auto backBySize = BySize(back);
        ASSERT_EQ(backBySize.size(), c.steps.size());
        for (const auto& [nominal, shown] : c.steps) {
            SCOPED_TRACE(nominal);
            ASSERT_EQ(backBySize.count(nominal), 1u);
            const std::vector<XcursorImage>& images = backBySize.at(nominal);
            ASSERT_EQ(images.size(), shown.size());
            for (std::size_t step = 0; step < shown.size(); ++step) {
                const XcursorImage& want = bySize.at(nominal)[std::size_t(shown[step])];
                EXPECT_EQ(images[step].width, want.width) << step;
                EXPECT_EQ(images[step].height, want.height) << step;
                EXPECT_EQ(images[step].hotspotX, want.hotspotX) << step;
                EXPECT_EQ(images[step].hotspotY, want.hotspotY) << step;
                EXPECT_EQ(images[step].pixels, want.pixels) << step;
            }
            // Jiffies in between: an animation keeps its length within one.
            const std::uint32_t length = Length(bySize.at(nominal));
            if (shown.size() > 1)
                EXPECT_LE(std::max(Length(images), length) - std::min(Length(images), length), 17u);
        }
    }
}

// A cursor that cannot be read is named and passed over; the rest of the theme is written.
TEST(ThemeSizes, AnUnreadableCursorIsPassedOverWithAWarning)
{
    test::TemporaryFolder folder;
    fs::create_directories(folder.File("in/cursors"));
    {
        XcursorFile good;
        good.images.push_back(ImageOf({24, 24, 24, 1, 1, 50, 1}));
        FileStream out(folder.File("in/cursors/left_ptr"), FileMode::Create);
        WriteXcursor(good, out);
    }
    {
        FileStream out(folder.File("in/cursors/watch"), FileMode::Create);
        out.WriteBuffer("Xcur\x10\0\0\0", 8);
    }
    fs::create_symlink("watch", folder.File("in/cursors/wait"));
    std::vector<std::string> warnings;
    EXPECT_EQ(ExportThemeToWindows(folder.File("in"), folder.File("win"), &warnings), 1);
    ASSERT_EQ(warnings.size(), 1u); // the link to it is not read again
    EXPECT_EQ(warnings[0].rfind("watch: Error while reading X cursor file", 0), 0u) << warnings[0];
    EXPECT_TRUE(fs::exists(folder.File("win/install.inf")));
}

} // namespace
} // namespace quillaby
