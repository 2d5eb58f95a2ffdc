// The pixel editor on a 256 x 256 32-bit frame at 16x zoom, offscreen: one pencil move followed
// by the canvas's repaint of what the window shows, without and with the onion skin (three
// frames each way). The move must repaint in under 8 ms and the onion skin add under 2 ms; the
// figures are printed after the runs.
#include "app/frame_drawing.h"
#include "ui/dialogs/pixel_editor_dialog.h"
#include "ui/widgets/pixel_canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace quillaby::ui {
namespace {

constexpr int kSide = 256;
// Each run's adjusted wall time, keyed by benchmark name. Recorder fills it during the runs and
// main reads it afterwards; both benchmarks report in milliseconds, so the values are
// milliseconds.
std::map<std::string, double> g_millis;

// Builds 8 x 8 squares, where a square is all zero (transparent) wherever (x/8 + y/8 + seed) % 3
// is 0. Seed 0 clears the square at the origin, and seed 1 moves the cleared squares along by one,
// so each step gets a different picture.
Bitmap32 Picture(int seed)
{
    Bitmap32 picture(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.SetPixel(x, y,
                             ((x / 8 + y / 8 + seed) % 3) ? MakeColor32(255, x, y, seed * 40) : 0);
    return picture;
}

void PencilMoves(benchmark::State& state, bool onion)
{
    DefaultPrompts prompts;
    drawing::CanvasImage image = drawing::BlankCanvas(kSide, kSide, pf32bit);
    image.pixels = Picture(0);
    DrawingContext context;
    // Seven steps with the current one in the middle and three on either side, for the onion skin
    // to draw.
    for (int i = 0; i < 7; ++i) {
        context.steps.push_back(Picture(i));
        context.rates.push_back(6);
    }
    context.current = 3;
    DrawFrameRequest request{drawing::PixelEditor(image, {}), {}, context, nullptr};
    PixelEditorDialog dialog(request, prompts, nullptr);
    dialog.resize(1100, 800);
    dialog.show();
    dialog.SetZoom(16);
    dialog.onionBox()->setChecked(onion);
    PixelCanvas* canvas = dialog.canvas();
    // Pressing before the loop makes every move a pencil drag rather than a hover, and the move
    // events also carry the left button.
    request.editor.Press({0, 0}, drawing::Button::Primary);
    int step = 0;
    for (auto _ : state) {
        // Walks a 40 x 40 block of cells row by row: step 41 is cell (1, 1), and step 1600 starts
        // over at (0, 0).
        const QPoint at = canvas->CentreOf({step % 40, (step / 40) % 40});
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        // repaint() paints at once, so the measured time includes the canvas's painting.
        canvas->repaint();
        ++step;
    }
    request.editor.Release({0, 0});
    dialog.hide();
}

void BM_PencilMove(benchmark::State& state)
{
    PencilMoves(state, false);
}
void BM_PencilMoveWithOnionSkin(benchmark::State& state)
{
    PencilMoves(state, true);
}

class Recorder : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            g_millis[run.benchmark_name()] = run.GetAdjustedRealTime(); // in the runs' unit, ms
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace
} // namespace quillaby::ui

BENCHMARK(quillaby::ui::BM_PencilMove)->Unit(benchmark::kMillisecond);
BENCHMARK(quillaby::ui::BM_PencilMoveWithOnionSkin)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quillaby::ui::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    const auto& seconds = quillaby::ui::g_millis;
    // The names carry the namespace as written in BENCHMARK, and a benchmark left out by a filter
    // reads as 0.
    const double plain = seconds.count("quillaby::ui::BM_PencilMove")
                             ? seconds.at("quillaby::ui::BM_PencilMove")
                             : 0;
    const double onion = seconds.count("quillaby::ui::BM_PencilMoveWithOnionSkin")
                             ? seconds.at("quillaby::ui::BM_PencilMoveWithOnionSkin")
                             : 0;
    std::printf("pencil move and repaint at 16x: %.2f ms (limit 8 ms)\n", plain);
    std::printf("onion skin adds: %.2f ms (limit 2 ms)\n", onion - plain);
    return 0;
}
