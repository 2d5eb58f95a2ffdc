// Hostile folders given to the theme commands: files that are not files, files far larger than
// any real one, names that would add lines, and links that lead out of the output folder.
#include "export/cursor_theme.h"
#include "theme_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// Names the theme Mine, the folder name that the FIFO case below prepares under home/.icons.
const char* const kOurIndex =
    "[Icon Theme]\nName=Mine\nComment=Cursor theme built by Quillaby 2 from Windows cursors\n";

// Every input is refused quickly with a message saying why, and nothing is written anywhere.
TEST(ThemeHostileInput, ReadsThemeFilesOnlyAsSmallRegularFiles)
{
    // Picks which of the three entry points a case calls inside the worker.
    enum class Command
    {
        Build,
        Install,
        ExportWindows
    };
    struct Case
    {
        const char* name;
        Command command;
        // Builds the case's hostile input under the test folder before the command runs.
        std::function<void(const test::TemporaryFolder&, const fs::path& watched)> make;
        // A piece that the thrown Error's message must contain; when nothing throws, the message
        // stays empty, never contains it, and the check fails.
        const char* error;
    };
    // Gives Build cases a scheme of one cursor, so the file each case adds is the only odd thing
    // in the input.
    const auto scheme = [](const test::TemporaryFolder& f) {
        test::WriteCursor(f.File("in/arrow.cur"));
    };
    // Gives Install and ExportWindows cases an empty cursors folder as their theme input.
    const auto theme = [](const test::TemporaryFolder& f) {
        fs::create_directories(f.File("in/cursors"));
    };
    const Case cases[] = {
        {"install.inf is a FIFO", Command::Build,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             scheme(f);
             // Opening a FIFO for reading waits for a writer; if the command hangs,
             // FinishesQuickly opens the FIFO for writing, so the case fails instead of blocking
             // forever.
             test::MakeFifo(f.File("in/install.inf"));
         },
         "install.inf\" is a FIFO, not an install file"},
        {"install.inf links to /dev/zero", Command::Build,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             scheme(f);
             // Through the link the file never ends, and the expected message calls it a device,
             // so the check must judge the file the link leads to.
             fs::create_symlink("/dev/zero", f.File("in/install.inf"));
         },
         "install.inf\" is a device, not an install file"},
        {"a 1 GB install.inf", Command::Build,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             scheme(f);
             // 1 << 30 bytes, 1024 times the 1048576-byte limit, with no data stored: only the
             // size can give it away.
             test::MakeSparse(f.File("in/install.inf"), off_t{1} << 30);
         },
         "install.inf\" is larger than the 1048576 bytes an install file may hold"},
        {"a name with a line break", Command::Build,
         [&](const test::TemporaryFolder& f, const fs::path&) { scheme(f); },
         "\"x\\nInherits=evil\" cannot be the name of a cursor theme: it holds a control"},
        {"index.theme is a FIFO (install)", Command::Install,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             theme(f);
             test::MakeFifo(f.File("in/index.theme"));
         },
         "index.theme\" is a FIFO, not an index.theme"},
        {"index.theme links to /dev/zero (install)", Command::Install,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             theme(f);
             fs::create_symlink("/dev/zero", f.File("in/index.theme"));
         },
         "index.theme\" is a device, not an index.theme"},
        {"a 1 GB index.theme (install)", Command::Install,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             theme(f);
             test::MakeSparse(f.File("in/index.theme"), off_t{1} << 30);
         },
         "is larger than the 1048576 bytes an index.theme may hold"},
        {"the installed theme's index.theme is a FIFO", Command::Install,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             theme(f);
             // The input index is ordinary; the FIFO waits at the installed theme's index.theme,
             // and the expected error shows install reaching it there.
             test::WriteText(f.File("in/index.theme"), kOurIndex);
             fs::create_directories(f.File("home/.icons/Mine"));
             test::MakeFifo(f.File("home/.icons/Mine/index.theme"));
         },
         "index.theme\" is a FIFO"},
        {"index.theme is a FIFO (export)", Command::ExportWindows,
         [&](const test::TemporaryFolder& f, const fs::path&) {
             theme(f);
             test::MakeFifo(f.File("in/index.theme"));
         },
         "index.theme\" is a FIFO, not an index.theme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        // It is created before the input, so any write outside the test folder shows in its
        // snapshot.
        const test::WatchedFolder watched(folder);
        c.make(folder, watched.path);
        std::string error;
        // All three FIFO paths are passed on; a path that is missing makes open fail and is
        // skipped.
        test::FinishesQuickly(
            [&] {
                try {
                    if (c.command == Command::Build) {
                        ThemeBuildOptions options;
                        // Only the line-break case has "name" in its title, so it is the only case
                        // given this theme name.
                        if (std::string(c.name).find("name") != std::string::npos)
                            options.name = "x\nInherits=evil";
                        BuildCursorTheme(folder.File("in"), folder.File("out"), options);
                    } else if (c.command == Command::Install) {
                        InstallCursorTheme(folder.File("in"), folder.File("home"));
                    } else {
                        ExportThemeToWindows(folder.File("in"), folder.File("out"), {});
                    }
                }
                catch (const Error& e) {
                    error = e.what();
                }
            },
            {folder.File("in/install.inf"), folder.File("in/index.theme"),
             folder.File("home/.icons/Mine/index.theme")});
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Refused input must leave no output folder, no installed cursors and the watched folder
        // as it was.
        EXPECT_FALSE(fs::exists(folder.File("out")));
        EXPECT_FALSE(fs::exists(folder.File("home/.icons/Mine/cursors")));
        EXPECT_TRUE(watched.Untouched());
    }
}

// A link already in the output folder, wherever it leads, is replaced by the file written under
// its name; what it pointed to stays as it was and nothing is created beside it.
TEST(ThemeHostileInput, WritesNoFileThroughALinkInTheOutputFolder)
{
    struct Case
    {
        const char* name;
        bool build;                     // else export-windows
        std::vector<const char*> links; // in the output folder, each to its own file or none
        std::vector<const char*> files; // what must be regular files afterwards
    };
    // In the first case cursors/default is linked but not listed in files, because the build makes
    // it a link to left_ptr, which is checked below.
    const Case cases[] = {
        {"theme files and cursors",
         true,
         {"index.theme", "cursor.theme", "cursors/left_ptr", "cursors/watch", "cursors/default"},
         {"index.theme", "cursor.theme", "cursors/left_ptr", "cursors/watch"}},
        {"the cursors folder", true, {"cursors"}, {"cursors/left_ptr"}},
        {"install.inf and cursors",
         false,
         {"install.inf", "pointer.cur", "busy.ani"},
         {"install.inf", "pointer.cur", "busy.ani"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        test::WatchedFolder watched(folder);
        test::WriteCursor(folder.File("scheme/arrow.cur"));
        test::WriteAnimatedCursor(folder.File("scheme/busy.ani"));
        // Export cases need a built theme as input, made first from the same scheme.
        if (!c.build)
            BuildCursorTheme(folder.File("scheme"), folder.File("theme"), {});
        const fs::path out = folder.File("out");
        // The cursors folder lets links be made inside it; in the second case the remove below
        // deletes it while it is still empty, and a link takes its name.
        fs::create_directories(out / "cursors");
        int n = 0;
        for (const char* link : c.links) {
            fs::remove(out / link);
            // Half of them lead to a file that exists, half to one that would be created.
            const fs::path target = watched.path / ("target" + std::to_string(n));
            if (std::string(link) == "cursors") {
                fs::create_directories(target);
                // Each target is recorded in the expected snapshot, so Untouched fails if a file
                // appears at an absent target or an existing one changes.
                watched.before[target.filename().string()] = "<folder>";
            } else if (n % 2 == 0) {
                test::WriteText(target.string(), "outside");
                watched.before[target.filename().string()] = "outside";
            }
            ++n;
            // The link points to the path given first, the target in the watched folder.
            fs::create_symlink(target, out / link);
        }
        if (c.build)
            BuildCursorTheme(folder.File("scheme"), out.string(), {});
        else
            ExportThemeToWindows(folder.File("theme"), out.string(), {});
        EXPECT_TRUE(watched.Untouched());
        for (const char* file : c.files)
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / file))) << file;
        if (c.build) {
            // The build writes default as a link to the name left_ptr, relative to the cursors
            // folder.
            EXPECT_EQ(fs::read_symlink(out / "cursors/default"), "left_ptr");
            // libXcursor follows that link, so this also checks that the cursor it leads to loads.
            test::ExpectXcursorLoads((out / "cursors/default").string());
        }
    }
}

} // namespace
} // namespace quillaby
