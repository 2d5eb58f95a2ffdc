#include "imaging/drawing/canvas_frame.h"

#include <unordered_map>

namespace quillaby::drawing {

CanvasImage CanvasFromFrame(const TKExIconCursor& frame)
{
    CanvasImage image;
    image.format = frame.GetPixelFormat();
    if (image.format == pf32bit) {
        frame.ToVisibleBitmap32(image.pixels);
    } else {
        frame.ToBitmap32(image.pixels);
        if (IsPaletted(image.format)) {
            const std::optional<Palette> palette = frame.GetPalette();
            image.palette =
                palette && !palette->empty() ? *palette : DefaultPaletteOf(image.format);
        }
    }
    image.pixels.SetMode(DrawMode::Opaque);
    return image;
}

void StoreCanvasInFrame(const CanvasImage& image, TKExIconCursor& frame)
{
    if (image.format == pf32bit) {
        frame.FromBitmap32(image.pixels);
        return;
    }
    const int w = image.Width(), h = image.Height();
    const bool paletted = IsPaletted(image.format);
    Bitmap color(w, h, paletted ? image.format : pf24bit);
    if (paletted)
        color.SetPalette(image.palette);
    std::unordered_map<TColor, std::uint32_t> indexOf;
    if (paletted)
        for (std::size_t i = image.palette.size(); i-- > 0;)
            indexOf[image.palette[i]] = static_cast<std::uint32_t>(i); // the first index wins
    std::vector<std::uint8_t> hidden(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 c = image.pixels.Pixel(x, y);
            const TColor rgb = ColorOf32(c);
            hidden[static_cast<std::size_t>(y) * w + x] = AlphaOf32(c) < 128 ? 1 : 0;
            if (!paletted) {
                color.SetRaw(x, y, rgb);
                continue;
            }
            const auto found = indexOf.find(rgb);
            color.SetRaw(x, y,
                         found != indexOf.end()
                             ? found->second
                             : static_cast<std::uint32_t>(NearestPaletteIndex(image.palette, rgb)));
        }
    frame.FromExactPixels(color, hidden);
}

} // namespace quillaby::drawing
