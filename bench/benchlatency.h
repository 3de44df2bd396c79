/*
 * Takes one microsecond sample per start() and stop() pair; report(), called after the loop, sorts
 * them and publishes two percentiles.
 */
#pragma once

// Per-iteration latencies of a benchmark, reported as p50 and p99 counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class LatencyRecorder
{
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop()
    {
        m_samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start)
                                .count());
    }
    void report(benchmark::State &state)
    {
        // Without samples, size() - 1 below would wrap around.
        if (m_samples.empty())
            return;
        std::sort(m_samples.begin(), m_samples.end());
        // The rank is rounded down: of 10 samples, 0.99 * 9 = 8.91 picks index 8.
        const auto at = [&](double q) { return m_samples[static_cast<size_t>(q * double(m_samples.size() - 1))]; };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_samples;
};
