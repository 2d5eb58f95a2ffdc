/*
 * Rules for what a picture may hold given its format. At 32 bits any ARGB colour is allowed; other
 * formats take only opaque colours, snapped to the palette when paletted, or one of the two masked
 * pixels. Constrain applies these rules; Allows, Swatches and ConstrainPicture build on it.
 */
#include "imaging/drawing/canvas_image.h"

#include <algorithm>

namespace quillaby::drawing {

CanvasImage BlankCanvas(int width, int height, PixelFormat format)
{
    CanvasImage image;
    image.format = format;
    image.palette = DefaultPaletteOf(format);
    image.pixels = Bitmap32(width, height, kTransparentPixel);
    return image;
}

bool HasAlpha(const CanvasImage& image)
{
    return image.format == pf32bit;
}

bool HasInvertPixel(const CanvasImage& image)
{
    if (HasAlpha(image))
        return false;
    // Without a palette white is always reachable as RGB, so the inverting pixel is available.
    if (!IsPaletted(image.format))
        return true;
    return std::find(image.palette.begin(), image.palette.end(), clWhite) != image.palette.end();
}

Color32 EraseColor(const CanvasImage&)
{
    return kTransparentPixel;
}

Color32 Constrain(const CanvasImage& image, Color32 color)
{
    if (HasAlpha(image))
        return color;
    // Only the exact inverting value survives; any other mostly transparent colour, e.g.
    // 0x00FF0000, falls through to the transparent pixel.
    if (color == kInvertPixel && HasInvertPixel(image))
        return kInvertPixel;
    if (AlphaOf32(color) < 128)
        return kTransparentPixel;
    TColor rgb = ColorOf32(color);
    // With an empty palette the opaque colour is kept as it is.
    if (IsPaletted(image.format) && !image.palette.empty())
        rgb = image.palette[static_cast<std::size_t>(NearestPaletteIndex(image.palette, rgb))];
    return Color32Of(rgb, 255);
}

bool Allows(const CanvasImage& image, Color32 color)
{
    return Constrain(image, color) == color;
}

std::vector<Color32> Swatches(const CanvasImage& image)
{
    std::vector<Color32> swatches;
    if (IsPaletted(image.format))
        for (const TColor c : image.palette)
            swatches.push_back(Color32Of(c, 255));
    swatches.push_back(kTransparentPixel);
    if (HasInvertPixel(image))
        swatches.push_back(kInvertPixel);
    return swatches;
}

Bitmap32 ConstrainPicture(const CanvasImage& image, const Bitmap32& picture)
{
    Bitmap32 out = picture;
    for (Color32& c : out.Pixels())
        c = Constrain(image, c);
    return out;
}

} // namespace quillaby::drawing
