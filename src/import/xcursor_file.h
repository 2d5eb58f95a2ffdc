#pragma once

#include "document/ani_cursor.h"
#include "platform/errors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class Stream;

// The X cursor file as it is stored: a little-endian header "Xcur", a table of contents, and
// the chunks it points to. Pixels are premultiplied ARGB, alpha in the top byte.
inline constexpr std::uint32_t kXcursorMagic = 0x72756358; // "Xcur"
inline constexpr std::uint32_t kXcursorFileHeaderSize = 16;
inline constexpr std::uint32_t kXcursorFileVersion = 0x10000;
inline constexpr std::uint32_t kXcursorImageType = 0xFFFD0002;
inline constexpr std::uint32_t kXcursorImageHeaderSize = 36;
inline constexpr std::uint32_t kXcursorCommentType = 0xFFFE0001;
inline constexpr std::uint32_t kXcursorCommentHeaderSize = 20;
inline constexpr std::uint32_t kXcursorChunkVersion = 1;
// The system library's limits: larger values are refused there, so they are refused here too.
inline constexpr std::uint32_t kXcursorMaxSide = 0x7FFF;
inline constexpr std::uint32_t kXcursorMaxToc = 0x10000;
inline constexpr std::uint32_t kXcursorMaxComment = 0x100000;

enum class XcursorCommentKind : std::uint32_t
{
    Copyright = 1,
    License = 2,
    Other = 3
};

struct XcursorComment
{
    XcursorCommentKind kind = XcursorCommentKind::Other;
    std::string text;
};

struct XcursorImage
{
    std::uint32_t nominalSize = 0;
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    std::uint32_t delay = 0;           // milliseconds
    std::vector<std::uint32_t> pixels; // premultiplied ARGB, rows top to bottom
};

struct XcursorFile
{
    std::vector<XcursorComment> comments;
    std::vector<XcursorImage> images; // in table order
};

namespace texts {
inline constexpr const char* kXcursorReadError = "Error while reading X cursor file: %s";
} // namespace texts

class XcursorReadError : public Error
{
public:
    explicit XcursorReadError(const std::string& detail);
};

// True when the bytes start like an X cursor file.
bool LooksLikeXcursor(const void* head, std::size_t count);

// Reads the whole stream. Every count, size and position is checked against the stream's
// size before use; the pixels of all images together may not need more bytes than the file
// holds, so a table pointing many times at one chunk cannot multiply what is allocated.
XcursorFile ReadXcursor(Stream& in);
// Refuses a file that does not start as an X cursor before reading the rest of it.
XcursorFile ReadXcursorFile(const std::string& path);
// The file as XcursorToDocument makes it, decoding only the pixels of the sizes it keeps and
// only once the headers show that a frame can hold them; a chunk the table names many times is
// decoded once.
std::unique_ptr<TKAniCur> ReadXcursorDocument(const std::string& path);

// The nominal sizes the file holds, smallest first.
std::vector<std::uint32_t> XcursorSizes(const XcursorFile& file);

// Milliseconds to jiffies over a whole loop: each step ends where the rounded running total
// ends, so the loop keeps its length; no step is shorter than one jiffy.
std::vector<std::uint32_t> DelaysToJiffies(const std::vector<std::uint32_t>& delays);

// Premultiplied ARGB to straight ARGB and back, each channel rounded to nearest.
std::uint32_t Unpremultiply(std::uint32_t pixel);
std::uint32_t Premultiply(std::uint32_t pixel);

// The file as a document of 32-bit frames, one image a nominal size in the order the table
// first names the sizes, each image with its own sides, hotspot and nominal size; sizes whose
// images are larger than 256 pixels are left out. The steps follow the size with the most
// images (the largest of sizes as many), its delays in jiffies; another size gives each step
// the image it shows at that step's middle, both loops stretched to one length. The copyright
// comment becomes the author and another comment the title.
std::unique_ptr<TKAniCur> XcursorToDocument(const XcursorFile& file);

} // namespace quillaby
