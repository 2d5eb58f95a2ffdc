#pragma once

#include "platform/bitmap32.h"
#include "platform/pixel_format.h"

#include <cstdint>
#include <string>

namespace quillaby {

class TKAniCur;

// What the Properties page shows of a document, as texts and a picture the window only displays.

// "256 colors - 8 bpp", "True colors (16,8M) - 32 bpp - includes alpha channel".
std::string ColorFormatText(PixelFormat format);
// "Height: 48 - Width: 48".
std::string DimensionsText(int width, int height);
// Step count and total duration: the seconds with three significant digits and the user's
// decimal separator, then the exact count of jiffies.
std::string AnimationInfoText(std::uint64_t steps, std::uint64_t totalJiffies,
                              char decimalSeparator = '.');
std::uint64_t TotalJiffies(const TKAniCur& document);

// Step 0's frame on white at its own size, for the hotspot picture; the window zooms it (see
// picture_fit.h) and marks the hotspot over the zoomed pixels. Empty without a frame.
Bitmap32 HotspotPicture(const TKAniCur& document);

} // namespace quillaby
