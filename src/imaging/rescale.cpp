#include "imaging/rescale.h"

#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace quillaby {
namespace {

double Mitchell(double x)
{
    constexpr double b = 1.0 / 3.0;
    constexpr double c = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0)
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) /
               6;
    if (x < 2.0)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
                (8 * b + 24 * c)) /
               6;
    return 0;
}

double BSpline(double x)
{
    x = std::fabs(x);
    if (x < 1.0)
        return 2.0 / 3.0 - x * x + x * x * x / 2;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6;
    }
    return 0;
}

struct Contribution
{
    int pixel;
    double weight;
};

// Positions outside the picture are mirrored back in: -j on the left, 2n - 1 - j on the
// right, repeated for windows wider than the picture itself.
int Mirror(int j, int n)
{
    while (j < 0 || j >= n)
        j = j < 0 ? -j : 2 * n - 1 - j;
    return j;
}

// For each destination position, the source positions that make it and their weights.
std::vector<std::vector<Contribution>> Contributions(int sourceSize, int destinationSize,
                                                     const ResampleKernel& kernel)
{
    // The end pixels of source and destination line up; a one-pixel destination takes the
    // source's middle.
    const bool single = destinationSize == 1 || sourceSize == 1;
    const double scale = single ? static_cast<double>(destinationSize) / sourceSize
                                : static_cast<double>(destinationSize - 1) / (sourceSize - 1);
    const double width = scale >= 1 ? kernel.support : kernel.support / scale;
    const double factor = scale >= 1 ? 1.0 : scale;
    std::vector<std::vector<Contribution>> all(static_cast<std::size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i) {
        const double center = destinationSize == 1 ? (sourceSize - 1) / 2.0 : i / scale;
        auto& list = all[static_cast<std::size_t>(i)];
        double sum = 0;
        const int left = static_cast<int>(std::floor(center - width));
        const int right = static_cast<int>(std::ceil(center + width));
        for (int j = left; j <= right; ++j) {
            const double w = kernel.weight((center - j) * factor) * factor;
            if (w == 0)
                continue;
            list.push_back({Mirror(j, sourceSize), w});
            sum += w;
        }
        // Normalised, so a flat area (a key colour in particular) keeps its exact value.
        if (sum != 0)
            for (Contribution& c : list)
                c.weight /= sum;
    }
    return all;
}

// Rounds half up into 0..255: truncation is the floor for what is not negative, and costs no
// library call where the target has no rounding instruction.
std::uint8_t ToByte(double v)
{
    const double shifted = v + 0.5;
    if (!(shifted >= 1.0))
        return 0;
    if (shifted >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(static_cast<int>(shifted));
}

// The contributions laid out flat: destination i takes `count[i]` entries from `first[i]` on.
struct WeightTable
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> pixel;
    std::vector<double> weight;
    // The weights in 14-bit fixed point as two's complement words, for the 32-bit filter.
    std::vector<std::uint64_t> fixed;

    explicit WeightTable(const std::vector<std::vector<Contribution>>& lists)
    {
        for (const auto& list : lists) {
            first.push_back(static_cast<int>(pixel.size()));
            count.push_back(static_cast<int>(list.size()));
            for (const Contribution& c : list) {
                pixel.push_back(c.pixel);
                weight.push_back(c.weight);
                fixed.push_back(
                    static_cast<std::uint64_t>(std::int64_t{std::lround(c.weight * 16384)}));
            }
        }
    }
};

// Two doubles side by side: the row pass filters two rows at once, one in each lane, so a
// lane's products and sums are exactly those of one row alone.
using DoublePair = double __attribute__((vector_size(16)));

// Along each row: every destination pixel sums its source pixels in the table's order. A grey
// picture (masks, alpha) sums one channel: the other two would come out the same. Source rows
// are first spread into doubles, a pair of rows at a time, so a pixel is unpacked once rather
// than once per tap.
template <bool Grey>
void FilterRows(const std::uint32_t* in, int sourceWidth, std::uint32_t* out, int rows,
                const WeightTable& table)
{
    constexpr std::size_t channels = Grey ? 1 : 3;
    const auto width = table.first.size();
    std::vector<DoublePair> spread(channels * static_cast<std::size_t>(sourceWidth));
    const int* pixels = table.pixel.data();
    const double* weights = table.weight.data();
    for (int y = 0; y < rows; y += 2) {
        // An odd last row is paired with itself; the second lane is then not written.
        const bool pair = y + 1 < rows;
        const std::uint32_t* row0 = in + static_cast<std::size_t>(y) * sourceWidth;
        const std::uint32_t* row1 = pair ? row0 + sourceWidth : row0;
        for (int x = 0; x < sourceWidth; ++x) {
            const TColor p = row0[x], q = row1[x];
            DoublePair* at = spread.data() + channels * static_cast<std::size_t>(x);
            at[0] = DoublePair{static_cast<double>(RedOf(p)), static_cast<double>(RedOf(q))};
            if constexpr (!Grey) {
                at[1] =
                    DoublePair{static_cast<double>(GreenOf(p)), static_cast<double>(GreenOf(q))};
                at[2] = DoublePair{static_cast<double>(BlueOf(p)), static_cast<double>(BlueOf(q))};
            }
        }
        std::uint32_t* target0 = out + static_cast<std::size_t>(y) * width;
        std::uint32_t* target1 = target0 + width;
        for (std::size_t i = 0; i < width; ++i) {
            DoublePair r{0, 0}, g{0, 0}, b{0, 0};
            const int end = table.first[i] + table.count[i];
            for (int k = table.first[i]; k < end; ++k) {
                const DoublePair* p =
                    spread.data() + channels * static_cast<std::size_t>(pixels[k]);
                const DoublePair w{weights[k], weights[k]};
                r += p[0] * w;
                if constexpr (!Grey) {
                    g += p[1] * w;
                    b += p[2] * w;
                }
            }
            for (int lane = 0; lane < (pair ? 2 : 1); ++lane) {
                const std::uint8_t red = ToByte(r[lane]);
                (lane == 0 ? target0 : target1)[i] =
                    Grey ? MakeColor(red, red, red)
                         : MakeColor(red, ToByte(g[lane]), ToByte(b[lane]));
            }
        }
    }
}

// Down the columns, a whole row at a time so the source rows are read in order; each pixel
// still adds its contributions in the table's order, so the sums are the same to the bit.
template <bool Grey>
void FilterColumns(const std::uint32_t* in, int width, std::uint32_t* out, const WeightTable& table)
{
    std::vector<double> r(static_cast<std::size_t>(width)), g(r.size()), b(r.size());
    for (std::size_t i = 0; i < table.first.size(); ++i) {
        std::fill(r.begin(), r.end(), 0.0);
        if constexpr (!Grey) {
            std::fill(g.begin(), g.end(), 0.0);
            std::fill(b.begin(), b.end(), 0.0);
        }
        const int end = table.first[i] + table.count[i];
        for (int k = table.first[i]; k < end; ++k) {
            const std::uint32_t* row =
                in + static_cast<std::size_t>(table.pixel[static_cast<std::size_t>(k)]) * width;
            const double w = table.weight[static_cast<std::size_t>(k)];
            for (int x = 0; x < width; ++x) {
                const TColor p = row[x];
                r[static_cast<std::size_t>(x)] += RedOf(p) * w;
                if constexpr (!Grey) {
                    g[static_cast<std::size_t>(x)] += GreenOf(p) * w;
                    b[static_cast<std::size_t>(x)] += BlueOf(p) * w;
                }
            }
        }
        std::uint32_t* target = out + i * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t red = ToByte(r[static_cast<std::size_t>(x)]);
            target[x] = Grey ? MakeColor(red, red, red)
                             : MakeColor(red, ToByte(g[static_cast<std::size_t>(x)]),
                                         ToByte(b[static_cast<std::size_t>(x)]));
        }
    }
}

// The tables for one source size, destination size and kernel. Every frame of an animation is
// resized alike, three pictures a frame, so the few most recent tables are kept for reuse.
// Shared, so a table in use stays alive when a later lookup pushes it out.
std::shared_ptr<const WeightTable> CachedTable(int sourceSize, int destinationSize,
                                               const ResampleKernel& kernel)
{
    struct Entry
    {
        int sourceSize;
        int destinationSize;
        // By value: a kernel built on the stack may reuse another one's address.
        ResampleKernel kernel;
        std::shared_ptr<const WeightTable> table;
    };
    constexpr std::size_t kKept = 4;
    thread_local std::vector<Entry> kept;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].sourceSize == sourceSize && kept[i].destinationSize == destinationSize &&
            kept[i].kernel.weight == kernel.weight && kept[i].kernel.support == kernel.support) {
            // The newest use goes to the front, so the oldest one falls off the end.
            std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept.front().table;
        }
    if (kept.size() == kKept)
        kept.pop_back();
    kept.insert(kept.begin(), Entry{sourceSize, destinationSize, kernel,
                                    std::make_shared<const WeightTable>(
                                        Contributions(sourceSize, destinationSize, kernel))});
    return kept.front().table;
}

// Two channels of a 32-bit pixel in one 64-bit word, 32 bits apart (blue with red, green with
// alpha), so a tap costs two multiplications instead of four. Every sum fits a signed 32-bit
// lane, so the low lane's sign can be taken back out of the high one: each lane ends up with
// exactly the sum its channel would have alone.
struct LanePair
{
    std::uint64_t low;  // blue, red
    std::uint64_t high; // green, alpha

    // The weight as a two's complement word: a negative one subtracts from both lanes alike.
    void Add(const LanePair& p, std::uint64_t weight)
    {
        low += p.low * weight;
        high += p.high * weight;
    }
    // Each lane's sum shifted out of fixed point and clamped to a byte.
    Color32 Bytes() const
    {
        const auto lane = [](std::uint64_t sum, int shift) -> Color32 {
            const auto first = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
            const auto second =
                static_cast<std::int64_t>(sum - static_cast<std::uint64_t>(std::int64_t{first})) >>
                32;
            const auto byte = [](std::int64_t v) {
                v >>= 14;
                // Rarely taken: only overshooting edges leave the byte range.
                if (static_cast<std::uint64_t>(v) > 255)
                    v = v < 0 ? 0 : 255;
                return static_cast<Color32>(v);
            };
            return byte(first) << shift | byte(second) << (shift + 16);
        };
        return lane(low, 0) | lane(high, 8);
    }
};

// The rounding half of a 14-bit fixed-point sum, in both lanes.
constexpr std::uint64_t kHalfInBothLanes = (std::uint64_t{8192} << 32) | 8192;

// Multiplying by 1 + 2^16 copies the byte at bit 16 to bit 32, where the mask keeps it.
LanePair Spread(Color32 p)
{
    constexpr std::uint64_t kLanes = 0x000000FF000000FFull;
    constexpr std::uint64_t kCopy = 0x10001;
    return {(std::uint64_t{p & 0x00FF00FFu} * kCopy) & kLanes,
            (std::uint64_t{(p >> 8) & 0x00FF00FFu} * kCopy) & kLanes};
}

Bitmap Filled(int width, int height, TColor color)
{
    Bitmap b(width, height, pf24bit);
    b.Fill(color);
    return b;
}

} // namespace

const ResampleKernel& MitchellKernel()
{
    static const ResampleKernel kernel{Mitchell, 2.0};
    return kernel;
}

const ResampleKernel& BSplineKernel()
{
    static const ResampleKernel kernel{BSpline, 2.0};
    return kernel;
}

void FilteredRescale(const Bitmap& source, Bitmap& destination, const ResampleKernel& kernel)
{
    if (source.Empty())
        throw Error(texts::kSourceBitmapTooSmall);
    destination.SetFormat(pf24bit);
    if (destination.Empty())
        return;
    const int sw = source.Width(), sh = source.Height();
    const int dw = destination.Width(), dh = destination.Height();

    // Only a picture of another format is converted, straight into the colours the filter
    // reads: a copy of a large one costs as much as it. Masks come as 1-bit pictures, so runs
    // of one raw value are looked up once.
    std::vector<std::uint32_t> converted;
    if (source.Format() != pf24bit) {
        converted.reserve(source.Pixels().size());
        std::uint32_t lastRaw = 0;
        TColor lastColor = RgbOnly(source.ColorOfRaw(lastRaw));
        for (std::uint32_t raw : source.Pixels()) {
            if (raw != lastRaw) {
                lastRaw = raw;
                lastColor = RgbOnly(source.ColorOfRaw(raw));
            }
            converted.push_back(lastColor);
        }
    }
    const auto& in = source.Format() == pf24bit ? source.Pixels() : converted;
    Bitmap temporary(dw, sh, pf24bit);
    const auto acrossTable = CachedTable(sw, dw, kernel);
    const auto downTable = CachedTable(sh, dh, kernel);
    const WeightTable& across = *acrossTable;
    const WeightTable& down = *downTable;
    const bool grey = std::all_of(in.begin(), in.end(), [](std::uint32_t p) {
        return RedOf(p) == GreenOf(p) && RedOf(p) == BlueOf(p);
    });
    auto* middle = temporary.Pixels().data();
    auto* out = destination.Pixels().data();
    if (grey) {
        FilterRows<true>(in.data(), sw, middle, sh, across);
        FilterColumns<true>(middle, dw, out, down);
    } else {
        FilterRows<false>(in.data(), sw, middle, sh, across);
        FilterColumns<false>(middle, dw, out, down);
    }
}

Bitmap32 FilteredRescaleArgb(const Bitmap32& source, int width, int height,
                             const ResampleKernel& kernel)
{
    if (source.Empty())
        throw Error(texts::kSourceBitmapTooSmall);
    const int sw = source.Width(), sh = source.Height();
    Bitmap32 destination(width, height);
    if (width <= 0 || height <= 0)
        return destination;
    // Each pass rounds to bytes between, as the 24-bit filter does. Weights are fixed point
    // (14 bits): a cursor theme resamples hundreds of frames and integer sums are several
    // times faster, at a difference of at most one step in a channel.
    const auto acrossTable = CachedTable(sw, width, kernel);
    const auto downTable = CachedTable(sh, height, kernel);
    const WeightTable& across = *acrossTable;
    const WeightTable& down = *downTable;
    const std::size_t dw = static_cast<std::size_t>(width);

    // Two rows, then two columns, at a time: a tap's pixel number and weight are read once for
    // both, and the column sums stay out of memory.
    std::vector<LanePair> rows(2 * static_cast<std::size_t>(sw));
    std::vector<LanePair> middle(dw * static_cast<std::size_t>(sh));
    const Color32* in = source.Pixels().data();
    for (int y = 0; y < sh; y += 2) {
        // An odd last row is paired with itself and only once written.
        const bool pair = y + 1 < sh;
        const Color32* in0 = in + static_cast<std::size_t>(y) * sw;
        const Color32* in1 = pair ? in0 + sw : in0;
        LanePair* row0 = rows.data();
        LanePair* row1 = row0 + sw;
        for (int x = 0; x < sw; ++x) {
            row0[x] = Spread(in0[x]);
            row1[x] = Spread(in1[x]);
        }
        LanePair* out0 = middle.data() + static_cast<std::size_t>(y) * dw;
        for (std::size_t i = 0; i < dw; ++i) {
            LanePair sum0{kHalfInBothLanes, kHalfInBothLanes}, sum1 = sum0;
            for (int k = across.first[i], end = k + across.count[i]; k < end; ++k) {
                const auto p = static_cast<std::size_t>(across.pixel[k]);
                const std::uint64_t w = across.fixed[k];
                sum0.Add(row0[p], w);
                sum1.Add(row1[p], w);
            }
            out0[i] = Spread(sum0.Bytes());
            if (pair)
                out0[dw + i] = Spread(sum1.Bytes());
        }
    }
    Color32* out = destination.Pixels().data();
    for (int i = 0; i < height; ++i) {
        const int first = down.first[i], end = first + down.count[i];
        Color32* target = out + static_cast<std::size_t>(i) * dw;
        for (std::size_t x = 0; x < dw; x += 2) {
            // An odd last column is paired with itself and only once written.
            const std::size_t x1 = x + 1 < dw ? x + 1 : x;
            LanePair sum0{kHalfInBothLanes, kHalfInBothLanes}, sum1 = sum0;
            for (int k = first; k < end; ++k) {
                const LanePair* line = middle.data() + static_cast<std::size_t>(down.pixel[k]) * dw;
                const std::uint64_t w = down.fixed[k];
                sum0.Add(line[x], w);
                sum1.Add(line[x1], w);
            }
            target[x] = sum0.Bytes();
            target[x1] = sum1.Bytes();
        }
    }
    return destination;
}

int CenterOffset(int targetSize, int sourceSize)
{
    return (targetSize - sourceSize) / 2;
}

void PlacePicture(const Bitmap& source, Bitmap& target, ResizeOption option,
                  const ResampleKernel& kernel)
{
    switch (option) {
    case ResizeOption::Stretch:
        FilteredRescale(source, target, kernel);
        break;
    case ResizeOption::Center:
        DrawAt(target, CenterOffset(target.Width(), source.Width()),
               CenterOffset(target.Height(), source.Height()), source);
        break;
    case ResizeOption::Crop:
        DrawAt(target, 0, 0, source);
        break;
    }
}

namespace {

// Places the colour weighted by its coverage (grey, white = opaque) beside the coverage, then
// divides the weight out again, so the colour under transparent pixels, the key, never bleeds
// into the picture's edges. Target pixels that nothing covers take the key.
void PlaceWeighted(const Bitmap& color, const Bitmap& coverage, Bitmap& newColor,
                   Bitmap& newCoverage, ResizeOption option, TColor key)
{
    Bitmap weighted(color.Width(), color.Height(), pf24bit);
    for (int y = 0; y < color.Height(); ++y)
        for (int x = 0; x < color.Width(); ++x) {
            const int a = RedOf(coverage.Pixel(x, y));
            const TColor c = color.Pixel(x, y);
            auto weigh = [a](int v) { return (v * a + 127) / 255; };
            weighted.SetRaw(x, y, MakeColor(weigh(RedOf(c)), weigh(GreenOf(c)), weigh(BlueOf(c))));
        }
    Bitmap placed = Filled(newColor.Width(), newColor.Height(), clBlack);
    PlacePicture(weighted, placed, option, BSplineKernel());
    PlacePicture(coverage, newCoverage, option, BSplineKernel());
    for (int y = 0; y < newColor.Height(); ++y)
        for (int x = 0; x < newColor.Width(); ++x) {
            const int a = RedOf(newCoverage.Pixel(x, y));
            if (a == 0) {
                newColor.SetRaw(x, y, key);
                continue;
            }
            const TColor p = placed.Pixel(x, y);
            auto unweigh = [a](int v) { return std::min(255, (v * 255 + a / 2) / a); };
            newColor.SetRaw(x, y,
                            MakeColor(unweigh(RedOf(p)), unweigh(GreenOf(p)), unweigh(BlueOf(p))));
        }
}

} // namespace

void FitPictureToFrame(Bitmap& color, Bitmap& maskOrAlpha, ResizeOption option, int targetWidth,
                       int targetHeight, PixelFormat format, TColor key)
{
    if (color.Width() == targetWidth && color.Height() == targetHeight)
        return;
    key = RgbOnly(key);
    Bitmap newColor = Filled(targetWidth, targetHeight, key);

    if (format == pf32bit) {
        Bitmap newAlpha = Filled(targetWidth, targetHeight, clBlack);
        PlaceWeighted(color, maskOrAlpha, newColor, newAlpha, option, key);
        newColor.SetTransparentColor(key);
        newAlpha.SetTransparent(false);
        color = std::move(newColor);
        maskOrAlpha = std::move(newAlpha);
        return;
    }

    // The mask is rebuilt from the key colour; the incoming one is not read. A pixel is shown
    // where at least half of it is covered, in its own colour: a format without alpha has no
    // room for a blend with the key.
    Bitmap coverage(color.Width(), color.Height(), pf24bit);
    for (int y = 0; y < color.Height(); ++y)
        for (int x = 0; x < color.Width(); ++x)
            coverage.SetRaw(x, y, color.Pixel(x, y) == key ? clBlack : clWhite);
    Bitmap newCoverage = Filled(targetWidth, targetHeight, clBlack);
    PlaceWeighted(color, coverage, newColor, newCoverage, option, key);
    Bitmap newMask(targetWidth, targetHeight, pf24bit);
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x) {
            const bool shown = RedOf(newCoverage.Pixel(x, y)) >= kShownFromAlpha;
            newMask.SetRaw(x, y, shown ? clBlack : clWhite);
            if (!shown)
                newColor.SetRaw(x, y, key);
        }

    if (IsPaletted(format)) {
        Bitmap reduced = ReduceBitmapColors(newColor, BitsPerPixel(format));
        reduced.SetTransparent(true);
        reduced.SetTransparentColor(key);
        color = std::move(reduced);
    } else {
        newColor.SetTransparentColor(key);
        color = std::move(newColor);
    }
    maskOrAlpha = std::move(newMask);
}

} // namespace quillaby
