#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

/**
 * Runs the registered benchmarks inside a Qt application (a QApplication for benchmarks of
 * windows), on the offscreen platform unless QT_QPA_PLATFORM names another; the benchmark options
 * stay with the benchmark library. prepare runs before the application is made.
 */
template <class Application = QGuiApplication>
int RunQtBenchmarks(int argc, char **argv, void (*prepare)() = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (prepare)
        prepare();
    int qtArgc = 1;
    Application app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
