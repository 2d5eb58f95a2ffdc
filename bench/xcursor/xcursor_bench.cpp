// The X cursor writer's own work, without process start or file reading: a 60-step, 64 x 64,
// 32-bit cursor built into an X cursor file in memory at sizes 24, 32, 48 and 64, and the file
// read back. compare_xcursorgen.sh times the whole command against xcursorgen.
#include "export/xcursor_writer.h"
#include "import/xcursor_file.h"
#include "platform/stream.h"

#include "../bench_frames.h"

#include <benchmark/benchmark.h>

namespace quillaby {
namespace {

const TKAniCur& Cursor()
{
    static const auto document = [] {
        auto d = std::make_unique<TKAniCur>();
        for (int step = 0; step < 60; ++step) {
            auto frame = bench::MakeArgbFrame(step, 64);
            frame->Rate = 4;
            d->AddFrame(std::move(frame));
        }
        d->Pack(10, 10);
        return d;
    }();
    return *document;
}

void BM_WriteFourSizes(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryStream out;
        WriteXcursor(BuildXcursor(Cursor(), {{24, 32, 48, 64}}), out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetItemsProcessed(state.iterations() * 60 * 4);
}
BENCHMARK(BM_WriteFourSizes)->Unit(benchmark::kMillisecond);

void BM_ReadFourSizes(benchmark::State& state)
{
    MemoryStream file;
    WriteXcursor(BuildXcursor(Cursor(), {{24, 32, 48, 64}}), file);
    for (auto _ : state) {
        file.SetPosition(0);
        benchmark::DoNotOptimize(ReadXcursor(file).images.size());
    }
}
BENCHMARK(BM_ReadFourSizes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby

BENCHMARK_MAIN();
