#include "cli_runner.h"
#include "export/theme_fixtures.h"

#include <gtest/gtest.h>

namespace quillaby::test {
namespace {

// What the user reads: which install file spoke when it was not install.inf, and why a role the
// install file names has no cursor.
TEST(CliTheme, BuildNamesTheInstallFileItReadAndWhyARoleIsMissing)
{
    TemporaryFolder dir;
    WriteCursor((dir / "base/pointer.cur").string());
    std::filesystem::create_directories(dir / "dark");
    WriteText((dir / "dark/.Install.inf").string(),
              "[Strings]\npointer = \"..\\base\\pointer.cur\"\nlink = \"gone.cur\"\n");
    const CliResult built =
        RunCli({"theme", "build", (dir / "dark").string(), (dir / "icons/Dark").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.err.find("Roles named by \".Install.inf\"."), std::string::npos) << built.err;
    EXPECT_NE(built.err.find("no cursor for Hand: .Install.inf names \"gone.cur\", which is not "
                             "there\n"),
              std::string::npos)
        << built.err;
    EXPECT_NE(built.err.find("with 1 of 17 roles"), std::string::npos) << built.err;
    ExpectXcursorLoads((dir / "icons/Dark/cursors/left_ptr").string());

    const CliResult named = RunCli({"theme", "build", (dir / "dark").string(),
                                    (dir / "icons/Other").string(), "--name", "a\nName=b"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_NE(named.err.find("\"a\\nName=b\" cannot be the name of a cursor theme"),
              std::string::npos)
        << named.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "icons/Other"));
}

} // namespace
} // namespace quillaby::test
