/*
 * Holds the timeline behind the SWF export and turns it into tag records. HFMovie creates frames
 * on demand and hands out character ids. HFObject::AddToFrame defines an object through its
 * subclass's AddDefinition on the first placement and then places it, while AddRemovalToFrame ties
 * a removal to the object's last placement. Placements and removals are registered by raw pointer
 * in m_registry and get their depths only in SaveToStream, which numbers them before moving each
 * frame's records out.
 */
#include "export/swf/swf_movie.h"

#include "platform/errors.h"

#include <algorithm>

namespace quillaby {
namespace {

// 0xFFFF stands for "no bitmap" in fill styles, so the last usable id is one below.
constexpr std::uint16_t kLastCharacterId = 0xFFFE;

} // namespace

void HFMovie::SetSize(int widthTwips, int heightTwips)
{
    m_width = widthTwips;
    m_height = heightTwips;
}

HFFrame& HFMovie::Frame(std::int64_t index)
{
    // Frames are numbered from 0 and kept below kSwfMaxFrames; asking for frame 5 of an empty
    // movie creates frames 0 to 5.
    if (index < 0 || index >= kSwfMaxFrames)
        throw Error(texts::kSwfMovieTooLong);
    while (static_cast<std::int64_t>(m_frames.size()) <= index)
        m_frames.push_back(std::make_unique<HFFrame>(*this));
    return *m_frames[static_cast<std::size_t>(index)];
}

std::uint16_t HFMovie::NextCharacterId()
{
    // Because of the pre-increment, the first id is 1 and the last handed out is 0xFFFE; the call
    // after that raises.
    if (m_lastCharacterId == kLastCharacterId)
        throw Error(texts::kSwfMovieTooLong);
    return ++m_lastCharacterId;
}

void HFMovie::RegisterPlacement(int characterId, FCTPlaceObject2* placement, int layer)
{
    // The pointer stays valid after the caller moves the placement into a frame, because the frame
    // then owns the same object through its unique_ptr.
    m_registry[characterId].placements.push_back(Placement{placement, nullptr, layer});
}

bool HFMovie::RegisterRemoval(int characterId, FCTRemoveObject* removal)
{
    const auto found = m_registry.find(characterId);
    if (found == m_registry.end() || found->second.placements.empty())
        return false;
    // A second removal for the same placement replaces the first in the registry.
    found->second.placements.back().remove = removal;
    return true;
}

void HFMovie::NumberDepths()
{
    std::vector<Placement> entries;
    // Characters already numbered by an earlier save are skipped and keep their depths.
    for (auto& [id, character] : m_registry) {
        if (character.written)
            continue;
        character.written = true;
        entries.insert(entries.end(), character.placements.begin(), character.placements.end());
    }
    // The map gives character id order, and the stable sort keeps that order within a layer. For
    // example, placements of ids 2, 2 and 4 on layer 1 get depths 0, 1 and 2, and any layer 0
    // placement goes before them all.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Placement& a, const Placement& b) { return a.layer < b.layer; });
    // Exactly 65536 entries still fit, with depths 0 to 0xFFFF.
    if (entries.size() > 0x10000)
        throw Error(texts::kSwfMovieTooLong);
    for (std::size_t depth = 0; depth < entries.size(); ++depth) {
        entries[depth].place->SetDepth(static_cast<std::uint16_t>(depth));
        // A removal shares its placement's depth, so it removes exactly that placement.
        if (entries[depth].remove)
            entries[depth].remove->SetDepth(static_cast<std::uint16_t>(depth));
    }
}

void HFMovie::SaveToStream(Stream& out)
{
    // Depths must be set while the records are still in the frames, because the registry's
    // pointers reach them there.
    NumberDepths();
    FObjCollection collection;
    for (auto& frame : m_frames) {
        for (auto& record : frame->TakeRecords())
            collection.AddRecord(std::move(record));
        // A ShowFrame ends each frame, including frames that got no records.
        collection.AddRecord(std::make_unique<FCTShowFrame>());
    }
    // Frames are cleared and character ids restart from 1; m_registry is left as it is.
    m_frames.clear();
    m_lastCharacterId = 0;
    collection.SaveMovieFile(out, m_width, m_frameRate, m_height);
}

void HFObject::AddToFrame(HFFrame& frame)
{
    // The definition goes into the frame of the first placement, ahead of that placement. If
    // AddDefinition raises, m_defined stays false.
    if (!m_defined) {
        AddDefinition(frame);
        m_defined = true;
    }
    if (m_doNotPlace)
        return;
    auto placement = std::make_unique<FCTPlaceObject2>(static_cast<std::uint16_t>(m_layer));
    placement->SetCharacter(static_cast<std::uint16_t>(m_characterId));
    if (HasMatrix())
        placement->SetMatrix(GetMatrix());
    if (HasColorTransform())
        placement->SetColorTransform(GetColorTransform());
    // The placement is registered under the character id and layer before the frame takes
    // ownership of it.
    frame.Movie().RegisterPlacement(m_characterId, placement.get(), m_layer);
    frame.AddRecord(std::move(placement));
}

void HFObject::AddRemovalToFrame(HFFrame& frame)
{
    auto removal = std::make_unique<FCTRemoveObject>(static_cast<std::uint16_t>(m_characterId),
                                                     static_cast<std::uint16_t>(m_layer));
    // Without an earlier placement the removal is not registered, and the record is dropped rather
    // than added to the frame.
    if (frame.Movie().RegisterRemoval(m_characterId, removal.get()))
        frame.AddRecord(std::move(removal));
}

void HFShape::SetBitmap(std::unique_ptr<FDTDefineBitsLosslessBase> bitmap, int width, int height)
{
    // The fill needs only the id; the record itself waits in m_bitmap until AddDefinition adds it
    // to a frame.
    m_bitmapId = bitmap->CharacterId();
    m_bitmap = std::move(bitmap);
    m_bitmapWidth = width;
    m_bitmapHeight = height;
    m_fillKind = kFillBitmap;
}

// Fill style 1 is a placeholder bitmap fill; the picture is fill style 2, its matrix
// stretching the bitmap's pixels over the bounds (one twip wider and taller than them, like
// the edges below).
void HFRectangle::AddDefinition(HFFrame& frame)
{
    const std::uint16_t shapeId = frame.Movie().NextCharacterId();
    SetCharacterId(shapeId);
    // Width and height in twips include both edges: bounds 0 to 640 give 641.
    const std::int32_t width = m_bounds.xMax - m_bounds.xMin + 1;
    const std::int32_t height = m_bounds.yMax - m_bounds.yMin + 1;

    auto fills = std::make_unique<FFillStyleArray>();
    fills->Add(std::make_unique<FFillStyleBitmap>(false, 0xFFFF,
                                                  FMatrix::ScaleTranslate(655360, 655360, 0, 0)));
    // This gives 16.16 fixed-point twips per bitmap pixel: 641 twips over 32 pixels gives 1312768,
    // about 20.03. A pixel count of 0 is treated as 1.
    const auto scale = [](std::int32_t twips, int pixels) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(twips) * 65536 /
                                         std::max(pixels, 1));
    };
    m_fillStyleIndex = fills->Add(std::make_unique<FFillStyleBitmap>(
        false, m_bitmapId,
        FMatrix::ScaleTranslate(scale(width, m_bitmapWidth), scale(height, m_bitmapHeight),
                                m_bounds.xMin, m_bounds.yMin)));

    auto shape =
        std::make_unique<FShapeWStyle>(std::move(fills), std::make_unique<FLineStyleArray>());
    auto change = std::make_unique<FShapeRecChange>();
    change->SetMoveTo(m_bounds.xMin, m_bounds.yMin);
    change->SetFillStyle1(m_fillStyleIndex);
    change->SetLineStyle(m_lineStyleIndex);
    shape->AddShapeRec(std::move(change));
    // The four edges close the rectangle from its top-left corner back to the starting point.
    shape->AddShapeRec(std::make_unique<FShapeRecEdgeStraight>(width, 0));
    shape->AddShapeRec(std::make_unique<FShapeRecEdgeStraight>(0, height));
    shape->AddShapeRec(std::make_unique<FShapeRecEdgeStraight>(-width, 0));
    shape->AddShapeRec(std::make_unique<FShapeRecEdgeStraight>(0, -height));
    shape->AddShapeRec(std::make_unique<FShapeRecEnd>());

    // The bitmap record is written before the shape that refers to its id, and it is moved out of
    // the shape.
    if (m_bitmap)
        frame.AddRecord(std::move(m_bitmap));
    frame.AddRecord(std::make_unique<FDTDefineShape3>(shapeId, m_bounds, std::move(shape)));
}

std::unique_ptr<FActionRecord> HFActionPlay::MakeRecord() const
{
    // A new record is built on each call.
    return std::make_unique<FActionPlay>();
}

std::unique_ptr<FActionRecord> HFActionGoToFrame::MakeRecord() const
{
    // A new record is built on each call, carrying the stored frame index.
    return std::make_unique<FActionGotoFrame>(m_frameIndex);
}

} // namespace quillaby
