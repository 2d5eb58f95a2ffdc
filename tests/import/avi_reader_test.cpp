// The AVI reader against clips made by the ffmpeg program at test time, plus damaged copies.
#include "import/avi_reader.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace quillaby {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The probe runs once per process; its result is cached in the static.
bool HaveFfmpeg()
{
    static const bool have = std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0;
    return have;
}

// Wrapped in do/while so it acts as one statement; GTEST_SKIP returns from the test body, which
// the macro must be used in.
#define REQUIRE_FFMPEG()                                                                           \
    do {                                                                                           \
        if (!HaveFfmpeg())                                                                         \
            GTEST_SKIP() << "the ffmpeg program is not installed";                                 \
    } while (false)

// Left half of each frame shows bits 0-2 of the frame number, the right half bits 3-5, each bit
// a whole red, green or blue channel: even lossy codecs keep 64 frames apart.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Twenty frames use only numbers 0 to 19 of the 64 the pattern can tell apart.
constexpr int kFrames = 20;

// Builds ffmpeg arguments for a lavfi source whose geq expressions paint the left half from bits
// 0-2 of frame N and the right half from bits 3-5. For example, frame 13 is binary 001101: the
// left half is red 255, green 0, blue 255, and the right half is red only.
std::string PatternInput(int rate, int frames = kFrames, const char* size = "64x48")
{
    auto bit = [](int shift) {
        return "255*if(lt(X,W/2),mod(floor(N/" + std::to_string(1 << shift) + "),2),mod(floor(N/" +
               std::to_string(1 << (shift + 3)) + "),2))";
    };
    // The source's own duration ends it even where -frames:v does not (with an audio input).
    const std::string duration = std::to_string((frames + 0.5) / rate);
    // The duration is given half a frame past the last frame; 20 frames at 15 fps gives 1.366667
    // seconds.
    return "-f lavfi -i \"color=black:s=" + std::string(size) + ":r=" + std::to_string(rate) +
           ":d=" + duration + ",format=rgb24,geq=r='" + bit(0) + "':g='" + bit(1) + "':b='" +
           bit(2) + "'\" -frames:v " + std::to_string(frames);
}

// Maps three bits to a pure colour, bit 0 to red, bit 1 to green, bit 2 to blue; 5 becomes (255,
// 0, 255).
TColor HalfColor(int bits)
{
    return MakeColor(255 * (bits & 1), 255 * ((bits >> 1) & 1), 255 * ((bits >> 2) & 1));
}

// The output path is wrapped in single quotes for the shell; success needs both a zero exit status
// and the file on disk.
bool MakeClip(const fs::path& out, const std::string& args)
{
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" +
                                out.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::exists(out);
}

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Offset of the first match of the four-byte tag, or the buffer size if the tag is absent.
std::size_t FindTag(const Bytes& bytes, const char* tag)
{
    const auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
    return at == bytes.end() ? bytes.size() : static_cast<std::size_t>(at - bytes.begin());
}

// Reads little-endian; the top byte is cast first so the 24-bit shift is done unsigned.
std::uint32_t U32(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Writes little-endian, lowest byte first, overwriting four bytes in place.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offset of a field of the first stream header; ffmpeg writes the video stream first.
constexpr std::size_t kScale = 20, kRate = 24, kStart = 28;
// Skips the chunk's tag and size (8 bytes); the fields are then at 20 (scale), 24 (rate) and 28
// (start) from the start of the stream header's body.
std::size_t StrhAt(const Bytes& clip, std::size_t field)
{
    return FindTag(clip, "strh") + 8 + field;
}

// Largest difference over the three channels, from 0 to 255.
int Distance(TColor a, TColor b)
{
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                     std::abs(BlueOf(a) - BlueOf(b))});
}

// Which pattern frame the bitmap shows; -1 when a half is further than `tolerance` from every
// pattern colour.
int PatternFrameOf(const Bitmap& bitmap, int tolerance)
{
    // Samples the centre of each half, (16, 24) and (48, 24), and thresholds each channel at 128
    // to recover three bits.
    int number = 0;
    for (int half = 0; half < 2; ++half) {
        const TColor seen = bitmap.Pixel(half == 0 ? kWidth / 4 : 3 * kWidth / 4, kHeight / 2);
        const int bits =
            (RedOf(seen) >= 128) | ((GreenOf(seen) >= 128) << 1) | ((BlueOf(seen) >= 128) << 2);
        if (Distance(seen, HalfColor(bits)) > tolerance)
            return -1;
        // The right half supplies the high bits: left 5 and right 1 give 5 | 8 = 13.
        number |= bits << (3 * half);
    }
    return number;
}

// The AviError's message must equal the expected text exactly, not just contain it.
void ExpectAviError(const std::function<void()>& action, const char* message)
{
    EXPECT_THAT(action, testing::ThrowsMessage<AviError>(testing::StrEq(message)));
}

// ---- Decoding every kind of clip ------------------------------------------------------------

struct CodecCase
{
    const char* name;
    const char* args;
    PixelFormat format;
    // Largest channel difference allowed between a sampled half and its pattern colour.
    int tolerance;
};

// Lets gtest print a case by its name alone.
void PrintTo(const CodecCase& c, std::ostream* os)
{
    *os << c.name;
}

class AviCodecs : public testing::TestWithParam<CodecCase>
{
};

TEST_P(AviCodecs, EveryFrameInAnyOrderIsTheRightOne)
{
    REQUIRE_FFMPEG();
    const CodecCase& codec = GetParam();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "clip.avi";
    // The clip runs at 15 fps for 20 frames, so LastFrame is 19.
    ASSERT_TRUE(MakeClip(clip, PatternInput(15) + " " + codec.args)) << codec.args;

    TKAVIReader reader;
    reader.Open(clip.string());
    EXPECT_EQ(reader.FileName(), clip.string());
    EXPECT_EQ(reader.FirstFrame(), 0);
    EXPECT_EQ(reader.LastFrame(), kFrames - 1);
    // 1/15 s is 6.67 hundredths of a second, which rounds to 7.
    EXPECT_EQ(reader.FrameDuration(), 7);

    // Backwards, forwards, repeated and jumping both ways: each one from the key frame before it
    // or onwards from the previous call.
    std::vector<int> order = {19, 0, 1, 2,  2,  3,  10, 4,  18, 17, 5, 6,
                              7,  8, 9, 11, 12, 13, 14, 15, 16, 19, 0};
    for (int position : order) {
        SCOPED_TRACE("frame " + std::to_string(position));
        const Bitmap frame = reader.GetFrame(position);
        ASSERT_EQ(frame.Width(), kWidth);
        ASSERT_EQ(frame.Height(), kHeight);
        EXPECT_EQ(frame.Format(), codec.format);
        EXPECT_EQ(PatternFrameOf(frame, codec.tolerance), position);
        // The pattern is fully opaque, so a 32-bit frame must carry alpha 255.
        if (codec.format == pf32bit) {
            EXPECT_EQ(frame.Alpha(1, 1), 255);
        }
    }
    reader.Close();
    // After Close, the reader reports an empty file name, just like a new one.
    EXPECT_EQ(reader.FileName(), "");
}

// The lambda names each instance after its case, for example
// Ffmpeg/AviCodecs/EveryFrameInAnyOrderIsTheRightOne/mjpeg.
INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, AviCodecs,
    testing::Values(
        CodecCase{"rawvideo_bgr24", "-c:v rawvideo -pix_fmt bgr24", pf24bit, 0},
        CodecCase{"rawvideo_pal8", "-c:v rawvideo -pix_fmt pal8", pf8bit, 8},
        CodecCase{"rawvideo_bgra", "-c:v rawvideo -pix_fmt bgra", pf32bit, 0},
        CodecCase{"mjpeg", "-c:v mjpeg -q:v 2", pf24bit, 24},
        CodecCase{"cinepak", "-c:v cinepak", pf24bit, 40},
        CodecCase{"msvideo1", "-c:v msvideo1", pf24bit, 8},
        // Reordered B-frames and key frames a few frames apart: random access has to start
        // at a key frame early enough and place frames by display order, not file order.
        CodecCase{"mpeg4_bframes", "-c:v mpeg4 -q:v 2 -g 7 -bf 2", pf24bit, 24},
        CodecCase{"h264_bframes",
                  "-c:v libx264 -preset medium -crf 10 -bf 3 -g 9 -sc_threshold 0 -pix_fmt yuv420p",
                  pf24bit, 24}),
    [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

// The same translucent clip is stored as raw BGRA and as PNG; 0.4 alpha is 0.4 * 255 = 102.
TEST(AviReader, AlphaChannelGivesA32BitFrame)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    for (const char* codec : {"-c:v rawvideo -pix_fmt bgra", "-c:v png -pix_fmt rgba"}) {
        SCOPED_TRACE(codec);
        const fs::path clip = dir / "alpha.avi";
        ASSERT_TRUE(MakeClip(clip, "-f lavfi -i color=c=0x3366CC@0.4:s=16x8:r=15:d=0.2,format=rgba"
                                   " -frames:v 2 " +
                                       std::string(codec)));
        TKAVIReader reader;
        reader.Open(clip.string());
        const Bitmap frame = reader.GetFrame(1);
        ASSERT_EQ(frame.Format(), pf32bit);
        EXPECT_EQ(frame.Pixel(5, 5), MakeColor(0x33, 0x66, 0xCC));
        EXPECT_NEAR(frame.Alpha(5, 5), 102, 1);
    }
}

TEST(AviReader, PalettedClipKeepsTheStreamPalette)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "pal8.avi";
    ASSERT_TRUE(MakeClip(clip, PatternInput(15, 4) + " -c:v rawvideo -pix_fmt pal8"));
    Bytes bytes = ReadAll(clip);
    // Give the stream format a palette of its own: entry k becomes (k, 255 - k, 7).
    const std::size_t strf = FindTag(bytes, "strf");
    // The strf body starts 8 bytes in; the 40-byte bitmap header is followed by 256 four-byte
    // entries (1024 bytes), and all of them must lie inside the file.
    ASSERT_LT(strf + 8 + 40 + 1024, bytes.size());
    // Offset 32 of the bitmap header holds the number of colours used.
    PutU32(bytes, strf + 8 + 32, 256); // colours used
    for (std::size_t k = 0; k < 256; ++k) {
        const std::size_t at = strf + 8 + 40 + 4 * k;
        bytes[at] = 7;                                      // blue
        bytes[at + 1] = static_cast<std::uint8_t>(255 - k); // green
        bytes[at + 2] = static_cast<std::uint8_t>(k);       // red
        bytes[at + 3] = 0;
    }

    TKAVIReader reader;
    // OpenMemory reads the patched bytes directly; the name is only what FileName reports.
    reader.OpenMemory(bytes, "pal8.avi");
    const Bitmap frame = reader.GetFrame(3);
    ASSERT_EQ(frame.Format(), pf8bit);
    ASSERT_EQ(frame.GetPalette().size(), 256u);
    for (int k : {0, 1, 100, 255})
        EXPECT_EQ(frame.GetPalette()[k], MakeColor(k, 255 - k, 7)) << "entry " << k;
    // Indices are the clip's own: the pixel's colour is whatever that entry now holds.
    const std::uint32_t index = frame.Raw(kWidth / 4, kHeight / 2);
    EXPECT_EQ(frame.Pixel(kWidth / 4, kHeight / 2), MakeColor(index, 255 - index, 7));
}

// ---- Timing ---------------------------------------------------------------------------------

TEST(AviReader, FrameDurationFromScaleAndRate)
{
    // Durations are in hundredths of a second, about 100 * scale / rate with halves rounded up:
    // 1/8 s is 12.5, which becomes 13, while 1/201 s is 0.497, which becomes 0.
    struct Row
    {
        std::uint32_t scale, rate;
        int duration;
    };
    const Row rows[] = {
        {1, 15, 7},
        {1, 30, 3},
        {100, 1000, 10},
        {1, 25, 4},
        {1, 8, 13},  // 12.5: halves go up
        {1, 200, 1}, // 0.5
        {1, 201, 0},
        {1001, 30000, 3},
        {250, 0, 2},                  // no rate: scale div 100
        {0xFFFFFFFFu, 1, 2147483647}, // far past an int: clamped
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.scale) + "/" + std::to_string(row.rate));
        EXPECT_EQ(AviFrameDuration(row.scale, row.rate), row.duration);
    }
}

TEST(AviReader, TimingComesFromTheStreamHeader)
{
    REQUIRE_FFMPEG();
    struct Row
    {
        int fps;
        std::uint32_t patchScale, patchRate; // 0: as ffmpeg wrote it
        std::uint32_t scale, rate;
        int duration;
        int jiffies; // what the clip conversion makes of it: round half even of duration / 1.6666
    };
    const Row rows[] = {
        {15, 0, 0, 1, 15, 7, 4},  {25, 0, 0, 1, 25, 4, 2},           {30, 0, 0, 1, 30, 3, 2},
        {10, 0, 0, 1, 10, 10, 6}, {10, 100, 1000, 100, 1000, 10, 6},
    };
    test::TemporaryFolder dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.fps) + " fps, patched " + std::to_string(row.patchScale));
        const fs::path clip = dir / ("r" + std::to_string(row.fps) + ".avi");
        ASSERT_TRUE(MakeClip(clip, PatternInput(row.fps, 3) + " -c:v rawvideo -pix_fmt bgr24"));
        Bytes bytes = ReadAll(clip);
        // Confirms that ffmpeg wrote scale 1, the layout the patch below relies on.
        EXPECT_EQ(U32(bytes, StrhAt(bytes, kScale)), 1u);
        if (row.patchScale != 0) {
            PutU32(bytes, StrhAt(bytes, kScale), row.patchScale);
            // The 100/1000 row is still 10 fps, written differently, so it must keep the same 10
            // and 6.
            PutU32(bytes, StrhAt(bytes, kRate), row.patchRate);
        }
        TKAVIReader reader;
        reader.OpenMemory(bytes, clip.filename().string());
        EXPECT_EQ(reader.StreamInfo().scale, row.scale);
        EXPECT_EQ(reader.StreamInfo().rate, row.rate);
        EXPECT_EQ(reader.FrameDuration(), row.duration);
        // nearbyint rounds half to even in the default mode. Dividing by 1.6666 converts
        // hundredths to sixtieths of a second: 7 becomes 4.2 and then 4, and 3 becomes 1.8 and
        // then 2.
        EXPECT_EQ(std::nearbyint(reader.FrameDuration() / 1.6666), row.jiffies);
        EXPECT_EQ(PatternFrameOf(reader.GetFrame(2), 0), 2);
    }
}

TEST(AviReader, StartPositionShiftsTheFrameNumbers)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "start.avi";
    ASSERT_TRUE(MakeClip(clip, PatternInput(15, 6) + " -c:v rawvideo -pix_fmt bgr24"));
    Bytes bytes = ReadAll(clip);
    // A start of 5 shifts the six frames to positions 5 through 10; position p shows pattern frame
    // p - 5.
    PutU32(bytes, StrhAt(bytes, kStart), 5);

    TKAVIReader reader;
    reader.OpenMemory(bytes, "start.avi");
    EXPECT_EQ(reader.FirstFrame(), 5);
    // Every one of the stream's frames stays reachable: positions 5 to 10.
    EXPECT_EQ(reader.LastFrame(), 10);
    for (int position = 10; position >= 5; --position)
        EXPECT_EQ(PatternFrameOf(reader.GetFrame(position), 0), position - 5);
    // Positions 4 and 11 lie just outside the shifted range.
    ExpectAviError([&] { reader.GetFrame(4); }, texts::kAviDecompressFrame);
    ExpectAviError([&] { reader.GetFrame(11); }, texts::kAviDecompressFrame);
}

TEST(AviReader, EmptyChunkRepeatsThePreviousFrame)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "gap.avi";
    // Frame 3 is dropped; with timestamps kept, the file gets an empty chunk in its place.
    ASSERT_TRUE(MakeClip(clip, PatternInput(15, 8) +
                                   " -vf \"select='not(eq(n\\,3))'\" -fps_mode passthrough"
                                   " -c:v rawvideo -pix_fmt bgr24"));
    TKAVIReader reader;
    reader.Open(clip.string());
    // Eight frames are spread over positions 0 to 8, so position 3 has no picture of its own and
    // repeats frame 2.
    ASSERT_EQ(reader.LastFrame(), 8); // eight frames over nine positions
    const int expected[] = {0, 1, 2, 2, 4, 5, 6, 7, 8};
    // Revisiting 3, 2 and 3 at the end checks the repeat again after random jumps.
    for (int position : {0, 1, 2, 3, 4, 5, 6, 7, 8, 3, 2, 3})
        EXPECT_EQ(PatternFrameOf(reader.GetFrame(position), 0), expected[position])
            << "position " << position;
}

TEST(AviReader, FirstVideoStreamAfterAnAudioStream)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "av.avi";
    // Audio is mapped first, so video is the second stream; a rate of 15 shows the video stream's
    // header was the one read.
    ASSERT_TRUE(MakeClip(clip, "-f lavfi -i sine=d=0.3 " + PatternInput(15, 5) +
                                   " -map 0:a -map 1:v -c:a pcm_s16le -c:v rawvideo"
                                   " -pix_fmt bgr24"));
    TKAVIReader reader;
    reader.Open(clip.string());
    EXPECT_EQ(reader.StreamInfo().rate, 15u);
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(4), 0), 4);
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(1), 0), 1);
}

// ---- Bad input ------------------------------------------------------------------------------

TEST(AviReader, NewReaderIsClosed)
{
    TKAVIReader reader;
    EXPECT_EQ(reader.FileName(), "");
    EXPECT_EQ(reader.FirstFrame(), 0);
    EXPECT_EQ(reader.LastFrame(), 0);
    ExpectAviError([&] { reader.GetFrame(0); }, texts::kAviDecompressFrame);
    // A second Close on a reader that was never opened must not throw.
    reader.Close(); // closing a closed reader is harmless
}

TEST(AviReader, BadFilesRaiseTheirMessage)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path good = dir / "good.avi";
    ASSERT_TRUE(MakeClip(good, PatternInput(15, 4) + " -c:v rawvideo -pix_fmt bgr24"));
    const fs::path audio = dir / "audio.avi";
    ASSERT_TRUE(MakeClip(audio, "-f lavfi -i sine=d=0.2 -c:a pcm_s16le"));
    const Bytes clip = ReadAll(good);
    // The +8 skips the chunk header; width sits at +4, height at +8 and the compression code at
    // +16 of the body.
    const std::size_t strf = FindTag(clip, "strf") + 8;

    // Copies the good clip and overwrites one or two 32-bit fields; an at2 of 0 means no second
    // patch.
    auto patched = [&](std::size_t at, std::uint32_t value, std::size_t at2 = 0,
                       std::uint32_t value2 = 0) {
        Bytes copy = clip;
        PutU32(copy, at, value);
        if (at2 != 0)
            PutU32(copy, at2, value2);
        return copy;
    };
    const std::string text = "this is not a clip at all";
    struct Row
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // Offset 8 holds the RIFF form type, and 120 bytes cuts the file inside its headers. 16384 by
    // 16384 gives a large area even though each side alone is passed.
    const Row rows[] = {
        {"empty file", {}, texts::kAviOpenFile},
        {"text", Bytes(text.begin(), text.end()), texts::kAviOpenFile},
        {"wave file in RIFF", patched(8, 0x45564157 /* WAVE */), texts::kAviOpenFile},
        {"cut inside the header", Bytes(clip.begin(), clip.begin() + 120), texts::kAviOpenFile},
        {"no video stream", ReadAll(audio), texts::kAviOpenStream},
        {"unknown codec", patched(strf + 16, 0x5A5A5A5A /* ZZZZ */), texts::kAviStartDecompression},
        {"absurd width", patched(strf + 4, 100000), texts::kAviStartDecompression},
        {"absurd area", patched(strf + 4, 16384, strf + 8, 16384), texts::kAviStartDecompression},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TKAVIReader reader;
        ExpectAviError([&] { reader.OpenMemory(row.bytes, "bad.avi"); }, row.message);
        EXPECT_EQ(reader.FileName(), "bad.avi"); // owners see a partly opened reader
        reader.Close();
        EXPECT_EQ(reader.FileName(), "");
    }

    TKAVIReader reader;
    ExpectAviError([&] { reader.Open((dir / "missing.avi").string()); }, texts::kAviOpenFile);
    // An empty path fails the same way as a missing file.
    ExpectAviError([&] { reader.Open(""); }, texts::kAviOpenFile);
}

#ifdef __linux__
// Looks for libavcodec among the mappings in /proc/self/maps, which exists only on Linux.
bool FfmpegMapped()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text(std::istreambuf_iterator<char>(maps), {});
    return text.find("libavcodec") != std::string::npos;
}

// FFmpeg costs every command most of its start-up; only opening a clip may load it.
TEST(AviReader, FfmpegLoadsWithTheFirstClipOnly)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "clip.avi";
    ASSERT_TRUE(MakeClip(clip, PatternInput(15, 2) + " -c:v rawvideo -pix_fmt bgr24"));
    // CTest runs each test in a process of its own; a whole-binary run has opened clips before.
    if (FfmpegMapped())
        GTEST_SKIP() << "an earlier test in this process has loaded FFmpeg";
    TKAVIReader reader;
    reader.Open(clip.string());
    EXPECT_TRUE(FfmpegMapped());
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(1), 0), 1);
}
#endif

// Rawvideo chunks are 64 * 48 * 3 = 9216 bytes plus an 8-byte header. Starting after the "movi"
// tag, five whole chunks and half a frame give a cut in the middle of frame 5.
TEST(AviReader, TruncatedClipDecodesWhatIsThere)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path good = dir / "good.avi";
    ASSERT_TRUE(MakeClip(good, PatternInput(15, 10) + " -c:v rawvideo -pix_fmt bgr24"));
    const Bytes clip = ReadAll(good);
    const std::size_t frameBytes = kWidth * kHeight * 3;
    // Cut half-way through frame 5: the index at the end is gone as well.
    const std::size_t cut = FindTag(clip, "movi") + 4 + 5 * (frameBytes + 8) + frameBytes / 2;
    ASSERT_LT(cut, clip.size());

    TKAVIReader reader;
    reader.OpenMemory(Bytes(clip.begin(), clip.begin() + cut), "cut.avi");
    EXPECT_EQ(reader.LastFrame(), 9); // the header still says 10 frames
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(4), 0), 4);
    // Frames at or after the cut fail, but the reader stays usable: frame 1 still decodes
    // afterwards.
    for (int position : {5, 9, 6})
        ExpectAviError([&] { reader.GetFrame(position); }, texts::kAviDecompressFrame);
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(1), 0), 1);
}

TEST(AviReader, PositionsOutsideTheStreamFail)
{
    REQUIRE_FFMPEG();
    test::TemporaryFolder dir;
    const fs::path clip = dir / "clip.avi";
    ASSERT_TRUE(MakeClip(clip, PatternInput(15, 3) + " -c:v rawvideo -pix_fmt bgr24"));
    TKAVIReader reader;
    reader.Open(clip.string());
    // -1, 3 and 1000000 all fall outside positions 0 to 2; a good frame must still decode after
    // these errors.
    for (int position : {-1, 3, 1000000})
        ExpectAviError([&] { reader.GetFrame(position); }, texts::kAviDecompressFrame);
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(2), 0), 2);
    reader.Close();
    ExpectAviError([&] { reader.GetFrame(0); }, texts::kAviDecompressFrame);
    reader.Open(clip.string()); // a closed reader opens again
    EXPECT_EQ(PatternFrameOf(reader.GetFrame(0), 0), 0);
}

// Inputs the fuzzer once found troublesome: each must end in the reader's error or in frames.
TEST(AviReader, FuzzFindingsStayFixed)
{
    // The fixture folder comes from the build through QUILLABY_TEST_DATA_DIR; the test is skipped
    // when the folder is absent.
    const fs::path folder = fs::path(QUILLABY_TEST_DATA_DIR) / "fuzz-avi";
    if (!fs::exists(folder))
        GTEST_SKIP() << "no fuzz fixtures";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".avi")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        TKAVIReader reader;
        try {
            reader.OpenMemory(ReadAll(entry.path()), entry.path().filename().string());
            // Each file is decoded for at most 16 positions from its first frame. An open may fail
            // with any AviError, but a frame may fail only with the decompression message.
            for (int position = reader.FirstFrame();
                 position <= reader.LastFrame() && position < reader.FirstFrame() + 16;
                 ++position) {
                try {
                    (void)reader.GetFrame(position);
                }
                catch (const AviError& error) {
                    EXPECT_STREQ(error.what(), texts::kAviDecompressFrame);
                }
            }
        }
        catch (const AviError&) {
        }
    }
    // Makes sure at least one fixture ran, so a folder without .avi files is not a silent pass.
    EXPECT_GT(files, 0);

    // Positions that would overflow an int in the callers' loops are refused at the header.
    for (const char* name : {"length-past-int.avi", "start-at-int-max.avi"}) {
        SCOPED_TRACE(name);
        TKAVIReader reader;
        ExpectAviError([&] { reader.OpenMemory(ReadAll(folder / name), name); },
                       texts::kAviStreamInfo);
    }
}

} // namespace
} // namespace quillaby
