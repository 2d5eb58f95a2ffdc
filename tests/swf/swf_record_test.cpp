/*
 * Pins the SWF writing layer byte by byte: bit and word packing in FSWFStream, tag headers,
 * attached blocks, single records, style arrays, zlib compression, the movie file header and the
 * bitmap rectangle helper. Most records are written through Written, which aligns to a byte before
 * saving. Many results are read back with the swftest walker, so the writer and the walker check
 * each other.
 */
#include "export/swf/swf_movie.h"
#include "export/swf/swf_records.h"
#include "export/swf/swf_stream.h"
#include "export/swf/swf_tags.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "swf_walker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <functional>
#include <random>

namespace quillaby {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns everything the stream holds, attached blocks included, in the order it would go to a
// file.
Bytes Saved(const FSWFStream& stream)
{
    MemoryStream out;
    stream.Save(out);
    return out.Bytes();
}

// Writes one record into a fresh stream. The final AlignToByte flushes the bits of a record that
// ends partway through a byte.
Bytes Written(const FObj& record)
{
    FSWFStream stream;
    record.WriteToSWFStream(stream);
    stream.AlignToByte();
    return Saved(stream);
}

// Unsigned values need the bits up to their highest set bit, and signed values need one more. 640
// fits in 10 bits, so 11 when signed, and 655360 = 10 * 65536 needs 20, so 21. Zero unsigned needs
// none.
TEST(BitsNeeded, CountsMagnitudeBitsPlusTheSignBit)
{
    struct Row
    {
        std::uint32_t n;
        bool isSigned;
        int bits;
    };
    const Row rows[] = {{0, false, 0},      {1, false, 1},
                        {2, false, 2},      {3, false, 2},
                        {4, false, 3},      {0, true, 1},
                        {1, true, 2},       {640, true, 11},
                        {655360, true, 21}, {0xFFFFFFFFu, false, 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.n << (row.isSigned ? " signed" : " unsigned"));
        EXPECT_EQ(BitsNeeded(row.n, row.isSigned), row.bits);
    }
    // The largest absolute value comes back unsigned, so INT32_MIN yields 0x80000000 without
    // overflow.
    EXPECT_EQ(LargestMagnitude(-5, 3, 0, 4), 5u);
    EXPECT_EQ(LargestMagnitude(INT32_MIN, 0, 1, -1), 0x80000000u);
}

TEST(FSWFStream, PacksBitsMostSignificantFirstAndWritesWordsLittleEndian)
{
    FSWFStream stream;
    // 101 then 11 fill the top five bits: 10111000 = 0xB8.
    stream.PutBits(0b101, 3);
    stream.PutBits(0b11, 2);
    stream.PutBits(0xFFFF, 0); // nothing
    stream.AlignToByte();
    // One bit then sixteen ones make 17 set bits, which give 0xFF, 0xFF and, once aligned, 0x80.
    stream.PutBits(1, 1); // a field that straddles two byte boundaries
    stream.PutBits(0xFFFF, 16);
    stream.AlignToByte();
    // A 32-bit field goes out most significant byte first; PutWord16 and PutWord32 write the least
    // significant byte first.
    stream.PutBits(0xDEADBEEF, 32);
    stream.PutWord16(0x1234);
    stream.PutWord32(0x01020304);
    EXPECT_EQ(Saved(stream), (Bytes{0xB8, 0xFF, 0xFF, 0x80, 0xDE, 0xAD, 0xBE, 0xEF, 0x34, 0x12,
                                    0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(stream.TotalSize(), 14u);
}

// The short header is code << 6 | length in one little-endian word: code 36 with length 62 is
// 0x093E, written 3E 09. From 63 bytes up, the length bits are 0x3F and a 32-bit length follows,
// so 100000 = 0x0186A0 becomes A0 86 01 00.
TEST(FSWFStream, PutTagUsesTheShortHeaderUpTo62BytesAndTheLongOneFrom63)
{
    struct Row
    {
        std::size_t length;
        Bytes header;
    };
    const Row rows[] = {
        {0, {0x00, 0x09}},
        {62, {0x3E, 0x09}},
        {63, {0x3F, 0x09, 0x3F, 0x00, 0x00, 0x00}},
        {100000, {0x3F, 0x09, 0xA0, 0x86, 0x01, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        FSWFStream body;
        for (std::size_t i = 0; i < row.length; ++i)
            body.PutByte(static_cast<std::uint8_t>(i));
        FSWFStream file;
        file.PutTag(36, body.TotalSize(), &body);
        const Bytes bytes = Saved(file);
        ASSERT_EQ(bytes.size(), row.header.size() + row.length);
        EXPECT_EQ(
            Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(row.header.size())),
            row.header);
        // The last byte is length - 1, showing that the whole body follows the header.
        if (row.length > 0) {
            EXPECT_EQ(bytes.back(), static_cast<std::uint8_t>(row.length - 1));
        }
    }
}

TEST(FSWFStream, BlocksAreWrittenAtTheirOffsetsWithoutEnteringTheBuffer)
{
    const Bytes first{10, 11, 12};
    const Bytes second{20};
    FSWFStream body;
    body.PutByte(1);
    body.AttachBlock(first.data(), first.size());
    body.PutByte(2);
    body.AttachBlock(second.data(), second.size());
    body.PutByte(3);
    // Attached blocks count in TotalSize (3 bytes plus 4 block bytes) but never in Buffer.
    EXPECT_EQ(body.TotalSize(), 7u);
    EXPECT_EQ(body.Buffer().size(), 3u);

    FSWFStream file;
    file.PutByte(0xAA);
    // Appending moves the blocks into the file and leaves the body with only its own bytes. Save
    // writes each block at the offset where it was attached, between the bytes put around it.
    file.AppendStream(body);
    EXPECT_EQ(body.BlockCount(), 0u); // the blocks now belong to the file
    EXPECT_EQ(body.TotalSize(), 3u);
    EXPECT_EQ(file.BlockCount(), 2u);
    EXPECT_EQ(file.Buffer().size(), 4u);
    EXPECT_EQ(Saved(file), (Bytes{0xAA, 1, 10, 11, 12, 2, 20, 3}));
}

// Expected bytes worked out by hand from the record layouts.
TEST(Records, WriteTheirExactBits)
{
    // Colour multipliers of 256, 128, 0 and 255, with no add terms.
    FCXFormWAlpha transform;
    transform.hasMultTerms = true;
    transform.mult[0] = 256;
    transform.mult[1] = 128;
    transform.mult[2] = 0;
    transform.mult[3] = 255;

    FCTDoAction gotoAndPlay;
    gotoAndPlay.AddAction(std::make_unique<FActionGotoFrame>(0x0102));
    gotoAndPlay.AddAction(std::make_unique<FActionPlay>());

    // Places character 2 at depth 7.
    FCTPlaceObject2 place(7);
    place.SetCharacter(2);

    struct Row
    {
        const char* what;
        std::function<Bytes()> write;
        Bytes expected;
    };
    // Tag records include their short header. RemoveObject(2, 7), for example, is the header for
    // code 5 with length 4, followed by character 2 and depth 7 as little-endian words.
    const Row rows[] = {
        {"identity matrix", [] { return Written(FMatrix::Identity()); }, {0x00}},
        {"scale 10, no translation",
         [] { return Written(FMatrix::ScaleTranslate(655360, 655360, 0, 0)); },
         {0xD5, 0x40, 0x00, 0x0A, 0x00, 0x00, 0x04}},
        {"rect 0..640",
         [] { return Written(FRect(0, 640, 0, 640)); },
         {0x58, 0x00, 0x50, 0x00, 0x01, 0x40, 0x00}},
        {"RGB", [] { return Written(FColor(1, 2, 3)); }, {1, 2, 3}},
        {"RGBA", [] { return Written(FColor(1, 2, 3, 4)); }, {1, 2, 3, 4}},
        {"general edge", [] { return Written(FShapeRecEdgeStraight(3, -2)); }, {0xC6, 0xF0}},
        {"colour transform",
         [&] { return Written(transform); },
         {0x69, 0x00, 0x20, 0x00, 0x03, 0xFC}},
        {"DoAction",
         [&] { return Written(gotoAndPlay); },
         {0x07, 0x03, 0x81, 0x02, 0x00, 0x02, 0x01, 0x06, 0x00}},
        {"PlaceObject2",
         [&] { return Written(place); },
         {0x85, 0x06, 0x02, 0x07, 0x00, 0x02, 0x00}},
        {"RemoveObject",
         [] { return Written(FCTRemoveObject(2, 7)); },
         {0x44, 0x01, 0x02, 0x00, 0x07, 0x00}},
        {"SetBackgroundColor",
         [] { return Written(FCTSetBackgroundColor(FColor(10, 20, 30))); },
         {0x43, 0x02, 0x0A, 0x14, 0x1E}},
        {"ShowFrame", [] { return Written(FCTShowFrame()); }, {0x40, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.write(), row.expected);
    }
}

// Counts under 255 take one byte. From 255 on, the byte is 0xFF followed by a 16-bit count, so 300
// = 0x012C gives FF 2C 01. A solid fill is 5 bytes, type 0 then RGBA; a line style is 6 bytes, its
// 16-bit width then RGBA.
TEST(Records, StyleArraysEscapeTheCountFrom255Styles)
{
    struct Row
    {
        int count;
        Bytes head;
    };
    for (const Row& row :
         {Row{254, {0xFE}}, Row{255, {0xFF, 0xFF, 0x00}}, Row{300, {0xFF, 0x2C, 0x01}}}) {
        SCOPED_TRACE(row.count);
        FFillStyleArray fills;
        FLineStyleArray lines;
        for (int i = 0; i < row.count; ++i) {
            fills.Add(std::make_unique<FFillStyleSolid>(FColor(9, 8, 7, 6)));
            lines.Add(std::make_unique<FLineStyle>(20, FColor(1, 2, 3, 4)));
        }
        const Bytes fillBytes = Written(fills);
        ASSERT_EQ(fillBytes.size(), row.head.size() + 5u * static_cast<std::size_t>(row.count));
        EXPECT_EQ(Bytes(fillBytes.begin(),
                        fillBytes.begin() + static_cast<std::ptrdiff_t>(row.head.size())),
                  row.head);
        EXPECT_EQ(Bytes(fillBytes.end() - 5, fillBytes.end()), (Bytes{0x00, 9, 8, 7, 6}));
        const Bytes lineBytes = Written(lines);
        ASSERT_EQ(lineBytes.size(), row.head.size() + 6u * static_cast<std::size_t>(row.count));
        EXPECT_EQ(Bytes(lineBytes.begin(),
                        lineBytes.begin() + static_cast<std::ptrdiff_t>(row.head.size())),
                  row.head);
    }
}

TEST(Compression, GivesOneLevel9ZlibStreamThatInflatesBack)
{
    // Seeded noise that barely compresses, and a repetitive run that compresses well.
    std::mt19937 random(7);
    Bytes noise(100000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    const Bytes repetitive(70000, 0x5A);
    for (const Bytes* input : std::initializer_list<const Bytes*>{&noise, &repetitive}) {
        SCOPED_TRACE(input->size());
        const Bytes packed = CompressSwfData(input->data(), input->size());
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], 0xDA); // the level-9 header
        Bytes back(input->size() + 1);
        uLongf produced = static_cast<uLongf>(back.size());
        uLong consumed = static_cast<uLong>(packed.size());
        ASSERT_EQ(uncompress2(back.data(), &produced, packed.data(), &consumed), Z_OK);
        back.resize(produced);
        EXPECT_EQ(back, *input);
        // All of the packed bytes are consumed: one zlib stream with nothing after it.
        EXPECT_EQ(consumed, packed.size());
    }
    // Even an empty input yields a zlib stream, never an empty result.
    EXPECT_FALSE(CompressSwfData(nullptr, 0).empty());
}

TEST(Records, LosslessBitmapCarriesItsCompressedDataAsABlock)
{
    Bytes pixels(4 * 64 * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 % 251);
    // Going by the bytes checked below: id 5, format 5, 64 x 64 pixels, and no colour table.
    const FDTDefineBitsLossless2 bitmap(5, 5, 64, 64, 0, pixels);
    FSWFStream file;
    bitmap.WriteToSWFStream(file);
    // The compressed pixels stay out of the buffer as one attached block. The buffer holds only
    // the 6-byte long header and the 7 fixed bytes of id, format, width and height.
    EXPECT_EQ(file.BlockCount(), 1u);
    EXPECT_EQ(file.Buffer().size(), 6u + 7u); // long header and the fixed fields only
    const std::size_t bodySize = 7 + bitmap.CompressedData().size();
    EXPECT_EQ(file.TotalSize(), 6 + bodySize);

    const Bytes bytes = Saved(file);
    // Only the low two length bytes are computed; the raw pixels are 16384 bytes, and the body
    // stays below 65536.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 13),
              (Bytes{0x3F, 0x09, static_cast<std::uint8_t>(bodySize),
                     static_cast<std::uint8_t>(bodySize >> 8), 0, 0, 0x05, 0x00, 0x05, 0x40, 0x00,
                     0x40, 0x00}));
    swftest::SwfTag tag;
    tag.code = swftest::kDefineBitsLossless2;
    tag.body.assign(bytes.begin() + 6, bytes.end());
    // The walker inflates the body back to the original pixels.
    const swftest::SwfBitmap read = swftest::ReadBitmap(tag);
    EXPECT_EQ(read.pixels, pixels);
}

TEST(Records, ColourMappedBitmapWritesTheTableSizeMinusOne)
{
    const Bytes pixels{1, 2, 3, 255, 4, 5, 6, 0, 0, 1, 0, 0}; // two entries, one 2-pixel row
    const FDTDefineBitsLossless2 bitmap(9, 3, 2, 1, 2, pixels);
    const Bytes bytes = Written(bitmap);
    ASSERT_GT(bytes.size(), 10u);
    // After the 2-byte short header come id 9, format 3, width 2, height 1, then tableSize - 1 =
    // 1.
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 10), (Bytes{9, 0, 3, 2, 0, 1, 0, 1}));
}

class MovieFile : public testing::TestWithParam<std::pair<int, int>>
{
};

// The header's frame rectangle keeps 15-bit fields whatever the values need.
TEST_P(MovieFile, WithoutRecordsIsTheHeaderAndTheEndTag)
{
    const auto [width, height] = GetParam();
    FObjCollection collection;
    MemoryStream out;
    // The middle argument lands in the rate field, as bytes 17-18 (0, 82) show.
    collection.SaveMovieFile(out, width, 82, height);
    const Bytes& bytes = out.Bytes();
    // The 23 bytes are: "FWS", version 4 and the 32-bit file length (8 bytes); a 9-byte rectangle
    // (5 + 4 * 15 = 65 bits); the 2-byte rate; a 2-byte frame count of 0; and the 2-byte end tag.
    ASSERT_EQ(bytes.size(), 23u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'F', 'W', 'S', 4, 23, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 17, bytes.end()), (Bytes{0, 82, 0, 0, 0, 0}));
    const swftest::SwfMovie movie = swftest::WalkSwf(bytes);
    EXPECT_EQ(movie.frameRect.bits, 15);
    EXPECT_EQ(movie.frameRect.xMax, width);
    EXPECT_EQ(movie.frameRect.yMax, height);
    EXPECT_EQ(movie.frameCount, 0);
    if (width == 640 && height == 640) {
        EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 17),
                  (Bytes{0x78, 0x00, 0x00, 0x50, 0x00, 0x00, 0x01, 0x40, 0x00}));
    }
}

// 16383 is the largest value whose signed form fits in 15 bits. A 0 x 0 frame needs no bits yet
// still gets 15.
INSTANTIATE_TEST_SUITE_P(FrameSizes, MovieFile,
                         testing::Values(std::pair{0, 0}, std::pair{640, 640}, std::pair{5100, 20},
                                         std::pair{16383, 16383}));

TEST(MovieFile, CountsShowFramesAndRefusesMoreThanTheHeaderCanHold)
{
    FObjCollection collection;
    collection.AddRecord(std::make_unique<FCTSetBackgroundColor>(FColor(1, 2, 3)));
    collection.AddRecord(std::make_unique<FCTShowFrame>());
    collection.AddRecord(std::make_unique<FCTShowFrame>());
    // FrameCount counts ShowFrame records only.
    EXPECT_EQ(collection.FrameCount(), 2);
    MemoryStream out;
    collection.SaveMovieFile(out, 20, 12, 20);
    EXPECT_EQ(swftest::WalkSwf(out.Bytes()).frameCount, 2);

    FObjCollection tooLong;
    // kSwfMaxFrames + 1 ShowFrames is one past the limit. The refusal must come before any byte
    // reaches the stream.
    for (int i = 0; i <= kSwfMaxFrames; ++i)
        tooLong.AddRecord(std::make_unique<FCTShowFrame>());
    MemoryStream unused;
    EXPECT_THAT([&] { tooLong.SaveMovieFile(unused, 20, 12, 20); },
                testing::ThrowsMessage<Error>(testing::StrEq(texts::kSwfMovieTooLong)));
    EXPECT_EQ(unused.Size(), 0);
}

// A 32 x 32 bitmap rectangle: bitmap id 1, shape id 2, bounds 0..640 twips; the shape bytes
// were worked out by hand from the layouts of its fill styles and shape records.
TEST(BitmapRectangle, DefinesBitmapThenShapeThenPlacesOnlyOnce)
{
    // The bitmap takes the movie's next id, 1, so the shape takes 2.
    HFMovie movie;
    HFRectangle rectangle;
    rectangle.SetBounds(FRect(0, 640, 0, 640));
    rectangle.SetBitmap(std::make_unique<FDTDefineBitsLossless2>(movie.NextCharacterId(), 5, 32, 32,
                                                                 0, Bytes(32 * 32 * 4, 0)),
                        32, 32);
    HFFrame& first = movie.Frame(0);
    rectangle.AddToFrame(first);
    // The first AddToFrame puts the bitmap definition, the shape and its placement into the frame,
    // in that order.
    ASSERT_EQ(first.Records().size(), 3u);
    EXPECT_EQ(rectangle.CharacterId(), 2);
    EXPECT_EQ(rectangle.FillStyleIndex(), 2);
    EXPECT_EQ(dynamic_cast<const FDTDefineBitsLossless2&>(*first.Records()[0]).CharacterId(), 1);
    EXPECT_EQ(Written(*first.Records()[1]),
              (Bytes{0x2E, 0x08, 0x02, 0x00, 0x58, 0x00, 0x50, 0x00, 0x01, 0x40, 0x00, 0x02,
                     0x41, 0xFF, 0xFF, 0xD5, 0x40, 0x00, 0x0A, 0x00, 0x00, 0x04, 0x41, 0x01,
                     0x00, 0xD9, 0x40, 0x80, 0x05, 0x02, 0x00, 0x01, 0x00, 0x00, 0x20, 0x34,
                     0x25, 0xC8, 0xA0, 0x79, 0x54, 0x0F, 0x25, 0x7F, 0xE5, 0xAF, 0xE0, 0x00}));

    // Removed and placed again: no second definition, and each placement its own depth.
    rectangle.AddRemovalToFrame(movie.Frame(2));
    rectangle.AddToFrame(movie.Frame(3));
    // Frame 2 gets only the removal and frame 3 only a new placement; the definitions are not
    // repeated.
    EXPECT_EQ(movie.Frame(2).Records().size(), 1u);
    EXPECT_EQ(movie.Frame(3).Records().size(), 1u);
    // Frames 0 to 3 are in use, with frame 1 left empty.
    EXPECT_EQ(movie.FramesInUse(), 4);

    MemoryStream out;
    movie.SaveToStream(out);
    const swftest::SwfMovie file = swftest::WalkSwf(out.Bytes());
    EXPECT_EQ(file.frameCount, 4);
    std::vector<int> placeDepths, removeDepths;
    for (const auto& tag : file.tags) {
        if (tag.code == swftest::kPlaceObject2)
            placeDepths.push_back(tag.body[1] | (tag.body[2] << 8));
        if (tag.code == swftest::kRemoveObject)
            removeDepths.push_back(tag.body[2] | (tag.body[3] << 8));
    }
    // The second placement goes to depth 1, so the single removal at depth 0 names the first
    // placement.
    EXPECT_EQ(placeDepths, (std::vector<int>{0, 1}));
    EXPECT_EQ(removeDepths, (std::vector<int>{0}));
    EXPECT_EQ(movie.NextCharacterId(), 1); // ids restart after the movie was written
}

// Without an earlier AddToFrame there is no placement to remove, so the frame stays empty.
TEST(BitmapRectangle, ARemovalOfWhatWasNeverPlacedAddsNothing)
{
    HFMovie movie;
    HFRectangle rectangle;
    rectangle.AddRemovalToFrame(movie.Frame(0));
    EXPECT_TRUE(movie.Frame(0).Records().empty());
}

} // namespace
} // namespace quillaby
