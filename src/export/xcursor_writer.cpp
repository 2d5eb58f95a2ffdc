/*
 * Turns a document into an X cursor file. For each nominal size, BuildXcursor picks an image per
 * stored frame and premultiplies it once through a cache. It renders that image at the size,
 * resampling only when the sizes differ, and emits one image chunk per step with delays from
 * JiffiesToDelays. WriteXcursor lays out the header, table, comment chunks and image chunks in
 * little-endian order. ExportXcursor runs both through a SafeFileWriter that is committed last.
 */
#include "export/xcursor_writer.h"

#include "imaging/frame_access.h"
#include "imaging/rescale.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace quillaby {
namespace {

// Least significant byte first on every host, the format's byte order: 0x12345678 goes out as 78
// 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::uint8_t b[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    out.insert(out.end(), b, b + 4);
}

void PutPixels(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& pixels)
{
    for (std::uint32_t pixel : pixels)
        PutU32(out, pixel);
}

// A comment chunk's byte count is its fixed header plus one byte per text byte; WriteXcursor
// totals these for the table and the size check.
std::uint64_t ChunkSize(const XcursorComment& comment)
{
    return kXcursorCommentHeaderSize + comment.text.size();
}

// Four bytes per pixel: a 32x32 image adds 4096 to its header's size.
std::uint64_t ChunkSize(const XcursorImage& image)
{
    return kXcursorImageHeaderSize + image.pixels.size() * 4;
}

// Rounds length * nominal / side to the nearest integer, at least 1, in 64 bits so large products
// cannot overflow: length 5, nominal 24, side 32 gives (240+32)/64 = 4, the rounding of 3.75.
int Scaled(int length, std::uint32_t nominal, int side)
{
    const std::int64_t numerator = std::int64_t{length} * nominal;
    return static_cast<int>(std::max<std::int64_t>(1, (2 * numerator + side) / (2 * side)));
}

// The pixel under the scaled centre of the hotspot pixel.
int ScaledHotspot(int hotspot, int length, int scaledLength)
{
    // Floor of (hotspot + 0.5) * scaledLength / length: hotspot 31 of 32 scaled to 48 gives 63 *
    // 48 / 64 = 47, and at the same length it returns the hotspot itself.
    const std::int64_t at = (2 * std::int64_t{hotspot} + 1) * scaledLength / (2 * length);
    return static_cast<int>(std::clamp<std::int64_t>(at, 0, scaledLength - 1));
}

// Clear pixels, common in cursors, skip the arithmetic; they premultiply to 0 anyway.
Bitmap32 Premultiplied(const Bitmap32& argb)
{
    Bitmap32 premultiplied(argb.Width(), argb.Height());
    std::transform(argb.Pixels().begin(), argb.Pixels().end(), premultiplied.Pixels().begin(),
                   [](Color32 p) { return p < 0x01000000 ? 0 : Premultiply(p); });
    return premultiplied;
}

std::vector<std::uint32_t> Resample(const Bitmap32& premultiplied, int width, int height)
{
    Bitmap32 scaled = FilteredRescaleArgb(premultiplied, width, height, MitchellKernel());
    // The filter overshoots at edges; a premultiplied channel may not exceed its alpha.
    for (Color32& p : scaled.Pixels()) {
        const int a = AlphaOf32(p);
        // A pixel the filter left fully transparent becomes 0 whole, so no colour survives under
        // alpha 0.
        p = a == 0 ? 0
                   : MakeColor32(a, std::min(RedOf32(p), a), std::min(GreenOf32(p), a),
                                 std::min(BlueOf32(p), a));
    }
    return std::move(scaled.Pixels());
}

// From premultiplied pixels: every size of a frame starts from the same ones. `own` is the
// nominal size the picture stands for (its larger side unless a theme listed it under another);
// another size scales it by the ratio of the two.
XcursorImage RenderAt(const Bitmap32& premultiplied, Hotspot hotspot, std::uint32_t nominalSize,
                      std::uint32_t own = 0)
{
    const int width = premultiplied.Width(), height = premultiplied.Height();
    if (width <= 0 || height <= 0)
        throw Error(texts::kSourceBitmapTooSmall);
    // With own 48 and a 32-pixel picture, nominal 48 keeps the picture unscaled while nominal 24
    // halves it to 16.
    const int side = own != 0 ? static_cast<int>(own) : std::max(width, height);
    XcursorImage image;
    image.nominalSize = nominalSize;
    // The matching size copies the pixels untouched, so a frame's own image of that size is
    // written exactly as stored.
    if (static_cast<std::uint32_t>(side) == nominalSize) {
        image.width = width;
        image.height = height;
        image.pixels = premultiplied.Pixels();
    } else {
        image.width = Scaled(width, nominalSize, side);
        image.height = Scaled(height, nominalSize, side);
        image.pixels = Resample(premultiplied, image.width, image.height);
    }
    // Each axis scales the hotspot by its own length; unscaled, the hotspot stays where it was.
    image.hotspotX = ScaledHotspot(hotspot.x, width, image.width);
    image.hotspotY = ScaledHotspot(hotspot.y, height, image.height);
    return image;
}

// The image a frame gives for a nominal size: its own of that size, else the nearest larger
// (scaling down loses least), else the largest.
int ImageForNominal(const TKExIconCursor& frame, std::uint32_t nominal)
{
    // Sides 16, 32 and 64 with nominal 24 give the 32 image, with nominal 128 the 64 one; a frame
    // with no images gets 0.
    int larger = -1, largest = 0;
    for (int i = 0; i < frame.ImageCount(); ++i) {
        const std::uint32_t side = frame.NominalSizeOf(i);
        if (side == nominal)
            return i;
        if (side > nominal && (larger < 0 || side < frame.NominalSizeOf(larger)))
            larger = i;
        if (side > frame.NominalSizeOf(largest))
            largest = i;
    }
    return larger >= 0 ? larger : largest;
}

} // namespace

std::optional<std::vector<std::uint32_t>> ParseXcursorSizes(std::string_view text)
{
    std::vector<std::uint32_t> sizes;
    std::size_t start = 0;
    // Runs while start is at most the length, so the piece after the last comma is parsed too,
    // even when it is empty.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto parsed =
            ParseInteger(Trim(text.substr(start, comma - start)), 1, kMaxXcursorSize);
        if (!parsed)
            return std::nullopt;
        const auto size = static_cast<std::uint32_t>(*parsed);
        // A repeat is dropped and the first position kept: "32,24,32" gives 32,24.
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
        start = comma + 1;
    }
    return sizes;
}

std::string XcursorSizesText(const std::vector<std::uint32_t>& sizes)
{
    std::string text;
    for (std::uint32_t size : sizes)
        text += (text.empty() ? "" : ",") + std::to_string(size);
    return text;
}

std::vector<std::uint32_t> JiffiesToDelays(const std::vector<std::uint32_t>& jiffies)
{
    std::vector<std::uint32_t> delays;
    delays.reserve(jiffies.size());
    std::uint64_t total = 0, emitted = 0;
    for (std::uint32_t length : jiffies) {
        total += length;
        // Running total in milliseconds, rounded half up: jiffies 1,1,1 end at 17, 33 and 50, so
        // the delays are 17, 16, 17 and the loop stays 50 ms.
        const std::uint64_t end = (total * 1000 + 30) / 60;
        const std::uint64_t delay = end > emitted ? end - emitted : 0;
        // A step whose end does not pass what was already emitted still gets 1 ms: jiffies 0,6
        // give 1 then 99, still 100 in all.
        const std::uint64_t step = std::clamp<std::uint64_t>(delay, 1, 0xFFFFFFFF);
        delays.push_back(static_cast<std::uint32_t>(step));
        emitted += step;
    }
    return delays;
}

XcursorImage RenderXcursorImage(const TKExIconCursor& frame, std::uint32_t nominalSize)
{
    return RenderXcursorImage(frame, VisibleArgb(frame), nominalSize);
}

XcursorImage RenderXcursorImage(const TKExIconCursor& frame, const Bitmap32& argb,
                                std::uint32_t nominalSize)
{
    return RenderAt(Premultiplied(argb), Hotspot{frame.HotspotX, frame.HotspotY}, nominalSize);
}

XcursorFile BuildXcursor(const TKAniCur& document, const XcursorOptions& options,
                         const ProgressFn& progress)
{
    XcursorFile file;
    if (!document.Title.empty())
        file.comments.push_back({XcursorCommentKind::Other, document.Title});
    if (!document.Author.empty())
        file.comments.push_back({XcursorCommentKind::Copyright, document.Author});
    const int steps = document.StepCount();
    if (steps == 0)
        return file;

    std::vector<std::uint32_t> sizes = options.sizes;
    // With no sizes asked, every image's nominal size across all frames is used, in first-seen
    // order.
    if (sizes.empty())
        for (const auto& frame : document.Frames)
            for (int i = 0; i < frame->ImageCount(); ++i)
                if (std::find(sizes.begin(), sizes.end(), frame->NominalSizeOf(i)) == sizes.end())
                    sizes.push_back(frame->NominalSizeOf(i));
    std::vector<std::uint32_t> jiffies;
    for (int step = 0; step < steps; ++step)
        jiffies.push_back(document.StepRate(step));
    const std::vector<std::uint32_t> delays = JiffiesToDelays(jiffies);

    const int total = steps * static_cast<int>(sizes.size());
    int done = 0;
    // Each stored image is decoded and premultiplied once, and rendered once per size, however
    // often the sequence shows it.
    std::map<std::pair<std::int64_t, int>, Bitmap32> decoded;
    // Cached by (stored frame index, image); an image index past the frame's images leaves argb
    // default-constructed.
    const auto pictureOf = [&](std::int64_t index, const TKExIcon& frame,
                               int image) -> const Bitmap32& {
        auto found = decoded.find({index, image});
        if (found == decoded.end()) {
            Bitmap32 argb;
            if (image < frame.ImageCount())
                TKExIconCursor::ToVisibleBitmap32(*frame.Images()[static_cast<std::size_t>(image)],
                                                  argb);
            found = decoded.emplace(std::pair{index, image}, Premultiplied(argb)).first;
        }
        return found->second;
    };
    // Counts how many steps show each stored frame; each size starts from a fresh copy in left, so
    // that size's last use can move the pixels.
    std::map<std::int64_t, int> uses;
    for (int step = 0; step < steps; ++step)
        ++uses[document.StepFrameIndex(step)];
    for (std::uint32_t size : sizes) {
        // Renders live only within one size, since the same frame renders differently per size.
        std::map<std::int64_t, XcursorImage> rendered;
        std::map<std::int64_t, int> left = uses;
        for (int step = 0; step < steps; ++step) {
            const std::int64_t index = document.StepFrameIndex(step);
            auto found = rendered.find(index);
            if (found == rendered.end()) {
                const TKExIcon& frame = document.StepFrame(step);
                const int image = ImageForNominal(frame, size);
                found = rendered
                            .emplace(index, RenderAt(pictureOf(index, frame, image),
                                                     frame.ImageHotspot(image), size,
                                                     frame.NominalSizeOf(image)))
                            .first;
            }
            // The last step showing a frame takes its pixels; earlier ones take a copy.
            if (--left[index] == 0) {
                file.images.push_back(std::move(found->second));
                rendered.erase(found);
            } else {
                file.images.push_back(found->second);
            }
            // Set per step after the copy, so steps that reuse a frame keep their own delays.
            file.images.back().delay = delays[static_cast<std::size_t>(step)];
            if (progress)
                progress(++done, total);
        }
    }
    return file;
}

void WriteXcursor(const XcursorFile& file, Stream& out)
{
    const std::size_t count = file.comments.size() + file.images.size();
    // Header plus 12 bytes per table entry (type, subtype, position), which is the offset of the
    // first chunk.
    std::uint64_t size = kXcursorFileHeaderSize + count * 12;
    for (const XcursorComment& comment : file.comments)
        size += ChunkSize(comment);
    for (const XcursorImage& image : file.images)
        size += ChunkSize(image);
    // The count and offsets are written as 32-bit fields, so a file past those limits is refused
    // before any byte is written.
    if (count > kXcursorMaxToc || size > 0xFFFFFFFFu)
        throw Error("The X cursor file would be larger than its format can address.");

    // Written chunk by chunk, pixels straight from the images: a theme's file is megabytes.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kXcursorFileHeaderSize + count * 12);
    PutU32(bytes, kXcursorMagic);
    PutU32(bytes, kXcursorFileHeaderSize);
    PutU32(bytes, kXcursorFileVersion);
    PutU32(bytes, static_cast<std::uint32_t>(count));
    // Positions accumulate in the same order the chunks follow: all comments, then all images.
    std::uint64_t position = kXcursorFileHeaderSize + count * 12;
    for (const XcursorComment& comment : file.comments) {
        PutU32(bytes, kXcursorCommentType);
        PutU32(bytes, static_cast<std::uint32_t>(comment.kind));
        PutU32(bytes, static_cast<std::uint32_t>(position));
        position += ChunkSize(comment);
    }
    for (const XcursorImage& image : file.images) {
        PutU32(bytes, kXcursorImageType);
        PutU32(bytes, image.nominalSize);
        PutU32(bytes, static_cast<std::uint32_t>(position));
        position += ChunkSize(image);
    }
    for (const XcursorComment& comment : file.comments) {
        PutU32(bytes, kXcursorCommentHeaderSize);
        PutU32(bytes, kXcursorCommentType);
        PutU32(bytes, static_cast<std::uint32_t>(comment.kind));
        PutU32(bytes, kXcursorChunkVersion);
        PutU32(bytes, static_cast<std::uint32_t>(comment.text.size()));
        bytes.insert(bytes.end(), comment.text.begin(), comment.text.end());
    }
    // Header, table and comment chunks go out in one write; each image is then written on its own.
    out.WriteBuffer(bytes.data(), bytes.size());
    for (const XcursorImage& image : file.images) {
        bytes.clear();
        PutU32(bytes, kXcursorImageHeaderSize);
        PutU32(bytes, kXcursorImageType);
        PutU32(bytes, image.nominalSize);
        PutU32(bytes, kXcursorChunkVersion);
        PutU32(bytes, static_cast<std::uint32_t>(image.width));
        PutU32(bytes, static_cast<std::uint32_t>(image.height));
        PutU32(bytes, static_cast<std::uint32_t>(image.hotspotX));
        PutU32(bytes, static_cast<std::uint32_t>(image.hotspotY));
        PutU32(bytes, image.delay);
        // On a little-endian host the 32-bit pixels already lie in file order and are written
        // straight from the vector; otherwise PutPixels reorders them through the buffer.
        if constexpr (std::endian::native == std::endian::little) {
            out.WriteBuffer(bytes.data(), bytes.size());
            out.WriteBuffer(image.pixels.data(), image.pixels.size() * 4);
        } else {
            PutPixels(bytes, image.pixels);
            out.WriteBuffer(bytes.data(), bytes.size());
        }
    }
}

void ExportXcursor(const TKAniCur& document, const XcursorOptions& options, const std::string& path,
                   const ProgressFn& progress)
{
    // Commit runs only when building and writing both return; an exception skips it.
    SafeFileWriter writer(path);
    WriteXcursor(BuildXcursor(document, options, progress), writer.Out());
    writer.Commit();
}

} // namespace quillaby
