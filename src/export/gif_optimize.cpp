// The size-optimised GIF encoding.
//
// Pixels are compared by the colour they show after quantisation, never by index, so frames
// with a map of their own still crop against the frames around them.
#include "export/gif_optimize.h"

#include "platform/errors.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quillaby {
namespace {

// Up to this mean square error per channel a shared map serves a picture: about 40 dB when the
// plain export dithers it anyway, about 48 dB when the plain export keeps its colours.
constexpr double kSharedMapError = 6.5;
constexpr double kExactSharedMapError = 1.0;

[[noreturn]] void Fail(const char* reason)
{
    throw Error(Format(texts::kGifWriteError, reason));
}

using ColorCounts = std::unordered_map<std::uint32_t, std::uint32_t>;

void CountColors(const GifScreen& screen, std::uint32_t weight, ColorCounts& counts)
{
    for (const std::uint32_t c : screen)
        if (c != kGifClear)
            counts[c] += weight;
}

// At most 255 colours for the counted ones (one entry stays for transparency): the colours
// themselves when they are few enough, else libimagequant's choice.
Palette PaletteFor(const ColorCounts& counts, int quality)
{
    constexpr int kMaxColors = 255;
    Palette palette;
    if (counts.size() <= kMaxColors) {
        for (const auto& entry : counts)
            palette.push_back(entry.first);
        std::sort(palette.begin(), palette.end());
        return palette;
    }
    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr)
        Fail("out of memory");
    liq_set_max_colors(attr.get(), kMaxColors);
    liq_set_quality(attr.get(), 0, quality);
    // The slowest, finest search costs little on a histogram.
    liq_set_speed(attr.get(), 1);
    std::unique_ptr<liq_histogram, void (*)(liq_histogram*)> histogram(
        liq_histogram_create(attr.get()), liq_histogram_destroy);
    if (!histogram)
        Fail("out of memory");
    std::vector<liq_histogram_entry> entries;
    entries.reserve(counts.size());
    for (const auto& entry : counts) {
        const TColor c = entry.first;
        entries.push_back(liq_histogram_entry{liq_color{static_cast<unsigned char>(RedOf(c)),
                                                        static_cast<unsigned char>(GreenOf(c)),
                                                        static_cast<unsigned char>(BlueOf(c)), 255},
                                              entry.second});
    }
    liq_result* raw = nullptr;
    if (liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                 static_cast<int>(entries.size()), 0) != LIQ_OK ||
        liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw)
        Fail("the picture cannot be quantized");
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw, liq_result_destroy);
    const liq_palette* entriesOut = liq_get_palette(result.get());
    for (unsigned i = 0; i < entriesOut->count; ++i)
        palette.push_back(MakeColor(entriesOut->entries[i].r, entriesOut->entries[i].g,
                                    entriesOut->entries[i].b));
    return palette;
}

int Distance(TColor a, TColor b)
{
    const int r = RedOf(a) - RedOf(b), g = GreenOf(a) - GreenOf(b), bl = BlueOf(a) - BlueOf(b);
    return r * r + g * g + bl * bl;
}

// A picture's pixels in a palette's nearest colours, without error diffusion: diffusion would
// give pixels that stay the same a different pattern in every frame and undo the cropping.
struct Mapped
{
    GifScreen pixels;
    double error = 0; // mean square error per channel over the shown pixels
};

class NearestColors
{
public:
    explicit NearestColors(const Palette& palette) : m_palette(palette) {}

    Mapped Map(const GifScreen& screen)
    {
        Mapped out;
        out.pixels.resize(screen.size());
        double sum = 0;
        std::size_t shown = 0;
        for (std::size_t i = 0; i < screen.size(); ++i) {
            const std::uint32_t c = screen[i];
            if (c == kGifClear) {
                out.pixels[i] = kGifClear;
                continue;
            }
            auto [it, added] = m_cache.try_emplace(c, 0);
            if (added)
                it->second = Nearest(c);
            out.pixels[i] = it->second;
            sum += Distance(c, it->second);
            ++shown;
        }
        out.error = shown ? sum / (3.0 * static_cast<double>(shown)) : 0;
        return out;
    }

private:
    TColor Nearest(TColor c) const
    {
        TColor best = m_palette.empty() ? clBlack : m_palette.front();
        int bestDistance = Distance(c, best);
        for (const TColor p : m_palette) {
            const int d = Distance(c, p);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        return best;
    }

    const Palette& m_palette;
    std::unordered_map<std::uint32_t, TColor> m_cache;
};

// A colour map with its transparent entry last, and the way from colours to indices.
struct ColorMap
{
    Palette palette;
    int transparent = 0;
    std::unordered_map<std::uint32_t, std::uint8_t> index;

    ColorMap(Palette colors, TColor key) : palette(std::move(colors))
    {
        for (std::size_t i = 0; i < palette.size(); ++i)
            index.emplace(palette[i], static_cast<std::uint8_t>(i));
        transparent = static_cast<int>(palette.size());
        palette.push_back(RgbOnly(key));
    }
    std::uint8_t IndexOf(std::uint32_t c) const
    {
        return c == kGifClear ? static_cast<std::uint8_t>(transparent) : index.at(c);
    }
};

struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
    void Add(int x, int y)
    {
        if (Empty()) {
            *this = Box{x, y, x + 1, y + 1};
            return;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    void Add(const Box& other)
    {
        if (!other.Empty()) {
            Add(other.left, other.top);
            Add(other.right - 1, other.bottom - 1);
        }
    }
};

class Encoder
{
public:
    Encoder(int width, int height) : m_width(width), m_height(height) {}

    // The frame that turns `canvas` into `target`, cropped to the pixels that change (and
    // `least`), or nothing when a shown pixel would have to become clear, which a frame cannot do.
    std::optional<GifFrame> Encode(const GifScreen& canvas, const GifScreen& target,
                                   const ColorMap& map, Box least) const
    {
        Box box = least;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const std::size_t i = At(x, y);
                if (canvas[i] == target[i])
                    continue;
                if (target[i] == kGifClear)
                    return std::nullopt;
                box.Add(x, y);
            }
        if (box.Empty())
            box = Box{0, 0, 1, 1}; // a frame that changes nothing still holds its delay
        GifFrame drawn;
        drawn.left = box.left;
        drawn.top = box.top;
        drawn.width = box.right - box.left;
        drawn.height = box.bottom - box.top;
        drawn.transparentIndex = map.transparent;
        GifFrame holes = drawn;
        const auto hole = static_cast<std::uint8_t>(map.transparent);
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::size_t i = At(x, y);
                const std::uint8_t index = map.IndexOf(target[i]);
                drawn.indices.push_back(index);
                holes.indices.push_back(canvas[i] == target[i] ? hole : index);
            }
        const int entries = static_cast<int>(map.palette.size());
        return GifFrameCodeSize(holes, entries) < GifFrameCodeSize(drawn, entries) ? holes : drawn;
    }

    // The canvas once a frame with disposal 2 has gone: its rectangle is clear.
    GifScreen Disposed(GifScreen shown, const GifFrame& frame) const
    {
        for (int y = frame.top; y < frame.top + frame.height; ++y)
            std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(At(frame.left, y)), frame.width,
                        kGifClear);
        return shown;
    }

    // The pixels shown on `canvas` that `target` clears.
    Box Cleared(const GifScreen& canvas, const GifScreen& target) const
    {
        Box box;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (target[At(x, y)] == kGifClear && canvas[At(x, y)] != kGifClear)
                    box.Add(x, y);
        return box;
    }

    Box Shown(const GifScreen& screen) const
    {
        return Cleared(screen, GifScreen(screen.size(), kGifClear));
    }

    static std::size_t SizeOf(const GifFrame& frame, const ColorMap& map)
    {
        return GifFrameCodeSize(frame, static_cast<int>(map.palette.size())) +
               (frame.palette.empty() ? 0 : 3 * map.palette.size());
    }

private:
    std::size_t At(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x);
    }

    int m_width;
    int m_height;
};

Box BoxOf(const GifFrame& frame)
{
    return Box{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

} // namespace

GifImage BuildOptimizedGif(int width, int height, const std::vector<GifScreen>& screens,
                           const std::vector<int>& stepScreen, const std::vector<int>& delays,
                           TColor key, int paletteQuality)
{
    GifImage gif;
    gif.width = width;
    gif.height = height;
    gif.loopForever = true;
    const std::size_t steps = stepScreen.size();
    if (steps == 0)
        return gif;

    // The shared map weighs each picture by the steps that show it.
    std::vector<std::uint32_t> uses(screens.size(), 0);
    for (const int screen : stepScreen)
        ++uses.at(static_cast<std::size_t>(screen));
    ColorCounts all;
    for (std::size_t s = 0; s < screens.size(); ++s)
        if (uses[s])
            CountColors(screens[s], uses[s], all);
    const double sharedMapError = paletteQuality < 100 ? kSharedMapError : kExactSharedMapError;
    Palette shared = PaletteFor(all, paletteQuality);
    std::vector<Mapped> inShared(screens.size());
    auto mapShared = [&] {
        NearestColors nearest(shared);
        bool fits = true;
        for (std::size_t s = 0; s < screens.size(); ++s)
            if (uses[s]) {
                inShared[s] = nearest.Map(screens[s]);
                fits = fits && inShared[s].error <= sharedMapError;
            }
        return fits;
    };
    // A map that stops at the quality target can starve pictures of few pixels: they get all
    // the entries before any picture gets a map of its own.
    if (!mapShared() && shared.size() < 255) {
        shared = PaletteFor(all, 100);
        mapShared();
    }

    // Each picture in the shared map, or in one of its own when that is far closer; the shared
    // map is then made again for the pictures that stay with it.
    std::vector<std::optional<ColorMap>> ownMaps(screens.size());
    std::vector<Mapped> inOwn(screens.size());
    ColorCounts stay;
    for (std::size_t s = 0; s < screens.size(); ++s) {
        if (!uses[s])
            continue;
        if (inShared[s].error > sharedMapError) {
            ColorCounts counts;
            CountColors(screens[s], 1, counts);
            const Palette own = PaletteFor(counts, paletteQuality);
            NearestColors ownNearest(own);
            inOwn[s] = ownNearest.Map(screens[s]);
            if (inOwn[s].error * 2 < inShared[s].error) {
                ownMaps[s].emplace(own, key);
                continue;
            }
        }
        CountColors(screens[s], uses[s], stay);
    }
    if (std::any_of(ownMaps.begin(), ownMaps.end(),
                    [](const auto& own) { return own.has_value(); })) {
        shared = PaletteFor(stay, paletteQuality);
        NearestColors nearest(shared);
        for (std::size_t s = 0; s < screens.size(); ++s)
            if (uses[s] && !ownMaps[s])
                inShared[s] = nearest.Map(screens[s]);
    }
    std::vector<GifScreen> mapped(screens.size());
    for (std::size_t s = 0; s < screens.size(); ++s)
        mapped[s] = std::move(ownMaps[s] ? inOwn[s].pixels : inShared[s].pixels);
    const ColorMap sharedMap(shared, key);
    gif.globalPalette = sharedMap.palette;

    const Encoder encoder(width, height);
    auto mapOf = [&](std::size_t step) -> const ColorMap& {
        const auto& own = ownMaps[static_cast<std::size_t>(stepScreen[step])];
        return own ? *own : sharedMap;
    };
    auto encode = [&](std::size_t step, const GifScreen& canvas, Box least) {
        std::optional<GifFrame> frame = encoder.Encode(
            canvas, mapped[static_cast<std::size_t>(stepScreen[step])], mapOf(step), least);
        if (frame && ownMaps[static_cast<std::size_t>(stepScreen[step])])
            frame->palette = mapOf(step).palette;
        return frame;
    };

    GifScreen before(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                     kGifClear); // the canvas the previous frame was drawn on
    for (std::size_t step = 0; step < steps; ++step) {
        const GifScreen& target = mapped[static_cast<std::size_t>(stepScreen[step])];
        // The last frame covers all it shows and clears it, so the loop starts from a clear
        // canvas even in viewers that do not clear it themselves.
        const Box least = step + 1 == steps ? encoder.Shown(target) : Box{};
        GifScreen canvas;
        std::optional<GifFrame> frame;
        if (step == 0) {
            canvas = before;
            frame = encode(step, canvas, least);
        } else {
            GifFrame& previous = gif.frames.back();
            const GifScreen& shown = mapped[static_cast<std::size_t>(stepScreen[step - 1])];
            std::optional<GifFrame> kept = encode(step, shown, least);
            GifScreen cleared = encoder.Disposed(shown, previous);
            std::optional<GifFrame> disposed = encode(step, cleared, least);
            if (!kept && !disposed) {
                // Pixels outside the previous frame must clear: it grows to cover them.
                Box grown = BoxOf(previous);
                grown.Add(encoder.Cleared(cleared, target));
                const std::size_t delay = static_cast<std::size_t>(previous.delay);
                std::optional<GifFrame> redone = encode(step - 1, before, grown);
                if (!redone)
                    Fail("the animation cannot be coded");
                previous = std::move(*redone);
                previous.delay = static_cast<int>(delay);
                cleared = encoder.Disposed(shown, previous);
                disposed = encode(step, cleared, least);
            }
            const bool dispose = disposed && (!kept || Encoder::SizeOf(*disposed, mapOf(step)) <
                                                           Encoder::SizeOf(*kept, mapOf(step)));
            previous.disposal = dispose ? 2 : 1;
            frame = dispose ? std::move(disposed) : std::move(kept);
            canvas = dispose ? std::move(cleared) : shown;
        }
        if (!frame)
            Fail("the animation cannot be coded");
        frame->delay = delays.at(step);
        frame->disposal = 2;
        gif.frames.push_back(std::move(*frame));
        before = std::move(canvas);
    }
    return gif;
}

} // namespace quillaby
