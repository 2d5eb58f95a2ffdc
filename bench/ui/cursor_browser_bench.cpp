// The cursor browser over a folder of 2000 generated .ani files, offscreen. Listing happens on
// Qt's file system thread: the benchmark times how long SetFolder keeps the window busy, the
// longest stretch the event loop is held while the list fills, and the time until all 2000 are
// listed. The preview of a 64-step 64 x 64 cursor must start playing in under 100 ms.
#include "document/ani_cursor.h"
#include "platform/stream.h"
#include "ui/dialogs/cursor_browser.h"

#include "../bench_frames.h"
#include "offscreen.h"

#include <QApplication>
#include <QFileSystemModel>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 2000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The processor time of this thread alone: on a busy machine the wall clock also counts the
// time other programs had.
double ThreadCpuMs()
{
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
#else
    return 0; // not measured where the system has no per-thread clock
#endif
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Encoded(const TKAniCur& document)
{
    MemoryStream bytes;
    document.SaveToStream(bytes);
    return bytes.Bytes();
}

struct Folder
{
    fs::path path = fs::temp_directory_path() / "quillaby-browser-bench";
    fs::path large = path / "large-64x64.ani";

    Folder()
    {
        fs::remove_all(path);
        fs::create_directories(path);
        TKAniCur small;
        for (int s = 0; s < 2; ++s) {
            auto frame = bench::MakeArgbFrame(s, 32);
            frame->Rate = 8;
            small.AddFrame(std::move(frame));
        }
        small.Pack(0, 0);
        const std::vector<std::uint8_t> bytes = Encoded(small);
        for (int i = 0; i < kFiles - 1; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "cursor-%04d.ani", i);
            WriteBytes(path / name, bytes);
        }
        TKAniCur big;
        for (int s = 0; s < 64; ++s) {
            auto frame = bench::MakeArgbFrame(s, 64);
            frame->Rate = 5;
            big.AddFrame(std::move(frame));
        }
        big.Pack(0, 0);
        WriteBytes(large, Encoded(big));
    }
    ~Folder() { fs::remove_all(path); }
};

std::unique_ptr<Folder> g_folder;

Folder& Shared()
{
    if (!g_folder)
        g_folder = std::make_unique<Folder>();
    return *g_folder;
}

void BM_ListFolder(benchmark::State& state)
{
    const QString folder = QString::fromStdString(Shared().path.string());
    double setFolderMs = 0, longestMs = 0, longestCpuMs = 0;
    for (auto _ : state) {
        CursorBrowser browser(nullptr, {});
        browser.show();
        const auto start = Clock::now();
        browser.SetFolder(folder);
        auto last = Clock::now();
        double lastCpu = ThreadCpuMs();
        setFolderMs = Ms(last - start);
        longestMs = setFolderMs;
        longestCpuMs = 0;
        QFileSystemModel* files = browser.files();
        const QModelIndex root = files->index(folder);
        while (files->rowCount(root) < kFiles) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto now = Clock::now();
            const double cpu = ThreadCpuMs();
            longestMs = std::max(longestMs, Ms(now - last));
            longestCpuMs = std::max(longestCpuMs, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
            if (Ms(now - start) > 30000) {
                state.SkipWithError("the list never filled");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["set_folder_ms"] = setFolderMs;
    state.counters["longest_block_ms"] = longestMs;
    state.counters["longest_block_cpu_ms"] = longestCpuMs;
}
BENCHMARK(BM_ListFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// From the selection of the file to the first picture in the box with the timer running.
void BM_PreviewStart(benchmark::State& state)
{
    CursorBrowser browser(nullptr, {});
    const QString large = QString::fromStdString(Shared().large.string());
    for (auto _ : state) {
        browser.SelectItem(large);
        if (!browser.timer().isActive() || browser.model().Player().StepCount() != 64)
            state.SkipWithError("the preview did not start");
    }
}
BENCHMARK(BM_PreviewStart)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillaby::ui

int main(int argc, char** argv)
{
    return quillaby::bench::RunOffscreenBenchmarks(argc, argv, {},
                                                   [] { quillaby::ui::g_folder.reset(); });
}
