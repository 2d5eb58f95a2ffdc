// The application model on a large document: 1000 steps of 64 x 64 32-bit frames, every fourth
// repeating an earlier picture. A commit (pack, encode, read back, record history) should cost
// less than twice a plain save plus load of the same document; the player builds each step's
// picture once. Times are per step (items). After the runs it prints the commit ratio and the
// memory the undo history holds after 100 commits.
#include "app/document_session.h"
#include "app/preview_player.h"
#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/bitmap32.h"
#include "platform/stream.h"

#include "../bench_frames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace quillaby {
namespace {

constexpr int kSteps = 1000;
constexpr int kSide = 64;

std::unique_ptr<TKExIcon> MakeFrame(int picture)
{
    auto frame = bench::MakeArgbFrame(picture, kSide);
    frame->Rate = 6;
    return frame;
}

std::vector<std::unique_ptr<TKExIcon>> Frames()
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (int s = 0; s < kSteps; ++s)
        frames.push_back(MakeFrame(s % 4 == 3 ? s / 2 : s));
    return frames;
}

// A session holding the document, opened from a file as a user would.
struct Fixture
{
    DefaultPrompts prompts;
    DocumentSession session{prompts};
    std::string path =
        (std::filesystem::temp_directory_path() / "quillaby-session-bench.ani").string();

    Fixture()
    {
        TKAniCur document;
        for (auto& frame : Frames())
            document.AddFrame(std::move(frame));
        document.Pack(0, 0);
        document.SaveToFile(path);
        session.OpenNamedFile(path);
    }
    ~Fixture() { std::filesystem::remove(path); }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_Commit(benchmark::State& state)
{
    DocumentSession& session = Shared().session;
    for (auto _ : state)
        session.CommitDocument(session.StepFrames(), "bench");
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_Commit)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State& state)
{
    const TKAniCur& document = Shared().session.Document();
    for (auto _ : state) {
        MemoryStream stream;
        document.SaveToStream(stream);
        stream.SetPosition(0);
        TKAniCur again;
        again.LoadFromStream(stream);
        benchmark::DoNotOptimize(again.FrameCount());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_PlayerBuild(benchmark::State& state)
{
    const TKAniCur& document = Shared().session.Document();
    for (auto _ : state) {
        PreviewPlayer player;
        player.Build(document);
        benchmark::DoNotOptimize(player.PictureCount());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_PlayerBuild)->Unit(benchmark::kMillisecond);

template <class Work> double BestSeconds(Work&& work, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void PrintSummary()
{
    DocumentSession& session = Shared().session;
    const double commit =
        BestSeconds([&] { session.CommitDocument(session.StepFrames(), "bench"); }, 5);
    const double saveLoad = BestSeconds(
        [&] {
            MemoryStream stream;
            session.Document().SaveToStream(stream);
            stream.SetPosition(0);
            TKAniCur again;
            again.LoadFromStream(stream);
        },
        5);
    std::printf("commit / (save + load) = %.2f (commit %.1f ms, save + load %.1f ms)\n",
                commit / saveLoad, commit * 1e3, saveLoad * 1e3);
    for (int i = 0; i < 100; ++i)
        session.CommitDocument(session.StepFrames(), "bench");
    std::printf("document stream %.1f MB; undo history after 100 commits: %zu steps, %.1f MB\n",
                static_cast<double>(session.DocumentBytes().size()) / 1e6, session.UndoCount(),
                static_cast<double>(session.UndoBytes()) / 1e6);
}

} // namespace
} // namespace quillaby

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    quillaby::PrintSummary();
    benchmark::Shutdown();
    return 0;
}
