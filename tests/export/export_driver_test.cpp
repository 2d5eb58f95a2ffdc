/*
 * Tests ExportAnimation by writing a three-step document in each supported format and checking the
 * returned success message, that the file is not empty, and that the progress callback ends at (3,
 * 3). Other tests check that an empty document writes no file, and that a path inside a missing
 * folder throws an Error whose message starts with the creation-failure text. A read-only target
 * must throw and keep its old bytes. A last test reads the bitmap strip back with Pillow in both
 * orientations. Every loop is driven by the kFormats table.
 */
#include "export/avi_export.h"
#include "export/export_driver.h"
#include "export/xcursor_writer.h"
#include "external_tools.h"
#include "platform/errors.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby {
namespace {

using test::SampleFrame;

// One row of the table the format loops run over: the format to export, the file name inside the
// temporary folder, and the message ExportAnimation must return on success.
struct FormatCase
{
    ExportFormat format;
    const char* name;
    const char* success;
};

// The Xcursor row uses a name with no extension, "left_ptr", and the folder listing below expects
// exactly that name.
const FormatCase kFormats[] = {
    {ExportFormat::AnimatedGif, "out.gif", texts::kExportedGif},
    {ExportFormat::FlashSwf, "out.swf", texts::kExportedSwf},
    {ExportFormat::AviClip, "out.avi", texts::kExportedAvi},
    {ExportFormat::BitmapStrip, "out.bmp", texts::kExportedStrip},
    {ExportFormat::Disassembly, "out.qbd", texts::kExportedDisassembly},
    {ExportFormat::Xcursor, "left_ptr", texts::kExportedXcursor},
};

// Three steps of different depths (32, 4 and 24 bit), so each export has to handle mixed formats
// in one document; they are 16 pixels wide, which gives the strip test its expected sizes.
std::unique_ptr<TKAniCur> ThreeSteps()
{
    return test::DocumentOf(SampleFrame(pf32bit, 16, 6, 0), SampleFrame(pf4bit, 16, 6, 1),
                            SampleFrame(pf24bit, 16, 12, 2));
}

TEST(ExportAnimation, WritesEveryFormatReportingEachStep)
{
    test::TemporaryFolder folder;
    const auto doc = ThreeSteps();
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        ExportOptions options;
        options.format = c.format;
        options.path = folder.File(c.name);
        std::vector<std::pair<int, int>> calls;
        // The callback records every (n, total) pair, but only the last one is checked, so any
        // number of intermediate reports is allowed as long as the final one shows all 3 steps
        // done.
        const std::string done =
            ExportAnimation(*doc, options, [&](int n, int total) { calls.emplace_back(n, total); });
        EXPECT_EQ(done, c.success);
        // file_size throws when the file does not exist, so this also fails if nothing was
        // written.
        EXPECT_GT(std::filesystem::file_size(options.path), 0u);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(3, 3));
    }
    // Nothing but the files asked for, and no temporary file, is left behind.
    std::vector<std::string> names;
    // Besides the six requested names, three numbered PNGs are expected, one per step, written
    // beside one of the formats; any other leftover name would make the comparison fail.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator visits entries in no specified order, so the names are sorted to match
    // the sorted expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"left_ptr", "out.avi", "out.bmp", "out.gif", "out.qbd",
                                        "out.swf", "out0.png", "out1.png", "out2.png"}));
}

TEST(ExportAnimation, ADocumentWithoutFramesWritesNothing)
{
    test::TemporaryFolder folder;
    // A default-constructed TKAniCur has no steps to export.
    TKAniCur empty;
    ExportOptions options;
    options.path = folder.File("out.gif");
    // The empty returned string, with no exception, is how an export of nothing is reported.
    EXPECT_EQ(ExportAnimation(empty, options), "");
    EXPECT_FALSE(std::filesystem::exists(options.path));
}

TEST(ExportAnimation, AMissingFolderIsAClearError)
{
    test::TemporaryFolder folder;
    const auto doc = ThreeSteps();
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        ExportOptions options;
        options.format = c.format;
        options.path = folder.File(std::string("no-such-folder/") + c.name);
        // AVI reports its own fixed message, while every other format starts with the quoted path
        // into the missing folder; StartsWith lets the rest of the message vary.
        const std::string expected = c.format == ExportFormat::AviClip
                                         ? std::string(texts::kAviCreateFileFailed)
                                         : "Cannot create file \"" + folder.File("no-such-folder/");
        EXPECT_THAT([&] { ExportAnimation(*doc, options); },
                    testing::ThrowsMessage<Error>(testing::StartsWith(expected)));
    }
}

TEST(ExportAnimation, AReadOnlyTargetIsRefusedAndKeepsItsContent)
{
    test::TemporaryFolder folder;
    const auto doc = ThreeSteps();
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        test::WriteText(path, "precious");
        // Only read bits are set, so nobody may write the file, not even its owner.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        ExportOptions options;
        options.format = c.format;
        options.path = path;
        EXPECT_THROW(ExportAnimation(*doc, options), Error);
        const auto bytes = test::Slurp(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "precious");
        // Owner write is added back so no read-only file is left in the folder once the loop ends.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

TEST(ExportAnimation, StripIsA32BitBmpThatPillowReads)
{
    QUILLABY_REQUIRE_PILLOW();
    test::TemporaryFolder folder;
    const auto doc = ThreeSteps();
    for (const bool vertical : {false, true}) {
        ExportOptions options;
        options.format = ExportFormat::BitmapStrip;
        options.vertical = vertical;
        options.path = folder.File("strip.bmp");
        ExportAnimation(*doc, options);
        const auto bmp = test::Slurp(options.path);
        // Offset 28 is the bit-count field of the BMP info header, which starts after the 14-byte
        // file header.
        EXPECT_EQ(bmp.at(28), 32); // bits per pixel
        const test::ToolResult result = test::RunPillow(
            "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).size)", options.path);
        ASSERT_EQ(result.status, 0) << result.output;
        // Pillow prints (width, height): three 16-pixel steps side by side give (48, 16), stacked
        // give (16, 48).
        EXPECT_EQ(result.output, vertical ? "(16, 48)\n" : "(48, 16)\n");
    }
}

} // namespace
} // namespace quillaby
