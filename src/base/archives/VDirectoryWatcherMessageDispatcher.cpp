/*
 * Merges bursts of folder changes into single window messages. AddChange, called by the watcher,
 * stores the first and last change time per folder; the timer's ExecuteTimedAction posts the
 * folders that are due and forgets them. Both take m_MapLock around the shared map and measure
 * time from the base read in the constructor.
 */
#include "base/archives/VDirectoryWatcherMessageDispatcher.h"

#include "base/archives/VDirectoryWatcher.h"
#include "base/platform/win/Messages.h"

#include <atomic>
#include <new>
#include <vector>

CVDirectoryWatcherMessageDispatcher::CVDirectoryWatcherMessageDispatcher(HWND* phWnd)
    : CVThreadWaitableTimerBased("DirWatcherDispatcher", false, m_stcullPeriodMs, 0, 0, 3, 0), m_phWnd(phWnd)
{
    // A zero base marks the clock as unusable: ReadNow then answers false and AddChange records
    // nothing.
    if (_ftime64_s(&m_TimeBase) != 0)
        m_TimeBase = __timeb64{};
}

CVDirectoryWatcherMessageDispatcher::~CVDirectoryWatcherMessageDispatcher()
{
    // The action uses this object's map: end the thread before the members go.
    if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
        // A stop already requested is not repeated, but the thread is still waited for, up to
        // 300000 ms (five minutes).
        if (!IsStopRequested(nullptr))
            Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
}

HWND CVDirectoryWatcherMessageDispatcher::GetWindow() const
{
    if (m_phWnd == nullptr)
        return nullptr;
    return std::atomic_ref<HWND>(*m_phWnd).load();
}

bool CVDirectoryWatcherMessageDispatcher::ReadNow(ULONGLONG& ullNow, bool* pbFuture) const
{
    ullNow = 0;
    if (m_TimeBase.time == 0 && m_TimeBase.millitm == 0)
        return false;
    __timeb64 now{};
    if (_ftime64_s(&now) != 0)
        return false;
    // Signed arithmetic lets the millisecond part go negative: from 100 s 900 ms to 102 s 100 ms
    // is 2 * 1000 - 800 = 1200.
    const long long llMs = (static_cast<long long>(now.time) - static_cast<long long>(m_TimeBase.time)) * 1000 +
                           (static_cast<long long>(now.millitm) - static_cast<long long>(m_TimeBase.millitm));
    ullNow = llMs > 0 ? static_cast<ULONGLONG>(llMs) : 0;
    if (pbFuture != nullptr)
        *pbFuture = llMs < 0;
    return true;
}

void CVDirectoryWatcherMessageDispatcher::AddChange(const std::wstring& strFolder)
{
    ULONGLONG ullNow = 0;
    if (!ReadNow(ullNow))
        return;
    CVLightLockGuard guard(m_MapLock);
    if (!IsRunning())
        return;
    // The first change sets both times; later ones move just the last, so the limit counted from
    // the first change stays fixed.
    auto [it, bAdded] = m_mapChanges.try_emplace(strFolder, ullNow, ullNow);
    if (!bAdded)
        it->second.second = ullNow;
}

bool CVDirectoryWatcherMessageDispatcher::ExecuteTimedAction()
{
    // A clock that cannot be read or went back before the base drops what was recorded. Still
    // in the base's millisecond nothing is due yet: a change recorded then is kept for later.
    ULONGLONG ullNow = 0;
    bool bFuture = false;
    if (!ReadNow(ullNow, &bFuture) || bFuture) {
        CVLightLockGuard guard(m_MapLock);
        m_mapChanges.clear();
        return true;
    }
    if (ullNow == 0)
        return true;

    CVLightLockGuard guard(m_MapLock);
    std::vector<std::wstring> vecPosted;
    for (const auto& [strFolder, times] : m_mapChanges) {
        const auto& [ullFirst, ullLast] = times;
        // Changes at 1000 and 1300 are due after 1700. If they keep coming every 300 ms, the
        // folder is due after 6000 instead.
        if (ullNow <= ullLast + m_stcullQuietMs && ullNow <= ullFirst + m_stcullLatestMs)
            continue;
        const HWND hWnd = GetWindow();
        if (hWnd == nullptr) {
            m_mapChanges.clear();
            return false;
        }
        // A posted string belongs to the receiver; it is deleted here only when posting fails.
        auto* pFolder = new (std::nothrow) std::wstring(strFolder);
        if (pFolder == nullptr) {
            m_mapChanges.clear();
            return false;
        }
        if (!PostMessageW(hWnd, CVDirectoryWatcher::GetMessageId(), reinterpret_cast<WPARAM>(pFolder), 0))
            delete pFolder;
        // Noted even when posting failed, so the change is not retried. Erasing waits until after
        // the loop, as it would invalidate the iterator in use.
        vecPosted.push_back(strFolder);
    }
    for (const std::wstring& strFolder : vecPosted)
        m_mapChanges.erase(strFolder);
    return true;
}

std::size_t CVDirectoryWatcherMessageDispatcher::GetPendingFolderCount() const
{
    CVLightLockGuard guard(m_MapLock);
    return m_mapChanges.size();
}
