// Decoding a whole AVI clip through TKAVIReader, frame by frame as the clip conversion does,
// and backwards, where every frame is a seek. Times are per clip; items are frames.
//
//   avi_bench [benchmark flags] CLIP.avi
//
// bench/avi/compare_ffmpeg.sh makes the clip and sets the figures beside the ffmpeg program's.
#include "import/avi_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace quillaby {
namespace {

std::string g_clip;

void DecodeAll(benchmark::State& state, bool backwards)
{
    std::int64_t frames = 0;
    for (auto _ : state) {
        TKAVIReader reader;
        reader.Open(g_clip);
        const int first = reader.FirstFrame();
        const int last = reader.LastFrame();
        for (int i = first; i <= last; ++i) {
            Bitmap frame = reader.GetFrame(backwards ? last - (i - first) : i);
            benchmark::DoNotOptimize(frame.Pixels().data());
        }
        reader.Close();
        frames += last - first + 1;
    }
    state.SetItemsProcessed(frames);
}

void BM_AviSequential(benchmark::State& state)
{
    DecodeAll(state, false);
}
BENCHMARK(BM_AviSequential)->Unit(benchmark::kMillisecond);

void BM_AviBackwards(benchmark::State& state)
{
    DecodeAll(state, true);
}
BENCHMARK(BM_AviBackwards)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: avi_bench [benchmark flags] CLIP.avi\n");
        return 2;
    }
    quillaby::g_clip = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
