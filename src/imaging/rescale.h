#pragma once

#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/color.h"
#include "platform/pixel_format.h"

namespace quillaby {

namespace texts {
inline constexpr const char* kSourceBitmapTooSmall = "Source bitmap too small";
} // namespace texts

// A reconstruction kernel and the distance beyond which it is zero.
struct ResampleKernel
{
    double (*weight)(double x);
    double support;
};

// Mitchell-Netravali cubic with B = C = 1/3: used when frames are resized.
const ResampleKernel& MitchellKernel();
// Cubic B-spline: used when pasted or imported pictures are fitted to the frame.
const ResampleKernel& BSplineKernel();

// Resamples the whole source into the whole destination, which already has the target size;
// both become 24-bit. Raises "Source bitmap too small" for a source without pixels.
void FilteredRescale(const Bitmap& source, Bitmap& destination, const ResampleKernel& kernel);

// The same filter over all four channels of a 32-bit picture, each treated alike: give it
// premultiplied pixels so transparent ones lend no colour. Returns a width x height picture
// (alpha still premultiplied); the source must have pixels.
Bitmap32 FilteredRescaleArgb(const Bitmap32& source, int width, int height,
                             const ResampleKernel& kernel);

// The three ways a picture is put into a target of another size, numbered as the dialogs
// number them.
enum class ResizeOption
{
    Stretch = 0, // scaled to the target's width and height
    Center = 1,  // unscaled, centred; what sticks out is cut off
    Crop = 2     // unscaled at the top-left corner
};

// Top-left corner of a centred picture; the division truncates towards zero, so 32 into 15
// gives -8.
int CenterOffset(int targetSize, int sourceSize);

// Puts `source` into `target` (which keeps its size and its fill where the source does not
// reach) as the option says; Stretch rescales with the kernel.
void PlacePicture(const Bitmap& source, Bitmap& target, ResizeOption option,
                  const ResampleKernel& kernel);

// Fits a pasted or imported picture to the frame size and reduces its colours to the
// document's format. `maskOrAlpha` is an alpha picture for 32-bit documents (black =
// transparent), otherwise a mask (white = transparent) that is rebuilt from the key colour.
// Nothing changes when the picture already has the target size.
void FitPictureToFrame(Bitmap& color, Bitmap& maskOrAlpha, ResizeOption option, int targetWidth,
                       int targetHeight, PixelFormat format, TColor key);

} // namespace quillaby
