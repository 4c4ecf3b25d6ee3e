#pragma once

// Cases measured in turns: each round runs every case once, in a fresh random order, so that a
// machine whose load changes during the run weighs on the code and on its baseline alike. After
// the rounds: each case's median time, and each pair's ratio as the median of the rounds' own
// ratios, with its spread (the middle half of the rounds, and the lowest and highest).

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class Interleaved {
public:
    enum class Clock { Cpu, Wall };
    struct Case {
        std::string name;
        std::function<void()> run;              // the measured work
        std::function<void()> after = nullptr;  // untimed, after each run (freeing what it kept)
    };
    struct Pair {
        std::string what;
        std::string baseline;
        double aim;   // 0: no aim
    };

    Interleaved(std::vector<Case> cases, std::vector<Pair> pairs, Clock clock = Clock::Cpu)
        : m_cases(std::move(cases)), m_pairs(std::move(pairs)), m_clock(clock)
    {
    }

    // Rounds: TOLVANIX_BENCH_ROUNDS when set, else byDefault. One untimed round first warms the caches.
    void run(int byDefault)
    {
        const int asked = qEnvironmentVariableIntValue("TOLVANIX_BENCH_ROUNDS");
        const int rounds = asked > 0 ? asked : byDefault;
        std::random_device seed;
        std::mt19937 rng(seed());
        std::vector<size_t> order(m_cases.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        for (Case &c : m_cases)
            once(c);
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(order.begin(), order.end(), rng);
            for (size_t i : order)
                m_times[m_cases[i].name].push_back(once(m_cases[i]));
        }
        report(rounds);
    }

private:
    double now() const
    {
        if (m_clock == Clock::Wall)
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    double once(Case &c)
    {
        const double start = now();
        c.run();
        const double took = now() - start;
        if (c.after)
            c.after();
        return took;
    }

    static double at(std::vector<double> v, double q)
    {
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1) + 0.5)];
    }

    void report(int rounds) const
    {
        std::printf("\ninterleaved: %d rounds, each case once a round in random order (%s time, ms)\n", rounds,
                    m_clock == Clock::Cpu ? "cpu" : "wall");
        for (const Case &c : m_cases) {
            const std::vector<double> &t = m_times.at(c.name);
            std::printf("  %-28s median %9.2f   middle half %9.2f - %9.2f\n", c.name.c_str(), at(t, 0.5), at(t, 0.25),
                        at(t, 0.75));
        }
        std::printf("\n%-48s %8s   %-17s %-17s %s\n", "figure / baseline (same round)", "median", "middle half", "lowest-highest",
                    "aim");
        for (const Pair &p : m_pairs) {
            const std::vector<double> &a = m_times.at(p.what), &b = m_times.at(p.baseline);
            std::vector<double> ratios;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (b[i] > 0)
                    ratios.push_back(a[i] / b[i]);
            if (ratios.empty())
                continue;
            const double median = at(ratios, 0.5);
            std::printf("%-48s %7.2fx   %5.2fx - %5.2fx   %5.2fx - %5.2fx", (p.what + " / " + p.baseline).c_str(), median,
                        at(ratios, 0.25), at(ratios, 0.75), at(ratios, 0), at(ratios, 1));
            if (p.aim > 0)
                std::printf("   %4.2fx %s", p.aim, median <= p.aim ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    std::vector<Case> m_cases;
    std::vector<Pair> m_pairs;
    Clock m_clock;
    std::map<std::string, std::vector<double>> m_times;
};
