/*
 * Checks the INI reader and writer TIniFile32 and the colour name conversions. Text goes in
 * through SetText and comes back through Lines or Text. The tests pin down how sections are found,
 * how keys and values are trimmed and matched, which integer spellings ReadInteger accepts, and
 * where WriteString puts a new line. ScanningIni states the same rules as a plain line scan. A
 * seeded random test drives it and the engine with the same files and writes, and requires the
 * same lines and answers after every step. The last test fixes which colours get a name and which
 * strings StringToColor accepts.
 */
#include "import/color_names.h"
#include "import/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

namespace quillaby {
namespace {

// Builds a file from text in one step so each case can be a const value; SetText does all the
// splitting.
TIniFile32 IniOf(const std::string& text)
{
    TIniFile32 ini;
    ini.SetText(text);
    return ini;
}

TEST(TIniFile32, SplitsAtEveryLineEndAndWritesCrLf)
{
    // Each of \r\n, \n and a lone \r ends a line, and a final line with no line end is still kept.
    const TIniFile32 ini = IniOf("[a]\r\nx=1\ny=2\rz=3");
    EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[a]", "x=1", "y=2", "z=3"}));
    // Text ends every line with \r\n, the last one included, whatever the input used.
    EXPECT_EQ(ini.Text(), "[a]\r\nx=1\r\ny=2\r\nz=3\r\n");
}

TEST(TIniFile32, SectionsMatchWithoutCaseButNotWithSpaces)
{
    // The lines are 0 " [Padded]", 1 "[mainINFO]" and 3 "[MainInfo]". Names compare without case,
    // but the whole line must be the bracketed name, so the padded header never matches and the
    // earlier duplicate wins.
    const TIniFile32 ini = IniOf(" [Padded]\n[mainINFO]\nGenerator=Q\n[MainInfo]\nGenerator=R\n");
    EXPECT_EQ(ini.FindSection("MainInfo"), 1); // the first of two
    EXPECT_EQ(ini.FindSection("Padded"), -1);
    // Reads go to that first section too, so the R in the later duplicate is never seen.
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
    // Keys compare with case after trimming. So title=lower is skipped, the padded Title matches
    // with its value trimmed, and the later Title=second is never reached.
    EXPECT_EQ(ini.ReadString("S", "Title", "-"), "spaced value");
    // Only the first '=' splits key from value.
    EXPECT_EQ(ini.ReadString("S", "Formula", "-"), "a=b");
    // An empty value and a line with no '=' both give the default.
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
    // Decimal may carry a sign, and hexadecimal may start with 0x, 0X or $. Empty text, a bare
    // prefix, a fraction, trailing letters and a decimal past 2147483647 all give the default 10,
    // while $FFFFFFFF is read as a 32-bit pattern and comes back as -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is a one-key file, so only the value text varies.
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
    // Each new section is appended after a blank line. Three lands after the blank line that ends
    // [A], because an insert goes where the section scan stops, at the next header. An empty key
    // writes only the header, and a second such write changes nothing because [C] already exists.
    EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"", "[A]", "One=uno", "", "Three=3", "[B]",
                                                     "Two=2", "", "[C]"}));
}

// The plain reading of the format: every lookup scans the lines. The indexed engine must
// agree with it on every read and every write, in any file.
struct ScanningIni
{
    // The file's lines as the engine split them, without line ends.
    std::vector<std::string> lines;

    // Strips every byte up to and including the space from both ends; the unsigned cast keeps
    // bytes at 0x80 and above from counting as such.
    static std::string Trim(const std::string& t)
    {
        std::size_t a = 0, b = t.size();
        while (a < b && static_cast<unsigned char>(t[a]) <= ' ')
            ++a;
        while (b > a && static_cast<unsigned char>(t[b - 1]) <= ' ')
            --b;
        return t.substr(a, b - a);
    }
    // A header is any line that trims to at least two characters between '[' and ']'. So "[]" and
    // " [B] " end a section, while "[C]x" does not.
    static bool Header(const std::string& line)
    {
        const std::string t = Trim(line);
        return t.size() >= 2 && t.front() == '[' && t.back() == ']';
    }
    // The trimmed text before the first '='; a line with no '=' and a line such as "=4" both have
    // the empty key.
    static std::string Key(const std::string& line)
    {
        const auto eq = line.find('=');
        return eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    }
    // Unlike Header, this compares the untrimmed line, of the same length, with "[name]" letter by
    // letter and without case. So padded headers are never found, and the empty name finds "[]".
    int Find(const std::string& name) const
    {
        const std::string header = "[" + name + "]";
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() == header.size() &&
                std::equal(header.begin(), header.end(), lines[i].begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                return static_cast<int>(i);
        return -1;
    }
    // Answers "-" wherever the engine would return the test's default: no section, no key before
    // the next header, or an empty value. The first line whose key matches decides, so for the
    // empty key a blank line ahead of "=4" yields "-".
    std::string Read(const std::string& section, const std::string& key) const
    {
        const int h = Find(section);
        if (h < 0)
            return "-";
        for (std::size_t i = h + 1; i < lines.size() && !Header(lines[i]); ++i)
            if (Key(lines[i]) == key) {
                const auto eq = lines[i].find('=');
                const std::string v = eq == std::string::npos ? "" : Trim(lines[i].substr(eq + 1));
                return v.empty() ? "-" : v;
            }
        return "-";
    }
    // A missing section is appended after a blank line, with its key line unless the key is empty.
    // In an existing section an empty key writes nothing. Otherwise the first matching line is
    // replaced, or the new line is inserted where the scan stopped: before the next header, or at
    // the end.
    void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        const int h = Find(section);
        if (h < 0) {
            lines.emplace_back();
            lines.push_back("[" + section + "]");
            if (!key.empty())
                lines.push_back(key + "=" + value);
            return;
        }
        if (key.empty())
            return;
        std::size_t i = h + 1;
        for (; i < lines.size() && !Header(lines[i]); ++i)
            if (Key(lines[i]) == key) {
                lines[i] = key + "=" + value;
                return;
            }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), key + "=" + value);
    }
};

TEST(TIniFile32, AgreesWithAPlainScanOnEveryReadAndWrite)
{
    // Duplicate and padded headers, headers made by a key and value, keys without values.
    const std::vector<std::string> pieces = {"[A]",   "[a]",  " [B] ", "[B]",  "k=1",   "K=2",
                                             " k =3", "",     "=4",    "noeq", "[k=5]", "[]",
                                             "j=",    "[C]x", "[C]",   "k=[6]"};
    // The names include one made by a key and value, and the empty name, which finds "[]".
    const std::vector<std::string> sections = {"A", "a", "B", "C", "", "D", "k=5", "E"};
    const std::vector<std::string> keys = {"k", "K", "", "j", "[x", "noeq", "n"};
    // Writing key "[x" with value "y]" makes the line "[x=y]", which counts as a header, so a
    // write can create a section boundary; a value of " z " reads back trimmed.
    const std::vector<std::string> values = {"1", "y]", "", " z "};
    // A fixed seed makes every run repeat the same 300 files and operations.
    std::mt19937 random(7);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            text += pick(pieces) + (random() % 2 ? "\r\n" : "\n");
        TIniFile32 ini;
        ini.SetText(text);
        // The reference starts from the engine's own split, so this test checks lookups and
        // writes, not line splitting.
        ScanningIni plain{ini.Lines()};
        for (int op = 0; op < 12; ++op) {
            const std::string section = pick(sections), key = pick(keys);
            // About half the operations write. Every operation is followed by a full comparison of
            // the lines, the section indexes and each section and key read.
            if (random() % 2) {
                const std::string value = pick(values);
                ini.WriteString(section, key, value);
                plain.Write(section, key, value);
            }
            SCOPED_TRACE(text);
            ASSERT_EQ(ini.Lines(), plain.lines);
            for (const std::string& s : sections) {
                ASSERT_EQ(ini.FindSection(s), plain.Find(s)) << s;
                for (const std::string& k : keys)
                    ASSERT_EQ(ini.ReadString(s, k, "-"), plain.Read(s, k)) << s << " " << k;
            }
        }
    }
}

TEST(ColorNames, NamesWhereTheTableHasOneHexadecimalElsewhere)
{
    // A colour in the name table comes out as its name; any other comes out as $ and eight
    // upper-case hexadecimal digits.
    EXPECT_EQ(ColorToString(0x00FF00FF), "clFuchsia");
    EXPECT_EQ(ColorToString(0x00F0CAA6), "clSkyBlue");
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(ColorToString(0x00ABCDEF), "$00ABCDEF");

    // Names match without case, and numbers may be $ or 0x hexadecimal or decimal; anything else
    // gives an empty optional.
    EXPECT_EQ(StringToColor("clwhite"), 0x00FFFFFFu);
    EXPECT_EQ(StringToColor("$00123456"), 0x00123456u);
    EXPECT_EQ(StringToColor("0x10"), 16u);
    EXPECT_EQ(StringToColor("255"), 255u);
    // A name may give a value with the top byte set, which ColorToRGB turns into an RGB colour;
    // clNone comes out as white.
    EXPECT_EQ(StringToColor("clBtnFace"), 0xFF00000Fu);
    EXPECT_FALSE(StringToColor("notacolour").has_value());
    EXPECT_EQ(ColorToRGB(0xFF00000Fu), MakeColor(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clNone), clWhite);
}

} // namespace
} // namespace quillaby
