/*
 * Feeds the PSD and GIF decoders damaged, truncated and oversized input, and requires an Error
 * whose message starts with the decoder's fixed prefix; it also decodes one minimal RGB PSD.
 * PsdHeader builds a header of any claimed size and channel count, so each case changes only what
 * it tests.
 */
#include "import/gif_reader.h"
#include "import/psd_reader.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quillaby {
namespace {

// Writes the signature and fixed fields, the channel count as two bytes, then height and width as
// big-endian 32-bit values, followed by zero padding.
std::vector<std::uint8_t> PsdHeader(std::uint32_t width, std::uint32_t height, int channels)
{
    std::vector<std::uint8_t> b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(channels));
    for (std::uint32_t v : {height, width})
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    b.insert(b.end(), {0, 8, 0, 3}); // depth 8, RGB
    b.resize(b.size() + 64, 0);      // empty sections and a few data bytes
    return b;
}

TEST(PsdReader, LyingOrDamagedFilesAreErrorsBeforeAnyAllocation)
{
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"absurd size", PsdHeader(30000, 30000, 4)},
        {"zero size", PsdHeader(0, 10, 3)},
        {"not a psd", std::vector<std::uint8_t>(40, 'x')},
        {"cut short", std::vector<std::uint8_t>{'8', 'B', 'P', 'S', 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodePsd(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << "accepted";
        }
        catch (const Error& e) {
            // rfind at position 0 can only match at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("The PSD file cannot be read: ", 0), 0u)
                << e.what();
        }
    }
}

// Each side fits, the pixels do not: refused by the size, with enough bytes behind it that
// a check against the data alone lets it through.
TEST(PsdReader, APictureBeyondTheLimitIsRefusedNamingItsSize)
{
    // 9000 x 9000 is 81,000,000 pixels, above 67108864 although each side is under 16384; the file
    // is then padded to 6 MiB of zeros.
    auto bytes = PsdHeader(9000, 9000, 3);
    bytes.resize(6u << 20, 0);
    try {
        DecodePsd(bytes.data(), bytes.size());
        FAIL() << "accepted";
    }
    catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "The PSD file cannot be read: the picture is 9000 x 9000 pixels, more "
                     "than the limit of 16384 pixels a side and 67108864 pixels in all");
    }
}

TEST(PsdReader, AMinimalRgbFileDecodes)
{
    // The zero padding makes every pixel read as black, and three channels give a 24-bit picture.
    const auto bytes = PsdHeader(4, 4, 3); // empty sections, raw data of zeros
    const Bitmap picture = DecodePsd(bytes.data(), bytes.size());
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Format(), pf24bit);
    EXPECT_EQ(picture.Pixel(3, 3), clBlack);
}

TEST(GifReader, AnImageLargerThanItsDataIsRefused)
{
    // Screen 1 x 1, then an image descriptor claiming 8000 x 8000 pixels with no data.
    std::vector<std::uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 1,   0,   1,   0,
                                     0x80, 0,   0,   0,   0,   0,   255, 255, 255, ','};
    // Appends left, top, width and height of the image descriptor, each as a little-endian 16-bit
    // value.
    for (std::uint16_t v : {0, 0, 8000, 8000}) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
    try {
        DecodeGif(gif.data(), gif.size());
        FAIL();
    }
    catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "The GIF file cannot be read: its images are larger than the file can hold");
    }
    // A screen and trailer with no image at all is refused too.
    const std::vector<std::uint8_t> empty = {'G', 'I', 'F', '8', '9', 'a', 1,
                                             0,   1,   0,   0,   0,   0,   ';'};
    EXPECT_THROW(DecodeGif(empty.data(), empty.size()), Error);
}

} // namespace
} // namespace quillaby
