/*
 * Resolves one address to a host name on a thread of its own and hands the name and the look-up
 * time to CVHosts. StartFor creates and starts the thread; DoProcessing then asks LookUpName,
 * which answers loopback addresses with the local host name before it falls back to the resolver,
 * and reports through CVHosts::OnResolved. A failed look-up is reported as well, with an empty
 * name.
 */
#include "base/abstractdata/VThreadHostInfoResolver.h"

#include "base/abstractdata/VHosts.h"
#include "base/platform/win/NameResolution.h"
#include "base/utilities/ProcessorFrequency.h"
#include "base/utilities/TextConversion.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// 127.0.0.0/8, ::1 and 127.0.0.0/8 mapped into IPv6.
bool IsLoopback(const std::string& address)
{
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return false;
    if (std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0)
        return true;
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(v6.s6_addr, kMapped, sizeof kMapped) == 0 && v6.s6_addr[12] == 127;
}

// A loopback address is this host, whatever the resolver calls it.
bool LookUpName(const std::string& address, std::string& name)
{
    name.clear();
    if (IsLoopback(address)) {
        char host[HOST_NAME_MAX + 1] = {};
        // The last byte is kept from gethostname, so the name ends in a zero even if it was cut
        // short.
        if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
            name = host;
            return true;
        }
    }
    return kez::win::NameResolution::LookupAddress(address, name);
}

} // namespace

CVThreadHostInfoResolver::CVThreadHostInfoResolver(const std::wstring& address)
    : CVThread(nullptr, CVThreadBase::kNormalPriorityLevel, 0, "HostInfoResolver-" + kez::utils::WideToUtf8(address),
               false, true),
      m_strAddress(address)
{
}

bool CVThreadHostInfoResolver::StartFor(const std::wstring& address)
{
    auto* thread = new (std::nothrow) CVThreadHostInfoResolver(address);
    if (thread == nullptr)
        return false;
    int result = 0;
    // After a successful start the object deletes itself, so the pointer must not be used again
    // here.
    if (thread->Start(&result))
        return true;
    // A thread that never ran cannot delete itself.
    delete thread;
    return false;
}

DWORD CVThreadHostInfoResolver::DoProcessing()
{
    const LONGLONG frequency = CProcessorFrequency::GetFrequency();
    LONGLONG before = 0;
    const bool measured = frequency > 1 && CProcessorFrequency::ReadCounter(before);

    std::string found;
    if (!LookUpName(kez::utils::WideToUtf8(m_strAddress), found))
        found.clear();

    unsigned long duration = 0;
    LONGLONG after = 0;
    if (measured && CProcessorFrequency::ReadCounter(after) && after >= before)
        duration = static_cast<unsigned long>(after - before);
    // A look-up faster than one tick still took time; 0 would read as "no counter".
    if (measured && duration == 0)
        duration = 1;
    // The duration is in counter ticks; one that happens to equal the marker is moved to the value
    // below it.
    if (duration == CVHosts::kDurationNotMeasured)
        duration = CVHosts::kDurationNotMeasured - 1;

    CVHosts::GetInstance();
    CVHosts::OnResolved(m_strAddress, kez::utils::Utf8ToWide(found), duration);
    return 0;
}
