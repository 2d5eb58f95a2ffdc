// The Import Picture page on large sources, offscreen. How long the page takes to open a
// 2000 x 2000 PNG and a 500-frame GIF (the source prepared, the page filled and painted), how
// long the magnifier and the scroll bars take on the large picture, and the 500-frame GIF's
// conversion through the page against the command line's conversion of the same file (the same
// open command answered with the dialogs' defaults). The ratio printed at the end must stay
// below 1.5.
#include "app/document_session.h"
#include "export/gif_encoder.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "platform/png_codec.h"
#include "platform/stream.h"
#include "ui/tool/import_picture_tab.h"
#include "ui/widgets/image_view.h"

#include "offscreen.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

constexpr int kPngSide = 2000;
constexpr int kGifFrames = 500;
constexpr int kGifSide = 96;

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A photo-like picture with a soft alpha edge, so every pixel differs from its neighbours.
fs::path MakePng()
{
    const fs::path path = fs::temp_directory_path() / "quillaby-import-tab-bench.png";
    Bitmap32 picture(kPngSide, kPngSide);
    for (int y = 0; y < kPngSide; ++y)
        for (int x = 0; x < kPngSide; ++x)
            picture.SetPixel(x, y, MakeColor32(x < 40 ? x * 6 : 255, x * 7, y * 5, (x ^ y) & 0xFF));
    WriteFile(path, EncodePngRgba(picture));
    return path;
}

// 500 frames, each a shifted pattern of 16 colours with one transparent entry.
fs::path MakeGif()
{
    const fs::path path = fs::temp_directory_path() / "quillaby-import-tab-bench.gif";
    GifImage gif;
    gif.width = gif.height = kGifSide;
    gif.loopForever = true;
    for (int i = 0; i < 16; ++i)
        gif.globalPalette.push_back(MakeColor(i * 16, 255 - i * 16, (i * 40) & 0xFF));
    for (int k = 0; k < kGifFrames; ++k) {
        GifFrame frame;
        frame.width = frame.height = kGifSide;
        frame.delay = 4 + k % 3;
        frame.disposal = 1;
        frame.transparentIndex = 0;
        for (int y = 0; y < kGifSide; ++y)
            for (int x = 0; x < kGifSide; ++x)
                frame.indices.push_back(static_cast<std::uint8_t>(((x + k) / 6 + y / 6) % 16));
        gif.frames.push_back(std::move(frame));
    }
    MemoryStream out;
    SaveGif(gif, out);
    WriteFile(path, out.Bytes());
    return path;
}

const fs::path& PngFile()
{
    static const fs::path path = MakePng();
    return path;
}

const fs::path& GifFile()
{
    static const fs::path path = MakeGif();
    return path;
}

// What the dialog does between opening and the first frame on screen.
void ShowTab(ImportModel& model)
{
    ui::ImportPictureTab tab;
    tab.resize(700, 560);
    tab.SetModel(&model);
    tab.show();
    QApplication::processEvents();
    tab.repaint();
}

void BM_OpenPngInTab(benchmark::State& state)
{
    for (auto _ : state) {
        ImportModel model;
        PrepareImportSource(model, PngFile().string(), pf32bit, 32);
        ShowTab(model);
    }
}
BENCHMARK(BM_OpenPngInTab)->Unit(benchmark::kMillisecond);

void BM_OpenGifInTab(benchmark::State& state)
{
    for (auto _ : state) {
        ImportModel model;
        PrepareImportSource(model, GifFile().string(), pf8bit, 32);
        ShowTab(model);
    }
}
BENCHMARK(BM_OpenGifInTab)->Unit(benchmark::kMillisecond);

// The page alone, on a model prepared beforehand.
void BM_ShowPreparedPng(benchmark::State& state)
{
    ImportModel model;
    PrepareImportSource(model, PngFile().string(), pf32bit, 32);
    for (auto _ : state)
        ShowTab(model);
}
BENCHMARK(BM_ShowPreparedPng)->Unit(benchmark::kMillisecond);

void BM_ShowPreparedGif(benchmark::State& state)
{
    ImportModel model;
    PrepareImportSource(model, GifFile().string(), pf8bit, 32);
    for (auto _ : state)
        ShowTab(model);
}
BENCHMARK(BM_ShowPreparedGif)->Unit(benchmark::kMillisecond);

// "View Frame" moved from the first entry to the last: every frame between is composed once.
void BM_GifLastFrameShown(benchmark::State& state)
{
    ImportModel model;
    PrepareImportSource(model, GifFile().string(), pf8bit, 32);
    ui::ImportPictureTab tab;
    tab.SetModel(&model);
    tab.show();
    for (auto _ : state) {
        tab.frameList()->setCurrentIndex(0);
        tab.frameList()->setCurrentIndex(kGifFrames - 1);
        tab.view()->viewport()->repaint();
    }
}
BENCHMARK(BM_GifLastFrameShown)->Unit(benchmark::kMillisecond);

// A page on the large picture, shown once for the benchmarks that move over it.
struct ShownPng
{
    ImportModel model;
    ui::ImportPictureTab tab;
    ShownPng()
    {
        PrepareImportSource(model, PngFile().string(), pf32bit, 32);
        tab.resize(700, 560);
        tab.SetModel(&model);
        tab.show();
        QApplication::processEvents();
    }
};

// Made on first use and let go of before the application object, which its widgets need.
std::unique_ptr<ShownPng> g_png;

ShownPng& Png()
{
    if (!g_png)
        g_png = std::make_unique<ShownPng>();
    return *g_png;
}

void BM_MagnifierFollowsPointer(benchmark::State& state)
{
    QWidget* viewport = Png().tab.view()->viewport();
    int step = 0;
    for (auto _ : state) {
        const QPoint at(50 + step % 300, 40 + step % 200);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QApplication::processEvents();
        ++step;
    }
}
BENCHMARK(BM_MagnifierFollowsPointer)->Unit(benchmark::kMicrosecond);

void BM_ScrollLargePicture(benchmark::State& state)
{
    ui::ImageView* view = Png().tab.view();
    int step = 0;
    for (auto _ : state) {
        view->verticalScrollBar()->setValue((step * 97) % view->verticalScrollBar()->maximum());
        view->viewport()->repaint();
        ++step;
    }
}
BENCHMARK(BM_ScrollLargePicture)->Unit(benchmark::kMicrosecond);

// The window's answers: the page shown on the prepared model and accepted as it stands, the
// gauge moved and the windows let paint once per frame, as the main window does.
class WindowPrompts : public DefaultPrompts
{
public:
    bool RunImportDialog(ImportModel& model) override
    {
        ui::ImportPictureTab tab;
        tab.resize(700, 560);
        tab.SetModel(&model);
        tab.show();
        QApplication::processEvents();
        return tab.Accept();
    }
    void Progress(int done, int total) override
    {
        gauge.setMaximum(total > 0 ? total : 100);
        gauge.setValue(total > 0 ? done : 0);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QProgressBar gauge;
};

void ConvertThroughWindow()
{
    WindowPrompts prompts;
    prompts.gauge.show();
    DocumentSession session(prompts);
    if (!session.OpenNamedFile(GifFile().string()))
        std::fprintf(stderr, "window conversion failed: %s\n", prompts.lastError.c_str());
}

void ConvertLikeCommandLine()
{
    DefaultPrompts prompts;
    DocumentSession session(prompts);
    if (!session.OpenNamedFile(GifFile().string()))
        std::fprintf(stderr, "conversion failed: %s\n", prompts.lastError.c_str());
}

void BM_ConvertGifThroughWindow(benchmark::State& state)
{
    for (auto _ : state)
        ConvertThroughWindow();
    state.SetItemsProcessed(state.iterations() * kGifFrames);
}
BENCHMARK(BM_ConvertGifThroughWindow)->Unit(benchmark::kMillisecond);

void BM_ConvertGifLikeCommandLine(benchmark::State& state)
{
    for (auto _ : state)
        ConvertLikeCommandLine();
    state.SetItemsProcessed(state.iterations() * kGifFrames);
}
BENCHMARK(BM_ConvertGifLikeCommandLine)->Unit(benchmark::kMillisecond);

struct Timing
{
    double wall = 1e9;
    double cpu = 1e9;
};

// The best of several runs, in wall-clock and processor time: on a machine shared with other
// work the processor time is the steadier figure.
template <class Work> void Measure(Work&& work, Timing& best)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, cpu);
}

void PrintSummary()
{
    Timing window, cli;
    // Taken in turns, so a change of load on the machine falls on both.
    for (int i = 0; i < 5; ++i) {
        Measure(ConvertLikeCommandLine, cli);
        Measure(ConvertThroughWindow, window);
    }
    std::printf("500-frame GIF conversion, window / command line (must stay below 1.5): "
                "%.2f by processor time (%.0f ms / %.0f ms), %.2f by wall clock (%.0f ms / %.0f "
                "ms)\n",
                window.cpu / cli.cpu, window.cpu * 1e3, cli.cpu * 1e3, window.wall / cli.wall,
                window.wall * 1e3, cli.wall * 1e3);
}

} // namespace
} // namespace quillaby

int main(int argc, char** argv)
{
    return quillaby::bench::RunOffscreenBenchmarks(
        argc, argv,
        [] {
            // The sources are written before the clock starts.
            quillaby::PngFile();
            quillaby::GifFile();
        },
        [] {
            quillaby::PrintSummary();
            quillaby::g_png.reset();
            std::filesystem::remove(quillaby::PngFile());
            std::filesystem::remove(quillaby::GifFile());
        });
}
