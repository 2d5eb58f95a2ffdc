#include "byte_fixtures.h"

#include "document/ani_cursor.h"
#include "document/error_frame.h"
#include "document/saved_document.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;

Bytes GoodIcon(std::uint16_t hotspotX = 0, std::uint16_t hotspotY = 0)
{
    return Icon(CursorFile(SmallPicture(), 32, 32, hotspotX, hotspotY));
}

// Reads the file both ways a document is read: copied from a stream, and in place from shared
// bytes, which the frames then point into. Both must give the same document; the one returned
// is the one read in place, which alone keeps the bytes alive by then.
std::unique_ptr<TKAniCur> Load(const Bytes& file)
{
    auto copied = std::make_unique<TKAniCur>();
    MemoryStream in(file);
    const std::string copyError = ErrorText([&] { copied->LoadFromStream(in); });
    auto inPlace = std::make_unique<TKAniCur>();
    {
        ByteBlockStream shared(std::make_shared<const Bytes>(file));
        EXPECT_EQ(ErrorText([&] { inPlace->LoadFromStream(shared); }), copyError);
    }
    if (copyError != ErrorText([] {}))
        throw Error(copyError);
    EXPECT_EQ(inPlace->FrameCount(), copied->FrameCount());
    for (int i = 0; i < std::min(inPlace->FrameCount(), copied->FrameCount()); ++i)
        EXPECT_EQ(inPlace->Frames[i]->Image().Data, copied->Frames[i]->Image().Data) << i;
    EXPECT_EQ(inPlace->LoadReport.ErrorFrames, copied->LoadReport.ErrorFrames);
    return inPlace;
}

TEST(AniReader, RejectsBadFilesWithItsOwnMessage)
{
    struct Row
    {
        std::string what;
        Bytes file;
        std::string message;
        int framesKept = 0;
    };
    Bytes oneTooLong = MinimalAni();
    Patch32(oneTooLong, 4, static_cast<std::uint32_t>(oneTooLong.size() + 1));
    Bytes rle16 = Dib(4, 4, 16);
    Patch32(rle16, 16, 1);
    const Bytes widePng = EncodePngRgba(Bitmap32(257, 1, MakeColor32(255, 1, 2, 3)));
    Bytes shortImage = CursorFile(SmallPicture(), 32, 32, 0, 0);
    shortImage.resize(22 + 100); // the entry still says 744 bytes

    Bytes reachingImage = CursorFile(SmallPicture(), 32, 32, 0, 0);
    Patch32(reachingImage, 14, static_cast<std::uint32_t>(SmallPicture().size() + 100));

    const Row rows[] = {
        {"empty stream", {}, AniReadText("Error reading header data")},
        {"RIFX", Ani({Anih(1, 1)}, "RIFX"), AniReadText("Invalid animated cursor file")},
        {"RIFF size one past the stream", oneTooLong,
         AniReadText("This ANI file appears to be truncated")},
        {"form type cut short", Join({Text("RIFF"), U32s({2}), Text("AC")}),
         AniReadText("Stream read error")},
        {"form type not ACON", Ani({Anih(1, 1)}, "RIFF", "ACOM"),
         AniReadText("Missing required ACON chunk")},
        {"chunk header cut short", Ani({Text("anih\x24")}),
         AniReadText("Error reading RIFF chunk at 17")},
        {"seq shorter than the steps", Ani({Anih(1, 4), Chunk("seq ", U32s({0, 0, 0}))}),
         AniReadText("This ANI file contains a truncated SEQ chunk")},
        {"seq before anih", Ani({Chunk("seq ", U32s({0})), Anih(1, 1)}),
         AniReadText("This ANI file contains a truncated SEQ chunk")},
        {"rate shorter than the steps", Ani({Anih(1, 4), Chunk("rate", U32s({5, 5, 5}))}),
         AniReadText("This ANI file contains a truncated RATE chunk")},
        {"rate entries past the end", Ani({Anih(1, 4), LyingChunk("rate", 16, U32s({5, 5}))}),
         AniReadText("Stream read error")},
        {"anih of 40 bytes", Ani({Chunk("anih", U32s({36, 1, 1, 0, 0, 0, 1, 10, 1, 0}))}),
         AniReadText("This ANI file contains a truncated ANIH chunk")},
        {"anih cut short", Ani({LyingChunk("anih", 36, U32s({36, 1, 1, 0, 0}))}),
         AniReadText("Cannot read ANIH chunk")},
        {"frames not stored as icons", Ani({Anih(1, 1, 10, 0)}),
         AniReadText("This ANI file does not contain any icon frame (ANIH)")},
        {"no frames", Ani({Anih(0, 1)}),
         AniReadText("This ANI file does not contain any icon frame (ANIH)")},
        {"list type cut short", Ani({LyingChunk("LIST", 4, Text("fr"))}),
         AniReadText("Stream read error")},
        {"fram sub-chunk header cut short", Ani({LyingChunk("LIST", 100, Text("framico"))}),
         AniReadText("Cannot read LIST chunk")},
        {"INFO sub-chunk header cut short", Ani({LyingChunk("LIST", 100, Text("INFOINA"))}),
         AniReadText("Cannot read INFO chunk")},
        // The list ends inside its icon: the count of what remains wraps and the reader walks
        // on past the list until a sub-chunk header cannot be read.
        {"fram list shorter than its icon",
         Ani({Anih(1, 1), LyingChunk("LIST", 12, Join({Text("fram"), GoodIcon()}))}),
         AniReadText("Cannot read LIST chunk"), 1},
        {"INAM past the end",
         Ani({LyingChunk("LIST", 22, Join({Text("INFO"), LyingChunk("INAM", 10, Text("abc"))}))}),
         AniReadText("Cannot read INAM chunk")},
        {"IART past the end",
         Ani({LyingChunk("LIST", 22, Join({Text("INFO"), LyingChunk("IART", 10, Text("abc"))}))}),
         AniReadText("Cannot read IART chunk")},
        // Frame decoding errors are not the reader's: they pass through as they are.
        {"PNG frame wider than an icon can be",
         Ani({Anih(2, 2), List("fram", Join({GoodIcon(), Icon(CursorFile(widePng, 0, 1, 0, 0))}))}),
         AniReadText("Frame 1: The PNG image is 257 x 1 pixels, more than the 256 pixels a side an "
                     "icon or cursor image can have"),
         1},
        {"icon with fewer image bytes than its entry says",
         Ani({Anih(1, 1), List("fram", Icon(shortImage))}), "Stream read error"},
        // Decoding from the chunk alone keeps a frame from reaching into its neighbours, and
        // frames whose entries all claim the rest of the file from copying it once each.
        {"image reaching past its chunk into the next frame",
         Ani({Anih(2, 2), List("fram", Join({Icon(reachingImage), GoodIcon()}))}),
         "Stream read error"},
        {"16 bits, run-length compressed",
         Ani({Anih(1, 1), List("fram", Icon(CursorFile(rle16, 4, 4, 0, 0)))}),
         "Pixel Format Not Valid for Icons or Cursors"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryStream in(row.file);
        TKAniCur doc;
        EXPECT_EQ(ErrorText([&] { doc.LoadFromStream(in); }), row.message);
        EXPECT_EQ(doc.FrameCount(), row.framesKept);
        ByteBlockStream shared(std::make_shared<const Bytes>(row.file));
        TKAniCur inPlace;
        EXPECT_EQ(ErrorText([&] { inPlace.LoadFromStream(shared); }), row.message);
    }
}

TEST(AniReader, FramesReadInPlaceStayInTheFileAndAreWrittenWithTheImageSizeCleared)
{
    // The second frame is the first's picture with its image size filled in, which frames are
    // written without: it still points into the file, and saving merges the two.
    Bytes sized = SmallPicture();
    Patch32(sized, 20, static_cast<std::uint32_t>(sized.size() - 40));
    const auto file = std::make_shared<const Bytes>(
        Ani({Anih(2, 2), List("fram", Join({GoodIcon(), Icon(CursorFile(sized, 32, 32, 0, 0))}))}));
    const Bytes original = *file;
    TKAniCur doc;
    {
        ByteBlockStream in(file);
        doc.LoadFromStream(in);
    }
    ASSERT_EQ(doc.FrameCount(), 2);
    for (const auto& frame : doc.Frames) {
        const ByteBlock& data = frame->Image().Data;
        EXPECT_TRUE(data.Shared());
        EXPECT_GE(data.data(), file->data());
        EXPECT_LE(data.end(), file->data() + file->size());
    }
    EXPECT_EQ(doc.Frames[1]->Image().Data, sized);

    const auto saved = BuildSavedDocument(doc, "", "", 0, 0);
    MemoryStream out;
    saved->SaveToStream(out);
    const auto back = Load(out.Bytes());
    ASSERT_EQ(back->FrameCount(), 1);
    EXPECT_EQ(back->Frames[0]->Image().Data, SmallPicture());
    EXPECT_EQ(*file, original);
}

TEST(AniReader, RefusesStepsShowingAFrameTheFileDoesNotHold)
{
    // Such a document opened but could not be saved; it must not open at all. A header that
    // claims billions of steps without a sequence made every step-wise walk run for minutes.
    const Bytes twoFrames = List("fram", Join({GoodIcon(), GoodIcon(1, 1)}));
    const std::uint32_t seqFlags = kAniFlagIcon | kAniFlagSequence;
    struct Row
    {
        std::string what;
        Bytes file;
        std::string detail;
    };
    const Row rows[] = {
        {"sequence entry equal to the frame count",
         Ani({Anih(2, 3, 10, seqFlags), Chunk("seq ", U32s({0, 1, 2})), twoFrames}),
         "Step 2 of the sequence shows frame 2, but the file holds only 2 frames"},
        {"sequence entry far past, frames first",
         Ani({Anih(2, 3, 10, seqFlags), twoFrames, Chunk("seq ", U32s({1, 99, 0}))}),
         "Step 1 of the sequence shows frame 99, but the file holds only 2 frames"},
        {"largest entry",
         Ani({Anih(2, 1, 10, seqFlags), Chunk("seq ", U32s({0xFFFFFFFF})), twoFrames}),
         "Step 0 of the sequence shows frame 4294967295, but the file holds only 2 frames"},
        {"no steps", Ani({Anih(2, 0), twoFrames}), "The header announces no steps"},
        {"no header", Ani({twoFrames}), "This ANI file does not contain any icon frame (ANIH)"},
        {"a second header with more steps than the sequence has",
         Ani({Anih(2, 1, 10, seqFlags), Chunk("seq ", U32s({1})), Anih(2, 2, 10, seqFlags),
              twoFrames}),
         "This ANI file contains a truncated SEQ chunk"},
        {"a second header with more steps than the rates",
         Ani({Anih(2, 1), Chunk("rate", U32s({5})), Anih(2, 2), twoFrames}),
         "This ANI file contains a truncated RATE chunk"},
        {"more steps than frames and no sequence", Ani({Anih(2, 3), twoFrames}),
         "The header announces 3 steps, but the file holds only 2 frames and no sequence"},
        {"2^31-1 steps and no sequence", Ani({Anih(1, 0x7FFFFFFF), List("fram", GoodIcon())}),
         "The header announces 2147483647 steps, but the file holds only 1 frames and no sequence"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryStream in(row.file);
        TKAniCur doc;
        EXPECT_EQ(ErrorText([&] { doc.LoadFromStream(in); }), AniReadText(row.detail));
    }

    // The last frame itself, and fewer steps than frames, are fine.
    auto doc = Load(Ani({Anih(2, 3, 10, seqFlags), Chunk("seq ", U32s({1, 0, 1})), twoFrames}));
    EXPECT_EQ(doc->StepFrame(2).HotspotX, 1);
    doc = Load(Ani({Anih(2, 1), twoFrames}));
    EXPECT_EQ(doc->StepCount(), 1);
}

TEST(AniReader, PngFramesBecomeThirtyTwoBitFramesWithTheirAlpha)
{
    const int w = 5, h = 3;
    const Palette palette = {MakeColor(255, 0, 0), MakeColor(0, 128, 0), MakeColor(0, 0, 255),
                             MakeColor(10, 20, 30)};
    const std::vector<std::uint8_t> alphas = {0, 128, 255}; // the fourth entry stays opaque
    auto paletted = [&](int bits) {
        const std::size_t entries = bits == 1 ? 2 : 4;
        const Palette used(palette.begin(), palette.begin() + entries);
        const std::vector<std::uint8_t> usedAlphas(
            alphas.begin(), alphas.begin() + std::min<std::size_t>(entries, 3));
        auto index = [entries](int x, int y) {
            return static_cast<unsigned>((x + 2 * y) % entries);
        };
        Bitmap32 expected(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned i = index(x, y);
                const TColor c = used[i];
                expected.SetPixel(x, y,
                                  MakeColor32(i < usedAlphas.size() ? usedAlphas[i] : 255, RedOf(c),
                                              GreenOf(c), BlueOf(c)));
            }
        return std::pair{PalettePng(w, h, bits, used, usedAlphas, index), expected};
    };
    Bitmap32 rgba(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.SetPixel(x, y, MakeColor32((x * 60 + y * 7) % 256, 40 * x, 90 * y, 200));
    Bitmap32 keyed(w, h, MakeColor32(255, 9, 8, 7));
    keyed.SetPixel(1, 1, MakeColor32(255, 1, 2, 3));
    Bitmap32 keyedExpected = keyed;
    keyedExpected.SetPixel(1, 1, MakeColor32(0, 1, 2, 3));

    struct Row
    {
        std::string what;
        Bytes png;
        Bitmap32 expected;
    };
    std::vector<Row> rows = {
        {"RGBA", EncodePngRgba(rgba), rgba},
        {"RGB with a tRNS key colour", EncodePngRgb(keyed, MakeColor(1, 2, 3)), keyedExpected},
    };
    for (int bits : {1, 2, 4, 8}) {
        auto [png, expected] = paletted(bits);
        rows.push_back({std::to_string(bits) + "-bit palette with tRNS", png, expected});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = Load(Ani(
            {Anih(2, 2), List("fram", Join({GoodIcon(), Icon(CursorFile(row.png, w, h, 7, 8))}))}));
        ASSERT_EQ(doc->FrameCount(), 2);
        EXPECT_TRUE(doc->LoadReport.ErrorFrames.empty());
        EXPECT_EQ(doc->LoadReport.FrameSizes[1], (std::vector<ImageSize>{{w, h}}));
        TKExIcon& frame = *doc->Frames[1];
        EXPECT_EQ(frame.GetPixelFormat(), pf32bit);
        EXPECT_EQ(frame.HotspotX, 7);
        EXPECT_EQ(frame.HotspotY, 8);
        Bitmap32 shown;
        frame.ToBitmap32(shown);
        ASSERT_EQ(shown.Width(), w);
        ASSERT_EQ(shown.Height(), h);
        EXPECT_TRUE(shown.Pixels() == row.expected.Pixels());
        // Other readers of the written frame see the fully transparent pixels in its mask.
        const Bitmap mask = frame.MaskBitmap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(mask.Raw(x, y), AlphaOf32(row.expected.Pixel(x, y)) == 0 ? 1u : 0u)
                    << x << "," << y;

        // Written back as a 32-bit bitmap frame with the same pixels.
        MemoryStream out;
        doc->SaveToStream(out);
        const Bytes written = out.Bytes();
        auto back = Load(written);
        const ByteBlock& image = back->Frames[1]->Image().Data;
        ASSERT_GE(image.size(), 40u);
        EXPECT_EQ(Get32(image, 0), 40u);
        EXPECT_EQ(Get16(image, 14), 32u);
        Bitmap32 reread;
        back->Frames[1]->ToBitmap32(reread);
        EXPECT_TRUE(reread.Pixels() == row.expected.Pixels());
    }
}

TEST(AniReader, DamagedPngFrameIsRefusedNamingTheFrame)
{
    const Bytes png = EncodePngRgba(Bitmap32(8, 8, MakeColor32(200, 1, 2, 3)));
    Bytes flipped = png;
    flipped[png.size() - 20] ^= 0xFF; // inside the compressed data: its checksum no longer holds
    const Bytes cut(png.begin(), png.begin() + 40);
    Bytes signatureOnly(png.begin(), png.begin() + 8);
    signatureOnly.resize(60, 0xAB);
    const std::string prefix =
        "Error while reading .ANI file: \"Frame 1: The PNG picture cannot be read: ";
    for (const Bytes& damaged : {flipped, cut, signatureOnly}) {
        MemoryStream in(Ani(
            {Anih(2, 2), List("fram", Join({GoodIcon(), Icon(CursorFile(damaged, 8, 8, 0, 0))}))}));
        TKAniCur doc;
        const std::string message = ErrorText([&] { doc.LoadFromStream(in); });
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    }
}

TEST(AniReader, ReportsEveryImageOfEachFrameAndTheFramesReplacedByTheErrorFrame)
{
    // Sizes come from each image's own header where it has one: an entry's byte cannot say
    // more than 255 and may be wrong.
    const Bytes png48 = EncodePngRgba(Bitmap32(48, 40, MakeColor32(255, 1, 2, 3)));
    const Bytes threeImages = IconFile(2, {{32, 32, 16, 1, 1, SmallPicture()},
                                           {16, 16, 0, 1, 1, Dib(16, 16, 32)},
                                           {0, 0, 0, 1, 1, png48}});
    const Bytes badHeader = LyingImages()[0].image; // 8 x 8 whose header says 9 wide
    TKAniCur doc;
    MemoryStream in(Ani(
        {Anih(3, 3), List("fram", Join({Icon(threeImages), Icon(CursorFile(badHeader, 8, 8, 0, 0)),
                                        GoodIcon()}))}));
    doc.LoadFromStream(in);
    ASSERT_EQ(doc.FrameCount(), 3);
    const std::vector<std::vector<ImageSize>> sizes = {
        {{32, 32}, {16, 16}, {48, 40}}, {{9, 8}}, {{32, 32}}};
    EXPECT_EQ(doc.LoadReport.FrameSizes, sizes);
    EXPECT_EQ(doc.LoadReport.ErrorFrames, std::vector<int>{1});
    ASSERT_EQ(doc.Frames[0]->ImageCount(), 3); // every image is kept
    EXPECT_EQ(doc.Frames[0]->Image().Data, SmallPicture());
    EXPECT_EQ(doc.Frames[0]->SizeOf(2), (ImageSize{48, 40}));

    // Entries claiming more bytes than the frame holds are not images it has: the report lists
    // only those that fit, however many the directory counts.
    Bytes sharedEntries =
        IconFile(2, std::vector<IconEntry>(1000, {32, 32, 16, 1, 1, SmallPicture()}));
    for (std::uint32_t i = 0; i < 1000; ++i)
        Patch32(sharedEntries, 6 + 16 * i + 12, 6 + 16 * 1000);
    sharedEntries.resize(6 + 16 * 1000 + SmallPicture().size());
    MemoryStream shared(Ani({Anih(1, 1), List("fram", Icon(sharedEntries))}));
    doc.LoadFromStream(shared);
    ASSERT_EQ(doc.LoadReport.FrameSizes.size(), 1u);
    EXPECT_EQ(
        doc.LoadReport.FrameSizes[0],
        std::vector<ImageSize>(sharedEntries.size() / SmallPicture().size(), ImageSize{32, 32}));

    // The next read starts a fresh report.
    MemoryStream minimal(MinimalAni());
    doc.LoadFromStream(minimal);
    EXPECT_EQ(doc.LoadReport.FrameSizes, (std::vector<std::vector<ImageSize>>{{{32, 32}}}));
    EXPECT_TRUE(doc.LoadReport.ErrorFrames.empty());
}

TEST(AniReader, ReadsAMinimalFileWhoseRiffSizeIsUpToTheStreamSize)
{
    Bytes file = MinimalAni();
    for (std::uint32_t riffSize :
         {static_cast<std::uint32_t>(file.size() - 8), static_cast<std::uint32_t>(file.size())}) {
        SCOPED_TRACE(riffSize);
        Patch32(file, 4, riffSize);
        auto doc = Load(file);
        ASSERT_EQ(doc->FrameCount(), 1);
        EXPECT_TRUE(doc->Rates.empty());
        EXPECT_TRUE(doc->Sequence.empty());
        EXPECT_EQ(doc->StepRate(0), doc->Header.DisplayRate);
        EXPECT_EQ(doc->HotspotX(), 3);
        EXPECT_EQ(doc->HotspotY(), 4);
        EXPECT_TRUE(doc->Frames[0]->CursorMode);
        EXPECT_EQ(doc->Frames[0]->Image().Data, SmallPicture());
    }
}

TEST(AniReader, TextChunksEndAtTheirSizeOrFirstZeroAndSkipTheirPad)
{
    // "Hello" fills its odd chunk without a zero; the pad byte must not be read as the next
    // sub-chunk.
    auto doc =
        Load(Ani({List("INFO", Join({Chunk("INAM", Text("Hello")), Chunk("IART", Text("Bob"))})),
                  Anih(1, 1), List("fram", GoodIcon())}));
    EXPECT_EQ(doc->Title, "Hello");
    EXPECT_EQ(doc->Author, "Bob");
    EXPECT_EQ(doc->FrameCount(), 1);

    doc = Load(Ani({List("INFO", Chunk("INAM", Bytes{'H', 'i', 0, 'x', 'y'})), Anih(1, 1),
                    List("fram", GoodIcon())}));
    EXPECT_EQ(doc->Title, "Hi");
}

TEST(AniReader, FollowsOddChunksAndSkipsWhatItDoesNotKnow)
{
    Bytes odd = CursorFile(SmallPicture(), 32, 32, 1, 1);
    odd.push_back(0xEE); // an odd-sized icon chunk: a pad byte follows it
    auto doc = Load(Ani({
        Anih(2, 2), List("junk", Bytes(10, 0xAA)), Chunk("abcd", Bytes(3, 0xBB)),
        List("fram", Join({Icon(odd), GoodIcon(2, 2)})),
        LyingChunk("tail", 0x7FFFFFF0), // skipping it seeks past the end, which ends reading
    }));
    ASSERT_EQ(doc->FrameCount(), 2);
    EXPECT_EQ(doc->Frames[0]->HotspotX, 1);
    EXPECT_EQ(doc->Frames[1]->HotspotX, 2);
    EXPECT_EQ(doc->Frames[1]->Image().Data, SmallPicture());
}

TEST(AniReader, IconTypeFrameTakesItsHotspotFromPlanesAndBitCount)
{
    const Bytes image = Dib(4, 4, 32, [](int x, int y) { return 0xFF000000u | (x * 0x40 + y); });
    auto doc = Load(Ani({Anih(1, 1), List("fram", Icon(IconFile(1, {{4, 4, 0, 1, 32, image}})))}));
    ASSERT_EQ(doc->FrameCount(), 1);
    const TKExIcon& frame = *doc->Frames[0];
    EXPECT_EQ(frame.HotspotX, 1);
    EXPECT_EQ(frame.HotspotY, 32);
    EXPECT_TRUE(frame.CursorMode);
    EXPECT_EQ(frame.GetPixelFormat(), pf32bit);
    EXPECT_EQ(frame.Image().Data, image);
}

TEST(AniReader, UnusableOrLyingImagesBecomeTheErrorFrame)
{
    std::vector<LyingImage> rows = LyingImages();
    Bytes twoBits = Dib(8, 8, 4);
    twoBits[14] = 2;
    rows.push_back({"2 bits per pixel", twoBits});
    Bytes fifteenBits = Dib(8, 8, 16);
    Patch32(fifteenBits, 16, 0); // 5-5-5 without bit fields: no icon file can hold it
    rows.push_back({"15 bits", fifteenBits});
    for (const LyingImage& row : rows) {
        SCOPED_TRACE(row.what);
        // A good frame after the bad one shows that reading goes on.
        auto doc =
            Load(Ani({Anih(2, 2),
                      List("fram", Join({Icon(CursorFile(row.image, 8, 8, 6, 7)), GoodIcon()}))}));
        ASSERT_EQ(doc->FrameCount(), 2);
        TKExIcon& frame = *doc->Frames[0];
        EXPECT_EQ(frame.Image().Data, ErrorFrameImage());
        EXPECT_EQ(frame.GetWidth(), 32);
        EXPECT_EQ(frame.GetPixelFormat(), pf4bit);
        EXPECT_TRUE(frame.CursorMode);
        EXPECT_EQ(frame.HotspotX, 6);
        EXPECT_EQ(frame.HotspotY, 7);
        EXPECT_EQ(doc->Frames[1]->Image().Data, SmallPicture());
        EXPECT_EQ(doc->LoadReport.ErrorFrames, std::vector<int>{0});
        MemoryStream saved;
        EXPECT_NO_THROW(doc->SaveToStream(saved));
    }

    // The error frame itself: a dark blue border around a transparent inside.
    TKExIcon errorFrame;
    errorFrame.ReplaceWithImage(ErrorFrameRecord());
    Bitmap32 picture;
    errorFrame.ToBitmap32(picture);
    ASSERT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Pixel(0, 0), MakeColor32(255, 0, 0, 128));
    EXPECT_EQ(picture.Pixel(31, 17), MakeColor32(255, 0, 0, 128));
    EXPECT_EQ(AlphaOf32(picture.Pixel(1, 1)), 0);
    int red = 0;
    for (Color32 c : picture.Pixels())
        red += c == MakeColor32(255, 255, 0, 0);
    EXPECT_GT(red, 40); // the three words
}

TEST(AniReader, PictureFollowsTheBitmapHeaderWhereTheEntryDisagrees)
{
    // A 256-pixel side is stored as 0 in the entry; any other disagreement is a damaged entry.
    // Either way the picture is what the header describes and its bytes are kept as read.
    const Bytes image = SmallPicture(3);
    for (int side : {0, 16, 48}) {
        SCOPED_TRACE(side);
        auto doc = Load(Ani({Anih(1, 1), List("fram", Icon(CursorFile(image, side, side, 2, 2)))}));
        ASSERT_EQ(doc->FrameCount(), 1);
        TKExIcon& frame = *doc->Frames[0];
        EXPECT_EQ(frame.GetWidth(), 32);
        EXPECT_EQ(frame.GetHeight(), 32);
        EXPECT_EQ(frame.Image().Data, image);
        Bitmap32 picture;
        frame.ToBitmap32(picture);
        EXPECT_EQ(picture.Width(), 32);
        const Bytes written = frame.Encode();
        EXPECT_EQ(written[6], 32);
        EXPECT_EQ(Bytes(written.begin() + 22, written.end()), image);
    }
}

} // namespace
} // namespace quillaby
