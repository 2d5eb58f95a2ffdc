#pragma once

// An independent reader of the movies the tests produce: it walks every tag, checks the file
// against its own header, and reports each fault as a test failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillaby::swftest {

enum TagCode
{
    kEnd = 0,
    kShowFrame = 1,
    kRemoveObject = 5,
    kSetBackgroundColor = 9,
    kDoAction = 12,
    kDefineBitsLossless = 20,
    kPlaceObject2 = 26,
    kDefineShape3 = 32,
    kDefineBitsLossless2 = 36,
};

// MSB-first reader over a byte range; reading past the end fails the test and gives zeros.
class BitReader
{
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit BitReader(const std::vector<std::uint8_t>& bytes)
        : BitReader(bytes.data(), bytes.size())
    {
    }
    std::uint32_t Bits(int n);
    std::int32_t SignedBits(int n);
    void Align() { m_bit = (m_bit + 7) / 8 * 8; }
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::size_t BytePosition() const { return (m_bit + 7) / 8; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_bit = 0;
};

struct SwfRect
{
    int bits = 0;
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
SwfRect ReadRect(BitReader& in);

struct SwfTag
{
    int code = 0;
    bool longForm = false;
    int frame = 0; // the movie frame the tag belongs to (ShowFrame ends it)
    std::vector<std::uint8_t> body;
};

struct SwfMovie
{
    int version = 0;
    std::uint32_t fileLength = 0;
    SwfRect frameRect;
    int rateFraction = 0;
    int rateWhole = 0;
    int frameCount = 0;
    std::vector<SwfTag> tags; // every tag before End, ShowFrames included
};

// Walks the file: signature, length, every tag header and length, End exactly at the end, the
// frame count against the ShowFrames, and every lossless bitmap inflating to its exact size.
SwfMovie WalkSwf(const std::vector<std::uint8_t>& bytes);

struct SwfBitmap
{
    int id = 0;
    int format = 0;
    int width = 0;
    int height = 0;
    int tableSize = 0;                // colour-mapped formats only
    std::vector<std::uint8_t> pixels; // inflated: colour table, then rows
};
SwfBitmap ReadBitmap(const SwfTag& tag);

// A short description of a tag for timeline comparisons, e.g. "PlaceObject2 2".
std::string Describe(const SwfTag& tag);

} // namespace quillaby::swftest
