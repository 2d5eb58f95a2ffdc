// Opening and saving cursors whose frames hold several sizes, against cursors of one size each.
// A document is opened from its bytes as the session opens it (frames pointing into the bytes)
// and saved as the session saves it (BuildSavedDocument, then written). Items are images, so
// items/s compares the cost per image; run.sh prints the ratio of a several-size cursor to the
// one-size cursors of the same images.
#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/byte_order.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include "../bench_frames.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>
#include <utility>
#include <vector>

namespace quillaby {
namespace {

constexpr int kSteps = 48;
constexpr int kSides[] = {32, 48, 64};

Bitmap32 Picture(int picture, int side)
{
    Bitmap32 argb(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            argb.SetPixel(x, y,
                          MakeColor32((x + y) & 0xFF, picture & 0xFF, 7, (x * y + picture) & 0xFF));
    return argb;
}

// One image of the frame: a 32-bit bitmap, or the same picture as a PNG.
std::vector<std::uint8_t> ImageBytes(int picture, int side, bool png)
{
    if (png)
        return EncodePngRgba(Picture(picture, side));
    const auto frame = bench::MakeArgbFrame(picture, side);
    return {frame->Image().Data.begin(), frame->Image().Data.end()};
}

// A cursor directory of the images; hotspots differ per size as real cursors' do.
std::vector<std::uint8_t>
CursorFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images)
{
    std::vector<std::uint8_t> out(6 + 16 * images.size(), 0);
    PutU16(out.data() + 2, 2);
    PutU16(out.data() + 4, static_cast<std::uint16_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::uint8_t* e = out.data() + 6 + 16 * i;
        e[0] = static_cast<std::uint8_t>(images[i].first);
        e[1] = static_cast<std::uint8_t>(images[i].first);
        PutU16(e + 4, static_cast<std::uint16_t>(images[i].first / 8));
        PutU16(e + 6, static_cast<std::uint16_t>(images[i].first / 4));
        PutU32(e + 8, static_cast<std::uint32_t>(images[i].second.size()));
        PutU32(e + 12, offset);
        offset += static_cast<std::uint32_t>(images[i].second.size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

void AddChunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& data)
{
    out.insert(out.end(), id, id + 4);
    std::uint8_t size[4];
    PutU32(size, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), size, size + 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

// The .ani bytes of kSteps distinct frames holding the sides given; `pngFrom` and larger sides
// are PNG images. Written here, not by the writer, so a one-image frame keeps its PNG as files
// from elsewhere do.
std::vector<std::uint8_t> Cursor(const std::vector<int>& sides, int pngFrom)
{
    std::vector<std::uint8_t> frames = {'f', 'r', 'a', 'm'};
    for (int step = 0; step < kSteps; ++step) {
        std::vector<std::pair<int, std::vector<std::uint8_t>>> images;
        for (int side : sides)
            images.emplace_back(side, ImageBytes(step, side, side >= pngFrom));
        AddChunk(frames, "icon", CursorFile(images));
    }
    std::vector<std::uint8_t> header(36, 0);
    const std::uint32_t fields[9] = {36, kSteps, kSteps, 0, 0, 0, 1, 5, 1};
    for (int i = 0; i < 9; ++i)
        PutU32(header.data() + 4 * i, fields[i]);
    std::vector<std::uint8_t> content = {'A', 'C', 'O', 'N'};
    AddChunk(content, "anih", header);
    AddChunk(content, "LIST", frames);
    std::vector<std::uint8_t> file;
    AddChunk(file, "RIFF", content);
    return file;
}

void OpenAndSave(benchmark::State& state, const std::vector<int>& sides, int pngFrom)
{
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(Cursor(sides, pngFrom));
    for (auto _ : state) {
        ByteBlockStream in(bytes);
        TKAniCur document;
        document.LoadFromStream(in);
        MemoryStream out;
        BuildSavedDocument(document, document.Title, document.Author, std::nullopt)
            ->SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetItemsProcessed(state.iterations() * kSteps * static_cast<std::int64_t>(sides.size()));
}

constexpr int kNoPng = 1000;

void BM_OneSize(benchmark::State& state)
{
    OpenAndSave(state, {static_cast<int>(state.range(0))}, kNoPng);
}
void BM_ThreeSizes(benchmark::State& state)
{
    OpenAndSave(state, {32, 48, 64}, kNoPng);
}
// The 64-pixel image as PNG, as real several-size cursors store their larger sizes.
void BM_OneSizePng(benchmark::State& state)
{
    OpenAndSave(state, {static_cast<int>(state.range(0))}, 64);
}
void BM_ThreeSizesPng(benchmark::State& state)
{
    OpenAndSave(state, {32, 48, 64}, 64);
}

BENCHMARK(BM_OneSize)->Arg(32)->Arg(48)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneSizePng)->Arg(32)->Arg(48)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeSizesPng)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quillaby

// Each iteration frees what the next allocates again; glibc would hand it back to the system
// every time, and the page faults would swamp what is measured.
int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
