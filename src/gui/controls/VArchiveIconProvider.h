#pragma once

// The icons of the file rows that lie in archive files. A request returns at once with the
// pending image 5 and hands one job for every eligible visible row of the same archive to
// the archive's job thread; the icons come back as job messages to a hidden window on the
// user-interface thread, which puts them into the list's image list and redraws the rows.
// Rows are identified across threads only by UUID, list index and path pointer.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RequestedIcon.h"
#include "base/abstractdata/Row.h"
#include "base/abstractdata/VJobUserData.h"
#include "base/utilities/Singleton.h"
#include "gui/controls/VHiddenWindowForMessagesOnly.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CRowFiles;
class CRowForVListCtrl;
class CVListCtrl;
class IArchiveIconJobs;

class CVArchiveIconProvider : public kez::utils::TSingleton<CVArchiveIconProvider, 5, CVArchiveIconProvider>
{
    friend class kez::utils::TSingleton<CVArchiveIconProvider, 5, CVArchiveIconProvider>;

public:
    static constexpr int kPendingImage = 5;
    static constexpr std::uint32_t kJobType = 19;

    // One request's data; it travels with the job and its messages and is deleted with the
    // job's finished message.
    class CVJobArchiveGetIconUserData : public CVJobUserData
    {
    public:
        CVJobArchiveGetIconUserData(HWND hWndList, const std::wstring* pArchivePath)
            : CVJobUserData(true), m_hWndList(hWndList), m_pArchivePath(pArchivePath)
        {
        }

        HWND m_hWndList;
        // Compared by pointer: the rows of one archive share the path their view keeps.
        const std::wstring* m_pArchivePath;
        // The list index each row had when it was asked for (0 for a row asked alone).
        std::map<CUUID, std::uint64_t> m_mapRows;
    };

    class CVJobMessageReceiverWindow : public CVHiddenWindowForMessagesOnly
    {
    public:
        // UUID and archive path: a file row of an archive.
        class CKey : public CUniqueKeyOfRow
        {
        public:
            CKey() : CUniqueKeyOfRow({1, 26}) {}
        };
        static const CKey& GetKey();

        static const UINT m_stcuiJobMessage;

        // wParam is the job message, owned here.
        LRESULT OnJobMessage(WPARAM wParam, LPARAM lParam);

        // The row still waiting for its icon at the stored index, or found by UUID and path
        // when the list has moved it; null when none waits.
        static CRowForVListCtrl* FindPendingRow(CVListCtrl& list, std::uint64_t index, const CUUID& uuid,
                                                const std::wstring* archivePath);

    protected:
        DECLARE_MESSAGE_MAP()
    };

    // The image of an archive's file row: 0 for an invalid path or without a list, the
    // row's own index when the archive file does not exist, else RequestImages (the
    // provider is created on first use).
    static int GetImage(const std::wstring* path, CRowFiles& row, CVListCtrl* list);
    // 5 when a job was handed over, 0 when the path is empty or the provider does not run.
    int RequestImages(const std::wstring* path, CRowFiles& row, CVListCtrl* list);

    bool IsRunning() const { return m_bRunning; }
    HWND GetReceiverWindow() const { return m_pReceiverWindow ? m_pReceiverWindow->GetSafeHwnd() : nullptr; }

    // The job service; without one (or when it refuses a job) the request is answered with
    // the finished message alone, so the pending rows settle to no icon.
    static void SetArchiveIconJobs(std::shared_ptr<IArchiveIconJobs> jobs);
    static std::shared_ptr<IArchiveIconJobs> GetArchiveIconJobs();

    CVArchiveIconProvider(const CVArchiveIconProvider&) = delete;
    CVArchiveIconProvider& operator=(const CVArchiveIconProvider&) = delete;
    ~CVArchiveIconProvider() override;

private:
    enum ECommand : int
    {
        eCommandNone = 0,
        eCommandPostIconJob = 1,
    };

    CVArchiveIconProvider();

    // On the creating thread: the receiver window, then the waiting thread.
    bool OnStart();
    void Stop();
    void OnStopped();
    // On the waiting thread.
    void OnCommand(int command);
    void PostIconJob();
    // Runs the command on the waiting thread and returns when it has finished there; one
    // command at a time.
    void ExecuteCommand(int command);
    void WaitingThreadMain();

    std::vector<SRequestedIcon> m_vecRequests;
    SFilePathParts m_ArchivePath;
    HWND m_hWndReceiver = nullptr;
    CVJobArchiveGetIconUserData* m_pUserData = nullptr;
    std::unique_ptr<CVJobMessageReceiverWindow> m_pReceiverWindow;

    std::thread m_thread;
    std::mutex m_executeLock;
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    int m_iCommand = eCommandNone;
    bool m_bCommandPending = false;
    bool m_bStopRequested = false;
    bool m_bRunning = false;
};
