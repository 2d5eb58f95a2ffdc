/*
 * Decodes and encodes Windows BMP files to and from Bitmap. Decode validates the file and info
 * headers, reads the bit-field masks and colour table, and checks that the promised pixel data
 * fits in the buffer before it allocates the Bitmap. Paletted and RLE data are stored as raw
 * indices, and other depths as colours built through Channel masks. DecodeRle handles both RLE
 * variants and clips its writes to the picture. EncodeBmp converts to the written format once,
 * then packs each row bottom-up with four-byte padding.
 */
#include "platform/bmp_codec.h"

#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"

#include <algorithm>

namespace quillaby {
namespace {

// Compression codes from the info header; any other code is refused below.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
[[noreturn]] void Invalid()
{
    throw Error(kInvalidBitmapText);
}

struct Channel
{
    std::uint32_t mask = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {}
    int Extract(std::uint32_t value) const { return ExtractChannel(value, mask); }
};

// Expands RLE8 or RLE4 runs into palette indices, flipping rows when bottomUp; data that runs out
// early simply stops, leaving the remaining pixels 0.
void DecodeRle(const std::uint8_t* p, const std::uint8_t* end, bool four, Bitmap& out,
               bool bottomUp)
{
    int x = 0, y = 0;
    const int w = out.Width(), h = out.Height();
    // Pixels past the right or bottom edge are dropped but still advance x, so an overlong run
    // never spills into another row.
    auto put = [&](int index) {
        if (x < w && y < h)
            out.SetRaw(x, bottomUp ? h - 1 - y : y, static_cast<std::uint32_t>(index));
        ++x;
    };
    while (p + 1 < end && y < h) {
        const int count = p[0];
        const int value = p[1];
        p += 2;
        if (count > 0) {
            // An encoded run repeats one byte; in RLE4 its nibbles alternate high first, so count
            // 3 with byte 0x12 gives 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            // Escape 0 ends the line; escape 1 below ends the bitmap.
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            // Escape 2 is a right-and-down delta; a truncated delta ends decoding.
            if (p + 1 >= end)
                return;
            x += p[0];
            y += p[1];
            p += 2;
        } else {
            // An absolute run of value literal pixels; in RLE4 two share a byte, so 5 pixels take
            // 3 bytes.
            const int bytes = four ? (value + 1) / 2 : value;
            if (end - p < bytes)
                Invalid();
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            // Runs are padded to an even length, so those 3 bytes advance p by 4.
            p += (bytes + 1) & ~1;
        }
    }
}

} // namespace

static Bitmap Decode(const std::uint8_t* data, std::size_t size)
{
    // The 14-byte file header and at least a 12-byte core header must be present.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        Invalid();
    const std::uint32_t pixelOffset = GetU32(data + 10);
    const std::uint8_t* h = data + 14;
    const std::uint32_t headerSize = GetU32(h);
    // The 64-bit sum keeps a huge header size from wrapping past the check.
    if (headerSize < 12 || 14 + static_cast<std::uint64_t>(headerSize) > size)
        Invalid();

    std::int64_t width, height;
    int bitCount;
    std::uint32_t compression = kRgb, colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    int paletteEntrySize = 4;
    // A 12-byte core header has 16-bit dimensions, no compression field and three-byte palette
    // entries.
    if (headerSize == 12) {
        width = GetU16(h + 4);
        height = static_cast<std::int16_t>(GetU16(h + 6));
        bitCount = GetU16(h + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40)
            Invalid();
        width = GetI32(h + 4);
        height = GetI32(h + 8);
        bitCount = GetU16(h + 14);
        compression = GetU32(h + 16);
        colorsUsed = GetU32(h + 32);
        // Larger headers carry the colour masks inside the header, and from 56 bytes the alpha
        // mask as well.
        if (headerSize >= 52)
            for (int i = 0; i < 3; ++i)
                masks[i] = GetU32(h + 40 + 4 * i);
        if (headerSize >= 56)
            masks[3] = GetU32(h + 52);
    }
    // A positive height means the file stores the bottom row first.
    const bool bottomUp = height > 0;
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0)
        Invalid();
    if (const auto problem = PictureSizeProblem(width, height))
        throw Error(std::string(kInvalidBitmapText) + ": " + *problem);

    std::uint64_t tableOffset = 14 + static_cast<std::uint64_t>(headerSize);
    // With a 40-byte header, bit-field masks follow the header and the colour table starts after
    // them.
    if ((compression == kBitFields || compression == kAlphaBitFields) && headerSize == 40) {
        const int count = compression == kAlphaBitFields ? 4 : 3;
        if (tableOffset + 4u * count > size)
            Invalid();
        for (int i = 0; i < count; ++i)
            masks[i] = GetU32(data + tableOffset + 4 * i);
        tableOffset += 4u * count;
    }

    PixelFormat format;
    switch (bitCount) {
    case 1:
        format = pf1bit;
        break;
    case 4:
        format = pf4bit;
        break;
    case 8:
        format = pf8bit;
        break;
    case 16:
        format = pf24bit;
        break; // kept as colours; masks vary too much to keep packed
    case 24:
        format = pf24bit;
        break;
    case 32:
        format = pf32bit;
        break;
    default:
        Invalid();
    }
    const bool rle = compression == kRle8 || compression == kRle4;
    // RLE8 needs 8 bits, RLE4 needs 4, and bit fields need 16 or 32.
    if (rle &&
        !((compression == kRle8 && bitCount == 8) || (compression == kRle4 && bitCount == 4)))
        Invalid();
    if (!rle && compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        Invalid();
    if ((compression == kBitFields || compression == kAlphaBitFields) && bitCount != 16 &&
        bitCount != 32)
        Invalid();

    // Everything the header promises is checked against the bytes present before the pixels
    // are allocated.
    if (pixelOffset >= size)
        Invalid();
    const std::uint8_t* pixels = data + pixelOffset;
    const std::uint8_t* end = data + size;
    std::uint64_t entries = 0;
    if (bitCount <= 8) {
        // A zero colours-used field means all 2^bitCount entries; the count is capped at 256, so a
        // file declaring 300 reads 256.
        entries = std::min<std::uint64_t>(colorsUsed ? colorsUsed : (1u << bitCount), 256);
        if (tableOffset + entries * paletteEntrySize > size)
            Invalid();
    }
    // A run of up to 255 pixels costs two bytes; a picture far larger than its runs could
    // paint is refused.
    const std::uint64_t rowSize = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    // For example 1000 bytes of runs allow at most 128 * 1000 + 65536 = 193536 pixels.
    if (rle && static_cast<std::uint64_t>(width * height) >
                   128 * static_cast<std::uint64_t>(end - pixels) + 65536)
        Invalid();
    // Rows are padded to four bytes, so width 10 at 24 bits needs (240 + 31) / 32 * 4 = 32 bytes a
    // row, and every row must fit after the pixel offset.
    if (!rle &&
        rowSize * static_cast<std::uint64_t>(height) > static_cast<std::uint64_t>(end - pixels))
        Invalid();

    Bitmap out(static_cast<int>(width), static_cast<int>(height), format);
    if (bitCount <= 8) {
        Palette palette;
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = data + tableOffset + i * paletteEntrySize;
            palette.push_back(MakeColor(e[2], e[1], e[0]));
        }
        out.SetPalette(std::move(palette));
    }
    if (rle) {
        // RLE output is complete here; the loop below handles only uncompressed and bit-field
        // data.
        DecodeRle(pixels, end, compression == kRle4, out, bottomUp);
        return out;
    }

    // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels take alpha from the top byte.
    if (compression == kRgb) {
        if (bitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bitCount == 32) {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            masks[3] = 0xFF000000;
        }
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    for (std::int64_t row = 0; row < height; ++row) {
        // The row-size check above keeps each row address inside the buffer.
        const std::uint8_t* src = pixels + rowSize * static_cast<std::uint64_t>(row);
        const int y = static_cast<int>(bottomUp ? height - 1 - row : row);
        for (int x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
                // Bits are packed most significant first, so x = 0 is bit 7 of the first byte and
                // x = 9 is bit 6 of the second.
                out.SetRaw(x, y, (src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                out.SetRaw(x, y, (x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4);
                break;
            case 8:
                out.SetRaw(x, y, src[x]);
                break;
            case 16: {
                const std::uint32_t v = GetU16(src + 2 * x);
                out.SetRaw(x, y, MakeColor(red.Extract(v), green.Extract(v), blue.Extract(v)));
                break;
            }
            case 24:
                out.SetRaw(x, y, MakeColor(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
                break;
            case 32: {
                const std::uint32_t v = GetU32(src + 4 * x);
                // Without an alpha mask, as with three bit-field masks, alpha is stored as 0.
                const int a = alpha.mask ? alpha.Extract(v) : 0;
                out.SetRaw(x, y,
                           MakeColor(red.Extract(v), green.Extract(v), blue.Extract(v)) |
                               (static_cast<std::uint32_t>(a) << 24));
                break;
            }
            }
        }
    }
    return out;
}

Bitmap DecodeBmp(const std::uint8_t* data, std::size_t size)
{
    try {
        // Only allocation failure is translated, into the out-of-memory Error; other exceptions
        // pass through unchanged.
        return Decode(data, size);
    }
    catch (const std::bad_alloc&) {
        // Within the size limit, but other programs may hold the memory.
        throw Error(OutOfMemoryMessage("the bitmap"));
    }
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap)
{
    if (bitmap.Empty())
        Invalid();
    PixelFormat format = bitmap.Format();
    // Device and custom formats are written as 24-bit.
    if (format == pfDevice || format == pfCustom)
        format = pf24bit;
    const int bitCount = BitsPerPixel(format);
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::size_t rowSize = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const int colors = IsPaletted(format) ? ColorCount(format) : 0;
    // Only 16-bit output declares 5-6-5 masks; 15-bit output is plain RGB, which the decoder above
    // reads as 5-5-5.
    const bool bitFields = format == pf16bit;
    const std::size_t headerBytes =
        14 + 40 + (bitFields ? 12 : 0) + 4 * static_cast<std::size_t>(colors);
    const std::size_t imageBytes = rowSize * static_cast<std::size_t>(height);

    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, static_cast<std::uint32_t>(headerBytes + imageBytes));
    // Both reserved 16-bit fields, written as one zero word.
    AppendU32(out, 0);
    AppendU32(out, static_cast<std::uint32_t>(headerBytes));
    AppendU32(out, 40);
    AppendU32(out, static_cast<std::uint32_t>(width));
    // A positive height declares bottom-up rows, matching the loop that starts at y = height - 1.
    AppendU32(out, static_cast<std::uint32_t>(height));
    AppendU16(out, 1);
    AppendU16(out, static_cast<std::uint16_t>(bitCount));
    AppendU32(out, bitFields ? kBitFields : kRgb);
    AppendU32(out, static_cast<std::uint32_t>(imageBytes));
    // Both resolutions are 0, the colours-used field is the full table written, and the
    // important-colours field is 0.
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, static_cast<std::uint32_t>(colors));
    AppendU32(out, 0);
    if (bitFields) {
        AppendU32(out, 0xF800);
        AppendU32(out, 0x07E0);
        AppendU32(out, 0x001F);
    }
    const Palette& palette = bitmap.GetPalette();
    for (int i = 0; i < colors; ++i) {
        // A short palette is padded with black so the table always has the count the header
        // declares.
        const TColor c =
            i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : clBlack;
        out.push_back(static_cast<std::uint8_t>(BlueOf(c)));
        out.push_back(static_cast<std::uint8_t>(GreenOf(c)));
        out.push_back(static_cast<std::uint8_t>(RedOf(c)));
        out.push_back(0);
    }
    // Converting once keeps the row loop to raw values of the written format.
    Bitmap converted;
    const Bitmap* source = &bitmap;
    // The format differs only for device and custom bitmaps, which are converted to 24-bit raw
    // colours first.
    if (format != bitmap.Format()) {
        converted = bitmap;
        converted.SetFormat(format);
        source = &converted;
    }
    std::vector<std::uint8_t> row(rowSize);
    for (int y = height - 1; y >= 0; --y) {
        // Clearing matters because 1-bit and 4-bit pixels are OR-ed in and the padding bytes must
        // be zero.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = source->Raw(x, y);
            switch (bitCount) {
            case 1:
                row[x >> 3] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7)));
                break;
            case 4:
                row[x >> 1] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            case 16:
                PutU16(&row[2 * x], static_cast<std::uint16_t>(v));
                break;
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(BlueOf(v));
                row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                break;
            case 32:
                row[4 * x] = static_cast<std::uint8_t>(BlueOf(v));
                row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                row[4 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                row[4 * x + 3] = static_cast<std::uint8_t>(v >> 24);
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace quillaby
