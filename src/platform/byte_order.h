/*
 * Little-endian and big-endian integer reads and writes on byte buffers, plus the bit-mask channel
 * extraction used for packed pixels. The readers take raw pointers and do no bounds checks, so
 * callers must make sure enough bytes remain.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace quillaby {

// A RIFF chunk identifier as the file's little-endian 32-bit value.
constexpr std::uint32_t MakeFourCC(const char (&s)[5])
{
    // The first character lands in the lowest byte, so the value's little-endian bytes spell the
    // identifier in order.
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[0])) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24);
}

inline std::uint16_t GetU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t GetI32(const std::uint8_t* p)
{
    // Reinterprets the same four bytes as signed, so FF FF FF FF reads as -1.
    return static_cast<std::int32_t>(GetU32(p));
}
inline std::uint16_t GetU16BE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t GetU32BE(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One colour channel of a packed pixel, selected by its bit mask and widened to 0..255 by
// repeating its bits, so the largest value becomes 255.
inline int ExtractChannel(std::uint32_t value, std::uint32_t mask)
{
    if (!mask)
        return 0;
    // The shift is the mask's lowest set bit, and bits counts the mask's set bits.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask >> shift);
    const std::uint32_t v = (value & mask) >> shift;
    // Eight or more bits keep only the top eight.
    if (bits >= 8)
        return static_cast<int>(v >> (bits - 8));
    // Fewer bits are repeated until at least eight are filled: for mask 0x7C00 and value 0x7FFF, v
    // is 31, the loop builds 1023 over ten bits, and dropping two gives 255.
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return static_cast<int>(out >> (filled - 8));
}

} // namespace quillaby
