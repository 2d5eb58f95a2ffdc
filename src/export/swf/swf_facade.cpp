/*
 * Turns pictures into bitmap shapes for a movie and gives the exporter a current-frame cursor over
 * an HFMovie. TSwfObject::SetBitmap uses a colour-mapped lossless bitmap when the picture has at
 * most 256 colours and 32-bit ARGB otherwise, while SetBitmap32 always uses ARGB. Both wrap the
 * bitmap in an HFRectangle; the bitmap's character id is taken from the movie at once, and the
 * shape's own id only when it is first placed. TswfMovie keeps the current frame index, and
 * PutObject, UnplaceObject, SetBackground and AddAction all write into that frame, so
 * SetCurrentFrame must come before any records meant for a later frame.
 */
#include "export/swf/swf_facade.h"

#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/byte_order.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace quillaby {
namespace {

// These are the lossless bitmap format codes given to FDTDefineBitsLossless2: colour-mapped with a
// table of at most kMaxColorTable entries, or 32-bit ARGB pixels.
constexpr std::uint8_t kFormatColorMapped = 3;
constexpr std::uint8_t kFormatArgb = 5;
constexpr std::size_t kMaxColorTable = 256;

// There are twenty twips to a pixel, rounded to the nearest integer in the current rounding mode:
// 1.5 pixels gives 30.
std::int32_t Twips(double pixels)
{
    return static_cast<std::int32_t>(std::nearbyint(20.0 * pixels));
}

// Bounds are given as the x range, then the y range, with each end rounded on its own: x 0 and
// width 32 give 0 to 640.
FRect BoundsOf(double x, double y, int width, int height)
{
    return FRect(Twips(x), Twips(x + width), Twips(y), Twips(y + height));
}

// Red goes in the lowest byte and alpha in the highest; AppendU32 decides the byte order in the
// output.
std::uint32_t PackRgba(int red, int green, int blue, int alpha)
{
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16) | (static_cast<std::uint32_t>(alpha) << 24);
}

// One colour a pixel, alpha 0 where the picture shows its transparent colour.
template <class ColorAt> std::vector<std::uint8_t> ArgbRows(int width, int height, ColorAt colorAt)
{
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color32 c = colorAt(x, y);
            const int alpha = AlphaOf32(c);
            // Bytes go in alpha, red, green, blue order, rows top to bottom with no padding. Only
            // fully opaque pixels keep their colour; a partial alpha is kept, but its colour bytes
            // are written as 0.
            const bool opaque = alpha == 255;
            data.push_back(static_cast<std::uint8_t>(alpha));
            data.push_back(static_cast<std::uint8_t>(opaque ? RedOf32(c) : 0));
            data.push_back(static_cast<std::uint8_t>(opaque ? GreenOf32(c) : 0));
            data.push_back(static_cast<std::uint8_t>(opaque ? BlueOf32(c) : 0));
        }
    return data;
}

// The whole TColor is compared with the key, so only an exact match becomes transparent.
Color32 KeyedColor(const Bitmap& bitmap, TColor key, int x, int y)
{
    const TColor c = bitmap.Pixel(x, y);
    return Color32Of(c, c == key ? 0 : 255);
}

struct ColorMapped
{
    std::vector<std::uint8_t> data; // colour table, then the index rows
    int tableSize;
};

// The table lists the colours in order of first appearance, column by column; each row of
// indices is padded to a multiple of 4 bytes. Nothing when the picture has more than 256
// colours, which the table cannot hold.
std::optional<ColorMapped> ColorMappedData(const Bitmap& bitmap)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    // Index rows are padded to 4 bytes: width 5 gives a stride of 8, and the three pad bytes stay
    // 0.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    const TColor key = bitmap.TransparentColor();
    std::vector<std::uint32_t> table;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<std::uint8_t> indices(stride * static_cast<std::size_t>(height), 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const TColor c = bitmap.Pixel(x, y);
            // The alpha is part of the entry, so the key colour gets its own entry with alpha 0.
            const std::uint32_t entry =
                PackRgba(RedOf(c), GreenOf(c), BlueOf(c), c == key ? 0 : 255);
            auto found = indexOf.find(entry);
            if (found == indexOf.end()) {
                // A 257th distinct colour abandons the table, so every index stored fits in the
                // uint8_t range 0 to 255.
                if (table.size() == kMaxColorTable)
                    return std::nullopt;
                found = indexOf.emplace(entry, static_cast<std::uint8_t>(table.size())).first;
                table.push_back(entry);
            }
            indices[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] =
                found->second;
        }
    // A picture with no pixels yields no table, so the caller falls back to ARGB.
    if (table.empty())
        return std::nullopt;
    ColorMapped result;
    result.tableSize = static_cast<int>(table.size());
    result.data.reserve(table.size() * 4 + indices.size());
    for (std::uint32_t entry : table)
        AppendU32(result.data, entry);
    result.data.insert(result.data.end(), indices.begin(), indices.end());
    return result;
}

std::unique_ptr<HFRectangle> BitmapShape(HFMovie& movie, double x, double y, int width, int height,
                                         std::uint8_t format, int tableSize,
                                         const std::vector<std::uint8_t>& data)
{
    // The bitmap's character id is taken here, before the shape's own id, which AddDefinition
    // takes on first placement. Width and height are narrowed to 16 bits for the bitmap record.
    auto shape = std::make_unique<HFRectangle>();
    shape->SetBounds(BoundsOf(x, y, width, height));
    shape->SetBitmap(std::make_unique<FDTDefineBitsLossless2>(
                         movie.NextCharacterId(), format, static_cast<std::uint16_t>(width),
                         static_cast<std::uint16_t>(height), tableSize, data),
                     width, height);
    return shape;
}

} // namespace

TSwfObject::TSwfObject(TswfMovie& movie, std::string name) : m_movie(movie), m_name(std::move(name))
{
}

void TSwfObject::SetBitmap(double x, double y, const Bitmap& bitmap)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    std::unique_ptr<HFRectangle> shape;
    if (auto mapped = ColorMappedData(bitmap)) {
        shape = BitmapShape(m_movie.Movie(), x, y, width, height, kFormatColorMapped,
                            mapped->tableSize, mapped->data);
    } else {
        // The ARGB fallback still honours the transparent colour through KeyedColor.
        const TColor key = bitmap.TransparentColor();
        const auto data = ArgbRows(width, height,
                                   [&](int px, int py) { return KeyedColor(bitmap, key, px, py); });
        shape = BitmapShape(m_movie.Movie(), x, y, width, height, kFormatArgb, 0, data);
    }
    shape->SetName(m_name);
    // This replaces any earlier shape, since the object holds one shape at a time.
    m_object = std::move(shape);
}

void TSwfObject::SetBitmap32(double x, double y, const Bitmap32& picture)
{
    const auto data = ArgbRows(picture.Width(), picture.Height(),
                               [&](int px, int py) { return picture.Pixel(px, py); });
    auto shape =
        BitmapShape(m_movie.Movie(), x, y, picture.Width(), picture.Height(), kFormatArgb, 0, data);
    shape->SetName(m_name);
    m_object = std::move(shape);
}

void TSwfAction::MakePlay()
{
    m_action = std::make_unique<HFActionPlay>();
}

void TSwfAction::MakeGotoFrame(std::uint16_t index)
{
    m_action = std::make_unique<HFActionGoToFrame>(index);
}

void TswfMovie::SetCurrentFrame(std::int64_t index)
{
    // Frame creates every frame up to the index, and it raises before m_currentFrame changes, so a
    // failed call leaves the current frame as it was.
    m_movie.Frame(index);
    m_currentFrame = static_cast<int>(index);
}

void TswfMovie::SetBackground(int red, int green, int blue)
{
    // The background record goes into the current frame; ExportSwf calls this while that is still
    // frame 0.
    m_movie.Frame(m_currentFrame)
        .AddRecord(std::make_unique<FCTSetBackgroundColor>(
            FColor(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                   static_cast<std::uint8_t>(blue))));
}

void TswfMovie::PutObject(TSwfObject& object)
{
    // Nothing is placed until SetBitmap or SetBitmap32 has given the object a shape.
    if (HFObject* placed = object.Object())
        placed->AddToFrame(m_movie.Frame(m_currentFrame));
}

void TswfMovie::UnplaceObject(TSwfObject& object)
{
    if (HFObject* placed = object.Object())
        placed->AddRemovalToFrame(m_movie.Frame(m_currentFrame));
}

void TswfMovie::AddAction(const TSwfAction& action)
{
    // An action on which neither Make method was called adds nothing.
    if (!action.Action())
        return;
    auto doAction = std::make_unique<FCTDoAction>();
    // Each call builds a fresh record, so the same TSwfAction can be added to several frames.
    doAction->AddAction(action.Action()->MakeRecord());
    m_movie.Frame(m_currentFrame).AddRecord(std::move(doAction));
}

TSwfObject& TswfMovie::FindOrCreateObject(const std::string& name)
{
    // The lookup uses the lower-cased name, so "Cur1" and "cur1" are one object, and that object
    // keeps the spelling it was created with.
    auto& slot = m_objects[AsciiLower(name)];
    if (!slot)
        slot = std::make_unique<TSwfObject>(*this, name);
    return *slot;
}

void TswfMovie::SaveToStream(Stream& out)
{
    m_movie.SaveToStream(out);
}

void TswfMovie::SaveToFile(const std::string& fileName)
{
    // Commit is reached only when SaveToStream returns; an exception from it skips the commit.
    SafeFileWriter writer(fileName);
    SaveToStream(writer.Out());
    writer.Commit();
}

} // namespace quillaby
