#pragma once

#include "document/ex_icon.h"

namespace quillaby {

// Replaces the PNG bytes of an IsPng image by the decoded 32-bit picture (header, rows, no
// mask), taking its size, and its palette for a paletted format. Raises the PNG library's
// reason for a damaged PNG.
void DecodePngImage(TKExIconImage& image);

} // namespace quillaby
