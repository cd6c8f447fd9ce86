#pragma once

#include <string>
#include <utility>

namespace kezsd {

// The outcome of a service-location call: ok, or not ok with a text that says why.
class SResult
{
public:
    SResult() = default;

    static SResult Ok() { return SResult(); }
    static SResult Error(std::string text)
    {
        SResult result;
        result.m_ok = false;
        result.m_text = std::move(text);
        return result;
    }

    bool IsOk() const noexcept { return m_ok; }
    bool IsNotOk() const noexcept { return !m_ok; }
    // "OK", or the reason of the failure.
    std::string ToString() const { return m_ok ? std::string("OK") : m_text; }

private:
    bool m_ok = true;
    std::string m_text;
};

} // namespace kezsd
