#pragma once

#include "platform/bitmap32.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

#include <vector>

namespace quillaby::drawing {

struct Point
{
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Pixels hidden by the mask of a picture without alpha keep alpha 0 and the colour they combine
// with the screen: black leaves the screen as it is, white inverts it.
inline constexpr Color32 kTransparentPixel = 0x00000000;
inline constexpr Color32 kInvertPixel = 0x00FFFFFF;

// The picture the pixel editor draws on: a frame's picture at one size, as ARGB, with the
// frame's format and palette, which say what may be drawn on it. Every pixel of a picture
// without alpha is either opaque or one of the two masked pixels above (a file may hold other
// masked colours; they are kept until drawn over).
struct CanvasImage
{
    PixelFormat format = pf32bit;
    Palette palette; // the paletted formats' colours
    Bitmap32 pixels;

    int Width() const { return pixels.Width(); }
    int Height() const { return pixels.Height(); }
    bool Contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < Width() && p.y < Height(); }
    friend bool operator==(const CanvasImage& a, const CanvasImage& b)
    {
        return a.format == b.format && a.palette == b.palette && a.Width() == b.Width() &&
               a.Height() == b.Height() && a.pixels.Pixels() == b.pixels.Pixels();
    }
};

// A blank picture: transparent, with the format's default palette when it has one.
CanvasImage BlankCanvas(int width, int height, PixelFormat format);

bool HasAlpha(const CanvasImage& image);
// Whether a pixel may invert the screen: formats without alpha, when the palette (if any)
// holds white for the pixel to combine with.
bool HasInvertPixel(const CanvasImage& image);
// What the eraser leaves: a transparent pixel, which formats without alpha show as the key
// colour through their mask.
Color32 EraseColor(const CanvasImage& image);

// The nearest colour the picture can hold: any colour with alpha at 32 bits; otherwise an
// opaque colour (of the palette, for the paletted formats), or a masked pixel for a colour more
// than half transparent (the inverting one only when asked for exactly and available).
Color32 Constrain(const CanvasImage& image, Color32 color);
bool Allows(const CanvasImage& image, Color32 color);

// The colours offered as swatches: the palette's for the paletted formats, then the
// transparent pixel and, where there is one, the inverting pixel.
std::vector<Color32> Swatches(const CanvasImage& image);

// Every pixel through Constrain.
Bitmap32 ConstrainPicture(const CanvasImage& image, const Bitmap32& picture);

} // namespace quillaby::drawing
