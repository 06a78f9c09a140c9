#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

/**
 * Runs the registered benchmarks inside a Qt application, on the offscreen platform unless
 * QT_QPA_PLATFORM names another; the benchmark options stay with the benchmark library.
 */
inline int RunQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
