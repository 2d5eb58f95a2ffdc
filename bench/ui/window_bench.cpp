// The main window on the offscreen platform with a 1000-step 64 x 64 32-bit document. Opening it
// in the window (pages, preview pictures and frame list rebuilt) should cost less than three times
// the model's open alone; during a 1000-step export the event loop should run at least every
// 100 ms. After the runs it prints both figures.
#include "app/document_session.h"
#include "document/ani_cursor.h"
#include "ui/main/job_runner.h"
#include "ui/main/main_window.h"
#include "ui/pages/export_page.h"

#include "../../tests/ui/test_window.h"
#include "../bench_frames.h"
#include "offscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 1000;

std::string DocumentPath()
{
    static const std::string path = [] {
        const std::string name = (fs::temp_directory_path() / "quillaby-window-bench.ani").string();
        TKAniCur document;
        for (int s = 0; s < kSteps; ++s) {
            auto frame = bench::MakeArgbFrame(s % 4 == 3 ? s / 2 : s, 64);
            frame->Rate = 6;
            document.AddFrame(std::move(frame));
        }
        document.Pack(0, 0);
        document.SaveToFile(name);
        return name;
    }();
    return path;
}

void BM_OpenInModel(benchmark::State& state)
{
    DefaultPrompts prompts;
    DocumentSession session(prompts);
    for (auto _ : state)
        benchmark::DoNotOptimize(session.OpenNamedFile(DocumentPath()));
}
BENCHMARK(BM_OpenInModel)->Unit(benchmark::kMillisecond);

void BM_OpenInWindow(benchmark::State& state)
{
    ui::TestWindow windowParts;
    ui::MainWindow& window = windowParts.window;
    windowParts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
    window.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(window.OpenExistingFile(QString::fromStdString(DocumentPath())));
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

// The median of nine runs: single runs swing with the allocator (each open keeps a copy of the
// document in the undo history).
template <typename Open> double MedianMs(Open open)
{
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        const auto start = std::chrono::steady_clock::now();
        open();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintOpenRatio()
{
    DefaultPrompts prompts;
    DocumentSession session(prompts);
    ui::TestWindow windowParts;
    ui::MainWindow& window = windowParts.window;
    windowParts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
    window.show();
    const double model = MedianMs([&] { session.OpenNamedFile(DocumentPath()); });
    const double shown =
        MedianMs([&] { window.OpenExistingFile(QString::fromStdString(DocumentPath())); });
    std::printf("open %d steps: model %.1f ms, window %.1f ms, ratio %.2f (keep below 3)\n", kSteps,
                model, shown, shown / model);
}

// The longest time between two runs of the event loop while the export page writes the document.
void PrintExportGap(ExportFormat format, const char* name)
{
    ui::TestWindow windowParts;
    ui::MainWindow& window = windowParts.window;
    window.show();
    window.OpenExistingFile(QString::fromStdString(DocumentPath()));
    window.exportPage()->SetFormat(format);
    const std::string out = (fs::temp_directory_path() / "quillaby-window-bench-out").string() +
                            (format == ExportFormat::AnimatedGif ? ".gif" : ".avi");
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    probe.start();
    window.exportPage()->Export(QString::fromStdString(out));
    QEventLoop waiting;
    QObject::connect(&window.jobs(), &ui::JobRunner::busyChanged, &waiting, [&waiting](bool busy) {
        if (!busy)
            waiting.quit();
    });
    if (window.jobs().Busy())
        waiting.exec();
    const qint64 total = clock.elapsed();
    longest = std::max(longest, total - last);
    std::printf("export %d steps as %s: %lld ms, event loop ran at least every %lld ms (keep "
                "within 100)\n",
                kSteps, name, static_cast<long long>(total), static_cast<long long>(longest));
    fs::remove(out);
}

} // namespace
} // namespace quillaby

int main(int argc, char** argv)
{
    return quillaby::bench::RunOffscreenBenchmarks(argc, argv, {}, [] {
        quillaby::PrintOpenRatio();
        quillaby::PrintExportGap(quillaby::ExportFormat::AnimatedGif, "GIF");
        quillaby::PrintExportGap(quillaby::ExportFormat::AviClip, "AVI");
        std::filesystem::remove(quillaby::DocumentPath());
    });
}
