// What every benchmark prints: the minimum, median and maximum of its rounds, in one form, so that
// a reader sees the spread and not one lucky or unlucky run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct Figures {
    double min = 0, median = 0, max = 0;
};

inline Figures Summarise(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}

// "label  min / median / max unit" on one line, with the count of rounds.
inline void PrintFigures(const char *label, const std::vector<double> &values, const char *unit)
{
    const Figures f = Summarise(values);
    std::printf("  %-34s %10.3f / %10.3f / %10.3f %s (%zu rounds)\n", label, f.min, f.median, f.max, unit, values.size());
}

// Each round's ratio a[i] / b[i]: the two were measured side by side in that round.
inline std::vector<double> Ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return ratios;
}

using BenchClock = std::chrono::steady_clock;

inline double MillisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// "load average: 1m 5m 15m" where the system says it (/proc/loadavg): a figure is only as good as
// the quiet of the machine it was measured on.
inline void PrintLoad(const char *when)
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (in >> one >> five >> fifteen)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, one, five, fifteen);
    else
        std::printf("load average %s: not known on this system\n", when);
}
