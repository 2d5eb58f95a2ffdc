#pragma once

#include "platform/bitmap.h"

#include <cstdint>
#include <vector>

namespace quillaby {

// Reads a Windows bitmap file (core, info and v4/v5 headers; 1, 4, 8, 16, 24 and 32 bits;
// uncompressed, bit fields, RLE4 and RLE8). The result keeps the file's pixel format and
// palette. Raises "Invalid Bitmap" for anything it cannot trust.
Bitmap DecodeBmp(const std::uint8_t* data, std::size_t size);

// Writes the bitmap in its own pixel format, bottom-up, with a 40-byte info header (bit fields
// for the 16-bit 5-6-5 format). A 32-bit bitmap keeps its alpha bytes.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

inline constexpr const char* kInvalidBitmapText = "Invalid Bitmap";

} // namespace quillaby
