#pragma once

#include "export/swf/swf_records.h"
#include "export/swf/swf_tags.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillaby {

class HFMovie;
class Stream;

// The records of one movie frame, in the order they were added.
class HFFrame
{
public:
    explicit HFFrame(HFMovie& movie) : m_movie(movie) {}
    HFMovie& Movie() const { return m_movie; }
    void AddRecord(std::unique_ptr<FObj> record) { m_records.push_back(std::move(record)); }
    const std::vector<std::unique_ptr<FObj>>& Records() const { return m_records; }
    std::vector<std::unique_ptr<FObj>> TakeRecords() { return std::move(m_records); }

private:
    HFMovie& m_movie;
    std::vector<std::unique_ptr<FObj>> m_records;
};

// A timeline of frames created on demand. Placements get their depths only when the movie is
// saved: every placement is numbered in layer order, so each has a depth of its own and its
// removal carries the same number.
class HFMovie
{
public:
    HFMovie() = default;
    HFMovie(const HFMovie&) = delete;
    HFMovie& operator=(const HFMovie&) = delete;

    int FrameRate() const { return m_frameRate; }
    void SetFrameRate(int framesPerSecond) { m_frameRate = framesPerSecond; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int widthTwips, int heightTwips);

    // The frame at the index, created with every frame before it; raises kSwfMovieTooLong
    // beyond what a movie header can count.
    HFFrame& Frame(std::int64_t index);
    int FramesInUse() const { return static_cast<int>(m_frames.size()); }

    // Character ids count from 1 for each movie.
    std::uint16_t NextCharacterId();

    void RegisterPlacement(int characterId, FCTPlaceObject2* placement, int layer);
    // Links the removal to the character's last placement; false when it was never placed.
    bool RegisterRemoval(int characterId, FCTRemoveObject* removal);

    // Numbers the depths, writes every frame followed by a ShowFrame, then clears the frames.
    void SaveToStream(Stream& out);

private:
    struct Placement
    {
        FCTPlaceObject2* place;
        FCTRemoveObject* remove;
        int layer;
    };
    struct CharacterPlacements
    {
        bool written = false;
        std::vector<Placement> placements;
    };

    void NumberDepths();

    int m_frameRate = 12;
    int m_width = 11000;
    int m_height = 8000;
    std::vector<std::unique_ptr<HFFrame>> m_frames;
    std::map<int, CharacterPlacements> m_registry; // ids grow, so this is registry order
    std::uint16_t m_lastCharacterId = 0;
};

// Anything that can be placed: defined once on its first placement, then placed and removed.
class HFObject
{
public:
    virtual ~HFObject() = default;

    int CharacterId() const { return m_characterId; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    bool Defined() const { return m_defined; }
    bool DoNotPlace() const { return m_doNotPlace; }
    void SetDoNotPlace(bool on) { m_doNotPlace = on; }

    virtual bool HasMatrix() const { return false; }
    virtual std::unique_ptr<FMatrix> GetMatrix() const { return nullptr; }
    virtual bool HasColorTransform() const { return false; }
    virtual std::unique_ptr<FCXFormWAlpha> GetColorTransform() const { return nullptr; }
    // The definition on the first call, then a placement unless placing is switched off.
    virtual void AddToFrame(HFFrame& frame);
    // A removal of the last placement; nothing when the object was never placed.
    virtual void AddRemovalToFrame(HFFrame& frame);

protected:
    // Adds the definition records and sets the character id.
    virtual void AddDefinition(HFFrame& frame) = 0;
    void SetCharacterId(int id) { m_characterId = id; }

private:
    int m_characterId = -1;
    int m_layer = 1;
    std::string m_name;
    bool m_defined = false;
    bool m_doNotPlace = false;
};

// A shape with bounds and a fill. This program fills shapes only with bitmaps and draws no
// outline, and places them without matrix or colour transform.
class HFShape : public HFObject
{
public:
    static constexpr int kFillBitmap = 4;

    const FRect& Bounds() const { return m_bounds; }
    void SetBounds(const FRect& bounds) { m_bounds = bounds; }
    int FillKind() const { return m_fillKind; }
    int FillStyleIndex() const { return m_fillStyleIndex; }
    int LineStyleIndex() const { return m_lineStyleIndex; }
    int LineWidth() const { return m_lineWidth; }
    // The bitmap stays with the shape until the shape is defined on a frame.
    void SetBitmap(std::unique_ptr<FDTDefineBitsLosslessBase> bitmap, int width, int height);

protected:
    FRect m_bounds;
    int m_fillKind = 0;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    std::unique_ptr<FDTDefineBitsLosslessBase> m_bitmap;
    std::uint16_t m_bitmapId = 0;
    int m_lineWidth = 0;
    int m_fillStyleIndex = 1;
    int m_lineStyleIndex = 1;
};

// A rectangle filled with its bitmap, stretched over the bounds.
class HFRectangle : public HFShape
{
protected:
    void AddDefinition(HFFrame& frame) override;
};

// --- actions ---

class HFAction
{
public:
    virtual ~HFAction() = default;
    virtual std::unique_ptr<FActionRecord> MakeRecord() const = 0;
};

class HFActionPlay : public HFAction
{
public:
    std::unique_ptr<FActionRecord> MakeRecord() const override;
};

class HFActionGoToFrame : public HFAction
{
public:
    explicit HFActionGoToFrame(std::uint16_t frameIndex) : m_frameIndex(frameIndex) {}
    std::unique_ptr<FActionRecord> MakeRecord() const override;

private:
    std::uint16_t m_frameIndex;
};

} // namespace quillaby
