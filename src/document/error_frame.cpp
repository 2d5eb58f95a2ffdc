/*
 * Builds, once, the picture shown for a frame that cannot be read, and wraps it in an icon record.
 * A 32 x 32 grid of palette indices is drawn first, with -1 for transparent, the border on its
 * edges and the three words centred from hand-drawn glyphs. BuildImage then packs the grid into a
 * 4-bit image: a 40-byte header, the 16-entry standard palette, colour rows and mask rows, all
 * bottom-up. ErrorFrameImage keeps the bytes in a function-local static, and ErrorFrameRecord
 * copies them into a new record on each call.
 */
#include "document/error_frame.h"

#include "platform/byte_order.h"
#include "platform/palette.h"

#include <array>
#include <string_view>

namespace quillaby {
namespace {

constexpr int kSize = 32;
constexpr int kBorderIndex = 4; // dark blue
constexpr int kTextIndex = 9;   // red

struct Glyph
{
    char letter;
    std::array<std::string_view, 5> rows;
};

// A small hand-drawn face: lower case letters have a four-row body under one empty row.
constexpr Glyph kGlyphs[] = {
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'r', {"...", "#.#", "##.", "#..", "#.."}},
    {'a', {"...", ".##", "#.#", "#.#", ".##"}},
    {'m', {".....", "##.#.", "#.#.#", "#.#.#", "#.#.#"}},
    {'e', {"...", ".#.", "###", "#..", ".##"}},
    {'d', {"..#", ".##", "#.#", "#.#", ".##"}},
    {'o', {"...", ".#.", "#.#", "#.#", ".#."}},
};

// A letter without a glyph is drawn as the first glyph in the table.
const Glyph& GlyphOf(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.letter == c)
            return g;
    return kGlyphs[0];
}

// Glyph widths plus a one-pixel gap after each, starting at -1 so that no trailing gap is counted.
// "Read" is 4 glyphs of 3 plus 4 gaps, minus 1, which is 15, so it starts at (32 - 15) / 2 = 8.
int WordWidth(std::string_view word)
{
    int width = -1;
    for (char c : word)
        width += static_cast<int>(GlyphOf(c).rows[0].size()) + 1;
    return width;
}

std::vector<std::uint8_t> BuildImage()
{
    std::array<std::array<int, kSize>, kSize> index{}; // -1 transparent
    for (auto& row : index)
        row.fill(-1);
    for (int i = 0; i < kSize; ++i) {
        index[0][i] = index[kSize - 1][i] = kBorderIndex;
        index[i][0] = index[i][kSize - 1] = kBorderIndex;
    }
    const std::string_view words[3] = {"Frame", "Read", "Error"};
    for (int line = 0; line < 3; ++line) {
        int x = (kSize - WordWidth(words[line])) / 2;
        // The words start on rows 4, 13 and 22, and each glyph is 5 rows high, so the last word
        // ends on row 26, inside the border.
        const int top = 4 + 9 * line;
        for (char c : words[line]) {
            const Glyph& g = GlyphOf(c);
            for (int gy = 0; gy < 5; ++gy)
                for (int gx = 0; gx < static_cast<int>(g.rows[gy].size()); ++gx)
                    if (g.rows[gy][gx] == '#')
                        index[top + gy][x + gx] = kTextIndex;
            x += static_cast<int>(g.rows[0].size()) + 1;
        }
    }

    // 40 header bytes, a 64-byte palette (16 entries of 4), 16 bytes per colour row (32 pixels at
    // 4 bits), and 4 bytes per mask row (32 bits).
    std::vector<std::uint8_t> data(40 + 64 + 16 * kSize + 4 * kSize, 0);
    PutU32(data.data(), 40);
    PutU32(data.data() + 4, kSize);
    // The height field is doubled to count colour and mask rows together, as ParseDib expects.
    PutU32(data.data() + 8, 2 * kSize);
    PutU16(data.data() + 12, 1);
    PutU16(data.data() + 14, 4);
    // The colours-used field holds 16, so readers take exactly the 16 palette entries.
    PutU32(data.data() + 32, 16);
    const Palette& palette = StandardPalette16();
    for (int i = 0; i < 16; ++i) {
        data[40 + 4 * i] = static_cast<std::uint8_t>(BlueOf(palette[i]));
        data[41 + 4 * i] = static_cast<std::uint8_t>(GreenOf(palette[i]));
        data[42 + 4 * i] = static_cast<std::uint8_t>(RedOf(palette[i]));
    }
    // The colour rows start at 104, which is the 40-byte header plus the 64-byte palette.
    std::uint8_t* colors = data.data() + 104;
    std::uint8_t* mask = colors + 16 * kSize;
    for (int y = 0; y < kSize; ++y) {
        const int fileRow = kSize - 1 - y;
        for (int x = 0; x < kSize; ++x) {
            const int v = index[y][x];
            // A transparent pixel sets its mask bit and keeps colour index 0. A drawn pixel leaves
            // its mask bit clear and fills its nibble, the high nibble for even x.
            if (v < 0)
                mask[4 * fileRow + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            else
                colors[16 * fileRow + (x >> 1)] |=
                    static_cast<std::uint8_t>(v << ((x & 1) ? 0 : 4));
        }
    }
    return data;
}

} // namespace

const std::vector<std::uint8_t>& ErrorFrameImage()
{
    // Built on first use only; the language guarantees that initialisation of a function-local
    // static runs once, even across threads.
    static const std::vector<std::uint8_t> image = BuildImage();
    return image;
}

} // namespace quillaby

namespace quillaby {

ImagePtr ErrorFrameRecord()
{
    // Each call returns a new record with its own copy of the bytes, so a caller may change it
    // without touching any other.
    auto record = std::make_shared<TKExIconImage>();
    record->IsIcon = true;
    record->Data = ErrorFrameImage();
    record->Width = 32;
    record->Height = 32;
    record->PixelFormat = pf4bit;
    return record;
}

} // namespace quillaby
