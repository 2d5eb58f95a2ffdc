// The icon and cursor file forms of a frame image, and PNG-compressed images inside them.
#include "document/dib.h"
#include "document/ex_icon.h"
#include "document/icon_png.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <xxhash.h>

namespace quillaby {
namespace {

// Written into the type field at offset 2 of the 6-byte directory header; ReadDirectory throws
// when a file's field is not the one the loader asks for.
constexpr std::uint16_t kTypeIcon = 1;
constexpr std::uint16_t kTypeCursor = 2;

// One 16-byte directory entry. Byte 3 has no field: it is left untouched on write and is zero only
// because every buffer written into starts zeroed. In a cursor file, planes and bitCount hold the
// hotspot instead.
struct DirEntry
{
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 0;   // cursor: hotspot x
    std::uint16_t bitCount = 0; // cursor: hotspot y
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

DirEntry ReadEntry(Stream& stream)
{
    std::uint8_t b[16];
    stream.ReadBuffer(b, 16);
    DirEntry e;
    e.width = b[0];
    e.height = b[1];
    e.colorCount = b[2];
    e.planes = GetU16(b + 4);
    e.bitCount = GetU16(b + 6);
    e.size = GetU32(b + 8);
    e.offset = GetU32(b + 12);
    return e;
}

// Writes into an existing 16-byte slot and skips byte 3, so the caller's buffer must already be
// zeroed there.
void PutEntry(std::uint8_t* b, const DirEntry& e)
{
    b[0] = e.width;
    b[1] = e.height;
    b[2] = e.colorCount;
    PutU16(b + 4, e.planes);
    PutU16(b + 6, e.bitCount);
    PutU32(b + 8, e.size);
    PutU32(b + 12, e.offset);
}

void WriteEntry(Stream& stream, const DirEntry& e)
{
    std::uint8_t b[16] = {};
    PutEntry(b, e);
    stream.WriteBuffer(b, 16);
}

// Encodings are hashed only to sort them into candidates; equal hashes are confirmed byte by
// byte. XXH3 runs faster than the copy that encoding itself costs.
std::uint64_t HashBytes(const std::uint8_t* p, std::size_t n)
{
    return XXH3_64bits(p, n);
}

// An image's bytes (a window into them where the stream shares its bytes), refusing a count the
// stream cannot hold before allocating for it.
ByteBlock ReadImageBytes(Stream& stream, std::uint32_t count)
{
    // count is unsigned 32-bit, so widening it to 64 bits cannot wrap before the comparison.
    if (static_cast<std::int64_t>(count) > stream.Remaining())
        throw StreamReadError();
    return stream.ReadBlock(count);
}

} // namespace

// Offset of the bitmap header's image size field within Data. A cursor-class image carries a
// 4-byte hotspot ahead of its header, so for it the offset is 4 + kImageSizeField. Returns nothing
// for PNG images and for data too short to hold a whole header.
std::optional<std::size_t> ImageSizeFieldOf(const TKExIconImage& image)
{
    const std::size_t at = image.IsIcon ? 0 : 4;
    if (image.IsPng || image.Data.size() < at + kBitmapHeaderSize)
        return std::nullopt;
    return at + kImageSizeField;
}

// Compares two images as they would be saved. Because the size field is written as 0, the four
// bytes at that field are skipped. The sizes, the field position and the kept PNG bytes must all
// match first.
bool SameWrittenBytes(const TKExIconImage& a, const TKExIconImage& b)
{
    const auto field = ImageSizeFieldOf(a);
    if (a.Data.size() != b.Data.size() || field != ImageSizeFieldOf(b) || !(a.Png == b.Png))
        return false;
    if (!field)
        return a.Data == b.Data;
    const std::span<const std::uint8_t> x = a.Data, y = b.Data;
    // The bytes before the field, then everything after its four bytes; the field itself is
    // [field, field + 4).
    return std::ranges::equal(x.first(*field), y.first(*field)) &&
           std::ranges::equal(x.subspan(*field + 4), y.subspan(*field + 4));
}

namespace {

// Needs more than 8 bytes after `at`. Data that starts with the bitmap header size is never taken
// for PNG, even if a signature check would pass.
bool StartsLikePng(std::span<const std::uint8_t> data, std::size_t at)
{
    if (data.size() <= at + 8)
        return false;
    return GetU32(data.data() + at) != kBitmapHeaderSize &&
           HasPngSignature(data.data() + at, data.size() - at);
}

// Sets the image's size and format from its bitmap header and checks that every part the
// header announces is there.
void TakeHeader(TKExIconImage& image, const char* invalidText)
{
    const std::size_t at = image.IsIcon ? 0 : 4;
    if (image.Data.size() < at + kBitmapHeaderSize)
        throw Error(invalidText);
    const std::uint8_t* h = image.Data.data() + at;
    // The header's bit count is at offset 14 and its compression at 16; together they give the
    // pixel format.
    image.PixelFormat = PixelFormatOfHeader(GetU16(h + 14), GetU32(h + 16));
    // A header whose announced parts do not fit in Data yields nothing here. That becomes an error
    // carrying invalidText.
    const auto dib = ParseDib(image.Data, at, true);
    if (!dib)
        throw Error(invalidText);
    // These replace the entry's sizes that ReadDirectory put in the record.
    image.Width = dib->width;
    image.Height = dib->height;
}

// The format comes from the entry's bit count. The cursor loader passes 32, because its entry's
// bitCount field holds the hotspot y.
void TakePng(TKExIconImage& image, std::uint16_t entryBitCount)
{
    image.IsPng = true;
    image.PixelFormat = PixelFormatOfBits(entryBitCount);
    DecodePngImage(image);
}

// Reads the 6-byte header and the entries, checking the file type; the images get records of
// the entries' sizes.
std::vector<DirEntry> ReadDirectory(Stream& stream, std::uint16_t type, const char* wrongType,
                                    std::vector<ImagePtr>& images,
                                    const std::function<ImagePtr()>& newRecord)
{
    std::uint8_t head[6];
    stream.ReadBuffer(head, 6);
    if (GetU16(head + 2) != type)
        throw Error(wrongType);
    const std::uint16_t n = GetU16(head + 4);
    // All n entries (up to 65535 of 16 bytes) must fit in the stream before any space is reserved
    // for them.
    if (16 * static_cast<std::int64_t>(n) > stream.Remaining())
        throw StreamReadError();
    // Images are replaced by one record per entry, in entry order. Their sizes are the entry
    // bytes, so a 256-pixel side reads as 0 until the image's own header or PNG sets it.
    images.clear();
    std::vector<DirEntry> entries;
    entries.reserve(n);
    std::uint64_t imageBytes = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        entries.push_back(ReadEntry(stream));
        imageBytes += entries.back().size;
        auto record = newRecord();
        record->Width = entries.back().width;
        record->Height = entries.back().height;
        images.push_back(record);
    }
    // Images of a real file do not overlap. Entries that all point at the same large image
    // would otherwise copy it once each.
    if (imageBytes > static_cast<std::uint64_t>(stream.Size()))
        throw Error(wrongType);
    return entries;
}

// A side of 256 or more has no entry byte and is stored as 0, e.g. 256 -> 0, while 48 -> 48.
std::uint8_t SizeByte(std::int32_t v)
{
    return v < 256 ? static_cast<std::uint8_t>(v) : 0;
}

} // namespace

// The IHDR sizes are checked before any decoding, so a PNG that claims an oversized side fails at
// once with a readable message. The chunk name is at bytes 12..15, after the 8-byte signature and
// the 4-byte chunk length. Width and height are big-endian at 16 and 20.
PngPicture DecodeIconPng(const std::uint8_t* data, std::size_t size)
{
    // Width and height are the first fields of the IHDR chunk that follows the signature.
    if (size >= 24 && HasPngSignature(data, size) && std::memcmp(data + 12, "IHDR", 4) == 0) {
        const std::uint32_t w = GetU32BE(data + 16), h = GetU32BE(data + 20);
        if (w > kMaxIconSide || h > kMaxIconSide)
            throw IconImageError(
                Format("The PNG image is %u x %u pixels, more than the %d pixels a "
                       "side an icon or cursor image can have",
                       w, h, kMaxIconSide));
    }
    // An IconImageError passes through unchanged; any other Error is thrown again as an
    // IconImageError with the same text.
    try {
        return DecodePng(data, size);
    }
    catch (const IconImageError&) {
        throw;
    }
    catch (const Error& e) {
        throw IconImageError(e.what());
    }
}

// Replaces the PNG bytes in Data with a 32-bit bitmap of the decoded picture, keeping any 4-byte
// hotspot prefix ahead of it. Does nothing when the image is not marked PNG or does not start like
// one.
void DecodePngImage(TKExIconImage& image)
{
    const std::size_t at = image.IsIcon ? 0 : 4;
    if (!image.IsPng || !StartsLikePng(image.Data, at))
        return;
    const PngPicture png = DecodeIconPng(image.Data.data() + at, image.Data.size() - at);
    const int w = png.pixels.Width(), h = png.pixels.Height();
    std::vector<std::uint8_t> data = Dib32OfPicture(
        png.pixels, std::vector<std::uint8_t>(image.Data.begin(), image.Data.begin() + at), false);
    image.Data = std::move(data);
    image.Width = w;
    image.Height = h;
    // Only formats below 24 bits track a palette. A palette-type PNG supplies it; any other colour
    // type marks it as not ready.
    if (image.PixelFormat < pf24bit) {
        if (png.colorType == kPngPalette) {
            image.Palette = png.palette;
            image.PaletteReady = true;
        } else {
            image.PaletteReady = false;
        }
    }
}

// Rebuilds RGBA pixels from the image's 32-bit bitmap and encodes them. Any other bit count, or a
// bitmap that does not parse, throws kInvalidPngData. A 32-bit bitmap has no colour table, hence
// the empty palette.
std::vector<std::uint8_t> TKExIconCursor::EncodePng(const ImagePtr& record) const
{
    const auto dib = ParseDib(record->Data, record->IsIcon ? 0 : 4, false);
    if (!dib || dib->bitCount != 32)
        throw Error(texts::kInvalidPngData);
    Bitmap32 picture(dib->width, dib->height);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            picture.SetPixel(x, y,
                             Color32Of(DibPixelColor(record->Data, *dib, {}, x, y),
                                       DibAlpha(record->Data, *dib, x, y)));
    return EncodePngRgba(picture);
}

// The stream is rewound to 0 after writing, so a caller can read the PNG back at once.
void TKExIconCursor::SaveAsPng(Stream& stream) const
{
    const std::vector<std::uint8_t> png = EncodePng(Current());
    stream.WriteBytes(png);
    stream.SetPosition(0);
}

std::vector<std::uint8_t> TKExIconCursor::Encode() const
{
    return EncodeParts().Bytes();
}

void TKExIconCursor::SaveToStream(Stream& stream) const
{
    EncodeParts().WriteTo(stream);
}

// The result's parts are spans. Some point into the images' own Data and Png bytes, and the rest
// into encoding.pngs and encoding.headers. Those two vectors are sized before the loop, so no
// later growth moves what the spans point at. The images must not change while the encoding is in
// use. Offsets start after the directory: with n = 2 the first image is at 6 + 32 = 38, and each
// later one follows the previous image's size.
IconEncoding TKExIconCursor::EncodeParts() const
{
    // A cursor-type file is written when the document is not an icon or when CursorMode is set.
    const std::uint16_t type = (!m_isIcon || CursorMode) ? kTypeCursor : kTypeIcon;
    const auto n = static_cast<std::uint16_t>(ImageCount());

    // Everything that can fail runs before anything is written.
    IconEncoding encoding;
    encoding.pngs.resize(n);
    encoding.headers.resize(n);
    encoding.directory.resize(6 + 16u * n, 0);
    PutU16(encoding.directory.data() + 2, type);
    PutU16(encoding.directory.data() + 4, n);
    std::uint32_t offset = 6 + 16u * n;
    for (std::size_t i = 0; i < n; ++i) {
        const ImagePtr& image = m_images[i];
        DirEntry e;
        e.width = SizeByte(image->Width);
        e.height = SizeByte(image->Height);
        // 1- and 4-bit images record their colour count; the wider formats record their bit count
        // instead. Any other format throws before anything is written.
        switch (image->PixelFormat) {
        case pf1bit:
            e.colorCount = 2;
            break;
        case pf4bit:
            e.colorCount = 16;
            break;
        case pf8bit:
            e.bitCount = 8;
            break;
        case pf16bit:
            e.bitCount = 16;
            break;
        case pf24bit:
            e.bitCount = 24;
            break;
        case pf32bit:
            e.bitCount = 32;
            break;
        default:
            throw Error(texts::kInvalidIcon);
        }
        // PNG entries always state the format's bits per pixel.
        if (image->IsPng)
            e.bitCount = static_cast<std::uint16_t>(BitsPerPixel(image->PixelFormat));
        e.planes = 1;
        // In a cursor file, planes and bitCount carry the image's hotspot.
        if (CursorMode) {
            const Hotspot hotspot = ImageHotspot(static_cast<int>(i));
            e.planes = hotspot.x;
            e.bitCount = hotspot.y;
        }
        // A PNG image with no kept PNG bytes is encoded now, and the result is held in pngs[i].
        if (image->IsPng && image->Png.empty())
            encoding.pngs[i] = EncodePng(image);
        // A bitmap is written from Data; a PNG from its kept bytes, or else from the fresh
        // encoding.
        const std::span<const std::uint8_t> body =
            !image->IsPng        ? std::span<const std::uint8_t>(image->Data)
            : image->Png.empty() ? std::span<const std::uint8_t>(encoding.pngs[i])
                                 : std::span<const std::uint8_t>(image->Png);
        if (const auto field = ImageSizeFieldOf(*image)) {
            // Every bitmap is split after its header, which is written with the image size
            // field at 0 (a copy only where the bytes have it otherwise).
            const std::size_t headerEnd = *field - kImageSizeField + kBitmapHeaderSize;
            std::span<const std::uint8_t> header = body.first(headerEnd);
            // The header is copied only when its size field is non-zero; otherwise the original
            // bytes are used as they are.
            if (GetU32(body.data() + *field) != 0) {
                encoding.headers[i].assign(header.begin(), header.end());
                PutU32(encoding.headers[i].data() + *field, 0);
                header = encoding.headers[i];
            }
            encoding.images.push_back(header);
            encoding.images.push_back(body.subspan(headerEnd));
        } else {
            encoding.images.push_back(body);
        }
        // The entry's size is the whole body whether it was split or not, so the offsets match the
        // concatenated parts.
        e.size = static_cast<std::uint32_t>(body.size());
        e.offset = offset;
        offset += e.size;
        PutEntry(encoding.directory.data() + 6 + 16 * i, e);
    }
    return encoding;
}

std::size_t IconEncoding::Size() const
{
    std::size_t size = directory.size();
    for (const auto image : images)
        size += image.size();
    return size;
}

// Writes the same parts in the same order as Bytes.
void IconEncoding::WriteTo(Stream& stream) const
{
    stream.WriteBytes(directory);
    for (const auto image : images)
        stream.WriteBuffer(image.data(), image.size());
}

std::vector<std::uint8_t> IconEncoding::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Size());
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    for (const auto image : images)
        bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

// Mixes the per-part hashes by multiplying by the 64-bit FNV prime and xoring. The result depends
// on the order of the parts and on where the bytes are split, just as SameBytes compares part by
// part.
std::uint64_t IconEncoding::Hash() const
{
    std::uint64_t h = HashBytes(directory.data(), directory.size());
    for (const auto image : images)
        h = (h * 0x100000001B3ull) ^ HashBytes(image.data(), image.size());
    return h;
}

bool IconEncoding::SameBytes(const IconEncoding& other) const
{
    if (directory != other.directory || images.size() != other.images.size())
        return false;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (!std::ranges::equal(images[i], other.images[i]))
            return false;
    return true;
}

// Entry offsets are used as absolute stream positions, so the stream must be at the file's start.
// A bitmap image's 0 sides become 256 and are then overwritten by TakeHeader from its header.
void TKExIconCursor::LoadFromStream(Stream& stream)
{
    const std::vector<DirEntry> entries = ReadDirectory(stream, kTypeIcon, texts::kInvalidIcon,
                                                        m_images, [this] { return NewRecord(); });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TKExIconImage& image = *m_images[i];
        stream.SetPosition(entries[i].offset);
        image.Data = ReadImageBytes(stream, entries[i].size);
        // Marked as a bitmap until its bytes prove it a PNG; TakePng sets the mark.
        image.IsPng = false;
        if (StartsLikePng(image.Data, 0)) {
            TakePng(image, entries[i].bitCount);
        } else {
            if (image.Width == 0)
                image.Width = 256;
            if (image.Height == 0)
                image.Height = 256;
            TakeHeader(image, texts::kInvalidIcon);
        }
    }
    m_imageIndex = 0;
    Changed();
}

void TKExIconCursor::LoadFromFile(const std::string& name)
{
    FileStream file(name, FileMode::Read);
    LoadFromStream(file);
}

void TKExIconCursor::SaveToFile(const std::string& name) const
{
    SafeFileWriter writer(name);
    SaveToStream(writer.Out());
    writer.Commit();
}

void TKExCursor::LoadFromFile(const std::string& name)
{
    FileStream file(name, FileMode::Read);
    LoadFromCursorStream(file);
}

// Each image's Data is rebuilt as the entry's hotspot (planes, bitCount) in 4 bytes, followed by
// the image bytes. That puts the header at offset 4, where ImageSizeFieldOf and TakeHeader expect
// it for non-icon images.
void TKExCursor::LoadFromCursorStream(Stream& stream)
{
    auto& images = MutableImages();
    const std::vector<DirEntry> entries = ReadDirectory(stream, kTypeCursor, texts::kInvalidCursor,
                                                        images, [this] { return NewRecord(); });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TKExIconImage& image = *images[i];
        // Offsets with the top bit set are refused.
        if (static_cast<std::int32_t>(entries[i].offset) < 0)
            throw RangeError();
        stream.SetPosition(entries[i].offset);
        const ByteBlock bytes = ReadImageBytes(stream, entries[i].size);
        std::vector<std::uint8_t>& data = image.Data.Mutable();
        data.resize(4);
        PutU16(data.data(), entries[i].planes);
        PutU16(data.data() + 2, entries[i].bitCount);
        data.insert(data.end(), bytes.begin(), bytes.end());
        image.HotspotX = entries[i].planes;
        image.HotspotY = entries[i].bitCount;
        // PNG-compressed cursor images are decoded like icon ones; read as a bitmap header
        // they would be nonsense.
        if (StartsLikePng(image.Data, 4))
            TakePng(image, 32);
        else
            TakeHeader(image, texts::kInvalidCursor);
    }
    // The frame's own hotspot is the first entry's.
    if (!entries.empty()) {
        HotspotX = entries[0].planes;
        HotspotY = entries[0].bitCount;
    }
    ResetIndex();
    Changed();
}

void TKExCursor::SaveToFile(const std::string& name) const
{
    SafeFileWriter writer(name);
    SaveToCursorStream(writer.Out());
    writer.Commit();
}

// Unlike EncodeParts, each body is a copy. Bitmaps drop the 4-byte hotspot prefix and have the
// size field zeroed at kImageSizeField, which is correct here because the prefix is gone. PNG
// images are always re-encoded. The hotspot comes from the first 4 bytes of Data, not from
// HotspotX and HotspotY.
void TKExCursor::SaveToCursorStream(Stream& stream) const
{
    const auto& images = Images();
    const auto n = static_cast<std::uint16_t>(images.size());
    std::vector<DirEntry> entries(n);
    std::vector<std::vector<std::uint8_t>> bodies(n);
    std::uint32_t offset = 6 + 16u * n;
    for (std::size_t i = 0; i < n; ++i) {
        const TKExIconImage& image = *images[i];
        DirEntry& e = entries[i];
        // The byte cast stores a 256 side as 0.
        e.width = static_cast<std::uint8_t>(image.Width);
        e.height = static_cast<std::uint8_t>(image.Height);
        switch (image.PixelFormat) {
        case pf1bit:
            e.colorCount = 2;
            break;
        case pf4bit:
            e.colorCount = 16;
            break;
        case pf8bit:
        case pf16bit:
        case pf24bit:
        case pf32bit:
            break;
        default:
            throw Error(texts::kInvalidIcon);
        }
        // The 4-byte hotspot prefix must be present to be read back.
        if (image.Data.size() < 4)
            throw Error(texts::kInvalidIcon);
        e.planes = GetU16(image.Data.data());
        e.bitCount = GetU16(image.Data.data() + 2);
        if (image.IsPng) {
            bodies[i] = EncodePng(images[i]);
        } else {
            bodies[i].assign(image.Data.begin() + 4, image.Data.end());
            if (ImageSizeFieldOf(image))
                PutU32(bodies[i].data() + kImageSizeField, 0);
        }
        e.size = static_cast<std::uint32_t>(bodies[i].size());
        e.offset = offset;
        offset += e.size;
    }
    // Every throw happens in the loop above, so a failing image leaves the stream unwritten.
    std::uint8_t head[6] = {};
    PutU16(head + 2, kTypeCursor);
    PutU16(head + 4, n);
    stream.WriteBuffer(head, 6);
    for (const DirEntry& e : entries)
        WriteEntry(stream, e);
    for (const auto& body : bodies)
        stream.WriteBytes(body);
}

// Equal when both would be saved as identical parts. Bitmaps that differ only in their size field
// compare equal, since both are written as 0.
bool SameIcon(const TKExIconCursor& a, const TKExIconCursor& b)
{
    return a.EncodeParts().SameBytes(b.EncodeParts());
}

} // namespace quillaby
