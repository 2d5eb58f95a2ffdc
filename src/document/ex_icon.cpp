// A frame's image records: which one is current, its size, format and palette, and sharing
// the records with another frame.
#include "document/ex_icon.h"

#include "document/dib.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillaby {

// Cursor records put four hotspot bytes before the header, so their layout is parsed from offset
// 4. PNG-derived records may lack mask rows.
std::optional<DibLayout> ImageDibLayout(const TKExIconImage& image)
{
    if (image.Data.empty())
        return std::nullopt;
    return ParseDib(image.Data, image.IsIcon ? 0 : 4, !image.IsPng);
}

// Every object starts with one empty record of its own kind.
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

// Throws RangeError when the index lies outside the list; after ClearImages, for example, the list
// is empty and index 0 throws.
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
    // A rebuilt image is new and not yet shared: it takes over the hotspot of the one it
    // replaces.
    record->HotspotX = Current()->HotspotX;
    record->HotspotY = Current()->HotspotY;
    // A record without its own nominal size inherits the old one, scaled to the new size.
    // Current() still refers to the old record here, which is why this runs before the assignment
    // below.
    if (record->NominalSize == 0)
        record->NominalSize = CarriedNominalSize(*Current(), record->Width, record->Height);
    m_images[static_cast<std::size_t>(m_imageIndex)] = std::move(record);
    Changed();
}

void TKExIconCursor::Changed()
{
    if (OnChange)
        OnChange();
}

// An index out of range is moved to the last image, or to 0 when there are none: with 5 images,
// both 9 and -1 become 4. OnChange fires only when the index actually changes.
void TKExIconCursor::SetImageIndex(int index)
{
    if (index < 0 || index >= ImageCount())
        index = std::max(ImageCount() - 1, 0);
    if (index != m_imageIndex) {
        m_imageIndex = index;
        Changed();
    }
}

// OnChange is not called, and the index is left at 0 on an empty list, so Current() throws until
// an image is added.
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

void TKExIconCursor::RemoveImage(int index)
{
    // The last remaining image is never removed, and an index out of range is ignored.
    if (ImageCount() <= 1 || index < 0 || index >= ImageCount())
        return;
    // The first image's hotspot is held in the object's own fields, so image 1's hotspot moves
    // there before image 1 becomes the first image.
    if (index == 0) {
        const Hotspot next = ImageHotspot(1);
        HotspotX = next.x;
        HotspotY = next.y;
    }
    m_images.erase(m_images.begin() + index);
    // With 3 images and current 2, removing 2 moves current to 1; with current 1, removing 0 moves
    // it to 0.
    if (m_imageIndex > index || m_imageIndex >= ImageCount())
        --m_imageIndex;
    Changed();
}

void TKExIconCursor::SetImage(int index, ImagePtr record)
{
    ImagePtr& image = m_images.at(static_cast<std::size_t>(index));
    // A nominal size is carried over from the record being replaced when the incoming record has
    // none.
    const std::uint32_t nominal = record->NominalSize != 0
                                      ? record->NominalSize
                                      : CarriedNominalSize(*image, record->Width, record->Height);
    // The incoming record may be shared, so it is copied whenever it must change: to keep the old
    // hotspot of an image past the first, or to take the carried nominal size.
    if ((index > 0 &&
         (record->HotspotX != image->HotspotX || record->HotspotY != image->HotspotY)) ||
        nominal != record->NominalSize) {
        auto copy = std::make_shared<TKExIconImage>(*record);
        if (index > 0) {
            copy->HotspotX = image->HotspotX;
            copy->HotspotY = image->HotspotY;
        }
        copy->NominalSize = nominal;
        record = std::move(copy);
    }
    image = std::move(record);
    Changed();
}

ImageSize TKExIconCursor::SizeOf(int index) const
{
    const TKExIconImage& image = *m_images.at(static_cast<std::size_t>(index));
    return {image.Width, image.Height};
}

// Image 0 reads its hotspot from the object's fields, and the other images from their records.
Hotspot TKExIconCursor::ImageHotspot(int index) const
{
    if (index == 0)
        return {HotspotX, HotspotY};
    const TKExIconImage& image = *m_images.at(static_cast<std::size_t>(index));
    return {image.HotspotX, image.HotspotY};
}

void TKExIconCursor::SetImageHotspot(int index, Hotspot hotspot)
{
    // Image 0's hotspot lives in the object's fields, and changing it does not call OnChange.
    if (index == 0) {
        HotspotX = hotspot.x;
        HotspotY = hotspot.y;
        return;
    }
    ImagePtr& image = m_images.at(static_cast<std::size_t>(index));
    if (image->HotspotX == hotspot.x && image->HotspotY == hotspot.y)
        return;
    // Records may be shared with other frames: the changed one is a copy.
    auto copy = std::make_shared<TKExIconImage>(*image);
    copy->HotspotX = hotspot.x;
    copy->HotspotY = hotspot.y;
    image = std::move(copy);
}

// Images of the reference size take the hotspot as given, and the others get it scaled to their
// size.
void TKExIconCursor::SetEveryHotspot(Hotspot hotspot, ImageSize reference)
{
    for (int i = 0; i < ImageCount(); ++i)
        SetImageHotspot(i, SizeOf(i) == reference ? hotspot
                                                  : ScaledHotspot(hotspot, reference, SizeOf(i)));
}

std::uint32_t TKExIconCursor::NominalSizeOf(int index) const
{
    return quillaby::NominalSizeOf(*m_images.at(static_cast<std::size_t>(index)));
}

void TKExIconCursor::SetNominalSize(int index, std::uint32_t nominal)
{
    ImagePtr& image = m_images.at(static_cast<std::size_t>(index));
    // A nominal size equal to the larger side is stored as 0, which NominalSizeOf reads back as
    // that side: 48 for a 48 x 32 image.
    if (nominal == static_cast<std::uint32_t>(std::max(image->Width, image->Height)))
        nominal = 0;
    if (image->NominalSize == nominal)
        return;
    auto copy = std::make_shared<TKExIconImage>(*image);
    copy->NominalSize = nominal;
    image = std::move(copy);
}

// With no explicit size, the larger side counts: a 48 x 32 image gives 48.
std::uint32_t NominalSizeOf(const TKExIconImage& image)
{
    return image.NominalSize != 0 ? image.NominalSize
                                  : static_cast<std::uint32_t>(std::max(image.Width, image.Height));
}

std::uint32_t CarriedNominalSize(const TKExIconImage& old, int width, int height)
{
    const std::int64_t oldSide = std::max(old.Width, old.Height);
    const std::int64_t newSide = std::max(width, height);
    if (old.NominalSize == 0 || oldSide <= 0 || newSide <= 0)
        return 0;
    if (oldSide == newSide)
        return old.NominalSize;
    // The old nominal size is scaled by the ratio of the larger sides, rounded half up. From 32 x
    // 32 with nominal 24 to 64 x 64: (3072 + 32) / 64 gives 48; to 16 x 16, (768 + 32) / 64 gives
    // 12.
    const std::int64_t scaled =
        (2 * std::int64_t{old.NominalSize} * newSide + oldSide) / (2 * oldSide);
    const auto nominal = static_cast<std::uint32_t>(std::max<std::int64_t>(1, scaled));
    // A result equal to the new larger side is stored as 0, as SetNominalSize does.
    return nominal == static_cast<std::uint32_t>(newSide) ? 0 : nominal;
}

// Returns the first image of exactly that size, or -1 when there is none.
int TKExIconCursor::FindImage(ImageSize size) const
{
    for (int i = 0; i < ImageCount(); ++i)
        if (SizeOf(i) == size)
            return i;
    return -1;
}

int TKExIconCursor::NearestImage(ImageSize size) const
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < ImageCount(); ++i) {
        const ImageSize s = SizeOf(i);
        const long distance = std::labs(static_cast<long>(s.width) - size.width) +
                              std::labs(static_cast<long>(s.height) - size.height);
        const ImageSize b = SizeOf(best);
        const bool larger =
            static_cast<long>(s.width) * s.height > static_cast<long>(b.width) * b.height;
        // The nearest image has the smallest width difference plus height difference, and a tie
        // goes to the larger area. Asking for 40 x 40 between 32 x 32 and 48 x 48 (both 16 away)
        // gives 48 x 48; with no images the result is 0.
        if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && larger)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

Hotspot ScaledHotspot(Hotspot hotspot, ImageSize from, ImageSize to)
{
    const auto scale = [](int v, int fromSide, int toSide) -> std::uint16_t {
        // When either side is not positive, the coordinate is kept as it is.
        if (fromSide <= 0 || toSide <= 0)
            return static_cast<std::uint16_t>(v);
        // The new pixel whose centre is nearest the old pixel's centre, the upper-left of two
        // as near, so whole-number enlargements multiply and a hotspot at 0 stays at 0.
        const double centre = (2.0 * v + 1) * toSide / (2.0 * fromSide);
        // From 16 to 32 with v = 1, the centre is 3, giving pixel 2. From 32 to 16 with v = 5, the
        // centre is 2.75, giving pixel 2.
        const double pixel = std::ceil(centre - 1.0);
        return static_cast<std::uint16_t>(std::clamp(pixel, 0.0, toSide - 1.0));
    };
    return {scale(hotspot.x, from.width, to.width), scale(hotspot.y, from.height, to.height)};
}

int TKExIconCursor::GetWidth() const
{
    // With no images the width reads as 32.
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

// The method is const, yet it fills the current record's Palette through the shared pointer.
// PaletteReady caches the result, which is only computed for non-empty images of 8 bits or fewer.
void TKExIconCursor::PaletteNeeded() const
{
    TKExIconImage& image = *Current();
    if (image.PaletteReady || image.Data.empty() || image.PixelFormat > pf8bit)
        return;
    const auto dib = ImageDibLayout(image);
    // Paletted bitmap images take their palette from their own colour table; a one-entry table is
    // replaced by the black and white palette.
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
        // Up to 16 distinct colours give the standard 16-colour palette rather than the colours
        // actually found. More are cut to the format's colour count, in sorted order.
        if (distinct.size() <= 16) {
            image.Palette = StandardPalette16();
        } else {
            distinct.resize(std::min<std::size_t>(
                distinct.size(), static_cast<std::size_t>(ColorCount(image.PixelFormat))));
            image.Palette = std::move(distinct);
        }
    }
    // The flag is set even when the layout could not be read, so a broken image is not parsed
    // again.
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
    // Only the pointers are copied, so both objects share their records from here on, and the
    // setters above copy a record before changing it.
    m_images = source.m_images;
    m_imageIndex = source.m_imageIndex;
    Changed();
}

// Replaces the current image with an empty one of the same kind, size and format; ReplaceCurrent
// keeps its hotspot and carries over its nominal size.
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
