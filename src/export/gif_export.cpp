#include "export/gif_export.h"

#include "export/gif_optimize.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quillaby {
namespace {

int PaletteIndexOf(const Palette& palette, TColor color)
{
    const auto it = std::find(palette.begin(), palette.end(), RgbOnly(color));
    return it == palette.end() ? -1 : static_cast<int>(it - palette.begin());
}

Bitmap ToPalette(const Bitmap& source, const Palette& palette)
{
    Bitmap out(source.Width(), source.Height(), pf8bit);
    out.SetPalette(palette);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            out.SetPixel(x, y, source.Pixel(x, y));
    return out;
}

// What becomes of a key colour that the frame's palette lacks.
enum class MissingKey
{
    NearestEntry, // the key becomes the palette's nearest colour
    BuiltPalette, // a palette of the picture's own colours is built, the key in it
    White,        // the palette stays and white becomes the key
};

// A picture rendered for a palette, and the key colour actually used.
struct PaletteRendering
{
    Bitmap bitmap;
    TColor key;
};

PaletteRendering RenderToPalette(const Bitmap& source, const Palette* palette, PixelFormat format,
                                 MissingKey missingKey, TColor key, int width, int height)
{
    key = RgbOnly(key);
    Bitmap result;
    if (palette) {
        const PixelFormat resultFormat = PixelFormatOfPaletteSize(palette->size(), format);
        result = Bitmap(source.Width(), source.Height(), resultFormat);
        const std::size_t searched = std::min<std::size_t>(palette->size(), 255);
        const bool keyInPalette =
            std::find(palette->begin(), palette->begin() + static_cast<std::ptrdiff_t>(searched),
                      key) != palette->begin() + static_cast<std::ptrdiff_t>(searched);
        if (keyInPalette) {
            result.SetPalette(*palette);
        } else if (missingKey == MissingKey::NearestEntry) {
            key = palette->empty()
                      ? key
                      : (*palette)[static_cast<std::size_t>(NearestPaletteIndex(*palette, key))];
            result.SetPalette(*palette);
        } else if (missingKey == MissingKey::BuiltPalette) {
            const std::size_t count = static_cast<std::size_t>(ColorCount(format));
            std::vector<TColor> distinct =
                SortedDistinctColors(source.Pixels().empty() ? std::vector<TColor>{} : [&] {
                    std::vector<TColor> all;
                    all.reserve(source.Pixels().size());
                    for (int y = 0; y < source.Height(); ++y)
                        for (int x = 0; x < source.Width(); ++x)
                            all.push_back(source.Pixel(x, y));
                    return all;
                }());
            if (distinct.size() > count)
                distinct.resize(count);
            Palette built(count, clBlack);
            std::copy(distinct.begin(), distinct.end(), built.begin());
            const std::size_t keyAt = std::min<std::size_t>(distinct.size(), 254);
            if (keyAt < built.size())
                built[keyAt] = key;
            result.SetPalette(std::move(built));
        } else {
            result.SetPalette(*palette);
            key = clWhite;
        }
    } else {
        result = Bitmap(source.Width(), source.Height(), format);
    }
    result.Fill(key);
    StretchDraw(result, Rect{0, 0, width, height}, source);
    return PaletteRendering{std::move(result), key};
}

GifBitmap Keyed(Bitmap bitmap, TColor key, int keyIndex)
{
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(key);
    return GifBitmap{std::move(bitmap), RgbOnly(key), keyIndex};
}

GifFrame EncoderFrame(const GifBitmap& rendered, const TransparencyMap* transparent)
{
    if (rendered.bitmap.Format() == pf24bit)
        return QuantizeForGif(rendered.bitmap, transparent, rendered.key);
    GifFrame frame = FrameOfPalettedBitmap(rendered.bitmap);
    if (transparent)
        SeparateKeyEntry(frame, *transparent, rendered.key, rendered.keyIndex);
    return frame;
}

// A frame as the plain export shows it: the colours its encoding starts from, clear where its
// map says so, on a screen of the given size.
GifScreen ScreenOf(const TKExIconCursor& frame, const TransparencyMap* map, TColor key, int width,
                   int height)
{
    GifScreen screen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kGifClear);
    const Bitmap rendering = RenderedOver(frame, key);
    // Like the plain export, a transparent export takes the colours of 24- and 32-bit frames
    // without blending them over the key.
    Bitmap32 argb;
    const bool unblended = map && frame.GetPixelFormat() >= pf24bit;
    if (unblended)
        frame.ToBitmap32(argb);
    const int w = std::min(rendering.Width(), width), h = std::min(rendering.Height(), height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * rendering.Width() + x;
            if (map && (*map)[i])
                continue;
            screen[static_cast<std::size_t>(y) * width + x] =
                RgbOnly(unblended ? ColorOf32(argb.Pixel(x, y)) : rendering.Pixel(x, y));
        }
    return screen;
}

std::size_t EncodedGifSize(const GifImage& image)
{
    MemoryStream out;
    SaveGif(image, out);
    return out.Bytes().size();
}

} // namespace

void TGlobalColorMap::ImportPalette(const Palette& palette)
{
    m_colors.assign(palette.begin(),
                    palette.begin() +
                        static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256)));
    for (TColor& c : m_colors)
        c = RgbOnly(c);
}

int TGlobalColorMap::Add(TColor color)
{
    const int index = IndexOf(color);
    if (index >= 0)
        return index;
    if (m_colors.size() >= 256)
        return -1;
    m_colors.push_back(RgbOnly(color));
    return Count() - 1;
}

int TGlobalColorMap::IndexOf(TColor color) const
{
    return PaletteIndexOf(m_colors, color);
}

TransparencyMap GifTransparency(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    TransparencyMap map(argb.Pixels().size());
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = AlphaOf32(argb.Pixels()[i]) < kGifAlphaThreshold ? 1 : 0;
    return map;
}

GifBitmap ReduceArgbForGif(const Bitmap32& argb, TColor key, bool useAlpha, PixelFormat target)
{
    const int w = argb.Width(), h = argb.Height();
    // Two extra rows whose first pixel is the key put the key into the reduced palette.
    Bitmap widened(w, h + 2, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            widened.SetRaw(x, y, ColorOf32(argb.Pixel(x, y)));
    widened.SetRaw(0, h + 1, RgbOnly(key));
    const int bits = BitsPerPixel(target);
    const Bitmap reduced = ReduceBitmapColors(widened, bits == 0 ? 8 : bits);
    const auto keyIndex = reduced.Raw(0, h + 1);
    const TColor reducedKey = reduced.Pixel(0, h + 1);

    Bitmap out(w, h, pf8bit);
    out.SetPalette(reduced.GetPalette());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool clear = useAlpha && AlphaOf32(argb.Pixel(x, y)) < kGifAlphaThreshold;
            out.SetRaw(x, y, clear ? keyIndex : reduced.Raw(x, y));
        }
    return Keyed(std::move(out), reducedKey, static_cast<int>(keyIndex));
}

GifBitmap RenderFrameForGif(const TKExIconCursor& frame, PixelFormat target, bool opaque,
                            TColor key)
{
    key = RgbOnly(key);
    const PixelFormat format = frame.GetPixelFormat();
    Bitmap rendering = RenderedOver(frame, key);
    const int w = rendering.Width(), h = rendering.Height();

    if (format < pf8bit) {
        TGlobalColorMap map;
        map.ImportPalette(StandardPalette16());
        const int keyIndex = map.Add(key);
        return Keyed(ToPalette(rendering, map.ExportPalette()), key, keyIndex);
    }
    if (format == pf8bit)
        return Keyed(std::move(rendering), key, -1);
    if (format == pf15bit || format == pf16bit || opaque) {
        const std::optional<Palette> palette = frame.GetPalette();
        if (palette && !palette->empty()) {
            PaletteRendering placed =
                RenderToPalette(rendering, &*palette, target, MissingKey::BuiltPalette, key, w, h);
            const int keyIndex = PaletteIndexOf(placed.bitmap.GetPalette(), placed.key);
            return Keyed(std::move(placed.bitmap), placed.key, keyIndex);
        }
        Bitmap reduced = ReduceBitmapColors(rendering, 8);
        const int keyIndex = PaletteIndexOf(reduced.GetPalette(), key);
        return Keyed(std::move(reduced), key, keyIndex);
    }
    // Frames of 24 bits are keyed by their mask as 32-bit ones are by their alpha, so their
    // transparent pixels do not show the colour stored under the mask.
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    return ReduceArgbForGif(argb, key, true, target);
}

int GifDelay(std::int64_t jiffies)
{
    // Rounds half to even, as every jiffy conversion does.
    const double delay = std::nearbyint(static_cast<double>(jiffies) * 1.6667);
    return static_cast<int>(std::clamp(delay, 0.0, 65535.0));
}

GifImage BuildAnimatedGif(const TKAniCur& document, const GifExportOptions& options,
                          const ProgressFn& progress)
{
    const int steps = document.StepCount();
    GifImage gif;
    gif.loopForever = true;

    // Each frame's map is made once, however many steps show the frame.
    std::vector<std::optional<TransparencyMap>> maps(document.Frames.size());
    auto mapOf = [&](std::size_t index) -> const TransparencyMap& {
        if (!maps[index])
            maps[index] = GifTransparency(*document.Frames[index]);
        return *maps[index];
    };

    TColor key = RgbOnly(options.background);
    bool transparent = options.transparent;
    if (transparent && steps > 0) {
        key = FindUnusedColor(RenderedOver(document.StepFrame(0), clWhite));
        bool any = false;
        for (std::size_t index = 0; index < maps.size() && !any; ++index) {
            const TransparencyMap& map = mapOf(index);
            any = std::find(map.begin(), map.end(), 1) != map.end();
        }
        // Without any transparent pixel the export is an opaque one, on the background colour
        // the user chose rather than on a key colour nobody sees.
        if (!any) {
            transparent = false;
            key = RgbOnly(options.background);
        }
    }

    if (options.optimize) {
        int width = 0, height = 0;
        for (int step = 0; step < steps; ++step) {
            width = std::max(width, document.StepFrame(step).GetWidth());
            height = std::max(height, document.StepFrame(step).GetHeight());
        }
        // The plain export dithers 24- and 32-bit frames of a transparent export, so their
        // colours may stray a little here too; every other frame keeps its colours exactly there,
        // so it does here.
        bool dithered = transparent;
        std::vector<GifScreen> screens(document.Frames.size());
        std::vector<int> stepScreen, delays;
        for (int step = 0; step < steps; ++step) {
            const auto index = static_cast<std::size_t>(document.StepFrameIndex(step));
            if (screens[index].empty())
                screens[index] =
                    ScreenOf(*document.Frames[index], transparent ? &mapOf(index) : nullptr, key,
                             width, height);
            dithered = dithered && document.Frames[index]->GetPixelFormat() >= pf24bit;
            stepScreen.push_back(static_cast<int>(index));
            delays.push_back(GifDelay(options.useCommonTiming ? std::llabs(options.commonTiming)
                                                              : document.StepRate(step)));
        }
        GifImage optimized =
            BuildOptimizedGif(width, height, screens, stepScreen, delays, key, dithered);
        // Large frames that change everywhere can code smaller with a palette and dithering of
        // their own: the smaller file wins, and an optimised file is never the larger one.
        GifExportOptions plainOptions = options;
        plainOptions.optimize = false;
        GifImage plain = BuildAnimatedGif(document, plainOptions, progress);
        return EncodedGifSize(optimized) <= EncodedGifSize(plain) ? optimized : plain;
    }

    for (int step = 0; step < steps; ++step) {
        const TKExIcon& frame = document.StepFrame(step);
        const GifBitmap rendered = RenderFrameForGif(frame, pf8bit, !transparent, key);
        const TransparencyMap* map =
            transparent ? &mapOf(static_cast<std::size_t>(document.StepFrameIndex(step))) : nullptr;
        GifFrame out = EncoderFrame(rendered, map);
        out.disposal = 2;
        out.delay = GifDelay(options.useCommonTiming ? std::llabs(options.commonTiming)
                                                     : document.StepRate(step));
        if (!transparent)
            out.transparentIndex = -1;
        gif.width = std::max(gif.width, out.width);
        gif.height = std::max(gif.height, out.height);
        gif.frames.push_back(std::move(out));
        if (progress)
            progress(step + 1, steps);
    }
    OptimizeColorMaps(gif);
    if (options.applyToScreen && !gif.globalPalette.empty())
        gif.backgroundIndex = NearestPaletteIndex(gif.globalPalette, options.background);
    return gif;
}

} // namespace quillaby
