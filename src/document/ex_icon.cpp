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

int HeaderBitCount(PixelFormat code)
{
    return BitsPerPixel(code);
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

void TKExIconCursor::Build(const BuildRequest& request)
{
    const int w = request.width;
    const int h = request.height;
    const PixelFormat p = request.format;
    if (p == pfDevice || p == pfCustom)
        throw Error(texts::kPixelFormatNotValid);

    // Step 1: the colour picture.
    Bitmap color(w, h, p);
    const int colorCount = ColorCount(p);
    if (IsPaletted(p)) {
        Palette palette = request.givenPalette ? *request.givenPalette : DefaultPaletteOf(p);
        if (palette.size() > static_cast<std::size_t>(colorCount))
            palette.resize(static_cast<std::size_t>(colorCount));
        if (palette.empty())
            palette = DefaultPaletteOf(p);
        color.SetPalette(std::move(palette));
    }
    color.Fill(clBlack);
    if (request.drawColor)
        request.drawColor(color);

    // Step 3: the header.
    const int bitCount = HeaderBitCount(p);
    const bool bitFields = p == pf16bit;
    const std::size_t hotspotBytes = HotspotBytes();
    const std::size_t rowSize = RowSize(w, bitCount);
    const std::size_t maskRowSize = RowSize(w, 1);
    const std::size_t tableBytes = 4 * static_cast<std::size_t>(colorCount);
    const std::size_t colorOffset =
        hotspotBytes + kBitmapHeaderSize + (bitFields ? 12 : 0) + tableBytes;
    const std::size_t maskOffset = colorOffset + rowSize * static_cast<std::size_t>(h);

    auto record = NewRecord();
    std::vector<std::uint8_t>& data = record->Data;
    data.assign(maskOffset + maskRowSize * static_cast<std::size_t>(h), 0);
    if (hotspotBytes && request.keepHotspotBytes) {
        const auto& old = Current()->Data;
        if (old.size() >= 4)
            std::memcpy(data.data(), old.data(), 4);
    }
    std::uint8_t* header = data.data() + hotspotBytes;
    PutU32(header, kBitmapHeaderSize);
    PutU32(header + 4, static_cast<std::uint32_t>(w));
    PutU32(header + 8, static_cast<std::uint32_t>(2 * h));
    PutU16(header + 12, 1);
    PutU16(header + 14, static_cast<std::uint16_t>(bitCount));
    PutU32(header + 16, bitFields ? kBiBitFields : kBiRgb);
    PutU32(header + 32, static_cast<std::uint32_t>(colorCount));
    std::size_t offset = hotspotBytes + kBitmapHeaderSize;
    if (bitFields) {
        PutU32(data.data() + offset, 0xF800);
        PutU32(data.data() + offset + 4, 0x07E0);
        PutU32(data.data() + offset + 8, 0x001F);
        offset += 12;
    }
    const Palette& palette = color.GetPalette();
    for (int i = 0; i < colorCount; ++i) {
        const TColor c =
            i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : clBlack;
        std::uint8_t* e = data.data() + offset + 4 * static_cast<std::size_t>(i);
        e[0] = static_cast<std::uint8_t>(BlueOf(c));
        e[1] = static_cast<std::uint8_t>(GreenOf(c));
        e[2] = static_cast<std::uint8_t>(RedOf(c));
    }

    // Steps 4 and 5: colour rows and mask rows; masked pixels carry no picture.
    std::uint32_t maskedIndex = 0;
    if (request.givenPalette && IsPaletted(p))
        maskedIndex = static_cast<std::uint32_t>(NearestPaletteIndex(palette, clBlack));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row =
            data.data() + colorOffset + rowSize * static_cast<std::size_t>(h - 1 - y);
        std::uint8_t* maskRow =
            data.data() + maskOffset + maskRowSize * static_cast<std::size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const bool masked = request.mask[static_cast<std::size_t>(y) * w + x] != 0;
            if (masked)
                maskRow[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            std::uint32_t v = color.Raw(x, y);
            switch (bitCount) {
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

    if (p == pf32bit && (request.argb || request.alphaFrom)) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row =
                data.data() + colorOffset + rowSize * static_cast<std::size_t>(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                if (request.argb) {
                    const Bitmap32& a = *request.argb;
                    const Color32 c =
                        a.Pixel(static_cast<int>(static_cast<std::int64_t>(x) * a.Width() / w),
                                static_cast<int>(static_cast<std::int64_t>(y) * a.Height() / h));
                    row[4 * x] = static_cast<std::uint8_t>(BlueOf32(c));
                    row[4 * x + 1] = static_cast<std::uint8_t>(GreenOf32(c));
                    row[4 * x + 2] = static_cast<std::uint8_t>(RedOf32(c));
                    row[4 * x + 3] = static_cast<std::uint8_t>(AlphaOf32(c));
                } else {
                    const Bitmap& a = *request.alphaFrom;
                    const TColor c =
                        a.Pixel(static_cast<int>(static_cast<std::int64_t>(x) * a.Width() / w),
                                static_cast<int>(static_cast<std::int64_t>(y) * a.Height() / h));
                    row[4 * x + 3] = static_cast<std::uint8_t>(RedOf(c));
                }
            }
        }
    }

    // Step 6: the record.
    record->IsPng = false;
    record->Width = w;
    record->Height = h;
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

Bitmap TKExIconCursor::ColorBitmap() const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib)
        return Bitmap(0, 0, pf24bit);
    const Palette table = dib->bitCount <= 8 ? ColorTable(image.Data, *dib) : Palette{};
    Bitmap out(dib->width, dib->height, pf24bit);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            out.SetRaw(x, y, DibPixelColor(image.Data, *dib, table, x, y));
    return out;
}

Bitmap TKExIconCursor::MaskBitmap() const
{
    const TKExIconImage& image = *Current();
    if (image.IsPng)
        return AlphaBitmap();
    const auto dib = LayoutOf(image);
    if (!dib)
        return Bitmap(0, 0, pf1bit);
    Bitmap out(dib->width, dib->height, pf1bit);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            out.SetRaw(x, y, DibMaskBit(image.Data, *dib, x, y) ? 1 : 0);
    return out;
}

Bitmap TKExIconCursor::AlphaBitmap() const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib || dib->bitCount != 32)
        return Bitmap(0, 0, pf24bit);
    Bitmap out(dib->width, dib->height, pf24bit);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const int a = DibAlpha(image.Data, *dib, x, y);
            out.SetRaw(x, y, MakeColor(a, a, a));
        }
    return out;
}

std::optional<Bitmap> TKExIconCursor::AlphaBitmap8(bool invert) const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib || dib->bitCount != 32)
        return std::nullopt;
    Bitmap out = GreyPalette8();
    out.Resize(dib->width, dib->height);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const int a = DibAlpha(image.Data, *dib, x, y);
            out.SetRaw(x, y, static_cast<std::uint32_t>(invert ? 255 - a : a));
        }
    return out;
}

Bitmap TKExIconCursor::FlatBitmap() const
{
    const TKExIconImage& image = *Current();
    if (image.IsPng)
        return ColorBitmap();
    const auto dib = LayoutOf(image);
    if (!dib)
        return Bitmap(0, 0, pf24bit);
    const Palette table = dib->bitCount <= 8 ? ColorTable(image.Data, *dib) : Palette{};
    Bitmap out(dib->width, dib->height, pf24bit);
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            out.SetRaw(x, y,
                       DibMaskBit(image.Data, *dib, x, y)
                           ? RgbOnly(TransparentColor)
                           : DibPixelColor(image.Data, *dib, table, x, y));
    return out;
}

void TKExIconCursor::ToBitmap32(Bitmap32& target) const
{
    const TKExIconImage& image = *Current();
    const auto dib = LayoutOf(image);
    if (!dib) {
        target.SetSize(std::max(image.Width, 0), std::max(image.Height, 0));
        target.Clear(0);
        target.SetMode(DrawMode::Blend);
        return;
    }
    target.SetSize(dib->width, dib->height);
    target.Clear(0);
    const Palette table = dib->bitCount <= 8 ? ColorTable(image.Data, *dib) : Palette{};
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const TColor c = DibPixelColor(image.Data, *dib, table, x, y);
            int alpha = 255;
            if (dib->bitCount == 32)
                alpha = DibAlpha(image.Data, *dib, x, y);
            else if (DibMaskBit(image.Data, *dib, x, y))
                alpha = 0;
            target.SetPixel(x, y, Color32Of(c, alpha));
        }
    target.SetMode(DrawMode::Blend);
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

PaletteRendering RenderToPalette(const Bitmap& source, const Palette* palette, PixelFormat format,
                                 int mode, TColor key, int width, int height)
{
    key = RgbOnly(key);
    Bitmap result;
    if (palette) {
        const PixelFormat resultFormat = PixelFormatOfPaletteSize(palette->size(), format);
        result = Bitmap(source.Width(), source.Height(), resultFormat);
        const std::size_t searched = std::min<std::size_t>(palette->size(), 255);
        const bool keyInPalette =
            std::find(palette->begin(), palette->begin() + static_cast<std::ptrdiff_t>(searched),
                      key) != palette->begin() + static_cast<std::ptrdiff_t>(searched);
        if (keyInPalette) {
            result.SetPalette(*palette);
        } else if (mode == 0) {
            key = palette->empty()
                      ? key
                      : (*palette)[static_cast<std::size_t>(NearestPaletteIndex(*palette, key))];
            result.SetPalette(*palette);
        } else if (mode == 1) {
            const std::size_t count = static_cast<std::size_t>(ColorCount(format));
            std::vector<TColor> distinct =
                SortedDistinctColors(source.Pixels().empty() ? std::vector<TColor>{} : [&] {
                    std::vector<TColor> all;
                    all.reserve(source.Pixels().size());
                    for (int y = 0; y < source.Height(); ++y)
                        for (int x = 0; x < source.Width(); ++x)
                            all.push_back(source.Pixel(x, y));
                    return all;
                }());
            if (distinct.size() > count)
                distinct.resize(count);
            Palette built(count, clBlack);
            std::copy(distinct.begin(), distinct.end(), built.begin());
            const std::size_t keyAt = std::min<std::size_t>(distinct.size(), 254);
            if (keyAt < built.size())
                built[keyAt] = key;
            result.SetPalette(std::move(built));
        } else {
            result.SetPalette(*palette);
            key = clWhite;
        }
    } else {
        result = Bitmap(source.Width(), source.Height(), format);
    }
    result.Fill(key);
    StretchDraw(result, Rect{0, 0, width, height}, source);
    return PaletteRendering{std::move(result), key};
}

} // namespace quillaby
