/*
 * Reads and writes the bitmap layout that icon and cursor images use. ParseDib checks a header and
 * records where each part lies in a DibLayout, and the pixel readers then index into the bytes
 * through that layout. The header's height counts colour rows and mask rows together, so the
 * picture's height is half of it. Rows are stored bottom-up and padded to four bytes, so every
 * reader maps picture row y to stored row height - 1 - y. Dib32OfPicture goes the other way and
 * builds a 32-bit image, with an optional mask, from a Bitmap32.
 */
#include "document/dib.h"

#include "document/ex_icon.h"
#include "platform/byte_order.h"
#include "platform/errors.h"

#include <algorithm>

namespace quillaby {
namespace {

// Wider than any icon; keeps every product below in range and the decoded pictures
// proportionate to the bytes that describe them.
constexpr std::int64_t kMaxSide = 16384;

} // namespace

// Bits per row, rounded up to whole 32-bit words. Width 5 at 4 bits is 20 bits, which gives 1 word
// or 4 bytes; width 33 at 1 bit gives 2 words or 8 bytes.
std::size_t RowSize(std::int64_t width, int bitCount)
{
    return static_cast<std::size_t>(((width * bitCount + 31) / 32) * 4);
}

std::vector<std::uint8_t> Dib32OfPicture(const Bitmap32& picture,
                                         const std::vector<std::uint8_t>& prefix, bool withMask)
{
    const int w = picture.Width(), h = picture.Height();
    // A 32-bit row is always a multiple of four bytes, so it needs no padding.
    const std::size_t rowSize = 4 * static_cast<std::size_t>(w);
    const std::size_t maskRowSize = withMask ? RowSize(w, 1) : 0;
    const std::size_t at = prefix.size();
    // The buffer is zero-filled, so every mask bit starts clear (opaque) and the header fields not
    // written stay zero.
    std::vector<std::uint8_t> data(at + kBitmapHeaderSize + (rowSize + maskRowSize) * h, 0);
    std::copy(prefix.begin(), prefix.end(), data.begin());
    std::uint8_t* header = data.data() + at;
    PutU32(header, kBitmapHeaderSize);
    PutU32(header + 4, static_cast<std::uint32_t>(w));
    // The height is doubled even when withMask is false, keeping to the colour-plus-mask
    // convention of the header.
    PutU32(header + 8, static_cast<std::uint32_t>(2 * h));
    PutU16(header + 12, 1);
    PutU16(header + 14, 32);
    std::uint8_t* rows = header + kBitmapHeaderSize;
    std::uint8_t* maskRows = rows + rowSize * h;
    for (int y = 0; y < h; ++y) {
        // Picture row y is stored at row h - 1 - y, because the rows are bottom-up.
        std::uint8_t* row = rows + rowSize * (h - 1 - y);
        std::uint8_t* maskRow = maskRows + maskRowSize * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const Color32 c = picture.Pixel(x, y);
            row[4 * x] = static_cast<std::uint8_t>(BlueOf32(c));
            row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf32(c));
            row[4 * x + 2] = static_cast<std::uint8_t>(RedOf32(c));
            row[4 * x + 3] = static_cast<std::uint8_t>(AlphaOf32(c));
            // Mask bits run most significant first: x = 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
            if (withMask && AlphaOf32(c) == 0)
                maskRow[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    return data;
}

// Only 16 bits depends on compression: plain RGB gives pf15bit and bit fields give pf16bit. Any
// unlisted bit count gives pfCustom instead of an error.
PixelFormat PixelFormatOfHeader(int bitCount, std::uint32_t compression)
{
    switch (bitCount) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        if (compression == kBiRgb)
            return pf15bit;
        if (compression == kBiBitFields)
            return pf16bit;
        throw Error(texts::kPixelFormatNotValid);
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfCustom;
    }
}

// `header` is the offset of the header within `data`. The result is nullopt as soon as any part
// the header announces would run past the end of the data.
std::optional<DibLayout> ParseDib(std::span<const std::uint8_t> data, std::size_t header,
                                  bool requireMask)
{
    // Sizes and offsets are kept in 64 bits, so the sums below cannot wrap.
    const std::uint64_t size = data.size();
    if (size < header + kBitmapHeaderSize)
        return std::nullopt;
    const std::uint8_t* h = data.data() + header;
    const std::uint32_t headerSize = GetU32(h);
    // The header must be between 40 and 124 bytes and must fit in the data.
    if (headerSize < kBitmapHeaderSize || headerSize > 124 || header + headerSize > size)
        return std::nullopt;

    DibLayout dib;
    dib.header = header;
    const std::int64_t width = GetI32(h + 4);
    const std::int64_t heightField = GetI32(h + 8);
    dib.bitCount = GetU16(h + 14);
    dib.compression = GetU32(h + 16);
    const std::uint32_t colorsUsed = GetU32(h + 32);
    // A height field below 2 is rejected, so negative (top-down) heights fail and the picture is
    // at least one row high. Odd fields round down: 33 gives a height of 16.
    if (width < 1 || width > kMaxSide || heightField < 2 || heightField / 2 > kMaxSide)
        return std::nullopt;
    dib.width = static_cast<std::int32_t>(width);
    dib.height = static_cast<std::int32_t>(heightField / 2);

    // Paletted and 24-bit images must be uncompressed; 16 and 32 bits may also use bit fields.
    switch (dib.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (dib.compression != kBiRgb)
            return std::nullopt;
        break;
    case 16:
    case 32:
        if (dib.compression != kBiRgb && dib.compression != kBiBitFields)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }

    std::uint64_t offset = header + headerSize;
    if (dib.compression == kBiBitFields) {
        // A header of at least 52 bytes holds the three masks at offset 40. A shorter one is
        // followed by them, and the table then starts 12 bytes later.
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i)
                dib.masks[i] = GetU32(h + 40 + 4 * i);
        } else {
            if (offset + 12 > size)
                return std::nullopt;
            for (int i = 0; i < 3; ++i)
                dib.masks[i] = GetU32(data.data() + offset + 4 * i);
            offset += 12;
        }
    } else if (dib.bitCount == 16) {
        // Uncompressed 16-bit pixels use five bits each for red, green and blue, red highest.
        dib.masks[0] = 0x7C00;
        dib.masks[1] = 0x03E0;
        dib.masks[2] = 0x001F;
    }

    if (dib.bitCount <= 8) {
        // A colours-used count of 0 means a full table: 4 bits gives 16 entries, or 64 bytes.
        // Above 8 bits, tableEntries stays 0 and colorsUsed is ignored.
        dib.tableEntries = colorsUsed ? colorsUsed : (1u << dib.bitCount);
        if (offset + 4ull * dib.tableEntries > size)
            return std::nullopt;
    }
    dib.table = static_cast<std::size_t>(offset);
    offset += 4ull * dib.tableEntries;

    dib.rowSize = RowSize(dib.width, dib.bitCount);
    dib.colorRows = static_cast<std::size_t>(offset);
    offset += static_cast<std::uint64_t>(dib.rowSize) * dib.height;
    if (offset > size)
        return std::nullopt;
    dib.maskRowSize = RowSize(dib.width, 1);
    dib.maskRows = static_cast<std::size_t>(offset);
    // Mask rows are optional here: hasMask is true only when all of them fit, and DibMaskBit
    // returns false otherwise.
    dib.hasMask = offset + static_cast<std::uint64_t>(dib.maskRowSize) * dib.height <= size;
    if (requireMask && !dib.hasMask)
        return std::nullopt;
    return dib;
}

// Entries are stored as blue, green, red and a spare byte. At most 256 are read, even when the
// header counts more; ParseDib has already checked that they fit.
Palette ColorTable(std::span<const std::uint8_t> data, const DibLayout& dib)
{
    Palette table;
    const std::uint32_t entries = std::min<std::uint32_t>(dib.tableEntries, 256);
    table.reserve(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = data.data() + dib.table + 4 * i;
        table.push_back(MakeColor(e[2], e[1], e[0]));
    }
    return table;
}

// x and y must lie inside the picture, as no bounds are checked. A palette index past the table's
// end reads as black.
TColor DibPixelColorOutOfLine(std::span<const std::uint8_t> data, const DibLayout& dib,
                              const Palette& table, int x, int y)
{
    const std::uint8_t* row =
        data.data() + dib.colorRows + dib.rowSize * static_cast<std::size_t>(dib.height - 1 - y);
    auto lookup = [&](unsigned index) { return index < table.size() ? table[index] : clBlack; };
    switch (dib.bitCount) {
    case 1:
        return lookup((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        // The even pixel of each pair is in the high nibble: x = 3 reads the low nibble of byte 1.
        return lookup((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
    case 8:
        return lookup(row[x]);
    case 16: {
        const std::uint32_t v = GetU16(row + 2 * x);
        return MakeColor(ExtractChannel(v, dib.masks[0]), ExtractChannel(v, dib.masks[1]),
                         ExtractChannel(v, dib.masks[2]));
    }
    case 24:
        return MakeColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // The only bit count left is 32; alpha is not part of the colour returned.
    default:
        return MakeColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

} // namespace quillaby
