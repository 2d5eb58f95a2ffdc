#include "import/file_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace quillaby {
namespace {

TEST(SniffContent, TellsEachKindByItsFirstBytesAlone)
{
    const std::string riff("RIFF\x10\0\0\0", 8);
    const struct
    {
        std::string head;
        FileKind kind;
    } cases[] = {
        {riff + "ACONanih", FileKind::AnimatedCursor},
        {riff + "AVI LIST", FileKind::AviClip},
        {riff + "WAVEfmt ", FileKind::Unknown}, // RIFF alone says nothing
        {riff + "ACO", FileKind::Unknown},      // cut short of its form type
        {"GIF89a\x01\0", FileKind::AnimatedGif},
        {"GIF87a", FileKind::AnimatedGif},
        {"GIF8", FileKind::Unknown}, // no version: not a GIF any reader takes
        {"BM\x36\0", FileKind::BitmapStrip},
        {"Xcur\x10\0\0\0", FileKind::Xcursor},
        {"[General]", FileKind::Unknown}, // a disassembly is told by its name only
        {"", FileKind::Unknown},
        {"\x89PNG\r\n\x1A\n", FileKind::Unknown},
        {std::string("\0\0\2\0\1\0", 6), FileKind::IconFile}, // a cursor directory
        {std::string("\0\0\1\0\3\0", 6), FileKind::IconFile}, // an icon directory
        {std::string("\0\0\2\0\0\0", 6), FileKind::Unknown},  // listing no image
        {std::string("\0\0\3\0\1\0", 6), FileKind::Unknown},  // no such directory type
        {std::string("\0\0\2\0\1", 5), FileKind::Unknown},    // cut short of its count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(SniffContent(c.head.data(), c.head.size()), c.kind);
    }
    EXPECT_EQ(SniffFile("/nonexistent/quillaby/cursor.ani"), FileKind::Unknown);
}

} // namespace
} // namespace quillaby
