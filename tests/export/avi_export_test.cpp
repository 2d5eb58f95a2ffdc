/*
 * Exports small documents with ExportAvi and reads the written AVI bytes back to check them
 * against the AVI layout. The checks cover the stream header's timing, length, buffer size and
 * frame rectangle, and the bottom-up BGR rows of the first frame chunk drawn on the background.
 * They also cover the key-frame index and the RIFF size. When ffprobe is installed, one test
 * checks that the stream decodes as raw bgr24 at the expected rate with every packet a key frame.
 * Other tests cover steps whose size differs from the first and a target folder that does not
 * exist.
 */
#include "export/avi_export.h"
#include "external_tools.h"
#include "platform/errors.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::kClear;
using test::MakeFrame;
using test::Opaque;
using test::SampleFrame;

// Reads a little-endian 32-bit value; at() throws if the four bytes run past the end of the file.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                                      (b.at(at + 3) << 24));
}

// Returns the offset of the first place the four-character code appears anywhere in the file, and
// records a test failure naming the code when it is absent.
std::size_t Find(const std::vector<std::uint8_t>& b, const char* fourCC)
{
    const std::string text(b.begin(), b.end());
    const std::size_t at = text.find(fourCC);
    EXPECT_NE(at, std::string::npos) << fourCC;
    return at;
}

struct StreamHeader
{
    std::uint32_t scale, rate, length, bufferSize;
    std::uint16_t frame[4];
};

// The +8 skips the chunk's code and size; the following offsets are the scale, rate, length and
// suggested buffer size fields of the AVI stream header, and the four 16-bit values from offset 48
// are its frame rectangle's left, top, right and bottom.
StreamHeader ReadStreamHeader(const std::vector<std::uint8_t>& avi)
{
    const std::size_t strh = Find(avi, "strh") + 8;
    StreamHeader h{};
    h.scale = U32At(avi, strh + 20);
    h.rate = U32At(avi, strh + 24);
    h.length = U32At(avi, strh + 32);
    h.bufferSize = U32At(avi, strh + 36);
    for (int i = 0; i < 4; ++i)
        h.frame[i] = static_cast<std::uint16_t>(avi.at(strh + 48 + 2 * i) |
                                                (avi.at(strh + 49 + 2 * i) << 8));
    return h;
}

TEST(ExportAvi, StreamHeaderTakesTheFirstStepsLengthOrTheCommonTiming)
{
    test::TemporaryFolder folder;
    // Every case expects a rate of 100, so one frame lasts scale hundredths of a second: 6 jiffies
    // give 6 × 100 / 60 = 10, 10 jiffies give 16.67 rounded to 17, a common timing of 3 gives 5,
    // and a zero duration, from the first step or the common timing, gives 1.
    const struct
    {
        std::uint32_t firstRate;
        bool same;
        std::int64_t timing;
        std::uint32_t scale;
    } cases[] = {
        {6, false, 0, 10}, {0, false, 0, 1}, {6, true, 3, 5}, {6, true, 0, 1}, {10, false, 0, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRate);
        SCOPED_TRACE(c.timing);
        const auto doc =
            test::DocumentOf(SampleFrame(pf4bit, 5, c.firstRate, 0), SampleFrame(pf4bit, 5, 30, 1),
                             SampleFrame(pf4bit, 5, 2, 2));
        AviExportOptions options;
        options.sameTiming = c.same;
        options.sameTimingJiffies = c.timing;
        const std::string path = folder.File("clip.avi");
        ExportAvi(*doc, options, path);
        const auto avi = test::Slurp(path);
        const StreamHeader h = ReadStreamHeader(avi);
        EXPECT_EQ(h.scale, c.scale);
        EXPECT_EQ(h.rate, 100u);
        EXPECT_EQ(h.length, 3u);
        EXPECT_EQ(h.bufferSize, 5u * 16u); // 5 pixels of 3 bytes, padded to 16, 5 rows
        // frame[2] and frame[3] are the rectangle's right and bottom, which equal the 5-pixel
        // width and height of every step.
        EXPECT_EQ(h.frame[2], 5);
        EXPECT_EQ(h.frame[3], 5);
    }
}

TEST(ExportAvi, WritesBottomUpRowsOnTheBackgroundAndAKeyFrameIndex)
{
    test::TemporaryFolder folder;
    // A 32-bit frame: half-transparent red on the left, clear on the right, a blue bottom row.
    const auto doc = test::DocumentOf(MakeFrame(pf32bit, 2, 2, [](int x, int y) {
        if (y == 1)
            return Opaque(clBlue);
        return x == 0 ? Color32Of(clRed, 128) : kClear;
    }));
    AviExportOptions options;
    options.background = clLime;
    const std::string path = folder.File("clip.avi");
    ExportAvi(*doc, options, path);
    const auto avi = test::Slurp(path);

    // The 00db chunk holds the first frame; its size is 2 rows of 2 pixels × 3 bytes, each row
    // padded to 8, giving 16.
    const std::size_t data = Find(avi, "00db");
    EXPECT_EQ(U32At(avi, data + 4), 16u);
    // rows points past the chunk's code and size, at the first pixel byte.
    const std::uint8_t* rows = avi.data() + data + 8;
    // First stored row is the bottom one: blue, blue (B, G, R order), then 2 bytes of padding.
    EXPECT_EQ(std::vector<std::uint8_t>(rows, rows + 8),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));
    // Top row: red blended half over lime, then plain lime.
    EXPECT_EQ(std::vector<std::uint8_t>(rows + 8, rows + 14),
              (std::vector<std::uint8_t>{0, 127, 128, 0, 255, 0}));

    // One frame gives one 16-byte index entry; the entry's chunk code sits at idx1 + 8 and its
    // flags word at idx1 + 12.
    const std::size_t idx1 = Find(avi, "idx1");
    EXPECT_EQ(U32At(avi, idx1 + 4), 16u);
    EXPECT_EQ(U32At(avi, idx1 + 12), 0x10u);  // AVIIF_KEYFRAME
    EXPECT_EQ(U32At(avi, 4) + 8, avi.size()); // RIFF size
}

TEST(ExportAvi, FfprobeReadsRawBgr24AtTheStreamsRateWithKeyFramesOnly)
{
    QUILLABY_REQUIRE_TOOL("ffprobe");
    test::TemporaryFolder folder;
    // Steps in 32-, 24- and 8-bit formats must all come out as bgr24; the first step's 6 jiffies
    // make each frame 0.1 s, hence r_frame_rate 10/1.
    const auto doc =
        test::DocumentOf(SampleFrame(pf32bit, 31, 6, 0), SampleFrame(pf24bit, 31, 6, 1),
                         SampleFrame(pf8bit, 31, 20, 2));
    const std::string path = folder.File("clip.avi");
    ExportAvi(*doc, AviExportOptions{}, path);

    const test::ToolResult stream = test::RunTool(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames -of default=nw=1 " +
        test::Quoted(path));
    ASSERT_EQ(stream.status, 0) << stream.output;
    EXPECT_EQ(stream.output, "codec_name=rawvideo\nwidth=31\nheight=31\npix_fmt=bgr24\n"
                             "r_frame_rate=10/1\nnb_read_frames=3\n");

    const test::ToolResult packets = test::RunTool(
        "ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
        test::Quoted(path));
    ASSERT_EQ(packets.status, 0) << packets.output;
    // One line per packet, each K_, meaning the key flag is set and no other.
    EXPECT_EQ(packets.output, "K_\nK_\nK_\n");

    // Decoding every frame succeeds too.
    if (test::HaveTool("ffmpeg")) {
        const test::ToolResult decode =
            test::RunTool("ffmpeg -v error -i " + test::Quoted(path) + " -f null -");
        EXPECT_EQ(decode.status, 0) << decode.output;
        EXPECT_EQ(decode.output, "");
    }
}

TEST(ExportAvi, StepsOfAnotherSizeAreCroppedOrPaddedToTheFirst)
{
    test::TemporaryFolder folder;
    // Steps of widths 4, 2 and 9 share one document; the export must still write all three frames
    // and a RIFF size that matches the file length.
    TKAniCur doc;
    doc.AddFrame(SampleFrame(pf24bit, 4, 6, 0));
    doc.AddFrame(SampleFrame(pf24bit, 2, 6, 1));
    doc.AddFrame(SampleFrame(pf24bit, 9, 6, 2));
    doc.Pack(0, 0);
    const std::string path = folder.File("clip.avi");
    ExportAvi(doc, AviExportOptions{}, path);
    const auto avi = test::Slurp(path);
    EXPECT_EQ(ReadStreamHeader(avi).length, 3u);
    EXPECT_EQ(avi.size(), U32At(avi, 4) + 8u);
}

TEST(ExportAvi, AFileThatCannotBeCreatedIsTheAvisError)
{
    test::TemporaryFolder folder;
    const auto doc = test::DocumentOf(SampleFrame(pf4bit, 8));
    // The subfolder does not exist, so creating the file fails, and ExportAvi reports that as an
    // Error with exactly this message.
    EXPECT_THAT([&] { ExportAvi(*doc, AviExportOptions{}, folder.File("missing/clip.avi")); },
                testing::ThrowsMessage<Error>(testing::StrEq("Failed to create AVI file")));
}

} // namespace
} // namespace quillaby
