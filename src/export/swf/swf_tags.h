#pragma once

#include "export/swf/swf_records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillaby {

class Stream;

namespace texts {
inline constexpr const char* kSwfCompressionError = "Error";
inline constexpr const char* kSwfMovieTooLong =
    "The animation is too long to be exported as a Flash movie.";
} // namespace texts

// The movie header's frame count is 16 bits wide.
inline constexpr int kSwfMaxFrames = 65535;

// One zlib stream at level 9; raises "Error" when zlib fails.
std::vector<std::uint8_t> CompressSwfData(const std::uint8_t* data, std::size_t size);

// --- control tags ---

class FCTShowFrame : public FObj
{
public:
    void WriteToSWFStream(FSWFStream& out) const override;
    bool IsShowFrame() const override { return true; }
};

class FCTRemoveObject : public FObj
{
public:
    FCTRemoveObject(std::uint16_t characterId, std::uint16_t depth)
        : m_characterId(characterId), m_depth(depth)
    {
    }
    void SetDepth(std::uint16_t depth) { m_depth = depth; }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_characterId;
    std::uint16_t m_depth;
};

class FCTSetBackgroundColor : public FObj
{
public:
    explicit FCTSetBackgroundColor(FColor color) : m_color(color) {}
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    FColor m_color;
};

// The action records in order, then the end byte 0.
class FCTDoAction : public FObj
{
public:
    void AddAction(std::unique_ptr<FActionRecord> action)
    {
        m_actions.push_back(std::move(action));
    }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::vector<std::unique_ptr<FActionRecord>> m_actions;
};

// Flags byte, depth, then the fields whose flag is set.
class FCTPlaceObject2 : public FObj
{
public:
    explicit FCTPlaceObject2(std::uint16_t depth) : m_depth(depth) {}
    void SetDepth(std::uint16_t depth) { m_depth = depth; }
    void SetCharacter(std::uint16_t characterId);
    void SetMatrix(std::unique_ptr<FMatrix> matrix) { m_matrix = std::move(matrix); }
    void SetColorTransform(std::unique_ptr<FCXFormWAlpha> transform)
    {
        m_colorTransform = std::move(transform);
    }
    void SetRatio(std::uint16_t ratio);
    void SetClipDepth(std::uint16_t clipDepth);
    void SetName(std::string name);
    void SetMove(bool move) { m_move = move; }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_depth;
    bool m_hasCharacter = false;
    std::uint16_t m_characterId = 0;
    std::unique_ptr<FMatrix> m_matrix;
    std::unique_ptr<FCXFormWAlpha> m_colorTransform;
    bool m_hasRatio = false;
    std::uint16_t m_ratio = 0;
    bool m_hasClipDepth = false;
    std::uint16_t m_clipDepth = 0;
    bool m_hasName = false;
    std::string m_name;
    bool m_move = false;
};

// --- definition tags ---

class FDTDefineShape3 : public FObj
{
public:
    FDTDefineShape3(std::uint16_t characterId, FRect bounds, std::unique_ptr<FShapeWStyle> shape)
        : m_characterId(characterId), m_bounds(bounds), m_shape(std::move(shape))
    {
    }
    std::uint16_t CharacterId() const { return m_characterId; }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_characterId;
    FRect m_bounds;
    std::unique_ptr<FShapeWStyle> m_shape;
};

// A lossless bitmap: format 3 (colour-mapped, with a colour table) or 5 (32-bit). The pixel data
// is compressed on construction and written as a large block, never copied into a stream.
class FDTDefineBitsLosslessBase : public FObj
{
public:
    FDTDefineBitsLosslessBase(std::uint16_t characterId, std::uint8_t format, std::uint16_t width,
                              std::uint16_t height, int colorTableSize,
                              const std::vector<std::uint8_t>& pixelData, bool hasAlpha);
    std::uint16_t CharacterId() const { return m_characterId; }
    std::uint8_t Format() const { return m_format; }
    const std::vector<std::uint8_t>& CompressedData() const { return m_compressed; }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_characterId;
    std::uint8_t m_format;
    std::uint16_t m_width;
    std::uint16_t m_height;
    int m_colorTableSize;
    bool m_hasAlpha;
    std::vector<std::uint8_t> m_compressed;
};

class FDTDefineBitsLossless2 : public FDTDefineBitsLosslessBase
{
public:
    FDTDefineBitsLossless2(std::uint16_t characterId, std::uint8_t format, std::uint16_t width,
                           std::uint16_t height, int colorTableSize,
                           const std::vector<std::uint8_t>& pixelData)
        : FDTDefineBitsLosslessBase(characterId, format, width, height, colorTableSize, pixelData,
                                    true)
    {
    }
};

// The whole file: the header, every record in order, and the End tag.
class FObjCollection
{
public:
    // Counts the record as a frame when it is a ShowFrame.
    void AddRecord(std::unique_ptr<FObj> record);
    int FrameCount() const { return m_frameCount; }
    // Raises the stream's errors, and kSwfMovieTooLong when the header cannot describe the movie.
    void SaveMovieFile(Stream& out, int frameWidth, int frameRate, int frameHeight);

private:
    std::vector<std::unique_ptr<FObj>> m_records;
    int m_frameCount = 0;
};

} // namespace quillaby
