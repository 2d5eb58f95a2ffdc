/*
 * Tells a file's kind from its first bytes. SniffFile reads up to kSniffLength bytes and hands
 * them to SniffContent. SniffContent tries the fixed RIFF, GIF and BM signatures in turn, then the
 * weaker Xcursor and icon-directory checks, so a file with a real signature is never taken for an
 * icon file.
 */
#include "import/file_kind.h"

#include "import/xcursor_file.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstring>

namespace quillaby {

FileKind SniffContent(const void* head, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(head);
    // Each test checks count first, so a head shorter than the tag never matches and nothing past
    // count is read.
    const auto starts = [&](std::size_t at, const char* tag) {
        const std::size_t length = std::strlen(tag);
        return count >= at + length && std::memcmp(bytes + at, tag, length) == 0;
    };
    if (starts(0, "RIFF") && starts(8, "ACON"))
        return FileKind::AnimatedCursor;
    if (starts(0, "RIFF") && starts(8, "AVI "))
        return FileKind::AviClip;
    if (starts(0, "GIF87a") || starts(0, "GIF89a"))
        return FileKind::AnimatedGif;
    if (starts(0, "BM"))
        return FileKind::BitmapStrip;
    if (LooksLikeXcursor(head, count))
        return FileKind::Xcursor;
    if (LooksLikeIconFile(head, count))
        return FileKind::IconFile;
    return FileKind::Unknown;
}

bool LooksLikeIconFile(const void* head, std::size_t count)
{
    if (count < 6)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(head);
    const unsigned type = GetU16(bytes + 2);
    // The first 16-bit value must be 0, the second (the type) 1 or 2, and the third (the image
    // count) nonzero.
    return GetU16(bytes) == 0 && (type == 1 || type == 2) && GetU16(bytes + 4) > 0;
}

FileKind SniffFile(const std::string& path)
{
    char head[kSniffLength] = {};
    std::size_t count = 0;
    try {
        FileStream file(path, FileMode::Read);
        count = file.Read(head, sizeof head);
    }
    catch (const Error&) {
        return FileKind::Unknown;
    }
    return SniffContent(head, count);
}

} // namespace quillaby
