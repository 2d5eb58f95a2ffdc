// The size-optimised GIF encoding.
//
// Pixels are compared by the colour they show after quantisation, never by index, so frames
// with a map of their own still crop against the frames around them.
#include "export/gif_optimize.h"

#include "platform/errors.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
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
Palette PaletteFor(const ColorCounts& counts)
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

// How far (squared distance summed over the channels) a colour may stand for another, tried in
// turn while the file shrinks: from about two levels a channel, where the loss spreads thinly,
// to about four, where an animation whose budget the first leaves unspent can use it.
constexpr std::array<int, 3> kNearCaps = {12, 27, 48};
constexpr std::size_t kNearCount = 3;

// giflib's LZW dictionary for one picture, followed so that the indices chosen below code the way
// the choice assumed: an entry per code written, all forgotten once the 4095th is taken.
class LzwDictionary
{
public:
    LzwDictionary() : m_child(kSize), m_stamp(kSize, 0) {}

    void Start(int paletteSize)
    {
        int bits = 2;
        while ((1 << bits) < paletteSize)
            ++bits;
        m_first = (1 << bits) + 2;
        Forget();
    }
    // The codes that continue `code`, each with the index it adds: -1 ends the list.
    int FirstChild(int code) const { return m_firstChild[static_cast<std::size_t>(code)]; }
    int NextSibling(int code) const { return m_sibling[static_cast<std::size_t>(code)]; }
    int IndexOf(int code) const { return m_index[static_cast<std::size_t>(code)]; }
    int Child(int code, int index) const
    {
        const std::size_t at = Key(code, index);
        return m_stamp[at] == m_epoch ? m_child[at] : -1;
    }
    // The string `code` ends and the next one starts with `index`.
    void Add(int code, int index)
    {
        if (m_next >= kLastCode) {
            Forget();
            return;
        }
        const std::size_t at = Key(code, index);
        const auto added = static_cast<std::size_t>(m_next++);
        m_child[at] = static_cast<std::uint16_t>(added);
        m_stamp[at] = m_epoch;
        m_firstChild[added] = -1;
        m_index[added] = static_cast<std::int16_t>(index);
        m_sibling[added] = m_firstChild[static_cast<std::size_t>(code)];
        m_firstChild[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(added);
    }

private:
    static constexpr int kLastCode = 4095;
    static constexpr std::size_t kSize = 4096 * 256;
    static std::size_t Key(int code, int index)
    {
        return static_cast<std::size_t>(code) * 256 + static_cast<std::size_t>(index);
    }
    void Forget()
    {
        m_next = m_first;
        ++m_epoch;
        std::fill_n(m_firstChild.begin(), m_first, static_cast<std::int16_t>(-1));
    }

    std::vector<std::uint16_t> m_child;
    std::vector<std::uint32_t> m_stamp;
    std::array<std::int16_t, 4096> m_firstChild{};
    std::array<std::int16_t, 4096> m_sibling{};
    std::array<std::int16_t, 4096> m_index{};
    std::uint32_t m_epoch = 0;
    int m_first = 0;
    int m_next = 0;
};

// The indices a pixel may take: its nearest colour, the transparent index when the canvas
// already shows it closely enough, and near colours the error budget may pay for. `cost` is the
// squared error beyond that of the nearest colour.
struct Candidate
{
    std::uint8_t index = 0;
    std::int32_t cost = 0;
};
struct Candidates
{
    static constexpr int kMax = 6;
    std::array<Candidate, kMax> list{};
    int count = 0;
    // For lossy choices: the colour to show, with the error of its nearest entry; clear when
    // only the candidates will do.
    std::uint32_t source = kGifClear;
    std::int32_t nearest = 0;
    void Add(std::uint8_t index, std::int32_t cost)
    {
        if (count < kMax)
            list[static_cast<std::size_t>(count++)] = Candidate{index, cost};
    }
};

// Picks each pixel's index so that LZW strings run as long as they can: where several indices
// would do, the one the dictionary already continues with, and at a string's start the one
// whose continuation reaches farthest. `slack` is the error the lossy choices may still spend.
std::vector<std::uint8_t> ChooseIndices(const std::vector<Candidates>& pixels,
                                        const Palette& palette, int nearCap,
                                        LzwDictionary& dictionary, double& slack)
{
    const int colors = static_cast<int>(palette.size()) - 1; // the last entry is transparent
    constexpr std::size_t kLookAhead = 48;
    const std::size_t n = pixels.size();
    std::vector<std::uint8_t> out(n);
    auto affordable = [&](const Candidate& c) { return c.cost <= 0 || c.cost <= slack; };
    auto reach = [&](std::size_t from, int code) {
        std::size_t length = 0;
        for (std::size_t q = from; q < n && length < kLookAhead; ++q, ++length) {
            int next = -1;
            for (int k = 0; k < pixels[q].count && next < 0; ++k)
                if (affordable(pixels[q].list[static_cast<std::size_t>(k)]))
                    next =
                        dictionary.Child(code, pixels[q].list[static_cast<std::size_t>(k)].index);
            if (next < 0)
                break;
            code = next;
        }
        return length;
    };
    int code = -1;
    for (std::size_t p = 0; p < n; ++p) {
        const Candidates& c = pixels[p];
        if (code >= 0) {
            // Every way to continue the string: the pixel's candidates, and entries near enough
            // its colour. The one whose continuation reaches farthest wins, then the cheapest.
            struct Way
            {
                int next;
                std::uint8_t index;
                std::int32_t cost;
            };
            std::array<Way, 12> ways{};
            std::size_t found = 0;
            for (int k = 0; k < c.count; ++k) {
                const Candidate& option = c.list[static_cast<std::size_t>(k)];
                const int next = affordable(option) ? dictionary.Child(code, option.index) : -1;
                if (next >= 0)
                    ways[found++] = Way{next, option.index, option.cost};
            }
            if (c.source != kGifClear)
                for (int child = dictionary.FirstChild(code); child >= 0 && found < ways.size();
                     child = dictionary.NextSibling(child)) {
                    const int index = dictionary.IndexOf(child);
                    if (index >= colors)
                        continue;
                    const int d = Distance(c.source, palette[static_cast<std::size_t>(index)]);
                    const std::int32_t cost = d - c.nearest;
                    if (d <= nearCap && affordable(Candidate{0, cost}) &&
                        std::none_of(ways.begin(),
                                     ways.begin() + static_cast<std::ptrdiff_t>(found),
                                     [&](const Way& w) { return w.next == child; }))
                        ways[found++] = Way{child, static_cast<std::uint8_t>(index), cost};
                }
            if (found > 0) {
                std::size_t pick = 0, pickReach = found > 1 ? reach(p + 1, ways[0].next) : 0;
                for (std::size_t w = 1; w < found; ++w) {
                    const std::size_t r = reach(p + 1, ways[w].next);
                    if (r > pickReach || (r == pickReach && ways[w].cost < ways[pick].cost)) {
                        pick = w;
                        pickReach = r;
                    }
                }
                out[p] = ways[pick].index;
                slack -= ways[pick].cost;
                code = ways[pick].next;
                continue;
            }
        }
        const Candidate* best = &c.list[0];
        std::size_t bestReach = 0;
        for (int k = 0; k < c.count && c.count > 1; ++k) {
            const Candidate& option = c.list[static_cast<std::size_t>(k)];
            if (!affordable(option))
                continue;
            const std::size_t r = reach(p + 1, option.index);
            if (r > bestReach || (r == bestReach && option.cost < best->cost)) {
                best = &option;
                bestReach = r;
            }
        }
        if (code >= 0)
            dictionary.Add(code, best->index);
        code = best->index;
        out[p] = best->index;
        slack -= best->cost;
    }
    return out;
}

// The mean square error per channel the animation may show: what one shared map of 255 colours
// shows with error diffusion, the usual way to make such a GIF. Diffusion showed 1.84 to 1.89
// times the error of mapping each pixel to its nearest colour of such a map on three sets of
// real cursor frames; the budget stays a little below.
constexpr double kDiffusedError = 1.8;

double ErrorBudget(const std::vector<GifScreen>& screens, const std::vector<std::uint32_t>& uses,
                   const std::vector<Mapped>& inShared)
{
    double error = 0, shown = 0;
    for (std::size_t s = 0; s < screens.size(); ++s) {
        if (!uses[s])
            continue;
        const auto count = static_cast<double>(std::count_if(
            screens[s].begin(), screens[s].end(), [](std::uint32_t c) { return c != kGifClear; }));
        error += inShared[s].error * count * uses[s];
        shown += count * uses[s];
    }
    return shown > 0 ? kDiffusedError * error / shown : 0;
}

// Second pass over the coded frames: rectangles and disposals stay, each pixel's index is chosen
// again for the LZW coder among those that show the step closely enough, following what every
// earlier frame really left on the canvas.
void RechooseIndices(GifImage& gif, const std::vector<GifScreen>& screens,
                     const std::vector<GifScreen>& mapped, const std::vector<int>& stepScreen,
                     const ColorMap& sharedMap, const std::vector<std::optional<ColorMap>>& ownMaps,
                     double mseTarget, int nearCap)
{
    const int width = gif.width;
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(gif.height);
    const bool lossy = mseTarget > 0;
    // The error budget beyond the nearest colours, spent evenly over the steps.
    double allowance = 0;
    if (lossy) {
        double nearest = 0, shown = 0;
        for (const int s : stepScreen) {
            const GifScreen& source = screens[static_cast<std::size_t>(s)];
            const GifScreen& target = mapped[static_cast<std::size_t>(s)];
            for (std::size_t i = 0; i < area; ++i)
                if (source[i] != kGifClear) {
                    nearest += Distance(source[i], target[i]);
                    shown += 3;
                }
        }
        allowance =
            std::max(0.0, mseTarget * shown - nearest) / static_cast<double>(stepScreen.size());
    }
    std::unordered_map<const ColorMap*, std::unordered_map<std::uint32_t, Candidates>> nearCache;
    auto nearColors = [&](const ColorMap& map, std::uint32_t source,
                          std::uint32_t nearest) -> const Candidates& {
        auto [it, added] = nearCache[&map].try_emplace(source);
        if (added) {
            const int base = Distance(source, nearest);
            std::vector<std::pair<int, int>> found;
            for (int i = 0; i < map.transparent; ++i) {
                const int d = Distance(source, map.palette[static_cast<std::size_t>(i)]);
                if (d <= nearCap && map.palette[static_cast<std::size_t>(i)] != nearest)
                    found.emplace_back(d, i);
            }
            std::sort(found.begin(), found.end());
            for (std::size_t k = 0; k < found.size() && k < kNearCount; ++k)
                it->second.Add(static_cast<std::uint8_t>(found[k].second), found[k].first - base);
        }
        return it->second;
    };

    LzwDictionary dictionary;
    GifScreen canvas(area, kGifClear);
    double slack = 0;
    std::vector<Candidates> pixels;
    for (std::size_t step = 0; step < gif.frames.size(); ++step) {
        GifFrame& frame = gif.frames[step];
        const auto s = static_cast<std::size_t>(stepScreen[step]);
        const GifScreen& source = screens[s];
        const GifScreen& target = mapped[s];
        const ColorMap& map = ownMaps[s] ? *ownMaps[s] : sharedMap;
        const auto hole = static_cast<std::uint8_t>(map.transparent);
        slack += allowance;
        pixels.assign(static_cast<std::size_t>(frame.width) *
                          static_cast<std::size_t>(frame.height),
                      Candidates{});
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const std::size_t i =
                    static_cast<std::size_t>(frame.top + y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(frame.left + x);
                Candidates& c =
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                           static_cast<std::size_t>(x)];
                if (target[i] == kGifClear) {
                    c.Add(hole, 0);
                    continue;
                }
                c.Add(map.IndexOf(target[i]), 0);
                if (lossy) {
                    c.source = source[i];
                    c.nearest = Distance(source[i], target[i]);
                }
                if (canvas[i] == target[i]) {
                    c.Add(hole, 0);
                } else if (lossy && canvas[i] != kGifClear) {
                    const int d = Distance(source[i], canvas[i]);
                    if (d <= nearCap)
                        c.Add(hole, d - Distance(source[i], target[i]));
                }
                if (lossy)
                    for (const Candidate& near :
                         std::span(nearColors(map, source[i], target[i]).list)
                             .first(static_cast<std::size_t>(
                                 nearColors(map, source[i], target[i]).count)))
                        c.Add(near.index, near.cost);
            }
        // Three ways to use the freedom, the smallest kept: holes wherever the canvas may stay,
        // nowhere, or wherever they continue an LZW string.
        GifScreen next = canvas;
        std::optional<std::vector<std::uint8_t>> best;
        std::size_t bestSize = 0;
        double bestSlack = slack;
        for (const int mode : {0, 1, 2}) {
            std::vector<Candidates> options = pixels;
            if (mode < 2)
                for (Candidates& c : options) {
                    if (c.count < 2)
                        continue;
                    Candidates kept;
                    kept.source = c.source;
                    kept.nearest = c.nearest;
                    const bool exactHole = c.list[1].index == hole && c.list[1].cost == 0;
                    for (int k = 0; k < c.count; ++k) {
                        const Candidate& option = c.list[static_cast<std::size_t>(k)];
                        const bool isHole = option.index == hole;
                        if (mode == 0 && exactHole ? isHole : !isHole)
                            kept.Add(option.index, option.cost);
                    }
                    c = kept;
                }
            double spent = slack;
            dictionary.Start(static_cast<int>(map.palette.size()));
            GifFrame trial = frame;
            trial.indices = ChooseIndices(options, map.palette, nearCap, dictionary, spent);
            const std::size_t size = GifFrameCodeSize(trial, static_cast<int>(map.palette.size()));
            if (!best || size < bestSize) {
                best = std::move(trial.indices);
                bestSize = size;
                bestSlack = spent;
            }
        }
        frame.indices = std::move(*best);
        slack = bestSlack;
        const Palette& palette = frame.palette.empty() ? gif.globalPalette : frame.palette;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const std::uint8_t index = frame.indices[static_cast<std::size_t>(y) *
                                                             static_cast<std::size_t>(frame.width) +
                                                         static_cast<std::size_t>(x)];
                if (index != hole)
                    next[static_cast<std::size_t>(frame.top + y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(frame.left + x)] = RgbOnly(palette[index]);
            }
        // Outside the rectangle the canvas shows what earlier frames left, its error too.
        double outside = 0;
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x >= frame.left && x < frame.left + frame.width && y >= frame.top &&
                    y < frame.top + frame.height)
                    continue;
                const std::size_t i =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x);
                if (source[i] != kGifClear)
                    outside += Distance(source[i], next[i]) - Distance(source[i], target[i]);
            }
        slack -= outside;
        canvas = std::move(next);
        if (frame.disposal == 2)
            for (int y = frame.top; y < frame.top + frame.height; ++y)
                std::fill_n(canvas.begin() + static_cast<std::ptrdiff_t>(y) * width + frame.left,
                            frame.width, kGifClear);
    }
}

} // namespace

GifImage BuildOptimizedGif(int width, int height, const std::vector<GifScreen>& screens,
                           const std::vector<int>& stepScreen, const std::vector<int>& delays,
                           TColor key, bool lossy)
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
    const double sharedMapError = lossy ? kSharedMapError : kExactSharedMapError;
    Palette shared = PaletteFor(all);
    std::vector<Mapped> inShared(screens.size());
    {
        NearestColors nearest(shared);
        for (std::size_t s = 0; s < screens.size(); ++s)
            if (uses[s])
                inShared[s] = nearest.Map(screens[s]);
    }
    const double budget = lossy ? ErrorBudget(screens, uses, inShared) : 0.0;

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
            const Palette own = PaletteFor(counts);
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
        shared = PaletteFor(stay);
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
    auto codeSize = [&](const GifImage& image) {
        std::size_t bytes = 0;
        for (const GifFrame& frame : image.frames)
            bytes += GifFrameCodeSize(
                frame, static_cast<int>(
                           (frame.palette.empty() ? image.globalPalette : frame.palette).size()));
        return bytes;
    };
    GifImage best = gif;
    RechooseIndices(best, screens, mapped, stepScreen, sharedMap, ownMaps, budget, kNearCaps[0]);
    std::size_t bestSize = codeSize(best);
    for (std::size_t k = 1; lossy && k < kNearCaps.size(); ++k) {
        GifImage trial = gif;
        RechooseIndices(trial, screens, mapped, stepScreen, sharedMap, ownMaps, budget,
                        kNearCaps[k]);
        const std::size_t size = codeSize(trial);
        if (size >= bestSize)
            break;
        best = std::move(trial);
        bestSize = size;
    }
    return best;
}

} // namespace quillaby
