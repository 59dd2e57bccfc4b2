#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Collects the duration of each iteration and reports their median and 90th
// percentile in microseconds beside Google Benchmark's mean.
class Samples {
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop() {
        m_us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count());
    }
    // A duration measured elsewhere, in microseconds.
    void add(double us) { m_us.push_back(us); }
    double median() {
        if (m_us.empty())
            return 0;
        std::sort(m_us.begin(), m_us.end());
        return m_us[m_us.size() / 2];
    }
    void report(benchmark::State& state) {
        if (m_us.empty())
            return;
        std::sort(m_us.begin(), m_us.end());
        state.counters["median_us"] = m_us[m_us.size() / 2];
        state.counters["p90_us"] = m_us[m_us.size() * 9 / 10];
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_us;
};
