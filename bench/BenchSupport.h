#pragma once

// The start of every benchmark program that puts widgets on a screen.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace tessarine::bench {

// Runs the benchmarks that the command line selects inside a QApplication, headless on the
// offscreen platform unless QT_QPA_PLATFORM asks for a display.
inline int RunWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessarine::bench
