#include "imaging/rescale.h"

#include "imaging/median_cut.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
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

std::uint8_t ToByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

// One pass along rows (horizontal) or columns: `read(line, k)` gives the colour at position k
// of a line, `write(line, i, colour)` stores the result.
template <typename Read, typename Write>
void FilterLines(int lines, const std::vector<std::vector<Contribution>>& contributions, Read read,
                 Write write)
{
    for (int line = 0; line < lines; ++line)
        for (std::size_t i = 0; i < contributions.size(); ++i) {
            double r = 0, g = 0, b = 0;
            for (const Contribution& c : contributions[i]) {
                const TColor p = read(line, c.pixel);
                r += RedOf(p) * c.weight;
                g += GreenOf(p) * c.weight;
                b += BlueOf(p) * c.weight;
            }
            write(line, static_cast<int>(i), MakeColor(ToByte(r), ToByte(g), ToByte(b)));
        }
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

    // Only a picture of another format is converted: a copy of a large one costs as much as it.
    Bitmap converted;
    if (source.Format() != pf24bit)
        converted = ConvertedTo(source, pf24bit);
    const Bitmap& colors = source.Format() == pf24bit ? source : converted;
    Bitmap temporary(dw, sh, pf24bit);
    FilterLines(
        sh, Contributions(sw, dw, kernel), [&](int y, int x) { return colors.Raw(x, y); },
        [&](int y, int x, TColor c) { temporary.SetRaw(x, y, c); });
    FilterLines(
        dw, Contributions(sh, dh, kernel), [&](int x, int y) { return temporary.Raw(x, y); },
        [&](int x, int y, TColor c) { destination.SetRaw(x, y, c); });
}

Bitmap32 FilteredRescaleArgb(const Bitmap32& source, int width, int height,
                             const ResampleKernel& kernel)
{
    if (source.Empty())
        throw Error(texts::kSourceBitmapTooSmall);
    const int sw = source.Width(), sh = source.Height();
    Bitmap32 temporary(width, sh), destination(width, height);
    // Each pass rounds to bytes between, as the 24-bit filter does. Weights are fixed point
    // (14 bits): a cursor theme resamples hundreds of frames and integer sums are several
    // times faster, at a difference of at most one step in a channel.
    struct Tap
    {
        int pixel;
        std::int32_t weight;
    };
    const auto taps = [&](int from, int to) {
        std::vector<std::vector<Tap>> all;
        for (const auto& list : Contributions(from, to, kernel)) {
            auto& out = all.emplace_back();
            for (const Contribution& c : list)
                out.push_back({c.pixel, static_cast<std::int32_t>(std::lround(c.weight * 16384))});
        }
        return all;
    };
    const auto pass = [](const std::vector<std::vector<Tap>>& contributions, int lines,
                         const Color32* in, std::ptrdiff_t inLine, std::ptrdiff_t inStep,
                         Color32* out, std::ptrdiff_t outLine, std::ptrdiff_t outStep) {
        for (int line = 0; line < lines; ++line)
            for (std::size_t i = 0; i < contributions.size(); ++i) {
                std::int32_t sum[4] = {8192, 8192, 8192, 8192};
                for (const Tap& t : contributions[i]) {
                    const Color32 p = in[line * inLine + t.pixel * inStep];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += static_cast<std::int32_t>((p >> (8 * k)) & 0xFF) * t.weight;
                }
                Color32 result = 0;
                for (int k = 0; k < 4; ++k)
                    result |= static_cast<Color32>(std::clamp(sum[k] >> 14, 0, 255)) << (8 * k);
                out[line * outLine + static_cast<std::ptrdiff_t>(i) * outStep] = result;
            }
    };
    pass(taps(sw, width), sh, source.Pixels().data(), sw, 1, temporary.Pixels().data(), width, 1);
    pass(taps(sh, height), width, temporary.Pixels().data(), 1, width, destination.Pixels().data(),
         1, width);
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

void FitPictureToFrame(Bitmap& color, Bitmap& maskOrAlpha, ResizeOption option, int targetWidth,
                       int targetHeight, PixelFormat format, TColor key)
{
    if (color.Width() == targetWidth && color.Height() == targetHeight)
        return;
    key = RgbOnly(key);
    Bitmap newColor = Filled(targetWidth, targetHeight, key);

    if (format == pf32bit) {
        Bitmap newAlpha = Filled(targetWidth, targetHeight, clBlack);
        PlacePicture(color, newColor, option, BSplineKernel());
        PlacePicture(maskOrAlpha, newAlpha, option, BSplineKernel());
        newColor.SetTransparentColor(key);
        newAlpha.SetTransparent(false);
        color = std::move(newColor);
        maskOrAlpha = std::move(newAlpha);
        return;
    }

    // The mask is rebuilt from the key colour; the incoming one is not read.
    Bitmap sourceMask(color.Width(), color.Height(), pf24bit);
    for (int y = 0; y < color.Height(); ++y)
        for (int x = 0; x < color.Width(); ++x)
            sourceMask.SetRaw(x, y, color.Pixel(x, y) == key ? clWhite : clBlack);
    Bitmap newMask = Filled(targetWidth, targetHeight, clWhite);
    PlacePicture(color, newColor, option, BSplineKernel());
    PlacePicture(sourceMask, newMask, option, BSplineKernel());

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
