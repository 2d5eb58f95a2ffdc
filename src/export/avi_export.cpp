// An AVI 1.0 writer of its own: every size in the file follows from the frame count and the
// frame size, so the headers are written once, up front, and no chunk is patched afterwards.
//
//   RIFF 'AVI '
//     LIST 'hdrl'  avih, LIST 'strl' (strh, strf)
//     LIST 'movi'  '00db' × steps
//     idx1         one key-frame entry per step
#include "export/avi_export.h"

#include "imaging/frame_access.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace quillaby {
namespace {

constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyframe = 0x10;
constexpr std::size_t kAvihSize = 56;
constexpr std::size_t kStrhSize = 56;
constexpr std::size_t kStrfSize = 40; // BITMAPINFOHEADER, no colour table
constexpr std::size_t kIndexEntrySize = 16;

void AppendFourCC(std::vector<std::uint8_t>& out, const char* code)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(code[i]));
}

void AppendChunkHeader(std::vector<std::uint8_t>& out, const char* id, std::uint64_t size)
{
    AppendFourCC(out, id);
    AppendU32(out, static_cast<std::uint32_t>(size));
}

struct Layout
{
    int width = 0;
    int height = 0;
    std::uint32_t frames = 0;
    std::uint32_t imageSize = 0; // one frame's pixel rows
    std::uint64_t moviSize = 0;  // the 'movi' list's payload, its form type included
    std::uint64_t riffSize = 0;
};

std::optional<Layout> LayoutOf(int width, int height, int frames)
{
    Layout l;
    l.width = width;
    l.height = height;
    l.frames = static_cast<std::uint32_t>(frames);
    // Each row of 24-bit pixels is padded to a multiple of 4 bytes; width 10 gives 30 + 3 = 33,
    // masked down to 32.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(height);
    l.imageSize = static_cast<std::uint32_t>(imageSize);
    // Each step takes an 8-byte '00db' chunk header plus its rows. imageSize is always even, so no
    // chunk needs a pad byte.
    l.moviSize = 4 + static_cast<std::uint64_t>(frames) * (8 + imageSize);
    // 4 ('hdrl') + 64 (avih) + 8 + 4 (LIST 'strl') + 64 (strh) + 48 (strf) = 192 bytes.
    const std::uint64_t hdrlSize = 4 + (8 + kAvihSize) + 8 + 4 + (8 + kStrhSize) + (8 + kStrfSize);
    l.riffSize = 4 + (8 + hdrlSize) + (8 + l.moviSize) + 8 + kIndexEntrySize * frames;
    // A zero width or height, or a file past 4 GiB, yields no layout; the caller reports it as a
    // bitmap-info failure.
    if (imageSize == 0 || l.riffSize > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return l;
}

std::vector<std::uint8_t> Headers(const Layout& l, const AviTiming& timing)
{
    const std::uint64_t hdrlSize = 4 + (8 + kAvihSize) + 8 + 4 + (8 + kStrhSize) + (8 + kStrfSize);
    std::vector<std::uint8_t> out;
    AppendChunkHeader(out, "RIFF", l.riffSize);
    AppendFourCC(out, "AVI ");
    AppendChunkHeader(out, "LIST", hdrlSize);
    AppendFourCC(out, "hdrl");

    AppendChunkHeader(out, "avih", kAvihSize);
    // Seconds per frame. With the default rate of 100 and scale 10 this is 0.1, written below as
    // 100000 microseconds per frame.
    const double seconds = static_cast<double>(timing.scale) / timing.rate;
    AppendU32(out, static_cast<std::uint32_t>(std::min(std::llround(seconds * 1e6), 0xFFFFFFFFll)));
    // The largest byte rate, one frame's rows per frame time, clamped to 32 bits like the
    // microseconds above.
    AppendU32(out, static_cast<std::uint32_t>(
                       std::min(std::llround(l.imageSize / seconds), 0xFFFFFFFFll))); // max bytes/s
    AppendU32(out, 0); // padding granularity
    AppendU32(out, kAvifHasIndex);
    AppendU32(out, l.frames);
    AppendU32(out, 0); // initial frames
    AppendU32(out, 1); // streams
    AppendU32(out, l.imageSize);
    AppendU32(out, static_cast<std::uint32_t>(l.width));
    AppendU32(out, static_cast<std::uint32_t>(l.height));
    for (int i = 0; i < 4; ++i)
        AppendU32(out, 0);

    AppendChunkHeader(out, "LIST", 4 + (8 + kStrhSize) + (8 + kStrfSize));
    AppendFourCC(out, "strl");
    AppendChunkHeader(out, "strh", kStrhSize);
    AppendFourCC(out, "vids");
    AppendU32(out, 0); // fccHandler: uncompressed
    AppendU32(out, 0); // flags
    AppendU16(out, 0); // priority
    AppendU16(out, 0); // language
    AppendU32(out, 0); // initial frames
    AppendU32(out, timing.scale);
    AppendU32(out, timing.rate);
    AppendU32(out, 0); // start
    AppendU32(out, l.frames);
    AppendU32(out, l.imageSize); // suggested buffer size
    AppendU32(out, 0);           // quality
    AppendU32(out, 0);           // sample size: frames vary in principle
    AppendU16(out, 0);           // rcFrame
    AppendU16(out, 0);
    AppendU16(out, static_cast<std::uint16_t>(l.width));
    AppendU16(out, static_cast<std::uint16_t>(l.height));

    AppendChunkHeader(out, "strf", kStrfSize);
    AppendU32(out, kStrfSize);
    AppendU32(out, static_cast<std::uint32_t>(l.width));
    AppendU32(out, static_cast<std::uint32_t>(l.height)); // positive: bottom-up rows
    AppendU16(out, 1);
    AppendU16(out, 24);
    AppendU32(out, 0); // BI_RGB
    AppendU32(out, l.imageSize);
    for (int i = 0; i < 4; ++i)
        AppendU32(out, 0);
    return out;
}

// Step j drawn over the background into step 0's size: a frame of another size is cropped or
// padded with the background, from the top-left corner.
void RenderRows(const TKExIcon& frame, const AviExportOptions& options, const Layout& l,
                std::vector<std::uint8_t>& rows)
{
    const Bitmap rendering = RenderedOver(frame, options.background);
    Bitmap canvas(l.width, l.height, pf24bit);
    canvas.Fill(options.background);
    DrawAt(canvas, 0, 0, rendering);

    // Recovers the padded row size, since imageSize is rowSize times height.
    const std::size_t rowSize = l.imageSize / static_cast<std::size_t>(l.height);
    // Zeroes the padding bytes at the end of each row; the buffer is reused for every step.
    std::fill(rows.begin(), rows.end(), 0);
    for (int y = 0; y < l.height; ++y) {
        // Canvas row y goes to row height-1-y, so the top of the picture ends last in the buffer.
        std::uint8_t* row = rows.data() + rowSize * static_cast<std::size_t>(l.height - 1 - y);
        for (int x = 0; x < l.width; ++x) {
            const TColor c = canvas.Raw(x, y);
            // Bytes are stored in blue, green, red order.
            row[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
            row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
            row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
        }
    }
}

// Runs one writing stage, turning a failed write into that stage's message.
template <typename Fn> void Stage(const char* message, Fn&& write)
{
    try {
        write();
    }
    catch (const StreamWriteError&) {
        throw Error(message);
    }
}

} // namespace

AviTiming AviTimingOf(const TKAniCur& document, const AviExportOptions& options)
{
    // With sameTiming the given length is used by magnitude; otherwise step 0's length applies to
    // every frame.
    const std::int64_t jiffies = options.sameTiming
                                     ? std::llabs(options.sameTimingJiffies)
                                     : static_cast<std::int64_t>(document.StepRate(0));
    // The scale is counted in hundredths of a second against the default rate of 100. Six jiffies
    // gives nearbyint(10.0002) = 10, that is 0.1 s per frame.
    const double scale = std::nearbyint(static_cast<double>(jiffies) * 1.6667);
    AviTiming timing;
    // A length that rounds below 1, such as zero jiffies, becomes 1 so the frame time is never
    // zero.
    timing.scale = scale < 1 ? 1u : static_cast<std::uint32_t>(std::min(scale, 4294967295.0));
    return timing;
}

void ExportAvi(const TKAniCur& document, const AviExportOptions& options, const std::string& path,
               const ProgressFn& progress)
{
    const int steps = document.StepCount();
    std::optional<SafeFileWriter> writer;
    try {
        writer.emplace(path);
    }
    catch (const FileError&) {
        throw Error(texts::kAviCreateFileFailed);
    }

    const TKExIcon& first = document.StepFrame(0);
    // Step 0 fixes the frame size; RenderRows crops or pads every other step to it.
    const std::optional<Layout> layout = LayoutOf(first.GetWidth(), first.GetHeight(), steps);
    if (!layout)
        throw Error(texts::kAviBitmapInfoFailed);
    const AviTiming timing = AviTimingOf(document, options);
    const std::vector<std::uint8_t> headers = Headers(*layout, timing);
    Stream& out = writer->Out();
    // Everything up to the format block: RIFF, hdrl, avih, strl and strh.
    const std::size_t formatAt = headers.size() - (8 + kStrfSize);
    Stage(texts::kAviCreateStreamFailed, [&] { out.WriteBuffer(headers.data(), formatAt); });
    Stage(texts::kAviSetFormatFailed,
          [&] { out.WriteBuffer(headers.data() + formatAt, headers.size() - formatAt); });

    std::vector<std::uint8_t> rows(layout->imageSize);
    std::vector<std::uint8_t> index;
    index.reserve(8 + kIndexEntrySize * layout->frames);
    AppendChunkHeader(index, "idx1", kIndexEntrySize * layout->frames);
    // idx1 offsets are counted from the 'movi' form type, so the first chunk header sits 4 bytes
    // in. LayoutOf keeps the file under 4 GiB, so the 32-bit offset cannot overflow.
    std::uint32_t offset = 4; // from the 'movi' form type
    Stage(texts::kAviAddFrameFailed, [&] {
        std::vector<std::uint8_t> list;
        AppendChunkHeader(list, "LIST", layout->moviSize);
        AppendFourCC(list, "movi");
        out.WriteBytes(list);
    });
    for (int step = 0; step < steps; ++step) {
        // Counts from 1 and is reported before the step is rendered.
        if (progress)
            progress(step + 1, steps);
        RenderRows(document.StepFrame(step), options, *layout, rows);
        Stage(texts::kAviAddFrameFailed, [&] {
            std::vector<std::uint8_t> chunk;
            AppendChunkHeader(chunk, "00db", layout->imageSize);
            out.WriteBytes(chunk);
            out.WriteBytes(rows);
        });
        AppendFourCC(index, "00db");
        AppendU32(index, kAviifKeyframe);
        // Each entry points at its chunk's header; the next one starts 8 + imageSize bytes further
        // on.
        AppendU32(index, offset);
        AppendU32(index, layout->imageSize);
        offset += 8 + layout->imageSize;
    }
    // The index is written after all chunks, as the RIFF size assumed. Commit is reached only once
    // every write has succeeded, so a thrown error never reaches it.
    Stage(texts::kAviAddFrameFailed, [&] { out.WriteBytes(index); });
    writer->Commit();
}

} // namespace quillaby
