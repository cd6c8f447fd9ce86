#pragma once

#include "base/archives/VWaitOnHandles.h"
#include "base/platform/win/WinTypes.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class CVDirectoryWatcherMessageDispatcher;

// Watches folders for changed entries and has its dispatcher post one
// GetMessageId() message per changed folder to a window: wParam is a heap wide string
// with the folder's path as it was added (the receiver deletes it), lParam 0.
class CVDirectoryWatcher : public CVWaitOnHandles
{
public:
    enum ECommand : DWORD
    {
        eCommandAddFolder = 1,
        eCommandRemoveFolder = 2,
    };
    enum EResult : DWORD
    {
        eResultAlreadyWatched = 5,
        eResultNotificationFailed = 6,
        eResultHandleKnown = 7,
        eResultNotWatched = 8,
        eResultNoHandle = 9,
        eResultHandleNotWaited = 10,
        // The wait list is full: at most 60 folders are watched.
        eResultTooManyFolders = 11,
    };

    // File names, attributes and last writes.
    static constexpr DWORD m_stcdwArchivesFilter = 0x15;

    // phWnd points at the receiving window's handle field, read at each use, so a
    // destroyed window (handle null) is noticed.
    explicit CVDirectoryWatcher(HWND* phWnd);
    ~CVDirectoryWatcher() override;

    bool AddFolder(const std::wstring& strFolder, DWORD dwNotifyFilter);
    bool RemoveFolder(const std::wstring& strFolder);

    // "CVDirectoryWatcher::m_stcuiMessage".
    static UINT GetMessageId();

    // Exists from the first start until the watcher stops.
    CVDirectoryWatcherMessageDispatcher* GetDispatcher() const { return m_pDispatcher.get(); }

protected:
    bool OnStart() override;
    void OnStopped() override;
    void OnCommand() override;
    bool OnHandleSignaled(WORD wIndex) override;

private:
    DWORD AddFolderNow(const std::wstring& strFolder, DWORD dwNotifyFilter);
    DWORD RemoveFolderNow(const std::wstring& strFolder);
    HWND GetWindow() const;

    std::wstring m_strFolder;
    DWORD m_dwNotifyFilter = 0;
    HWND* const m_phWnd;
    // Ordinal order: folders that differ only in letter case are two folders.
    std::set<std::wstring> m_setFolders;
    std::map<HANDLE, std::wstring> m_mapHandles;
    std::unique_ptr<CVDirectoryWatcherMessageDispatcher> m_pDispatcher;
};
