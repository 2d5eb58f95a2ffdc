#pragma once

#include "document/ani_cursor.h"
#include "import/xcursor_file.h"
#include "platform/bitmap32.h"
#include "platform/progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaby {

class Stream;

namespace texts {
inline constexpr const char* kExportedXcursor = "Successfully exported X cursor file.";
inline constexpr const char* kXcursorSizesError =
    "The sizes must be whole numbers from 1 to 512 separated by commas, such as 24,32,48.";
} // namespace texts

// The largest nominal size written: a theme's largest cursors are a few hundred pixels.
inline constexpr int kMaxXcursorSize = 512;

struct XcursorOptions
{
    // Nominal sizes to write; empty writes every size the frames hold (each image's nominal
    // size). A frame's own image of a size is written as it is, with its own hotspot; any other
    // size is rendered from the frame's nearest larger image, else its largest, scaled by the
    // ratio of the two nominal sizes.
    std::vector<std::uint32_t> sizes;
};

// "24, 32,48": each size 1 to kMaxXcursorSize, spaces around them allowed, repeats dropped,
// order kept. Nothing when the text is not such a list (an empty text included).
std::optional<std::vector<std::uint32_t>> ParseXcursorSizes(std::string_view text);
// The sizes as ParseXcursorSizes reads them back: "24,32,48".
std::string XcursorSizesText(const std::vector<std::uint32_t>& sizes);

// Jiffies to milliseconds over a whole loop: each step ends where the running total, rounded
// to the nearest millisecond, ends, so the loop keeps its exact length; a step never lasts 0
// milliseconds, which would make clients skip it (the steps after it give the time back).
std::vector<std::uint32_t> JiffiesToDelays(const std::vector<std::uint32_t>& jiffies);

// A frame's premultiplied pixels at a nominal size: the frame's larger side becomes the
// nominal size, the other keeps the proportion (rounded, at least 1). Another size is
// resampled with the frame-resize filter, colour premultiplied so transparent pixels lend no
// colour to their neighbours. The hotspot follows the centre of its pixel and is clamped
// inside the image.
XcursorImage RenderXcursorImage(const TKExIconCursor& frame, std::uint32_t nominalSize);
// The same from the frame's visible pixels (VisibleArgb), when they are already at hand.
XcursorImage RenderXcursorImage(const TKExIconCursor& frame, const Bitmap32& argb,
                                std::uint32_t nominalSize);

// Every step of the document becomes an image chunk, in step order, for each size in turn
// (the format has no sequence, so a frame the sequence reuses is written once per step).
// The title becomes an "other" comment and the author a copyright comment.
XcursorFile BuildXcursor(const TKAniCur& document, const XcursorOptions& options,
                         const ProgressFn& progress = nullptr);

// Comments first, then images, each chunk in table order.
void WriteXcursor(const XcursorFile& file, Stream& out);

// Builds and writes the file through a temporary file beside `path`.
void ExportXcursor(const TKAniCur& document, const XcursorOptions& options, const std::string& path,
                   const ProgressFn& progress = nullptr);

} // namespace quillaby
