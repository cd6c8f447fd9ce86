#include "base/platform/dbcommon/DBVersion.h"

#include <charconv>
#include <string_view>

namespace {
constexpr std::string_view kEmptyText = "N/A";
constexpr std::string_view kDebugSuffix = " (debug)";
// Longest text worth parsing: four 10-digit numbers, separators, suffix and some blanks.
constexpr std::size_t kMaxTextLength = 128;

std::string_view Trim(std::string_view text) noexcept
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseNumber(std::string_view text, std::uint32_t limit, std::uint32_t& value) noexcept
{
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    std::uint64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    if (number > limit)
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool ParseVersion(std::string_view text, DBVERSION& out)
{
    if (text.size() > kMaxTextLength)
        return false;
    text = Trim(text);
    if (text == kEmptyText) {
        out = DBVERSION();
        return true;
    }
    bool debug = false;
    if (text.size() > kDebugSuffix.size() && text.ends_with(kDebugSuffix)) {
        debug = true;
        text.remove_suffix(kDebugSuffix.size());
    }
    static constexpr std::uint32_t kLimits[4] = {0xFF, 0xFF, 0xFFFF, 0xFFFFFFFF};
    std::uint32_t parts[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    while (true) {
        if (count == 4)
            return false;
        const auto dot = text.find('.');
        if (!ParseNumber(text.substr(0, dot), kLimits[count], parts[count]))
            return false;
        ++count;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    out = DBVERSION(parts[0], parts[1], parts[2], parts[3], debug);
    return true;
}
} // namespace

DBVERSION::DBVERSION(std::uint32_t major, std::uint32_t minor, std::uint32_t revision, std::uint32_t build,
                     bool debug) noexcept
    : m_major(static_cast<std::uint8_t>(major)), m_minor(static_cast<std::uint8_t>(minor)),
      m_revision(static_cast<std::uint16_t>(revision)), m_build(build), m_debug(debug)
{
}

DBVERSION::DBVERSION(const char* text)
{
    FromString(text);
}

DBVERSION::DBVERSION(const std::string& text)
{
    FromString(text);
}

DBVERSION& DBVERSION::operator=(const char* text)
{
    FromString(text);
    return *this;
}

DBVERSION& DBVERSION::operator=(const std::string& text)
{
    FromString(text);
    return *this;
}

bool DBVERSION::IsEmpty() const noexcept
{
    return *this == DBVERSION();
}

std::string DBVERSION::ToString(bool shortForm) const
{
    if (IsEmpty())
        return std::string(kEmptyText);
    std::string text = std::to_string(m_major) + "." + std::to_string(m_minor) + "." + std::to_string(m_revision) +
                       "." + std::to_string(m_build);
    if (!shortForm && m_debug)
        text += kDebugSuffix;
    return text;
}

bool DBVERSION::FromString(const char* text)
{
    if (text == nullptr) {
        *this = DBVERSION();
        return false;
    }
    return FromString(std::string(text));
}

bool DBVERSION::FromString(const std::string& text)
{
    DBVERSION parsed;
    const bool ok = text.find('\0') == std::string::npos && ParseVersion(text, parsed);
    *this = ok ? parsed : DBVERSION();
    return ok;
}

std::uint32_t DBVERSION::ToUnsignedLong() const noexcept
{
    return static_cast<std::uint32_t>(m_major) << 24 | static_cast<std::uint32_t>(m_minor) << 16 | m_revision;
}
