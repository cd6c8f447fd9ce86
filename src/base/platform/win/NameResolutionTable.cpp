#include "base/platform/win/NameResolutionTable.h"

#include <algorithm>

namespace kez::win {

namespace {
bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}
} // namespace

NameResolutionTable::NameResolutionTable(std::vector<SHost> hosts) : m_hosts(std::move(hosts)) {}

void NameResolutionTable::AddHost(SHost host)
{
    std::lock_guard lock(m_mutex);
    m_hosts.push_back(std::move(host));
}

void NameResolutionTable::Clear()
{
    std::lock_guard lock(m_mutex);
    m_hosts.clear();
}

bool NameResolutionTable::LookupHost(std::string_view host, SHostLookup& result)
{
    result = {};
    std::lock_guard lock(m_mutex);
    ++m_lookups;
    if (NameResolution::IsNumericAddress(host)) {
        result.officialName = std::string(host);
        result.addresses.emplace_back(host);
        return true;
    }
    for (const SHost& entry : m_hosts) {
        const bool named = SameName(entry.officialName, host) ||
                           std::any_of(entry.aliases.begin(), entry.aliases.end(),
                                       [&](const std::string& alias) { return SameName(alias, host); });
        if (!named || entry.addresses.empty())
            continue;
        result.officialName = entry.officialName;
        for (const std::string& address : entry.addresses) {
            if (std::find(result.addresses.begin(), result.addresses.end(), address) == result.addresses.end())
                result.addresses.push_back(address);
        }
        return true;
    }
    return false;
}

bool NameResolutionTable::LookupAddress(std::string_view address, std::string& hostName)
{
    hostName.clear();
    std::lock_guard lock(m_mutex);
    ++m_lookups;
    for (const SHost& entry : m_hosts) {
        if (std::find(entry.addresses.begin(), entry.addresses.end(), address) != entry.addresses.end()) {
            hostName = entry.officialName;
            return !hostName.empty();
        }
    }
    return false;
}

std::size_t NameResolutionTable::GetLookupCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lookups;
}

} // namespace kez::win
