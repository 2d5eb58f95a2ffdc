/*
 * Writes bits most significant first: m_partial holds the byte being filled and m_freeBits counts
 * its free low bits, and a byte enters m_buffer only once it is full or aligned. Blocks keep a
 * buffer offset and a pointer, and Save interleaves them with the buffer bytes. Attaching,
 * appending and tag writing align first, so offsets always fall on whole bytes.
 */
#include "export/swf/swf_stream.h"

#include "platform/stream.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>

namespace quillaby {

int BitsNeeded(std::uint32_t n, bool isSigned)
{
    // bit_width(0) is 0, so an unsigned zero needs no bits; 5 needs 3 bits, or 4 when signed.
    return static_cast<int>(std::bit_width(n)) + (isSigned ? 1 : 0);
}

std::uint32_t LargestMagnitude(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    auto magnitude = [](std::int32_t v) {
        return static_cast<std::uint32_t>(std::llabs(static_cast<long long>(v)));
    };
    return std::max({magnitude(a), magnitude(b), magnitude(c), magnitude(d)});
}

// Capacity grows in whole 8192-byte steps, but geometrically, so a long movie's file stream
// is not copied once per step.
void FSWFStream::Reserve(std::size_t extra)
{
    constexpr std::size_t kStep = 8192;
    const std::size_t needed = m_buffer.size() + extra;
    if (needed <= m_buffer.capacity())
        return;
    // Example: with size and capacity 8192 and extra 1, needed is 8193, doubling gives 16384, and
    // rounding to the next step above yields 24576.
    const std::size_t wanted = std::max(needed, 2 * m_buffer.capacity());
    m_buffer.reserve((wanted / kStep + 1) * kStep);
}

void FSWFStream::PutBits(std::uint32_t value, int n)
{
    assert(n >= 0 && n <= 32);
    while (n > 0) {
        // take is at most 8, so the mask shift stays defined even for n = 32. Example: with 5 bits
        // free, the bits 1011 fill the top four of them, leaving 1.
        const int take = std::min(n, m_freeBits);
        const std::uint32_t bits = (value >> (n - take)) & ((1u << take) - 1u);
        m_partial = static_cast<std::uint8_t>(m_partial | (bits << (m_freeBits - take)));
        m_freeBits -= take;
        n -= take;
        if (m_freeBits == 0) {
            Reserve(1);
            m_buffer.push_back(m_partial);
            m_partial = 0;
            m_freeBits = 8;
        }
    }
}

void FSWFStream::AlignToByte()
{
    if (m_freeBits == 8)
        return;
    Reserve(1);
    m_buffer.push_back(m_partial);
    m_partial = 0;
    m_freeBits = 8;
}

void FSWFStream::PutByte(std::uint8_t value)
{
    PutBits(value, 8);
}

void FSWFStream::PutWord16(std::uint16_t value)
{
    // Low byte first, so 0x1234 gives 0x34, 0x12; going through PutBits lets words start mid-byte.
    PutBits(value & 0xFFu, 8);
    PutBits(value >> 8, 8);
}

void FSWFStream::PutWord32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        PutBits((value >> shift) & 0xFFu, 8);
}

void FSWFStream::AttachBlock(const std::uint8_t* data, std::size_t size)
{
    // Aligning first makes the offset the exact byte the block follows; the data itself is not
    // copied.
    AlignToByte();
    m_blocks.push_back(Block{m_buffer.size(), data, size});
    m_blockBytes += size;
}

std::size_t FSWFStream::TotalSize() const
{
    return m_buffer.size() + m_blockBytes;
}

void FSWFStream::AppendStream(FSWFStream& other)
{
    AlignToByte();
    other.AlignToByte();
    const std::size_t base = m_buffer.size();
    Reserve(other.m_buffer.size());
    m_buffer.insert(m_buffer.end(), other.m_buffer.begin(), other.m_buffer.end());
    for (const Block& block : other.m_blocks)
        m_blocks.push_back(Block{base + block.offset, block.data, block.size});
    m_blockBytes += other.m_blockBytes;
    other.m_blocks.clear();
    other.m_blockBytes = 0;
}

void FSWFStream::PutTag(int code, std::size_t length, FSWFStream* body)
{
    AlignToByte();
    if (length <= 62) {
        // code * 64 puts the code in the upper 10 bits and the length in the low 6, so ShowFrame
        // with length 0 gives 0x40 0x00; 63 in the low bits announces the 32-bit length.
        PutWord16(static_cast<std::uint16_t>(code * 64 + static_cast<int>(length)));
    } else {
        PutWord16(static_cast<std::uint16_t>(code * 64 + 63));
        PutWord32(static_cast<std::uint32_t>(length));
    }
    if (body)
        AppendStream(*body);
}

void FSWFStream::OverwriteBytes(std::size_t offset, const FSWFStream& bytes)
{
    assert(bytes.m_blocks.empty() && offset + bytes.m_buffer.size() <= m_buffer.size());
    std::copy(bytes.m_buffer.begin(), bytes.m_buffer.end(),
              m_buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

void FSWFStream::Save(Stream& out) const
{
    std::size_t written = 0;
    // Offsets never decrease because each was taken at the growing buffer end, so each write
    // covers only new bytes; an open partial byte is never written.
    for (const Block& block : m_blocks) {
        assert(block.offset >= written && block.offset <= m_buffer.size());
        out.WriteBuffer(m_buffer.data() + written, block.offset - written);
        if (block.size > 0)
            out.WriteBuffer(block.data, block.size);
        written = block.offset;
    }
    out.WriteBuffer(m_buffer.data() + written, m_buffer.size() - written);
}

} // namespace quillaby
