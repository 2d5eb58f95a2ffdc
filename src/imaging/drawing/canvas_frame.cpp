/*
 * Converts a frame's current image into the editor's ARGB picture and back. CanvasFromFrame reads
 * a 32-bit frame as it is shown, and any other frame as its stored colours plus a palette.
 * StoreCanvasInFrame splits the picture into a colour bitmap and a mask, and the frame rebuilds
 * its image from them. WriteHiddenColors then patches the stored colour rows under the mask,
 * because that rebuild writes no colour there.
 */
#include "imaging/drawing/canvas_frame.h"

#include "document/dib.h"

#include <unordered_map>

namespace quillaby::drawing {

CanvasImage CanvasFromFrame(const TKExIconCursor& frame)
{
    CanvasImage image;
    image.format = frame.GetPixelFormat();
    // A 32-bit frame keeps its alpha, so the picture is its visible form; other formats come back
    // as stored colours with the mask as alpha.
    if (image.format == pf32bit) {
        frame.ToVisibleBitmap32(image.pixels);
    } else {
        frame.ToBitmap32(image.pixels);
        if (IsPaletted(image.format)) {
            const std::optional<Palette> palette = frame.GetPalette();
            // An absent or empty palette falls back to the format's default, so Constrain and
            // Swatches still have entries to snap to.
            image.palette =
                palette && !palette->empty() ? *palette : DefaultPaletteOf(image.format);
        }
    }
    image.pixels.SetMode(DrawMode::Opaque);
    return image;
}

namespace {

// The frame's building operations write no colour under the mask; a pixel that inverts the
// screen needs one, so its colour (a palette index, or RGB) is written into the new image's rows.
void WriteHiddenColors(TKExIconCursor& frame, const Bitmap& color, const std::vector<bool>& hidden)
{
    // The record is copied and edited on the side; the frame sees it only through SetImage at the
    // end, so any early return leaves the frame's image as the rebuild left it.
    auto record = std::make_shared<TKExIconImage>(frame.Image());
    const std::optional<DibLayout> dib = ImageDibLayout(*record);
    // PNG images and layouts whose size differs from the colour bitmap get nothing written.
    if (!dib || record->IsPng || dib->width != color.Width() || dib->height != color.Height())
        return;
    const int bits = dib->bitCount;
    // Only 1, 4, 8 and 24 bits per pixel are patched; other bit counts keep the rebuilt rows.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return;
    std::vector<std::uint8_t>& data = record->Data.Mutable();
    const std::vector<std::uint8_t> before = data;
    for (int y = 0; y < dib->height; ++y) {
        // DIB rows are stored bottom-up, so picture row y is stored row height-1-y: with height
        // 32, y=0 is the 32nd row after colorRows.
        const std::size_t rowStart =
            dib->colorRows + dib->rowSize * static_cast<std::size_t>(dib->height - 1 - y);
        // A row past the end of the data stops the patch, and the partly edited copy is discarded,
        // not stored.
        if (rowStart + dib->rowSize > data.size())
            return;
        std::uint8_t* row = data.data() + rowStart;
        for (int x = 0; x < dib->width; ++x) {
            if (!hidden[static_cast<std::size_t>(y) * dib->width + x])
                continue;
            const std::uint32_t v = color.Raw(x, y);
            switch (bits) {
            case 1: {
                // The leftmost pixel sits in the high bit: x=10 is byte 1, mask 0x80>>2 = 0x20.
                const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
                row[x >> 3] = static_cast<std::uint8_t>((row[x >> 3] & ~bit) | ((v & 1) ? bit : 0));
                break;
            }
            case 4: {
                // Even x uses the high nibble: x=5 is byte 2, low nibble.
                const int shift = (x & 1) ? 0 : 4;
                row[x >> 1] =
                    static_cast<std::uint8_t>((row[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
                break;
            }
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            // 24-bit rows hold blue, green, red in that order.
            default:
                row[3 * x] = static_cast<std::uint8_t>(BlueOf(v));
                row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                break;
            }
        }
    }
    // The image is replaced only when some hidden pixel's bytes actually changed.
    const bool changed = data != before;
    if (changed)
        frame.SetImage(frame.ImageIndex(), std::move(record));
}

} // namespace

void StoreCanvasInFrame(const CanvasImage& image, TKExIconCursor& frame)
{
    // A 32-bit picture goes in whole with its alpha; no mask split and no hidden-colour patch is
    // needed.
    if (image.format == pf32bit) {
        frame.FromBitmap32(image.pixels);
        return;
    }
    const int w = image.Width(), h = image.Height();
    const bool paletted = IsPaletted(image.format);
    // Raw values of the frame's format: a palette index (the first of equal entries), or RGB.
    Bitmap color(w, h, paletted ? image.format : pf24bit);
    if (paletted)
        color.SetPalette(image.palette);
    std::unordered_map<TColor, std::uint32_t> indexOf;
    // Walking the palette backwards lets the first of equal entries win: for [red, blue, red], red
    // maps to 0.
    if (paletted)
        for (std::size_t i = image.palette.size(); i-- > 0;)
            indexOf[image.palette[i]] = static_cast<std::uint32_t>(i);
    // Visible pixels as colours, hidden ones black; white in the mask marks the hidden.
    Bitmap shown(w, h, pf24bit);
    Bitmap mask(w, h, pf24bit);
    std::vector<bool> hidden(static_cast<std::size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 c = image.pixels.Pixel(x, y);
            const TColor rgb = ColorOf32(c);
            // Below half alpha counts as hidden, the same threshold Constrain uses.
            const bool masked = AlphaOf32(c) < 128;
            hidden[static_cast<std::size_t>(y) * w + x] = masked;
            shown.SetRaw(x, y, masked ? clBlack : rgb);
            mask.SetRaw(x, y, masked ? clWhite : clBlack);
            if (!paletted) {
                color.SetRaw(x, y, rgb);
                continue;
            }
            const auto found = indexOf.find(rgb);
            // A colour missing from the palette gets its nearest entry's index.
            color.SetRaw(x, y,
                         found != indexOf.end()
                             ? found->second
                             : static_cast<std::uint32_t>(NearestPaletteIndex(image.palette, rgb)));
        }
    if (paletted)
        frame.FromColorMaskPalette(shown, mask, image.palette);
    else
        frame.FromColorMask(shown, mask);
    // Runs after the rebuild so the masked pixels' own colours survive; for example, the inverting
    // pixel's white lands under its white mask bit.
    WriteHiddenColors(frame, color, hidden);
}

} // namespace quillaby::drawing
