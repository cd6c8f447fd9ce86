#include "base/abstractdata/VHosts.h"

#include "base/abstractdata/ADMTSnapshot.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/VThreadHostInfoResolver.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"

#include <memory>
#include <new>
#include <vector>

CVLightLock& CVHosts::m_stcLockHosts = *new CVLightLock;
std::map<std::wstring, CVHosts::SHostEntry>& CVHosts::m_stcHosts = *new std::map<std::wstring, SHostEntry>;
CVLightLock& CVHosts::m_stcLockWindows = *new CVLightLock;
std::map<std::wstring, std::set<HWND>>& CVHosts::m_stcWindows = *new std::map<std::wstring, std::set<HWND>>;
const UINT CVHosts::m_stcuiMessageSentWhenResolved = CVHosts::GetMessageSentWhenResolved();

namespace {

void DeleteValues(CVHosts::SHostEntry& entry)
{
    delete entry.m_pHostName;
    delete entry.m_pHostNameWithDomain;
    delete entry.m_pDuration;
    entry = CVHosts::SHostEntry();
}

} // namespace

CVHosts::~CVHosts()
{
    CVLightLockGuard guard(m_stcLockHosts);
    for (auto& [address, entry] : m_stcHosts)
        DeleteValues(entry);
    // Pointers handed out are gone with the values; a later request starts afresh.
    m_stcHosts.clear();
}

UINT CVHosts::GetMessageSentWhenResolved()
{
    static const UINT message = kez::win::RegisterWindowMessageOwned<CVMessageHostResolved>(
        L"CVHosts::m_stcuiMessageSentWhenResolved", kez::win::EParamOwner::WParam);
    return message;
}

CVHosts::SHostEntry* CVHosts::GetHostInfo(const std::wstring& address)
{
    const auto found = m_stcHosts.find(address);
    if (found != m_stcHosts.end())
        return &found->second;

    // Readers copy the names under their locks while the resolver assigns them.
    std::unique_ptr<ADMT<unsigned long>> duration(
        new (std::nothrow) ADMTSnapshot<unsigned long>(AD<unsigned long>(kDurationNotMeasured)));
    std::unique_ptr<ADMT<std::wstring>> withDomain(
        new (std::nothrow) ADMTSnapshot<std::wstring>(AD<std::wstring>(std::wstring(kDetermining))));
    std::unique_ptr<ADMT<std::wstring>> name(
        new (std::nothrow) ADMTSnapshot<std::wstring>(AD<std::wstring>(std::wstring(kDetermining))));
    if (!duration || !withDomain || !name)
        return nullptr;

    SHostEntry& entry = m_stcHosts[address];
    entry.m_pHostName = name.release();
    entry.m_pHostNameWithDomain = withDomain.release();
    entry.m_pDuration = duration.release();
    CVThreadHostInfoResolver::StartFor(address);
    return &entry;
}

bool CVHosts::OnResolved(const std::wstring& address, const std::wstring& name, unsigned long duration)
{
    std::wstring withDomain;
    std::wstring hostName;
    if (name.empty()) {
        withDomain = kUnresolved;
        hostName = kUnresolved;
    } else {
        withDomain = kez::win::UpperCase(name);
        hostName = withDomain.substr(0, withDomain.find(L'.'));
    }

    {
        CVLightLockGuard guard(m_stcLockHosts);
        const auto found = m_stcHosts.find(address);
        if (found == m_stcHosts.end())
            return false;
        SHostEntry& entry = found->second;
        entry.m_pHostNameWithDomain->Assign(AD<std::wstring>(withDomain));
        entry.m_pHostName->Assign(AD<std::wstring>(hostName));
        entry.m_pDuration->Assign(AD<unsigned long>(duration));
    }

    CVLightLockGuard guard(m_stcLockWindows);
    const auto windows = m_stcWindows.find(address);
    if (windows != m_stcWindows.end()) {
        for (HWND hwnd : windows->second) {
            auto* message = new (std::nothrow) CVMessageHostResolved(address);
            if (message == nullptr)
                continue;
            // A window destroyed meanwhile refuses the post; the message is still ours then.
            if (PostMessageW(hwnd, GetMessageSentWhenResolved(), reinterpret_cast<WPARAM>(message), 0) == FALSE)
                delete message;
        }
    }
    return true;
}

void CVHosts::RegisterWindow(HWND hwnd, const std::wstring& address)
{
    GetInstance();
    CVLightLockGuard guard(m_stcLockWindows);
    m_stcWindows[address].insert(hwnd);
}

void CVHosts::UnregisterWindow(HWND hwnd)
{
    CVLightLockGuard guard(m_stcLockWindows);
    std::vector<std::wstring> addresses;
    addresses.reserve(m_stcWindows.size());
    for (const auto& [address, windows] : m_stcWindows)
        addresses.push_back(address);
    for (const std::wstring& address : addresses)
        UnregisterWindowForHostLocked(hwnd, address);
}

bool CVHosts::UnregisterWindowForHost(HWND hwnd, const std::wstring& address)
{
    CVLightLockGuard guard(m_stcLockWindows);
    return UnregisterWindowForHostLocked(hwnd, address);
}

bool CVHosts::UnregisterWindowForHostLocked(HWND hwnd, const std::wstring& address)
{
    const auto found = m_stcWindows.find(address);
    if (found == m_stcWindows.end())
        return false;
    if (found->second.erase(hwnd) == 0)
        return false;
    if (found->second.empty())
        m_stcWindows.erase(found);
    return true;
}
