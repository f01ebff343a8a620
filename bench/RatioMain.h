#pragma once
// The main of a benchmark that ends with the ratio of two benchmarks'
// medians, measured in the same run: "<label>: R".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class TMedianReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the closing ratio is read by scripts.
    TMedianReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

inline int RunRatioBenchmarks(int argc, char** argv, const char* numerator, const char* denominator, const char* label)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double top = reporter.Medians[numerator], bottom = reporter.Medians[denominator];
    if (top > 0 && bottom > 0)
        std::printf("%s: %.4f\n", label, top / bottom);
    return 0;
}
