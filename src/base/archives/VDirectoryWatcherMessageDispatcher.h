#pragma once

#include "base/platform/win/Locale.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/VThreadWaitableTimerBased.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>

// Collects the changes of watched folders and posts one message per folder once it has
// been quiet for a while, or at the latest a few seconds after its first change.
class CVDirectoryWatcherMessageDispatcher : public CVThreadWaitableTimerBased
{
public:
    static constexpr ULONGLONG m_stcullPeriodMs = 200;
    // A folder is due once it has been quiet this long...
    static constexpr ULONGLONG m_stcullQuietMs = 400;
    // ...or this long after its first change.
    static constexpr ULONGLONG m_stcullLatestMs = 5000;

    // phWnd points at the receiving window's handle field, read at each use.
    explicit CVDirectoryWatcherMessageDispatcher(HWND* phWnd);
    ~CVDirectoryWatcherMessageDispatcher() override;

    // Records a change of the folder; dropped while the thread does not run.
    void AddChange(const std::wstring& strFolder);
    // Posts the due folders; false ends the thread (window gone, or out of memory).
    bool ExecuteTimedAction() override;

    // Folders with changes not yet posted.
    std::size_t GetPendingFolderCount() const;

private:
    // Milliseconds since the time base; false when the clock cannot be read or there is
    // no base. 0 when the base lies in the future, which pbFuture (when given) tells.
    bool ReadNow(ULONGLONG& ullNow, bool* pbFuture = nullptr) const;
    HWND GetWindow() const;

    // Folder -> first and last change, in milliseconds since the time base.
    std::map<std::wstring, std::pair<ULONGLONG, ULONGLONG>> m_mapChanges;
    __timeb64 m_TimeBase{};
    HWND* const m_phWnd;
    mutable CVLightLock m_MapLock;
};
