#pragma once

#include <cstddef>
#include <string>

namespace quillaby {

// What a file holds, told by its first bytes when they say it, else by its extension.
enum class FileKind
{
    AnimatedCursor,
    AnimatedGif,
    AviClip,
    BitmapStrip,
    Disassembly,
    Xcursor,
    IconFile, // a cursor (.cur) or icon (.ico) file: one picture in one or more sizes
    Unknown
};

// How many first bytes SniffContent needs to tell every kind it knows.
inline constexpr std::size_t kSniffLength = 12;

// The kind a file's first bytes show; Unknown when they show none (a disassembly is plain text
// and only ever told by its name).
FileKind SniffContent(const void* head, std::size_t count);
// The same for a file on disk; Unknown when it cannot be read, so that the reader its name
// chooses reports the precise error.
FileKind SniffFile(const std::string& path);

// True when the bytes start like a cursor or icon directory that lists an image. The six bytes
// say little on their own, so every kind with a real signature is tried first.
bool LooksLikeIconFile(const void* head, std::size_t count);

} // namespace quillaby
