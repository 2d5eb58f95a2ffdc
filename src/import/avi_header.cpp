/*
 * Walks the RIFF chunks of an AVI header through a caller's byte reader to find the first video
 * stream's strh fields and its strf format block. ScanAviHeader drives the walk and counts each
 * strh as one stream. The two helpers fill the shared AviHeaderScan, and an strf is taken only
 * when it directly follows the strh chosen as video. The walk stops at the movi list, at a failed
 * read, at the end bound, or after a fixed number of chunks.
 */
#include "import/avi_header.h"

#include "platform/byte_order.h"

#include <algorithm>

namespace quillaby {
namespace {

// The first character goes in the low byte, so the value equals the chunk's four bytes read as a
// little-endian word.
constexpr std::uint32_t FourCC(const char (&s)[5])
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[0])) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24);
}

// The reader needs the header and the colour table; the rest of a format block is not kept.
constexpr std::size_t kMaxFormatBytes = kAviBitmapInfoHeaderSize + 4 * kAviMaxPaletteEntries;
// Bounds the work on a file made of many tiny chunks.
constexpr int kMaxHeaderChunks = 100000;

void ReadStreamHeader(const AviByteReader& read, AviHeaderScan& scan, int index, std::uint64_t body,
                      std::uint64_t available)
{
    std::uint8_t strh[36];
    // The stream type is checked on 4 bytes alone, so a cut-short vids strh still marks the video
    // stream while headerComplete stays false.
    if (available < 4 || !read(body, strh, 4) || GetU32(strh) != FourCC("vids"))
        return;
    scan.videoIndex = index;
    if (available < sizeof strh || !read(body, strh, sizeof strh))
        return;
    scan.header.scale = GetU32(strh + 20);
    scan.header.rate = GetU32(strh + 24);
    scan.header.start = GetU32(strh + 28);
    scan.header.length = GetU32(strh + 32);
    scan.headerComplete = true;
}

void ReadStreamFormat(const AviByteReader& read, AviHeaderScan& scan, std::uint64_t body,
                      std::uint64_t size, std::uint64_t available)
{
    // Set before the read, so a failed read leaves formatFound true with an empty format, which
    // the caller can reject.
    scan.formatFound = true;
    scan.formatSize = size;
    // A block cut short by the end of the file keeps what is there; the caller decides whether
    // that is enough.
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::min(size, available), kMaxFormatBytes));
    scan.format.resize(count);
    if (count > 0 && !read(body, scan.format.data(), count))
        scan.format.clear();
}

} // namespace

AviHeaderScan ScanAviHeader(const AviByteReader& read, std::int64_t fileSize)
{
    AviHeaderScan scan;
    std::uint8_t riff[12];
    if (!read(0, riff, sizeof riff) || GetU32(riff) != FourCC("RIFF") ||
        GetU32(riff + 8) != FourCC("AVI "))
        return scan;
    // When the size is unknown, the RIFF size counts from byte 8, after the id and size fields.
    const std::uint64_t end = fileSize > 0 ? static_cast<std::uint64_t>(fileSize)
                                           : 8 + static_cast<std::uint64_t>(GetU32(riff + 4));
    std::uint64_t position = 12;
    int streams = 0;
    // A chunk is read only while its whole 8-byte header lies inside the bound.
    for (int chunks = 0; chunks < kMaxHeaderChunks && position + 8 <= end; ++chunks) {
        std::uint8_t head[12];
        if (!read(position, head, 8))
            break;
        const std::uint32_t id = GetU32(head);
        const std::uint64_t size = GetU32(head + 4);
        const std::uint64_t body = position + 8;
        if (id == FourCC("LIST")) {
            // A list is entered by skipping only its 4-byte type. The movi list ends the walk
            // because the stream headers come before it.
            if (body + 4 > end || !read(body, head + 8, 4) || GetU32(head + 8) == FourCC("movi"))
                break;
            position = body + 4;
            continue;
        }
        // Reads are kept inside the bound even when the declared size runs past the end.
        const std::uint64_t available = std::min(body + size, end) - body;
        if (id == FourCC("strh")) {
            // Every strh opens a stream, even after the video one is found, so `streams - 1` names
            // the stream that an strf belongs to.
            const int index = streams++;
            if (scan.videoIndex < 0)
                ReadStreamHeader(read, scan, index, body, available);
        } else if (id == FourCC("strf") && scan.videoIndex >= 0 && streams - 1 == scan.videoIndex &&
                   !scan.formatFound) {
            ReadStreamFormat(read, scan, body, size, available);
        }
        // Chunks are padded to even sizes, so a 7-byte body puts the next chunk at body + 8.
        position = body + size + (size & 1);
    }
    return scan;
}

} // namespace quillaby
