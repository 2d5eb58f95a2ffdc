#include "cli_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace quillaby::test {
namespace {

std::string Field(const std::string& json, const std::string& name)
{
    const std::size_t at = json.find("\"" + name + "\": ");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 4;
    return json.substr(start, json.find('\n', start) - start);
}

std::vector<unsigned char> Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Width and height from the PNG's header chunk.
std::pair<unsigned, unsigned> PngSize(const std::filesystem::path& path)
{
    const auto b = Bytes(path);
    if (b.size() < 24)
        return {0, 0};
    const auto u32 = [&](std::size_t at) {
        return (unsigned{b[at]} << 24) | (unsigned{b[at + 1]} << 16) | (unsigned{b[at + 2]} << 8) |
               b[at + 3];
    };
    return {u32(16), u32(20)};
}

TEST(CliXcursor, ConvertsBothWaysThroughTheOpenCommand)
{
    TemporaryFolder dir;
    const std::string file = WriteAero(dir);
    const std::string xcursor = (dir / "wait").string();
    const CliResult written =
        RunCli({"convert", file, xcursor, "--format", "xcursor", "--sizes", "24,32,48"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    const CliResult original = RunCli({"info", file});
    const CliResult largest = RunCli({"info", xcursor});
    const CliResult smallest = RunCli({"info", "--size", "20", xcursor});
    ASSERT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_EQ(Field(largest.out, "width"), "48,");
    EXPECT_EQ(Field(smallest.out, "width"), "24,");
    EXPECT_EQ(Field(largest.out, "step_rates"), Field(original.out, "step_rates"));
    EXPECT_EQ(Field(largest.out, "steps"), Field(original.out, "steps"));

    const std::string back = (dir / "back.ani").string();
    ASSERT_EQ(RunCli({"convert", "--size", "32", xcursor, back}).exitCode, 0);
    const CliResult reopened = RunCli({"info", back});
    EXPECT_EQ(Field(reopened.out, "step_rates"), Field(original.out, "step_rates"));
    EXPECT_EQ(Field(reopened.out, "hotspot"), Field(original.out, "hotspot"));
    EXPECT_EQ(Field(reopened.out, "width"), Field(original.out, "width"));
}

TEST(CliXcursor, RefusesSizesThatDoNotApply)
{
    TemporaryFolder dir;
    struct Case
    {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"convert", "in.ani", "out.gif", "--sizes", "32"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--sizes", "32,0"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--sizes", "32,,48"}},
        {{"convert", "in.ani", "out", "--format", "xcursor", "--background", "clRed"}},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args, {dir.Path(), {}});
        EXPECT_EQ(r.exitCode, 2) << c.args.back() << r.err;
    }
}

TEST(CliThumbnail, WritesThePngOfTheSizeAndNothingForADamagedFile)
{
    TemporaryFolder dir;
    const std::string ani = WriteCoin(dir);
    const std::string xcursor = (dir / "coin").string();
    ASSERT_EQ(RunCli({"convert", ani, xcursor, "--format", "xcursor"}).exitCode, 0);
    for (const std::string& input : {ani, xcursor}) {
        SCOPED_TRACE(input);
        const auto png = dir / "thumb.png";
        const CliResult r = RunCli({"thumbnail", "-s", "96", input, png.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(PngSize(png), std::make_pair(96u, 96u));
        std::filesystem::remove(png);
    }
    auto damaged = Bytes(xcursor);
    damaged.resize(damaged.size() / 2);
    std::ofstream(dir / "damaged", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    const CliResult r =
        RunCli({"thumbnail", "-s", "64", (dir / "damaged").string(), (dir / "t.png").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("X cursor"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.png"));
    EXPECT_EQ(RunCli({"thumbnail", ani, (dir / "t.png").string()}).exitCode, 2); // no -s
}

} // namespace
} // namespace quillaby::test
