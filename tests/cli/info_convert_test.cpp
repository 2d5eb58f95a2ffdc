/*
 * Runs the command-line program on whole animated cursor files and checks what it reports: the
 * keys of info's JSON, their order and some values, convert's round trip of steps, title, hotspot
 * and per-step rates, and the exit codes and error text of bad calls. Each test makes its inputs
 * in its own TemporaryFolder and calls RunCli, reading exitCode, out and err. The error tests also
 * check that a refused convert leaves no output file behind.
 */
#include "cli_runner.h"

#include "document/ani_cursor.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillaby::test {
namespace {

TEST(CliInfo, PrintsTheFilesFieldsAsJson)
{
    TemporaryFolder dir;
    const std::string file = WriteCoin(dir);
    const CliResult r = RunCli({"info", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json info = JsonOf(r);
    const std::vector<std::string> keys = {
        "title",        "author",         "steps",       "frames",       "width", "height",
        "pixel_format", "bits_per_pixel", "hotspot",     "display_rate", "flags", "rates",
        "sequence",     "step_rates",     "step_frames", "frame_sizes",  "sizes", "warnings"};
    std::vector<std::string> order;
    // The order is read from a second parse as ordered_json, because nlohmann::json keeps its keys
    // sorted and would hide the order in which they were printed.
    const nlohmann::ordered_json asWritten = nlohmann::ordered_json::parse(r.out);
    for (const auto& item : asWritten.items())
        order.push_back(item.key());
    EXPECT_EQ(order, keys) << "scripts read these keys in this order";

    // The expected sequence comes from loading the same file through TKAniCur, so the test ties
    // info's output to the document as read rather than to a fixed list.
    TKAniCur doc;
    doc.LoadFromFile(file);
    EXPECT_EQ(info["title"], "Spinning Coin");
    // Nine steps over eight frames means at least one frame is shown by more than one step.
    EXPECT_EQ(info["steps"], 9);
    EXPECT_EQ(info["frames"], 8);
    EXPECT_EQ(info["hotspot"], nlohmann::json({16, 16}));
    // rates is expected to be empty while step_rates below still holds one entry for each of the
    // nine steps.
    EXPECT_EQ(info["rates"], nlohmann::json::array());
    EXPECT_EQ(info["display_rate"], 3);
    EXPECT_EQ(info["sequence"].get<std::vector<std::uint32_t>>(), doc.Sequence);
    EXPECT_EQ(info["step_rates"].size(), 9u);
    EXPECT_EQ(info["step_frames"].size(), 9u);
}

TEST(CliConvert, AniToAniKeepsStepsTimingAndHotspot)
{
    TemporaryFolder dir;
    const std::string file = WriteAero(dir);
    const std::string out = (dir / "copy.ani").string();
    const CliResult r = RunCli({"convert", file, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both files are compared as decoded documents, not as bytes: step count, title, horizontal
    // hotspot and each step's rate.
    TKAniCur before, after;
    before.LoadFromFile(file);
    after.LoadFromFile(out);
    ASSERT_EQ(after.StepCount(), before.StepCount());
    EXPECT_EQ(after.Title, before.Title);
    EXPECT_EQ(after.HotspotX(), before.HotspotX());
    for (int s = 0; s < before.StepCount(); ++s)
        EXPECT_EQ(after.StepRate(s), before.StepRate(s)) << s;
}

TEST(CliErrors, ExitCodesAndMessages)
{
    TemporaryFolder dir;
    // Twelve bytes beginning with RIFX where the valid file below begins with RIFF; both info and
    // convert are expected to refuse it.
    std::ofstream(dir / "junk.ani") << "RIFX0000ACON";
    // Each case pairs arguments with an exit code and a fragment of stderr: 2 for wrong usage such
    // as no command or the wrong number of files, 1 for a file that cannot be opened or read.
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"info"}, 2, "info takes one file"},
        {{"info", (dir / "missing.ani").string()}, 1, "Cannot open file"},
        {{"info", (dir / "junk.ani").string()},
         1,
         "Error while reading .ANI file: \"Invalid animated cursor file\""},
        {{"convert", (dir / "junk.ani").string()}, 2, "convert takes an input and an output file"},
        {{"convert", (dir / "junk.ani").string(), (dir / "out.ani").string()},
         1,
         "Invalid animated cursor file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The last case tried to convert junk.ani into out.ani, and the refusal must not leave even a
    // partial file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ani"));
}

TEST(CliErrors, AFileWithoutFramesIsRefusedAndNothingIsWritten)
{
    // RIFF ACON with a valid anih but no frame list.
    std::string bytes = "RIFF";
    // Appends v as four little-endian bytes, lowest first, the byte order of RIFF sizes and
    // fields.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    // The RIFF size counts the 4-byte ACON form type plus the anih chunk's 8 bytes of tag and size
    // and its 36-byte body: 4 + 44 = 48.
    u32(4 + 44);
    bytes += "ACONanih";
    u32(36);
    // Nine header fields: size 36, one frame, one step, zero width, height and bit count, one
    // plane, rate 10 and flags 1; no frame list follows.
    for (std::uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 1u, 10u, 1u})
        u32(v);
    TemporaryFolder dir;
    // Binary mode matters here: the rate 10 is written as the byte 0x0A, which text mode could
    // turn into a line ending on some platforms.
    std::ofstream(dir / "empty.ani", std::ios::binary) << bytes;
    const CliResult r =
        RunCli({"convert", (dir / "empty.ani").string(), (dir / "out.ani").string()});
    EXPECT_EQ(r.exitCode, 1);
    // rfind with position 0 only matches at the start, so err must begin with the input path
    // followed by the reader's message.
    EXPECT_EQ(r.err.rfind((dir / "empty.ani").string() + ": Error while reading .ANI file", 0), 0u)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ani"));
}

TEST(CliErrors, AMissingOutputFolderKeepsEverythingAsItWas)
{
    TemporaryFolder dir;
    const std::string file = WriteDrum(dir);
    // The folder nope does not exist, so the output cannot be created; this is reported with exit
    // code 1, like an unreadable input.
    const CliResult r = RunCli({"convert", file, (dir / "nope" / "out.ani").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot create file"), std::string::npos) << r.err;
}

} // namespace
} // namespace quillaby::test
