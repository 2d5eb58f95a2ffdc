// The preferences file: where it lives, what survives a round trip, and what a damaged or
// unwritable file does to a start.
#include "app/preferences.h"
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// Each test gets its own root under the system temp folder, with a "program" folder (beside the
// program) and a "user" folder (per user), the two places ChooseFile picks between.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name joins the run's random seed and the test's name, so tests in one run
        // never share a root and runs with other seeds don't either; seed 42 and test
        // FirstRunHasTheDefaultsAndWritesThePerUserFile give
        // "quillaby-prefs-42-FirstRunHasTheDefaultsAndWritesThePerUserFile".
        m_root =
            fs::temp_directory_path() /
            ("quillaby-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same seed left behind, so every test starts from
        // empty folders.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "program");
        fs::create_directories(m_root / "user");
    }
    void TearDown() override
    {
        std::error_code ec;
        // Gives the owner full rights on the program folder again before removal; the error_code
        // overloads record failures in ec instead of throwing out of TearDown.
        fs::permissions(m_root / "program", fs::perms::owner_all, ec);
        fs::remove_all(m_root, ec);
    }

    std::string Program() const { return (m_root / "program").string(); }
    std::string User() const { return (m_root / "user").string(); }
    std::string UserFile() const
    {
        // The per-user file lives in a "Quillaby" subfolder of the user folder, while the program
        // file sits directly in the program folder; tests compare ChooseFile's result with these
        // strings exactly.
        return (m_root / "user" / "Quillaby" / "QuillabyPref.xml").string();
    }
    std::string ProgramFile() const { return (m_root / "program" / "QuillabyPref.xml").string(); }

    static void Write(const std::string& path, const std::string& text)
    {
        // Writes the bytes unchanged through a temporary stream that closes at the end of the
        // statement; if the folder is missing, the open fails and nothing is written.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path)
    {
        // Reads the whole file in binary, so the text compares byte for byte with what Write put
        // there.
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    fs::path m_root;
};

TEST_F(PreferencesTest, FirstRunHasTheDefaultsAndWritesThePerUserFile)
{
    // With neither file present yet, ChooseFile picks the per-user path.
    const std::string path = Preferences::ChooseFile(Program(), User());
    EXPECT_EQ(path, UserFile());
    Preferences preferences(path);
    // First-run defaults: export format 0, resize method 1, zoom 2.
    EXPECT_EQ(preferences.ExportFormat(), 0);
    EXPECT_EQ(preferences.ResizeMethod(), 1);
    EXPECT_EQ(preferences.Zoom(), 2);
    preferences.SetValue(prefs::kMainWindow, prefs::kMaximizeWindow, "0");
    preferences.SetPlacement(prefs::kMainWindow, {10, 20, 690, 495, false, 0});
    // The Quillaby subfolder does not exist before this call, so Save has to create it for the
    // read below to find the file.
    ASSERT_TRUE(preferences.Save());
    const std::string text = Read(UserFile());
    // The saved text must hold the root element and the "fanitoavi" section that the values above
    // go into.
    EXPECT_NE(text.find("<QuillabyPreferences>"), std::string::npos);
    EXPECT_NE(text.find("<fanitoavi>"), std::string::npos);
    // Neither ChooseFile nor Save creates anything in the program folder when it starts empty.
    EXPECT_FALSE(fs::exists(ProgramFile()));
}

TEST_F(PreferencesTest, AWritableFileBesideTheProgramIsUsedAndAReadOnlyOrDamagedOneIsPassedOver)
{
    // The smallest well-formed file: an XML declaration and an empty root element.
    const std::string good = "<?xml version=\"1.0\"?><QuillabyPreferences/>";
    Write(ProgramFile(), good);
    // A readable, writable file beside the program wins over the per-user path.
    EXPECT_EQ(Preferences::ChooseFile(Program(), User()), ProgramFile());
    // ChooseFile checks that the file is writable by writing it back, and that write must leave
    // the bytes as they were.
    EXPECT_EQ(Read(ProgramFile()), good) << "the write-back test keeps the bytes";
    // Choosing the program file creates no per-user folder as a side effect.
    EXPECT_FALSE(fs::exists(m_root / "user" / "Quillaby"));

    // An unclosed root makes the program-folder file damaged, so the choice falls back to the
    // per-user path.
    Write(ProgramFile(), "<QuillabyPreferences><fanitoavi>");
    EXPECT_EQ(Preferences::ChooseFile(Program(), User()), UserFile());

    if (::geteuid() != 0) { // root writes read-only files anyway
        Write(ProgramFile(), good);
        // Leaving only owner_read removes write permission, so the write-back check fails and the
        // per-user path is chosen again.
        fs::permissions(ProgramFile(), fs::perms::owner_read);
        EXPECT_EQ(Preferences::ChooseFile(Program(), User()), UserFile());
    }
}

TEST_F(PreferencesTest, ValuesPlacementsAndRecentFilesSurviveARestartExactly)
{
    // The path mixes XML special characters, both quote kinds and non-ASCII UTF-8, so the round
    // trip exercises escaping and encoding in both directions.
    const std::string awkward = "/tmp/a <b> & \"c\" 'd'/Ünïcödé ✓/x.ani";
    {
        // Held in an inner block, so this object is gone before "again" reads the file, as after a
        // restart.
        Preferences preferences(UserFile());
        preferences.SetValue(prefs::kMainWindow, prefs::kResizeMethod, "2"); // "Crop images"
        preferences.SetValue(prefs::kBrowserWindow, prefs::kLastVisitedPath, awkward);
        // A negative coordinate is included so the saved placement must keep signed values.
        preferences.SetPlacement(prefs::kToolWindow, {-5, 7, 540, 535, true, 2});
        preferences.SetRecentFiles({awkward, "/b.ani"});
        ASSERT_TRUE(preferences.Save());
    }
    Preferences again(UserFile());
    EXPECT_FALSE(again.WasDamaged());
    EXPECT_EQ(again.ResizeMethod(), 2);
    EXPECT_EQ(again.Value(prefs::kBrowserWindow, prefs::kLastVisitedPath), awkward);
    EXPECT_EQ(again.Placement(prefs::kToolWindow), (WindowPlacement{-5, 7, 540, 535, true, 2}));
    // A window that was never given a placement reads back as an empty optional, not as a default
    // placement.
    EXPECT_FALSE(again.Placement(prefs::kBrowserWindow).has_value());
    // The recent files come back in the order they were set.
    EXPECT_EQ(again.RecentFiles(), (std::vector<std::string>{awkward, "/b.ani"}));
}

TEST_F(PreferencesTest, ADamagedFileGivesTheDefaultsAndIsKeptBeside)
{
    // The folder is made by hand because no Save has run yet to create it.
    fs::create_directories(fs::path(UserFile()).parent_path());
    // The text breaks off inside the root and the section, and its ExportFormat value of 3 must
    // not be used.
    const std::string damaged = "<QuillabyPreferences><fanitoavi><Value name=\"ExportFormat\">3";
    Write(UserFile(), damaged);
    Preferences preferences(UserFile());
    EXPECT_TRUE(preferences.WasDamaged());
    // Nothing is salvaged from the damaged text: the export format is the default 0, not the 3 it
    // holds.
    EXPECT_EQ(preferences.ExportFormat(), 0);
    // Loading alone, before any save, already copies the damaged bytes to a ".damaged" file beside
    // the original.
    EXPECT_EQ(Read(UserFile() + ".damaged"), damaged);
    ASSERT_TRUE(preferences.Save());
    // Saving writes a whole file again but leaves the backup untouched.
    EXPECT_EQ(Read(UserFile() + ".damaged"), damaged);
}

TEST_F(PreferencesTest, RepeatedDamageKeepsTheFirstBackupAndTheLatestOnes)
{
    fs::create_directories(fs::path(UserFile()).parent_path());
    // Garbage, an unclosed root, a foreign root and an entity bomb's start: each one is damage.
    const std::vector<std::string> damaged = {
        "\x01\x02garbage", "<QuillabyPreferences><a>",
        "<other/>",        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;&a;",
        "fifth",           "sixth"};
    // Each pass writes the next damaged text, loads it, which makes a backup, and saves, so six
    // loads make six backups.
    for (const std::string& text : damaged) {
        Write(UserFile(), text);
        Preferences preferences(UserFile());
        EXPECT_TRUE(preferences.WasDamaged()) << text;
        ASSERT_TRUE(preferences.Save());
    }
    // Traced over six damaged loads: ".damaged" keeps the first, while the numbered slots .2 to .4
    // end up holding the three latest (fourth, fifth, sixth), so the second and third have been
    // dropped and there is no ".damaged.5".
    EXPECT_EQ(Read(UserFile() + ".damaged"), damaged[0]);
    EXPECT_EQ(Read(UserFile() + ".damaged.2"), damaged[3]);
    EXPECT_EQ(Read(UserFile() + ".damaged.3"), damaged[4]);
    EXPECT_EQ(Read(UserFile() + ".damaged.4"), damaged[5]);
    EXPECT_FALSE(fs::exists(UserFile() + ".damaged.5"));
    // After the last Save the file loads with no damage reported.
    EXPECT_FALSE(Preferences(UserFile()).WasDamaged()) << "the saved file is whole again";
}

TEST_F(PreferencesTest, OutOfRangeOrGarbledValuesReadAsDefaultsAndBooleansReadTheirWords)
{
    Preferences preferences(UserFile());
    // SetValue stores both values as given; the getters check them when read, so 7 (outside the
    // resize methods) and "2x" (trailing characters) come back as the defaults 1 and 0.
    preferences.SetValue(prefs::kMainWindow, prefs::kResizeMethod, "7");
    preferences.SetValue(prefs::kMainWindow, prefs::kExportFormat, "2x");
    EXPECT_EQ(preferences.ResizeMethod(), 1);
    EXPECT_EQ(preferences.ExportFormat(), 0);
    // ParseBool ignores case and takes the whole word or its first letter; "1" is neither, so it
    // gives nullopt rather than a guess.
    for (const char* yes : {"TRUE", "yes", "Y"})
        EXPECT_EQ(ParseBool(yes), true) << yes;
    for (const char* no : {"FALSE", "No", "n"})
        EXPECT_EQ(ParseBool(no), false) << no;
    EXPECT_EQ(ParseBool("1"), std::nullopt);
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsNotAnError)
{
    // A plain file where the Quillaby folder should be makes the file's folder impossible to
    // create.
    Write((m_root / "user" / "Quillaby").string(), "a file where the folder should be");
    Preferences preferences(UserFile());
    preferences.SetValue(prefs::kMainWindow, prefs::kExportFormat, "3");
    // The failed save is reported by returning false, not by throwing, and the value set in memory
    // still reads back as 3.
    EXPECT_FALSE(preferences.Save());
    EXPECT_EQ(preferences.ExportFormat(), 3);
}

TEST(WindowPlacement, EveryWindowComesBackAtItsNormalSizeAndThenMaximised)
{
    for (const char* window : {prefs::kMainWindow, prefs::kToolWindow, prefs::kBrowserWindow}) {
        SCOPED_TRACE(window);
        // An empty path gives preferences held only in memory; this test never saves them.
        Preferences preferences("");
        // With nothing stored, the normal placement is empty.
        EXPECT_FALSE(StoredPlacement(preferences, window, 500, 400).normal) << "nothing stored";

        StorePlacement(preferences, window, {10, 20, 800, 300, false, 0}, true, 2);
        // The last two arguments act as the window's minimum size: the stored 800x300 comes back
        // with minimum 500x400 as 800x400, the width already above it and the height raised.
        const RestoredPlacement maximized = StoredPlacement(preferences, window, 500, 400);
        ASSERT_TRUE(maximized.normal);
        EXPECT_TRUE(maximized.maximized);
        EXPECT_EQ(maximized.normal->x, 10);
        EXPECT_EQ(maximized.normal->width, 800) << "the size it had before it was maximised";
        EXPECT_EQ(maximized.normal->height, 400) << "never below the window's minimum";

        // Storing with the flag false clears the maximized state that the earlier store set.
        StorePlacement(preferences, window, {10, 20, 800, 600, false, 0}, false, 0);
        EXPECT_FALSE(StoredPlacement(preferences, window, 500, 400).maximized);
    }
    // The named values older files carry keep their meaning.
    Preferences preferences("");
    // The main window keeps its maximized state under kMaximizeWindow and the tool window under
    // kWindowMaximized, as "1" or "0".
    StorePlacement(preferences, prefs::kMainWindow, {0, 0, 700, 500, false, 0}, true, 0);
    EXPECT_EQ(preferences.Value(prefs::kMainWindow, prefs::kMaximizeWindow), "1");
    StorePlacement(preferences, prefs::kToolWindow, {0, 0, 700, 500, false, 0}, false, 0);
    EXPECT_EQ(preferences.Value(prefs::kToolWindow, prefs::kWindowMaximized), "0");
}

} // namespace
} // namespace quillaby
