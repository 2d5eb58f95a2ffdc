#include "export/cursor_theme.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

std::size_t Role(const char* registryName)
{
    const auto& roles = CursorRoles();
    for (std::size_t i = 0; i < roles.size(); ++i)
        if (std::string(roles[i].registryName) == registryName)
            return i;
    return roles.size();
}

TEST(CursorRoles, EveryXNameBelongsToOneRole)
{
    std::set<std::string> seen;
    for (const CursorRole& role : CursorRoles())
        for (const char* name : role.xNames)
            EXPECT_TRUE(seen.insert(name).second) << name << " is in two roles";
    EXPECT_EQ(CursorRoles().size(), 15u);
    EXPECT_STREQ(CursorRoles().front().xNames.front(), "left_ptr");
}

TEST(CursorTheme, FindsRolesByInstallInfOrByFileNames)
{
    struct Case
    {
        const char* name;
        const char* inf; // nullptr: no install.inf
        std::vector<std::pair<const char*, const char*>> expected;
    };
    const Case cases[] = {
        {"scheme line",
         "[Scheme.Reg]\r\nHKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",0x00020000,"
         "\"%10%\\%CUR_DIR%\\%pointer%,%10%\\%CUR_DIR%\\%help%,,%10%\\%CUR_DIR%\\%busy%\"\r\n"
         "[Strings]\r\nCUR_DIR = \"Cursors\\T\"\r\npointer = \"Normal.cur\"\r\n"
         "help = \"Q.cur\"\r\nbusy = \"spin.ANI\"\r\n",
         {{"Arrow", "Normal.cur"}, {"Help", "Q.cur"}, {"Wait", "spin.ANI"}}},
        {"registry lines",
         "[Wreg]\nHKCU,\"Control Panel\\Cursors\",Arrow,0x00020000,\"%10%\\%CUR_DIR%\\%a%\"\n"
         "HKCU,\"Control Panel\\Cursors\",Hand,0x00020000,\"%10%\\%CUR_DIR%\\%h%\"\n"
         "[Strings]\na=\"Normal.cur\"\nh = \"spin.ani\"\n",
         {{"Arrow", "Normal.cur"}, {"Hand", "spin.ANI"}}},
        {"strings only, hand is the pen",
         "[Strings]\npointer = \"normal.cur\"\nhand = \"q.cur\"\n",
         {{"Arrow", "Normal.cur"}, {"NWPen", "Q.cur"}, {"Hand", ""}}},
        {"file names", nullptr, {{"Arrow", "Normal.cur"}, {"Wait", ""}, {"Hand", "link_m.cur"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        for (const char* file : {"Normal.cur", "Q.cur", "spin.ANI", "link_m.cur"})
            test::WriteText(folder.File(file), "x");
        if (c.inf)
            test::WriteText(folder.File("Install.inf"), c.inf);
        const std::vector<std::string> files = FindRoleFiles(folder.Path().string());
        for (const auto& [role, file] : c.expected) {
            const std::string& found = files[Role(role)];
            EXPECT_EQ(found.empty() ? "" : fs::path(found).filename().string(), file) << role;
        }
    }
}

TEST(CursorTheme, RefusesAFolderWithoutCursorsAndNamesThatLeaveTheFolder)
{
    test::TemporaryFolder folder;
    test::WriteText(folder.File("readme.txt"), "x");
    EXPECT_THROW(BuildCursorTheme(folder.Path().string(), folder.File("out"), {}), Error);
    EXPECT_FALSE(fs::exists(folder.File("out")));

    fs::create_directories(folder.File("theme/cursors"));
    test::WriteText(folder.File("theme/index.theme"), "[Icon Theme]\nName=../../escape\n");
    EXPECT_THROW(InstallCursorTheme(folder.File("theme"), folder.File("home")), Error);
    EXPECT_FALSE(fs::exists(folder.File("home")));
}

TEST(CursorTheme, InstallReplacesOnlyAThemeItBuilt)
{
    test::TemporaryFolder folder;
    fs::create_directories(folder.File("theme/cursors"));
    test::WriteText(folder.File("theme/index.theme"),
                    "[Icon Theme]\nName=default\nComment=Cursor theme built by Quillaby 2 from "
                    "Windows cursors\n");
    // The user's own ~/.icons/default (the desktop's cursor choice) is not ours to replace.
    fs::create_directories(folder.File("home/.icons/default"));
    test::WriteText(folder.File("home/.icons/default/index.theme"),
                    "[Icon Theme]\nInherits=Adwaita\n");
    EXPECT_THROW(InstallCursorTheme(folder.File("theme"), folder.File("home")), Error);
    EXPECT_TRUE(fs::exists(folder.File("home/.icons/default/index.theme")));

    // A theme installed here before is replaced whole, and installing it over itself is refused.
    fs::remove_all(folder.File("home/.icons/default"));
    InstallCursorTheme(folder.File("theme"), folder.File("home"));
    test::WriteText(folder.File("home/.icons/default/stale"), "x");
    InstallCursorTheme(folder.File("theme"), folder.File("home"));
    EXPECT_FALSE(fs::exists(folder.File("home/.icons/default/stale")));
    EXPECT_TRUE(fs::exists(folder.File("home/.icons/default/cursors")));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.File("home/.icons")), fs::directory_iterator()),
        1);
    EXPECT_THROW(InstallCursorTheme(folder.File("home/.icons/default/cursors/.."),
                                    folder.File("home/.icons/default")),
                 Error);
}

} // namespace
} // namespace quillaby
