#pragma once

#include "export/gif_encoder.h"
#include "platform/color.h"

#include <cstdint>
#include <vector>

namespace quillaby {

// A pixel of a screen picture that shows nothing; every other value is an RGB colour.
inline constexpr std::uint32_t kGifClear = 0xFF000000u;

// What a viewer must show for one picture: width x height pixels row by row from the top.
using GifScreen = std::vector<std::uint32_t>;

// Encodes an animation for size: one colour map for all pictures unless a picture loses much
// more to it than to a map of its own, no error diffusion, every frame cropped to what changed,
// each frame's disposal chosen for the smaller file, and each pixel's index (its colour, or
// transparent where the canvas already shows it) chosen so that the LZW strings run long.
// Composited as a browser does, step n shows screens[stepScreen[n]] up to the palette. `key`
// colours the transparent entry for viewers that ignore transparency. With `lossy` a pixel may
// also show a colour a little farther than its nearest one when that codes shorter, within an
// error budget for the whole animation below that of a shared map with error diffusion.
GifImage BuildOptimizedGif(int width, int height, const std::vector<GifScreen>& screens,
                           const std::vector<int>& stepScreen, const std::vector<int>& delays,
                           TColor key, bool lossy = false);

} // namespace quillaby
