// The Themes page in the window: a theme folder opened, a role replaced from a file and one from
// the current document, the theme built, installed and applied under a private home, and a
// build cancelled. Every question is answered by the scripted prompts; nothing waits for a
// person, and ~/.icons is the test's own.
#include "ui/pages/themes_page.h"

#include "test_window.h"

#include "../export/theme_fixtures.h"
#include "import/xcursor_file.h"
#include "ui/main/job_runner.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

std::size_t Role(const char* registryName)
{
    for (std::size_t i = 0; i < CursorRoles().size(); ++i)
        if (std::string(CursorRoles()[i].registryName) == registryName)
            return i;
    return CursorRoles().size();
}

std::size_t Steps(const std::string& path)
{
    const XcursorFile file = ReadXcursorFile(path);
    return XcursorToDocument(file)->StepCount();
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The environment a desktop reads, pointed into the test's folder for the test's length.
class PrivateDesktop
{
public:
    explicit PrivateDesktop(const fs::path& root)
    {
        Set("HOME", root / "home");
        Set("XDG_CONFIG_HOME", root / "home/.config");
        Set("XDG_DATA_HOME", root / "home/.local/share");
        Set("XDG_DATA_DIRS", root / "share");
        Set("XDG_CURRENT_DESKTOP", "");
        // Only a gsettings that notes its arguments, never the desktop's own.
        Set("PATH", root / "bin");
        fs::create_directories(root / "bin");
        test::WriteText((root / "bin/gsettings").string(),
                        "#!/bin/sh\necho \"$@\" >> '" + (root / "calls").string() + "'\n");
        ::chmod((root / "bin/gsettings").c_str(), 0755);
    }
    ~PrivateDesktop()
    {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    void Set(const std::string& name, const fs::path& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class ThemesPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::WriteCursor(dir.File("Kiwi/arrow.cur"));
        test::WriteAnimatedCursor(dir.File("Kiwi/busy.ani"));
        test::WriteCursor(dir.File("Kiwi/link.cur"));
        test::WriteAnimatedCursor(dir.File("other/spinner.ani"));
        window.show();
    }

    ThemesPage& Page() { return *window.themesPage(); }
    QPushButton* Button(const QString& text)
    {
        for (QPushButton* button : Page().findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    void Click(const QString& text)
    {
        QPushButton* button = Button(text);
        ASSERT_TRUE(button && button->isEnabled()) << text.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void WaitForJob()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
    }
    QString Cell(std::size_t role, int column) const
    {
        return window.themesPage()->roleList()->item(static_cast<int>(role), column)->text();
    }
    QImage Picture(std::size_t role) const
    {
        return window.themesPage()
            ->roleList()
            ->item(static_cast<int>(role), 0)
            ->data(Qt::UserRole)
            .value<QImage>();
    }
    void OpenKiwi()
    {
        window.RunMenuCommand(MenuCommand::ThemesPage);
        ASSERT_EQ(window.CurrentPage(), kThemesPage);
        parts.prompts.chosenFolders = {dir.File("Kiwi")};
        Click("&Open Theme...");
        WaitForJob();
        ASSERT_EQ(Page().roleList()->rowCount(), static_cast<int>(CursorRoles().size()));
    }

    test::TemporaryFolder dir;
    PrivateDesktop desktop{dir.Path()};
    TestWindow parts;
    MainWindow& window = parts.window;
};

TEST_F(ThemesPageTest, OpenReplaceAndBuildGiveATheme)
{
    // The current document, three steps long, to play a role.
    test::CursorRecipe three;
    three.pictures = {0, 1, 2};
    test::WriteCursor(dir.File("three.ani"), three);
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(dir.File("three.ani"))));
    OpenKiwi();
    EXPECT_EQ(Page().caption()->text(), "Kiwi: 3 of 17 roles have a cursor.");
    EXPECT_EQ(Cell(Role("Arrow"), 2), "arrow.cur");
    EXPECT_EQ(Cell(Role("Arrow"), 3), "32x32");
    EXPECT_EQ(Cell(Role("Help"), 2), "(none)");
    EXPECT_FALSE(Button("Replace with &Cursor File...")->isEnabled()) << "no role is chosen";

    // The busy cursor plays: ticks of the model change its picture, never the still arrow's.
    const QImage busy = Picture(Role("Wait")), arrow = Picture(Role("Arrow"));
    ASSERT_FALSE(busy.isNull());
    for (int tick = 0; tick < 12; ++tick)
        Page().Tick();
    EXPECT_NE(Picture(Role("Wait")), busy);
    EXPECT_EQ(Picture(Role("Arrow")), arrow);

    Page().ChooseRole(Role("Arrow"));
    parts.prompts.chosenFiles = std::vector<std::string>{dir.File("other/spinner.ani")};
    Click("Replace with &Cursor File...");
    EXPECT_EQ(Cell(Role("Arrow"), 2), "spinner.ani");
    EXPECT_NE(window.StatusText().toStdString().find("spinner.ani"), std::string::npos);
    Page().ChooseRole(Role("Help"));
    Click("Replace with Current Doc&ument");
    EXPECT_EQ(Cell(Role("Help"), 2), "three.ani (document)");
    fs::remove_all(dir / "other");

    fs::create_directories(dir / "out");
    parts.prompts.chosenFolders = {dir.File("out")};
    Click("&Build Theme...");
    WaitForJob();
    EXPECT_EQ(window.StatusText().toStdString(),
              "Built cursor theme \"Kiwi\" in " + dir.File("out/Kiwi") + " with 4 of 17 roles.");
    EXPECT_EQ(Steps(dir.File("out/Kiwi/cursors/left_ptr")), 2u);
    EXPECT_EQ(Steps(dir.File("out/Kiwi/cursors/help")), 3u);
    EXPECT_EQ(Steps(dir.File("out/Kiwi/cursors/watch")), 2u);
    EXPECT_EQ(Steps(dir.File("out/Kiwi/cursors/hand2")), 1u);

    // Over the theme just built only once the user agrees.
    parts.prompts.confirmAnswer = false;
    parts.prompts.chosenFolders = {dir.File("out")};
    EXPECT_FALSE(Page().Build());
    ASSERT_EQ(parts.prompts.questions.size(), 1u);
    EXPECT_NE(parts.prompts.questions[0].find(dir.File("out/Kiwi")), std::string::npos);
    parts.prompts.confirmAnswer = true;
    parts.prompts.chosenFolders = {dir.File("out")};
    EXPECT_TRUE(Page().Build());
    WaitForJob();
    EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"Kiwi"});
}

// A scheme's install file says which file plays a role, whatever the file names say.
TEST_F(ThemesPageTest, AnInstallFileOpensWithTheRolesItNames)
{
    test::WriteText(dir.File("Kiwi/install.inf"), "[Strings]\r\npointer = \"link.cur\"\r\n");
    window.ShowPage(kThemesPage);
    parts.prompts.chosenFiles = std::vector<std::string>{dir.File("Kiwi/install.inf")};
    Click("Open &Archive...");
    WaitForJob();
    ASSERT_EQ(Page().roleList()->rowCount(), static_cast<int>(CursorRoles().size()));
    EXPECT_EQ(Cell(Role("Arrow"), 2), "link.cur");
    EXPECT_EQ(Page().caption()->text(), "Kiwi: 1 of 17 roles have a cursor.");
}

// Cancel as soon as the build starts: the folder chosen holds nothing afterwards, not even a
// hidden half; a build that finished before Cancel was seen is whole. The first role is a long
// cursor of large frames, so the build is still at it when Cancel comes.
TEST_F(ThemesPageTest, ACancelledBuildLeavesNoHalfTheme)
{
    test::CursorRecipe large;
    large.side = 256;
    for (int picture = 0; picture < 48; ++picture)
        large.pictures.push_back(picture);
    fs::remove(dir / "Kiwi/arrow.cur");
    test::WriteCursor(dir.File("Kiwi/arrow.ani"), large);
    OpenKiwi();
    fs::create_directories(dir / "out");
    parts.prompts.chosenFolders = {dir.File("out")};
    Click("&Build Theme...");
    window.jobs().Cancel();
    WaitForJob();
    const std::vector<std::string> left = Names(dir / "out");
    if (left.empty()) {
        EXPECT_FALSE(window.StatusText().startsWith("Built"));
    } else {
        EXPECT_EQ(left, std::vector<std::string>{"Kiwi"});
        EXPECT_EQ(Names(dir / "out/Kiwi"),
                  (std::vector<std::string>{"cursor.theme", "cursors", "index.theme"}));
        std::printf("[ note     ] the build finished before Cancel was seen\n");
    }
}

TEST_F(ThemesPageTest, ApplyInstallsAndSetsTheDesktopsThemeAndSize)
{
    OpenKiwi();
    Page().sizeBox()->setValue(48);
    Click("A&pply");
    WaitForJob();
    const std::string home = dir.File("home");
    EXPECT_EQ(window.StatusText().toStdString(),
              "Installed cursor theme \"Kiwi\" in " + home +
                  "/.icons/Kiwi. Applied it at size 48 in " + home +
                  "/.icons/default/index.theme, GNOME's settings.");
    EXPECT_EQ(Steps(home + "/.icons/Kiwi/cursors/watch"), 2u);
    const std::vector<std::uint8_t> index = test::Slurp(home + "/.icons/default/index.theme");
    EXPECT_NE(std::string(index.begin(), index.end()).find("Inherits=Kiwi"), std::string::npos);
    const std::vector<std::uint8_t> calls = test::Slurp(dir.File("calls"));
    EXPECT_EQ(std::string(calls.begin(), calls.end()),
              "set org.gnome.desktop.interface cursor-theme Kiwi\n"
              "set org.gnome.desktop.interface cursor-size 48\n");
}

} // namespace
} // namespace quillaby::ui
