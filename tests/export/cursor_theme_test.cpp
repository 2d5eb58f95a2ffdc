/*
 * Tests the cursor-theme code: the fixed table of cursor roles and the X names each answers to,
 * and the guess of a role from a file's name. It also tests reading a Windows scheme's install
 * file and building an X cursor theme from a scheme folder. Installing that theme under a home
 * folder's .icons and exporting a theme back to Windows are tested too. Role order matters
 * throughout: GuessRoleFiles, FindRoleFiles and the build report each return one entry per role in
 * CursorRoles order, empty where no file was found. The build and install tests also check that
 * the scheme's folders stay unchanged and that a refusal leaves no output behind.
 */
#include "export/cursor_theme.h"
#include "support/documents.h"
#include "support/temporary_folder.h"
#include "theme_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// Maps a registry name to its index in CursorRoles, returning the table's size when no role has
// that name.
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
    // Each X name, own or borrowed, is inserted once with its role; a second insertion makes
    // emplace fail and the message names the name found in two roles.
    std::map<std::string, std::string> roleOf;
    for (const CursorRole& role : CursorRoles()) {
        for (const auto* names : {&role.xNames, &role.borrowedNames})
            for (const char* name : *names)
                EXPECT_TRUE(roleOf.emplace(name, role.registryName).second)
                    << name << " is in two roles";
    }
    // Seventeen roles, with Pin and Person last.
    EXPECT_EQ(CursorRoles().size(), 17u);
    EXPECT_STREQ(CursorRoles().front().xNames.front(), "left_ptr");
    EXPECT_STREQ(CursorRoles()[15].registryName, "Pin");
    EXPECT_STREQ(CursorRoles()[16].registryName, "Person");
    // Names today's toolkits ask for that no Windows role draws, and the role whose picture
    // tells the user the same thing.
    const std::pair<const char*, const char*> asked[] = {
        {"grab", "SizeAll"},        {"grabbing", "SizeAll"},   {"openhand", "SizeAll"},
        {"closedhand", "SizeAll"},  {"dnd-move", "SizeAll"},   {"zoom-in", "Crosshair"},
        {"zoom-out", "Crosshair"},  {"cell", "Crosshair"},     {"copy", "Arrow"},
        {"dnd-copy", "Arrow"},      {"alias", "Arrow"},        {"dnd-link", "Arrow"},
        {"dnd-none", "Arrow"},      {"context-menu", "Arrow"}, {"dnd-ask", "Help"},
        {"vertical-text", "IBeam"}, {"dnd-no-drop", "No"},     {"split_h", "SizeWE"},
        {"split_v", "SizeNS"},      {"not-allowed", "No"},     {"all-scroll", "SizeAll"},
        {"col-resize", "SizeWE"},   {"row-resize", "SizeNS"},  {"pointer", "Hand"},
    };
    // operator[] inserts an empty role for a name no role lists, so such a name shows up in the
    // failure as an empty string.
    for (const auto& [name, role] : asked)
        EXPECT_EQ(roleOf[name], role) << name;
}

// Real schemes name their files in many ways; the words decide, whatever the spelling.
TEST(CursorRoles, GuessesRolesFromTheNamesRealSchemesUse)
{
    // Each case gives a scheme's file names and, in expected, the file each named role should get.
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::map<std::string, std::string> expected; // role, file; every other role empty
    };
    // The second case shows aero_arrow.cur beating aero_arrow_xl.cur while aero_ns_l.cur still
    // fills SizeNS; the third shows the shared Kiwi prefix ignored and help link and arrow copy
    // matching no role; the fourth shows leading numbers skipped, dgn1 read as SizeNWSE, hand
    // writing as the pen, and Diagonal.cur left unused.
    const Case cases[] = {
        {"the names of the control panel",
         {"Normal Select.cur", "Help Select.cur", "Working in Background.ani", "Busy.ani",
          "Precision Select.cur", "Text Select.cur", "Handwriting.cur", "Unavailable.cur",
          "Vertical Resize.cur", "Horizontal Resize.cur", "Diagonal Resize 1.cur",
          "Diagonal Resize 2.cur", "Move.cur", "Alternate Select.cur", "Link Select.cur",
          "Location Select.cur", "Person Select.cur"},
         {{"Arrow", "Normal Select.cur"},
          {"Help", "Help Select.cur"},
          {"AppStarting", "Working in Background.ani"},
          {"Wait", "Busy.ani"},
          {"Crosshair", "Precision Select.cur"},
          {"IBeam", "Text Select.cur"},
          {"NWPen", "Handwriting.cur"},
          {"No", "Unavailable.cur"},
          {"SizeNS", "Vertical Resize.cur"},
          {"SizeWE", "Horizontal Resize.cur"},
          {"SizeNWSE", "Diagonal Resize 1.cur"},
          {"SizeNESW", "Diagonal Resize 2.cur"},
          {"SizeAll", "Move.cur"},
          {"UpArrow", "Alternate Select.cur"},
          {"Hand", "Link Select.cur"},
          {"Pin", "Location Select.cur"},
          {"Person", "Person Select.cur"}}},
        {"a family prefix and size variants: the plain name wins",
         {"aero_arrow_xl.cur", "aero_arrow.cur", "aero_busy.ani", "aero_helpsel.cur",
          "aero_ns_l.cur", "aero_nwse.cur", "aero_unavail.cur", "aero_up.cur", "aero_working.ani",
          "aero_pen.cur"},
         {{"Arrow", "aero_arrow.cur"},
          {"Wait", "aero_busy.ani"},
          {"Help", "aero_helpsel.cur"},
          {"SizeNS", "aero_ns_l.cur"},
          {"SizeNWSE", "aero_nwse.cur"},
          {"No", "aero_unavail.cur"},
          {"UpArrow", "aero_up.cur"},
          {"AppStarting", "aero_working.ani"},
          {"NWPen", "aero_pen.cur"}}},
        {"the theme's name on every file, hyphens, capitals and numbers",
         {"Kiwi main.cur", "Kiwi Horizontal-Resize.cur", "Kiwi Diagonal-Resize-1.cur",
          "Kiwi Diagonal-Resize-2.cur", "Kiwi AppStarting.ani", "Kiwi IBeam.cur", "Kiwi NWPen.cur",
          "Kiwi SizeAll.cur", "Kiwi UpArrow.cur", "Kiwi help link.cur", "Kiwi arrow copy.cur"},
         {{"Arrow", "Kiwi main.cur"},
          {"SizeWE", "Kiwi Horizontal-Resize.cur"},
          {"SizeNWSE", "Kiwi Diagonal-Resize-1.cur"},
          {"SizeNESW", "Kiwi Diagonal-Resize-2.cur"},
          {"AppStarting", "Kiwi AppStarting.ani"},
          {"IBeam", "Kiwi IBeam.cur"},
          {"NWPen", "Kiwi NWPen.cur"},
          {"SizeAll", "Kiwi SizeAll.cur"},
          {"UpArrow", "Kiwi UpArrow.cur"}}},
        {"numbers in front, words behind",
         {"01. Normal.cur", "02 Help.cur", "15-Link.cur", "busy_blue.ani", "dgn1.cur",
          "hand writing.cur", "Diagonal.cur"},
         {{"Arrow", "01. Normal.cur"},
          {"Help", "02 Help.cur"},
          {"Hand", "15-Link.cur"},
          {"Wait", "busy_blue.ani"},
          {"SizeNWSE", "dgn1.cur"},
          {"NWPen", "hand writing.cur"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // found holds one file name per role, indexed like CursorRoles.
        const std::vector<std::string> found = GuessRoleFiles(c.files);
        for (std::size_t role = 0; role < CursorRoles().size(); ++role) {
            const auto expected = c.expected.find(CursorRoles()[role].registryName);
            // A role missing from expected must come back empty, so a guess that claims an extra
            // file fails too.
            EXPECT_EQ(found[role], expected == c.expected.end() ? "" : expected->second)
                << CursorRoles()[role].registryName;
        }
    }
}

TEST(CursorTheme, FindsRolesByInstallInfOrByFileNames)
{
    struct Case
    {
        const char* name;
        const char* inf; // nullptr: no install.inf
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // A scheme line lists files in role order, so the empty entry skips AppStarting and busy lands
    // on Wait; in the machine-wide case nine commas after k1 put k2 tenth, SizeWE, and six more
    // put k3 sixteenth, Pin. Registry lines name the role directly, and with only strings the
    // string called hand fills NWPen, not Hand. Names match files without regard to case, and the
    // expected name is the one on disk, spin.ANI.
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
        // Converters register the scheme for the machine only; strings of their own naming.
        {"machine-wide scheme line",
         "[Scheme.Reg]\r\nHKLM,\"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\"
         "Cursors\\Schemes\",\"%SCHEME_NAME%\",0x00020000,\"%10%\\%CUR_DIR%\\%k1%,,,,,,,,,"
         "%10%\\%CUR_DIR%\\%k2%,,,,,,%10%\\%CUR_DIR%\\%k3%\"\r\n"
         "[Strings]\r\nCUR_DIR = \"Cursors\\T\"\r\nk1 = \"Normal.cur\"\r\nk2 = \"Q.cur\"\r\n"
         "k3 = \"spin.ani\"\r\n",
         {{"Arrow", "Normal.cur"}, {"SizeWE", "Q.cur"}, {"Pin", "spin.ANI"}, {"Hand", ""}}},
        {"file names", nullptr, {{"Arrow", "Normal.cur"}, {"Wait", ""}, {"Hand", "link_m.cur"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        // The same four files sit in every case's folder, so where Hand is expected empty,
        // link_m.cur was present but not taken from its name.
        for (const char* file : {"Normal.cur", "Q.cur", "spin.ANI", "link_m.cur"})
            test::WriteText(folder.File(file), "x");
        if (c.inf)
            test::WriteText(folder.File("Install.inf"), c.inf);
        // files is indexed by role; only the file name is compared, since the folder part varies
        // with the temporary folder.
        const std::vector<std::string> files = FindRoleFiles(folder.Path().string()).files;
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
    // A folder with only a text file holds no cursor, so the build throws and creates no output
    // folder.
    EXPECT_THROW(BuildCursorTheme(folder.Path().string(), folder.File("out"), {}), Error);
    EXPECT_FALSE(fs::exists(folder.File("out")));

    fs::create_directories(folder.File("theme/cursors"));
    // A theme name with .. components leaves the .icons folder, so the install throws before
    // creating the home folder.
    test::WriteText(folder.File("theme/index.theme"), "[Icon Theme]\nName=../../escape\n");
    EXPECT_THROW(InstallCursorTheme(folder.File("theme"), folder.File("home")), Error);
    EXPECT_FALSE(fs::exists(folder.File("home")));
}

TEST(CursorTheme, InstallReplacesOnlyAThemeItBuilt)
{
    test::TemporaryFolder folder;
    fs::create_directories(folder.File("theme/cursors"));
    // The Comment line marks a theme this program built; the theme's Name, default, picks the
    // folder under .icons it installs to.
    test::WriteText(folder.File("theme/index.theme"),
                    "[Icon Theme]\nName=default\nComment=Cursor theme built by Quillaby 2 from "
                    "Windows cursors\n");
    // The user's own ~/.icons/default (the desktop's cursor choice) is not ours to replace.
    fs::create_directories(folder.File("home/.icons/default"));
    test::WriteText(folder.File("home/.icons/default/index.theme"),
                    "[Icon Theme]\nInherits=Adwaita\n");
    // The existing folder lacks that mark, so the install refuses and leaves it untouched.
    EXPECT_THROW(InstallCursorTheme(folder.File("theme"), folder.File("home")), Error);
    EXPECT_TRUE(fs::exists(folder.File("home/.icons/default/index.theme")));

    // A theme installed here before is replaced whole, and installing it over itself is refused.
    fs::remove_all(folder.File("home/.icons/default"));
    InstallCursorTheme(folder.File("theme"), folder.File("home"));
    // A file added to the installed copy must be gone after the second install, showing the old
    // folder is replaced rather than merged.
    test::WriteText(folder.File("home/.icons/default/stale"), "x");
    InstallCursorTheme(folder.File("theme"), folder.File("home"));
    EXPECT_FALSE(fs::exists(folder.File("home/.icons/default/stale")));
    EXPECT_TRUE(fs::exists(folder.File("home/.icons/default/cursors")));
    // Only the default folder remains in .icons, so no set-aside or temporary folder is left
    // behind.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.File("home/.icons")), fs::directory_iterator()),
        1);
    // The source here, reached through a .. component, is the installed theme itself, and the home
    // given is that same folder; the call must throw.
    EXPECT_THROW(InstallCursorTheme(folder.File("home/.icons/default/cursors/.."),
                                    folder.File("home/.icons/default")),
                 Error);
}

// A scheme's cursors may live beside its install file or in a folder it names, as setup copies
// them; whatever the install file names is taken only when it is a regular cursor file.
TEST(CursorTheme, BuildsFromTheFilesTheInstallFileNames)
{
    // The variant's install file names the shared static cursors in "..\base" in its copy
    // section and reaches them in its registry lines through the folder they are copied to.
    const std::string variantInf =
        "[DefaultInstall]\r\nCopyFiles = Scheme.Cur, Scheme.Txt\r\nAddReg = Scheme.Reg\r\n"
        "[Scheme.Cur]\r\n\"..\\base\\pointer.cur\"\r\n\"..\\BASE\\Beam.cur\"\r\n"
        "link.cur,..\\base\\hand.cur\r\nbusy.ani\r\n"
        "[Scheme.Reg]\r\n"
        "HKCU,\"Control Panel\\Cursors\",Arrow,0x00020000,\"%10%\\%CUR_DIR%\\%pointer%\"\r\n"
        "HKCU,\"Control Panel\\Cursors\",IBeam,0x00020000,\"%10%\\%CUR_DIR%\\%text%\"\r\n"
        "HKCU,\"Control Panel\\Cursors\",Hand,0x00020000,\"%10%\\%CUR_DIR%\\%link%\"\r\n"
        "HKCU,\"Control Panel\\Cursors\",Wait,0x00020000,\"%10%\\%CUR_DIR%\\%busy%\"\r\n"
        "HKCU,\"Control Panel\\Cursors\",No,0x00020000,\"%10%\\%CUR_DIR%\\gone.cur\"\r\n"
        "[Strings]\r\nCUR_DIR = \"Cursors\\Dark\"\r\npointer = \"pointer.cur\"\r\n"
        "text = \"beam.cur\"\r\nlink = \"link.cur\"\r\nbusy = \"busy.ani\"\r\n";
    // Builds a strings-only install file naming the given Arrow file and beam.cur as the text
    // cursor, which fills IBeam.
    const auto schemeOf = [](const char* pointer) {
        return std::string("[Strings]\npointer = \"") + pointer + "\"\ntext = \"beam.cur\"\n";
    };
    struct Case
    {
        const char* name;
        // make lays out the scheme's files under the test's folder before the build.
        std::function<void(const test::TemporaryFolder&)> make;
        const char* source;                                        // below the test's folder
        std::vector<std::pair<const char*, const char*>> found;    // role, X name to load
        std::vector<std::pair<const char*, const char*>> problems; // role, part of the reason
        const char* installFile; // the file read, nullptr for none
        const char* error;       // part of the refusal, nullptr when it builds
    };
    const std::vector<Case> cases = {
        {"sibling folder through the copy section",
         [&](const test::TemporaryFolder& f) {
             for (const char* name : {"base/pointer.cur", "base/Beam.CUR", "base/hand.cur"})
                 test::WriteCursor(f.File(name));
             test::WriteAnimatedCursor(f.File("dark/busy.ani"));
             // The copy section spells the base folder and beam file in other cases than on disk,
             // copies hand.cur under the name link.cur, and the No line names gone.cur, which is
             // never written, so No becomes a problem while the other four roles build.
             test::WriteText(f.File("dark/Install.inf"), variantInf);
         },
         "dark",
         {{"Arrow", "left_ptr"}, {"IBeam", "xterm"}, {"Hand", "hand2"}, {"Wait", "watch"}},
         {{"No", "names \"gone.cur\", which is not there"}},
         "Install.inf",
         nullptr},
        {"the install file itself, a strings value with a folder",
         [&](const test::TemporaryFolder& f) {
             test::WriteCursor(f.File("base/pointer.cur"));
             test::WriteCursor(f.File("dark/beam.cur"));
             // The source passed is this install file itself, and its pointer string carries a
             // folder leading out to base.
             test::WriteText(f.File("dark/scheme.inf"), schemeOf("..\\base\\pointer.cur"));
         },
         "dark/scheme.inf",
         {{"Arrow", "default"}, {"IBeam", "text"}},
         {},
         "scheme.inf",
         nullptr},
        {"only a hidden install file",
         [&](const test::TemporaryFolder& f) {
             // Named neither after its role nor as a file-name guess would find it.
             test::WriteCursor(f.File("theme/p.cur"));
             test::WriteCursor(f.File("theme/beam.cur"));
             // p.cur would not be guessed from its name, so Arrow can only come from the hidden
             // install file.
             test::WriteText(f.File("theme/.Install.inf"), schemeOf("p.cur"));
         },
         "theme",
         {{"Arrow", "left_ptr"}, {"IBeam", "xterm"}},
         {},
         ".Install.inf",
         nullptr},
        {"two other install files",
         [&](const test::TemporaryFolder& f) {
             test::WriteCursor(f.File("theme/arrow.cur"));
             test::WriteText(f.File("theme/.install.inf"), schemeOf("arrow.cur"));
             // Two install files refuse the build, and the message lists both names.
             test::WriteText(f.File("theme/large.inf"), schemeOf("arrow.cur"));
         },
         "theme",
         {},
         {},
         nullptr,
         "several install files (.install.inf, large.inf)"},
        {"a FIFO named for a role",
         [&](const test::TemporaryFolder& f) {
             test::WriteCursor(f.File("theme/beam.cur"));
             // The FIFO is reported as a problem for Arrow while IBeam still builds.
             test::MakeFifo(f.File("theme/fifo.cur"));
             test::WriteText(f.File("theme/install.inf"), schemeOf("fifo.cur"));
         },
         "theme",
         {{"IBeam", "xterm"}},
         {{"Arrow", "names \"fifo.cur\", which is a FIFO"}},
         "install.inf",
         nullptr},
        {"a link to a device named for a role",
         [&](const test::TemporaryFolder& f) {
             test::WriteCursor(f.File("theme/beam.cur"));
             // The link resolves to a device, which is reported for Arrow instead of being loaded.
             fs::create_symlink("/dev/zero", f.File("theme/zero.cur"));
             test::WriteText(f.File("theme/install.inf"), schemeOf("zero.cur"));
         },
         "theme",
         {{"IBeam", "xterm"}},
         {{"Arrow", "names \"zero.cur\", which is a device"}},
         "install.inf",
         nullptr},
        {"every named file unusable",
         [&](const test::TemporaryFolder& f) {
             test::MakeFifo(f.File("theme/fifo.cur"));
             // The only named file is unusable, so no role builds and the whole build is refused
             // with that role's reason.
             test::WriteText(f.File("theme/install.inf"), "[Strings]\npointer = \"fifo.cur\"\n");
         },
         "theme",
         {},
         {},
         nullptr,
         "Arrow: install.inf names \"fifo.cur\", which is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        fs::create_directories(folder.File("theme"));
        c.make(folder);
        // The snapshot taken before the build is compared with one taken after, minus the icons
        // output, so any file the build writes, moves or deletes in the scheme's folders fails the
        // test.
        const auto sourceFiles = test::Snapshot(folder.Path());
        const std::string out = folder.File("icons/Built");
        std::optional<ThemeBuildReport> report;
        std::string error;
        // Opening a FIFO for reading blocks until a writer opens it, so the build runs under
        // FinishesQuickly, which is given the FIFO's path.
        test::FinishesQuickly(
            [&] {
                try {
                    report = BuildCursorTheme(folder.File(c.source), out, {});
                }
                catch (const Error& e) {
                    error = e.what();
                }
            },
            {folder.File("theme/fifo.cur")});
        // The scheme's folders are read, never written.
        auto after = test::Snapshot(folder.Path());
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("icons", 0) == 0 ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, sourceFiles);
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A refused build must not leave a partial output folder.
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        ASSERT_TRUE(report) << error;
        // installFile names the install file actually read; only its file name is compared.
        EXPECT_EQ(fs::path(report->installFile).filename().string(), c.installFile);
        std::set<std::size_t> expected;
        for (const auto& [role, xName] : c.found) {
            SCOPED_TRACE(role);
            expected.insert(Role(role));
            EXPECT_FALSE(report->sources[Role(role)].empty());
            // Each found role must load as an Xcursor under the X name the case lists.
            test::ExpectXcursorLoads(out + "/cursors/" + xName);
            // Another name of the role reaches the same file through its link.
            test::ExpectXcursorLoads(out + "/cursors/" + CursorRoles()[Role(role)].xNames[1]);
        }
        // Every role the case does not list must have no source, so a role reported as a problem
        // contributes nothing to the theme.
        for (std::size_t role = 0; role < CursorRoles().size(); ++role) {
            if (!expected.count(role)) {
                EXPECT_TRUE(report->sources[role].empty()) << CursorRoles()[role].registryName;
            }
        }
        // Each problem is matched by a fragment of its text, so the wording around the file name
        // may vary.
        for (const auto& [role, reason] : c.problems)
            EXPECT_NE(report->problems[Role(role)].find(reason), std::string::npos)
                << role << ": " << report->problems[Role(role)];
    }
}

// Names no Windows role draws reach a role's cursor in the X theme, but only the role's own
// names bring it back to Windows; the theme names the one that fills its gaps, never itself.
TEST(CursorTheme, BorrowedNamesAndInheritanceGoOneWay)
{
    test::TemporaryFolder folder;
    // Move.cur and Person Select.cur fill SizeAll and Person from their names alone.
    test::WriteCursor(folder.File("in/Move.cur"));
    test::WriteCursor(folder.File("in/Person Select.cur"));
    ThemeBuildOptions options;
    options.copies = true;
    BuildCursorTheme(folder.File("in"), folder.File("icons/Kiwi"), options);
    // grabbing is one of SizeAll's borrowed names, so it loads the Move cursor.
    test::ExpectXcursorLoads(folder.File("icons/Kiwi/cursors/grabbing"));
    test::ExpectXcursorLoads(folder.File("icons/Kiwi/cursors/person"));
    const auto index = test::Slurp(folder.File("icons/Kiwi/index.theme"));
    // With no inherits option set, index.theme inherits Adwaita.
    EXPECT_NE(std::string(index.begin(), index.end()).find("\nInherits=Adwaita\n"),
              std::string::npos);

    // Both cursors return to Windows; the scheme line puts move twelfth from zero and person four
    // places later, with three empty places between them.
    EXPECT_EQ(ExportThemeToWindows(folder.File("icons/Kiwi"), folder.File("back"), {}), 2);
    const auto inf = test::Slurp(folder.File("back/install.inf"));
    EXPECT_NE(std::string(inf.begin(), inf.end())
                  .find(",%10%\\%CUR_DIR%\\%move%,,,,%10%\\%CUR_DIR%\\%person%\""),
              std::string::npos)
        << std::string(inf.begin(), inf.end());
    // Removing every own X name of role 12, the one holding the Move cursor, leaves only borrowed
    // names such as grabbing; those do not bring it back, so only the person cursor is exported.
    for (const char* name : CursorRoles()[12].xNames)
        fs::remove(folder.File("icons/Kiwi/cursors/") + name);
    EXPECT_EQ(ExportThemeToWindows(folder.File("icons/Kiwi"), folder.File("back2"), {}), 1);
    EXPECT_FALSE(fs::exists(folder.File("back2/move.cur")));

    // An inherits value naming the theme itself, or an empty one, must leave index.theme with no
    // Inherits line at all.
    for (const std::string inherits : {"Kiwi", ""}) {
        options.inherits = inherits;
        BuildCursorTheme(folder.File("in"), folder.File("icons/Kiwi"), options);
        const auto again = test::Slurp(folder.File("icons/Kiwi/index.theme"));
        EXPECT_EQ(std::string(again.begin(), again.end()).find("Inherits"), std::string::npos);
    }
}

// A failed move of the new copy into place puts the installed theme back; when even that
// fails, the message says where the installed theme is kept.
TEST(CursorTheme, AFailedInstallKeepsTheInstalledTheme)
{
    struct Case
    {
        const char* name;
        std::set<int> failing; // which renames fail, counted from 1
        const char* error;
        bool themeInPlace;
    };
    // In these cases the renames come in order: the installed theme aside, the new copy into
    // place, then, after a failure, the installed theme back. Failing the first or second still
    // leaves the old theme in place; failing the return too leaves it only in the hidden set-aside
    // folder, whose name the message gives.
    const Case cases[] = {
        {"the old theme cannot go aside", {1}, "cannot move", true},
        {"the new copy cannot take its place", {2}, "cannot move", true},
        {"nor can the old theme come back", {2, 3}, "it is kept in", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const std::string index =
            "[Icon Theme]\nName=Mine\nComment=Cursor theme built by Quillaby 2 from Windows "
            "cursors\n";
        fs::create_directories(folder.File("theme/cursors"));
        test::WriteText(folder.File("theme/index.theme"), index);
        test::WriteText(folder.File("theme/cursors/left_ptr"), "new");
        fs::create_directories(folder.File("home/.icons/Mine/cursors"));
        test::WriteText(folder.File("home/.icons/Mine/index.theme"), index);
        test::WriteText(folder.File("home/.icons/Mine/cursors/left_ptr"), "installed");

        int calls = 0;
        std::string error;
        try {
            InstallCursorTheme(folder.File("theme"), folder.File("home"),
                               [&](const std::string& from, const std::string& to) {
                                   // ++calls numbers each rename from 1 before the check, so
                                   // failing holds the numbers of the renames that throw.
                                   if (c.failing.count(++calls))
                                       throw Error("cannot move " + from);
                                   fs::rename(from, to);
                               });
        }
        catch (const Error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        const auto installed = test::Slurp(folder.File("home/.icons/Mine/cursors/left_ptr"));
        // When the old theme could not return, nothing is at the installed path and the expected
        // content is empty.
        EXPECT_EQ(std::string(installed.begin(), installed.end()),
                  c.themeInPlace ? "installed" : "");
        // No half-made copy stays; the set-aside theme only when it could not go back.
        std::vector<std::string> hidden;
        // Names starting with a dot are the install's set-aside or temporary folders; none may
        // remain unless the old theme is stranded.
        for (const auto& entry : fs::directory_iterator(folder.File("home/.icons")))
            if (entry.path().filename().string().front() == '.')
                hidden.push_back(entry.path().filename().string());
        ASSERT_EQ(hidden.size(), c.themeInPlace ? 0u : 1u);
        if (!c.themeInPlace) {
            // The stranded copy is named .Mine.old- followed by more characters, and the error
            // message contains that name so the user can find it.
            EXPECT_EQ(hidden[0].rfind(".Mine.old-", 0), 0u);
            EXPECT_NE(error.find(hidden[0]), std::string::npos);
        }
    }
}

} // namespace
} // namespace quillaby
