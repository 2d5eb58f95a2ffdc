#pragma once

#include "document/ani_cursor.h"
#include "document/ex_icon.h"
#include "imaging/document_rebuild.h"
#include "platform/bitmap.h"
#include "platform/progress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace quillaby {

// The items of the operations menu, in menu order.
enum class FrameOperationKind
{
    HorizontalFlip,
    VerticalFlip,
    RotateLeft,
    RotateRight,
    Rotate, // "Rotate...": any angle
    Merge   // "Merge with Image..."
};

struct SourcePosition
{
    int x;
    int y;
};
// For a destination pixel, the source pixel it takes.
using PixelMapping = std::function<SourcePosition(int x, int y)>;

PixelMapping HorizontalFlipMapping(int width, int height);
PixelMapping VerticalFlipMapping(int width, int height);
// The destination is height × width.
PixelMapping QuarterTurnMapping(int width, int height, bool clockwise);
// Turns the picture clockwise (y grows downwards) by `radians` about (cx, cy).
PixelMapping RotationMapping(double radians, double cx, double cy);

// A new bitmap of the source's format and palette, each pixel copied bit for bit from where the
// mapping points; positions outside the source take `fill` in the destination's format.
Bitmap RemapPixels(const Bitmap& source, int newWidth, int newHeight, const PixelMapping& mapping,
                   std::uint32_t fill);

// The answers the operations need, given once per command and reused for every frame.
struct FrameOperationOptions
{
    std::string angleText = "45"; // degrees as typed; text that is no integer counts as 360
    const TKExIconCursor* mergePicture = nullptr; // already of the document's size and format
};

// The angle in degrees of a typed text; 360 when it is not an integer.
int RotationAngle(const std::string& text);

// Applies one operation to the frame in place. False when the merge picture is missing or
// empty; the frame is then unchanged.
bool FrameOperation(FrameOperationKind operation, TKExIconCursor& frame,
                    const FrameOperationOptions& options);

// A new packed document in which the operation is applied to the chosen steps (counted from
// 0); the other steps are copied unchanged. Every frame is keyed with `key`, a colour none of
// the frames shows. Null when the operation cannot be applied (see FrameOperation).
std::unique_ptr<TKAniCur> ApplyFrameOperation(const TKAniCur& document,
                                              const DocumentProperties& properties,
                                              const std::set<int>& steps,
                                              FrameOperationKind operation,
                                              const FrameOperationOptions& options, TColor key,
                                              const ProgressFn& progress = nullptr);

} // namespace quillaby
