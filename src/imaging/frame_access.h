#pragma once

#include "document/ex_icon.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillaby {

// The frame's AND mask as a 1-bit bitmap (white = transparent); all black for an image decoded
// from PNG, which has no mask.
Bitmap AndMaskBitmap(const TKExIconCursor& frame);

// Every pixel's stored colour and shown alpha as a 32-bit bitmap, masked pixels included.
Bitmap StoredArgb(const TKExIconCursor& frame);

// The frame as an ARGB picture whose alpha says what the frame shows (`ToBitmap32`): a 32-bit
// image's alpha decides, even where its AND mask is set.
Bitmap32 VisibleArgb(const TKExIconCursor& frame);

// The frame drawn over the key colour, as a copy keyed with it renders; the frame's own key
// stays as it is.
Bitmap RenderedOver(const TKExIconCursor& frame, TColor key);

// Where a picture with alpha meets a format without it, a pixel shows its own colour from this
// alpha on (one half) and is transparent below it: never a blend with the key colour, which
// would show as a fringe of that colour around soft edges.
inline constexpr int kShownFromAlpha = 128;

// The picture as plain colours keyed with `key`: pixels from kShownFromAlpha on keep their own
// colour, the others take the key.
Bitmap KeyedByAlpha(const Bitmap32& argb, TColor key);

// The picture blended over the colour, opaque: what a program that reads no alpha should get.
Bitmap32 OpaqueOver(const Bitmap32& argb, TColor background);

Bitmap32 ToBitmap32(const Bitmap& argb);
Bitmap FromBitmap32(const Bitmap32& argb);

// An empty frame image of the size and format, ready to be assigned a picture.
std::unique_ptr<TKExIcon> NewFrame(int width, int height, PixelFormat format);
// A frame image sharing the frame's pictures, key colour and hotspots.
std::unique_ptr<TKExIcon> CopyFrame(const TKExIconCursor& frame);
// A frame holding only image `index` of the frame, with the frame's key colour and that image's
// hotspot: what a change of one size works on, as it would on a cursor of that size alone.
std::unique_ptr<TKExIcon> ImageOf(const TKExIconCursor& frame, int index);
// One frame of the current images of the frames, in order, each with its hotspot; the first
// frame's key colour, length and cursor mode.
std::unique_ptr<TKExIcon> JoinImages(std::vector<std::unique_ptr<TKExIcon>> frames);
// The frame made by `make` for each of the frame's images on its own, joined.
std::unique_ptr<TKExIcon>
ForEachImage(const TKExIconCursor& frame,
             const std::function<std::unique_ptr<TKExIcon>(const TKExIcon& image)>& make);

} // namespace quillaby
