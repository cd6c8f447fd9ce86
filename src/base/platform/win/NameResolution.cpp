#include "base/platform/win/NameResolution.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kez::win {

namespace {

// Every host text must be a plain C string of DNS length before a resolver sees it.
bool IsAcceptableHost(std::string_view host)
{
    return !host.empty() && host.size() <= NameResolution::kMaxHostLength && host.find('\0') == std::string_view::npos;
}

// The numeric text of address in its canonical spelling; false when it is none.
bool ParseNumeric(std::string_view text, sockaddr_storage& storage, socklen_t& length, std::string* canonical)
{
    if (!IsAcceptableHost(text))
        return false;
    const std::string host(text);
    storage = {};
    char buffer[INET6_ADDRSTRLEN] = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof(sockaddr_in);
        if (canonical && ::inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof(buffer)))
            *canonical = buffer;
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof(sockaddr_in6);
        if (canonical && ::inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof(buffer)))
            *canonical = buffer;
        return true;
    }
    return false;
}

class SystemNameResolver final : public INameResolver
{
public:
    bool LookupHost(std::string_view host, SHostLookup& result) override
    {
        result = {};
        sockaddr_storage storage{};
        socklen_t length = 0;
        std::string numeric;
        // A numeric address needs no name service.
        if (ParseNumeric(host, storage, length, &numeric)) {
            result.officialName = numeric;
            result.addresses.push_back(numeric);
            return true;
        }
        if (!IsAcceptableHost(host))
            return false;

        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // One entry per address instead of one per socket type.
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* list = nullptr;
        const std::string name(host);
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr)
            return false;
        const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);
        if (list->ai_canonname != nullptr)
            result.officialName = list->ai_canonname;
        for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
            char text[NI_MAXHOST] = {};
            if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof(text), nullptr, 0, NI_NUMERICHOST) != 0)
                continue;
            if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
                result.addresses.emplace_back(text);
        }
        if (result.addresses.empty()) {
            result = {};
            return false;
        }
        if (result.officialName.empty())
            result.officialName = name;
        return true;
    }

    bool LookupAddress(std::string_view address, std::string& hostName) override
    {
        hostName.clear();
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (!ParseNumeric(address, storage, length, nullptr))
            return false;
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, text, sizeof(text), nullptr, 0,
                          NI_NAMEREQD) != 0)
            return false;
        hostName = text;
        return !hostName.empty();
    }
};

std::mutex g_mutex;
std::shared_ptr<INameResolver> g_installed;

std::shared_ptr<INameResolver> Current()
{
    std::lock_guard lock(g_mutex);
    return g_installed ? g_installed : NameResolution::GetSystemResolver();
}

} // namespace

bool NameResolution::LookupHost(std::string_view host, SHostLookup& result)
{
    result = {};
    if (!IsAcceptableHost(host))
        return false;
    if (Current()->LookupHost(host, result))
        return true;
    result = {};
    return false;
}

bool NameResolution::LookupAddress(std::string_view address, std::string& hostName)
{
    hostName.clear();
    if (!IsNumericAddress(address))
        return false;
    if (Current()->LookupAddress(address, hostName) && !hostName.empty())
        return true;
    hostName.clear();
    return false;
}

bool NameResolution::IsNumericAddress(std::string_view text)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    return ParseNumeric(text, storage, length, nullptr);
}

std::shared_ptr<INameResolver> NameResolution::Install(std::shared_ptr<INameResolver> resolver)
{
    std::lock_guard lock(g_mutex);
    std::shared_ptr<INameResolver> previous = std::move(g_installed);
    g_installed = std::move(resolver);
    return previous;
}

std::shared_ptr<INameResolver> NameResolution::GetSystemResolver()
{
    static const std::shared_ptr<INameResolver> system = std::make_shared<SystemNameResolver>();
    return system;
}

} // namespace kez::win
