/*
 * Resizes icon and cursor frames, and every frame of an animated document, to a target size while
 * keeping each frame's pixel format. ResizeFrame turns the Resize tab's choices into a size, and
 * ResizeFrameTo copies a frame already that size or sends it to a 32-bit path or a flat path. The
 * 32-bit path moves or resamples colour, alpha and mask separately. The flat path places the
 * picture over its key colour, and a paletted format then reduces the colours again, dithering the
 * mask first when the key shows. ChangeDocumentSize scales each frame relative to one reference
 * size through ScaledSize.
 */
#include "imaging/frame_resize.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"

#include <algorithm>
#include <vector>

namespace quillaby {
namespace {

// A 24-bit canvas of one colour, used as the background that a picture or mask is placed onto.
Bitmap Filled(int width, int height, TColor color)
{
    Bitmap b(width, height, pf24bit);
    b.Fill(color);
    return b;
}

// Only exact white stays hidden, so any grey left by resampling at a mask's edge becomes shown.
Bitmap WhiteWhereWhite(const Bitmap& grey)
{
    Bitmap mask(grey.Width(), grey.Height(), pf24bit);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x)
            mask.SetRaw(x, y, grey.Pixel(x, y) == clWhite ? clWhite : clBlack);
    return mask;
}

// A 32-bit frame keeps each pixel's colour, alpha and mask bit: centring and cropping move them
// unchanged, and stretching resamples colour and alpha and keeps hidden only what lies wholly
// inside the hidden area. No pixel is hidden for sharing a colour with some corner.
std::unique_ptr<TKExIcon> Resize32(const TKExIconCursor& frame, int width, int height,
                                   ResizeOption option)
{
    Bitmap argb(width, height, pf32bit);
    Bitmap mask;
    if (option == ResizeOption::Stretch) {
        Bitmap color(width, height, pf24bit), alpha(width, height, pf24bit);
        Bitmap grey(width, height, pf24bit);
        FilteredRescale(frame.FlatBitmap(), color, MitchellKernel());
        FilteredRescale(frame.AlphaBitmap(), alpha, MitchellKernel());
        FilteredRescale(AndMaskBitmap(frame), grey, MitchellKernel());
        // The rescaled alpha picture is grey, so its red channel is the alpha, and it goes into
        // the top byte over the rescaled colour.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb.SetRaw(x, y,
                            color.Raw(x, y) | static_cast<std::uint32_t>(RedOf(alpha.Raw(x, y)))
                                                  << 24);
        mask = WhiteWhereWhite(grey);
    } else {
        const Bitmap stored = StoredArgb(frame);
        // What the picture does not cover takes the bottom-right pixel's colour and alpha,
        // hidden.
        if (!stored.Empty())
            std::fill(argb.Pixels().begin(), argb.Pixels().end(),
                      stored.Raw(stored.Width() - 1, stored.Height() - 1));
        PlacePicture(stored, argb, option, MitchellKernel());
        // The mask starts all white, so any area the placed mask does not cover stays hidden.
        mask = Filled(width, height, clWhite);
        PlacePicture(AndMaskBitmap(frame), mask, option, MitchellKernel());
    }
    auto result = NewFrame(width, height, pf32bit);
    result->TransparentColor = frame.TransparentColor;
    result->FromBitmap32(ToBitmap32(argb), &mask);
    return result;
}

std::unique_ptr<TKExIcon> ResizeFlat(const TKExIconCursor& frame, int width, int height,
                                     ResizeOption option)
{
    // The key is taken without an alpha byte, and the check runs on the frame before placement,
    // because the key-filled margins of `color` would always contain it.
    const TColor key = RgbOnly(frame.TransparentColor);
    const PixelFormat format = frame.GetPixelFormat();
    Bitmap rendering;
    frame.AssignTo(rendering);
    const bool hasTransparency = BitmapHasColor(rendering, key);

    Bitmap color = Filled(width, height, key);
    Bitmap mask = Filled(width, height, clWhite);
    PlacePicture(rendering, color, option, MitchellKernel());
    PlacePicture(AndMaskBitmap(frame), mask, option, MitchellKernel());

    auto result = NewFrame(width, height, format);
    result->TransparentColor = key;
    if (!IsPaletted(format)) {
        // The key colour alone says what is transparent; the rescaled mask is not needed.
        color.SetTransparent(true);
        color.SetTransparentColor(key);
        result->Assign(color);
        return result;
    }
    // No pixel shows the key, so the whole placed picture, margins included, chooses the palette.
    if (!hasTransparency) {
        Bitmap reduced = ReduceBitmapColors(color, BitsPerPixel(format));
        reduced.SetTransparent(true);
        reduced.SetTransparentColor(key);
        result->FromBitmapWithPalette(reduced, reduced.GetPalette());
        return result;
    }
    // Only the shown pixels choose the palette, so the key does not tint the picture.
    const Bitmap blackWhite = FloydSteinbergBlackWhite(mask);
    Bitmap reduced = ReduceBitmapColors(color, BitsPerPixel(format), blackWhite);
    reduced.SetTransparent(true);
    reduced.SetTransparentColor(key);
    // The dithered mask, not the grey rescaled one, becomes the frame's mask, so it agrees with
    // the pixels that chose the palette.
    result->FromColorMaskPalette(reduced, blackWhite, reduced.GetPalette());
    return result;
}

} // namespace

int FrameSizeOptions::TargetWidth() const
{
    switch (size) {
    case FrameSizeChoice::Size16x16:
        return 16;
    case FrameSizeChoice::Size48x48:
        return 48;
    case FrameSizeChoice::Custom:
        // A square custom size takes the clamped height for both sides; unticked, a width of 300
        // becomes 255 and 0 becomes 1.
        return squareFormat ? TargetHeight() : std::clamp(customWidth, 1, 255);
    default:
        return 32;
    }
}

int FrameSizeOptions::TargetHeight() const
{
    switch (size) {
    case FrameSizeChoice::Size16x16:
        return 16;
    case FrameSizeChoice::Size48x48:
        return 48;
    case FrameSizeChoice::Custom:
        return std::clamp(customHeight, 1, 255);
    default:
        return 32;
    }
}

Bitmap FloydSteinbergBlackWhite(const Bitmap& grey)
{
    const int w = grey.Width(), h = grey.Height();
    // Two rows of pending values, with a spare column on each side for the spread.
    std::vector<int> current(static_cast<std::size_t>(w) + 2),
        next(static_cast<std::size_t>(w) + 2);
    // Grey is read from the red channel and stored times 16, so a grey of 100 starts as 1600.
    for (int x = 0; x < w; ++x)
        current[static_cast<std::size_t>(x) + 1] = RedOf(grey.Pixel(x, 0)) * 16;
    Bitmap out(w, h, pf24bit);
    for (int y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), 0);
        // The last row has no next row; its `next` stays zero and whatever is spread into it is
        // dropped.
        if (y + 1 < h)
            for (int x = 0; x < w; ++x)
                next[static_cast<std::size_t>(x) + 1] = RedOf(grey.Pixel(x, y + 1)) * 16;
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(x) + 1;
            // Values are kept in sixteenths so the spread is exact.
            const int value = current[i];
            const bool white = value >= 128 * 16;
            out.SetRaw(x, y, white ? clWhite : clBlack);
            // A value of 1600 is below 2048, so it turns black with an error of 100; integer
            // division drops any remaining sixteenths.
            const int error = (value - (white ? 255 * 16 : 0)) / 16;
            // Multiplying a whole-unit error by 7, 3, 5 and 1 adds 7/16, 3/16, 5/16 and 1/16 of it
            // in sixteenths; at the edges the spread lands in the spare columns, which are never
            // read.
            current[i + 1] += error * 7;
            next[i - 1] += error * 3;
            next[i] += error * 5;
            next[i + 1] += error;
        }
        std::swap(current, next);
    }
    return out;
}

std::unique_ptr<TKExIcon> ResizeFrame(const TKExIconCursor& frame, const FrameSizeOptions& options)
{
    return ResizeFrameTo(frame, {options.TargetWidth(), options.TargetHeight()}, options.option);
}

std::unique_ptr<TKExIcon> ResizeFrameTo(const TKExIconCursor& frame, ImageSize size,
                                        ResizeOption option)
{
    // An unchanged size skips every resampling path and returns a copy.
    if (frame.Image().Width == size.width && frame.Image().Height == size.height)
        return CopyFrame(frame);
    if (frame.GetPixelFormat() == pf32bit)
        return Resize32(frame, size.width, size.height, option);
    return ResizeFlat(frame, size.width, size.height, option);
}

ImageSize ScaledSize(ImageSize image, ImageSize reference, ImageSize asked)
{
    // An image of the reference size takes the asked size exactly; with no usable reference every
    // other image keeps its own size.
    if (image == reference || reference.width <= 0 || reference.height <= 0)
        return image == reference ? asked : image;
    const auto scale = [](int side, int from, int to) {
        // Rounding is side*to/from, halves up: 3 with a 2-to-1 change is (6+2)/4 = 2.
        const long long scaled = (2LL * side * to + from) / (2LL * from);
        return static_cast<int>(std::clamp<long long>(scaled, 1, 256));
    };
    return {scale(image.width, reference.width, asked.width),
            scale(image.height, reference.height, asked.height)};
}

std::unique_ptr<TKAniCur> ChangeDocumentSize(const TKAniCur& document,
                                             const DocumentProperties& properties,
                                             const FrameSizeOptions& options, TColor key,
                                             const ProgressFn& progress,
                                             std::optional<ImageSize> reference)
{
    const ImageSize asked{options.TargetWidth(), options.TargetHeight()};
    if (!reference) {
        const std::vector<ImageSize> sizes = document.Sizes();
        // An empty size list makes the asked size the reference.
        reference = sizes.empty() ? asked : sizes.front();
    }
    return RebuildDocument(
        document, properties, key,
        [&](int, std::unique_ptr<TKExIcon> frame) {
            const ImageSize size{frame->GetWidth(), frame->GetHeight()};
            return ResizeFrameTo(*frame, ScaledSize(size, *reference, asked), options.option);
        },
        progress);
}

} // namespace quillaby
