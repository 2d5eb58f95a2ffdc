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
// each frame's disposal and its unchanged pixels (drawn or left transparent) chosen for the
// smaller file. Composited as a browser does, step n shows screens[stepScreen[n]] up to the
// palette. `key` colours the transparent entry for viewers that ignore transparency.
// `paletteQuality` (libimagequant's scale, 0 to 100) lets the shared map stop at fewer colours
// once it is that good; below 100 a picture also tolerates more error before it gets a map of
// its own.
GifImage BuildOptimizedGif(int width, int height, const std::vector<GifScreen>& screens,
                           const std::vector<int>& stepScreen, const std::vector<int>& delays,
                           TColor key, int paletteQuality = 100);

} // namespace quillaby
