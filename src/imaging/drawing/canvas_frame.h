#pragma once

#include "document/ex_icon.h"
#include "imaging/drawing/canvas_image.h"

namespace quillaby::drawing {

// The frame's current image as the editor's picture: its stored colours, with alpha 0 where the
// mask hides a pixel of a picture without alpha; a 32-bit picture as it is shown.
CanvasImage CanvasFromFrame(const TKExIconCursor& frame);

// The picture back into the frame's current image, which keeps its size and format: colours
// as they are (palette entries by their first index), hidden pixels with their colour.
void StoreCanvasInFrame(const CanvasImage& image, TKExIconCursor& frame);

} // namespace quillaby::drawing
