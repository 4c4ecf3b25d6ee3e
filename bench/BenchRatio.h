#pragma once

// Prints, after the usual table, each figure next to its baseline of the same run, as a ratio of
// CPU time (the machine may be shared, and CPU time is what the code itself costs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string what;
        std::string baseline;
        double aim;   // 0: no aim
    };
    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the figure.
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string &name = r.run_name.function_name;
            if (!median && m_median.count(name))
                continue;
            if (median)
                m_median.insert(name);
            m_cpu[name] = r.GetAdjustedCPUTime();
            for (const auto &[counter, value] : r.counters)
                m_cpu[name + "." + counter] = value.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %-30s %8s %6s\n", "figure", "baseline", "ratio", "aim");
        for (const Pair &p : m_pairs) {
            const auto a = m_cpu.find(p.what), b = m_cpu.find(p.baseline);
            if (a == m_cpu.end() || b == m_cpu.end() || b->second == 0)
                continue;
            const double ratio = a->second / b->second;
            std::printf("%-34s %-30s %7.2fx", p.what.c_str(), p.baseline.c_str(), ratio);
            if (p.aim > 0)
                std::printf(" %5.2fx %s", p.aim, ratio <= p.aim ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    // The value a run reported (its CPU time per iteration, or "name.counter").
    double value(const std::string &key) const
    {
        const auto it = m_cpu.find(key);
        return it == m_cpu.end() ? 0 : it->second;
    }

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_cpu;
    std::set<std::string> m_median;
};
