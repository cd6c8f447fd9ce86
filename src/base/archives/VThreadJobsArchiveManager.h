#pragma once

// Keeps, per archive path, the archive's handle and its job thread: makes the thread when a
// job arrives and none runs, forgets it when it ends, and pauses it while it changes its
// queue. Every command runs on the manager's own waiting thread while the caller waits.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/FilePathPartsOrder.h"
#include "base/archives/VWaitOnThreads.h"

#include <map>

class CVDBArchiveForJobs;
class CVJobArchive;
class CVThreadJobsArchive;

class CVThreadJobsArchiveManager : public CVWaitOnThreads
{
public:
    static constexpr const char* kThreadName = "ThreadJobsArchiveManager";

    enum ECommand : DWORD
    {
        eCommandAddJob = 1,
        eCommandRemoveJobsOfWindow = 2,
        eCommandCloseArchive = 3,
        eCommandIsArchiveBusy = 4,
    };
    enum EResultOwn : DWORD
    {
        eResultCloneFailed = 5,
        eResultNoJob = 6,
        eResultEntryFailed = 7,
        eResultHandleFailed = 8,
        eResultThreadFailed = 9,
        eResultStartFailed = 10,
        eResultThreadRefused = 11,
        eResultBusy = 12,
    };

    // The waiting thread is started by the owner (Start).
    CVThreadJobsArchiveManager();
    ~CVThreadJobsArchiveManager() override;

    // Queues a clone of the job on its archive's thread. On false nothing of the job is left
    // and nothing was sent; its owned user data is deleted then, unless keepUserData asks to
    // leave it to the caller.
    bool AddJob(const CVJobArchive& job, bool keepUserData = false);
    // The window's queued jobs of the archive are deleted unrun; its running one is cancelled
    // and posts nothing more.
    bool RemoveJobsOfWindow(const SFilePathParts& archive, HWND hWnd);
    // Stops the archive's job thread and deletes its handle; the next job loads it again.
    bool CloseArchive(const SFilePathParts& archive);
    // Whether the archive's job thread runs.
    bool IsArchiveBusy(const SFilePathParts& archive);

    // Request codes of the content listings, of which one runs at a time.
    static bool IsContentListing(std::uint32_t jobType) { return jobType >= 7 && jobType <= 9; }

protected:
    bool OnStart() override;
    void OnStopped() override;
    void OnCommand() override;
    void OnThreadEnded(HANDLE hThread, CVThreadBase* pThread) override;

private:
    struct SEntry
    {
        CVDBArchiveForJobs* pArchive = nullptr; // owned
        CVThreadJobsArchive* pThread = nullptr; // owned by the wait list
    };
    using ArchiveMap = std::map<SFilePathParts, SEntry, SFilePathPartsOrder>;

    void DoAddJob();
    void DoRemoveJobsOfWindow();
    void DoCloseArchive();
    void DoIsArchiveBusy();
    // Sets the cancel flag of every other archive's thread that runs a content listing.
    void CancelOtherListings(const ArchiveMap::iterator& itExcept);
    // Forgets the thread of the entry (it no longer runs jobs).
    void ForgetThread(SEntry& entry);
    // Deletes a job thread that never ran a job; its queued clone goes without the user data.
    static void DiscardNewThread(CVThreadJobsArchive* pThread);

    ArchiveMap m_mapArchives;
    // A job thread's handle to the path of its entry.
    std::map<HANDLE, SFilePathParts> m_mapThreadEntries;

    // Command arguments.
    CVJobArchive* m_pJob = nullptr; // the manager's own clone
    SFilePathParts m_Archive;
    HWND m_hWnd = nullptr;
};
