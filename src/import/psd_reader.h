#pragma once

#include "document/ex_icon.h"
#include "platform/bitmap.h"

#include <cstdint>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kPsdReadError = "The PSD file cannot be read: %s";
} // namespace texts

// The flattened composite of a PSD file: 24 bits, or 32 bits when it has an alpha channel.
// The header's size is checked against the data before anything is allocated.
Bitmap DecodePsd(const std::uint8_t* data, std::size_t size);

// Decodes a PSD file into the frame image: its size, its pixel format, and its alpha for a
// 32-bit picture.
void LoadPsdImage(const std::string& path, TKExIconCursor& image);

} // namespace quillaby
