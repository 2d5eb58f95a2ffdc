#pragma once

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QuillabyAviModule;

namespace quillaby {

namespace texts {
inline constexpr const char* kAviOpenFile = "Failed to open AVI file";
inline constexpr const char* kAviOpenStream = "Failed to open AVI stream";
inline constexpr const char* kAviStreamInfo = "Failed to get AVI stream info";
inline constexpr const char* kAviFormatSize = "Failed to get AVI stream format size";
inline constexpr const char* kAviFormat = "Failed to get AVI stream format";
inline constexpr const char* kAviStartStream = "Failed to start AVI stream";
inline constexpr const char* kAviStartDecompression = "Failed to start AVI decompression";
inline constexpr const char* kAviDecompressFrame = "Failed to decompress AVI frame";
inline constexpr const char* kAviModuleMissing = "AVI files cannot be read: the AVI decoding "
                                                 "module of this program is missing";
} // namespace texts

class AviError : public Error
{
public:
    using Error::Error;
};

// The first video stream of an AVI clip, decoded one frame at a time into bitmaps.
//
// Frame numbers are the stream's own positions: FirstFrame is the header's start and each
// video chunk, empty ones included, takes one position. Any decoder FFmpeg has is used;
// random access seeks to the key frame at or before the position and decodes forward, and a
// call for a later frame continues from where the previous call stopped. The FFmpeg half is a
// module that the first Open loads; without it Open raises AviError (kAviModuleMissing).
//
// Paletted video comes back as an 8-bit bitmap with the clip's palette, video with an alpha
// channel as 32 bits, everything else as 24 bits.
class TKAVIReader
{
public:
    TKAVIReader();
    ~TKAVIReader();
    TKAVIReader(const TKAVIReader&) = delete;
    TKAVIReader& operator=(const TKAVIReader&) = delete;

    // Raises AviError with one of the texts above. FileName is set even when opening fails,
    // and the owner closes the reader either way.
    void Open(const std::string& path);
    // The same over a clip held in memory; `name` becomes FileName.
    void OpenMemory(std::vector<std::uint8_t> bytes, const std::string& name);
    // A new bitmap of the frame at `position` (FirstFrame … LastFrame).
    Bitmap GetFrame(int position);
    // Releases whatever Open obtained; safe after a failed Open and when already closed.
    void Close();

    const std::string& FileName() const { return m_fileName; }
    int FirstFrame() const { return m_firstFrame; }
    int LastFrame() const { return m_lastFrame; }
    // Length of one frame in 1/100 s.
    int FrameDuration() const { return m_frameDuration; }

    // The stream header's values as the file holds them.
    struct StreamHeader
    {
        std::uint32_t scale = 0;
        std::uint32_t rate = 0;
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    const StreamHeader& StreamInfo() const { return m_streamInfo; }

    // Largest frame the reader accepts, each way and in pixels.
    static constexpr int kMaxDimension = static_cast<int>(kMaxPictureSide);
    static constexpr std::int64_t kMaxPixels = kMaxPicturePixels;

private:
    void OpenSource(const std::string& name, std::vector<std::uint8_t>* bytes);

    std::string m_fileName;
    StreamHeader m_streamInfo;
    int m_firstFrame = 0;
    int m_lastFrame = 0;
    int m_frameDuration = 0;
    const QuillabyAviModule* m_module = nullptr;
    void* m_clip = nullptr;
    std::vector<std::uint8_t> m_bytes; // a clip opened from memory, read by the module in place
    // The last bitmap handed out, for repeated calls at one position.
    bool m_hasCached = false;
    int m_cachedPosition = 0;
    Bitmap m_cached;
};

// Duration of one frame in 1/100 s from the header's scale and rate: the nearest integer to
// scale × 100 / rate, halves rounded up; scale div 100 when the rate is 0.
int AviFrameDuration(std::uint32_t scale, std::uint32_t rate);

} // namespace quillaby
