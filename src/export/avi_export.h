#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <cstdint>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kAviCreateFileFailed = "Failed to create AVI file";
inline constexpr const char* kAviBitmapInfoFailed = "Failed to retrieve bitmap info";
inline constexpr const char* kAviCreateStreamFailed = "Failed to create AVI stream";
inline constexpr const char* kAviSetFormatFailed = "Failed to set AVI stream format";
inline constexpr const char* kAviAddFrameFailed = "Failed to add frame to AVI";
} // namespace texts

struct AviExportOptions
{
    TColor background = clWhite;
    bool sameTiming = false; // else every frame lasts as long as step 0
    std::int64_t sameTimingJiffies = 0;
};

// The video stream's time base: one frame lasts dwScale / dwRate seconds.
struct AviTiming
{
    std::uint32_t scale = 1;
    std::uint32_t rate = 100;
};
AviTiming AviTimingOf(const TKAniCur& document, const AviExportOptions& options);

// Writes an uncompressed 24-bit RIFF AVI clip, one key frame per step, through a temporary file
// renamed over `path` once the whole clip is written.
void ExportAvi(const TKAniCur& document, const AviExportOptions& options, const std::string& path,
               const ProgressFn& progress = nullptr);

} // namespace quillaby
