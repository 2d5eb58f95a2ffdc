#pragma once

#include "document/ani_cursor.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <vector>

namespace quillaby {

// Every listed step side by side (or top to bottom) on the background colour at alpha 0, each
// blended in with its own alpha. No step list gives an empty bitmap. Progress is reported once
// per step drawn.
Bitmap32 BuildBitmapStrip(const TKAniCur& document, TColor background,
                          const std::vector<int>& steps, bool vertical,
                          const ProgressFn& progress = nullptr);

} // namespace quillaby
