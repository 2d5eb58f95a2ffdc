#pragma once

#include "document/ani_cursor.h"
#include "platform/bitmap32.h"

namespace quillaby {

// The first step drawn into a size x size picture with alpha: the larger side of the frame's
// image nearest that size fills the picture (resampled as X cursor images are), centred, the rest
// transparent.
Bitmap32 RenderThumbnail(const TKAniCur& document, int size);

} // namespace quillaby
