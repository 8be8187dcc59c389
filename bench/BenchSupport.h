#pragma once

// The start of every benchmark program that needs Qt's window system: those that put
// widgets on a screen, and those that only paint or load pictures.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace tessarine::bench {

// Runs the benchmarks that the command line selects inside an Application (QApplication or
// QGuiApplication), headless on the offscreen platform unless QT_QPA_PLATFORM asks for a
// display.
template <typename Application> int RunBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessarine::bench
