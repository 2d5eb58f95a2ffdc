#include "app/theme_project.h"

#include "document/ani_cursor.h"
#include "export/theme_fixtures.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"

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

} // namespace
} // namespace quillaby
