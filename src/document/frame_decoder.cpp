// The decoder of one animated-cursor frame: the first image of the icon or cursor file at the
// stream's position.
#include "document/dib.h"
#include "document/ex_icon.h"
#include "document/icon_png.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

namespace quillaby {

void TKExIconCursor::LoadFrameFromStream(Stream& stream)
{
    const std::int64_t start = stream.Position();
    std::uint8_t head[6];
    stream.ReadBuffer(head, 6);
    CursorMode = true;
    BadFormat = false;

    ClearImages();
    auto record = NewRecord();
    m_images.push_back(record);
    m_imageIndex = 0;

    std::uint8_t entry[16];
    stream.ReadBuffer(entry, 16);
    record->Width = entry[0];
    record->Height = entry[1];
    HotspotX = GetU16(entry + 4);
    HotspotY = GetU16(entry + 6);
    const std::uint32_t size = GetU32(entry + 8);
    const std::uint32_t offset = GetU32(entry + 12);
    if (offset != 22)
        stream.SetPosition(start + offset);

    if (static_cast<std::int64_t>(size) > stream.Remaining())
        throw StreamReadError();
    // From a shared stream the frame's bytes stay where they are in the file.
    ByteBlock& data = record->Data;
    data = stream.ReadBlock(size);

    const std::size_t at = HotspotBytes();
    if (at) {
        // Cursor-class images carry the hotspot ahead of the header.
        std::vector<std::uint8_t> prefixed(4);
        PutU16(prefixed.data(), HotspotX);
        PutU16(prefixed.data() + 2, HotspotY);
        prefixed.insert(prefixed.end(), data.begin(), data.end());
        data = std::move(prefixed);
    }
    if (HasPngSignature(data.data() + at, data.size() - at)) {
        // Frames are kept and written as bitmaps: the PNG becomes a 32-bit image with a mask
        // of its fully transparent pixels.
        const PngPicture png = DecodeIconPng(data.data() + at, data.size() - at);
        data = Dib32OfPicture(png.pixels,
                              std::vector<std::uint8_t>(data.begin(), data.begin() + at), true);
        record->PixelFormat = pf32bit;
        record->Width = png.pixels.Width();
        record->Height = png.pixels.Height();
        Changed();
        return;
    }
    if (data.size() >= at + 4 && GetU32(data.data() + at) != kBitmapHeaderSize) {
        BadFormat = true;
        Changed();
        return;
    }
    if (data.size() < at + kBitmapHeaderSize) {
        BadFormat = true;
        Changed();
        return;
    }
    // The image size field stays as the file has it, so the bytes are not copied for it; it is
    // written as 0.
    const std::uint8_t* h = data.data() + at;
    record->PixelFormat = PixelFormatOfHeader(GetU16(h + 14), GetU32(h + 16));
    // The picture follows its bitmap header: a 256-pixel side is stored as 0 in the entry, and
    // an entry that disagrees with the header must not make anything read past the bytes.
    const auto dib = ParseDib(data, at, true);
    // Icon files have no form for 15-bit images: a document holding one could not be saved.
    if (record->PixelFormat == pfCustom || record->PixelFormat == pf15bit || !dib) {
        BadFormat = true;
    } else {
        record->Width = dib->width;
        record->Height = dib->height;
    }
    Changed();
}

std::unique_ptr<TKExIcon> TKExIcon::CreateFromStream(Stream& stream)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->LoadFrameFromStream(stream);
    return frame;
}

} // namespace quillaby
