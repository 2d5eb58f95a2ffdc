/*
 * Drives ThemePageModel the way the theme page does: a scheme folder is opened into one row per
 * cursor role, previews are ticked, button states are asked for, and roles are replaced from files
 * or the current document. The build is tested under cancellation at several points and then to
 * completion. Export and apply work are tested against a private home whose gsettings is a script
 * that records its arguments. Each job is got from the model first and run with an optional
 * progress callback; bad options throw when the job is asked for.
 */
#include "app/theme_page.h"

#include "document/ani_cursor.h"
#include "export/theme_fixtures.h"
#include "import/xcursor_file.h"
#include "platform/cancel.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// Index of the role with this registry name in CursorRoles. An unknown name yields the size, one
// past the end.
std::size_t Role(const char* registryName)
{
    for (std::size_t i = 0; i < CursorRoles().size(); ++i)
        if (std::string(CursorRoles()[i].registryName) == registryName)
            return i;
    return CursorRoles().size();
}

// File names in the folder, sorted so comparisons do not depend on directory order.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A scheme of a still arrow and an animated busy cursor, opened for the page.
struct OpenScheme
{
    // Writes a still arrow and a two-step busy cursor into a folder named Kiwi, which becomes the
    // theme name in the caption.
    OpenScheme()
    {
        test::WriteCursor(dir.File("Kiwi/arrow.cur"));
        test::WriteAnimatedCursor(dir.File("Kiwi/busy.ani"));
        page.Adopt(ThemePageModel::OpenTheme(dir.File("Kiwi")));
    }
    test::TemporaryFolder dir;
    ThemePageModel page;
};

TEST(ThemePage, ListsEveryRoleWithItsFileSizesAndPlayingPreview)
{
    OpenScheme scheme;
    ThemePageModel& page = scheme.page;
    ASSERT_EQ(page.Rows().size(), CursorRoles().size());
    // Only arrow.cur and busy.ani match roles. 17 must equal the role count asserted just above.
    EXPECT_EQ(page.Caption(), "Kiwi: 2 of 17 roles have a cursor.");
    const ThemeRoleView& arrow = page.Rows()[Role("Arrow")];
    EXPECT_EQ(arrow.file, "arrow.cur");
    EXPECT_EQ(arrow.sizes, "32x32");
    EXPECT_EQ(arrow.steps, 1);
    EXPECT_EQ(page.Rows()[Role("Wait")].steps, 2);
    EXPECT_EQ(page.Rows()[Role("Help")].file, "(none)");
    EXPECT_TRUE(page.Rows()[Role("Help")].sizes.empty());
    // A role with no cursor has an empty preview player.
    EXPECT_TRUE(page.Player(Role("Help")).Empty());

    // Only the animated role ever asks for a repaint, and it does once its first step is over.
    std::vector<std::size_t> changed;
    // Ticks at most 12 times and stops at the first tick that reports changed rows.
    for (int tick = 0; tick < 12 && changed.empty(); ++tick)
        changed = page.Tick();
    EXPECT_EQ(changed, std::vector<std::size_t>{Role("Wait")});
    EXPECT_EQ(page.Player(Role("Wait")).Step(), 1);

    // What the buttons may do follows the theme, the chosen role and the document.
    const ThemePageActions none = ThemePageModel().Actions(0, true);
    EXPECT_FALSE(none.replace || none.replaceWithDocument || none.write);
    // The second argument says whether a document is open. Without one, only replacing with a
    // document is refused.
    const ThemePageActions noDocument = page.Actions(Role("Help"), false);
    EXPECT_TRUE(noDocument.replace && noDocument.write);
    EXPECT_FALSE(noDocument.replaceWithDocument);
    EXPECT_FALSE(page.Actions(std::nullopt, true).replace);
    // An index one past the last role counts as no role.
    EXPECT_FALSE(page.Actions(CursorRoles().size(), true).replace);
}

TEST(ThemePage, AFileThatIsNoWholeCursorIsRefusedAndChangesNothing)
{
    OpenScheme scheme;
    test::WriteText(scheme.dir.File("notes.cur"), "not a cursor");
    // A .cur header whose image is cut short: it passes a look at its first bytes only.
    test::WriteText(scheme.dir.File("cut.cur"), test::TinyCursorFile().substr(0, 60));
    // missing.ani is never written, so the third case is a file that does not exist.
    for (const char* name : {"notes.cur", "cut.cur", "missing.ani"}) {
        SCOPED_TRACE(name);
        try {
            scheme.page.ReplaceWithFile(Role("Arrow"), scheme.dir.File(name));
            // Reached only when nothing was thrown. The error must name the refused file.
            ADD_FAILURE() << "taken";
        }
        catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // After each refusal the Arrow row keeps its original file and is not marked replaced.
        EXPECT_EQ(scheme.page.Rows()[Role("Arrow")].file, "arrow.cur");
        EXPECT_FALSE(scheme.page.Rows()[Role("Arrow")].replaced);
    }
}

// The page's build into a folder that does not exist yet: cancelled at any role, it leaves no
// folder and nothing beside it; left to finish, the theme holds the replaced roles.
TEST(ThemePage, ABuildAppearsWholeOrNotAtAll)
{
    OpenScheme scheme;
    ThemePageModel& page = scheme.page;
    test::WriteAnimatedCursor(scheme.dir.File("other/spinner.ani"));
    // The replacement comes from outside the scheme folder.
    page.ReplaceWithFile(Role("Arrow"), scheme.dir.File("other/spinner.ani"));
    EXPECT_EQ(page.Rows()[Role("Arrow")].file, "spinner.ani");
    EXPECT_TRUE(page.Rows()[Role("Arrow")].replaced);
    // Three frames give a three-step document for the Help role.
    const auto document =
        test::DocumentOf(test::SampleFrame(pf32bit), test::SampleFrame(pf32bit, 32, 10, 1),
                         test::SampleFrame(pf32bit, 32, 10, 2));
    page.ReplaceWithDocument(Role("Help"), *document, "three.ani");
    EXPECT_EQ(page.Rows()[Role("Help")].file, "three.ani (document)");
    EXPECT_EQ(page.Rows()[Role("Help")].steps, 3);

    // Surrounding spaces are trimmed, so the target is out/Lime.
    page.options.name = " Lime ";
    fs::create_directories(scheme.dir / "out");
    const std::string target = page.OutputFolder(scheme.dir.File("out"));
    EXPECT_EQ(target, scheme.dir.File("out/Lime"));
    // No question is asked while the target does not exist yet.
    EXPECT_FALSE(page.WriteOverQuestion(target));
    // Cancels at three different progress counts. Each time the job throws Cancelled and out stays
    // empty, with no half-built theme and nothing left beside it.
    for (int stop : {1, 9, 16}) {
        SCOPED_TRACE(stop);
        CancelFlag cancel;
        const ProgressFn progress = CancellableProgress(cancel, [&](int done, int) {
            if (done == stop)
                cancel.Request();
        });
        EXPECT_THROW(page.BuildWork(target)(progress), Cancelled);
        EXPECT_TRUE(Names(scheme.dir / "out").empty());
    }

    // A null progress callback runs the build to the end with no reports.
    const ThemeJobResult built = page.BuildWork(target)(nullptr);
    // Arrow, Help and Wait now have cursors: 3 of 17.
    EXPECT_EQ(built.message, "Built cursor theme \"Lime\" in " + target + " with 3 of 17 roles.");
    const auto steps = [&](const char* name) {
        const XcursorFile file = ReadXcursorFile(target + "/cursors/" + name);
        return XcursorToDocument(file)->StepCount();
    };
    // Arrow is written as left_ptr with the spinner's 2 steps, and Wait as watch with busy.ani's
    // 2.
    EXPECT_EQ(steps("left_ptr"), 2);
    EXPECT_EQ(steps("help"), 3);
    EXPECT_EQ(steps("watch"), 2);
    EXPECT_EQ(Names(scheme.dir / "out"), std::vector<std::string>{"Lime"});
    // Once the theme exists, writing over it needs a question that names the folder.
    ASSERT_TRUE(page.WriteOverQuestion(target));
    EXPECT_NE(page.WriteOverQuestion(target)->find(target), std::string::npos);

    // A name that would lead out of the chosen folder is refused before any folder is asked.
    page.options.name = "../Lime";
    // The refusal comes from OutputFolder itself, before any job exists.
    EXPECT_THROW(page.OutputFolder(scheme.dir.File("out")), Error);
}

TEST(ThemePage, ExportAndApplyWriteUnderTheGivenFoldersOnly)
{
    OpenScheme scheme;
    ThemePageModel& page = scheme.page;
    // With no name set, the folder is win/Kiwi, after the opened theme.
    const std::string windows = page.OutputFolder(scheme.dir.File("win"));
    EXPECT_EQ(page.ExportWork(windows)(nullptr).message,
              "Wrote 2 Windows cursors and install.inf of \"Kiwi\" in " + windows + ".");
    EXPECT_TRUE(fs::exists(scheme.dir / "win/Kiwi/install.inf"));

    // A desktop of a private home, with a gsettings that notes its arguments.
    DesktopSettings desktop;
    desktop.home = scheme.dir.File("home");
    desktop.configHome = desktop.home + "/.config";
    desktop.themeFolders = {desktop.home + "/.icons"};
    desktop.path = scheme.dir.File("bin");
    fs::create_directories(scheme.dir / "bin");
    // The fake gsettings appends each call's arguments to a calls file beside it. chmod makes it
    // executable.
    test::WriteText(scheme.dir.File("bin/gsettings"),
                    "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\n");
    ::chmod(scheme.dir.File("bin/gsettings").c_str(), 0755);
    // Size asked of apply, checked in the two calls recorded below.
    page.options.applySize = 48;
    const ThemeJobResult applied = page.ApplyWork(desktop)(nullptr);
    EXPECT_EQ(applied.message, "Installed cursor theme \"Kiwi\" in " + desktop.home +
                                   "/.icons/Kiwi. Applied it at size 48 in " + desktop.home +
                                   "/.icons/default/index.theme, GNOME's settings.");
    EXPECT_TRUE(fs::exists(desktop.home + "/.icons/Kiwi/cursors/left_ptr"));
    const std::vector<std::uint8_t> calls = test::Slurp(scheme.dir.File("bin/calls"));
    // gsettings is called twice, theme first and size second.
    EXPECT_EQ(std::string(calls.begin(), calls.end()),
              "set org.gnome.desktop.interface cursor-theme Kiwi\n"
              "set org.gnome.desktop.interface cursor-size 48\n");

    page.options.applySize = 600;
    // An out-of-range size throws when the job is asked for, not when it runs.
    EXPECT_THROW(page.ApplyWork(desktop), Error);
    page.options.applySize = 0;
    // "default" names the folder that apply writes its index.theme into, and it is refused as a
    // theme name.
    page.options.name = "default";
    EXPECT_THROW(page.ApplyWork(desktop), Error);
    // Install work with an empty desktop description throws.
    EXPECT_THROW(page.InstallWork(DesktopSettings{}), Error);
}

} // namespace
} // namespace quillaby
