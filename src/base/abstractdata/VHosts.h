#pragma once

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/ADMTUInt64.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/Singleton.h"

#include <map>
#include <set>
#include <string>

// The process-wide cache from an address text to its host name, host name with domain and
// look-up duration. Each new address is looked up once, on a thread of its own, through
// the resolver seam (kez::win::NameResolution); entries live as long as the process.
// Windows that show the names register for an address and are posted
// GetMessageSentWhenResolved() (WPARAM a CVMessageHostResolved they delete) when its
// look-up has finished.
//
// The state is static. The two locks are never held together: OnResolved leaves the host
// lock before it takes the window lock.
class CVHosts : public kez::utils::TSingleton<CVHosts, 5, CVHosts>
{
public:
    // The three values belong to the cache and are never replaced, only assigned, so rows
    // may keep pointers to them.
    struct SHostEntry
    {
        ADMT<std::wstring>* m_pHostName = nullptr;
        ADMT<std::wstring>* m_pHostNameWithDomain = nullptr;
        ADMT<unsigned long>* m_pDuration = nullptr;
    };

    // Posted with the message; the receiving window owns and deletes it.
    class CVMessageHostResolved
    {
    public:
        explicit CVMessageHostResolved(const std::wstring& address) : m_strAddress(address) {}
        virtual ~CVMessageHostResolved() = default;

        std::wstring m_strAddress;
    };

    static constexpr const wchar_t* kDetermining = L"Determining...";
    static constexpr const wchar_t* kUnresolved = L"Unresolved!";
    // The duration of an entry whose look-up has not finished.
    static constexpr unsigned long kDurationNotMeasured = ~0UL;

    CVHosts() = default;
    // Deletes every entry's values.
    ~CVHosts() override;

    // The entry of the address, created with a look-up of its own on first request; null
    // only when its values could not be created. The caller holds m_stcLockHosts.
    static SHostEntry* GetHostInfo(const std::wstring& address);
    // What the resolver thread found (an empty name when the look-up failed); false when
    // the address has no entry.
    static bool OnResolved(const std::wstring& address, const std::wstring& name, unsigned long duration);

    static void RegisterWindow(HWND hwnd, const std::wstring& address);
    static void UnregisterWindow(HWND hwnd);
    static bool UnregisterWindowForHost(HWND hwnd, const std::wstring& address);

    // "CVHosts::m_stcuiMessageSentWhenResolved", its WPARAM owned by the receiver.
    static UINT GetMessageSentWhenResolved();

    // Allocated once and never destroyed, so a resolver thread still running at exit finds
    // them intact.
    static CVLightLock& m_stcLockHosts;
    static std::map<std::wstring, SHostEntry>& m_stcHosts;
    static CVLightLock& m_stcLockWindows;
    static std::map<std::wstring, std::set<HWND>>& m_stcWindows;
    static const UINT m_stcuiMessageSentWhenResolved;

private:
    // Unlocked forms; the caller holds m_stcLockWindows.
    static bool UnregisterWindowForHostLocked(HWND hwnd, const std::wstring& address);
};
