/*
 * Runs the theme subcommands on files made in a TemporaryFolder: build turns a folder or packed
 * archive of .cur files with an install file into an X cursor theme, and install, export-windows,
 * apply and uninstall then work under a private HOME. The second test steers the program through
 * environment variables and a gsettings shell script on PATH. That script logs its arguments and
 * exits with GSETTINGS_EXIT, so settings files and logged calls can be compared as exact text.
 * Both tests check the stderr messages users read and that refused calls leave existing files as
 * they were.
 */
#include "cli_runner.h"
#include "export/theme_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillaby::test {
namespace {

// What the user reads: which install file spoke when it was not install.inf, and why a role the
// install file names has no cursor.
TEST(CliTheme, BuildNamesTheInstallFileItReadAndWhyARoleIsMissing)
{
    TemporaryFolder dir;
    WriteCursor((dir / "base/pointer.cur").string());
    std::filesystem::create_directories(dir / "dark");
    // The install file has a non-default name, and its pointer entry uses backslashes and a path
    // relative to the dark folder; gone.cur does not exist.
    WriteText((dir / "dark/.Install.inf").string(),
              "[Strings]\npointer = \"..\\base\\pointer.cur\"\nlink = \"gone.cur\"\n");
    const CliResult built =
        RunCli({"theme", "build", (dir / "dark").string(), (dir / "icons/Dark").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.err.find("Roles named by \".Install.inf\"."), std::string::npos) << built.err;
    // The link entry is reported under the role Hand, giving the name used in the install file and
    // the reason it is missing.
    EXPECT_NE(built.err.find("no cursor for Hand: .Install.inf names \"gone.cur\", which is not "
                             "there\n"),
              std::string::npos)
        << built.err;
    // Only pointer resolves, so one of 17 roles is built, and its cursor is expected as left_ptr.
    EXPECT_NE(built.err.find("with 1 of 17 roles"), std::string::npos) << built.err;
    ExpectXcursorLoads((dir / "icons/Dark/cursors/left_ptr").string());

    // A name holding a newline followed by Name=b is refused, shown with the newline escaped, and
    // the output folder is not created.
    const CliResult named = RunCli({"theme", "build", (dir / "dark").string(),
                                    (dir / "icons/Other").string(), "--name", "a\nName=b"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_NE(named.err.find("\"a\\nName=b\" cannot be the name of a cursor theme"),
              std::string::npos)
        << named.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "icons/Other"));
}

std::string Text(const std::filesystem::path& path)
{
    // Reads the whole file through Slurp so that settings files can be compared byte for byte,
    // line ends included.
    const auto bytes = Slurp(path.string());
    return std::string(bytes.begin(), bytes.end());
}

// Applying and removing touch only the user's own settings: a private HOME, and a gsettings on
// the PATH that notes how it was called.
TEST(CliTheme, ApplyAndUninstallWorkOnTheUsersOwnSettings)
{
    namespace fs = std::filesystem;
    TemporaryFolder dir;
    const fs::path home = dir / "home";
    WriteCursor((dir / "scheme/arrow.cur").string());
    fs::create_directories(dir / "bin");
    // The fake gsettings appends its arguments as one line to gsettings.log and exits with
    // GSETTINGS_EXIT, or 0 when that is unset.
    WriteText((dir / "bin/gsettings").string(), "#!/bin/sh\necho \"$*\" >> '" +
                                                    (dir / "gsettings.log").string() +
                                                    "'\nexit ${GSETTINGS_EXIT:-0}\n");
    // owner_all includes the execute bit, without which the script could not be run from PATH.
    fs::permissions(dir / "bin/gsettings", fs::perms::owner_all);
    fs::create_directories(home / ".icons/default");
    fs::create_directories(home / ".config");
    // The existing settings hold keys and a section outside the cursor settings, which apply is
    // expected to keep.
    WriteText((home / ".icons/default/index.theme").string(),
              "[Icon Theme]\nName=Default\nInherits=Adwaita\nExtra=kept\n");
    WriteText((home / ".config/kcminputrc").string(),
              "[Mouse]\ncursorTheme=breeze_cursors\nXLibInputAccel=true\n[Keyboard]\nNumLock=0\n");
    const std::vector<std::string> env = {
        "HOME=" + home.string(),
        "PATH=" + (dir / "bin").string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(),
        "XDG_DATA_HOME=" + (home / ".local/share").string(),
        "XDG_DATA_DIRS=" + (dir / "none").string(),
        "XDG_CURRENT_DESKTOP=",
    };
    // The shared entries come first and the case's own entries follow, all passed as RunCli's
    // third option; the bare case below expects its own HOME, XDG_CONFIG_HOME and PATH to take
    // effect.
    const auto run = [&](std::vector<std::string> args, std::vector<std::string> more = {}) {
        more.insert(more.begin(), env.begin(), env.end());
        return RunCli(args, {{}, {}, more});
    };
    // Schemes and themes arrive packed as often as not.
    const auto pack = [&](const char* folder, const char* archive) {
        // -C makes the archive entries start with the folder's own name, such as scheme/arrow.cur.
        const std::string command = "tar -C '" + dir.Path().string() + "' -czf '" +
                                    (dir / archive).string() + "' " + folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    pack("scheme", "scheme.tar.gz");
    const CliResult built =
        RunCli({"theme", "build", (dir / "scheme.tar.gz").string(), (dir / "Kiwi").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    pack("Kiwi", "Kiwi.tgz");
    // -q is expected to silence stderr completely, and cursors/default is expected to be a
    // symlink.
    const CliResult installed = run({"-q", "theme", "install", (dir / "Kiwi.tgz").string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(installed.err, "");
    EXPECT_TRUE(fs::is_symlink(home / ".icons/Kiwi/cursors/default"));
    const CliResult exported = run(
        {"-q", "theme", "export-windows", (dir / "Kiwi.tgz").string(), (dir / "back").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_TRUE(fs::exists(dir / "back/pointer.cur"));

    const CliResult applied = run({"theme", "apply", "Kiwi", "--size", "48"});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    // apply changes only Inherits in index.theme; in kcminputrc it changes cursorTheme and adds
    // cursorSize at the end of the Mouse section, before Keyboard.
    EXPECT_EQ(Text(home / ".icons/default/index.theme"),
              "[Icon Theme]\nName=Default\nInherits=Kiwi\nExtra=kept\n");
    EXPECT_EQ(Text(home / ".config/kcminputrc"),
              "[Mouse]\ncursorTheme=Kiwi\nXLibInputAccel=true\ncursorSize=48\n[Keyboard]\n"
              "NumLock=0\n");
    EXPECT_EQ(Text(dir / "gsettings.log"), "set org.gnome.desktop.interface cursor-theme Kiwi\n"
                                           "set org.gnome.desktop.interface cursor-size 48\n");

    // Without gsettings, KDE or an earlier choice, only the X default is written.
    const fs::path bare = dir / "bare";
    fs::create_directories(bare / ".icons");
    fs::copy(home / ".icons/Kiwi", bare / ".icons/Kiwi", fs::copy_options::recursive);
    // PATH points at a missing folder, so no gsettings can be found, and the bare HOME has no
    // .config; apply must not create one.
    const CliResult plain =
        run({"theme", "apply", "Kiwi", "--size", "32"},
            {"HOME=" + bare.string(), "XDG_CONFIG_HOME=" + (bare / ".config").string(),
             "PATH=" + (dir / "none").string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(Text(bare / ".icons/default/index.theme").find("\nInherits=Kiwi\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(bare / ".config"));
    EXPECT_NE(plain.err.find("Kiwi: warning: neither GNOME's nor KDE's settings"),
              std::string::npos)
        << plain.err;
    // No "at size" text is expected, only the warning that neither desktop's settings could be
    // set.
    EXPECT_EQ(plain.err.find("at size"), std::string::npos) << plain.err;

    // A failure anywhere is reported as one; a theme not ours is never removed.
    fs::create_directories(home / ".icons/Other/cursors");
    WriteText((home / ".icons/Other/index.theme").string(), "[Icon Theme]\nName=Other\n");
    // Other is a theme made by hand and Linked a symlink to Kiwi; neither was installed by the
    // program, and both must survive the refusals.
    fs::create_directory_symlink(home / ".icons/Kiwi", home / ".icons/Linked");
    const struct
    {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* error;
    } refusals[] = {
        {{"theme", "apply", "Missing"}, {}, "There is no cursor theme \"Missing\""},
        {{"theme", "apply", "Kiwi"},
         {"GSETTINGS_EXIT=3"},
         "could not set the desktop's "
         "cursor-theme (it ended with exit "
         "status 3)"},
        {{"theme", "apply", "default"}, {}, "not a theme to apply"},
        {{"theme", "apply", "Kiwi", "--size", "0"}, {}, "--size"},
        {{"theme", "uninstall", "Other"}, {}, "was not installed by this program"},
        {{"theme", "uninstall", "Linked"}, {}, "was not installed by this program"},
        {{"theme", "uninstall", "Gone"}, {}, "No theme \"Gone\" is installed"},
        {{"theme", "uninstall", "../home"}, {}, "cannot be the name of a cursor theme"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.args.back());
        const CliResult result = run(r.args, r.env);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(r.error), std::string::npos) << result.err;
    }
    // Both survive the refused uninstall calls.
    EXPECT_TRUE(fs::exists(home / ".icons/Other/index.theme"));
    EXPECT_TRUE(fs::is_symlink(home / ".icons/Linked"));

    const CliResult removed = run({"theme", "uninstall", "Kiwi"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    // apply left Kiwi named in the settings, so removing it warns but still succeeds.
    EXPECT_NE(removed.err.find("warning: It is still named in"), std::string::npos) << removed.err;
    EXPECT_FALSE(fs::exists(home / ".icons/Kiwi"));
    // default, Other and the now dangling Linked symlink remain: three entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / ".icons"), fs::directory_iterator()), 3);
}

} // namespace
} // namespace quillaby::test
