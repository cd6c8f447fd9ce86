#pragma once

#include <cstdint>

// A point in time as a signed count of seconds since 1970-01-01 00:00 UTC; 0 means none.
// It converts to and from that number both ways, so it compares, streams and computes as one.
class CTimeVQZA
{
public:
    constexpr CTimeVQZA() noexcept = default;
    constexpr CTimeVQZA(std::int64_t seconds) noexcept : m_seconds(seconds) {}

    constexpr operator std::int64_t() const noexcept { return m_seconds; }
    constexpr std::int64_t GetTime() const noexcept { return m_seconds; }
    constexpr bool IsSet() const noexcept { return m_seconds != 0; }

    // The current time, whole seconds.
    static CTimeVQZA Now() noexcept;

private:
    std::int64_t m_seconds = 0;
};
