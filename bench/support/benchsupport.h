#pragma once
// Small helpers the benchmarks share: the entry counts given on the command line, timing two
// pieces of work alternately (so a busy machine slows both alike) and the process's memory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The positive numbers of a comma-separated list ("1000,10000,100000").
inline std::vector<int> ParseCounts(const std::string& list)
{
    std::vector<int> counts;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const int n = std::atoi(list.substr(at, comma - at).c_str());
        if (n > 0)
            counts.push_back(n);
        at = comma + 1;
    }
    return counts;
}

// "--entries=1000,10000,100000" taken out of argv; `fallback` when it is not given.
inline std::vector<int> TakeEntryCounts(int& argc, char** argv, std::vector<int> fallback)
{
    std::vector<int> counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0) {
            const std::vector<int> listed = ParseCounts(argv[i] + 10);
            counts.insert(counts.end(), listed.begin(), listed.end());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return counts.empty() ? fallback : counts;
}

// A value from "--name=value" taken out of argv, or an empty string.
inline std::string TakeOption(int& argc, char** argv, const char* name)
{
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return value;
}

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The fastest, the median and the slowest of a set of timings (seconds).
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread SpreadOf(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, Median(values), *high};
}

struct Pair {
    double yardstick = 0; // median seconds
    double subject = 0;   // median seconds
    double ratio = 0;     // median of the rounds' subject / yardstick
    Spread yardstickSpread;
    Spread subjectSpread;
    int rounds = 0;
};

// Runs yardstick and subject one after the other, `rounds` times (after one warm-up of each),
// and gives the medians and the median of the per-round ratios.
inline Pair Alternate(int rounds, const std::function<void()>& yardstick, const std::function<void()>& subject)
{
    yardstick();
    subject();
    std::vector<double> a, b, r;
    for (int i = 0; i < rounds; ++i) {
        const bool subjectFirst = i % 2 == 1;
        double ta = 0, tb = 0;
        if (subjectFirst)
            tb = Seconds(subject);
        ta = Seconds(yardstick);
        if (!subjectFirst)
            tb = Seconds(subject);
        a.push_back(ta);
        b.push_back(tb);
        r.push_back(ta > 0 ? tb / ta : 0);
    }
    return {Median(a), Median(b), Median(r), SpreadOf(a), SpreadOf(b), rounds};
}

// "name  min / median / max" of one side of a pair, in milliseconds.
inline void PrintSpread(const char* name, const Spread& s)
{
    std::printf("  %-34s min %9.2f  median %9.2f  max %9.2f ms\n", name, s.min * 1e3, s.median * 1e3, s.max * 1e3);
}

// Both sides of a pair, the time ratio (below 1: the program is faster) and the goal it is held to.
inline void PrintPair(const char* title, const char* yardstickName, const char* subjectName, const Pair& p, double goal)
{
    std::printf("%s (%d rounds, alternated)\n", title, p.rounds);
    PrintSpread(yardstickName, p.yardstickSpread);
    PrintSpread(subjectName, p.subjectSpread);
    std::printf("  time ratio %.2f (goal at most %.2f): %s\n", p.ratio, goal, p.ratio <= goal ? "met" : "MISSED");
}

// Rounds enough for about `budget` seconds of both, at least 5 and at most 201.
inline int RoundsFor(double secondsPerRound, double budget = 2.0)
{
    const int n = secondsPerRound > 0 ? static_cast<int>(budget / secondsPerRound) : 201;
    return std::clamp(n | 1, 5, 201);
}

// Kilobytes from /proc/self/status ("VmHWM" peak resident, "VmRSS" resident now); 0 when unknown.
inline long StatusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

} // namespace bench
