#pragma once

#include "document/ani_cursor.h"
#include "document/ex_icon.h"
#include "imaging/document_rebuild.h"
#include "imaging/rescale.h"
#include "platform/bitmap.h"
#include "platform/progress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quillaby {

enum class FrameSizeChoice
{
    Size16x16,
    Size32x32,
    Size48x48,
    Custom,
    None // nothing selected: 32 × 32
};

// The choices of the Resize tab; the defaults are the tab's as the size command opens it.
struct FrameSizeOptions
{
    FrameSizeChoice size = FrameSizeChoice::Size32x32;
    int customWidth = 32; // 1..255
    int customHeight = 32;
    // Keeps the custom width equal to the height, as ticking the box does.
    bool squareFormat = true;
    ResizeOption option = ResizeOption::Center;

    int TargetWidth() const;
    int TargetHeight() const;
};

// A new frame image of the target size in the source's format; a copy when the size is already
// right. The frame is rendered over its key colour (`TransparentColor`); the source is not
// changed.
std::unique_ptr<TKExIcon> ResizeFrame(const TKExIconCursor& frame, const FrameSizeOptions& options);
// The same to any size, with the placement given.
std::unique_ptr<TKExIcon> ResizeFrameTo(const TKExIconCursor& frame, ImageSize size,
                                        ResizeOption option);

// The size an image of `image` takes when the `reference` size becomes `asked`: the reference
// itself takes the asked size, every other the same factor per side, rounded to the nearest
// pixel (halves up), from 1 to 256.
ImageSize ScaledSize(ImageSize image, ImageSize reference, ImageSize asked);

// Reduces a grey picture to black and white by Floyd-Steinberg error diffusion (rows top to
// bottom, left to right; 128 and above become white).
Bitmap FloydSteinbergBlackWhite(const Bitmap& grey);

// A new packed document whose every step is resized, each frame keyed with `key`: images of
// the `reference` size (unset: the document's first) take the asked size, the others scale by
// the same factor (ScaledSize). Hotspots stay where they are, not scaled.
std::unique_ptr<TKAniCur> ChangeDocumentSize(const TKAniCur& document,
                                             const DocumentProperties& properties,
                                             const FrameSizeOptions& options, TColor key,
                                             const ProgressFn& progress = nullptr,
                                             std::optional<ImageSize> reference = std::nullopt);

} // namespace quillaby
