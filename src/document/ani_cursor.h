#pragma once

#include "document/ex_icon.h"
#include "platform/errors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillaby {

class Stream;

// The "anih" chunk payload: nine little-endian 32-bit fields, read and written raw.
struct AniHeader
{
    std::uint32_t HeaderSize = 36;
    std::uint32_t NumFrames = 0;
    std::uint32_t NumSteps = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t BitCount = 0;
    std::uint32_t Planes = 1;
    std::uint32_t DisplayRate = 10;
    std::uint32_t Flags = 1;

    friend bool operator==(const AniHeader&, const AniHeader&) = default;
};

inline constexpr std::uint32_t kAniFlagIcon = 1;
inline constexpr std::uint32_t kAniFlagSequence = 2;
// A chunk of our own after the frames, written only when an image's nominal size is not its
// larger side; other readers skip chunks they do not know.
inline constexpr char kNominalSizesChunk[5] = "nmsz";

namespace texts {
inline constexpr const char* kAniReadError = "Error while reading .ANI file: \"%s\"";
inline constexpr const char* kAniWriteError = "Error writing .ANI file";
inline constexpr const char* kNoFrameFound =
    "No frame was found in this animated cursor or this is not a valid one.";
} // namespace texts

// What reading a file had to leave out or replace, so the caller can tell the user.
struct AniLoadReport
{
    // Every image each stored frame's directory lists, in file order.
    std::vector<std::vector<ImageSize>> FrameSizes;
    // Frames the reader could not use; they show the built-in error frame.
    std::vector<int> ErrorFrames;
    // Frames that kept their readable images but lost others, with how many they lost.
    std::vector<std::pair<int, int>> SkippedImages;
};

// An error the animated-cursor reader found in the file itself; the text names the detail.
class AniReadError : public Error
{
public:
    explicit AniReadError(const std::string& detail);
};

// One animated cursor: the header, title and author, the stored frames, and the per-step
// lengths and frame numbers that say how the frames are played. Documents are never edited in
// place: a change builds a new one with AddFrame and Pack.
class TKAniCur
{
public:
    TKAniCur() = default;
    TKAniCur(const TKAniCur&) = delete;
    TKAniCur& operator=(const TKAniCur&) = delete;

    AniHeader Header;
    std::string Author;
    std::string Title;
    std::vector<std::uint32_t> Rates;
    std::vector<std::uint32_t> Sequence;
    std::vector<std::unique_ptr<TKExIcon>> Frames;
    // Filled by every LoadFromStream.
    AniLoadReport LoadReport;

    // Reads one .ani file from the stream's position to its end.
    void LoadFromStream(Stream& stream);
    void SaveToStream(Stream& stream) const;
    void LoadFromFile(const std::string& name);
    // Writes through a temporary file renamed over the target, so a failure keeps the old file.
    void SaveToFile(const std::string& name) const;

    // Takes ownership; the frame's Rate becomes the step's length.
    void AddFrame(std::unique_ptr<TKExIcon> frame);
    // Merges identical frames (every image compared) into a sequence and collapses equal
    // lengths. Given a hotspot (for each frame's first image), every image of every frame
    // takes it, scaled to its size; otherwise each frame keeps its own.
    void Pack(std::optional<Hotspot> hotspot);
    void Pack(std::uint16_t hotspotX, std::uint16_t hotspotY) { Pack(Hotspot{hotspotX, hotspotY}); }

    int FrameCount() const { return static_cast<int>(Frames.size()); }
    int StepCount() const { return static_cast<int>(Header.NumSteps); }
    std::uint16_t HotspotX() const { return Frames.empty() ? 0 : Frames[0]->HotspotX; }
    std::uint16_t HotspotY() const { return Frames.empty() ? 0 : Frames[0]->HotspotY; }
    // Every size a frame holds, in the order first met walking the frames and their images.
    // Frames may hold different sets; a frame shows its nearest image for a size it lacks.
    std::vector<ImageSize> Sizes() const;

    const TKExIcon& StepFrame(std::int64_t step) const;
    std::uint32_t StepRate(std::int64_t step) const;
    std::int64_t StepFrameIndex(std::int64_t step) const;

private:
    void ReadChunks(Stream& stream);
    // Every step must show a frame the file holds, or the document could not be saved.
    void CheckSteps() const;
    std::vector<std::uint8_t> m_nominalSizes; // while reading
};

} // namespace quillaby
