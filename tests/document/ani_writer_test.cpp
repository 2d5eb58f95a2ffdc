/*
 * Tests how animated cursor documents (TKAniCur) are built, packed, saved and read back. Each case
 * adds frames, calls Pack, then saves through Save. It then either inspects the RIFF bytes through
 * the fixtures' TopChunks and ChunksOf, or reloads the bytes and compares the result with the
 * document written. Pack merges equal pictures, collapses equal step lengths into the header's
 * display rate, and stamps cursor mode and a hotspot on every frame. Failures are checked by their
 * exact message text through ErrorText, both for invalid frames and for streams that stop
 * accepting bytes at chosen offsets.
 */
#include "byte_fixtures.h"

#include "document/ani_cursor.h"
#include "platform/stream.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;

// Builds a document as the application does: one new frame per step, then Pack.
std::unique_ptr<TKAniCur> Packed(PixelFormat format, int width, int height,
                                 const std::vector<int>& seeds,
                                 const std::vector<std::uint32_t>& rates,
                                 std::uint16_t hotspotX = 0, std::uint16_t hotspotY = 0)
{
    auto doc = std::make_unique<TKAniCur>();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        auto frame = MakeFrame(format, width, height, seeds[i]);
        // The rate must be set before AddFrame: the document takes it into its own lists and
        // leaves the frame's Rate at 0, as the last test shows.
        frame->Rate = rates[i];
        doc->AddFrame(std::move(frame));
    }
    // Passing a hotspot makes every remaining frame a cursor with that hotspot, which the Pack
    // test checks frame by frame.
    doc->Pack(hotspotX, hotspotY);
    return doc;
}

Bytes Save(const TKAniCur& doc)
{
    MemoryStream out;
    doc.SaveToStream(out);
    // The writer must finish with the stream positioned at its end; one that seeks back to fill in
    // sizes and stays there fails this check.
    EXPECT_EQ(out.Position(), out.Size());
    return out.TakeBytes();
}

TEST(AniWriter, OneFrameFileHasTheDocumentedLayout)
{
    // Sizes add up as 12 bytes of RIFF header, 44 for anih (8 of header plus 36), then 786 for the
    // frame list (8 of header, 4 for "fram", 8 of icon header, 766 of icon), 842 in all. An INFO
    // list adds 8 plus 18, giving 868.
    const struct
    {
        const char* what;
        std::string title;
        std::string author;
        std::size_t fileSize;
        Bytes info; // the INFO list's data, when one is written
    } rows[] = {
        {"no texts", "", "", 842, {}},
        {"five-letter title", "Hello", "", 868,
         Join({Text("INFOINAM"), U32s({6}), Text("Hello"), Bytes{0}})},
        {"four-letter author: odd size, then a pad", "", "Anna", 868,
         Join({Text("INFOIART"), U32s({5}), Text("Anna"), Bytes{0, 0}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = Packed(pf4bit, 32, 32, {0}, {10});
        doc->Title = row.title;
        doc->Author = row.author;
        const Bytes file = Save(*doc);
        ASSERT_EQ(file.size(), row.fileSize);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Text("RIFF"));
        // The RIFF size counts everything after its own 8-byte id and size, so 842 - 8 = 834.
        EXPECT_EQ(Get32(file, 4), row.fileSize - 8);
        EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), Text("ACON"));

        std::vector<ChunkInfo> chunks = TopChunks(file);
        if (!row.info.empty()) {
            // A non-empty INFO list comes first, before anih. Its 18 data bytes are "INFO", a
            // 4-byte sub-chunk id, a 4-byte size and the padded text; "Hello" with its terminator
            // is 6, and "Anna" is 5 plus one pad byte.
            ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"LIST", "anih", "LIST"}));
            EXPECT_EQ(chunks[0].size, 18u);
            // Data of the first chunk starts at byte 20: the 12-byte file header plus the list's
            // 8-byte header.
            EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 38), row.info);
            chunks.erase(chunks.begin());
        }
        ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"anih", "LIST"}));
        EXPECT_EQ(chunks[0].size, 36u);
        EXPECT_EQ(Bytes(file.begin() + chunks[0].data, file.begin() + chunks[0].data + 36),
                  U32s({36, 1, 1, 0, 0, 0, 1, 10, 1}));
        EXPECT_EQ(chunks[1].size, 778u);
        const std::size_t fram = chunks[1].data;
        EXPECT_EQ(Bytes(file.begin() + fram, file.begin() + fram + 8), Text("framicon"));
        EXPECT_EQ(Get32(file, fram + 8), 766u);
        // The icon chunk runs to the end of the file, and its data is exactly the frame's own
        // Encode output.
        EXPECT_EQ(Bytes(file.begin() + fram + 12, file.end()), doc->Frames[0]->Encode());
    }
}

TEST(AniWriter, PackMergesRepeatedPicturesAndCollapsesEqualLengths)
{
    const struct
    {
        const char* what;
        std::vector<int> pictures;
        std::vector<std::uint32_t> rates;
        std::vector<std::uint32_t> sequence; // after Pack
        std::vector<std::uint32_t> ratesAfter;
        std::uint32_t displayRate;
        std::uint32_t flags;
        std::uint32_t frames;
        std::vector<std::string> chunks;
    } rows[] = {
        // clang-format off
        {"A A B A, equal lengths", {0, 0, 1, 0}, {5, 5, 5, 5}, {0, 0, 1, 0}, {}, 5, 3, 2,
         {"anih", "seq ", "LIST"}},
        {"two pictures, lengths 5 and 10", {0, 1}, {5, 10}, {}, {5, 10}, 10, 1, 2,
         {"anih", "rate", "LIST"}},
        {"three pictures, equal lengths", {0, 1, 2}, {10, 10, 10}, {}, {}, 10, 1, 3,
         {"anih", "LIST"}},
        {"one frame", {0}, {7}, {}, {}, 7, 1, 1, {"anih", "LIST"}},
        {"A B A B, lengths differ", {0, 1, 0, 1}, {1, 2, 3, 4}, {0, 1, 0, 1}, {1, 2, 3, 4}, 10, 3,
         2, {"anih", "rate", "seq ", "LIST"}},
        // clang-format on
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = Packed(pf4bit, 32, 32, row.pictures, row.rates, 2, 3);
        EXPECT_EQ(doc->Sequence, row.sequence);
        EXPECT_EQ(doc->Rates, row.ratesAfter);
        EXPECT_EQ(doc->Header.DisplayRate, row.displayRate);
        EXPECT_EQ(doc->Header.Flags, row.flags);
        EXPECT_EQ(doc->Header.NumFrames, row.frames);
        // NumSteps always counts the steps added, before merging; NumFrames counts the pictures
        // left.
        EXPECT_EQ(doc->Header.NumSteps, row.pictures.size());
        ASSERT_EQ(doc->FrameCount(), static_cast<int>(row.frames));
        for (const auto& frame : doc->Frames) {
            EXPECT_TRUE(frame->CursorMode);
            EXPECT_EQ(frame->HotspotX, 2);
            EXPECT_EQ(frame->HotspotY, 3);
        }

        const Bytes file = Save(*doc);
        const std::vector<ChunkInfo> chunks = TopChunks(file);
        ASSERT_EQ(IdsOf(chunks), row.chunks);
        for (const ChunkInfo& c : chunks) {
            if (c.id == "rate" || c.id == "seq ") {
                std::vector<std::uint32_t> values;
                for (std::uint32_t i = 0; i < c.size / 4; ++i)
                    values.push_back(Get32(file, c.data + 4 * i));
                // seq and rate chunks hold plain 32-bit values, the same lists as Sequence and
                // Rates after Pack.
                EXPECT_EQ(values, c.id == "rate" ? row.ratesAfter : row.sequence);
            }
        }
        const ChunkInfo& fram = chunks.back();
        // Icons are read from just past the 4-byte "fram" list type to the end of the list's data.
        const std::vector<ChunkInfo> icons = ChunksOf(file, fram.data + 4, fram.data + fram.size);
        ASSERT_EQ(icons.size(), row.frames);
        for (std::size_t i = 0; i < icons.size(); ++i)
            EXPECT_EQ(
                Bytes(file.begin() + icons[i].data, file.begin() + icons[i].data + icons[i].size),
                doc->Frames[i]->Encode());
    }
}

TEST(AniWriter, PackDoesNotMergeEqualPicturesWithDifferentCursorSettings)
{
    const struct
    {
        const char* what;
        bool cursorA, cursorB;
        std::uint16_t hotspotA, hotspotB;
        std::optional<Hotspot> packedWith;
        int framesAfter;
    } rows[] = {
        {"same settings: merged", false, false, 0, 0, Hotspot{}, 1},
        {"one in cursor mode", false, true, 0, 0, Hotspot{}, 2},
        {"different hotspots", true, true, 1, 2, std::nullopt, 2},
        {"different hotspots, both given one: merged", true, true, 1, 2, Hotspot{3, 3}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TKAniCur doc;
        auto a = MakeFrame(pf4bit, 32, 32, 0);
        auto b = MakeFrame(pf4bit, 32, 32, 0);
        a->CursorMode = row.cursorA;
        a->HotspotX = row.hotspotA;
        b->CursorMode = row.cursorB;
        b->HotspotX = row.hotspotB;
        doc.AddFrame(std::move(a));
        doc.AddFrame(std::move(b));
        doc.Pack(row.packedWith);
        EXPECT_EQ(doc.FrameCount(), row.framesAfter);
        // Two merged steps need a two-entry sequence pointing at the one frame; two distinct
        // frames in order need none.
        EXPECT_EQ(doc.Sequence.size(), row.framesAfter == 1 ? 2u : 0u);
    }
}

// Steps made of one frame's records are encoded once for them all: Pack and the file must come
// out as they do from separate copies of the same pictures, which are each encoded.
TEST(AniWriter, StepsSharingRecordsPackAndSaveAsSeparateCopiesDo)
{
    struct Step
    {
        int picture;
        bool shared;
        std::uint16_t hotspotX = 0;
        int changedTo = -1; // the picture a shared step is given afterwards
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        int framesAfter;
    } rows[] = {
        {"one picture over many steps", std::vector<Step>(2000, {0, true}), 1},
        {"a copy of its own first, then shared steps",
         {{0, false}, {0, true}, {1, true}, {0, true}, {1, false}, {1, true}},
         2},
        {"shared records, one step with another hotspot",
         {{0, true, 1}, {0, true, 1}, {0, true, 4}, {0, true, 1}},
         2},
        {"shared steps given new pictures afterwards",
         {{0, true}, {0, true, 0, 2}, {0, true}, {0, true, 0, 0}, {1, true, 0, 2}},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // With share set, each shared step copies one original per picture through Assign;
        // otherwise every step is an independently made frame.
        const auto build = [&row](bool share) {
            std::map<int, std::unique_ptr<TKExIcon>> originals;
            auto doc = std::make_unique<TKAniCur>();
            for (const Step& step : row.steps) {
                auto frame = MakeFrame(pf32bit, 32, 32, step.picture);
                if (share && step.shared) {
                    auto& original = originals[step.picture];
                    if (!original)
                        original = MakeFrame(pf32bit, 32, 32, step.picture);
                    frame = std::make_unique<TKExIcon>();
                    frame->Assign(*original);
                    // Giving one shared step a new picture must not change the other steps that
                    // were copied from the same original.
                    if (step.changedTo >= 0)
                        frame->ReplaceWithImage(
                            MakeFrame(pf32bit, 32, 32, step.changedTo)->Images()[0]);
                } else if (step.changedTo >= 0) {
                    frame = MakeFrame(pf32bit, 32, 32, step.changedTo);
                }
                // Cursor settings and rate are set after Assign so they override whatever the
                // original carried.
                frame->CursorMode = true;
                frame->HotspotX = step.hotspotX;
                frame->Rate = 5;
                doc->AddFrame(std::move(frame));
            }
            doc->Pack(std::nullopt);
            return doc;
        };
        const auto shared = build(true);
        const auto copies = build(false);
        EXPECT_EQ(shared->FrameCount(), row.framesAfter);
        EXPECT_EQ(copies->FrameCount(), row.framesAfter);
        EXPECT_EQ(shared->Sequence, copies->Sequence);
        // The files must match byte for byte, not just in frame count and sequence.
        EXPECT_EQ(Save(*shared), Save(*copies));
    }
}

// A nominal size other than the image's larger side (a theme's 24 drawn on 32 pixels) travels
// in a chunk of our own, written only then; frames differing only in it stay apart.
TEST(AniWriter, NominalSizesTravelInAChunkOfTheirOwn)
{
    // Searches for the four-byte id anywhere in the file, not only among top-level chunks.
    const auto find = [](const Bytes& bytes, const char* id) {
        return std::search(bytes.begin(), bytes.end(), id, id + 4) != bytes.end();
    };
    TKAniCur plain;
    plain.AddFrame(MakeFrame(pf32bit, 32, 32, 0));
    plain.Pack(std::nullopt);
    // A frame whose nominal size equals its image's side writes no nominal-size chunk.
    EXPECT_FALSE(find(Save(plain), kNominalSizesChunk));

    TKAniCur doc;
    doc.AddFrame(MakeFrame(pf32bit, 32, 32, 0));
    doc.AddFrame(MakeFrame(pf32bit, 32, 32, 0));
    doc.Frames[0]->SetNominalSize(0, 24);
    doc.Pack(std::nullopt);
    // The two frames differ only in the first one's nominal size of 24, yet Pack keeps both.
    ASSERT_EQ(doc.FrameCount(), 2);
    Bytes bytes = Save(doc);
    ASSERT_TRUE(find(bytes, kNominalSizesChunk));
    TKAniCur back;
    MemoryStream in(bytes);
    back.LoadFromStream(in);
    EXPECT_EQ(back.Frames[0]->NominalSizeOf(0), 24u);
    // A frame with no entry reads back its image's larger side, 32.
    EXPECT_EQ(back.Frames[1]->NominalSizeOf(0), 32u);

    // A rebuilt picture keeps it; one of another size scales it.
    back.Frames[0]->SetPixelFormat(pf8bit);
    EXPECT_EQ(back.Frames[0]->NominalSizeOf(0), 24u);
    // Resizing from 32 to 64 scales the nominal size by the same ratio: 24 * 64 / 32 = 48.
    back.Frames[0]->SetWidth(64);
    back.Frames[0]->SetHeight(64);
    EXPECT_EQ(back.Frames[0]->NominalSizeOf(0), 48u);

    // Entries that do not describe the frames' images belong to other content: none is used.
    const auto chunk =
        std::search(bytes.begin(), bytes.end(), kNominalSizesChunk, kNominalSizesChunk + 4);
    *(chunk + 8) = 31; // the first image's width
    MemoryStream changed(bytes);
    // The reload replaces the earlier content. The changed entry now says width 31 against an
    // image of 32, so the stored 24 is dropped and the default 32 returns.
    back.LoadFromStream(changed);
    EXPECT_EQ(back.Frames[0]->NominalSizeOf(0), 32u);
}

TEST(AniWriter, PackOnAnEmptyDocumentRaisesTheListErrorAndChangesOnlyTheCounts)
{
    TKAniCur doc;
    doc.Header.NumFrames = 9;
    doc.Header.NumSteps = 9;
    doc.Header.DisplayRate = 4;
    // The out-of-range message names index 0, the first frame an empty list cannot supply.
    EXPECT_EQ(ErrorText([&] { doc.Pack(1, 1); }), "List index out of bounds (0)");
    AniHeader expected;
    expected.DisplayRate = 4;
    // NumFrames and NumSteps are back at their defaults while DisplayRate 4 survives, so the
    // counts are set before the failing frame access.
    EXPECT_EQ(doc.Header, expected);
}

// Runs the round trip once per pixel depth; FormatName names each instance.
class AniRoundTrip : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(AniRoundTrip, WriteThenReadGivesBackTheDocument)
{
    // 13 x 7: rows of every depth need padding, and the mask rows too.
    auto doc = Packed(GetParam(), 13, 7, {0, 1, 0, 2}, {3, 7, 3, 3}, 4, 2);
    doc->Title = "Spin";
    doc->Author = "Quill";
    ASSERT_EQ(doc->FrameCount(), 3);
    MemoryStream stream(Save(*doc));
    TKAniCur back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Title, "Spin");
    EXPECT_EQ(back.Author, "Quill");
    EXPECT_EQ(back.Header, doc->Header);
    EXPECT_EQ(back.Rates, doc->Rates);
    EXPECT_EQ(back.Sequence, doc->Sequence);
    ASSERT_EQ(back.FrameCount(), doc->FrameCount());
    for (int i = 0; i < back.FrameCount(); ++i) {
        SCOPED_TRACE(i);
        TKExIcon& read = *back.Frames[i];
        TKExIcon& written = *doc->Frames[i];
        EXPECT_EQ(read.Image().Data, written.Image().Data);
        // Comparing the encoded bytes as well as the image data also covers the mask and the
        // hotspot fields.
        EXPECT_EQ(read.Encode(), written.Encode());
        EXPECT_EQ(read.GetWidth(), 13);
        EXPECT_EQ(read.GetHeight(), 7);
        EXPECT_EQ(read.GetPixelFormat(), GetParam());
        EXPECT_EQ(read.HotspotX, 4);
        EXPECT_EQ(read.HotspotY, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, AniRoundTrip,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit),
                         FormatName);

TEST(AniWriter, FrameOf256PixelsKeepsItsSizeThroughWriteAndRead)
{
    auto doc = Packed(pf4bit, 256, 256, {1}, {10});
    const Bytes file = Save(*doc);
    MemoryStream stream(file);
    TKAniCur back;
    back.LoadFromStream(stream);
    ASSERT_EQ(back.FrameCount(), 1);
    EXPECT_EQ(back.Frames[0]->GetWidth(), 256);
    EXPECT_EQ(back.Frames[0]->GetHeight(), 256);
    // Besides the reported size, the pixels are compared after ToBitmap32 so any decoding
    // difference at this size also shows.
    EXPECT_EQ(back.Frames[0]->Encode(), doc->Frames[0]->Encode());
    Bitmap32 written, read;
    doc->Frames[0]->ToBitmap32(written);
    back.Frames[0]->ToBitmap32(read);
    EXPECT_EQ(read.Pixels(), written.Pixels());
}

TEST(AniWriter, FifteenBitFrameFailsBeforeAnythingIsWritten)
{
    TKAniCur doc;
    doc.AddFrame(MakeFrame(pf4bit, 8, 8, 0));
    // The first frame is valid; the second, at 15 bits, is what makes the save fail.
    doc.AddFrame(MakeFrame(pf15bit, 8, 8, 1));
    MemoryStream out(Bytes{1, 2, 3});
    out.Seek(0, SeekOrigin::End);
    EXPECT_EQ(ErrorText([&] { doc.SaveToStream(out); }), "Invalid Icon or Cursor");
    // The stream holds earlier bytes and is positioned at their end; it is unchanged, so every
    // frame is validated before the first byte is written.
    EXPECT_EQ(out.Bytes(), (Bytes{1, 2, 3}));
}

// Takes `limit` bytes, then refuses every write.
class FullStream : public MemoryStream
{
public:
    explicit FullStream(std::size_t limit) : m_limit(limit) {}
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        const auto size = static_cast<std::size_t>(Size());
        // Room is measured from the stream's size, since the writer only appends here. A write
        // that straddles the limit is cut short and returns fewer bytes than asked, and later
        // writes return 0.
        const std::size_t room = size < m_limit ? m_limit - size : 0;
        return room ? MemoryStream::Write(buffer, std::min(count, room)) : 0;
    }

private:
    std::size_t m_limit;
};

TEST(AniWriter, StreamFailuresBecomeTheWriteErrorExceptInsideAFrame)
{
    // The 842-byte file: headers up to byte 76, then the frame's 766 bytes.
    const struct
    {
        std::size_t limit;
        std::string message;
    } rows[] = {
        {0, "Error writing .ANI file"},  {30, "Error writing .ANI file"},
        {70, "Error writing .ANI file"}, {76, "Stream write error"},
        {800, "Stream write error"},
    };
    auto doc = Packed(pf4bit, 32, 32, {0}, {10});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        FullStream out(row.limit);
        EXPECT_EQ(ErrorText([&] { doc->SaveToStream(out); }), row.message);
    }
}

TEST(AniDocument, StepAccessIsBoundedByItsLists)
{
    TKAniCur doc;
    // With no frames the hotspot reads as 0 rather than raising an error.
    EXPECT_EQ(doc.HotspotX(), 0);
    EXPECT_EQ(doc.HotspotY(), 0);
    for (int i = 0; i < 5; ++i) {
        auto frame = MakeFrame(pf4bit, 4, 4, i);
        frame->Rate = 10 + static_cast<std::uint32_t>(i);
        TKExIcon* added = frame.get();
        doc.AddFrame(std::move(frame));
        EXPECT_EQ(added->Rate, 0u);
    }
    // AddFrame appends each new frame's index to Sequence, so five frames give 0 to 4.
    EXPECT_EQ(doc.Sequence, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(doc.StepRate(4), 14u);
    // Step errors from the rate list carry no index in their message.
    EXPECT_EQ(ErrorText([&] { doc.StepRate(5); }), "List index out of bounds");
    EXPECT_EQ(ErrorText([&] { doc.StepRate(-1); }), "List index out of bounds");
    doc.Rates.clear();
    // Once Rates is empty, every step, even one far past the end, reads the header's display rate
    // without a bounds check.
    EXPECT_EQ(doc.StepRate(1000), doc.Header.DisplayRate);

    doc.Sequence.clear();
    // An empty Sequence maps a step to the frame of the same index, without checking that the
    // frame exists.
    EXPECT_EQ(doc.StepFrameIndex(7), 7);
    EXPECT_EQ(&doc.StepFrame(4), doc.Frames[4].get());
    EXPECT_EQ(ErrorText([&] { doc.StepFrame(7); }), "List index out of bounds");
    doc.Sequence = {0, 7};
    // Step 1 maps to frame 7, which does not exist, so the message names that frame index. Step 2
    // is past the sequence itself and gets the message without an index.
    EXPECT_EQ(ErrorText([&] { doc.StepFrame(1); }), "List index out of bounds (7)");
    EXPECT_EQ(ErrorText([&] { doc.StepFrame(2); }), "List index out of bounds");
}

} // namespace
} // namespace quillaby
