#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

enum class ExportFormat : int
{
    AnimatedGif = 0,
    FlashSwf = 1,
    AviClip = 2,
    BitmapStrip = 3,
    Disassembly = 4,
    Xcursor = 5
};

namespace texts {
inline constexpr const char* kExportedGif = "Successfully exported animated GIF.";
inline constexpr const char* kExportedSwf = "Successfully exported Flash SWF movie file.";
inline constexpr const char* kExportedAvi = "Successfully exported AVI video file.";
inline constexpr const char* kExportedStrip = "Successfully exported bitmap strip file.";
inline constexpr const char* kExportedDisassembly =
    "Successfully exported Quillaby disassembly file.";
} // namespace texts

// The export page's choices; the defaults are the page's own.
struct ExportOptions
{
    ExportFormat format = ExportFormat::AnimatedGif;
    std::string path;
    TColor background = clWhite; // "Background Color:", system colours already resolved
    bool nonTransparent = false; // GIF: "Non-Transparent Animation"
    bool vertical = false;       // strip: "Build a Vertical Bitmap"
    bool optimizeGif = false;    // GIF: "Optimise file size"
    bool sameTiming = false;     // "Use the same timing for all frames:"
    std::int64_t sameTimingJiffies = 0;
    // X cursor: the nominal sizes to write; empty writes the frame's own size.
    std::vector<std::uint32_t> xcursorSizes;
    // Disassembly: the size whose image each step writes (a frame without it: its nearest);
    // unset, each frame's first image.
    std::optional<ImageSize> size;
};

// Writes the document in the chosen format and returns the format's success text. A document
// without frames writes nothing and returns an empty text. Progress is reported once per step.
// Every file goes through a temporary file renamed over its target, so a failed export leaves
// any existing file as it was.
std::string ExportAnimation(const TKAniCur& document, const ExportOptions& options,
                            const ProgressFn& progress = nullptr);

} // namespace quillaby
