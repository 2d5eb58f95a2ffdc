/*
 * Walks the uncompressed SWF files the tests write and turns each fault into a gtest failure,
 * returning what it could read instead of stopping. WalkSwf checks the signature and header, then
 * splits the bytes into tags, numbering frames by the ShowFrames seen and passing each lossless
 * bitmap to ReadBitmap so its zlib data is checked. BitReader reads the bit-packed rectangle and
 * the little-endian integers. Describe turns tags into short strings for timeline comparisons, and
 * DescribeActions decodes DoAction bodies.
 */
#include "swf_walker.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace quillaby::swftest {
namespace {

std::size_t Stride(std::size_t rowBytes)
{
    // Rounds a row up to a multiple of four bytes: a 5-pixel row in format 4 is 10 bytes and takes
    // 12.
    return (rowBytes + 3) / 4 * 4;
}

// The inflated size a lossless bitmap of this format and size must have; 0 for unknown formats.
std::size_t ExpectedPixelBytes(const SwfBitmap& bitmap, bool alpha)
{
    const auto w = static_cast<std::size_t>(bitmap.width);
    const auto h = static_cast<std::size_t>(bitmap.height);
    switch (bitmap.format) {
    case 3:
        // A colour table of tableSize entries (3 bytes each, 4 with alpha), then one byte per
        // pixel in padded rows: 256 entries with alpha at 10x2 give 1024 + 12*2 = 1048.
        return static_cast<std::size_t>(bitmap.tableSize) * (alpha ? 4 : 3) + Stride(w) * h;
    case 4:
        return Stride(2 * w) * h;
    case 5:
        return 4 * w * h;
    default:
        return 0;
    }
}

std::string DescribeActions(const std::vector<std::uint8_t>& body)
{
    std::string text = "DoAction";
    std::size_t at = 0;
    // A zero byte ends the list; codes of 0x80 and up carry a two-byte little-endian length before
    // their data, while lower codes have none.
    while (at < body.size() && body[at] != 0) {
        const std::uint8_t code = body[at++];
        std::size_t length = 0;
        if (code >= 0x80) {
            if (at + 2 > body.size())
                return text + " <truncated>";
            length = body[at] | (body[at + 1] << 8);
            at += 2;
            if (at + length > body.size())
                return text + " <truncated>";
        }
        // The frame number is shown only when the data is exactly two bytes; anything else falls
        // back to the raw code.
        if (code == 0x81 && length == 2)
            text += " GotoFrame " + std::to_string(body[at] | (body[at + 1] << 8));
        else if (code == 0x06)
            text += " Play";
        else
            text += " action" + std::to_string(code);
        at += length;
    }
    // A well-formed list stops on its zero byte as the last byte, so both running off the end and
    // trailing bytes give the marker.
    if (at + 1 != body.size())
        text += " <no end byte>";
    return text;
}

} // namespace

std::uint32_t BitReader::Bits(int n)
{
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        if (m_bit >= 8 * m_size) {
            ADD_FAILURE() << "read past the end of a " << m_size << "-byte record";
            return 0;
        }
        // Bits are taken from the most significant end of each byte first.
        const int bit = (m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1;
        value = (value << 1) | static_cast<std::uint32_t>(bit);
        ++m_bit;
    }
    return value;
}

std::int32_t BitReader::SignedBits(int n)
{
    if (n == 0)
        return 0;
    const std::uint32_t raw = Bits(n);
    const std::uint32_t sign = 1u << (n - 1);
    // Sign extension by flipping and subtracting the sign bit: with n = 3 and raw 6 (110), 6 ^ 4 =
    // 2 and 2 - 4 = -2.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - sign);
}

std::uint8_t BitReader::U8()
{
    Align();
    return static_cast<std::uint8_t>(Bits(8));
}

std::uint16_t BitReader::U16()
{
    const std::uint16_t low = U8();
    // The low byte is read into its own variable first, so the two reads happen in file order.
    return static_cast<std::uint16_t>(low | (U8() << 8));
}

std::uint32_t BitReader::U32()
{
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
}

SwfRect ReadRect(BitReader& in)
{
    SwfRect rect;
    in.Align();
    // A 5-bit field width, then four signed fields of that width; the record starts and ends on a
    // byte boundary.
    rect.bits = static_cast<int>(in.Bits(5));
    rect.xMin = in.SignedBits(rect.bits);
    rect.xMax = in.SignedBits(rect.bits);
    rect.yMin = in.SignedBits(rect.bits);
    rect.yMax = in.SignedBits(rect.bits);
    in.Align();
    return rect;
}

SwfBitmap ReadBitmap(const SwfTag& tag)
{
    SwfBitmap bitmap;
    const auto& body = tag.body;
    // The fixed part is id (2 bytes), format (1), width (2) and height (2).
    const std::size_t fixed = 7;
    if (body.size() < fixed) {
        ADD_FAILURE() << "lossless bitmap body of " << body.size() << " bytes";
        return bitmap;
    }
    BitReader in(body);
    bitmap.id = in.U16();
    bitmap.format = in.U8();
    bitmap.width = in.U16();
    bitmap.height = in.U16();
    std::size_t at = fixed;
    if (bitmap.format == 3) {
        if (body.size() < fixed + 1) {
            ADD_FAILURE() << "colour-mapped bitmap without its table size";
            return bitmap;
        }
        // The table size is stored as the count minus one, so 255 means 256 entries.
        bitmap.tableSize = body[at++] + 1;
    }
    const std::size_t expected = ExpectedPixelBytes(bitmap, tag.code == kDefineBitsLossless2);
    if (expected == 0) {
        ADD_FAILURE() << "bitmap " << bitmap.id << " has unknown format " << bitmap.format;
        return bitmap;
    }
    // One byte more than needed, so data that inflates too long shows up.
    bitmap.pixels.assign(expected + 1, 0);
    uLongf produced = static_cast<uLongf>(bitmap.pixels.size());
    uLong consumed = static_cast<uLong>(body.size() - at);
    const int result = uncompress2(bitmap.pixels.data(), &produced, body.data() + at, &consumed);
    EXPECT_EQ(result, Z_OK) << "bitmap " << bitmap.id << " does not inflate";
    EXPECT_EQ(produced, expected) << "bitmap " << bitmap.id << " inflates to the wrong size";
    // Less consumed than remains means bytes follow the zlib stream.
    EXPECT_EQ(consumed, body.size() - at) << "bitmap " << bitmap.id << " has bytes after its data";
    // A result that is too long loses its extra byte here; one that is too short keeps only what
    // was produced.
    bitmap.pixels.resize(std::min<std::size_t>(produced, expected));
    return bitmap;
}

SwfMovie WalkSwf(const std::vector<std::uint8_t>& bytes)
{
    SwfMovie movie;
    if (bytes.size() < 8 || bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != 'S') {
        ADD_FAILURE() << "not an uncompressed SWF file";
        return movie;
    }
    BitReader header(bytes);
    // Skips the three signature bytes already checked above.
    header.Bits(24);
    movie.version = header.U8();
    movie.fileLength = header.U32();
    EXPECT_EQ(movie.fileLength, bytes.size()) << "header length differs from the file's";
    movie.frameRect = ReadRect(header);
    movie.rateFraction = header.U8();
    movie.rateWhole = header.U8();
    movie.frameCount = header.U16();

    // ReadRect leaves the reader byte-aligned, so the first tag starts here.
    std::size_t at = header.BytePosition();
    int frame = 0;
    int showFrames = 0;
    bool ended = false;
    while (at < bytes.size()) {
        if (at + 2 > bytes.size()) {
            ADD_FAILURE() << "tag header cut off at " << at;
            return movie;
        }
        SwfTag tag;
        const int word = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        // The top 10 bits of the header word are the code and the low 6 bits are the length, with
        // 63 meaning a 32-bit length follows: 0x0040 is code 1 with length 0.
        tag.code = word >> 6;
        std::size_t length = static_cast<std::size_t>(word & 63);
        if (length == 63) {
            if (at + 4 > bytes.size()) {
                ADD_FAILURE() << "long tag header cut off at " << at;
                return movie;
            }
            length = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                     (static_cast<std::size_t>(bytes[at + 3]) << 24);
            at += 4;
            tag.longForm = true;
            EXPECT_GE(length, 63u) << "long header for a short tag (code " << tag.code << ")";
        }
        // Compared with the bytes left rather than at + length, so a huge 32-bit length cannot
        // wrap around.
        if (length > bytes.size() - at) {
            ADD_FAILURE() << "tag " << tag.code << " of " << length << " bytes runs past the end";
            return movie;
        }
        tag.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        // Set before a ShowFrame advances the count, so a ShowFrame carries the frame it ends.
        tag.frame = frame;
        if (tag.code == kEnd) {
            EXPECT_EQ(length, 0u) << "End tag with a body";
            EXPECT_EQ(at, bytes.size()) << "bytes after the End tag";
            ended = true;
            // End is not added to the tags.
            break;
        }
        if (tag.code == kShowFrame) {
            EXPECT_EQ(length, 0u) << "ShowFrame with a body";
            ++showFrames;
            ++frame;
        }
        if (tag.code == kDefineBitsLossless || tag.code == kDefineBitsLossless2)
            ReadBitmap(tag);
        movie.tags.push_back(std::move(tag));
    }
    EXPECT_TRUE(ended) << "no End tag";
    EXPECT_EQ(showFrames, movie.frameCount) << "frame count differs from the ShowFrame tags";
    return movie;
}

std::string Describe(const SwfTag& tag)
{
    BitReader in(tag.body);
    switch (tag.code) {
    case kShowFrame:
        return "ShowFrame";
    case kSetBackgroundColor:
        return "SetBackgroundColor";
    case kDefineBitsLossless:
        return "DefineBitsLossless " + std::to_string(in.U16());
    case kDefineBitsLossless2:
        return "DefineBitsLossless2 " + std::to_string(in.U16());
    case kDefineShape3:
        return "DefineShape3 " + std::to_string(in.U16());
    case kRemoveObject:
        return "RemoveObject " + std::to_string(in.U16());
    case kPlaceObject2: {
        // Flag 0x02 means a character id follows the depth; without it the description shows "-".
        const std::uint8_t flags = in.U8();
        in.U16(); // depth
        return "PlaceObject2 " + ((flags & 0x02) ? std::to_string(in.U16()) : std::string("-"));
    }
    case kDoAction:
        return DescribeActions(tag.body);
    default:
        return "Tag" + std::to_string(tag.code);
    }
}

} // namespace quillaby::swftest
