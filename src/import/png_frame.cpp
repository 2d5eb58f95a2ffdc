#include "import/png_frame.h"

#include "imaging/median_cut.h"

namespace quillaby {
namespace {

struct KeyedPicture
{
    Bitmap color; // 24-bit
    Bitmap mask;  // white where transparent
    bool anyOpaque = false;
    TColor firstOpaque = clBlack;
};

// The PNG drawn over the key, so fully transparent pixels take the key exactly.
KeyedPicture FlattenOver(const Bitmap32& picture, TColor key)
{
    KeyedPicture out{Bitmap(picture.Width(), picture.Height(), pf24bit),
                     Bitmap(picture.Width(), picture.Height(), pf24bit)};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Color32 c = picture.Pixel(x, y);
            const int a = AlphaOf32(c);
            auto mix = [a](int dc, int bc) { return dc + ((255 - a) * (bc - dc)) / 255; };
            const TColor flat =
                MakeColor(mix(RedOf32(c), RedOf(key)), mix(GreenOf32(c), GreenOf(key)),
                          mix(BlueOf32(c), BlueOf(key)));
            out.color.SetRaw(x, y, flat);
            const bool clear = flat == key;
            out.mask.SetRaw(x, y, clear ? clWhite : clBlack);
            if (!clear && !out.anyOpaque) {
                out.anyOpaque = true;
                out.firstOpaque = flat;
            }
        }
    return out;
}

} // namespace

void FrameFromPng(TKExIconCursor& frame, const PngPicture& png)
{
    const PixelFormat format = frame.GetPixelFormat();
    if (format == pf32bit) {
        // Pixels of alpha 0 or 1 are masked; every pixel keeps its colour and alpha.
        frame.FromBitmap32(png.pixels);
        return;
    }
    const TColor key = RgbOnly(frame.TransparentColor);
    KeyedPicture keyed = FlattenOver(png.pixels, key);
    const int bits = BitsPerPixel(format);
    if (bits >= 24) {
        frame.FromColorMask(keyed.color, keyed.mask);
        return;
    }
    // Masked pixels show nothing, so the key must not take one of the few palette entries:
    // they enter the reduction as a colour the picture has anyway.
    if (keyed.anyOpaque)
        for (int y = 0; y < keyed.color.Height(); ++y)
            for (int x = 0; x < keyed.color.Width(); ++x)
                if (keyed.mask.Raw(x, y) == clWhite)
                    keyed.color.SetRaw(x, y, keyed.firstOpaque);
    // A frame written by a disassembly holds no more colours than its format: it gets them back.
    const Bitmap reduced = ReduceBitmapColorsExactly(keyed.color, bits == 0 ? 8 : bits);
    frame.FromColorMaskPalette(reduced, keyed.mask, reduced.GetPalette());
}

} // namespace quillaby
