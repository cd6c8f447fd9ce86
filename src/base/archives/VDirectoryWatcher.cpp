/*
 * Keeps one change notification per watched folder and hands each signal to a dispatcher, which
 * posts the window messages. AddFolder and RemoveFolder place their arguments in members and call
 * ExecuteCommand; OnCommand then picks the matching ...Now method and stores its result code. The
 * folder set, the handle map and the base's wait list describe the same folders, so a step that
 * fails undoes the earlier ones. OnStart begins with empty lists and a running dispatcher, and
 * OnStopped releases both.
 */
#include "base/archives/VDirectoryWatcher.h"

#include "base/archives/VDirectoryWatcherMessageDispatcher.h"
#include "base/platform/win/ChangeNotification.h"
#include "base/platform/win/Messages.h"

#include <algorithm>
#include <atomic>
#include <new>

CVDirectoryWatcher::CVDirectoryWatcher(HWND* phWnd) : CVWaitOnHandles("DirWatcher"), m_phWnd(phWnd) {}

CVDirectoryWatcher::~CVDirectoryWatcher()
{
    // Stopping has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class's overrides and the maps are gone.
    Stop();
}

UINT CVDirectoryWatcher::GetMessageId()
{
    // Registered once, at the first call. The wParam is declared as an owned std::wstring, which
    // must stay the type the dispatcher allocates for the message.
    static const UINT s_id = kez::win::RegisterWindowMessageOwned<std::wstring>(L"CVDirectoryWatcher::m_stcuiMessage",
                                                                                kez::win::EParamOwner::WParam);
    return s_id;
}

HWND CVDirectoryWatcher::GetWindow() const
{
    if (m_phWnd == nullptr)
        return nullptr;
    // Read atomically because the field belongs to the window's side and may change while another
    // thread reads it.
    return std::atomic_ref<HWND>(*m_phWnd).load();
}

bool CVDirectoryWatcher::AddFolder(const std::wstring& strFolder, DWORD dwNotifyFilter)
{
    m_strFolder = strFolder;
    m_dwNotifyFilter = dwNotifyFilter;
    // OnCommand takes no parameters, so the folder and filter must be in the members before
    // ExecuteCommand is called.
    m_dwCommand = eCommandAddFolder;
    return ExecuteCommand();
}

bool CVDirectoryWatcher::RemoveFolder(const std::wstring& strFolder)
{
    m_strFolder = strFolder;
    m_dwCommand = eCommandRemoveFolder;
    return ExecuteCommand();
}

bool CVDirectoryWatcher::OnStart()
{
    // Left over when the waiting thread ended by itself: its notifications are not reused.
    for (const auto& [hNotification, strFolder] : m_mapHandles)
        FindCloseChangeNotification(hNotification);
    // The handles are closed above, while the map still lists them; clearing first would lose
    // them.
    m_setFolders.clear();
    m_mapHandles.clear();
    ClearHandles();
    if (!m_pDispatcher) {
        m_pDispatcher.reset(new (std::nothrow) CVDirectoryWatcherMessageDispatcher(m_phWnd));
        if (!m_pDispatcher)
            return false;
    }
    // A dispatcher left from an earlier run is kept, and started only if its thread has ended.
    return m_pDispatcher->IsRunning() || m_pDispatcher->Start(nullptr);
}

void CVDirectoryWatcher::OnStopped()
{
    if (m_pDispatcher) {
        m_pDispatcher->Stop(nullptr, 1);
        // Changes the dispatcher has not posted yet are lost with its map.
        m_pDispatcher.reset();
    }
    m_setFolders.clear();
    for (const auto& [hNotification, strFolder] : m_mapHandles)
        FindCloseChangeNotification(hNotification);
    m_mapHandles.clear();
    ClearHandles();
}

void CVDirectoryWatcher::OnCommand()
{
    switch (m_dwCommand) {
    case eCommandAddFolder:
        m_dwResult = AddFolderNow(m_strFolder, m_dwNotifyFilter);
        break;
    case eCommandRemoveFolder:
        m_dwResult = RemoveFolderNow(m_strFolder);
        break;
    default:
        break;
    }
}

DWORD CVDirectoryWatcher::AddFolderNow(const std::wstring& strFolder, DWORD dwNotifyFilter)
{
    // The insert doubles as the duplicate test, by exact text: the same folder with and without a
    // trailing backslash counts as two.
    if (!m_setFolders.insert(strFolder).second)
        return eResultAlreadyWatched;
    // FALSE leaves subfolders out: each needs its own AddFolder.
    const HANDLE hNotification = FindFirstChangeNotificationW(strFolder.c_str(), FALSE, dwNotifyFilter);
    if (hNotification == nullptr || hNotification == INVALID_HANDLE_VALUE) {
        m_setFolders.erase(strFolder);
        return eResultNotificationFailed;
    }
    if (!m_mapHandles.emplace(hNotification, strFolder).second) {
        m_setFolders.erase(strFolder);
        return eResultHandleKnown;
    }
    // A folder the wait cannot take is not kept half-watched.
    if (!AddHandle(hNotification)) {
        m_mapHandles.erase(hNotification);
        FindCloseChangeNotification(hNotification);
        m_setFolders.erase(strFolder);
        return eResultTooManyFolders;
    }
    return eResultOk;
}

DWORD CVDirectoryWatcher::RemoveFolderNow(const std::wstring& strFolder)
{
    if (m_setFolders.erase(strFolder) == 0)
        return eResultNotWatched;
    // The map is keyed by handle for the signal path, so finding a folder takes a linear search.
    const auto it = std::find_if(m_mapHandles.begin(), m_mapHandles.end(),
                                 [&](const auto& entry) { return entry.second == strFolder; });
    if (it == m_mapHandles.end()) {
        m_setFolders.insert(strFolder);
        return eResultNoHandle;
    }
    const HANDLE hNotification = it->first;
    // The handle leaves the wait list before it is closed, since waiting on a closed handle is an
    // error. If it cannot leave, the folder goes back into the set and stays watched.
    if (!RemoveHandle(hNotification)) {
        m_setFolders.insert(strFolder);
        return eResultHandleNotWaited;
    }
    FindCloseChangeNotification(hNotification);
    m_mapHandles.erase(it);
    return eResultOk;
}

bool CVDirectoryWatcher::OnHandleSignaled(WORD wIndex)
{
    const std::vector<HANDLE>& vecHandles = GetHandles();
    // Indexes below the first watched one are not folders, so such a signal is passed over.
    if (wIndex < m_stcwFirstWatchedIndex || wIndex >= vecHandles.size() || vecHandles[wIndex] == nullptr)
        return true;
    const HANDLE hNotification = vecHandles[wIndex];
    // Rearmed before the change is recorded, so that a change arriving meanwhile signals again.
    const bool bRearmed = FindNextChangeNotification(hNotification) != FALSE;
    // Without a window there is nobody to tell. A failed rearm still goes on, because the folder
    // must be removed either way.
    if (bRearmed && GetWindow() == nullptr)
        return true;
    const auto it = m_mapHandles.find(hNotification);
    if (it == m_mapHandles.end())
        return false;
    if (m_pDispatcher)
        m_pDispatcher->AddChange(it->second);
    if (!bRearmed) {
        // The folder is gone; its own copy, since the command fields belong to senders.
        const std::wstring strFolder = it->second;
        RemoveFolderNow(strFolder);
    }
    return true;
}
