#include "app/theme_project.h"

#include "document/ani_cursor.h"
#include "export/theme_fixtures.h"
#include "export/xcursor_writer.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

std::size_t Role(const char* registryName)
{
    for (std::size_t i = 0; i < CursorRoles().size(); ++i)
        if (std::string(CursorRoles()[i].registryName) == registryName)
            return i;
    return CursorRoles().size();
}

// The steps of the X cursor a built theme gives the name.
std::size_t Steps(const std::string& path)
{
    const XcursorFile file = ReadXcursorFile(path);
    return XcursorToDocument(file)->StepCount();
}

// The page's whole round: open a scheme, replace roles with a file and with the current
// document, build; the theme holds the replacements, whatever became of the sources since.
TEST(ThemeProject, ReplacedRolesReachTheBuiltTheme)
{
    test::TemporaryFolder dir;
    test::WriteCursor(dir.File("scheme/arrow.cur"));
    test::WriteCursor(dir.File("scheme/link.cur"));
    test::WriteAnimatedCursor(dir.File("other/spinner.ani"));
    test::WriteText(dir.File("other/notes.ani"), "not a cursor");

    ThemeProject project;
    project.Open(dir.File("scheme"));
    EXPECT_EQ(project.Name(), "scheme");
    EXPECT_EQ(fs::path(project.Roles()[Role("Arrow")].source).filename(), "arrow.cur");
    EXPECT_TRUE(project.Roles()[Role("Wait")].file.empty());

    project.Replace(Role("Arrow"), dir.File("other/spinner.ani"));
    const auto document =
        test::DocumentOf(test::SampleFrame(pf32bit), test::SampleFrame(pf32bit, 32, 10, 1),
                         test::SampleFrame(pf32bit, 32, 20, 2));
    project.Replace(Role("Wait"), *document);
    EXPECT_THROW(project.Replace(Role("Hand"), dir.File("other/notes.ani")), Error);
    EXPECT_FALSE(project.Roles()[Role("Hand")].replaced);
    EXPECT_TRUE(project.Roles()[Role("Arrow")].replaced && project.Roles()[Role("Wait")].replaced);
    fs::remove_all(dir / "scheme");
    fs::remove_all(dir / "other");

    const ThemeBuildReport report = project.Build(dir.File("icons/Kiwi"), {});
    EXPECT_EQ(report.name, "Kiwi");
    EXPECT_EQ(Steps(dir.File("icons/Kiwi/cursors/left_ptr")), 2u);
    EXPECT_EQ(Steps(dir.File("icons/Kiwi/cursors/watch")), 3u);
    EXPECT_EQ(Steps(dir.File("icons/Kiwi/cursors/hand2")), 1u);

    // The built theme opens again as a project, and installs under the user's folder.
    ThemeProject again;
    again.Open(dir.File("icons/Kiwi"));
    EXPECT_EQ(again.Name(), "Kiwi");
    EXPECT_FALSE(again.Roles()[Role("Wait")].file.empty());
    EXPECT_TRUE(again.Roles()[Role("Help")].file.empty());
    const std::string installed = again.Install(dir.File("home"), {});
    EXPECT_EQ(Steps(installed + "/cursors/watch"), 3u);
    EXPECT_EQ(again.ExportWindows(dir.File("windows")), 3);
    EXPECT_TRUE(fs::exists(dir / "windows/install.inf"));

    // A folder with no cursor leaves the open project as it was.
    fs::create_directories(dir / "empty");
    EXPECT_THROW(again.Open(dir.File("empty")), Error);
    EXPECT_EQ(again.Name(), "Kiwi");
    EXPECT_TRUE(fs::exists(again.Roles()[Role("Wait")].file));
}

// An X theme draws its 24 on 32 pixels: opened as a project and built again, it still does,
// until the role is replaced.
TEST(ThemeProject, AnXThemeKeepsItsNominalSizesThroughTheProject)
{
    test::TemporaryFolder dir;
    fs::create_directories(dir / "icons/Breezy/cursors");
    {
        XcursorFile file;
        file.images.push_back({24, 32, 32, 4, 4, 50, std::vector<std::uint32_t>(32 * 32, ~0u)});
        file.images.push_back({48, 64, 64, 8, 8, 50, std::vector<std::uint32_t>(64 * 64, ~0u)});
        FileStream out(dir.File("icons/Breezy/cursors/left_ptr"), FileMode::Create);
        WriteXcursor(file, out);
    }
    test::WriteText(dir.File("icons/Breezy/index.theme"), "[Icon Theme]\nName=Breezy\n");
    ThemeProject project;
    project.Open(dir.File("icons/Breezy"));
    project.Build(dir.File("icons/Again"), {});
    EXPECT_EQ(XcursorSizes(ReadXcursorFile(dir.File("icons/Again/cursors/left_ptr"))),
              (std::vector<std::uint32_t>{24, 48}));

    test::WriteCursor(dir.File("other.cur"));
    project.Replace(Role("Arrow"), dir.File("other.cur"));
    project.Build(dir.File("icons/Replaced"), {});
    EXPECT_EQ(XcursorSizes(ReadXcursorFile(dir.File("icons/Replaced/cursors/left_ptr"))),
              (std::vector<std::uint32_t>{32}));
}

} // namespace
} // namespace quillaby
