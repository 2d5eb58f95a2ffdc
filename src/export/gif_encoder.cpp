// GIF writing on giflib and colour quantisation on libimagequant.
//
// Frames reach the writer already indexed. True-colour pictures are quantised here; the key
// colour of a transparent frame is kept out of the quantiser (its pixels enter with alpha 0),
// so it ends up as one entry that only transparent pixels use, whatever the picture's colours.
#include "export/gif_encoder.h"

#include "platform/errors.h"
#include "platform/stream.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <utility>

namespace quillaby {
namespace {

// Every failure in this file goes through here, as an Error whose text names the reason.
[[noreturn]] void Fail(const char* reason)
{
    throw Error(Format(texts::kGifWriteError, reason));
}

// --- libimagequant owners ---

struct LiqAttrFree
{
    // These deleters let unique_ptr release libimagequant objects when a Fail throws.
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageFree
{
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultFree
{
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// --- giflib owners ---

struct ColorMapFree
{
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};
using ColorMapPtr = std::unique_ptr<ColorMapObject, ColorMapFree>;

// giflib's map sizes are powers of two; the padding entries are black.
ColorMapPtr MakeColorMap(const Palette& palette)
{
    // The smallest power of two that is at least the palette size, and at least 2. Examples: 5
    // colours give 8, 1 gives 2, 256 gives 256. Entries past the palette stay zero, which is
    // black.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::array<GifColorType, 256> colors{};
    for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i)
        colors[i] = GifColorType{static_cast<GifByteType>(RedOf(palette[i])),
                                 static_cast<GifByteType>(GreenOf(palette[i])),
                                 static_cast<GifByteType>(BlueOf(palette[i]))};
    ColorMapPtr map(GifMakeMapObject(size, colors.data()));
    if (!map)
        Fail("out of memory");
    return map;
}

// giflib calls back through C frames, which exceptions must not cross: Put parks them.
class GifWriter
{
public:
    explicit GifWriter(Stream& out) : m_out(out)
    {
        int error = 0;
        // This writer is passed as user data, so Put can find the stream.
        m_gif = EGifOpen(this, &GifWriter::Put, &error);
        Check(m_gif ? GIF_OK : GIF_ERROR, error);
        // Selects GIF89, which the extension records written below require.
        EGifSetGifVersion(m_gif, true);
    }
    ~GifWriter() // still open only when an exception is on its way out
    {
        if (m_gif)
            EGifCloseFile(m_gif, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    GifFileType* Handle() const { return m_gif; }

    // Every giflib call that can fail goes through here.
    void Check(int result) { Check(result, m_gif ? m_gif->Error : 0); }

    void Close() // giflib writes the trailer here, so this result matters too
    {
        int error = 0;
        // std::exchange clears m_gif before closing, so the destructor cannot close the handle a
        // second time even if Check throws.
        Check(EGifCloseFile(std::exchange(m_gif, nullptr), &error), error);
    }

private:
    void Check(int result, int error)
    {
        // An exception parked by Put takes priority over giflib's own code, so the caller sees the
        // stream's real error.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (result == GIF_ERROR) {
            const char* reason = GifErrorString(error);
            Fail(reason ? reason : "unknown error");
        }
    }

    // Returning fewer bytes than requested makes giflib report a write error. The original
    // exception is stored and rethrown by the next Check.
    static int Put(GifFileType* gif, const GifByteType* bytes, int count)
    {
        auto* self = static_cast<GifWriter*>(gif->UserData);
        // After a failure, further output is dropped without touching the stream.
        if (self->m_failure)
            return 0;
        try {
            self->m_out.WriteBuffer(bytes, static_cast<std::size_t>(count));
            return count;
        }
        catch (...) {
            self->m_failure = std::current_exception();
            return 0;
        }
    }

    Stream& m_out;
    GifFileType* m_gif = nullptr;
    // Set only by Put and rethrown by Check, outside giflib's C frames.
    std::exception_ptr m_failure;
};

void WriteLoopRecord(GifWriter& gif)
{
    // The application extension that GIF readers take as a looping request.
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0}; // sub-block 1, loop count 0
    // The order matters: the leader, then the name block, then the data block, then the trailer
    // that ends the sub-block chain.
    gif.Check(EGifPutExtensionLeader(gif.Handle(), APPLICATION_EXT_FUNC_CODE));
    gif.Check(EGifPutExtensionBlock(gif.Handle(), sizeof kName, kName));
    gif.Check(EGifPutExtensionBlock(gif.Handle(), sizeof kLoopForever, kLoopForever));
    gif.Check(EGifPutExtensionTrailer(gif.Handle()));
}

void WriteControlRecord(GifWriter& gif, const GifFrame& frame)
{
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.UserInputFlag = false;
    // The delay field is 16 bits wide: 70000 becomes 65535, and -5 becomes 0.
    control.DelayTime = std::clamp(frame.delay, 0, 0xFFFF);
    control.TransparentColor =
        frame.transparentIndex >= 0 ? frame.transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    const auto size = EGifGCBToExtension(&control, bytes);
    gif.Check(
        EGifPutExtension(gif.Handle(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), bytes));
}

void WriteFrame(GifWriter& gif, const GifFrame& frame)
{
    // The index buffer must hold exactly width × height entries. Otherwise the row copies below
    // would read past its end.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.indices.size() != static_cast<std::size_t>(frame.width) * frame.height)
        Fail("a frame has no picture");
    ColorMapPtr local;
    if (!frame.palette.empty())
        local = MakeColorMap(frame.palette);
    // giflib forgets, without freeing it, the previous frame's copy of its own colour map when a
    // frame comes without one: let go of it here.
    else if (ColorMapObject*& previous = gif.Handle()->Image.ColorMap; previous) {
        GifFreeMapObject(previous);
        previous = nullptr;
    }
    gif.Check(EGifPutImageDesc(gif.Handle(), frame.left, frame.top, frame.width, frame.height,
                               false, local.get()));
    // Each row is copied into a buffer and written line by line, top row first.
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                    frame.width, row.begin());
        gif.Check(EGifPutLine(gif.Handle(), row.data(), frame.width));
    }
}

} // namespace

GifFrame FrameOfPalettedBitmap(const Bitmap& bitmap)
{
    GifFrame frame;
    frame.width = bitmap.Width();
    frame.height = bitmap.Height();
    frame.palette = bitmap.GetPalette();
    // The palette is capped at 256 entries, and an empty palette gets a single black entry, so
    // there is always an index to clamp to.
    if (frame.palette.size() > 256)
        frame.palette.resize(256);
    if (frame.palette.empty())
        frame.palette.push_back(clBlack);
    const auto last = static_cast<std::uint32_t>(frame.palette.size() - 1);
    frame.indices.reserve(bitmap.Pixels().size());
    for (const std::uint32_t raw : bitmap.Pixels())
        frame.indices.push_back(static_cast<std::uint8_t>(std::min(raw, last)));
    return frame;
}

GifFrame QuantizeForGif(const Bitmap& picture, const TransparencyMap* transparent, TColor key)
{
    const int width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0)
        Fail("a frame has no picture");
    std::vector<liq_color> rgba(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Transparent pixels enter as fully transparent black, so their colour does not pull
            // on the opaque palette.
            if (transparent && (*transparent)[i]) {
                rgba[i] = liq_color{0, 0, 0, 0};
                continue;
            }
            const TColor c = picture.Pixel(x, y);
            rgba[i] = liq_color{static_cast<unsigned char>(RedOf(c)),
                                static_cast<unsigned char>(GreenOf(c)),
                                static_cast<unsigned char>(BlueOf(c)), 255};
        }

    std::unique_ptr<liq_attr, LiqAttrFree> attr(liq_attr_create());
    if (!attr)
        Fail("out of memory");
    // A transparent frame keeps one entry free for the key, used or not.
    liq_set_max_colors(attr.get(), transparent ? 255 : 256);
    std::unique_ptr<liq_image, LiqImageFree> image(
        liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image)
        Fail("the picture cannot be quantized");
    liq_result* rawResult = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
        Fail("the picture cannot be quantized");
    std::unique_ptr<liq_result, LiqResultFree> result(rawResult);
    // Full dithering for the remapping that follows.
    liq_set_dithering_level(result.get(), 1.0f);

    GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.indices.resize(rgba.size());
    if (liq_write_remapped_image(result.get(), image.get(), frame.indices.data(),
                                 frame.indices.size()) != LIQ_OK)
        Fail("the picture cannot be quantized");
    const liq_palette* palette = liq_get_palette(result.get());
    int keyHint = -1;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        // Only the first fully transparent entry becomes the key colour and is remembered as the
        // hint. A later alpha-0 entry keeps its own RGB.
        if (c.a == 0 && keyHint < 0) {
            keyHint = static_cast<int>(i);
            frame.palette.push_back(RgbOnly(key));
        } else {
            frame.palette.push_back(MakeColor(c.r, c.g, c.b));
        }
    }
    if (frame.palette.empty())
        frame.palette.push_back(clBlack);
    if (transparent)
        SeparateKeyEntry(frame, *transparent, key, keyHint);
    return frame;
}

// Makes one entry equal the key colour and keeps it unused by any opaque pixel, then points every
// transparent pixel at it. The choice goes in this order: the hint, then any free entry holding
// the key, then an appended entry if the map has room, and finally taking over an entry.
void SeparateKeyEntry(GifFrame& frame, const TransparencyMap& transparent, TColor key, int hint)
{
    key = RgbOnly(key);
    Palette& palette = frame.palette;
    // Records which entries opaque pixels use. An entry is free for the key only if this stays
    // false.
    std::array<bool, 256> usedByOpaque{};
    for (std::size_t i = 0; i < frame.indices.size(); ++i)
        if (!transparent[i])
            usedByOpaque[frame.indices[i]] = true;
    const int count = static_cast<int>(palette.size());
    auto freeForKey = [&](int index) {
        return index >= 0 && index < count && palette[static_cast<std::size_t>(index)] == key &&
               !usedByOpaque[static_cast<std::size_t>(index)];
    };

    int keyIndex = freeForKey(hint) ? hint : -1;
    for (int i = 0; i < count && keyIndex < 0; ++i)
        if (freeForKey(i))
            keyIndex = i;
    // For example, with 200 entries the key is appended at index 200.
    if (keyIndex < 0 && count < 256) {
        palette.push_back(key);
        keyIndex = count;
    }
    if (keyIndex < 0) {
        // A full map whose key entry opaque pixels share: those pixels move to their nearest
        // other entry, and the entry becomes the key.
        keyIndex = hint >= 0 && hint < count ? hint : NearestPaletteIndex(palette, key);
        const TColor old = palette[static_cast<std::size_t>(keyIndex)];
        // The start value can never be keyIndex. The loop then picks the remaining entry closest
        // to the replaced colour.
        int replacement = keyIndex == 0 ? 1 : 0;
        for (int i = 0; i < count; ++i)
            if (i != keyIndex &&
                ColorDistance(palette[static_cast<std::size_t>(i)], old) <
                    ColorDistance(palette[static_cast<std::size_t>(replacement)], old))
                replacement = i;
        // Only opaque pixels on the taken entry move. Transparent ones are redirected below.
        for (std::size_t i = 0; i < frame.indices.size(); ++i)
            if (!transparent[i] && frame.indices[i] == keyIndex)
                frame.indices[i] = static_cast<std::uint8_t>(replacement);
        palette[static_cast<std::size_t>(keyIndex)] = key;
    }
    for (std::size_t i = 0; i < frame.indices.size(); ++i)
        if (transparent[i])
            frame.indices[i] = static_cast<std::uint8_t>(keyIndex);
    frame.transparentIndex = keyIndex;
}

void OptimizeColorMaps(GifImage& image)
{
    // Each palette shrinks to the entries actually used, keeping their order. Example: 8 entries
    // of which only 2 and 5 are used become [p2, p5], with index 2 mapped to 0 and 5 to 1.
    for (GifFrame& frame : image.frames) {
        if (frame.palette.empty())
            continue;
        std::array<bool, 256> used{};
        for (const std::uint8_t index : frame.indices)
            used[index] = true;
        // The transparent entry is kept even if no pixel uses it.
        if (frame.transparentIndex >= 0)
            used[static_cast<std::size_t>(frame.transparentIndex)] = true;
        std::array<std::uint8_t, 256> newIndex{};
        Palette kept;
        for (std::size_t i = 0; i < frame.palette.size(); ++i)
            if (used[i]) {
                newIndex[i] = static_cast<std::uint8_t>(kept.size());
                kept.push_back(frame.palette[i]);
            }
        for (std::uint8_t& index : frame.indices)
            index = newIndex[index];
        if (frame.transparentIndex >= 0)
            frame.transparentIndex = newIndex[static_cast<std::size_t>(frame.transparentIndex)];
        frame.palette = std::move(kept);
    }
    // A global palette is built only when none exists yet and there is at least one frame.
    if (image.frames.empty() || !image.globalPalette.empty())
        return;
    const Palette& first = image.frames.front().palette;
    const bool shared = std::all_of(image.frames.begin(), image.frames.end(),
                                    [&](const GifFrame& f) { return f.palette == first; });
    if (!shared || first.empty())
        return;
    image.globalPalette = first;
    // Cleared so SaveGif writes the shared palette once and no local maps.
    for (GifFrame& frame : image.frames)
        frame.palette.clear();
}

// Returns how many bytes giflib emits for a file holding only this frame with a black global map
// of paletteSize entries. That count covers the header, map, descriptors, coded pixels and
// trailer. Output goes to a counting sink, not to a stream.
std::size_t GifFrameCodeSize(const GifFrame& frame, int paletteSize)
{
    struct Counter
    {
        static int Put(GifFileType* gif, const GifByteType*, int count)
        {
            *static_cast<std::size_t*>(gif->UserData) += static_cast<std::size_t>(count);
            return count;
        }
    };
    std::size_t bytes = 0;
    int error = 0;
    // The counter is passed as user data and each Put adds to it.
    GifFileType* gif = EGifOpen(&bytes, &Counter::Put, &error);
    if (!gif)
        Fail("out of memory");
    const ColorMapPtr map = MakeColorMap(Palette(static_cast<std::size_t>(paletteSize), clBlack));
    bool ok = EGifPutScreenDesc(gif, frame.width, frame.height, 8, 0, map.get()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.width));
    for (int y = 0; ok && y < frame.height; ++y) {
        std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                    frame.width, row.begin());
        ok = EGifPutLine(gif, row.data(), frame.width) == GIF_OK;
    }
    // The handle is always closed, even after a failed put, before the failure is reported.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        Fail("the picture cannot be coded");
    return bytes;
}

// The image must have a size and at least one frame. Each frame needs its own colour map or the
// global one. The loop record goes before the first frame only, and a control record precedes each
// frame that asks for one. Close writes the trailer.
void SaveGif(const GifImage& image, Stream& out)
{
    if (image.width <= 0 || image.height <= 0 || image.frames.empty())
        Fail("the picture is empty");
    GifWriter gif(out);
    ColorMapPtr global;
    if (!image.globalPalette.empty())
        global = MakeColorMap(image.globalPalette);
    gif.Check(EGifPutScreenDesc(gif.Handle(), image.width, image.height, 8, image.backgroundIndex,
                                global.get()));
    for (std::size_t i = 0; i < image.frames.size(); ++i) {
        const GifFrame& frame = image.frames[i];
        if (frame.palette.empty() && !global)
            Fail("a frame has no colour map");
        if (i == 0 && image.loopForever)
            WriteLoopRecord(gif);
        if (frame.hasControl)
            WriteControlRecord(gif, frame);
        WriteFrame(gif, frame);
    }
    // If an exception skips this, the GifWriter destructor closes the handle without checking the
    // result.
    gif.Close();
}

} // namespace quillaby
