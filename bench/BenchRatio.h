#pragma once

// Prints, after the usual table, each figure next to its baseline of the same run, with both times
// and their ratio. CPU time by default (the machine may be shared, and CPU time is what the code
// itself costs); wall time where waiting on the disk is part of what is measured.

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
    enum class Clock { Cpu, Wall };
    explicit RatioReporter(std::vector<Pair> pairs, Clock clock = Clock::Cpu) : m_pairs(std::move(pairs)), m_clock(clock) {}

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
            m_value[name] = m_clock == Clock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            m_unit[name] = benchmark::GetTimeUnitString(r.time_unit);
            for (const auto &[counter, value] : r.counters)
                m_value[name + "." + counter] = value.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %12s   %-30s %12s %8s %6s\n", "figure", m_clock == Clock::Cpu ? "cpu" : "wall", "baseline",
                    m_clock == Clock::Cpu ? "cpu" : "wall", "ratio", "aim");
        for (const Pair &p : m_pairs) {
            const auto a = m_value.find(p.what), b = m_value.find(p.baseline);
            if (a == m_value.end() || b == m_value.end() || b->second == 0)
                continue;
            const double ratio = a->second / b->second;
            std::printf("%-36s %9.2f %-2s   %-30s %9.2f %-2s %7.2fx", p.what.c_str(), a->second, unit(p.what),
                        p.baseline.c_str(), b->second, unit(p.baseline), ratio);
            if (p.aim > 0)
                std::printf(" %5.2fx %s", p.aim, ratio <= p.aim ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    // The value a run reported (its time per iteration, or "name.counter").
    double value(const std::string &key) const
    {
        const auto it = m_value.find(key);
        return it == m_value.end() ? 0 : it->second;
    }

private:
    const char *unit(const std::string &key) const
    {
        const auto it = m_unit.find(key);
        return it == m_unit.end() ? "" : it->second;
    }

    std::vector<Pair> m_pairs;
    Clock m_clock;
    std::map<std::string, double> m_value;
    std::map<std::string, const char *> m_unit;
    std::set<std::string> m_median;
};
