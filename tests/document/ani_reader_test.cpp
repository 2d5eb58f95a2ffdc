#include "byte_fixtures.h"

#include "document/ani_cursor.h"
#include "document/error_frame.h"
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

std::unique_ptr<TKAniCur> Load(const Bytes& file)
{
    MemoryStream in(file);
    auto doc = std::make_unique<TKAniCur>();
    doc->LoadFromStream(in);
    return doc;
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
    const Bytes png = EncodePngRgba(Bitmap32(4, 4, MakeColor32(255, 1, 2, 3)));
    Bytes shortImage = CursorFile(SmallPicture(), 32, 32, 0, 0);
    shortImage.resize(22 + 100); // the entry still says 744 bytes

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
        {"PNG frame after a good one",
         Ani({Anih(2, 2), List("fram", Join({GoodIcon(), Icon(CursorFile(png, 4, 4, 0, 0))}))}),
         "PNG compressed cursors are not supported.", 1},
        {"icon with fewer image bytes than its entry says",
         Ani({Anih(1, 1), List("fram", Icon(shortImage))}), "Stream read error"},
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
    }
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
