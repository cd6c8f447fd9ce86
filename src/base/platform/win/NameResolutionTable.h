#pragma once

#include "base/platform/win/NameResolution.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kez::win {

// A resolver that answers from hosts it was given, for tests. Names compare without regard
// to ASCII letter case, as host names do; a numeric address resolves to itself, as the
// system's resolver does; a reverse look-up answers the official name of the first host
// that holds the address.
class NameResolutionTable final : public INameResolver
{
public:
    struct SHost
    {
        std::string officialName;
        std::vector<std::string> addresses;
        // Further names the host is found by.
        std::vector<std::string> aliases;
    };

    NameResolutionTable() = default;
    explicit NameResolutionTable(std::vector<SHost> hosts);

    void AddHost(SHost host);
    void Clear();

    bool LookupHost(std::string_view host, SHostLookup& result) override;
    bool LookupAddress(std::string_view address, std::string& hostName) override;

    // How many look-ups of either kind reached the table.
    std::size_t GetLookupCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<SHost> m_hosts;
    std::size_t m_lookups = 0;
};

} // namespace kez::win
