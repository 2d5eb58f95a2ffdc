#include "imaging/median_cut.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>

namespace quillaby {
namespace {

constexpr std::uint32_t RgbOf(TColor color)
{
    return static_cast<std::uint32_t>(RedOf(color)) << 16 |
           static_cast<std::uint32_t>(GreenOf(color)) << 8 |
           static_cast<std::uint32_t>(BlueOf(color));
}

// Reads any pixel format as a colour; 24-bit pictures, the usual case, without a look-up.
template <typename Visit> void ForEachPixelColor(const Bitmap& bitmap, Visit visit)
{
    const bool direct = bitmap.Format() == pf24bit || bitmap.Format() == pf32bit;
    const auto& pixels = bitmap.Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        visit(i, direct ? RgbOnly(pixels[i]) : bitmap.ColorOfRaw(pixels[i]));
}

} // namespace

// The 3 MiB table is taken over from the previous quantiser of the thread when there is one:
// fresh pages for every frame of a long animation cost more than the whole reduction. A frame
// uses a few thousand cells at most, so only those are reset and visited.
thread_local std::vector<TMedianCut::Cell> TMedianCut::s_spareCells;
thread_local std::vector<std::uint8_t> TMedianCut::s_spareLookup;
thread_local std::vector<std::int32_t> TMedianCut::s_spareTouched;
thread_local bool TMedianCut::s_spareAllTouched = true;

TMedianCut::TMedianCut()
    : m_cells(std::move(s_spareCells)), m_lookup(std::move(s_spareLookup)),
      m_touched(std::move(s_spareTouched))
{
    if (s_spareAllTouched || m_cells.size() != kCellCount || m_lookup.size() != kCellCount) {
        m_cells.resize(kCellCount);
        m_lookup.assign(kCellCount, 0);
        for (int i = 0; i < kCellCount; ++i)
            m_cells[static_cast<std::size_t>(i)] = Cell{0, i, 0, 0, 0, 0};
    } else {
        for (const std::int32_t i : m_touched) {
            m_cells[static_cast<std::size_t>(i)] = Cell{0, i, 0, 0, 0, 0};
            m_lookup[static_cast<std::size_t>(i)] = 0;
        }
    }
    m_touched.clear();
    s_spareAllTouched = true; // until this one hands its table back
}

TMedianCut::~TMedianCut()
{
    m_touched.insert(m_touched.end(), m_used.begin(), m_used.end());
    s_spareCells = std::move(m_cells);
    s_spareLookup = std::move(m_lookup);
    s_spareTouched = std::move(m_touched);
    s_spareAllTouched = m_allTouched;
}

void TMedianCut::AddColor(std::uint32_t rgb)
{
    const int index = CellIndex(rgb);
    Cell& cell = m_cells[static_cast<std::size_t>(index)];
    if (cell.count++ == 0)
        m_used.push_back(index);
    cell.red += static_cast<std::int32_t>((rgb >> 16) & 3);
    cell.green += static_cast<std::int32_t>((rgb >> 8) & 3);
    cell.blue += static_cast<std::int32_t>(rgb & 7);
}

void TMedianCut::SetRepresentative(Cell& cell)
{
    const int r6 = cell.cellNumber >> 11;
    const int g6 = (cell.cellNumber >> 5) & 0x3F;
    const int b5 = cell.cellNumber & 0x1F;
    if (cell.count > 0) {
        cell.red = r6 * 4 + cell.red / cell.count;
        cell.green = g6 * 4 + cell.green / cell.count;
        cell.blue = b5 * 8 + cell.blue / cell.count;
    } else {
        cell.red = r6 * 4 + 2;
        cell.green = g6 * 4 + 2;
        cell.blue = b5 * 8 + 4;
    }
}

void TMedianCut::BuildPalette(int depth, bool compact)
{
    m_paletteCount = 0;
    depth = std::clamp(depth, 0, 8); // 2^8 entries fill the palette
    int n = kCellCount;
    if (compact) {
        // The filled cells move to the front in their order; what is left behind is not read.
        // A cell moves to a position at or before its own, so moving in order loses none.
        std::sort(m_used.begin(), m_used.end());
        n = static_cast<int>(m_used.size());
        for (int i = 0; i < n; ++i) {
            Cell& cell = m_cells[static_cast<std::size_t>(m_used[static_cast<std::size_t>(i)])];
            SetRepresentative(cell);
            m_cells[static_cast<std::size_t>(i)] = cell;
            m_touched.push_back(i);
        }
    } else {
        for (Cell& cell : m_cells)
            SetRepresentative(cell);
        m_allTouched = true;
    }
    SplitBox(0, n, depth, 0);
    std::fill(m_lookup.begin(), m_lookup.end(), 0);
    for (int i = 0; i < n; ++i) {
        const Cell& cell = m_cells[static_cast<std::size_t>(i)];
        m_lookup[static_cast<std::size_t>(cell.cellNumber)] =
            static_cast<std::uint8_t>(cell.paletteIndex & 0xFF);
    }
}

void TMedianCut::SplitBox(int first, int end, int maxDepth, int level)
{
    if (first == end)
        return;
    std::int64_t total = 0;
    std::int64_t sum[3] = {0, 0, 0};
    std::int64_t plain[3] = {0, 0, 0};
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int i = first; i < end; ++i) {
        const Cell& cell = m_cells[static_cast<std::size_t>(i)];
        const int value[3] = {cell.red & 0xFF, cell.green & 0xFF, cell.blue & 0xFF};
        total += cell.count;
        for (int c = 0; c < 3; ++c) {
            sum[c] += static_cast<std::int64_t>(value[c]) * cell.count;
            plain[c] += value[c];
            lo[c] = std::min(lo[c], value[c]);
            hi[c] = std::max(hi[c], value[c]);
        }
    }
    // Only without compaction can a box hold no pixel; its mean is then the cells' own.
    const std::int64_t divisor = total == 0 ? end - first : total;
    const std::int64_t* sums = total == 0 ? plain : sum;
    int mean[3];
    for (int c = 0; c < 3; ++c)
        mean[c] = static_cast<int>(sums[c] / divisor);

    if (level == maxDepth || total == 0) {
        const int index = m_paletteCount;
        m_palette[static_cast<std::size_t>(index)] = MakeColor(mean[0], mean[1], mean[2]);
        for (int i = first; i < end; ++i)
            m_cells[static_cast<std::size_t>(i)].paletteIndex = index & 0xFFFF;
        ++m_paletteCount;
        return;
    }

    // Weights 1.2, 1.4 and 1.0, compared in whole numbers so that equal ranges tie exactly:
    // red wins ties, then green.
    const int weighted[3] = {12 * (hi[0] - lo[0]), 14 * (hi[1] - lo[1]), 10 * (hi[2] - lo[2])};
    int axis = 2;
    if (weighted[0] >= weighted[1] && weighted[0] >= weighted[2])
        axis = 0;
    else if (weighted[1] >= weighted[2])
        axis = 1;
    auto valueOf = [&](int i) {
        const Cell& cell = m_cells[static_cast<std::size_t>(i)];
        return axis == 0 ? cell.red : axis == 1 ? cell.green : cell.blue;
    };

    int i = first;
    int j = end;
    do {
        while (i < j && valueOf(i) <= mean[axis])
            ++i;
        while (i < j && valueOf(j - 1) > mean[axis])
            --j;
        if (i != j)
            std::swap(m_cells[static_cast<std::size_t>(i)],
                      m_cells[static_cast<std::size_t>(j - 1)]);
    } while (i != j);

    SplitBox(i, end, maxDepth, level + 1);
    SplitBox(first, i, maxDepth, level + 1);
}

Palette TMedianCut::CreatePaletteHandle() const
{
    return Palette(m_palette.begin(), m_palette.begin() + m_paletteCount);
}

namespace {

Bitmap Reduce(const Bitmap& source, int bits, const Bitmap* hidden)
{
    // The palette holds 256 entries at most, so deeper requests (15 and 16 bits) get 8.
    if (bits <= 0 || bits > 8)
        bits = 8;
    TMedianCut cut;
    bool counted = false;
    ForEachPixelColor(source, [&](std::size_t i, TColor c) {
        if (!hidden || hidden->ColorOfRaw(hidden->Pixels()[i]) != clWhite) {
            cut.AddColor(RgbOf(c));
            counted = true;
        }
    });
    // A wholly hidden picture still gets a palette.
    if (hidden && !counted)
        return Reduce(source, bits, nullptr);
    cut.BuildPalette(bits, true);

    Bitmap result(source.Width(), source.Height(), pf8bit);
    result.SetPalette(cut.CreatePaletteHandle());
    auto& out = result.Pixels();
    ForEachPixelColor(source, [&](std::size_t i, TColor c) { out[i] = cut.MapColor(RgbOf(c)); });
    return result;
}

} // namespace

Bitmap ReduceBitmapColors(const Bitmap& source, int bits)
{
    return Reduce(source, bits, nullptr);
}

Bitmap ReduceBitmapColors(const Bitmap& source, int bits, const Bitmap& hidden)
{
    const bool fits = hidden.Width() == source.Width() && hidden.Height() == source.Height();
    return Reduce(source, bits, fits ? &hidden : nullptr);
}

Bitmap ReduceBitmapColorsExactly(const Bitmap& source, int bits)
{
    Bitmap reduced = ReduceBitmapColors(source, bits);
    const std::size_t limit = std::size_t{1} << (bits <= 0 || bits > 8 ? 8 : bits);
    const Palette& cut = reduced.GetPalette();
    bool exact = true;
    std::unordered_map<TColor, std::uint32_t> indexOf;
    Palette colors;
    ForEachPixelColor(source, [&](std::size_t i, TColor c) {
        exact = exact && RgbOnly(cut[reduced.Pixels()[i]]) == c;
        if (colors.size() <= limit &&
            indexOf.emplace(c, static_cast<std::uint32_t>(colors.size())).second)
            colors.push_back(c);
    });
    // The cut's result when it lost nothing keeps what earlier versions made of such pictures.
    if (exact || colors.size() > limit)
        return reduced;
    Bitmap out(source.Width(), source.Height(), pf8bit);
    auto& pixels = out.Pixels();
    ForEachPixelColor(source, [&](std::size_t i, TColor c) { pixels[i] = indexOf.at(c); });
    out.SetPalette(std::move(colors));
    return out;
}

TColor FindUnusedColor(const Bitmap& bitmap)
{
    return FindUnusedColor([&](TColor candidate) { return BitmapHasColor(bitmap, candidate); });
}

TColor FindUnusedColor(const std::function<bool(TColor)>& used)
{
    std::mt19937 random(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> component(0, 255);
    TColor candidate = clFuchsia;
    for (int attempt = 0; attempt < 100000; ++attempt) {
        if (!used(candidate))
            return candidate;
        candidate = MakeColor(component(random), component(random), component(random));
    }
    return clFuchsia;
}

} // namespace quillaby
