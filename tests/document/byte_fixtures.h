// Builds the byte fixtures of the document tests in code: bitmap images as icon files hold them,
// icon and cursor files, RIFF chunks and whole animated cursors; plus a few readers of those
// bytes that the tests use to check what the code under test wrote.
#pragma once

#include "document/ex_icon.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/errors.h"
#include "platform/palette.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace quillaby::fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void Add16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Add32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void AddId(Bytes& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

// Bytes and frame images alike; a read past the end throws, so a short image fails the test.
using ByteView = std::span<const std::uint8_t>;

inline std::uint8_t ByteAt(ByteView b, std::size_t at)
{
    if (at >= b.size())
        throw std::out_of_range("byte " + std::to_string(at) + " of " + std::to_string(b.size()));
    return b[at];
}

inline std::uint32_t Get16(ByteView b, std::size_t at)
{
    return static_cast<std::uint32_t>(ByteAt(b, at) | (ByteAt(b, at + 1) << 8));
}

inline std::uint32_t Get32(ByteView b, std::size_t at)
{
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

inline void Patch32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes U32s(std::initializer_list<std::uint32_t> values)
{
    Bytes out;
    for (std::uint32_t v : values)
        Add32(out, v);
    return out;
}

// --- bitmap images ---------------------------------------------------------------------------

// Raw pixel value: a palette index (1, 4, 8 bits), a 5-6-5 value (16), 0x00RRGGBB (24) or
// 0xAARRGGBB (32); (0, 0) is the top-left pixel.
using PixelFn = std::function<std::uint32_t(int x, int y)>;
using MaskFn = std::function<bool(int x, int y)>;

// An image as icon files hold it: 40-byte header with the doubled height, colour table (the
// standard palettes; 1-bit black and white), bit-field masks for 16 bits, colour rows and mask
// rows, both bottom row first.
inline Bytes Dib(int width, int height, int bitCount, const PixelFn& pixel = {},
                 const MaskFn& masked = {})
{
    const bool bitFields = bitCount == 16;
    const Palette& palette = bitCount == 1   ? BlackWhitePalette()
                             : bitCount == 4 ? StandardPalette16()
                             : bitCount == 8 ? DefaultPalette256()
                                             : Palette{};
    Bytes out;
    Add32(out, 40);
    Add32(out, static_cast<std::uint32_t>(width));
    Add32(out, static_cast<std::uint32_t>(2 * height));
    Add16(out, 1);
    Add16(out, static_cast<std::uint32_t>(bitCount));
    Add32(out, bitFields ? 3 : 0);
    Add32(out, 0); // image size
    Add32(out, 0);
    Add32(out, 0);
    Add32(out, static_cast<std::uint32_t>(palette.size()));
    Add32(out, 0);
    if (bitFields)
        out.insert(out.end(), {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    for (TColor c : palette)
        Add32(out, static_cast<std::uint32_t>(BlueOf(c) | (GreenOf(c) << 8) | (RedOf(c) << 16)));

    const std::size_t rowSize = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t maskRowSize = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowSize, 0);
        for (int x = 0; x < width && pixel; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (bitCount) {
            case 1:
                row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            case 16:
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            default:
                for (int i = 0; i < bitCount / 8; ++i)
                    row[bitCount / 8 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(maskRowSize, 0);
        for (int x = 0; x < width && masked; ++x)
            if (masked(x, y))
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// One pixel of an image with a 40-byte header at `at` and the table its header announces.
struct DibPixel
{
    std::uint32_t bits = 0; // as PixelFn gives them
    bool masked = false;
};

inline DibPixel PixelOf(ByteView data, std::size_t at, int x, int y)
{
    const int width = static_cast<int>(Get32(data, at + 4));
    const int height = static_cast<int>(Get32(data, at + 8)) / 2;
    const int bits = static_cast<int>(Get16(data, at + 14));
    const std::uint32_t used = Get32(data, at + 32);
    const std::size_t table = bits <= 8 ? 4 * (used ? used : 1u << bits) : 0;
    const std::size_t masks = Get32(data, at + 16) == 3 ? 12 : 0;
    const std::size_t rowSize = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskRowSize = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t rows = at + 40 + masks + table;
    const std::size_t row = rows + rowSize * static_cast<std::size_t>(height - 1 - y);
    const std::size_t maskRow = rows + rowSize * height + maskRowSize * (height - 1 - y);
    DibPixel p;
    switch (bits) {
    case 1:
        p.bits = (ByteAt(data, row + x / 8) >> (7 - x % 8)) & 1;
        break;
    case 4:
        p.bits = (ByteAt(data, row + x / 2) >> (x % 2 ? 0 : 4)) & 15;
        break;
    case 8:
        p.bits = ByteAt(data, row + x);
        break;
    case 16:
        p.bits = Get16(data, row + 2 * x);
        break;
    case 24:
        p.bits = Get32(data, row + 3 * x) & 0xFFFFFF;
        break;
    default:
        p.bits = Get32(data, row + 4 * x);
    }
    p.masked = ((ByteAt(data, maskRow + x / 8) >> (7 - x % 8)) & 1) != 0;
    return p;
}

// --- icon and cursor files -------------------------------------------------------------------

struct IconEntry
{
    int width = 32; // the entry's byte: 0 stands for 256
    int height = 32;
    int colorCount = 0;
    std::uint16_t planes = 1;   // cursor: hotspot x
    std::uint16_t bitCount = 0; // cursor: hotspot y
    Bytes image;
};

// Directory and images, the images in entry order without gaps.
inline Bytes IconFile(std::uint16_t type, const std::vector<IconEntry>& entries)
{
    Bytes out;
    Add16(out, 0);
    Add16(out, type);
    Add16(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.width));
        out.push_back(static_cast<std::uint8_t>(e.height));
        out.push_back(static_cast<std::uint8_t>(e.colorCount));
        out.push_back(0);
        Add16(out, e.planes);
        Add16(out, e.bitCount);
        Add32(out, static_cast<std::uint32_t>(e.image.size()));
        Add32(out, offset);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    for (const IconEntry& e : entries)
        out.insert(out.end(), e.image.begin(), e.image.end());
    return out;
}

inline Bytes CursorFile(const Bytes& image, int width, int height, std::uint16_t hotspotX,
                        std::uint16_t hotspotY)
{
    return IconFile(2, {{width, height, 0, hotspotX, hotspotY, image}});
}

// A 32 x 32, 4-bit picture with a transparent corner: the frame most fixtures carry.
inline Bytes SmallPicture(int seed = 0)
{
    return Dib(
        32, 32, 4, [seed](int x, int y) { return static_cast<std::uint32_t>((x + y + seed) % 16); },
        [](int x, int y) { return x < 4 && y < 4; });
}

// Images whose header announces more than their bytes hold, or nonsense: readers must refuse
// them without reading past the bytes. All start from an 8 x 8, 4-bit picture of 168 bytes.
struct LyingImage
{
    const char* what;
    Bytes image;
};

inline std::vector<LyingImage> LyingImages()
{
    const Bytes good = Dib(8, 8, 4, [](int x, int y) { return static_cast<std::uint32_t>(x ^ y); });
    auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        Patch32(b, at, v);
        return b;
    };
    auto bitCount = [&](std::uint16_t bits) {
        Bytes b = good;
        b[14] = static_cast<std::uint8_t>(bits);
        b[15] = static_cast<std::uint8_t>(bits >> 8);
        return b;
    };
    return {
        {"width one pixel beyond the bytes", patched(4, 9)},
        {"height one pixel beyond the bytes", patched(8, 18)},
        {"width far beyond the bytes", patched(4, 0x7FFFFFFF)},
        {"height far beyond the bytes", patched(8, 0x7FFFFFFE)},
        {"negative height", patched(8, static_cast<std::uint32_t>(-16))},
        {"zero width", patched(4, 0)},
        {"one colour too many", patched(32, 17)},
        {"colour count far beyond the bytes", patched(32, 0x40000000)},
        {"32 bits announced over 4-bit bytes", bitCount(32)},
        {"mask rows cut short", Bytes(good.begin(), good.end() - 4)},
        {"header cut short", Bytes(good.begin(), good.begin() + 30)},
        {"no bytes at all", Bytes{}},
    };
}

// --- PNG -------------------------------------------------------------------------------------

inline void AddPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    auto addBE = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    addBE(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    AddId(out, type);
    out.insert(out.end(), data.begin(), data.end());
    addBE(static_cast<std::uint32_t>(
        crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A palette PNG of 1, 2, 4 or 8 bits an index, with a tRNS chunk when `alphas` has entries: the
// kind the project's own encoder never writes.
inline Bytes PalettePng(int width, int height, int bitDepth, const Palette& palette,
                        const std::vector<std::uint8_t>& alphas,
                        const std::function<unsigned(int x, int y)>& index)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth), 3, 0, 0, 0});
    AddPngChunk(out, "IHDR", ihdr);
    Bytes plte;
    for (TColor c : palette)
        plte.insert(plte.end(),
                    {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                     static_cast<std::uint8_t>(BlueOf(c))});
    AddPngChunk(out, "PLTE", plte);
    if (!alphas.empty())
        AddPngChunk(out, "tRNS", alphas);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitDepth + 7) / 8;
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes + 1, 0); // filter type 0
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bitDepth;
            row[1 + bit / 8] |= static_cast<std::uint8_t>(index(x, y) << (8 - bitDepth - bit % 8));
        }
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    AddPngChunk(out, "IDAT", packed);
    AddPngChunk(out, "IEND", {});
    return out;
}

// --- RIFF ------------------------------------------------------------------------------------

// A chunk with a true size and its pad byte.
inline Bytes Chunk(const char* id, const Bytes& data)
{
    Bytes out;
    AddId(out, id);
    Add32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
    return out;
}

// A chunk header whose size says whatever the test wants, then the data as given, no pad.
inline Bytes LyingChunk(const char* id, std::uint32_t size, const Bytes& data = {})
{
    Bytes out;
    AddId(out, id);
    Add32(out, size);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes List(const char* type, const Bytes& content)
{
    Bytes data;
    AddId(data, type);
    data.insert(data.end(), content.begin(), content.end());
    return Chunk("LIST", data);
}

inline Bytes Anih(std::uint32_t numFrames, std::uint32_t numSteps, std::uint32_t displayRate = 10,
                  std::uint32_t flags = 1)
{
    return Chunk("anih", U32s({36, numFrames, numSteps, 0, 0, 0, 1, displayRate, flags}));
}

inline Bytes Icon(const Bytes& iconFile)
{
    return Chunk("icon", iconFile);
}

// "RIFF", the true size, "ACON", then the chunks.
inline Bytes Ani(std::initializer_list<Bytes> chunks, const char* riff = "RIFF",
                 const char* form = "ACON")
{
    const Bytes content = Join(chunks);
    Bytes out;
    AddId(out, riff);
    Add32(out, static_cast<std::uint32_t>(4 + content.size()));
    AddId(out, form);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// A valid one-frame file, the frame a 32 x 32 cursor with hotspot (3, 4).
inline Bytes MinimalAni()
{
    return Ani({Anih(1, 1), List("fram", Icon(CursorFile(SmallPicture(), 32, 32, 3, 4)))});
}

struct ChunkInfo
{
    std::string id;
    std::uint32_t size = 0;
    std::size_t data = 0; // offset of the data in the file
};

// The chunks of a RIFF file after its form type, or of a list's data after its type.
inline std::vector<ChunkInfo> ChunksOf(const Bytes& file, std::size_t from, std::size_t end)
{
    std::vector<ChunkInfo> chunks;
    for (std::size_t at = from; at + 8 <= end;) {
        ChunkInfo c{std::string(file.begin() + at, file.begin() + at + 4), Get32(file, at + 4),
                    at + 8};
        chunks.push_back(c);
        at = c.data + c.size + (c.size % 2);
    }
    return chunks;
}

inline std::vector<ChunkInfo> TopChunks(const Bytes& file)
{
    return ChunksOf(file, 12, file.size());
}

inline std::vector<std::string> IdsOf(const std::vector<ChunkInfo>& chunks)
{
    std::vector<std::string> ids;
    for (const ChunkInfo& c : chunks)
        ids.push_back(c.id);
    return ids;
}

// --- frames built by the code under test -----------------------------------------------------

// A frame of the given format and size whose picture depends on `seed` (a few colours and some
// transparent pixels), so frames of different seeds differ after any colour reduction.
inline std::unique_ptr<TKExIcon> MakeFrame(PixelFormat format, int width, int height, int seed)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(format);
    frame->SetWidth(width);
    frame->SetHeight(height);
    if (format == pf32bit) {
        Bitmap32 argb(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int alpha = (x + seed) % 5 == 0 ? 0 : 40 + 50 * ((x + y + seed) % 5);
                argb.SetPixel(x, y, MakeColor32(alpha, 40 * x % 256, 30 * y % 256, seed * 70));
            }
        frame->FromBitmap32(argb);
        return frame;
    }
    const TColor key = MakeColor(1, 2, 3);
    const TColor colors[] = {clBlack, clWhite, clRed, clBlue};
    Bitmap picture(width, height, pf24bit);
    picture.SetTransparentColor(key);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(
                x, y, (x + seed) % 5 == 0 && y < height / 2 ? key : colors[(x * 3 + y + seed) % 4]);
    frame->FromGraphic(picture);
    return frame;
}

// Test names for the pixel formats: "Bits1", "Bits15", "Bits16", ...
inline std::string FormatName(const testing::TestParamInfo<PixelFormat>& info)
{
    return "Bits" + std::to_string(info.param == pf15bit ? 15 : BitsPerPixel(info.param));
}

// --- errors ----------------------------------------------------------------------------------

// The text of the system error `action` raises, or "(no error)".
template <typename F> std::string ErrorText(F&& action)
{
    try {
        action();
    }
    catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The reader's message around one of its details.
inline std::string AniReadText(const std::string& detail)
{
    return "Error while reading .ANI file: \"" + detail + "\"";
}

// --- files -----------------------------------------------------------------------------------

inline std::string WriteTempFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace quillaby::fixtures
