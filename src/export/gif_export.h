#pragma once

#include "document/ani_cursor.h"
#include "export/gif_encoder.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/color.h"
#include "platform/palette.h"
#include "platform/progress.h"

#include <cstdint>

namespace quillaby {

// Below this alpha a pixel of a 32-bit frame is transparent in a GIF.
inline constexpr int kGifAlphaThreshold = 150;

// A GIF colour map used outside any picture: the export builds the palette of 1- and 4-bit
// frames with it. Its change notification and optimisation do nothing.
class TGlobalColorMap
{
public:
    void ImportPalette(const Palette& palette);
    // Adds the colour unless it is there already; returns its index, or -1 when the map is full.
    int Add(TColor color);
    int IndexOf(TColor color) const;
    int Count() const { return static_cast<int>(m_colors.size()); }
    Palette ExportPalette() const { return m_colors; }
    void Changed() {}
    // Reports whether anything changed: never.
    bool Optimize() { return false; }

private:
    Palette m_colors;
};

// What a frame becomes before the encoder takes it: an 8-bit bitmap with its palette, or a
// 24-bit bitmap the encoder quantises. The bitmap's transparent colour is the key as placed in
// its palette.
struct GifBitmap
{
    Bitmap bitmap;
    TColor key = clBlack;
    int keyIndex = -1; // the key's palette index in an 8-bit bitmap; -1 when not there
};

GifBitmap RenderFrameForGif(const TKExIconCursor& frame, PixelFormat target, bool opaque,
                            TColor key);

// Reduces an ARGB rendering so that its palette holds the key; with `useAlpha`, pixels below
// the alpha threshold take the key.
GifBitmap ReduceArgbForGif(const Bitmap32& argb, TColor key, bool useAlpha, PixelFormat target);

// A frame's pixels that a GIF shows as transparent: alpha below the threshold, which for frames
// of up to 24 bits is exactly the mask.
TransparencyMap GifTransparency(const TKExIconCursor& frame);

struct GifExportOptions
{
    TColor background = clWhite;
    bool transparent = true;       // not "Non-Transparent Animation"
    std::int64_t commonTiming = 0; // jiffies; used as its absolute value
    bool useCommonTiming = false;
    bool applyToScreen = false;
    bool optimize = false; // the size-optimised encoding rather than one full frame per step
};

// GIF delay (1/100 s) of a length in jiffies.
int GifDelay(std::int64_t jiffies);

GifImage BuildAnimatedGif(const TKAniCur& document, const GifExportOptions& options,
                          const ProgressFn& progress = nullptr);

} // namespace quillaby
