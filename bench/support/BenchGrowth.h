#pragma once

#include <cstdint>
#include <cstdio>

namespace kez::bench {

// One point of a cost that grows with a size: the seconds for items items of what. The
// line reads "growth: <what> | <items> | <microseconds per item>"; scripts/run-bench gathers
// the points of every program by what into its growth table, the cost per item at each size
// and the ratio between the largest size's and the smallest's.
inline void PrintGrowth(const char* what, std::uint64_t items, double seconds)
{
    if (items == 0 || seconds <= 0)
        return;
    std::printf("growth: %s | %llu | %.4f\n", what, static_cast<unsigned long long>(items),
                seconds * 1e6 / static_cast<double>(items));
    std::fflush(stdout);
}

} // namespace kez::bench
