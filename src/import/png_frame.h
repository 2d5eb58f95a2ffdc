#pragma once

#include "document/ex_icon.h"
#include "platform/png_codec.h"

namespace quillaby {

// Rebuilds the frame, keeping its size and pixel format, from a decoded PNG of any size.
// A 32-bit frame takes the PNG's colours and alpha as they are. Any other frame takes the PNG
// drawn over the frame's TransparentColor, reduced to the colours its format holds; the pixels
// of that colour become transparent.
void FrameFromPng(TKExIconCursor& frame, const PngPicture& png);

} // namespace quillaby
