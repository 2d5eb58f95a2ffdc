#pragma once

#include "platform/bitmap.h"

#include <cstdint>
#include <vector>

namespace quillaby {

// Baseline JPEG of the bitmap's colours (alpha and transparency are not kept); quality 0..100.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality);

// A 24-bit bitmap of the picture; greyscale and CMYK pictures come out as colours. Raises an
// error carrying the JPEG library's reason for damaged or oversized input.
Bitmap DecodeJpeg(const std::uint8_t* data, std::size_t size);

} // namespace quillaby
