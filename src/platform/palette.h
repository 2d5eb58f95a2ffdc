#pragma once

#include "platform/color.h"
#include "platform/pixel_format.h"

#include <vector>

namespace quillaby {

using Palette = std::vector<TColor>;

const Palette& BlackWhitePalette();
const Palette& StandardPalette16();
const Palette& DefaultPalette256();

// The default palette of a paletted pixel format; empty for the others.
const Palette& DefaultPaletteOf(PixelFormat code);

// The pixel format a palette of this many entries gives: 1-2 → 1 bit, 3-16 → 4 bits,
// 17-256 → 8 bits; `otherwise` for 0 or more than 256 entries.
PixelFormat PixelFormatOfPaletteSize(std::size_t entries, PixelFormat otherwise);

// Index of the entry with the smallest sum of squared channel differences; the lowest index
// wins a tie. 0 for an empty palette.
int NearestPaletteIndex(const Palette& palette, TColor color);

// The distinct colours of the given list in increasing order of red, then green, then blue.
std::vector<TColor> SortedDistinctColors(std::vector<TColor> colors);

} // namespace quillaby
