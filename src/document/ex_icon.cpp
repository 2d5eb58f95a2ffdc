// A frame's image records: which one is current, its size, format and palette, and sharing
// the records with another frame.
#include "document/ex_icon.h"

#include "document/dib.h"
#include "platform/errors.h"

#include <algorithm>

namespace quillaby {

std::optional<DibLayout> ImageDibLayout(const TKExIconImage& image)
{
    if (image.Data.empty())
        return std::nullopt;
    return ParseDib(image.Data, image.IsIcon ? 0 : 4, !image.IsPng);
}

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
    if (index < 0 || index >= ImageCount())
        index = std::max(ImageCount() - 1, 0);
    if (index != m_imageIndex) {
        m_imageIndex = index;
        Changed();
    }
}

void TKExIconCursor::ClearImages()
{
    m_images.clear();
    m_imageIndex = 0;
}

void TKExIconCursor::ReplaceWithImage(ImagePtr record)
{
    m_images.assign(1, std::move(record));
    m_imageIndex = 0;
    Changed();
}

void TKExIconCursor::AddImage(ImagePtr record)
{
    m_images.push_back(std::move(record));
    Changed();
}

int TKExIconCursor::GetWidth() const
{
    return m_images.empty() ? 32 : Current()->Width;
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
    const auto dib = ImageDibLayout(image);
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

} // namespace quillaby
