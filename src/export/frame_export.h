#pragma once

#include "document/ex_icon.h"
#include "platform/bitmap.h"
#include "platform/color.h"

#include <string>

namespace quillaby {

// The Edit Frame tab's settings that rendering and export read.
struct EditedFrameSettings
{
    TColor background = clFuchsia; // "Background Color (useful for transparency):"
    bool includeAlpha = true;      // a 32-bit frame's PNG keeps its alpha
};

// A 32-bit frame as a 32-bit bitmap with its alpha; any other frame drawn over the background
// into a 24-bit bitmap whose transparent colour is the background.
Bitmap EditedFrameBitmap(const TKExIconCursor& frame, TColor background);

// A 32-bit frame (with includeAlpha) as an RGBA PNG; any other as an RGB PNG of its rendering
// whose tRNS names the background colour.
void SaveEditedFrameAsPng(const TKExIconCursor& frame, const EditedFrameSettings& settings,
                          const std::string& path);

// Rebuilds the frame, in its own size and format, from a PNG file. Pixels of the frame's
// TransparentColor become transparent; a 32-bit frame takes the PNG's alpha.
void LoadEditedFrameFromPng(TKExIconCursor& frame, const std::string& path);

// Writes the frame as one picture file chosen by the name's extension (case-insensitive):
// .bmp .jpg .jpeg .gif .png .psd .ico .cur. Returns false, writing nothing, for any other.
bool ExportFrameImage(const TKExIconCursor& frame, const EditedFrameSettings& settings,
                      const std::string& path);

inline constexpr int kJpegExportQuality = 95;

} // namespace quillaby
