#include "cli_runner.h"

#include "document/ani_cursor.h"
#include "platform/bmp_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace quillaby::test {
namespace {

bool HaveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

void WriteBmp(const std::filesystem::path& path, int width, int height)
{
    Bitmap strip(width, height, pf24bit);
    strip.Fill(clBlue);
    const auto bytes = EncodeBmp(strip);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(CliConvert, EveryInputKindOpensAsTheOpenCommandWould)
{
    TemporaryFolder dir;
    WriteBmp(dir / "strip.bmp", 96, 32);
    const CliResult strip =
        RunCli({"convert", (dir / "strip.bmp").string(), (dir / "s.ani").string()});
    ASSERT_EQ(strip.exitCode, 0) << strip.err;
    TKAniCur doc;
    doc.LoadFromFile((dir / "s.ani").string());
    EXPECT_EQ(doc.StepCount(), 3);
    EXPECT_EQ(doc.Title, "Converted from strip.bmp");

    WriteBmp(dir / "square.bmp", 32, 32);
    const CliResult square =
        RunCli({"convert", (dir / "square.bmp").string(), (dir / "q.ani").string()});
    EXPECT_EQ(square.exitCode, 1);
    EXPECT_NE(
        square.err.find("The selected bitmap file is not a bitmap strip. Unable to continue."),
        std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "q.ani"));

    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=24x24:rate=10 -frames:v 3 ";
    ASSERT_EQ(std::system((make + (dir / "clip.gif").string()).c_str()), 0);
    ASSERT_EQ(
        std::system((make + "-c:v rawvideo -pix_fmt bgr24 " + (dir / "clip.avi").string()).c_str()),
        0);
    for (const char* input : {"clip.gif", "clip.avi"}) {
        SCOPED_TRACE(input);
        const CliResult r = RunCli({"convert", (dir / input).string(), (dir / "out.ani").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        TKAniCur converted;
        converted.LoadFromFile((dir / "out.ani").string());
        EXPECT_EQ(converted.StepCount(), 3);
        EXPECT_EQ(converted.StepFrame(0).GetWidth(), 24);
    }
}

TEST(CliConvert, MissingAviModuleIsAClearError)
{
    TemporaryFolder dir;
    // Any bytes will do: the module is needed before the clip is looked at.
    std::ofstream(dir / "clip.avi") << "RIFF";
    setenv("QUILLABY_AVI_MODULE", (dir / "absent.so").c_str(), 1);
    const CliResult r = RunCli({"convert", (dir / "clip.avi").string(), (dir / "o.ani").string()});
    unsetenv("QUILLABY_AVI_MODULE");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, testing::HasSubstr("AVI decoding module"));
    EXPECT_THAT(r.err, testing::HasSubstr("absent.so"));
    EXPECT_FALSE(std::filesystem::exists(dir / "o.ani"));
}

TEST(CliConvert, AniIntoEveryExportFormat)
{
    TemporaryFolder dir;
    const std::string file = WriteCoin(dir);
    for (const char* name : {"a.gif", "a.swf", "a.avi", "a.bmp", "a.qbd"}) {
        SCOPED_TRACE(name);
        const CliResult r =
            RunCli({"convert", file, (dir / name).string(), "--background", "#336699"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_GT(std::filesystem::file_size(dir / name), 0u);
    }
    const CliResult back =
        RunCli({"convert", (dir / "a.qbd").string(), (dir / "back.ani").string()});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    TKAniCur original, again;
    original.LoadFromFile(file);
    again.LoadFromFile((dir / "back.ani").string());
    EXPECT_EQ(again.StepCount(), original.StepCount());
}

TEST(CliUsage, BadArgumentsWriteNothingAndExitWithTwo)
{
    TemporaryFolder inputs, dir;
    const std::string file = WriteCoin(inputs);
    const std::string out = (dir / "out.ani").string();
    const std::vector<std::vector<std::string>> cases = {
        {"depth", file, out, "--bits", "3"},
        {"depth", file, out},
        {"resize", file, out, "--size", "32x32", "--method", "squash"},
        {"resize", file, out, "--size", "300x32"},
        {"edit", file, out, "--hflip", "9"},
        {"edit", file, out, "--rotate", "x@all"},
        {"edit", file, out, "--import", file + "@99"},
        {"convert", file, (dir / "out.txt").string()},
        {"export-frame", file, "42", (dir / "f.png").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(CliEdit, ImportAppendsAFrameFromAnotherCursor)
{
    TemporaryFolder dir;
    const std::string file = WriteCoin(dir);
    const std::string other = WriteDrum(dir);
    const CliResult r = RunCli(
        {"edit", file, (dir / "out.ani").string(), "--import", other + "@2", "--hflip", "9"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TKAniCur doc;
    doc.LoadFromFile((dir / "out.ani").string());
    EXPECT_EQ(doc.StepCount(), 10);
    EXPECT_EQ(doc.StepRate(9), 10u);
}

TEST(CliEdit, FramesPageEditsRunAsTheWindowsCommandsAndTheirRefusalsWriteNothing)
{
    TemporaryFolder inputs;
    const std::string file = WriteCoin(inputs);
    const std::string other = WriteAero(inputs); // 32-bit, not 4-bit
    TKAniCur original;
    original.LoadFromFile(file);
    const int steps = original.StepCount();
    ASSERT_GE(steps, 4);

    struct Case
    {
        std::vector<std::string> edits;
        int exitCode;
        int expectedSteps; // when it worked
        std::string errorPart;
    };
    const Case cases[] = {
        {{"--add-blank", "2", "--duplicate", "1x3"}, 0, steps + 5, ""},
        {{"--remove", "0-1", "--reverse", "all", "--swap", "0,1"}, 0, steps - 2, ""},
        {{"--remove", "all"}, 1, 0, "must always contain one frame"},
        {{"--reverse", "0,2"}, 2, 0, "--reverse takes all or A-B"},
        {{"--reverse", "0-2147483647"}, 2, 0, "--reverse takes all or A-B"},
        {{"--swap", "0," + std::to_string(steps)}, 2, 0, "out of range"},
        {{"--length", "x"}, 2, 0, "--length"},
        {{"--append", other},
         1,
         0,
         "aero_working.ani: In order to be merged, the two animated cursors need to have the same "
         "color format"},
        {{"--append", file}, 0, 2 * steps, ""},
    };
    for (const Case& c : cases) {
        TemporaryFolder dir;
        std::vector<std::string> args = {"edit", file, (dir / "out.ani").string()};
        args.insert(args.end(), c.edits.begin(), c.edits.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.edits.front() << ": " << r.err;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
        if (c.exitCode != 0) {
            EXPECT_FALSE(std::filesystem::exists(dir / "out.ani")) << c.edits.front();
            continue;
        }
        TKAniCur doc;
        doc.LoadFromFile((dir / "out.ani").string());
        EXPECT_EQ(doc.StepCount(), c.expectedSteps) << c.edits.front();
    }
}

TEST(CliEdit, TextsHotspotAndLengthsReachTheSavedFile)
{
    TemporaryFolder dir;
    const std::string file = WriteCoin(dir);
    const CliResult r = RunCli({"edit", file, (dir / "out.ani").string(), "--title", "Coin",
                                "--author", "Me", "--hotspot", "3,4", "--length", "7@1,2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TKAniCur doc;
    doc.LoadFromFile((dir / "out.ani").string());
    EXPECT_EQ(doc.Title, "Coin");
    EXPECT_EQ(doc.Author, "Me");
    EXPECT_EQ(doc.HotspotX(), 3);
    EXPECT_EQ(doc.HotspotY(), 4);
    EXPECT_EQ(doc.StepRate(1), 7u);
    EXPECT_EQ(doc.StepRate(2), 7u);
}

} // namespace
} // namespace quillaby::test
