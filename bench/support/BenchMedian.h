#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kez::bench {

// The middle of the values, the upper of the two middles for an even count; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace kez::bench
