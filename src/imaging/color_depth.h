#pragma once

#include "document/ani_cursor.h"
#include "document/ex_icon.h"
#include "imaging/document_rebuild.h"
#include "platform/pixel_format.h"
#include "platform/progress.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillaby {

// The choices of the Colors tab; the defaults are the tab's as the depth command opens it.
struct ColorDepthOptions
{
    PixelFormat format = pf24bit;  // pf1bit, pf4bit, pf8bit, pf24bit or pf32bit
    bool shadow = true;            // "Add a semi-transparent XP shadow" (32 bits only)
    bool keepTransparency = false; // "Try to keep background transparency" (paletted only)
};

// A new frame image of the source's size in the chosen format. The frame is rendered over its
// key colour (`TransparentColor`), which must be a colour the picture does not show; the
// source is not changed.
std::unique_ptr<TKExIcon> ConvertFrameColorFormat(const TKExIconCursor& frame,
                                                  const ColorDepthOptions& options);

// A new packed document whose every step is converted, each frame keyed with `key`.
std::unique_ptr<TKAniCur> ChangeDocumentColorDepth(const TKAniCur& document,
                                                   const DocumentProperties& properties,
                                                   const ColorDepthOptions& options, TColor key,
                                                   const ProgressFn& progress = nullptr);

} // namespace quillaby
