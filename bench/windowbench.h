#pragma once
// The main of a benchmark program over the program's windows: the offscreen
// platform unless another is set, its notes on every window shown kept out
// of the results, a QApplication, then the benchmarks picked on the command
// line. `beforeApplication` runs before the application is made, `atEnd`
// after the benchmarks (to close a fixture before the program's statics go).
#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeApplication = {},
                               const std::function<void()>& atEnd = {})
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
        if (type == QtFatalMsg)
            std::abort();
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (beforeApplication)
        beforeApplication();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}
