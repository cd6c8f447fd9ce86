#include "base/platform/kezdbi/KezQZI_Triplet.h"

#include "base/platform/win/NameResolution.h"

#include <algorithm>
#include <string_view>

namespace {
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsLocalHost(std::string_view host)
{
    return host == "127.0.0.1" || SameName(host, "localhost");
}

void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (name.empty() || kez::win::NameResolution::IsNumericAddress(name))
        return;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& known) { return SameName(known, name); }))
        names.push_back(name);
}
} // namespace

KezQZI_Triplet::KezQZI_Triplet(const std::string& serverName, const std::string& host, std::uint16_t port)
    : m_serverName(serverName), m_host(host), m_port(port)
{
    Resolve();
}

void KezQZI_Triplet::Resolve()
{
    if (m_host.empty())
        return;
    kez::win::SHostLookup lookup;
    if (!kez::win::NameResolution::LookupHost(IsLocalHost(m_host) ? std::string_view("localhost") : m_host, lookup))
        return;
    m_officialName = lookup.officialName;
    m_addresses = lookup.addresses;
    AddName(m_hostNames, m_officialName);
    for (const std::string& address : m_addresses) {
        std::string name;
        if (kez::win::NameResolution::LookupAddress(address, name))
            AddName(m_hostNames, name);
    }
}
