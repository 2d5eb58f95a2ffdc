#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/palette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quillaby {

// Median-cut colour quantiser over a fixed histogram of 6 bits of red, 6 of green and 5 of blue.
// One object serves one reduction: count every pixel, build once, map every pixel.
class TMedianCut
{
public:
    static constexpr int kCellCount = 1 << 17;

    TMedianCut();
    ~TMedianCut();
    TMedianCut(const TMedianCut&) = delete;
    TMedianCut& operator=(const TMedianCut&) = delete;

    // Colours are given as 0x00RRGGBB.
    void AddColor(std::uint32_t rgb);
    // Builds at most 2^depth entries; `compact` drops the empty cells before splitting.
    void BuildPalette(int depth, bool compact);
    std::uint8_t MapColor(std::uint32_t rgb) const { return m_lookup[CellIndex(rgb)]; }
    Palette CreatePaletteHandle() const;
    int PaletteCount() const { return m_paletteCount; }

    static int CellIndex(std::uint32_t rgb)
    {
        return static_cast<int>(((rgb >> 18) & 0x3F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                ((rgb >> 3) & 0x1F));
    }

private:
    // Six 32-bit words, swapped as a whole while partitioning.
    struct Cell
    {
        std::int32_t paletteIndex;
        std::int32_t cellNumber;
        std::int32_t count;
        std::int32_t red; // while counting: sum of the low bits; after building: representative
        std::int32_t green;
        std::int32_t blue;
    };

    static void SetRepresentative(Cell& cell);
    void SplitBox(int first, int end, int maxDepth, int level);

    // Storage left by the thread's previous quantiser, reused instead of fresh pages, with the
    // cells it changed (all of them when `s_spareAllTouched`): only those are reset.
    static thread_local std::vector<Cell> s_spareCells;
    static thread_local std::vector<std::uint8_t> s_spareLookup;
    static thread_local std::vector<std::int32_t> s_spareTouched;
    static thread_local bool s_spareAllTouched;

    std::vector<Cell> m_cells;
    std::vector<std::uint8_t> m_lookup;
    std::vector<std::int32_t> m_used;    // cells counted, in the order first counted
    std::vector<std::int32_t> m_touched; // positions changed since the table was clean
    bool m_allTouched = false;
    int m_paletteCount = 0;
    std::array<TColor, 256> m_palette{};
};

// Reduces a picture to an 8-bit bitmap of at most 2^bits colours (bits 0 or above 8 mean 8).
// The result has no explicit transparent colour. The source is not changed.
Bitmap ReduceBitmapColors(const Bitmap& source, int bits);
// The same, with the palette made only of the pixels that `hidden` (same size, white = hidden)
// leaves visible, so a key colour under the mask takes no share of it.
Bitmap ReduceBitmapColors(const Bitmap& source, int bits, const Bitmap& hidden);

// The same, except that a picture of no more than 2^bits colours keeps every one exactly (the
// cut's histogram merges colours a few units apart), listed in the order they first appear.
Bitmap ReduceBitmapColorsExactly(const Bitmap& source, int bits);

// A colour that no pixel of the bitmap has: magenta when it is free, else a random one.
TColor FindUnusedColor(const Bitmap& bitmap);
// The same search over any set of colours, given as whether a colour is in it.
TColor FindUnusedColor(const std::function<bool(TColor)>& used);

} // namespace quillaby
