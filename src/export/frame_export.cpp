/*
 * Writes a single icon or cursor frame as one picture file chosen by its lower-cased extension,
 * and rebuilds a frame from a PNG. BMP and JPEG go through EditedFrameBitmap: a 32-bit frame keeps
 * its alpha, and any other frame is drawn over the background. GIF goes through the quantiser with
 * the background as the key colour. ICO and CUR rebuild the icon or cursor containers. Every
 * byte-producing path writes through SafeFileWriter and commits only after all bytes are in place.
 */
#include "export/frame_export.h"

#include "platform/byte_order.h"

#include "export/bitmap_strip.h"
#include "export/gif_encoder.h"
#include "export/gif_export.h"
#include "export/psd_writer.h"
#include "imaging/frame_access.h"
#include "import/png_frame.h"
#include "platform/bmp_codec.h"
#include "platform/byte_order.h"
#include "platform/file_names.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <algorithm>

namespace quillaby {
namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    SafeFileWriter writer(path);
    writer.Out().WriteBytes(bytes);
    writer.Commit();
}

// Every pixel gets alpha 255, so the RGB PNG encoder always receives a fully opaque 32-bit bitmap.
Bitmap32 OpaqueArgb(const Bitmap& bitmap)
{
    Bitmap32 argb(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            argb.SetPixel(x, y, Color32Of(bitmap.Pixel(x, y), 255));
    return argb;
}

// One GIF picture keyed with the background: pixels a GIF shows as transparent take the
// background's own entry.
std::vector<std::uint8_t> EncodeSingleGif(const TKExIconCursor& frame, TColor background)
{
    Bitmap picture;
    // A 32-bit frame's colours are copied raw and its alpha is dropped. Transparency is carried
    // only by the map below.
    if (frame.GetPixelFormat() == pf32bit) {
        Bitmap32 argb;
        frame.ToBitmap32(argb);
        picture = Bitmap(argb.Width(), argb.Height(), pf24bit);
        for (int y = 0; y < argb.Height(); ++y)
            for (int x = 0; x < argb.Width(); ++x)
                picture.SetRaw(x, y, ColorOf32(argb.Pixel(x, y)));
    } else {
        TKExIconCursor::AssignTo(frame.Image(), background, picture);
    }
    const TransparencyMap map = GifTransparency(frame);
    // Transparent only if some map entry equals 1. A frame with no such pixel is quantised over
    // all 256 entries and gets no control record.
    const bool transparent = std::find(map.begin(), map.end(), 1) != map.end();
    GifImage gif;
    GifFrame out = QuantizeForGif(picture, transparent ? &map : nullptr, background);
    out.disposal = 0;
    // A control record is written only when there is a transparent index for it to carry.
    out.hasControl = transparent;
    gif.width = out.width;
    gif.height = out.height;
    gif.frames.push_back(std::move(out));
    // With a single frame, the frame's palette always becomes the image's global palette, after
    // its unused entries are dropped.
    OptimizeColorMaps(gif);
    MemoryStream stream;
    SaveGif(gif, stream);
    return stream.TakeBytes();
}

// The frame's images in a cursor file, each with its pixels, palette, mask and hotspot.
void SaveAsCursorFile(const TKExIconCursor& frame, const std::string& path)
{
    TKExCursor cursor;
    for (int i = 0; i < frame.ImageCount(); ++i) {
        const TKExIconImage& image = *frame.Images()[static_cast<std::size_t>(i)];
        ImagePtr record;
        if (image.IsPng) {
            // A decoded PNG image has no mask; the image is built from its colours and alpha.
            Bitmap32 argb;
            // Decoded to ARGB and re-encoded as a 32-bit cursor image, so the record has the same
            // layout as the other branch.
            TKExIconCursor::ToBitmap32(image, argb);
            TKExCursor built;
            built.SetPixelFormat(pf32bit);
            built.SetWidth(argb.Width());
            built.SetHeight(argb.Height());
            built.FromBitmap32(argb);
            record = std::make_shared<TKExIconImage>(built.Image());
        } else {
            record = std::make_shared<TKExIconImage>(image);
            record->IsIcon = false;
            // A cursor image's data starts with 4 hotspot bytes, which are skipped; an icon
            // image's data has none. Either way the record then starts with 4 zero bytes. For
            // example, 1000 bytes of cursor data become 4 zeros plus the last 996 bytes.
            const std::size_t hotspotBytes = image.IsIcon ? 0 : 4;
            std::vector<std::uint8_t> data(4, 0);
            data.insert(data.end(), image.Data.begin() + hotspotBytes, image.Data.end());
            record->Data = std::move(data);
        }
        const Hotspot hotspot = frame.ImageHotspot(i);
        std::vector<std::uint8_t>& data = record->Data.Mutable();
        // The first 4 bytes of every record hold the hotspot as two 16-bit values, x at offset 0
        // and y at offset 2.
        PutU16(data.data(), hotspot.x);
        PutU16(data.data() + 2, hotspot.y);
        // The first image replaces the cursor's initial content and later ones are appended, so
        // the file keeps the frame's image order.
        if (i == 0)
            cursor.ReplaceWithImage(std::move(record));
        else
            cursor.AddImage(std::move(record));
    }
    cursor.SaveToFile(path);
}

void SaveAsIconFile(const TKExIconCursor& frame, const std::string& path)
{
    TKExIcon icon;
    icon.Assign(frame);
    // Set after Assign, so the copied frame is saved as an icon even when the source was a cursor.
    icon.CursorMode = false;
    icon.SaveToFile(path);
}

} // namespace

Bitmap EditedFrameBitmap(const TKExIconCursor& frame, TColor background)
{
    if (frame.GetPixelFormat() == pf32bit) {
        Bitmap32 argb;
        frame.ToBitmap32(argb);
        return FromBitmap32(argb);
    }
    Bitmap rendering;
    TKExIconCursor::AssignTo(frame.Image(), background, rendering);
    return rendering;
}

void SaveEditedFrameAsPng(const TKExIconCursor& frame, const EditedFrameSettings& settings,
                          const std::string& path)
{
    std::vector<std::uint8_t> png;
    // The alpha path needs both includeAlpha and a 32-bit frame; anything else falls back to the
    // opaque RGB rendering.
    if (settings.includeAlpha && frame.GetPixelFormat() == pf32bit) {
        const Bitmap color = TKExIconCursor::FlatBitmap(frame.Image(), settings.background);
        const Bitmap alpha = frame.AlphaBitmap();
        Bitmap32 picture(color.Width(), color.Height());
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                picture.SetPixel(x, y, Color32Of(color.Pixel(x, y), RedOf(alpha.Pixel(x, y))));
        png = EncodePngRgba(picture);
    } else {
        const Bitmap rendering = EditedFrameBitmap(frame, settings.background);
        // The background's RGB, without alpha, goes to the encoder with the opaque picture.
        png = EncodePngRgb(OpaqueArgb(rendering), RgbOnly(settings.background));
    }
    WriteFile(path, png);
}

void LoadEditedFrameFromPng(TKExIconCursor& frame, const std::string& path)
{
    // The whole file is read and decoded before the frame is touched.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const PngPicture png = DecodePng(bytes.data(), bytes.size());
    FrameFromPng(frame, png);
}

bool ExportFrameImage(const TKExIconCursor& frame, const EditedFrameSettings& settings,
                      const std::string& path)
{
    // Lower-cased, so "Frame.PNG" selects the PNG branch.
    const std::string ext = LowerExtension(path);
    if (ext == ".bmp") {
        WriteFile(path, EncodeBmp(EditedFrameBitmap(frame, settings.background)));
    } else if (ext == ".jpg" || ext == ".jpeg") {
        WriteFile(path,
                  EncodeJpeg(EditedFrameBitmap(frame, settings.background), kJpegExportQuality));
    } else if (ext == ".gif") {
        WriteFile(path, EncodeSingleGif(frame, settings.background));
    } else if (ext == ".png") {
        SaveEditedFrameAsPng(frame, settings, path);
    } else if (ext == ".psd") {
        SaveFrameAsPsd(frame, settings.background, path);
    } else if (ext == ".ico") {
        SaveAsIconFile(frame, path);
    } else if (ext == ".cur") {
        SaveAsCursorFile(frame, path);
    } else {
        // No branch matched, so no file is created.
        return false;
    }
    return true;
}

} // namespace quillaby
