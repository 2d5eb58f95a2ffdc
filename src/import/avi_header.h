#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quillaby {

inline constexpr std::size_t kAviBitmapInfoHeaderSize = 40;
inline constexpr std::size_t kAviMaxPaletteEntries = 256;

// The first video stream's strh fields, as the file states them.
struct AviStreamHeader
{
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

struct AviHeaderScan
{
    int videoIndex = -1; // which strh, counted from 0, is the first video one
    bool headerComplete = false;
    AviStreamHeader header;
    bool formatFound = false;
    std::uint64_t formatSize = 0;
    // The strf block up to the bitmap header and a full colour table.
    std::vector<std::uint8_t> format;
};

// Reads exactly `count` bytes at `offset`; false when they are not all there.
using AviByteReader =
    std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// Walks an AVI file's header chunks for the first video stream's strh and strf. FFmpeg reduces
// scale and rate, replaces a zero rate and does not show the start or the colour count, so they
// are read from the file itself. The walk follows the chunks the way the demuxer does (lists
// are entered, every strh opens the next stream), so the stream found here is the one FFmpeg
// numbers the same. `fileSize` <= 0 means unknown: the RIFF size bounds the walk instead.
AviHeaderScan ScanAviHeader(const AviByteReader& read, std::int64_t fileSize);

} // namespace quillaby
