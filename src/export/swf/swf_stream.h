#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillaby {

class Stream;

// Bits a field needs for the non-negative n; one more for a sign bit, so 0 signed needs 1.
int BitsNeeded(std::uint32_t n, bool isSigned);
// The largest of the four absolute values (exact for INT32_MIN too).
std::uint32_t LargestMagnitude(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

// The byte buffer movie records are written into: an MSB-first bit writer over a growable buffer,
// plus large blocks that stay where they are and are only referenced at the offset where they
// belong. Bitmap data travels as such blocks, so appending a tag body to the file never copies
// pixels. The referenced data must outlive the stream's Save.
class FSWFStream
{
public:
    FSWFStream() = default;
    FSWFStream(const FSWFStream&) = delete;
    FSWFStream& operator=(const FSWFStream&) = delete;

    // Appends the n low bits of value (n from 0 to 32), most significant first.
    void PutBits(std::uint32_t value, int n);
    // Closes a partial byte; its unused low bits are 0.
    void AlignToByte();
    void PutByte(std::uint8_t value);
    void PutWord16(std::uint16_t value);
    void PutWord32(std::uint32_t value);

    void AttachBlock(const std::uint8_t* data, std::size_t size);
    // The buffer's bytes and every block; an open partial byte is not counted.
    std::size_t TotalSize() const;
    // Appends the other stream's bytes and takes over its blocks at the matching offsets.
    void AppendStream(FSWFStream& other);
    // Record header (short form up to 62 bytes, long form from 63), then the body if any.
    void PutTag(int code, std::size_t length, FSWFStream* body);

    // Replaces buffer bytes from `offset` by the other stream's bytes (no blocks allowed there).
    void OverwriteBytes(std::size_t offset, const FSWFStream& bytes);
    // Writes the buffer and the blocks in offset order; raises the stream's write error.
    void Save(Stream& out) const;

    const std::vector<std::uint8_t>& Buffer() const { return m_buffer; }
    std::size_t BlockCount() const { return m_blocks.size(); }

private:
    struct Block
    {
        std::size_t offset;
        const std::uint8_t* data;
        std::size_t size;
    };

    void Reserve(std::size_t extra);

    std::vector<std::uint8_t> m_buffer;
    int m_freeBits = 8;
    std::uint8_t m_partial = 0;
    std::vector<Block> m_blocks;
    std::size_t m_blockBytes = 0;
};

} // namespace quillaby
