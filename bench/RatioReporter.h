/*
 * Prints the library's usual console output, gathers the medians as results come in and adds a
 * comparison table at the end. ReportRuns fills two maps under the same benchmark name, one with
 * the time and one with its unit, and Finalize joins them by name. A row needs the medians of both
 * sides, and a reference may run after the benchmark compared with it, so the table waits until
 * everything has run.
 */
#pragma once

// Console output as usual, then each benchmark's median beside its reference's median and their
// ratio. `pairs` maps a benchmark name prefix to the prefix of its reference; the rest of the
// name (the arguments) must match.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The library makes a median only for a repeated benchmark; a single run leaves
            // nothing to compare.
            if (run.aggregate_name != "median") continue;
            std::string name = run.run_name.str();
            m_medians[name] = run.GetAdjustedRealTime();
            m_units[name] = benchmark::GetTimeUnitString(run.time_unit);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-52s %12s %12s %8s\n", "median (name: ours / reference)", "ours", "reference",
                    "ratio");
        for (const auto& [name, time] : m_medians) {
            for (const auto& [ours, reference] : m_pairs) {
                if (name.rfind(ours, 0) != 0) continue;
                // Swaps the prefix and keeps the rest: with the pair BM_StreetFilter/ and
                // BM_ProxyFilter/, a name starting BM_StreetFilter/0/3 looks up the one starting
                // BM_ProxyFilter/0/3.
                const std::string other = reference + name.substr(ours.size());
                auto it = m_medians.find(other);
                if (it == m_medians.end()) continue;
                // The times are divided as they stand, with no unit conversion, so both sides must
                // use the same unit. 2 ms against 8 ms gives 0.250; below 1 means ours is faster.
                std::printf("%-52s %9.3f %-2s %9.3f %-2s %8.3f\n", name.c_str(), time, m_units[name].c_str(),
                            it->second, m_units[other].c_str(), time / it->second);
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_medians;
    std::map<std::string, std::string> m_units;
};

// A main that reports with RatioReporter.
#define RATIO_BENCHMARK_MAIN(...)                                                                            \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                                    \
        RatioReporter reporter({__VA_ARGS__});                                                               \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                        \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
