// The decoder of one animated-cursor frame: the icon or cursor file at the stream's position.
#include "document/dib.h"
#include "document/ex_icon.h"
#include "document/icon_png.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <algorithm>

namespace quillaby {
namespace {

struct FrameEntry
{
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    Hotspot hotspot;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

FrameEntry ReadFrameEntry(Stream& stream)
{
    std::uint8_t entry[16];
    stream.ReadBuffer(entry, 16);
    return {entry[0],
            entry[1],
            {GetU16(entry + 4), GetU16(entry + 6)},
            GetU32(entry + 8),
            GetU32(entry + 12)};
}

// The image's bytes with a cursor-class image's hotspot ahead of them.
void TakeBytes(TKExIconImage& image, ByteBlock bytes, std::size_t hotspotBytes, Hotspot hotspot)
{
    image.Data = std::move(bytes);
    if (hotspotBytes) {
        std::vector<std::uint8_t> prefixed(4);
        PutU16(prefixed.data(), hotspot.x);
        PutU16(prefixed.data() + 2, hotspot.y);
        prefixed.insert(prefixed.end(), image.Data.begin(), image.Data.end());
        image.Data = std::move(prefixed);
    }
}

// A bitmap image's size and format from its header; false when the frame could not be saved
// with it (icon files have no form for 15-bit images) or its parts are not all there. The image
// size field stays as the file has it, so the bytes are not copied for it; it is written as 0.
bool TakeBitmapHeader(TKExIconImage& image, std::size_t at)
{
    const ByteBlock& data = image.Data;
    if (data.size() >= at + 4 && GetU32(data.data() + at) != kBitmapHeaderSize)
        return false;
    if (data.size() < at + kBitmapHeaderSize)
        return false;
    const std::uint8_t* h = data.data() + at;
    image.PixelFormat = PixelFormatOfHeader(GetU16(h + 14), GetU32(h + 16));
    // The picture follows its bitmap header: a 256-pixel side is stored as 0 in the entry, and
    // an entry that disagrees with the header must not make anything read past the bytes.
    const auto dib = ParseDib(data, at, true);
    if (image.PixelFormat == pfCustom || image.PixelFormat == pf15bit || !dib)
        return false;
    image.Width = dib->width;
    image.Height = dib->height;
    return true;
}

} // namespace

void TKExIconCursor::LoadFrameFromStream(Stream& stream)
{
    LoadFrameFromStream(stream, nullptr);
}

void TKExIconCursor::LoadFrameFromStream(Stream& stream, const TKExIconCursor* known)
{
    const std::int64_t start = stream.Position();
    std::uint8_t head[6];
    stream.ReadBuffer(head, 6);
    CursorMode = true;
    BadFormat = false;
    SkippedImages = 0;
    ClearImages();

    const std::size_t at = HotspotBytes();
    const FrameEntry first = ReadFrameEntry(stream);
    HotspotX = first.hotspot.x;
    HotspotY = first.hotspot.y;
    const int count = GetU16(head + 4);
    std::vector<FrameEntry> entries{first};
    if (count > 1 && 16 * static_cast<std::int64_t>(count - 1) <= stream.Remaining()) {
        // The images of a real frame do not overlap: entries claiming more than the frame's
        // bytes are not images it has (nor can they make one image be decoded many times).
        std::uint64_t claimed = first.size;
        for (int i = 1; i < count; ++i) {
            const FrameEntry e = ReadFrameEntry(stream);
            claimed += e.size;
            if (claimed > static_cast<std::uint64_t>(stream.Size() - start))
                break;
            entries.push_back(e);
        }
    }
    if (entries.size() > 1) {
        // Several images (the sizes a system picks from by its display's scale): each keeps its
        // own form and bytes, so a save writes them back as they came. An entry whose bytes
        // overlap another's is no image of a real frame; left out, it cannot make one small PNG
        // be decoded many times over.
        std::vector<bool> overlapping(entries.size(), false);
        std::vector<std::size_t> byOffset(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            byOffset[i] = i;
        std::stable_sort(byOffset.begin(), byOffset.end(), [&](std::size_t a, std::size_t b) {
            return entries[a].offset < entries[b].offset;
        });
        std::uint64_t end = 0;
        for (std::size_t k = 0; k < byOffset.size(); ++k) {
            const FrameEntry& e = entries[byOffset[k]];
            if (k > 0 && e.offset < end && byOffset[k] != 0)
                overlapping[byOffset[k]] = true;
            end = std::max<std::uint64_t>(end, std::uint64_t{e.offset} + e.size);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const FrameEntry& e = entries[i];
            if (overlapping[i]) {
                ++SkippedImages;
                continue;
            }
            auto record = NewRecord();
            record->HotspotX = e.hotspot.x;
            record->HotspotY = e.hotspot.y;
            bool usable = false;
            try {
                stream.SetPosition(start + e.offset);
                if (static_cast<std::int64_t>(e.size) > stream.Remaining())
                    throw StreamReadError();
                ByteBlock bytes = stream.ReadBlock(e.size);
                const TKExIconImage* same =
                    known && i < known->m_images.size() ? known->m_images[i].get() : nullptr;
                if (same && same->IsPng && same->Png == bytes && same->IsIcon == record->IsIcon &&
                    known->ImageHotspot(static_cast<int>(i)) == e.hotspot) {
                    // What decoding the same PNG again would give.
                    record = known->m_images[i];
                    usable = true;
                } else if (HasPngSignature(bytes.data(), bytes.size())) {
                    const PngPicture png = DecodeIconPng(bytes.data(), bytes.size());
                    record->IsPng = true;
                    record->PixelFormat = pf32bit;
                    record->Width = png.pixels.Width();
                    record->Height = png.pixels.Height();
                    record->Data = Dib32OfPicture(png.pixels, std::vector<std::uint8_t>(at), false);
                    if (at) {
                        PutU16(record->Data.Mutable().data(), e.hotspot.x);
                        PutU16(record->Data.Mutable().data() + 2, e.hotspot.y);
                    }
                    record->Png = std::move(bytes);
                    usable = true;
                } else {
                    TakeBytes(*record, std::move(bytes), at, e.hotspot);
                    usable = TakeBitmapHeader(*record, at);
                }
            }
            catch (const Error&) {
                // The first image decides the frame as it always did; a later one that cannot
                // be read is left out and counted.
                if (i == 0)
                    throw;
            }
            if (usable)
                m_images.push_back(std::move(record));
            else if (i == 0)
                BadFormat = true;
            else
                ++SkippedImages;
            if (BadFormat)
                break;
        }
        if (BadFormat) {
            // What a one-image frame leaves for the error frame to replace.
            ClearImages();
            m_images.push_back(NewRecord());
        }
        m_imageIndex = 0;
        Changed();
        return;
    }

    auto record = NewRecord();
    m_images.push_back(record);
    m_imageIndex = 0;
    record->Width = first.width;
    record->Height = first.height;
    stream.SetPosition(start + first.offset);

    if (static_cast<std::int64_t>(first.size) > stream.Remaining())
        throw StreamReadError();
    // From a shared stream the frame's bytes stay where they are in the file.
    TakeBytes(*record, stream.ReadBlock(first.size), at, first.hotspot);
    const ByteBlock& data = record->Data;
    if (HasPngSignature(data.data() + at, data.size() - at)) {
        // A frame of one image is kept and written as a bitmap: the PNG becomes a 32-bit image
        // with a mask of its fully transparent pixels.
        const PngPicture png = DecodeIconPng(data.data() + at, data.size() - at);
        record->Data = Dib32OfPicture(
            png.pixels, std::vector<std::uint8_t>(data.begin(), data.begin() + at), true);
        record->PixelFormat = pf32bit;
        record->Width = png.pixels.Width();
        record->Height = png.pixels.Height();
        Changed();
        return;
    }
    BadFormat = !TakeBitmapHeader(*record, at);
    Changed();
}

std::unique_ptr<TKExIcon> TKExIcon::CreateFromStream(Stream& stream)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->LoadFrameFromStream(stream);
    return frame;
}

} // namespace quillaby
