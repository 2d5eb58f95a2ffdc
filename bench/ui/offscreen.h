#pragma once
// The start every window benchmark shares: Qt's offscreen platform (unless the caller chose
// another), the application object, and Google Benchmark's runs.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace quillaby::bench {

// Runs the chosen benchmarks, then `after` (summaries, clean-up) while the application exists.
inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& before = {},
                                  const std::function<void()>& after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    if (after)
        after();
    benchmark::Shutdown();
    return 0;
}

} // namespace quillaby::bench
