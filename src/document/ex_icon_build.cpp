// Building a frame's picture: every operation draws a colour picture and a mask at the
// current size and format and writes them as one new image record.
#include "document/ex_icon.h"

#include "document/dib.h"
#include "platform/byte_order.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstring>

namespace quillaby {
namespace {

// 1 = transparent, one byte a pixel, row by row from the top.
using MaskBits = std::vector<std::uint8_t>;

// Builds a one-byte-a-pixel mask at width by height by sampling the source nearest-neighbour.
// Target column x reads source column x * source width / width, rounded down. For a 16-pixel
// source and a 32-pixel mask, x = 5 reads column 80 / 32 = 2, so each source pixel covers two mask
// pixels. Rows are sampled the same way.
MaskBits MaskFromKey(const Bitmap& source, TColor key, int width, int height)
{
    MaskBits mask(static_cast<std::size_t>(width) * height, 0);
    // An empty source gives an all-zero mask, so nothing is hidden.
    if (source.Empty())
        return mask;
    key = RgbOnly(key);
    for (int y = 0; y < height; ++y) {
        // The 64-bit product keeps y * source height from overflowing int on large pictures before
        // the division.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * source.Height() / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x) * source.Width() / width);
            mask[static_cast<std::size_t>(y) * width + x] = source.Pixel(sx, sy) == key ? 1 : 0;
        }
    }
    return mask;
}

MaskBits MaskFromBitmap(const Bitmap& source, int width, int height)
{
    // In a mask picture the white pixels are the transparent ones; any other colour is shown.
    return MaskFromKey(source, clWhite, width, height);
}

} // namespace

// What one building operation asks of the common steps.
struct TKExIconCursor::BuildRequest
{
    int width = 0;
    int height = 0;
    PixelFormat format = pfDevice;
    // The palette the colour picture is drawn in. When it is empty, DrawColorPicture uses the
    // format's default palette.
    std::optional<Palette> givenPalette;
    // Draws into a bitmap already at the request's size and format and filled black. It may be
    // empty, which leaves the picture black.
    std::function<void(Bitmap&)> drawColor;
    // WritePixels reads it at y * width + x for every pixel, so it must hold width * height bytes.
    MaskBits mask;
    // Decides the new record's Palette. None leaves it as NewRecord made it, Given stores
    // givenPalette and CurrentReady stores currentPalette. Given and CurrentReady also mark the
    // palette ready.
    enum class PaletteAfter
    {
        None,
        Given,
        CurrentReady
    } paletteAfter = PaletteAfter::None;
    std::optional<Palette> currentPalette; // for CurrentReady
    // For cursors, copies the current image's first 4 bytes (its hotspot) into the new image;
    // otherwise those bytes stay zero.
    bool keepHotspotBytes = false;
    // Read only for 32-bit formats, and used in place of alphaFrom when both are set.
    const Bitmap32* argb = nullptr;    // 32-bit frames take every pixel's bytes from here
    const Bitmap* alphaFrom = nullptr; // every alpha byte := this picture's red

    // A request that keeps the image's size and format.
    static BuildRequest SizedLike(const TKExIconImage& image)
    {
        // Only size and format are taken from the image; palette, drawing and mask are left for
        // the caller.
        BuildRequest request;
        request.width = image.Width;
        request.height = image.Height;
        request.format = image.PixelFormat;
        return request;
    }
};

namespace {

// The picture at the new size and format as the request draws it, in the palette given (cut to
// the format's size) or the format's default one.
Bitmap DrawColorPicture(int width, int height, PixelFormat format,
                        const std::optional<Palette>& given,
                        const std::function<void(Bitmap&)>& draw)
{
    // The picture is drawn directly at the target size and format, so the drawing's own scaling
    // and colour reduction decide the pixels written.
    Bitmap color(width, height, format);
    if (IsPaletted(format)) {
        const auto colorCount = static_cast<std::size_t>(ColorCount(format));
        Palette palette = given ? *given : DefaultPaletteOf(format);
        // A palette longer than the format holds is cut to its first entries: a 256-entry palette
        // for a 16-colour format keeps entries 0 to 15.
        if (palette.size() > colorCount)
            palette.resize(colorCount);
        // An empty given palette falls back on the format's default one.
        if (palette.empty())
            palette = DefaultPaletteOf(format);
        color.SetPalette(std::move(palette));
    }
    // Anything the drawing leaves untouched stays black.
    color.Fill(clBlack);
    if (draw)
        draw(color);
    return color;
}

// Where the parts of a new image lie in its bytes.
struct NewImageLayout
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colorCount = 0;
    bool bitFields = false;
    std::size_t hotspotBytes = 0;
    std::size_t rowSize = 0;
    std::size_t maskRowSize = 0;
    // Past the hotspot bytes, the header, 12 bytes of bit-field masks for 16-bit images and 4
    // bytes per colour-table entry.
    std::size_t colorOffset = 0;
    // The colour rows come first, then height mask rows of one bit a pixel.
    std::size_t maskOffset = 0;

    NewImageLayout(int w, int h, PixelFormat format, std::size_t hotspot)
        : width(w), height(h), bitCount(BitsPerPixel(format)), colorCount(ColorCount(format)),
          bitFields(format == pf16bit), hotspotBytes(hotspot), rowSize(RowSize(w, bitCount)),
          maskRowSize(RowSize(w, 1)),
          colorOffset(hotspot + kBitmapHeaderSize + (bitFields ? 12 : 0) +
                      4 * static_cast<std::size_t>(colorCount)),
          maskOffset(colorOffset + rowSize * static_cast<std::size_t>(h))
    {
    }
    // Total image bytes from hotspot to the last mask row. Build sizes the buffer with it, so
    // every offset written here stays inside it.
    std::size_t Size() const { return maskOffset + maskRowSize * static_cast<std::size_t>(height); }
    // Rows are stored bottom first; y = 0 is the top row.
    std::uint8_t* ColorRow(std::vector<std::uint8_t>& data, int y) const
    {
        // With height 32, y = 0 is stored row 31 and y = 31 is stored row 0.
        return data.data() + colorOffset + rowSize * static_cast<std::size_t>(height - 1 - y);
    }
    std::uint8_t* MaskRow(std::vector<std::uint8_t>& data, int y) const
    {
        return data.data() + maskOffset + maskRowSize * static_cast<std::size_t>(height - 1 - y);
    }
};

// The bitmap header, the bit-field masks of a 16-bit image and the colour table.
void WriteHeader(std::vector<std::uint8_t>& data, const NewImageLayout& layout,
                 const Palette& palette)
{
    // The header follows the cursor's 4 hotspot bytes when there are any. Fields not written here,
    // the image size at offset 20 among them, stay zero from the zero-filled buffer.
    std::uint8_t* header = data.data() + layout.hotspotBytes;
    PutU32(header, kBitmapHeaderSize);
    PutU32(header + 4, static_cast<std::uint32_t>(layout.width));
    // The height field counts colour rows and mask rows together, as icon files do, so a 32-high
    // image is written as 64.
    PutU32(header + 8, static_cast<std::uint32_t>(2 * layout.height));
    PutU16(header + 12, 1);
    PutU16(header + 14, static_cast<std::uint16_t>(layout.bitCount));
    // 16-bit images use bit fields, and the three masks below give their 5-6-5 layout; every other
    // format is plain RGB.
    PutU32(header + 16, layout.bitFields ? kBiBitFields : kBiRgb);
    PutU32(header + 32, static_cast<std::uint32_t>(layout.colorCount));
    std::size_t offset = layout.hotspotBytes + kBitmapHeaderSize;
    if (layout.bitFields) {
        PutU32(data.data() + offset, 0xF800);
        PutU32(data.data() + offset + 4, 0x07E0);
        PutU32(data.data() + offset + 8, 0x001F);
        offset += 12;
    }
    // Entries beyond the palette are written black. Each entry is stored blue, green, red, with
    // its fourth byte left zero.
    for (int i = 0; i < layout.colorCount; ++i) {
        const TColor c =
            i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : clBlack;
        std::uint8_t* e = data.data() + offset + 4 * static_cast<std::size_t>(i);
        e[0] = static_cast<std::uint8_t>(BlueOf(c));
        e[1] = static_cast<std::uint8_t>(GreenOf(c));
        e[2] = static_cast<std::uint8_t>(RedOf(c));
    }
}

// Colour rows and mask rows; masked pixels carry no picture: `maskedIndex` in paletted images,
// zero or all ones in the others.
void WritePixels(std::vector<std::uint8_t>& data, const NewImageLayout& layout, const Bitmap& color,
                 const MaskBits& mask, std::uint32_t maskedIndex)
{
    const int w = layout.width;
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* row = layout.ColorRow(data, y);
        std::uint8_t* maskRow = layout.MaskRow(data, y);
        for (int x = 0; x < w; ++x) {
            const bool masked = mask[static_cast<std::size_t>(y) * w + x] != 0;
            // Mask bits go most significant first: x = 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
            // OR-ing is enough because the buffer starts zeroed.
            if (masked)
                maskRow[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            std::uint32_t v = color.Raw(x, y);
            switch (layout.bitCount) {
            case 1:
                // Hidden pixels in paletted images take maskedIndex instead of their drawn index.
                if (masked)
                    v = maskedIndex;
                // x = 10 lands in byte 1 at shift 7 - 2 = 5.
                row[x >> 3] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7)));
                break;
            case 4:
                if (masked)
                    v = maskedIndex;
                // Even x fills the high nibble and odd x the low one, so x = 3 goes to the low
                // half of byte 1.
                row[x >> 1] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(masked ? maskedIndex : v);
                break;
            case 16:
                PutU16(row + 2 * x, masked ? 0 : static_cast<std::uint16_t>(v));
                break;
            case 24:
                // Hidden 24-bit pixels keep the buffer's zeros, that is black.
                if (!masked) {
                    row[3 * x] = static_cast<std::uint8_t>(BlueOf(v));
                    row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                    row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                }
                break;
            case 32:
                // Every byte of a hidden 32-bit pixel is 0xFF, unless OverlayAlpha rewrites it
                // afterwards.
                if (masked) {
                    PutU32(row + 4 * x, 0xFFFFFFFFu);
                } else {
                    row[4 * x] = static_cast<std::uint8_t>(BlueOf(v));
                    row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                    row[4 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                    // The alpha byte is the top byte of the drawn picture's raw pixel value.
                    row[4 * x + 3] = static_cast<std::uint8_t>(v >> 24);
                }
                break;
            }
        }
    }
}

// A 32-bit image takes every pixel's bytes from `argb`, or else every alpha byte from the red of
// `alphaFrom`, each scaled to the image.
void OverlayAlpha(std::vector<std::uint8_t>& data, const NewImageLayout& layout,
                  const Bitmap32* argb, const Bitmap* alphaFrom)
{
    // With nothing to overlay, the pixels stay as WritePixels wrote them.
    if (!argb && !alphaFrom)
        return;
    const int w = layout.width, h = layout.height;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = layout.ColorRow(data, y);
        for (int x = 0; x < w; ++x) {
            // argb is used in place of alphaFrom when both are set. Its pixels are sampled
            // nearest-neighbour like the masks and replace all four bytes, hidden pixels included.
            if (argb) {
                const Color32 c = argb->Pixel(
                    static_cast<int>(static_cast<std::int64_t>(x) * argb->Width() / w),
                    static_cast<int>(static_cast<std::int64_t>(y) * argb->Height() / h));
                row[4 * x] = static_cast<std::uint8_t>(BlueOf32(c));
                row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf32(c));
                row[4 * x + 2] = static_cast<std::uint8_t>(RedOf32(c));
                row[4 * x + 3] = static_cast<std::uint8_t>(AlphaOf32(c));
            } else {
                const TColor c = alphaFrom->Pixel(
                    static_cast<int>(static_cast<std::int64_t>(x) * alphaFrom->Width() / w),
                    static_cast<int>(static_cast<std::int64_t>(y) * alphaFrom->Height() / h));
                // Only the alpha byte changes; colour and the AND mask stay as written, so a pixel
                // hidden by the mask can still get a nonzero alpha.
                row[4 * x + 3] = static_cast<std::uint8_t>(RedOf(c));
            }
        }
    }
}

} // namespace

void TKExIconCursor::Build(const BuildRequest& request)
{
    const PixelFormat p = request.format;
    // Device and custom formats are refused with an error before any record is made, so the
    // current image stays as it was.
    if (p == pfDevice || p == pfCustom)
        throw Error(texts::kPixelFormatNotValid);

    const Bitmap color =
        DrawColorPicture(request.width, request.height, p, request.givenPalette, request.drawColor);
    // The colour table is written from the picture's palette after DrawColorPicture cut or
    // replaced it, so the table matches the indices drawn.
    const Palette& palette = color.GetPalette();
    // HotspotBytes is 4 only for the cursor class, and every part of the layout is placed after
    // it.
    const NewImageLayout layout(request.width, request.height, p, HotspotBytes());

    auto record = NewRecord();
    std::vector<std::uint8_t>& data = record->Data.Mutable();
    // The zero fill is relied on: WritePixels ORs bits into place and leaves hidden 24-bit pixels
    // untouched.
    data.assign(layout.Size(), 0);
    // When keepHotspotBytes is unset, or the old data is shorter than 4 bytes, the new hotspot
    // bytes stay zero.
    if (layout.hotspotBytes && request.keepHotspotBytes) {
        const auto& old = Current()->Data;
        if (old.size() >= 4)
            std::memcpy(data.data(), old.data(), 4);
    }
    WriteHeader(data, layout, palette);
    // Hidden paletted pixels use index 0, unless a palette was given; then they use that palette's
    // entry nearest black.
    std::uint32_t maskedIndex = 0;
    if (request.givenPalette && IsPaletted(p))
        maskedIndex = static_cast<std::uint32_t>(NearestPaletteIndex(palette, clBlack));
    WritePixels(data, layout, color, request.mask, maskedIndex);
    // The overlays apply only to 32-bit images; other formats ignore argb and alphaFrom.
    if (p == pf32bit)
        OverlayAlpha(data, layout, request.argb, request.alphaFrom);

    record->IsPng = false;
    record->Width = request.width;
    record->Height = request.height;
    record->PixelFormat = p;
    switch (request.paletteAfter) {
    case BuildRequest::PaletteAfter::None:
        break;
    case BuildRequest::PaletteAfter::Given:
        record->Palette = request.givenPalette;
        record->PaletteReady = true;
        break;
    case BuildRequest::PaletteAfter::CurrentReady:
        record->Palette = request.currentPalette;
        record->PaletteReady = true;
        break;
    }
    // The record replaces the current image only at the end. The drawing above may read the
    // current image (Rerender draws the frame itself), so it must stay in place until now.
    ReplaceCurrent(std::move(record));
}

void TKExIconCursor::Rerender(int width, int height, PixelFormat code, const Palette* supplied)
{
    BuildRequest request;
    request.width = width;
    request.height = height;
    request.format = code;
    // A supplied palette wins. With none, the current image's palette is used, so a size change
    // keeps the colours.
    request.givenPalette = supplied ? std::optional<Palette>(*supplied) : GetPalette();
    // An empty supplied palette clears givenPalette, so DrawColorPicture uses the format's default
    // instead of the current palette.
    if (supplied && supplied->empty())
        request.givenPalette.reset();
    // The colour picture is the frame itself drawn at the new size and format. Capturing by
    // reference holds because Build runs before this function returns.
    request.drawColor = [&](Bitmap& c) { Draw(c, Rect{0, 0, width, height}); };
    Bitmap rendering(width, height, pf24bit);
    rendering.Fill(TransparentColor);
    Draw(rendering, Rect{0, 0, width, height});
    // Pixels still in TransparentColor after drawing over a TransparentColor background become
    // hidden. A drawn pixel of exactly that colour is hidden too.
    request.mask = MaskFromKey(rendering, TransparentColor, width, height);
    Build(request);
}

std::unique_ptr<TKExIcon> TKExIcon::Blank(int width, int height, PixelFormat format)
{
    auto frame = std::make_unique<TKExIcon>();
    const TKExIconImage& image = frame->Image();
    if (format != image.PixelFormat) {
        // An empty palette, rather than nullptr, makes Rerender drop the new frame's current
        // palette when the format has no default one.
        static const Palette none;
        const Palette& defaults = DefaultPaletteOf(format);
        frame->Rerender(width, height, format, defaults.empty() ? &none : &defaults);
    } else if (width != image.Width || height != image.Height) {
        // Same format, new size: nullptr keeps the current palette.
        frame->Rerender(width, height, format, nullptr);
    }
    return frame;
}

void TKExIconCursor::SetWidth(int width)
{
    const ImagePtr& image = Current();
    // Equal widths return without building a new record.
    if (width != image->Width)
        Rerender(width, image->Height, image->PixelFormat, nullptr);
}

void TKExIconCursor::SetHeight(int height)
{
    const ImagePtr& image = Current();
    if (height != image->Height)
        Rerender(image->Width, height, image->PixelFormat, nullptr);
}

void TKExIconCursor::SetPixelFormat(PixelFormat code)
{
    const ImagePtr& image = Current();
    if (code == image->PixelFormat)
        return;
    // The format's default palette is supplied instead of the current one, so a 16-colour palette
    // does not follow into a 256-colour format. When the default is empty, the empty palette is
    // passed so Rerender drops the current one.
    static const Palette none;
    const Palette& defaults = DefaultPaletteOf(code);
    Rerender(image->Width, image->Height, code, defaults.empty() ? &none : &defaults);
}

void TKExIconCursor::SetPalette(const Palette& palette)
{
    const ImagePtr& image = Current();
    // An empty or over-256 palette redraws nothing. A copy of the shared record gets its palette
    // cleared and marked ready, leaving its pixels as they were.
    if (palette.empty() || palette.size() > 256) {
        auto record = std::make_shared<TKExIconImage>(*image);
        record->Palette.reset();
        record->PaletteReady = true;
        ReplaceCurrent(std::move(record));
        return;
    }
    // Otherwise the format follows the palette's size, and the picture is redrawn in that palette.
    Rerender(image->Width, image->Height, PixelFormatOfPaletteSize(palette.size(), pfCustom),
             &palette);
}

TKExIconCursor::BuildRequest TKExIconCursor::RequestFromBitmap(const Bitmap& color, MaskBits mask,
                                                               std::optional<Palette> palette,
                                                               bool paletteKept) const
{
    const ImagePtr& image = Current();
    BuildRequest request = BuildRequest::SizedLike(*image);
    // With no palette given, the current image's palette is drawn in.
    request.givenPalette = palette ? std::move(palette) : GetPalette();
    if (paletteKept)
        request.paletteAfter = BuildRequest::PaletteAfter::Given;
    // color is captured by reference, so the request must go to Build while the caller's bitmap
    // still lives, as every caller here does.
    request.drawColor = [&color](Bitmap& c) {
        StretchDraw(c, Rect{0, 0, c.Width(), c.Height()}, color);
    };
    request.mask = std::move(mask);
    return request;
}

TKExIconCursor::BuildRequest TKExIconCursor::RequestFromFrame(const TKExIconCursor& source,
                                                              std::optional<Palette> palette) const
{
    const ImagePtr& image = Current();
    const int w = image->Width, h = image->Height;
    BuildRequest request = BuildRequest::SizedLike(*image);
    // The palette is stored on the new record only when one was given; otherwise the record's
    // palette is left as NewRecord made it.
    request.paletteAfter =
        palette ? BuildRequest::PaletteAfter::Given : BuildRequest::PaletteAfter::None;
    request.givenPalette = palette ? std::move(palette) : GetPalette();
    request.drawColor = [&source, w, h](Bitmap& c) { source.Draw(c, Rect{0, 0, w, h}); };
    // The mask is the source rendered over its key colour at the new size, so colour and mask
    // are scaled alike.
    Bitmap rendering(w, h, pf24bit);
    rendering.Fill(source.TransparentColor);
    source.Draw(rendering, Rect{0, 0, w, h});
    request.mask = MaskFromKey(rendering, source.TransparentColor, w, h);
    return request;
}

void TKExIconCursor::FromGraphic(const Bitmap& source)
{
    const ImagePtr& image = Current();
    // The mask uses the source's own transparent colour, sampled at the current size.
    Build(RequestFromBitmap(
        source, MaskFromKey(source, source.TransparentColor(), image->Width, image->Height),
        std::nullopt, false));
}

void TKExIconCursor::FromOtherGraphic(const Bitmap& rendered)
{
    const ImagePtr& image = Current();
    // The current size and format are kept; the rendered picture is stretched into them.
    Build(RequestFromBitmap(rendered, MaskFromKey(rendered, clBlack, image->Width, image->Height),
                            std::nullopt, false));
}

void TKExIconCursor::FromGraphic(const TKExIconCursor& source)
{
    Build(RequestFromFrame(source, std::nullopt));
}

void TKExIconCursor::FromGraphicWithPalette(const Bitmap& source, const Palette& palette)
{
    const ImagePtr& image = Current();
    Build(RequestFromBitmap(
        source, MaskFromKey(source, source.TransparentColor(), image->Width, image->Height),
        palette, true));
}

void TKExIconCursor::FromGraphicWithPalette(const TKExIconCursor& source, const Palette& palette)
{
    Build(RequestFromFrame(source, palette));
}

void TKExIconCursor::FromBitmapWithPalette(const Bitmap& source, const Palette& palette)
{
    const ImagePtr& image = Current();
    const TColor key = source.TransparentColor();
    // The transparent colour must not bleed into the picture through the nearest-colour search.
    Bitmap copy(source.Width(), source.Height(), pf24bit);
    // Key-coloured pixels become black in the copy, and every other pixel keeps its colour.
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const TColor c = source.Pixel(x, y);
            copy.SetPixel(x, y, c == key ? clBlack : c);
        }
    // The mask is taken from the unaltered source, because the copy no longer holds the key
    // colour.
    Build(RequestFromBitmap(copy, MaskFromKey(source, key, image->Width, image->Height), palette,
                            true));
}

void TKExIconCursor::FromColorMask(const Bitmap& color, const Bitmap& mask)
{
    const ImagePtr& image = Current();
    // White pixels of the mask bitmap hide the matching pixels, sampled to the current size.
    Build(RequestFromBitmap(color, MaskFromBitmap(mask, image->Width, image->Height), std::nullopt,
                            false));
}

void TKExIconCursor::FromColorMaskPalette(const Bitmap& color, const Bitmap& mask,
                                          const Palette& palette)
{
    const ImagePtr& image = Current();
    Build(
        RequestFromBitmap(color, MaskFromBitmap(mask, image->Width, image->Height), palette, true));
}

void TKExIconCursor::FromBitmap32(const Bitmap32& source, const Bitmap* mask)
{
    const ImagePtr& image = Current();
    const int w = image->Width, h = image->Height;
    // The colours are flattened to 24 bits; that picture is what non-32-bit formats get through
    // StretchDraw.
    Bitmap color(source.Width(), source.Height(), pf24bit);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            color.SetRaw(x, y, ColorOf32(source.Pixel(x, y)));
    BuildRequest request = BuildRequest::SizedLike(*image);
    request.givenPalette = GetPalette();
    // The current palette is both drawn in and kept on the new record, marked ready.
    request.paletteAfter = BuildRequest::PaletteAfter::CurrentReady;
    request.currentPalette = request.givenPalette;
    request.drawColor = [&](Bitmap& c) { StretchDraw(c, Rect{0, 0, w, h}, color); };
    if (mask) {
        request.mask = MaskFromBitmap(*mask, w, h);
    } else {
        request.mask.assign(static_cast<std::size_t>(w) * h, 0);
        // Without a mask bitmap, pixels with alpha 0 or 1 are hidden: alpha 1 hides, alpha 2
        // shows.
        if (!source.Empty())
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color32 c = source.Pixel(
                        static_cast<int>(static_cast<std::int64_t>(x) * source.Width() / w),
                        static_cast<int>(static_cast<std::int64_t>(y) * source.Height() / h));
                    request.mask[static_cast<std::size_t>(y) * w + x] = AlphaOf32(c) <= 1 ? 1 : 0;
                }
    }
    // For 32-bit formats, OverlayAlpha then copies the source's bytes, alpha included, over what
    // was drawn.
    if (!source.Empty())
        request.argb = &source;
    Build(request);
}

void TKExIconCursor::FromColorAlpha(const Bitmap& color, const Bitmap& alpha)
{
    const ImagePtr& image = Current();
    const int w = image->Width, h = image->Height;
    BuildRequest request = BuildRequest::SizedLike(*image);
    // Unlike the other building operations, this one keeps the cursor's hotspot bytes through the
    // rebuild.
    request.keepHotspotBytes = true;
    request.drawColor = [&](Bitmap& c) {
        StretchDraw(c, Rect{0, 0, w, h}, color);
        // Every drawn 32-bit pixel gets alpha 255, so without an alpha picture the image is fully
        // opaque.
        if (c.Format() == pf32bit)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    c.SetAlpha(x, y, 255);
    };
    // No palette is given, so paletted formats draw in their default palette, and the record's
    // palette is left as NewRecord made it.
    request.mask = MaskFromKey(color, color.TransparentColor(), w, h);
    // An empty alpha picture leaves the alpha bytes at the 255 set above.
    if (!alpha.Empty())
        request.alphaFrom = &alpha;
    Build(request);
}

} // namespace quillaby
