/*
 * Reads frame images as bitmaps, converts between Bitmap32 and 32-bit Bitmaps, and splits frames
 * into single images and joins them again. A frame can be read through its stored ARGB, its
 * visible ARGB, or its rendering over a key colour. Alpha moves between Bitmap32 and the top byte
 * of a 32-bit Bitmap's raw pixels. ForEachImage drives the frame helpers in order: ImageOf cuts
 * out each image with its hotspot, and the caller's function transforms it. JoinImages then puts
 * the results back together, and the original current image index is restored.
 */
#include "imaging/frame_access.h"

#include <algorithm>

namespace quillaby {

Bitmap AndMaskBitmap(const TKExIconCursor& frame)
{
    if (frame.Image().IsPng) {
        const Bitmap color = frame.ColorBitmap();
        // A PNG-decoded image has no mask, so a fresh 1-bit bitmap of the colour size stands in
        // for one.
        return Bitmap(color.Width(), color.Height(), pf1bit);
    }
    return frame.MaskBitmap();
}

Bitmap StoredArgb(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    // The frame's ARGB is packed with alpha in the top byte by FromBitmap32.
    frame.ToBitmap32(argb);
    return FromBitmap32(argb);
}

Bitmap32 VisibleArgb(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToVisibleBitmap32(argb);
    return argb;
}

Bitmap RenderedOver(const TKExIconCursor& frame, TColor key)
{
    Bitmap rendering;
    // A frame with no images yields an empty bitmap.
    if (frame.ImageCount() > 0)
        TKExIconCursor::AssignTo(frame.Image(), key, rendering);
    return rendering;
}

Bitmap KeyedByAlpha(const Bitmap32& argb, TColor key)
{
    key = RgbOnly(key);
    Bitmap out(argb.Width(), argb.Height(), pf24bit);
    out.SetTransparent(true);
    out.SetTransparentColor(key);
    for (int y = 0; y < argb.Height(); ++y)
        for (int x = 0; x < argb.Width(); ++x) {
            const Color32 c = argb.Pixel(x, y);
            // The result is a hard threshold, never a blend: alpha 127 takes the key, alpha 128
            // keeps its own colour.
            out.SetRaw(x, y, AlphaOf32(c) >= kShownFromAlpha ? ColorOf32(c) : key);
        }
    return out;
}

Bitmap32 OpaqueOver(const Bitmap32& argb, TColor background)
{
    const TColor b = RgbOnly(background);
    Bitmap32 out(argb.Width(), argb.Height());
    for (int y = 0; y < argb.Height(); ++y)
        for (int x = 0; x < argb.Width(); ++x) {
            const Color32 c = argb.Pixel(x, y);
            const int a = AlphaOf32(c);
            // Rounded blend. For alpha 128, source 255 over 0 gives (32640 + 127) / 255 = 128.
            auto mix = [a](int src, int dst) { return (src * a + dst * (255 - a) + 127) / 255; };
            out.SetPixel(
                x, y,
                Color32Of(MakeColor(mix(RedOf32(c), RedOf(b)), mix(GreenOf32(c), GreenOf(b)),
                                    mix(BlueOf32(c), BlueOf(b))),
                          255));
        }
    return out;
}

Bitmap32 ToBitmap32(const Bitmap& argb)
{
    Bitmap32 out(argb.Width(), argb.Height());
    for (int y = 0; y < argb.Height(); ++y)
        for (int x = 0; x < argb.Width(); ++x) {
            const std::uint32_t raw = argb.Raw(x, y);
            // The top byte of the raw value becomes the alpha, and the low three bytes the colour;
            // FromBitmap32 packs it back the same way.
            out.SetPixel(x, y, Color32Of(RgbOnly(raw), static_cast<int>(raw >> 24)));
        }
    return out;
}

Bitmap FromBitmap32(const Bitmap32& argb)
{
    Bitmap out(argb.Width(), argb.Height(), pf32bit);
    for (int y = 0; y < argb.Height(); ++y)
        for (int x = 0; x < argb.Width(); ++x) {
            const Color32 c = argb.Pixel(x, y);
            out.SetRaw(x, y, ColorOf32(c) | static_cast<std::uint32_t>(AlphaOf32(c)) << 24);
        }
    return out;
}

std::unique_ptr<TKExIcon> NewFrame(int width, int height, PixelFormat format)
{
    return TKExIcon::Blank(width, height, format);
}

std::unique_ptr<TKExIcon> CopyFrame(const TKExIconCursor& frame)
{
    auto copy = std::make_unique<TKExIcon>();
    // The hotspots are set separately after Assign.
    copy->Assign(frame);
    copy->HotspotX = frame.HotspotX;
    copy->HotspotY = frame.HotspotY;
    return copy;
}

std::unique_ptr<TKExIcon> ImageOf(const TKExIconCursor& frame, int index)
{
    auto copy = CopyFrame(frame);
    copy->CursorMode = frame.CursorMode;
    copy->Rate = frame.Rate;
    // A frame with one image or none is returned as the copy as it is, whatever the index.
    if (frame.ImageCount() > 1) {
        // The hotspot is read before the images are replaced, then stored on image 0.
        const Hotspot hotspot = frame.ImageHotspot(index);
        copy->ReplaceWithImage(frame.Images().at(static_cast<std::size_t>(index)));
        copy->SetImageHotspot(0, hotspot);
    }
    return copy;
}

std::unique_ptr<TKExIcon> JoinImages(std::vector<std::unique_ptr<TKExIcon>> frames)
{
    if (frames.empty())
        return nullptr;
    // The first frame is taken whole, with all its settings. Each later frame gives only its
    // current image and that image's hotspot, and is destroyed on return.
    std::unique_ptr<TKExIcon> joined = std::move(frames[0]);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const TKExIcon& image = *frames[i];
        joined->AddImage(image.Images()[static_cast<std::size_t>(image.ImageIndex())]);
        joined->SetImageHotspot(joined->ImageCount() - 1, image.ImageHotspot(image.ImageIndex()));
    }
    return joined;
}

std::unique_ptr<TKExIcon>
ForEachImage(const TKExIconCursor& frame,
             const std::function<std::unique_ptr<TKExIcon>(const TKExIcon& image)>& make)
{
    std::vector<std::unique_ptr<TKExIcon>> made;
    // max(…, 1) makes a frame with no images still call make once. made is therefore never empty,
    // and JoinImages returns a frame here.
    for (int i = 0; i < std::max(frame.ImageCount(), 1); ++i) {
        const auto one = ImageOf(frame, i);
        auto result = make(*one);
        // The result's current image takes the hotspot the cut-out image had.
        result->SetImageHotspot(result->ImageIndex(), one->ImageHotspot(0));
        made.push_back(std::move(result));
    }
    auto joined = JoinImages(std::move(made));
    joined->SetImageIndex(frame.ImageIndex());
    return joined;
}

} // namespace quillaby
