// GIF reading on giflib's record interface: images are read line by line into buffers whose size
// has been checked first (the whole-file helper would allocate whatever a header claims).
#include "import/gif_reader.h"

#include "platform/errors.h"
#include "platform/picture_limits.h"
#include "platform/stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace quillaby {
namespace {

// The bytes giflib reads from; position starts at 0, only grows, and never passes size.
struct MemorySource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// giflib's read callback. It copies at most the bytes left, so a request past the end returns
// fewer bytes than asked and giflib sees a short read instead of reading beyond the buffer. A
// negative count copies nothing.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                                source->size - source->position);
    std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

[[noreturn]] void Fail(const char* reason)
{
    throw Error(Format(texts::kGifReadError, reason));
}

void CheckSize(std::int64_t width, std::int64_t height)
{
    if (const auto problem = PictureSizeProblem(width, height))
        Fail(problem->c_str());
}

// An LZW code is at least 3 bits and stands for at most 4096 pixels: no file can describe more
// pixels than this, counted over all its images.
constexpr std::uint64_t kMaxPixelsPerByte = 4096 * 8 / 3;

// Gives a giflib error code the same exception as a text reason; a null text from GifErrorString
// becomes "unknown error".
[[noreturn]] void Fail(int giflibError)
{
    const char* reason = GifErrorString(giflibError);
    Fail(reason ? reason : "unknown error");
}

// Owns the giflib handle.
class GifHandle
{
public:
    // giflib keeps the source's address as UserData, so the source must outlive the handle. A
    // failed open throws from the constructor, so the destructor never closes a null handle.
    explicit GifHandle(MemorySource& source)
    {
        int error = 0;
        m_gif = DGifOpen(&source, ReadFromMemory, &error);
        if (!m_gif)
            Fail(error);
    }
    ~GifHandle()
    {
        int error = 0;
        DGifCloseFile(m_gif, &error);
    }
    GifHandle(const GifHandle&) = delete;
    GifHandle& operator=(const GifHandle&) = delete;
    GifFileType* operator->() const { return m_gif; }
    GifFileType* get() const { return m_gif; }
    // Every giflib call's result goes through here, so a GIF_ERROR raises the reason giflib left
    // in the handle.
    void Check(int result) const
    {
        if (result == GIF_ERROR)
            Fail(m_gif->Error);
    }

private:
    GifFileType* m_gif = nullptr;
};

// A missing map or colour array gives an empty palette, and Paint then draws every index of that
// frame in black.
Palette PaletteOf(const ColorMapObject* map)
{
    Palette palette;
    if (!map || !map->Colors)
        return palette;
    for (int i = 0; i < map->ColorCount; ++i)
        palette.push_back(MakeColor(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return palette;
}

// The graphic control extension seen since the last image. Decode resets it after each image, so
// it applies only to the image right after it.
struct Control
{
    bool present = false;
    std::uint16_t delay = 0;
    int transparent = -1;
    GifDisposal disposal = GifDisposal::None;
};

void ReadImage(GifHandle& gif, const MemorySource& source, const Control& control,
               GifAnimation& out, std::uint64_t& pixelsSoFar)
{
    gif.Check(DGifGetImageDesc(gif.get()));
    const GifImageDesc& desc = gif->Image;
    DecodedGifFrame frame;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    // Every size check runs before indices is resized, so a header claiming huge sizes fails
    // before it can allocate.
    if (frame.width <= 0 || frame.height <= 0)
        Fail("an image has no pixels");
    // The screen grows to hold every image, so each image's far corner is bounded as the
    // screen is; and all images together by what the bytes can describe.
    if (frame.left < 0 || frame.top < 0)
        Fail("an image lies outside the screen");
    // The sums are taken in 64 bits, so left + width cannot overflow int before it is checked.
    CheckSize(std::int64_t{frame.left} + frame.width, std::int64_t{frame.top} + frame.height);
    const std::uint64_t pixels = static_cast<std::uint64_t>(frame.width) * frame.height;
    pixelsSoFar += pixels;
    // kMaxPixelsPerByte is 32768 / 3 = 10922. A 1000-byte file may therefore describe at most
    // 10922 × 1000 + 65536 = 10,987,536 pixels over all its images, and even an empty one 65536.
    if (pixelsSoFar > kMaxPixelsPerByte * static_cast<std::uint64_t>(source.size) + 65536)
        Fail("its images are larger than the file can hold");
    frame.palette = desc.ColorMap ? PaletteOf(desc.ColorMap) : out.globalPalette;
    frame.hasControl = control.present;
    frame.delay = control.delay;
    frame.transparentIndex = control.transparent;
    frame.disposal = control.disposal;
    frame.indices.resize(static_cast<std::size_t>(pixels));

    std::vector<int> rows;
    // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
    // from 2, then every 2nd from 1. Listing the rows in that order puts each DGifGetLine at its
    // row's place. For height 5 the order is 0, 4, 2, 1, 3.
    if (desc.Interlace) {
        for (int pass = 0; pass < 4; ++pass) {
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int y = start[pass]; y < frame.height; y += step[pass])
                rows.push_back(y);
        }
    } else {
        for (int y = 0; y < frame.height; ++y)
            rows.push_back(y);
    }
    for (int y : rows)
        gif.Check(DGifGetLine(gif.get(),
                              frame.indices.data() + static_cast<std::size_t>(y) * frame.width,
                              frame.width));
    out.frames.push_back(std::move(frame));
}

// Reads records until the terminator. An extension may fill in control, and the next image
// descriptor uses it up. Afterwards the screen is widened to hold every frame and checked again,
// since widening can push it past the limit.
GifAnimation Decode(GifHandle& gif, const MemorySource& source)
{
    GifAnimation out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Some writers leave the screen at 0 and let the images size it; a screen that is given
    // is refused beyond the picture limit before anything is drawn on it.
    if (out.width > 0 && out.height > 0)
        CheckSize(out.width, out.height);
    std::uint64_t pixelsSoFar = 0;
    out.globalPalette = PaletteOf(gif->SColorMap);
    Control control;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        gif.Check(DGifGetRecordType(gif.get(), &type));
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            ReadImage(gif, source, control, out, pixelsSoFar);
            control = Control{};
            break;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            gif.Check(DGifGetExtension(gif.get(), &code, &block));
            // block[0] is the first sub-block's length. Fewer than 4 bytes cannot hold a control
            // block, so such an extension is ignored but still drained.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(block[0], block + 1, &gcb);
                control.present = true;
                control.delay = static_cast<std::uint16_t>(gcb.DelayTime);
                control.transparent = gcb.TransparentColor;
                // Disposal codes above 3 become Previous and negative ones None, so the cast
                // always names an enumerator.
                control.disposal = static_cast<GifDisposal>(std::clamp(gcb.DisposalMode, 0, 3));
            }
            // The remaining sub-blocks are read and dropped, so the next record type is read from
            // the right place.
            while (block) {
                gif.Check(DGifGetExtensionNext(gif.get(), &block));
            }
            break;
        }
        default:
            break;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    if (out.frames.empty())
        Fail("it holds no image");
    // Some writers leave the screen smaller than their frames; the screen must hold them.
    for (const DecodedGifFrame& f : out.frames) {
        out.width = std::max(out.width, f.left + f.width);
        out.height = std::max(out.height, f.top + f.height);
    }
    CheckSize(out.width, out.height);
    return out;
}

// Pixels past the canvas are clipped. The transparent index leaves the canvas as it was, so
// earlier frames show through. Indices beyond the palette are drawn black.
void Paint(const DecodedGifFrame& frame, Bitmap& canvas)
{
    for (int y = 0; y < frame.height; ++y) {
        const int cy = frame.top + y;
        if (cy >= canvas.Height())
            break;
        for (int x = 0; x < frame.width; ++x) {
            const int cx = frame.left + x;
            if (cx >= canvas.Width())
                break;
            const int index = frame.indices[static_cast<std::size_t>(y) * frame.width + x];
            if (index == frame.transparentIndex)
                continue;
            canvas.SetRaw(cx, cy,
                          index < static_cast<int>(frame.palette.size())
                              ? frame.palette[static_cast<std::size_t>(index)]
                              : clBlack);
        }
    }
}

// Clipped to the canvas the same way as Paint, so a frame hanging past the screen fills only its
// visible part.
void FillRect(Bitmap& canvas, const DecodedGifFrame& frame, TColor fill)
{
    for (int y = frame.top; y < std::min(frame.top + frame.height, canvas.Height()); ++y)
        for (int x = frame.left; x < std::min(frame.left + frame.width, canvas.Width()); ++x)
            canvas.SetRaw(x, y, fill);
}

} // namespace

bool GifAnimation::HasTransparency() const
{
    return std::any_of(frames.begin(), frames.end(),
                       [](const DecodedGifFrame& f) { return f.transparentIndex >= 0; });
}

// source is declared before gif, so it is destroyed after the handle that points into it.
GifAnimation DecodeGif(const std::uint8_t* data, std::size_t size)
{
    MemorySource source{data, size, 0};
    GifHandle gif(source);
    try {
        return Decode(gif, source);
    }
    catch (const std::bad_alloc&) {
        // Within the limits, but other programs may hold the memory.
        Fail("there is not enough memory for its images");
    }
}

GifAnimation LoadGifFile(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return DecodeGif(bytes.data(), bytes.size());
}

// Paints one frame alone, with no disposal of earlier frames; out-of-range index throws from at().
Bitmap RenderGifFrame(const GifAnimation& gif, int index, TColor fill)
{
    Bitmap canvas(gif.width, gif.height, pf24bit);
    canvas.Fill(fill);
    Paint(gif.frames.at(static_cast<std::size_t>(index)), canvas);
    return canvas;
}

GifComposer::GifComposer(const GifAnimation& gif, TColor fill)
    : m_gif(gif), m_fill(fill), m_canvas(gif.width, gif.height, pf24bit)
{
    m_canvas.Fill(fill);
}

// A forward request steps on from the frame shown now. A backward one refills and replays from
// frame 0: going from 5 back to 4 costs five steps, while showing 0 to n in order costs n + 1 in
// all.
const Bitmap& GifComposer::Show(int index)
{
    if (index < 0 || index >= static_cast<int>(m_gif.frames.size()))
        throw ListIndexError(index);
    if (index == m_shown)
        return m_canvas;
    if (index < m_shown) {
        // Disposals only run forward: start again from the empty screen.
        m_canvas.Fill(m_fill);
        m_before.reset();
        m_shown = -1;
    }
    while (m_shown < index)
        Step(m_gif.frames[static_cast<std::size_t>(++m_shown)]);
    return m_canvas;
}

void GifComposer::Step(const DecodedGifFrame& frame)
{
    // Undoes the previous frame as it asked before the new one is painted. Background refills its
    // rectangle with the fill colour, and Previous restores the copy taken before it was painted;
    // None and Keep leave the screen as it is.
    if (m_shown > 0) {
        const DecodedGifFrame& last = m_gif.frames[static_cast<std::size_t>(m_shown - 1)];
        if (last.disposal == GifDisposal::Background)
            FillRect(m_canvas, last, m_fill);
        else if (m_before)
            m_canvas = std::move(*m_before);
    }
    m_before.reset();
    // A copy is taken only when the frame being painted asks for Previous, so at most two screens
    // are held.
    if (frame.disposal == GifDisposal::Previous)
        m_before = m_canvas;
    Paint(frame, m_canvas);
}

std::vector<Bitmap> ComposeGifFrames(const GifAnimation& gif, TColor fill)
{
    // Each call returns a reference to the one canvas, so each screen is copied into the vector
    // before the next step changes it.
    std::vector<Bitmap> composed;
    GifComposer composer(gif, fill);
    for (int i = 0; i < static_cast<int>(gif.frames.size()); ++i)
        composed.push_back(composer.Show(i));
    return composed;
}

Bitmap ComposeGifFrame(const GifAnimation& gif, int index, TColor fill)
{
    GifComposer composer(gif, fill);
    return composer.Show(index);
}

Bitmap GifColorsBitmap(const GifAnimation& gif)
{
    // The global palette and every local one are gathered before duplicates go. With no colours at
    // all the result is still 1 pixel wide, and that pixel is never set.
    std::vector<TColor> colors(gif.globalPalette.begin(), gif.globalPalette.end());
    for (const DecodedGifFrame& frame : gif.frames)
        colors.insert(colors.end(), frame.palette.begin(), frame.palette.end());
    colors = SortedDistinctColors(std::move(colors));
    Bitmap out(std::max<int>(static_cast<int>(colors.size()), 1), 1, pf24bit);
    for (std::size_t i = 0; i < colors.size(); ++i)
        out.SetRaw(static_cast<int>(i), 0, colors[i]);
    return out;
}

} // namespace quillaby
