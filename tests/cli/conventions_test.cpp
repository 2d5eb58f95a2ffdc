#include "cli_runner.h"

#include "app/export_page.h"
#include "document/ani_cursor.h"
#include "export/export_formats.h"
#include "platform/bmp_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace quillaby::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteStrip(const fs::path& path)
{
    Bitmap strip(96, 32, pf24bit);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x)
            strip.SetPixel(x, y, MakeColor(x * 2, y * 6, 200));
    const auto bytes = EncodeBmp(strip);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A folder holding a three-step cursor made from a strip, and what else the cases need.
class CliConventions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteStrip(dir / "strip.bmp");
        const CliResult made = RunCli({"convert", P("strip.bmp"), P("in.ani"), "--quiet"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const CliResult gif = RunCli({"convert", P("in.ani"), P("in.gif"), "-q"});
        ASSERT_EQ(gif.exitCode, 0) << gif.err;
        fs::copy_file(dir / "in.gif", dir / "gif-named.ani");
        fs::copy_file(dir / "in.ani", dir / "-dash.ani");
        std::ofstream(dir / "existing.ani") << "keep me";
    }

    std::string P(const std::string& name) const { return (dir / name).string(); }

    TemporaryFolder dir;
};

TEST_F(CliConventions, FollowTheUnixToolConventions)
{
    const std::string in = P("in.ani");
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
        std::string out; // expected at the start of stdout ("" : not checked)
        std::string err; // expected within stderr ("" : stderr must be empty)
        std::string stdinFile = {};
    } cases[] = {
        // help and version, globally and per command
        {{"--version"}, 0, "quillaby-cli 2.", ""},
        {{"--help"}, 0, "usage: quillaby-cli [-q] [-n] COMMAND", ""},
        {{"-h"}, 0, "usage: quillaby-cli [-q] [-n] COMMAND", ""},
        {{"convert", "--help"}, 0, "usage: quillaby-cli convert", ""},
        {{"depth", in, "-h"}, 0, "usage: quillaby-cli depth", ""},
        {{"info", "--version"}, 0, "quillaby-cli 2.", ""},
        // an argument error is one line and a hint, exit 2
        {{"convert", in},
         2,
         "",
         "quillaby-cli: convert takes an input and an output file\n"
         "Try 'quillaby-cli convert --help' for more information.\n"},
        {{"convert", in, P("o.ani"), "--frobnicate"}, 2, "", "convert has no option --frobnicate"},
        {{"depth", in, P("o.ani"), "--bits"}, 2, "", "--bits needs a value"},
        {{"depth", in, P("o.ani"), "--shadow=yes", "--bits", "32"},
         2,
         "",
         "--shadow takes no value"},
        // options anywhere, --opt=value, -- ends the options
        {{"depth", "--bits=8", in, P("o1.ani")}, 0, P("o1.ani") + ": ", ""},
        {{"resize", in, "--size", "16x16", P("o2.ani"), "--method=fit"}, 0, P("o2.ani") + ": ", ""},
        {{"info", "--", "-dash.ani"}, 0, "{", ""},
        // every runtime error names its file, exit 1
        {{"convert", P("missing.ani"), P("o3.ani")},
         1,
         "",
         P("missing.ani") + ": Cannot open file"},
        {{"convert", in, P("no/such/dir/o.gif")}, 1, "", P("no/such/dir/o.gif") + ": "},
        {{"export-frame", in, "0", P("no/such/dir/f.png")}, 1, "", P("no/such/dir/f.png") + ": "},
        // - reads standard input and writes standard output
        {{"info", "-"}, 0, "{", "", P("in.ani")},
        {{"convert", "-", "-", "--format=ani"},
         0,
         "RIFF",
         "standard output: Successfully saved",
         P("in.gif")},
        {{"convert", in, "-", "--format", "gif"},
         0,
         "GIF89a",
         "standard output: Successfully exported"},
        {{"export-frame", in, "1", "-", "--format=png"}, 0, "\x89PNG", "standard output: "},
        {{"depth", in, "-", "--bits", "4", "-q"}, 0, "RIFF", ""},
        {{"convert", in, "-"}, 2, "", "needs --format"},
        {{"convert", in, "-", "--format", "qbd"}, 2, "", "cannot go to standard output"},
        {{"convert", in, P("o4.gif"), "--format", "gif"}, 2, "", "--format applies only when"},
        {{"info", "-"}, 1, "", "standard input: ", P("existing.ani")},
        // --no-clobber and --quiet; the success line is the same for every format
        {{"convert", in, P("existing.ani"), "--no-clobber"},
         1,
         "",
         P("existing.ani") + ": already exists"},
        {{"convert", in, P("o5.ani")},
         0,
         P("o5.ani") + ": Successfully saved animated cursor.\n",
         ""},
        {{"convert", in, P("o5.gif")},
         0,
         P("o5.gif") + ": Successfully exported animated GIF.\n",
         ""},
        {{"export-frame", in, "0", P("f.png")},
         0,
         P("f.png") + ": Successfully exported frame",
         ""},
        {{"convert", in, P("o6.gif"), "--quiet"}, 0, "", ""},
        // the options every command takes may come before its name, and only those
        {{"-q", "convert", in, P("o8.gif")}, 0, "", ""},
        {{"--quiet", "-n", "convert", in, P("existing.ani")}, 1, "", "already exists"},
        {{"-q", "--help"}, 0, "usage: quillaby-cli [-q] [-n] COMMAND", ""},
        {{"-q", "help", "depth"}, 0, "usage: quillaby-cli depth", ""},
        {{"-n", "info", in}, 2, "", "info has no option -n"},
        {{"--bits", "8", "depth", in, P("o9.ani")},
         2,
         "",
         "quillaby-cli: unknown option before the command: --bits\n"
         "Try 'quillaby-cli --help' for more information.\n"},
        {{"-q"}, 2, "", "no command given"},
        // an option that does not apply to the chosen formats is an error
        {{"convert", in, P("o7.ani"), "--background", "clRed"}, 2, "", "--background applies only"},
        {{"convert", in, P("o7.avi"), "--opaque"}, 2, "", "--opaque applies only to .gif"},
        {{"convert", in, P("o7.gif"), "--vertical"}, 2, "", "--vertical applies only to .bmp"},
        {{"convert", in, P("o7.swf"), "--optimize"}, 2, "", "--optimize applies only to .gif"},
        {{"convert", in, P("o7.qbd"), "--same-timing", "5"}, 2, "", "--same-timing applies only"},
        {{"depth", in, P("o7.ani"), "--bits", "8", "--shadow"}, 2, "", "--shadow applies only"},
        {{"depth", in, P("o7.ani"), "--bits", "32", "--keep-transparency"}, 2, "", "applies only"},
        {{"edit", in, P("o7.ani"), "--hflip", "0", "--method", "fit"},
         2,
         "",
         "--method applies only"},
        {{"export-frame", in, "0", P("f.ico"), "--background", "clRed"}, 2, "", "does not apply"},
        // info reads what convert reads, and knows kinds by their content
        {{"info", P("strip.bmp")}, 0, "{", ""},
        {{"info", P("in.gif")}, 0, "{", ""},
        {{"info", P("gif-named.ani")}, 0, "{", ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        const CliResult r = RunCli(c.args, {dir.Path(), c.stdinFile});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        }
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
        // Nothing but the hint follows an argument error: no page of usage.
        if (c.exitCode == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        }
    }
    EXPECT_EQ(Slurp(dir / "existing.ani"), "keep me");
    EXPECT_GT(fs::file_size(dir / "o6.gif"), 0u);
    EXPECT_GT(fs::file_size(dir / "o8.gif"), 0u);
    for (const char* refused :
         {"o7.ani", "o7.avi", "o7.gif", "o7.qbd", "f.ico", "o4.gif", "o9.ani"})
        EXPECT_FALSE(fs::exists(dir / refused)) << refused;
}

TEST_F(CliConventions, ConvertTakesTheOptionsTheExportPageOffersAndNoOthers)
{
    const auto offered = [](const ExportPageView& view, const std::string& option) {
        if (option == "--background")
            return view.backgroundEnabled;
        if (option == "--opaque")
            return view.checkVisible && view.checkCaption == "Non-Transparent Animation";
        if (option == "--vertical")
            return view.checkVisible && view.checkCaption == "Build a Vertical Bitmap";
        if (option == "--optimize")
            return view.optimizeVisible;
        if (option == "--same-timing")
            return view.timingVisible;
        return view.sizesVisible;
    };
    const std::vector<std::vector<std::string>> options = {
        {"--background", "clRed"}, {"--opaque"},     {"--vertical"}, {"--optimize"},
        {"--same-timing", "5"},    {"--sizes", "32"}};
    for (const ExportFormatInfo& format : ExportFormats()) {
        ExportOptions page;
        ChangeExportFormat(page, format.format);
        const ExportPageView view = ExportViewOf(page);
        for (const auto& option : options) {
            SCOPED_TRACE(std::string(format.name) + " " + option.front());
            std::vector<std::string> args = {"convert", P("in.ani"),
                                             P(std::string("out") + format.extension), "-q"};
            if (!*format.extension)
                args.insert(args.end(), {"--format", format.name});
            args.insert(args.end(), option.begin(), option.end());
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.exitCode, offered(view, option.front()) ? 0 : 2) << r.err;
        }
    }
}

TEST_F(CliConventions, StandardStreamsCarryTheSameBytesAsFiles)
{
    const CliResult toFile = RunCli({"convert", P("in.ani"), P("copy.gif"), "-q"});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const CliResult toStdout =
        RunCli({"convert", "-", "-", "--format=gif", "-q"}, {{}, dir / "in.ani"});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, Slurp(dir / "copy.gif"));
}

TEST_F(CliConventions, TitlesComeOutAsUtf8WhateverTheirEncoding)
{
    const struct
    {
        std::string stripName; // the title is "Converted from " and the name
        std::string expected;
    } cases[] = {
        {"caf\xC3\xA9.bmp", "caf\xC3\xA9.bmp"}, // UTF-8 stays as it is
        {"caf\xE9.bmp", "caf\xC3\xA9.bmp"},     // Windows-1252 é
        {"\x80uro.bmp", "\xE2\x82\xAC"
                        "uro.bmp"},               // Windows-1252 €
        {"\xE2\x82\xAC.bmp", "\xE2\x82\xAC.bmp"}, // UTF-8 €
        {"x\xC3(.bmp", "x\xC3\x83(.bmp"},         // broken UTF-8 is Windows-1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::copy_file(dir / "strip.bmp", dir / c.stripName, fs::copy_options::overwrite_existing);
        const CliResult made = RunCli({"convert", P(c.stripName), P("t.ani"), "-q"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const CliResult info = RunCli({"info", P("t.ani")});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(JsonOf(info)["title"], "Converted from " + c.expected);
    }
}

TEST(CliWarnings, EverySizeIsKeptWithoutWarningAndListedInInfo)
{
    const std::string file = CorpusFile("ani/woodpig-busy.ani");
    if (!fs::exists(file))
        GTEST_SKIP() << "corpus not present";
    TemporaryFolder dir;
    const std::string out = (dir / "o.ani").string();
    const CliResult r = RunCli({"convert", file, out, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    for (const std::string& path : {file, out}) {
        SCOPED_TRACE(path);
        const CliResult info = RunCli({"info", path});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        const nlohmann::json json = JsonOf(info);
        EXPECT_EQ(json["frame_sizes"][0], nlohmann::json({"32x32", "64x64"}));
        EXPECT_EQ(json["sizes"], nlohmann::json({"32x32", "64x64"}));
        EXPECT_EQ(json["warnings"], nlohmann::json::array());
    }
}

} // namespace
} // namespace quillaby::test
