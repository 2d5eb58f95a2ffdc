#pragma once

#include "document/ani_cursor.h"
#include "import/import_callbacks.h"

#include <memory>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kNotAStrip =
    "The selected bitmap file is not a bitmap strip. Unable to continue.";
inline constexpr const char* kConvertedFrom = "Converted from ";
inline constexpr const char* kBuiltWith = "Built with Quillaby";
} // namespace texts

// Each conversion prepares the Import Picture tab with its defaults, lets the user adjust it
// (callbacks.runDialog), cuts every source frame with the chosen rectangle and returns the new
// document, packed with hotspot (0, 0). Nothing is returned when the user cancels; errors are
// raised, and the caller's document is never touched.
std::unique_ptr<TKAniCur> ConvertBitmapStrip(const std::string& path,
                                             const ImportCallbacks& callbacks);
std::unique_ptr<TKAniCur> ConvertAnimatedGif(const std::string& path,
                                             const ImportCallbacks& callbacks);
std::unique_ptr<TKAniCur> ConvertAviClip(const std::string& path, const ImportCallbacks& callbacks);

// Jiffies from GIF delays (1/100 s) and AVI frame durations (1/100 s), rounded half to even.
std::uint32_t GifDelayToJiffies(std::uint16_t delay);
std::uint32_t AviDurationToJiffies(int duration);

} // namespace quillaby
