// The cursor core on a large document: 512 steps of 64 x 64 32-bit frames in which every
// fourth step repeats an earlier picture. Times are per step (items). The figure that matters
// is Pack against EncodeAllOnce: merging identical frames must cost a small multiple of
// encoding each frame once, never the pairwise comparison's quadratic work.
#include "document/ani_cursor.h"
#include "platform/bitmap32.h"
#include "platform/stream.h"

#include "bench_frames.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillaby {
namespace {

constexpr int kSteps = 512;
constexpr int kSide = 64;

std::unique_ptr<TKExIcon> MakeFrame(int picture)
{
    auto frame = bench::MakeArgbFrame(picture, kSide);
    return frame;
}

// Built once; each run copies the frames (sharing their pictures) into a fresh document.
const std::vector<std::unique_ptr<TKExIcon>>& Pictures()
{
    static const auto pictures = [] {
        std::vector<std::unique_ptr<TKExIcon>> v;
        for (int s = 0; s < kSteps; ++s)
            v.push_back(MakeFrame(s % 4 == 3 ? s / 2 : s));
        return v;
    }();
    return pictures;
}

std::unique_ptr<TKAniCur> Unpacked()
{
    auto document = std::make_unique<TKAniCur>();
    for (const auto& picture : Pictures()) {
        auto frame = std::make_unique<TKExIcon>();
        frame->Assign(*picture);
        frame->Rate = 6;
        document->AddFrame(std::move(frame));
    }
    return document;
}

void BM_EncodeAllOnce(benchmark::State& state)
{
    // The encodings are kept, as anything that compares them must keep them.
    auto document = Unpacked();
    for (auto _ : state) {
        std::vector<std::vector<std::uint8_t>> encodings;
        encodings.reserve(kSteps);
        for (auto& frame : document->Frames)
            encodings.push_back(frame->Encode());
        benchmark::DoNotOptimize(encodings.data());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Pack(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Unpacked();
        state.ResumeTiming();
        document->Pack(3, 4);
        benchmark::DoNotOptimize(document->FrameCount());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_SaveToStream(benchmark::State& state)
{
    auto document = Unpacked();
    document->Pack(3, 4);
    for (auto _ : state) {
        MemoryStream out;
        document->SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_LoadFromStream(benchmark::State& state)
{
    auto document = Unpacked();
    document->Pack(3, 4);
    MemoryStream bytes;
    document->SaveToStream(bytes);
    for (auto _ : state) {
        bytes.SetPosition(0);
        TKAniCur loaded;
        loaded.LoadFromStream(bytes);
        benchmark::DoNotOptimize(loaded.FrameCount());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_EncodeAllOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby

// Each iteration frees megabytes that the next allocates again; glibc would hand them back to
// the system every time, and the page faults would swamp what is measured.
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
