#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kez::win {

// What a forward look-up of a host answers.
struct SHostLookup
{
    // The resolver's canonical name of the host; for a numeric address, the address itself.
    std::string officialName;
    // Numeric addresses in the resolver's order of preference, each once.
    std::vector<std::string> addresses;
};

// One source of host names and addresses. Implementations are called from any thread.
class INameResolver
{
public:
    virtual ~INameResolver() = default;

    // Host name or numeric address to its official name and addresses; false (result empty)
    // when the host is unknown.
    virtual bool LookupHost(std::string_view host, SHostLookup& result) = 0;
    // Numeric address to the host name registered for it; false (name empty) when there is
    // none or the text is no numeric address.
    virtual bool LookupAddress(std::string_view address, std::string& hostName) = 0;
};

// The process-wide name resolution every host look-up of the console goes through. Unless a
// resolver is installed it asks the system (getaddrinfo/getnameinfo, so /etc/hosts and DNS);
// tests install a table and never reach DNS.
class NameResolution
{
public:
    // Longest host text handed to a resolver: the limit of a DNS name.
    static constexpr std::size_t kMaxHostLength = 253;

    static bool LookupHost(std::string_view host, SHostLookup& result);
    static bool LookupAddress(std::string_view address, std::string& hostName);

    // Whether text is a numeric IPv4 or IPv6 address.
    static bool IsNumericAddress(std::string_view text);

    // Installs resolver for every look-up from now on and returns the one it replaces; null
    // goes back to the system's. Look-ups already running finish on the old one.
    static std::shared_ptr<INameResolver> Install(std::shared_ptr<INameResolver> resolver);
    static std::shared_ptr<INameResolver> GetSystemResolver();
};

} // namespace kez::win
