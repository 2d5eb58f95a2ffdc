/*
 * Exercises the SWF export end to end. Documents built through swftest are exported with
 * ExportAndWalk, and the tests compare the walked tags frame by frame, decode the lossless bitmaps
 * pixel by pixel, and check refusals and write errors. The expected timelines rest on Definition
 * and kLoop, which spell out each step's bitmap, shape and placement and the closing loop actions
 * as Describe strings. A change to the exporter's tag order or id numbering must be matched there.
 * A last test feeds a written file to an installed ffmpeg as an outside reader.
 */
#include "export/swf/swf_export.h"
#include "export/swf/swf_facade.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "swf_documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace quillaby {
namespace {

using namespace swftest;
using Lines = std::vector<std::string>;

// In colour-mapped bitmaps, transparent pixels get this colour with alpha 0 as their table entry,
// which the bitmap tests expect as {10, 200, 30, 0}.
constexpr TColor kBackground = MakeColor(10, 200, 30); // in no default palette
// The transparent key of every test picture; pixels drawn in it become transparent.
constexpr TColor kKey = MakeColor(1, 2, 3);

// 32 x 32, 4 bits, one colour with a transparent top-left corner.
std::unique_ptr<TKExIcon> SolidFrame(TColor color, std::uint32_t rate)
{
    return FrameFromPicture(
        pf4bit, Picture(32, 32, kKey, [&](int x, int y) { return x < 4 && y < 4 ? kKey : color; }),
        rate);
}

// Makes one step per rate, with colours cycling red, blue, red, yellow, and round-trips the
// document through SavedDocument. With three rates the document stores 2 frames but has 3 steps.
std::unique_ptr<TKAniCur> Document(const std::vector<std::uint32_t>& rates)
{
    const TColor colors[] = {clRed, clBlue, clRed, clYellow}; // steps 0 and 2 share one frame
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (std::size_t i = 0; i < rates.size(); ++i)
        frames.push_back(SolidFrame(colors[i % 4], rates[i]));
    return SavedDocument(std::move(frames));
}

// Every test exports over kBackground. With sameTiming set, each step lasts `jiffies` movie frames
// instead of its own rate.
SwfExportOptions Options(bool sameTiming = false, std::uint32_t jiffies = 0)
{
    SwfExportOptions options;
    options.background = kBackground;
    options.sameTiming = sameTiming;
    options.sameTimingJiffies = jiffies;
    return options;
}

// Keeps only the frames that hold tags other than ShowFrame, so expected timelines list just the
// frames where something happens.
std::map<int, Lines> NonEmptyFrames(const SwfMovie& movie)
{
    std::map<int, Lines> frames;
    const auto timeline = Timeline(movie);
    for (std::size_t i = 0; i < timeline.size(); ++i)
        if (!timeline[i].empty())
            frames[static_cast<int>(i)] = timeline[i];
    return frames;
}

// The closing actions of every movie, a jump back to frame 0 and Play, as Describe writes them.
const Lines kLoop = {"DoAction GotoFrame 0", "DoAction Play"};

// The three tags one step adds: its bitmap under `bitmapId`, a shape with the next id, and the
// placement of that shape. Steps take ids 1, 3 and 5, so the next step removes the previous shape
// by id 2 or 4.
Lines Definition(int bitmapId)
{
    return {"DefineBitsLossless2 " + std::to_string(bitmapId),
            "DefineShape3 " + std::to_string(bitmapId + 1),
            "PlaceObject2 " + std::to_string(bitmapId + 1)};
}

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The parameter holds the rates of three steps, each counted in movie frames.
class ThreeSteps : public testing::TestWithParam<std::array<std::uint32_t, 3>>
{
};

TEST_P(ThreeSteps, PlacesEachStepWhereItStartsAndLoopsAtTheEnd)
{
    // Each rate is the step's length in movie frames, and a step starts at the sum of the rates
    // before it. With {10, 5, 20} the steps start at 0, 10 and 15, the loop sits at 35, and the
    // movie has 37 frames, two more than the sum.
    const auto [a, b, c] = GetParam();
    const auto document = Document({a, b, c});
    ASSERT_EQ(document->StepCount(), 3);
    ASSERT_EQ(document->FrameCount(), 2); // steps, not stored frames, make the timeline
    std::vector<std::pair<int, int>> progress;
    const ExportedMovie out = ExportAndWalk(
        *document, Options(), [&](int done, int total) { progress.emplace_back(done, total); });
    const SwfMovie& movie = out.movie;

    // 640 twips is the 32-pixel frame at 20 twips a pixel; the rectangle uses 15-bit fields.
    EXPECT_EQ(movie.version, 4);
    EXPECT_EQ(movie.frameRect.bits, 15);
    EXPECT_EQ(movie.frameRect.xMax, 640);
    EXPECT_EQ(movie.frameRect.yMax, 640);
    EXPECT_EQ(movie.rateWhole, 82);
    EXPECT_EQ(movie.rateFraction, 0);
    EXPECT_EQ(movie.frameCount, static_cast<int>(a + b + c + 2));
    const std::map<int, Lines> expected = {
        {0, Concat({{"SetBackgroundColor"}, Definition(1)})},
        {static_cast<int>(a), Concat({{"RemoveObject 2"}, Definition(3)})},
        {static_cast<int>(a + b), Concat({{"RemoveObject 4"}, Definition(5)})},
        {static_cast<int>(a + b + c), kLoop},
    };
    EXPECT_EQ(NonEmptyFrames(movie), expected);
    // The progress callback fires once per step with (done, total), not once per stored frame.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    // PlaceObject2 bodies here are a flags byte, then depth and character as little-endian words.
    // Flag 0x02 alone means a character with no further fields, which is why the body is exactly 5
    // bytes.
    std::map<int, int> depthOf; // character -> depth of its placement
    std::set<int> depths;
    for (const SwfTag& tag : movie.tags) {
        if (tag.code == kPlaceObject2) {
            ASSERT_EQ(tag.body.size(), 5u);
            EXPECT_EQ(tag.body[0], 0x02); // a character, nothing else
            // The character id in bytes 3-4 becomes the key for the depth in bytes 1-2.
            depthOf[tag.body[3] | (tag.body[4] << 8)] = tag.body[1] | (tag.body[2] << 8);
            depths.insert(tag.body[1] | (tag.body[2] << 8));
        }
        if (tag.code == kDefineShape3) {
            // A DefineShape3 body starts with its 16-bit id, skipped here, followed by the bounds
            // rectangle.
            BitReader in(tag.body);
            in.U16();
            const SwfRect bounds = ReadRect(in);
            EXPECT_EQ(bounds.xMin, 0);
            EXPECT_EQ(bounds.xMax, 640);
            EXPECT_EQ(bounds.yMin, 0);
            EXPECT_EQ(bounds.yMax, 640);
        }
        if (tag.code == kSetBackgroundColor) {
            EXPECT_EQ(tag.body, (std::vector<std::uint8_t>{10, 200, 30}));
        }
    }
    // Each of the three placements takes its own depth.
    EXPECT_EQ(depths, (std::set<int>{0, 1, 2}));
    // RemoveObject bodies hold the character, then the depth. Each removal must name a character
    // that was placed, at the depth where it was placed.
    for (const SwfTag& tag : movie.tags)
        if (tag.code == kRemoveObject) {
            const int character = tag.body[0] | (tag.body[1] << 8);
            ASSERT_TRUE(depthOf.count(character));
            EXPECT_EQ(tag.body[2] | (tag.body[3] << 8), depthOf[character]);
        }
}

// The all-ones case puts the step changes on consecutive frames.
INSTANTIATE_TEST_SUITE_P(Lengths, ThreeSteps,
                         testing::Values(std::array<std::uint32_t, 3>{10, 5, 20},
                                         std::array<std::uint32_t, 3>{1, 1, 1},
                                         std::array<std::uint32_t, 3>{2, 7, 3}));

// A single step has no next step to remove it. Its definition stays from frame 0, only the loop
// follows at frame 4, and the movie has 4 + 2 = 6 frames.
TEST(SwfTimeline, AOneStepCursorIsNeverRemoved)
{
    const ExportedMovie out = ExportAndWalk(*Document({4}), Options());
    EXPECT_EQ(out.movie.frameCount, 6);
    const std::map<int, Lines> expected = {{0, Concat({{"SetBackgroundColor"}, Definition(1)})},
                                           {4, kLoop}};
    EXPECT_EQ(NonEmptyFrames(out.movie), expected);
}

TEST(SwfTimeline, TheSameTimingForAllStepsReplacesTheirLengths)
{
    struct Row
    {
        std::uint32_t jiffies;
        std::map<int, Lines> frames;
        int frameCount;
    };
    // With 0 jiffies every step starts at frame 0, so all tags land there and the movie has 2
    // frames. With 3 jiffies the steps start at 0, 3 and 6, the loop sits at 9, and the movie has
    // 3 * 3 + 2 = 11 frames.
    const Row rows[] = {
        // 0: everything is placed and removed on the first frame.
        {0,
         {{0, Concat({{"SetBackgroundColor"},
                      Definition(1),
                      {"RemoveObject 2"},
                      Definition(3),
                      {"RemoveObject 4"},
                      Definition(5),
                      kLoop})}},
         2},
        {3,
         {{0, Concat({{"SetBackgroundColor"}, Definition(1)})},
          {3, Concat({{"RemoveObject 2"}, Definition(3)})},
          {6, Concat({{"RemoveObject 4"}, Definition(5)})},
          {9, kLoop}},
         11},
    };
    // The steps' own rates of 10, 5 and 20 must play no part once sameTiming is on.
    const auto document = Document({10, 5, 20});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.jiffies);
        const ExportedMovie out = ExportAndWalk(*document, Options(true, row.jiffies));
        EXPECT_EQ(out.movie.frameCount, row.frameCount);
        EXPECT_EQ(NonEmptyFrames(out.movie), row.frames);
    }
}

// With no steps, only the background and the loop remain, still in a 2-frame movie.
TEST(SwfTimeline, AnEmptyDocumentStillGivesAWellFormedLoop)
{
    TKAniCur empty;
    const ExportedMovie out = ExportAndWalk(empty, Options());
    EXPECT_EQ(out.movie.frameCount, 2);
    EXPECT_EQ(NonEmptyFrames(out.movie),
              (std::map<int, Lines>{{0, Concat({{"SetBackgroundColor"}, kLoop})}}));
}

// The header counts frames in 16 bits; longer animations are refused before anything is
// written, and absurd lengths from a file cost no memory on the way.
TEST(SwfTimeline, MoviesBeyond65535FramesAreRefused)
{
    // 65533 + 2 = 65535 frames is the largest count the header holds, so this still exports; a
    // rate of 65534 would need 65536.
    EXPECT_EQ(ExportAndWalk(*Document({65533}), Options()).movie.frameCount, 65535);
    // The second options replace every step length with 0xFFFFFFFF, so both ways of getting a
    // length are checked against the limit.
    for (const auto& options : {Options(), Options(true, 0xFFFFFFFFu)}) {
        for (std::uint32_t rate : {65534u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(rate);
            const auto document = Document({rate});
            MemoryStream out;
            EXPECT_THAT([&] { ExportSwf(*document, options, out, nullptr); },
                        testing::ThrowsMessage<Error>(testing::StrEq(texts::kSwfMovieTooLong)));
            // An empty stream shows that the refusal comes before the first byte is written.
            EXPECT_EQ(out.Size(), 0);
        }
    }
}

// --- bitmaps ---

struct Rgba
{
    // Stored as ints, so failing values print as numbers.
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgba& c)
    {
        return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    }
};

// Reads one pixel of a walked bitmap as RGBA. Format 3 is a table of tableSize RGBA entries,
// followed by one index byte per pixel, with each row padded to a multiple of 4. A 5-wide bitmap
// therefore has a stride of 8, and pixel (2, 1) is index byte 8 + 2 after the table. Any other
// format is read as 4 bytes per pixel, alpha first.
Rgba PixelOf(const SwfBitmap& bitmap, int x, int y)
{
    if (bitmap.format == 3) {
        const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 3) / 4 * 4;
        const std::size_t index =
            bitmap.pixels[4 * static_cast<std::size_t>(bitmap.tableSize) + y * stride + x];
        EXPECT_LT(index, static_cast<std::size_t>(bitmap.tableSize));
        const std::uint8_t* e = &bitmap.pixels[4 * index];
        return {e[0], e[1], e[2], e[3]};
    }
    const std::uint8_t* p = &bitmap.pixels[4 * (static_cast<std::size_t>(y) * bitmap.width + x)];
    // The ARGB bytes are reordered to RGBA.
    return {p[1], p[2], p[3], p[0]};
}

Rgba Opaque(TColor c)
{
    return {RedOf(c), GreenOf(c), BlueOf(c), 255};
}

// `bits` is the frame's depth, and `format` is the lossless bitmap format the export must choose
// for it: 3 for colour-mapped, 5 for 32 bits.
struct DepthCase
{
    int bits;
    int format;
};

class BitmapFormat : public testing::TestWithParam<DepthCase>
{
};

// 5 x 3: an odd width, so colour-mapped rows carry padding. Two pixels are transparent; on
// 32 bits one more is half transparent.
TEST_P(BitmapFormat, FollowsTheFrameDepth)
{
    const DepthCase param = GetParam();
    constexpr int kWidth = 5, kHeight = 3;
    auto transparent = [](int x, int y) { return (x == 1 && y == 1) || (x == 4 && y == 2); };
    // The colours chosen are ones each depth holds exactly. They are black and white for 1 bit,
    // the standard 16 and default 256 palettes for 4 and 8 bits, and an arbitrary RGB otherwise,
    // so the pixels can be compared for equality with Opaque(colorAt).
    auto colorAt = [&](int x, int y) -> TColor {
        switch (param.bits) {
        case 1:
            return (x + y) % 2 ? clWhite : clBlack;
        case 4:
            return StandardPalette16()[static_cast<std::size_t>(x + 5 * y) % 16];
        case 8:
            return DefaultPalette256()[static_cast<std::size_t>(7 * x + 40 * y)];
        default:
            return MakeColor(40 * x + 3, 70 * y + 5, 200);
        }
    };
    std::vector<std::unique_ptr<TKExIcon>> frames;
    // A 32-bit frame carries its alpha directly instead of using the key colour.
    if (param.bits == 32) {
        Bitmap32 argb(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                argb.SetPixel(x, y, Color32Of(colorAt(x, y), transparent(x, y) ? 0 : 255));
        argb.SetPixel(2, 0, MakeColor32(128, 255, 0, 0));
        frames.push_back(FrameFromArgb(argb, 5));
    } else {
        frames.push_back(FrameFromPicture(
            PixelFormatOfBits(param.bits),
            Picture(kWidth, kHeight, kKey,
                    [&](int x, int y) { return transparent(x, y) ? kKey : colorAt(x, y); }),
            5));
    }
    const auto document = SavedDocument(std::move(frames));
    // Guards the setup: the round trip must keep the depth that the case names.
    ASSERT_EQ(BitsPerPixel(document->StepFrame(0).GetPixelFormat()), param.bits);

    const auto bitmaps = Bitmaps(ExportAndWalk(*document, Options()).movie);
    ASSERT_EQ(bitmaps.size(), 1u);
    const SwfBitmap& bitmap = bitmaps[0];
    EXPECT_EQ(bitmap.format, param.format);
    ASSERT_EQ(bitmap.width, kWidth);
    ASSERT_EQ(bitmap.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            Rgba expected = Opaque(colorAt(x, y));
            if (transparent(x, y))
                expected = param.format == 3 ? Rgba{10, 200, 30, 0} : Rgba{0, 0, 0, 0};
            if (param.bits == 32 && x == 2 && y == 0)
                expected = {0, 0, 0, 128}; // keeps its alpha, written black
            EXPECT_EQ(PixelOf(bitmap, x, y), expected);
        }
    // Further colour-mapped checks: no entry appears twice, the first entry is the colour of pixel
    // (0, 0), and the three padding bytes after each 5-pixel row are zero.
    if (param.format == 3) {
        std::set<std::vector<std::uint8_t>> entries;
        for (int i = 0; i < bitmap.tableSize; ++i)
            entries.insert({bitmap.pixels.begin() + 4 * i, bitmap.pixels.begin() + 4 * i + 4});
        EXPECT_EQ(entries.size(), static_cast<std::size_t>(bitmap.tableSize)) << "repeated entries";
        EXPECT_EQ(PixelOf(bitmap, 0, 0), Opaque(colorAt(0, 0))) << "first entry first";
        EXPECT_EQ(Rgba({bitmap.pixels[0], bitmap.pixels[1], bitmap.pixels[2], bitmap.pixels[3]}),
                  Opaque(colorAt(0, 0)));
        for (int y = 0; y < kHeight; ++y)
            for (int x = kWidth; x < 8; ++x)
                EXPECT_EQ(bitmap.pixels[4 * bitmap.tableSize + 8 * y + x], 0) << "padding";
    }
}

// 1, 4 and 8 bits must become colour-mapped bitmaps, and 24 and 32 bits must become 32-bit ones.
// Cases are named like "8bits".
INSTANTIATE_TEST_SUITE_P(Depths, BitmapFormat,
                         testing::Values(DepthCase{1, 3}, DepthCase{4, 3}, DepthCase{8, 3},
                                         DepthCase{24, 5}, DepthCase{32, 5}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bits"; });

// Colour tables list colours by first appearance column by column, and index rows are padded
// to 4 bytes, even for a frame one pixel wide.
TEST(SwfBitmaps, ColourMappedDataIsPinnedForSmallFrames)
{
    // Three colours from the default palette, so the 8-bit frame keeps them exactly.
    const TColor a = DefaultPalette256()[100], b = DefaultPalette256()[7],
                 c = DefaultPalette256()[50];
    auto entry = [](TColor color) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(RedOf(color)),
                                         static_cast<std::uint8_t>(GreenOf(color)),
                                         static_cast<std::uint8_t>(BlueOf(color)), 255};
    };
    // The table entry a transparent pixel produces: kBackground with alpha 0.
    const std::vector<std::uint8_t> clear = {10, 200, 30, 0};
    struct Row
    {
        const char* what;
        Bitmap picture;
        int tableSize;
        std::vector<std::vector<std::uint8_t>> data;
    };
    // 1 x 3: the pixels a, key, a give the table a, clear and the rows 0, 1, 0, each padded to 4
    // bytes. 2 x 2: a sits on the diagonal, b at (1, 0) and c at (0, 1). Column 0 meets a then c,
    // and column 1 meets b, so the table is a, c, b and the rows read 0 2 and 1 0.
    const Row rows[] = {
        {"1 x 3",
         Picture(1, 3, kKey, [&](int, int y) { return y == 1 ? kKey : a; }),
         2,
         {entry(a), clear, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}},
        {"2 x 2",
         Picture(2, 2, kKey, [&](int x, int y) { return x == y ? a
                                                        : x    ? b
                                                               : c; }),
         3,
         {entry(a), entry(c), entry(b), {0, 2, 0, 0}, {1, 0, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto document = SavedDocument(FrameFromPicture(pf8bit, row.picture, 5));
        const auto bitmaps = Bitmaps(ExportAndWalk(*document, Options()).movie);
        ASSERT_EQ(bitmaps.size(), 1u);
        EXPECT_EQ(bitmaps[0].format, 3);
        std::vector<std::uint8_t> expected;
        for (const auto& part : row.data)
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(bitmaps[0].tableSize, row.tableSize);
        // `pixels` holds the table followed by the index rows, compared here as one run of bytes.
        EXPECT_EQ(bitmaps[0].pixels, expected);
    }
}

// 256 palette colours plus the background make 257 colours, more than a colour table holds:
// that rendering goes out as 32 bits instead. With 255 colours the table is exactly full.
TEST(SwfBitmaps, MoreThan256ColoursFallBackTo32Bits)
{
    // 256 distinct colours, set as the frame's palette so the 8-bit frame can hold all of them.
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(MakeColor(i, 255 - i, (i * 7) & 255));
    for (int used : {255, 256}) {
        SCOPED_TRACE(used);
        // Column 16 is transparent. The 16 x 16 rest walks the palette by 16y + x, clamped to used
        // - 1, so exactly `used` colours appear. With the background entry for the transparent
        // column, 255 colours fill the 256-entry table, and 256 colours would need 257 entries.
        auto colorAt = [&](int x, int y) {
            return x == 16 ? kKey
                           : palette[static_cast<std::size_t>(std::min(16 * y + x, used - 1))];
        };
        const auto document =
            SavedDocument(FrameFromPicture(pf8bit, Picture(17, 16, kKey, colorAt), 5, &palette));
        const auto bitmaps = Bitmaps(ExportAndWalk(*document, Options()).movie);
        ASSERT_EQ(bitmaps.size(), 1u);
        const SwfBitmap& bitmap = bitmaps[0];
        EXPECT_EQ(bitmap.format, used == 256 ? 5 : 3);
        if (bitmap.format == 3) {
            EXPECT_EQ(bitmap.tableSize, 256);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 17; ++x) {
                // Transparent pixels show the format's clear value, as in FollowsTheFrameDepth.
                const Rgba clear = bitmap.format == 3 ? Rgba{10, 200, 30, 0} : Rgba{0, 0, 0, 0};
                ASSERT_EQ(PixelOf(bitmap, x, y), x == 16 ? clear : Opaque(colorAt(x, y)))
                    << x << "," << y;
            }
    }
}

// --- failures reach the caller ---

class RefusingStream : public MemoryStream
{
public:
    // Reports on every call that nothing was written, so the export's first write fails.
    std::size_t Write(const void*, std::size_t) override { return 0; }
};

TEST(SwfFailures, AWriteFailureIsRaised)
{
    RefusingStream out;
    // The short write must surface as StreamWriteError.
    EXPECT_THROW(ExportSwf(*Document({2, 3}), Options(), out, nullptr), StreamWriteError);
}

TEST(SwfFailures, AFileThatCannotBeCreatedIsAnError)
{
    // The test relies on this folder not existing, so that creating the file inside it fails.
    const std::string path =
        (std::filesystem::temp_directory_path() / "quillaby-no-such-folder" / "movie.swf").string();
    TswfMovie movie;
    EXPECT_THAT(
        [&] { movie.SaveToFile(path); },
        testing::ThrowsMessage<FileError>(testing::StartsWith("Cannot create file \"" + path)));
}

// Lookups ignore case, but the object keeps the spelling it was created with; a different name
// gives a different object.
TEST(SwfFacade, FindsObjectsByNameWithoutRegardToCase)
{
    TswfMovie movie;
    TSwfObject& object = movie.FindOrCreateObject("Cur1");
    EXPECT_EQ(&movie.FindOrCreateObject("CUR1"), &object);
    EXPECT_NE(&movie.FindOrCreateObject("Cur2"), &object);
    EXPECT_EQ(object.Name(), "Cur1");
}

// --- an outside reader ---

bool HaveFfmpeg()
{
    // Runs through the shell: 0 means ffmpeg ran and succeeded. The redirection to /dev/null needs
    // a POSIX shell.
    return std::system("ffmpeg -version > /dev/null 2>&1") == 0;
}

// A different implementation reads the 32-bit bitmaps back (its SWF reader turns every lossless
// bitmap into one video frame). Colour-mapped bitmaps are left out: that reader gets rows whose
// width is not a multiple of 4 wrong.
TEST(SwfOutsideReader, FfmpegDecodesThe32BitBitmaps)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    // A width of 16 is a multiple of 4, so no row padding is involved.
    constexpr int kWidth = 16, kHeight = 8;
    const TColor colors[] = {clRed, MakeColor(20, 140, 230), clYellow};
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (int i = 0; i < 3; ++i) {
        Bitmap32 argb(kWidth, kHeight, Color32Of(colors[i], 255));
        // Pixel (0, 0) is set to 0, fully transparent, in every frame.
        argb.SetPixel(0, 0, 0);
        // The steps last 2, 3 and 4 movie frames; the passthrough mode below still gives one
        // decoded frame per bitmap.
        frames.push_back(FrameFromArgb(argb, static_cast<std::uint32_t>(2 + i)));
    }
    const auto document = SavedDocument(std::move(frames));

    // The folder name includes gtest's random seed.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("quillaby-swf-ffmpeg-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto movie = dir / "movie.swf";
    const auto raw = dir / "frames.argb";
    {
        SafeFileWriter writer(movie.string());
        ExportSwf(*document, Options(), writer.Out(), nullptr);
        writer.Commit();
    }
    // Walked first, so a malformed movie fails here rather than inside ffmpeg.
    WalkSwf(ReadWholeFile(movie.string()));
    // rawvideo with argb writes each decoded frame as width * height pixels of 4 bytes each, alpha
    // first.
    const std::string command = "ffmpeg -v error -y -i \"" + movie.string() +
                                "\" -f rawvideo -pix_fmt argb -fps_mode passthrough \"" +
                                raw.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::uint8_t> decoded = ReadWholeFile(raw.string());
    std::filesystem::remove_all(dir);

    const std::size_t frameBytes = 4 * kWidth * kHeight;
    ASSERT_EQ(decoded.size(), 3 * frameBytes) << "one decoded frame per step";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* frame = &decoded[i * frameBytes];
        // Pixel (5, 3) starts 4 * (3 * 16 + 5) = 212 bytes into the frame.
        const std::uint8_t* pixel = frame + 4 * (3 * kWidth + 5); // (5, 3)
        EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + 4),
                  (std::vector<std::uint8_t>{255, static_cast<std::uint8_t>(RedOf(colors[i])),
                                             static_cast<std::uint8_t>(GreenOf(colors[i])),
                                             static_cast<std::uint8_t>(BlueOf(colors[i]))}));
        // The first byte of a frame is the alpha of pixel (0, 0).
        EXPECT_EQ(frame[0], 0) << "the transparent corner";
    }
}

} // namespace
} // namespace quillaby
