#pragma once

#include "platform/palette.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillaby::test {

struct GifFixtureFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    bool control = true; // write a graphic control extension
    int delay = 10;
    int transparent = -1;
    int disposal = 1;
};

// Writes an animated GIF with a global palette through giflib.
void WriteGifFixture(const std::string& path, int width, int height, const Palette& palette,
                     const std::vector<GifFixtureFrame>& frames);

} // namespace quillaby::test
