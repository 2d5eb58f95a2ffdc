#pragma once

#include "document/ex_icon.h"

#include <cstdint>
#include <vector>

namespace quillaby {

// The picture that stands in for a frame that cannot be shown: a 32 x 32, 4-bit icon image
// (header, standard palette, colour rows, mask rows), transparent but for a dark blue border
// and the words Frame, Read, Error in red.
const std::vector<std::uint8_t>& ErrorFrameImage();

// A fresh icon record holding that picture.
ImagePtr ErrorFrameRecord();

} // namespace quillaby
