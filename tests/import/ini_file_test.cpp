#include "import/color_names.h"
#include "import/ini_file.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

TIniFile32 IniOf(const std::string& text)
{
    TIniFile32 ini;
    ini.SetText(text);
    return ini;
}

TEST(TIniFile32, SplitsAtEveryLineEndAndWritesCrLf)
{
    const TIniFile32 ini = IniOf("[a]\r\nx=1\ny=2\rz=3");
    EXPECT_EQ(ini.Lines, (std::vector<std::string>{"[a]", "x=1", "y=2", "z=3"}));
    EXPECT_EQ(ini.Text(), "[a]\r\nx=1\r\ny=2\r\nz=3\r\n");
}

TEST(TIniFile32, SectionsMatchWithoutCaseButNotWithSpaces)
{
    const TIniFile32 ini = IniOf(" [Padded]\n[mainINFO]\nGenerator=Q\n[MainInfo]\nGenerator=R\n");
    EXPECT_EQ(ini.FindSection("MainInfo"), 1); // the first of two
    EXPECT_EQ(ini.FindSection("Padded"), -1);
    EXPECT_EQ(ini.ReadString("MAININFO", "Generator", "-"), "Q");
}

TEST(TIniFile32, ReadsTheFirstEntryOfItsKeyWithinTheSection)
{
    const TIniFile32 ini = IniOf("[S]\n"
                                 "title=lower\n"
                                 "  Title  =  spaced value  \n"
                                 "Title=second\n"
                                 "Formula=a=b\n"
                                 "Empty=\n"
                                 "NoEquals\n"
                                 " [Next] \n"
                                 "Later=1\n");
    EXPECT_EQ(ini.ReadString("S", "Title", "-"), "spaced value");
    EXPECT_EQ(ini.ReadString("S", "Formula", "-"), "a=b");
    EXPECT_EQ(ini.ReadString("S", "Empty", "default"), "default");
    EXPECT_EQ(ini.ReadString("S", "NoEquals", "default"), "default");
    // A trimmed bracketed line ends the section even though FindSection would not match it.
    EXPECT_EQ(ini.ReadString("S", "Later", "none"), "none");
    EXPECT_EQ(ini.ReadString("Missing", "Title", "none"), "none");
}

TEST(TIniFile32, ReadsIntegersInEveryFormOrFallsBack)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{"30", 30},
                 {"0x1E", 30},
                 {"0X1e", 30},
                 {"$1E", 30},
                 {"-7", -7},
                 {"+7", 7},
                 {"abc", 10},
                 {"0x", 10},
                 {"", 10},
                 {"1.5", 10},
                 {"2147483647", 2147483647},
                 {"2147483648", 10},
                 {"$FFFFFFFF", -1},
                 {"12abc", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TIniFile32 ini = IniOf(std::string("[F]\nLength=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("F", "Length", 10), c.value);
    }
}

TEST(TIniFile32, WritesReplaceInsertOrAppend)
{
    TIniFile32 ini;
    ini.WriteString("A", "One", "1");
    ini.WriteInteger("B", "Two", 2);
    ini.WriteString("A", "Three", "3");  // inserted just before the header of [B]
    ini.WriteString("A", "One", "uno");  // replaced in place
    ini.WriteString("C", "", "ignored"); // header only
    ini.WriteString("C", "", "ignored");
    EXPECT_EQ(ini.Lines, (std::vector<std::string>{"", "[A]", "One=uno", "", "Three=3", "[B]",
                                                   "Two=2", "", "[C]"}));
}

TEST(ColorNames, NamesWhereTheTableHasOneHexadecimalElsewhere)
{
    EXPECT_EQ(ColorToString(0x00FF00FF), "clFuchsia");
    EXPECT_EQ(ColorToString(0x00F0CAA6), "clSkyBlue");
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(ColorToString(0x00ABCDEF), "$00ABCDEF");

    EXPECT_EQ(StringToColor("clwhite"), 0x00FFFFFFu);
    EXPECT_EQ(StringToColor("$00123456"), 0x00123456u);
    EXPECT_EQ(StringToColor("0x10"), 16u);
    EXPECT_EQ(StringToColor("255"), 255u);
    EXPECT_EQ(StringToColor("clBtnFace"), 0xFF00000Fu);
    EXPECT_FALSE(StringToColor("notacolour").has_value());
    EXPECT_EQ(ColorToRGB(0xFF00000Fu), MakeColor(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clNone), clWhite);
}

} // namespace
} // namespace quillaby
