/*
 * Checks the PSD writer byte by byte: small frames are saved, read back as raw bytes, and fixed
 * offsets are compared with the header, the single layer record, the layer's channel planes and
 * the merged composite after them. BE32 and BE16 read big-endian fields. LayoutOf finds where the
 * planes lie from the header's size fields, and LayerChannel and CompositePlane cut one plane out
 * of the bytes. A last test has Pillow open the saved file, when Pillow is installed, to see that
 * another reader agrees.
 */
#include "export/psd_writer.h"
#include "external_tools.h"
#include "platform/stream.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::kClear;
using test::MakeFrame;
using test::Opaque;

// Reads four bytes as a big-endian value; at() throws on a file too short for the offset, so a
// truncated file fails the test instead of reading past the buffer.
std::uint32_t BE32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (static_cast<std::uint32_t>(b.at(at)) << 24) | (b.at(at + 1) << 16) |
           (b.at(at + 2) << 8) | b.at(at + 3);
}
std::uint16_t BE16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}

// Where the parts of a one-layer file lie.
struct PsdLayout
{
    // Fixed by the header: 26 bytes of header, two empty 4-byte length fields and the 4-byte
    // section length end at 38, and the layer-info length field takes 38 to 41.
    std::size_t layerInfo = 42; // after its length field at 38
    // Offset of channel 0's compression field; LayoutOf takes the one layer record to be 58 bytes
    // long.
    std::size_t channelData = 0;
    std::size_t composite = 0; // its compression field
    int width = 0, height = 0;
    // Bytes in one uncompressed 8-bit plane, width times height.
    std::size_t plane = 0;
};

PsdLayout LayoutOf(const std::vector<std::uint8_t>& psd)
{
    PsdLayout l;
    l.height = static_cast<int>(BE32(psd, 14));
    l.width = static_cast<int>(BE32(psd, 18));
    l.plane = static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height);
    // 42 plus the 2-byte layer count plus the 58-byte record gives 102, where channel 0 starts.
    l.channelData = l.layerInfo + 2 + 58;
    // Skips the section-length field and the section it counts; in the 3 x 3 test that is 34 + 4 +
    // 125 = 163.
    l.composite = 34 + 4 + BE32(psd, 34);
    return l;
}

std::vector<std::uint8_t> SavedPsd(const TKExIconCursor& frame, const test::TemporaryFolder& folder)
{
    const std::string path = folder.File("frame.psd");
    SaveFrameAsPsd(frame, path);
    return test::Slurp(path);
}

// The layer's channel k (0 transparency, 1 red, 2 green, 3 blue), without its compression field.
std::vector<std::uint8_t> LayerChannel(const std::vector<std::uint8_t>& psd, const PsdLayout& l,
                                       int k)
{
    // Each channel is a 2-byte compression field followed by its plane, so channel k starts k *
    // (plane + 2) bytes on; for 3 x 3, channel 1's pixels begin at 102 + 11 + 2 = 115.
    const std::size_t at = l.channelData + static_cast<std::size_t>(k) * (l.plane + 2) + 2;
    return std::vector<std::uint8_t>(psd.begin() + static_cast<std::ptrdiff_t>(at),
                                     psd.begin() + static_cast<std::ptrdiff_t>(at + l.plane));
}

std::vector<std::uint8_t> CompositePlane(const std::vector<std::uint8_t>& psd, const PsdLayout& l,
                                         int k)
{
    // The composite has a single compression field, then all its planes back to back.
    const std::size_t at = l.composite + 2 + static_cast<std::size_t>(k) * l.plane;
    return std::vector<std::uint8_t>(psd.begin() + static_cast<std::ptrdiff_t>(at),
                                     psd.begin() + static_cast<std::ptrdiff_t>(at + l.plane));
}

TEST(SaveFrameAsPsd, LaysOutA3x3FrameWithItsPaddingByte)
{
    test::TemporaryFolder folder;
    auto frame = MakeFrame(pf24bit, 3, 3, [](int x, int y) {
        return x == 0 && y == 0 ? kClear : Opaque(MakeColor(10 * x, 20 * y, 200));
    });
    frame->TransparentColor = MakeColor(1, 2, 3);
    const auto psd = SavedPsd(*frame, folder);

    EXPECT_EQ(std::string(psd.begin(), psd.begin() + 4), "8BPS");
    EXPECT_EQ(BE16(psd, 4), 1);
    EXPECT_EQ(BE16(psd, 12), 3); // a 24-bit frame: RGB only
    EXPECT_EQ(BE32(psd, 14), 3u);
    EXPECT_EQ(BE32(psd, 18), 3u);
    EXPECT_EQ(BE16(psd, 22), 8);
    // Colour mode 3 is RGB.
    EXPECT_EQ(BE16(psd, 24), 3);
    EXPECT_EQ(BE32(psd, 26), 0u);
    EXPECT_EQ(BE32(psd, 30), 0u);

    // Layer count, 58-byte record, four channels of 9 pixels each with a compression field, one
    // padding byte because 9 is odd, then twelve zero bytes: 117.
    const std::uint32_t layerInfoLength = 2 + 58 + 4 * (9 + 2) + 1 + 12;
    EXPECT_EQ(BE32(psd, 38), layerInfoLength);
    // The section adds the layer-info length field before it and the 4-byte global mask length
    // after it: 4 + 117 + 4 = 125.
    EXPECT_EQ(BE32(psd, 34), 4 + layerInfoLength + 4);
    EXPECT_EQ(BE16(psd, 42), 1);      // one layer
    EXPECT_EQ(BE32(psd, 44 + 8), 3u); // bottom
    EXPECT_EQ(BE16(psd, 60), 4);      // channels
    EXPECT_EQ(BE16(psd, 62), 0xFFFF); // id -1 first
    EXPECT_EQ(BE32(psd, 64), 11u);    // W x H + 2
    EXPECT_EQ(std::string(psd.begin() + 86, psd.begin() + 94), "8BIMnorm");
    EXPECT_EQ(psd.at(94), 255);
    // The byte right after the four channels: 42 + 2 + 58 + 44 = 146.
    const std::size_t pad = 42 + 2 + 58 + 4 * 11;
    EXPECT_EQ(psd.at(pad), 0);
    EXPECT_EQ(BE32(psd, pad + 13), 0u); // global layer mask info, after the twelve zero bytes
    const PsdLayout l = LayoutOf(psd);
    // 163 = 146 + the padding byte + the twelve zero bytes + the 4-byte global mask length.
    EXPECT_EQ(l.composite, pad + 17);
    EXPECT_EQ(psd.size(), l.composite + 2 + 3 * 9);

    // Transparent pixels are 0 in the layer, the TransparentColor in the composite.
    EXPECT_EQ(LayerChannel(psd, l, 0),
              (std::vector<std::uint8_t>{0, 255, 255, 255, 255, 255, 255, 255, 255}));
    // Red is 10 * x, and the clear pixel (0, 0) reads 0 in the layer.
    EXPECT_EQ(LayerChannel(psd, l, 1),
              (std::vector<std::uint8_t>{0, 10, 20, 0, 10, 20, 0, 10, 20}));
    EXPECT_EQ(LayerChannel(psd, l, 3)[0], 0);
    // Only pixel 0 takes the TransparentColor's red, 1; every other pixel keeps its own red.
    EXPECT_EQ(CompositePlane(psd, l, 0),
              (std::vector<std::uint8_t>{1, 10, 20, 0, 10, 20, 0, 10, 20}));
    EXPECT_EQ(CompositePlane(psd, l, 1)[0], 2);
    // Pixel (0, 1) is opaque, so the composite keeps its own blue, 200.
    EXPECT_EQ(CompositePlane(psd, l, 2)[3], 200);
}

TEST(SaveFrameAsPsd, A32BitFrameGetsAnAlphaPlaneEqualToItsLayersTransparency)
{
    test::TemporaryFolder folder;
    // The expected transparency below is 60 * x + y, so row 0 reads 0, 60, 120, 180 and row 1
    // reads 1, 61, 121, 181.
    auto frame = MakeFrame(pf32bit, 4, 2,
                           [](int x, int y) { return MakeColor32(60 * x + y, 100, 50 * x, 30); });
    frame->TransparentColor = MakeColor(7, 8, 9);
    const auto psd = SavedPsd(*frame, folder);
    // Four channels in the header: RGB plus an alpha plane.
    EXPECT_EQ(BE16(psd, 12), 4);
    const PsdLayout l = LayoutOf(psd);
    EXPECT_EQ(BE32(psd, 38), 2u + 58 + 4 * (8 + 2) + 12); // 8 is even: no padding
    EXPECT_EQ(LayerChannel(psd, l, 0),
              (std::vector<std::uint8_t>{0, 60, 120, 180, 1, 61, 121, 181}));
    EXPECT_EQ(CompositePlane(psd, l, 3), LayerChannel(psd, l, 0));
    EXPECT_EQ(LayerChannel(psd, l, 1)[0], 0); // alpha 0 counts as transparent
    EXPECT_EQ(LayerChannel(psd, l, 1)[5], 100);
    // Alpha 1 is masked: its colour is the TransparentColor, and it is not zeroed.
    EXPECT_EQ(LayerChannel(psd, l, 1)[4], 7);
    EXPECT_EQ(CompositePlane(psd, l, 0)[0], 7);
    // With four channels in the header, the composite holds four planes of 8 bytes.
    EXPECT_EQ(psd.size(), l.composite + 2 + 4 * 8);
}

TEST(TKPSDWriter, WithoutALayerWritesAnEmptyLayerSectionAndRewinds)
{
    TKPSDWriter writer;
    // A fresh writer holds a 32-pixel-wide image; it is replaced below by a 2 x 1 one.
    EXPECT_EQ(writer.Image.Width(), 32);
    writer.Image = Bitmap(2, 1, pf24bit);
    writer.Image.Fill(clRed);
    writer.Transparency = Bitmap(2, 1, pf24bit);
    MemoryStream stream;
    writer.WritePsd(stream);
    // After writing, the stream's position is back at 0.
    EXPECT_EQ(stream.Position(), 0);
    const auto& psd = stream.Bytes();
    // With no layer the section length is 0, so the composite's compression field follows at 38.
    EXPECT_EQ(BE32(psd, 34), 0u);
    // 38 + the 2-byte compression field + three 2-byte planes = 46, and the red plane starts at
    // 40.
    EXPECT_EQ(psd.size(), 38u + 2 + 3 * 2);
    EXPECT_EQ(psd.at(40), 255); // red plane
}

TEST(SaveFrameAsPsd, PillowReadsTheCompositeAndTheLayer)
{
    QUILLABY_REQUIRE_PILLOW();
    test::TemporaryFolder folder;
    // Each case pairs a pixel format with the line Pillow should print: mode, size, layer count
    // and the pixel at (4, 2), which lies in an opaque column.
    const struct
    {
        PixelFormat format;
        const char* expected;
    } cases[] = {{pf24bit, "RGB (5, 3) 1 (255, 0, 0)\n"},
                 {pf32bit, "RGBA (5, 3) 1 (255, 0, 0, 255)\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto frame =
            MakeFrame(c.format, 5, 3, [](int x, int) { return x == 0 ? kClear : Opaque(clRed); });
        const std::string path = folder.File("frame.psd");
        SaveFrameAsPsd(*frame, path);
        // The script prints what Pillow sees of the file: its mode, its size, its number of layers
        // and one pixel.
        const test::ToolResult result = test::RunPillow(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.mode, im.size, len(im.layers), im.getpixel((4, 2)))
)",
                                                        path);
        // A non-zero status means the script failed; its output says why.
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(result.output, c.expected);
    }
}

} // namespace
} // namespace quillaby
