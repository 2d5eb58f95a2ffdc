// The Frames page on a 5000-step document of 32 x 32 32-bit frames, all different, offscreen.
// The page's rebuild (items, icon size, selection) must cost less than the player's building of
// the pictures it reuses, and selecting all then "Reverse" through the page (commit, the window's
// whole refresh and the list's rebuild) under twice the model's plain commit of that document.
// After the runs it prints both ratios.
#include "app/document_session.h"
#include "app/preview_player.h"
#include "document/ani_cursor.h"
#include "ui/main/main_window.h"
#include "ui/pages/frames_page.h"
#include "ui/widgets/frame_list_view.h"
#include "ui/widgets/preview_widget.h"

#include "../../tests/ui/test_window.h"
#include "../bench_frames.h"
#include "offscreen.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace quillaby::ui {
namespace {

constexpr int kSteps = 5000;
constexpr int kSide = 32;

std::map<std::string, double> g_seconds; // mean time per run of each benchmark

struct Fixture
{
    std::string path =
        (std::filesystem::temp_directory_path() / "quillaby-frames-page-bench.ani").string();
    TestWindow parts;
    MainWindow& window = parts.window;
    DefaultPrompts prompts;
    DocumentSession model{prompts}; // the same document without any window

    Fixture()
    {
        TKAniCur document;
        for (int s = 0; s < kSteps; ++s) {
            auto frame = bench::MakeArgbFrame(s, kSide);
            frame->Rate = 6;
            document.AddFrame(std::move(frame));
        }
        document.Pack(0, 0);
        document.SaveToFile(path);
        window.resize(900, 700);
        window.show();
        window.OpenExistingFile(QString::fromStdString(path));
        window.ShowPage(kFramesPage);
        model.OpenNamedFile(path);
        QApplication::processEvents();
    }
    ~Fixture() { std::filesystem::remove(path); }
};

// Made on first use and ended before the application object, which its window needs.
std::unique_ptr<Fixture> g_fixture;

Fixture& Shared()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void Record(const benchmark::State& state, const char* name, double seconds)
{
    if (state.iterations() > 0)
        g_seconds[name] = seconds / static_cast<double>(state.iterations());
}

template <typename Work> void Timed(benchmark::State& state, const char* name, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Record(state, name, total);
}

void BM_PlayerPictures(benchmark::State& state)
{
    const TKAniCur& document = Shared().model.Document();
    PreviewPlayer player;
    Timed(state, "player", [&] { player.Build(document); });
}
BENCHMARK(BM_PlayerPictures)->Unit(benchmark::kMillisecond);

// The rebuild and the first painting of the visible items.
void BM_PageRebuild(benchmark::State& state)
{
    FramesPage* page = Shared().window.framesPage();
    Timed(state, "rebuild", [&] {
        page->Rebuild();
        page->list()->doItemsLayout();
        page->list()->viewport()->repaint();
    });
}
BENCHMARK(BM_PageRebuild)->Unit(benchmark::kMillisecond);

// Page by page from the first row to the last, painting each view.
void BM_ScrollTopToBottom(benchmark::State& state)
{
    FrameListView* list = Shared().window.framesPage()->list();
    QScrollBar* bar = list->verticalScrollBar();
    int pages = 0;
    Timed(state, "scroll", [&] {
        pages = 0;
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(value);
            list->viewport()->repaint();
            ++pages;
            if (value >= bar->maximum())
                break;
        }
    });
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ScrollTopToBottom)->Unit(benchmark::kMillisecond);

void BM_ModelCommit(benchmark::State& state)
{
    DocumentSession& model = Shared().model;
    Timed(state, "commit", [&] { model.CommitDocument(model.StepFrames(), "bench"); });
}
BENCHMARK(BM_ModelCommit)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndReverse(benchmark::State& state)
{
    FramesPage* page = Shared().window.framesPage();
    Timed(state, "reverse", [&] {
        page->list()->selectAll();
        page->RunLink("reve");
    });
}
BENCHMARK(BM_SelectAllAndReverse)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby::ui

int main(int argc, char** argv)
{
    return quillaby::bench::RunOffscreenBenchmarks(argc, argv, {}, [] {
        quillaby::ui::g_fixture.reset();
        auto& s = quillaby::ui::g_seconds;
        if (s.count("rebuild") && s.count("player"))
            std::printf("rebuild / player pictures: %.3f (must be below 1)\n",
                        s["rebuild"] / s["player"]);
        if (s.count("reverse") && s.count("commit"))
            std::printf("select all + reverse / model commit: %.3f (must be below 2)\n",
                        s["reverse"] / s["commit"]);
    });
}
