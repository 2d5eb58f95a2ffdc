#include "document/ex_icon.h"

#include "document/dib.h"
#include "platform/byte_order.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstring>

namespace quillaby {
namespace {

std::optional<DibLayout> LayoutOf(const TKExIconImage& image)
{
    if (image.Data.empty())
        return std::nullopt;
    return ParseDib(image.Data, image.IsIcon ? 0 : 4, !image.IsPng);
}

// 1 = transparent, one byte a pixel, row by row from the top.
using MaskBits = std::vector<std::uint8_t>;

MaskBits MaskFromKey(const Bitmap& source, TColor key, int width, int height)
{
    MaskBits mask(static_cast<std::size_t>(width) * height, 0);
    if (source.Empty())
        return mask;
    key = RgbOnly(key);
    for (int y = 0; y < height; ++y) {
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
    return MaskFromKey(source, clWhite, width, height);
}

Bitmap GreyPalette8()
{
    Bitmap b(0, 0, pf8bit);
    Palette greys(256);
    for (int i = 0; i < 256; ++i)
        greys[static_cast<std::size_t>(i)] = MakeColor(i, i, i);
    b.SetPalette(std::move(greys));
    return b;
}

} // namespace

// What one building operation asks of the common steps.
struct TKExIconCursor::BuildRequest
{
    int width = 0;
    int height = 0;
    PixelFormat format = pfDevice;
    std::optional<Palette> givenPalette;
    std::function<void(Bitmap&)> drawColor;
    MaskBits mask;
    enum class PaletteAfter
    {
        None,
        Given,
        CurrentReady
    } paletteAfter = PaletteAfter::None;
    std::optional<Palette> currentPalette; // for CurrentReady
    bool keepHotspotBytes = false;
    const Bitmap32* argb = nullptr;    // 32-bit frames take every pixel's bytes from here
    const Bitmap* alphaFrom = nullptr; // every alpha byte := this picture's red
};

TKExIconCursor::TKExIconCursor(bool isIcon) : m_isIcon(isIcon)
{
    auto record = std::make_shared<TKExIconImage>();
    record->IsIcon = isIcon;
    m_images.push_back(std::move(record));
}

TKExIcon::TKExIcon() : TKExIconCursor(true)
{
    auto& image = *MutableImages()[0];
    image.Width = 32;
    image.Height = 32;
    image.PixelFormat = pf4bit;
}

TKExCursor::TKExCursor() : TKExIconCursor(false)
{
    auto& image = *MutableImages()[0];
    image.Width = 32;
    image.Height = 32;
    image.PixelFormat = pf1bit;
}

const ImagePtr& TKExIconCursor::Current() const
{
    if (m_imageIndex < 0 || m_imageIndex >= ImageCount())
        throw RangeError();
    return m_images[static_cast<std::size_t>(m_imageIndex)];
}

ImagePtr TKExIconCursor::NewRecord() const
{
    auto record = std::make_shared<TKExIconImage>();
    record->IsIcon = m_isIcon;
    return record;
}

void TKExIconCursor::ReplaceCurrent(ImagePtr record)
{
    Current(); // range check
    m_images[static_cast<std::size_t>(m_imageIndex)] = std::move(record);
    Changed();
}

void TKExIconCursor::Changed()
{
    if (OnChange)
        OnChange();
}

void TKExIconCursor::SetImageIndex(int index)
{
    if (index != m_imageIndex) {
        m_imageIndex = index;
        Changed();
    }
}

void TKExIconCursor::ClearImages()
{
    m_images.clear();
}

void TKExIconCursor::ReplaceWithImage(ImagePtr record)
{
    m_images.assign(1, std::move(record));
    m_imageIndex = 0;
    Changed();
}

int TKExIconCursor::GetWidth()
{
    if (m_images.empty())
        return 32;
    if (m_imageIndex < 0 || m_imageIndex >= ImageCount())
        m_imageIndex = ImageCount() - 1;
    return m_images[static_cast<std::size_t>(m_imageIndex)]->Width;
}

int TKExIconCursor::GetHeight() const
{
    return Current()->Height;
}

PixelFormat TKExIconCursor::GetPixelFormat() const
{
    return Current()->PixelFormat;
}

bool TKExIconCursor::GetEmpty() const
{
    return Current()->Data.empty();
}

void TKExIconCursor::PaletteNeeded() const
{
    TKExIconImage& image = *Current();
    if (image.PaletteReady || image.Data.empty() || image.PixelFormat > pf8bit)
        return;
    const auto dib = LayoutOf(image);
    if (!image.IsPng && image.PixelFormat >= pf1bit) {
        if (dib) {
            Palette table = ColorTable(image.Data, *dib);
            image.Palette = table.size() == 1 ? BlackWhitePalette() : std::move(table);
        }
    } else if (dib) {
        std::vector<TColor> colors;
        colors.reserve(static_cast<std::size_t>(dib->width) * dib->height);
        for (int y = 0; y < dib->height; ++y)
            for (int x = 0; x < dib->width; ++x)
                colors.push_back(DibPixelColor(image.Data, *dib, {}, x, y));
        std::vector<TColor> distinct = SortedDistinctColors(std::move(colors));
        if (distinct.size() <= 16) {
            image.Palette = StandardPalette16();
        } else {
            distinct.resize(std::min<std::size_t>(
                distinct.size(), static_cast<std::size_t>(ColorCount(image.PixelFormat))));
            image.Palette = std::move(distinct);
        }
    }
    image.PaletteReady = true;
}

std::optional<Palette> TKExIconCursor::GetPalette() const
{
    PaletteNeeded();
    return Current()->Palette;
}

// --- building ---------------------------------------------------------------------------------

namespace {

// The picture at the new size and format as the request draws it, in the palette given (cut to
// the format's size) or the format's default one.
Bitmap DrawColorPicture(int width, int height, PixelFormat format,
                        const std::optional<Palette>& given,
                        const std::function<void(Bitmap&)>& draw)
{
    Bitmap color(width, height, format);
    if (IsPaletted(format)) {
        const auto colorCount = static_cast<std::size_t>(ColorCount(format));
        Palette palette = given ? *given : DefaultPaletteOf(format);
        if (palette.size() > colorCount)
            palette.resize(colorCount);
        if (palette.empty())
            palette = DefaultPaletteOf(format);
        color.SetPalette(std::move(palette));
    }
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
    std::size_t colorOffset = 0;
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
    std::size_t Size() const { return maskOffset + maskRowSize * static_cast<std::size_t>(height); }
    // Rows are stored bottom first; y = 0 is the top row.
    std::uint8_t* ColorRow(std::vector<std::uint8_t>& data, int y) const
    {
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
    std::uint8_t* header = data.data() + layout.hotspotBytes;
    PutU32(header, kBitmapHeaderSize);
    PutU32(header + 4, static_cast<std::uint32_t>(layout.width));
    PutU32(header + 8, static_cast<std::uint32_t>(2 * layout.height));
    PutU16(header + 12, 1);
    PutU16(header + 14, static_cast<std::uint16_t>(layout.bitCount));
    PutU32(header + 16, layout.bitFields ? kBiBitFields : kBiRgb);
    PutU32(header + 32, static_cast<std::uint32_t>(layout.colorCount));
    std::size_t offset = layout.hotspotBytes + kBitmapHeaderSize;
    if (layout.bitFields) {
        PutU32(data.data() + offset, 0xF800);
        PutU32(data.data() + offset + 4, 0x07E0);
        PutU32(data.data() + offset + 8, 0x001F);
        offset += 12;
    }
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
            if (masked)
                maskRow[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            std::uint32_t v = color.Raw(x, y);
            switch (layout.bitCount) {
            case 1:
                if (masked)
                    v = maskedIndex;
                row[x >> 3] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7)));
                break;
            case 4:
                if (masked)
                    v = maskedIndex;
                row[x >> 1] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(masked ? maskedIndex : v);
                break;
            case 16:
                PutU16(row + 2 * x, masked ? 0 : static_cast<std::uint16_t>(v));
                break;
            case 24:
                if (!masked) {
                    row[3 * x] = static_cast<std::uint8_t>(BlueOf(v));
                    row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                    row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
                }
                break;
            case 32:
                if (masked) {
                    PutU32(row + 4 * x, 0xFFFFFFFFu);
                } else {
                    row[4 * x] = static_cast<std::uint8_t>(BlueOf(v));
                    row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf(v));
                    row[4 * x + 2] = static_cast<std::uint8_t>(RedOf(v));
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
    if (!argb && !alphaFrom)
        return;
    const int w = layout.width, h = layout.height;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = layout.ColorRow(data, y);
        for (int x = 0; x < w; ++x) {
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
                row[4 * x + 3] = static_cast<std::uint8_t>(RedOf(c));
            }
        }
    }
}

} // namespace

void TKExIconCursor::Build(const BuildRequest& request)
{
    const PixelFormat p = request.format;
    if (p == pfDevice || p == pfCustom)
        throw Error(texts::kPixelFormatNotValid);

    const Bitmap color =
        DrawColorPicture(request.width, request.height, p, request.givenPalette, request.drawColor);
    const Palette& palette = color.GetPalette();
    const NewImageLayout layout(request.width, request.height, p, HotspotBytes());

    auto record = NewRecord();
    std::vector<std::uint8_t>& data = record->Data.Mutable();
    data.assign(layout.Size(), 0);
    if (layout.hotspotBytes && request.keepHotspotBytes) {
        const auto& old = Current()->Data;
        if (old.size() >= 4)
            std::memcpy(data.data(), old.data(), 4);
    }
    WriteHeader(data, layout, palette);
    std::uint32_t maskedIndex = 0;
    if (request.givenPalette && IsPaletted(p))
        maskedIndex = static_cast<std::uint32_t>(NearestPaletteIndex(palette, clBlack));
    WritePixels(data, layout, color, request.mask, maskedIndex);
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
    ReplaceCurrent(std::move(record));
}

void TKExIconCursor::Rerender(int width, int height, PixelFormat code, const Palette* supplied)
{
    BuildRequest request;
    request.width = width;
    request.height = height;
    request.format = code;
    request.givenPalette = supplied ? std::optional<Palette>(*supplied) : GetPalette();
    if (supplied && supplied->empty())
        request.givenPalette.reset();
    request.drawColor = [&](Bitmap& c) { Draw(c, Rect{0, 0, width, height}); };
    Bitmap rendering(width, height, pf24bit);
    rendering.Fill(TransparentColor);
    Draw(rendering, Rect{0, 0, width, height});
    request.mask = MaskFromKey(rendering, TransparentColor, width, height);
    Build(request);
}

std::unique_ptr<TKExIcon> TKExIcon::Blank(int width, int height, PixelFormat format)
{
    auto frame = std::make_unique<TKExIcon>();
    const TKExIconImage& image = frame->Image();
    if (format != image.PixelFormat) {
        static const Palette none;
        const Palette& defaults = DefaultPaletteOf(format);
        frame->Rerender(width, height, format, defaults.empty() ? &none : &defaults);
    } else if (width != image.Width || height != image.Height) {
        frame->Rerender(width, height, format, nullptr);
    }
    return frame;
}

void TKExIconCursor::SetWidth(int width)
{
    const ImagePtr& image = Current();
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
    static const Palette none;
    const Palette& defaults = DefaultPaletteOf(code);
    Rerender(image->Width, image->Height, code, defaults.empty() ? &none : &defaults);
}

void TKExIconCursor::SetPalette(const Palette& palette)
{
    const ImagePtr& image = Current();
    if (palette.empty() || palette.size() > 256) {
        auto record = std::make_shared<TKExIconImage>(*image);
        record->Palette.reset();
        record->PaletteReady = true;
        ReplaceCurrent(std::move(record));
        return;
    }
    Rerender(image->Width, image->Height, PixelFormatOfPaletteSize(palette.size(), pfCustom),
             &palette);
}

void TKExIconCursor::Assign(const TKExIconCursor& source)
{
    if (&source == this)
        return;
    TransparentColor = source.TransparentColor;
    m_images = source.m_images;
    m_imageIndex = source.m_imageIndex;
    Changed();
}

void TKExIconCursor::AssignNothing()
{
    const ImagePtr& image = Current();
    auto record = NewRecord();
    record->IsIcon = image->IsIcon;
    record->Width = image->Width;
    record->Height = image->Height;
    record->PixelFormat = image->PixelFormat;
    record->IsPng = image->IsPng;
    ReplaceCurrent(std::move(record));
}

TKExIconCursor::BuildRequest TKExIconCursor::RequestFromBitmap(const Bitmap& color, MaskBits mask,
                                                               std::optional<Palette> palette,
                                                               bool paletteKept) const
{
    const ImagePtr& image = Current();
    BuildRequest request;
    request.width = image->Width;
    request.height = image->Height;
    request.format = image->PixelFormat;
    request.givenPalette = palette ? std::move(palette) : GetPalette();
    if (paletteKept)
        request.paletteAfter = BuildRequest::PaletteAfter::Given;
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
    BuildRequest request;
    request.width = w;
    request.height = h;
    request.format = image->PixelFormat;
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
    Build(RequestFromBitmap(
        source, MaskFromKey(source, source.TransparentColor(), image->Width, image->Height),
        std::nullopt, false));
}

void TKExIconCursor::FromOtherGraphic(const Bitmap& rendered)
{
    const ImagePtr& image = Current();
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
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const TColor c = source.Pixel(x, y);
            copy.SetPixel(x, y, c == key ? clBlack : c);
        }
    Build(RequestFromBitmap(copy, MaskFromKey(source, key, image->Width, image->Height), palette,
                            true));
}

void TKExIconCursor::FromColorMask(const Bitmap& color, const Bitmap& mask)
{
    const ImagePtr& image = Current();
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
    Bitmap color(source.Width(), source.Height(), pf24bit);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            color.SetRaw(x, y, ColorOf32(source.Pixel(x, y)));
    BuildRequest request;
    request.width = w;
    request.height = h;
    request.format = image->PixelFormat;
    request.givenPalette = GetPalette();
    request.paletteAfter = BuildRequest::PaletteAfter::CurrentReady;
    request.currentPalette = request.givenPalette;
    request.drawColor = [&](Bitmap& c) { StretchDraw(c, Rect{0, 0, w, h}, color); };
    if (mask) {
        request.mask = MaskFromBitmap(*mask, w, h);
    } else {
        request.mask.assign(static_cast<std::size_t>(w) * h, 0);
        if (!source.Empty())
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color32 c = source.Pixel(
                        static_cast<int>(static_cast<std::int64_t>(x) * source.Width() / w),
                        static_cast<int>(static_cast<std::int64_t>(y) * source.Height() / h));
                    request.mask[static_cast<std::size_t>(y) * w + x] = AlphaOf32(c) <= 1 ? 1 : 0;
                }
    }
    if (!source.Empty())
        request.argb = &source;
    Build(request);
}

void TKExIconCursor::FromColorAlpha(const Bitmap& color, const Bitmap& alpha)
{
    const ImagePtr& image = Current();
    const int w = image->Width, h = image->Height;
    BuildRequest request;
    request.width = w;
    request.height = h;
    request.format = image->PixelFormat;
    request.keepHotspotBytes = true;
    request.drawColor = [&](Bitmap& c) {
        StretchDraw(c, Rect{0, 0, w, h}, color);
        if (c.Format() == pf32bit)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    c.SetAlpha(x, y, 255);
    };
    request.mask = MaskFromKey(color, color.TransparentColor(), w, h);
    if (!alpha.Empty())
        request.alphaFrom = &alpha;
    Build(request);
}

// --- reading out ------------------------------------------------------------------------------

namespace {

// One image's pixels as its bytes hold them; (0, 0) is the top-left pixel.
class PixelSource
{
public:
    PixelSource(const TKExIconImage& image, const DibLayout& dib)
        : m_data(image.Data), m_dib(dib),
          m_table(dib.bitCount <= 8 ? ColorTable(image.Data, dib) : Palette{})
    {
    }
    TColor Color(int x, int y) const { return DibPixelColor(m_data, m_dib, m_table, x, y); }
    int Alpha(int x, int y) const { return DibAlpha(m_data, m_dib, x, y); }
    bool Masked(int x, int y) const { return DibMaskBit(m_data, m_dib, x, y); }

private:
    std::span<const std::uint8_t> m_data;
    const DibLayout& m_dib;
    Palette m_table;
};

// `out` at the size of the image's picture, every pixel's raw value `value(source, x, y)`;
// nothing when the image holds no readable picture, or no alpha channel where `needsAlpha`.
template <typename Value>
std::optional<Bitmap> ReadOut(const TKExIconImage& image, Bitmap out, bool needsAlpha,
                              Value&& value)
{
    const auto dib = LayoutOf(image);
    if (!dib || (needsAlpha && dib->bitCount != 32))
        return std::nullopt;
    const PixelSource source(image, *dib);
    out.Resize(dib->width, dib->height);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            out.SetRaw(x, y, value(source, x, y));
    return out;
}

std::uint32_t Grey(int level)
{
    return MakeColor(level, level, level);
}

} // namespace

Bitmap TKExIconCursor::ColorBitmap() const
{
    return ReadOut(*Current(), Bitmap(0, 0, pf24bit), false,
                   [](const PixelSource& s, int x, int y) { return s.Color(x, y); })
        .value_or(Bitmap(0, 0, pf24bit));
}

Bitmap TKExIconCursor::MaskBitmap() const
{
    const TKExIconImage& image = *Current();
    if (image.IsPng)
        return AlphaBitmap();
    return ReadOut(image, Bitmap(0, 0, pf1bit), false,
                   [](const PixelSource& s, int x, int y) { return s.Masked(x, y) ? 1u : 0u; })
        .value_or(Bitmap(0, 0, pf1bit));
}

Bitmap TKExIconCursor::AlphaBitmap() const
{
    return ReadOut(*Current(), Bitmap(0, 0, pf24bit), true,
                   [](const PixelSource& s, int x, int y) { return Grey(s.Alpha(x, y)); })
        .value_or(Bitmap(0, 0, pf24bit));
}

std::optional<Bitmap> TKExIconCursor::AlphaBitmap8(bool invert) const
{
    return ReadOut(*Current(), GreyPalette8(), true, [invert](const PixelSource& s, int x, int y) {
        const int a = s.Alpha(x, y);
        return static_cast<std::uint32_t>(invert ? 255 - a : a);
    });
}

Bitmap TKExIconCursor::FlatBitmap() const
{
    const TKExIconImage& image = *Current();
    if (image.IsPng)
        return ColorBitmap();
    const TColor key = RgbOnly(TransparentColor);
    return ReadOut(image, Bitmap(0, 0, pf24bit), false,
                   [key](const PixelSource& s, int x, int y) {
                       return s.Masked(x, y) ? key : s.Color(x, y);
                   })
        .value_or(Bitmap(0, 0, pf24bit));
}

namespace {

// A pixel's alpha: a 32-bit image's own, else opaque where the mask does not hide the pixel.
// Seen as shown, a 32-bit bitmap image's mask hides a pixel too, except at alpha 0 and 1, which
// already read as transparent and keep their bytes.
int PixelAlpha(const PixelSource& source, const DibLayout& dib, bool maskHidesAlpha, int x, int y)
{
    if (dib.bitCount != 32)
        return source.Masked(x, y) ? 0 : 255;
    const int alpha = source.Alpha(x, y);
    return maskHidesAlpha && alpha > 1 && source.Masked(x, y) ? 0 : alpha;
}

bool MaskHidesAlpha(const TKExIconImage& image, bool shown)
{
    return shown && image.PixelFormat == pf32bit && !image.IsPng;
}

void FillBitmap32(const TKExIconImage& image, Bitmap32& target, bool shown)
{
    const auto dib = LayoutOf(image);
    target.SetSize(dib ? dib->width : std::max(image.Width, 0),
                   dib ? dib->height : std::max(image.Height, 0));
    target.Clear(0);
    target.SetMode(DrawMode::Blend);
    if (!dib)
        return;
    const PixelSource source(image, *dib);
    const bool maskHidesAlpha = MaskHidesAlpha(image, shown);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            target.SetPixel(
                x, y,
                Color32Of(source.Color(x, y), PixelAlpha(source, *dib, maskHidesAlpha, x, y)));
}

} // namespace

bool TKExIconCursor::ShowsColor(TColor color) const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib)
        return false;
    const PixelSource source(image, *dib);
    const bool maskHidesAlpha = MaskHidesAlpha(image, true);
    const std::uint32_t rgb = color & 0xFFFFFF;
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const int alpha = PixelAlpha(source, *dib, maskHidesAlpha, x, y);
            if (alpha > 0 && (ColorOf32(Color32Of(source.Color(x, y), alpha)) & 0xFFFFFF) == rgb)
                return true;
        }
    return false;
}

void TKExIconCursor::ToBitmap32(Bitmap32& target) const
{
    FillBitmap32(*Current(), target, false);
}

void TKExIconCursor::ToVisibleBitmap32(Bitmap32& target) const
{
    FillBitmap32(*Current(), target, true);
}

void TKExIconCursor::Draw(Bitmap& canvas, const Rect& rect) const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib)
        return;
    const Palette table = dib->bitCount <= 8 ? ColorTable(image.Data, *dib) : Palette{};
    if (dib->bitCount != 32) {
        const int w = rect.Width(), h = rect.Height();
        if (w <= 0 || h <= 0)
            return;
        const int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
        const int x1 = std::min(rect.right, canvas.Width()),
                  y1 = std::min(rect.bottom, canvas.Height());
        for (int y = y0; y < y1; ++y) {
            const int sy =
                static_cast<int>(static_cast<std::int64_t>(y - rect.top) * dib->height / h);
            for (int x = x0; x < x1; ++x) {
                const int sx =
                    static_cast<int>(static_cast<std::int64_t>(x - rect.left) * dib->width / w);
                if (!DibMaskBit(image.Data, *dib, sx, sy))
                    canvas.SetPixel(x, y, DibPixelColor(image.Data, *dib, table, sx, sy));
            }
        }
        return;
    }
    // 32 bits: blend over the key colour, unscaled, at the rectangle's corner.
    const TColor b = RgbOnly(TransparentColor);
    for (int y = 0; y < dib->height; ++y) {
        const int cy = rect.top + y;
        if (cy < 0 || cy >= canvas.Height())
            continue;
        for (int x = 0; x < dib->width; ++x) {
            const int cx = rect.left + x;
            if (cx < 0 || cx >= canvas.Width())
                continue;
            TColor d = DibPixelColor(image.Data, *dib, table, x, y);
            if (!image.IsPng && DibMaskBit(image.Data, *dib, x, y))
                d = b;
            const int a = DibAlpha(image.Data, *dib, x, y);
            auto mix = [a](int dc, int bc) { return dc + ((255 - a) * (bc - dc)) / 255; };
            canvas.SetPixel(cx, cy,
                            MakeColor(mix(RedOf(d), RedOf(b)), mix(GreenOf(d), GreenOf(b)),
                                      mix(BlueOf(d), BlueOf(b))));
        }
    }
}

void TKExIconCursor::AssignTo(Bitmap& target) const
{
    if (m_images.empty())
        return;
    const TKExIconImage& image = *Current();
    target = Bitmap(std::max(image.Width, 0), std::max(image.Height, 0), pf24bit);
    target.SetTransparent(true);
    target.SetTransparentColor(TransparentColor);
    target.Fill(TransparentColor);
    Draw(target, Rect{0, 0, target.Width(), target.Height()});
}

} // namespace quillaby
