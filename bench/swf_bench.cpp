// SWF export of 200 steps of 64 x 64 32-bit frames, timed per step (items). Compress2Level9
// compresses the same 200 bitmaps alone, so its time against ExportSwf is zlib's share of the
// export. The pictures look like cursors: a shaded disc with a soft edge on a clear background,
// moving a little from step to step.
#include "document/ani_cursor.h"
#include "export/swf/swf_export.h"
#include "platform/bitmap32.h"
#include "platform/stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace quillaby {
namespace {

constexpr int kSteps = 200;
constexpr int kSide = 64;

Bitmap32 CursorPicture(int step)
{
    Bitmap32 argb(kSide, kSide);
    const double cx = 32 + 10 * std::cos(step * 0.1), cy = 32 + 10 * std::sin(step * 0.1);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            const int alpha = std::clamp(static_cast<int>((20.0 - d) * 128), 0, 255);
            if (alpha == 0)
                continue;
            argb.SetPixel(x, y,
                          MakeColor32(alpha, 255 - 4 * x, 60 + 3 * y, (step * 5 + x + y) & 0xFF));
        }
    return argb;
}

std::unique_ptr<TKAniCur> BuildDocument()
{
    TKAniCur built;
    for (int step = 0; step < kSteps; ++step) {
        auto frame = std::make_unique<TKExIcon>();
        frame->SetPixelFormat(pf32bit);
        frame->SetWidth(kSide);
        frame->SetHeight(kSide);
        frame->FromBitmap32(CursorPicture(step));
        frame->Rate = 3;
        built.AddFrame(std::move(frame));
    }
    built.Pack(0, 0);
    MemoryStream stream;
    built.SaveToStream(stream);
    stream.SetPosition(0);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

const TKAniCur& Document()
{
    static const std::unique_ptr<TKAniCur> document = BuildDocument();
    return *document;
}

void ExportSwf200Steps(benchmark::State& state)
{
    const TKAniCur& document = Document();
    SwfExportOptions options;
    std::size_t bytes = 0;
    for (auto _ : state) {
        MemoryStream out;
        ExportSwf(document, options, out, nullptr);
        bytes = out.Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ExportSwf200Steps)->Unit(benchmark::kMillisecond);

// The bytes the exporter hands to zlib for each step: alpha, red, green, blue, with colour
// dropped where a pixel is not opaque.
std::vector<std::vector<std::uint8_t>> RawBitmaps()
{
    std::vector<std::vector<std::uint8_t>> raw;
    const TKAniCur& document = Document();
    for (int step = 0; step < kSteps; ++step) {
        Bitmap32 picture;
        document.StepFrame(step).ToBitmap32(picture);
        std::vector<std::uint8_t> data;
        for (Color32 c : picture.Pixels()) {
            const bool opaque = AlphaOf32(c) == 255;
            data.push_back(static_cast<std::uint8_t>(AlphaOf32(c)));
            data.push_back(static_cast<std::uint8_t>(opaque ? RedOf32(c) : 0));
            data.push_back(static_cast<std::uint8_t>(opaque ? GreenOf32(c) : 0));
            data.push_back(static_cast<std::uint8_t>(opaque ? BlueOf32(c) : 0));
        }
        raw.push_back(std::move(data));
    }
    return raw;
}

void Compress2Level9(benchmark::State& state)
{
    const auto raw = RawBitmaps();
    std::vector<std::uint8_t> out(compressBound(4 * kSide * kSide));
    std::size_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& data : raw) {
            uLongf size = static_cast<uLongf>(out.size());
            compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
            packed += size;
        }
        benchmark::DoNotOptimize(packed);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["compressed_bytes"] = static_cast<double>(packed);
}
BENCHMARK(Compress2Level9)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby

BENCHMARK_MAIN();
