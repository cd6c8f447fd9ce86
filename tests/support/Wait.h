#pragma once

#include <chrono>
#include <thread>

namespace kez::test {

// How long a test waits at most for a step another thread or process takes on its own. Only a
// failing case waits this long, so it is generous for loaded and instrumented builds.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

// Polls the condition every millisecond until it holds or the limit has passed; answers whether
// it holds.
template <class Condition> bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = kWaitLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kez::test
