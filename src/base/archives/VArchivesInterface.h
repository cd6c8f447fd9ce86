#pragma once

// The one door through which windows hand archive jobs to the job threads: it starts the job
// manager on first use, remembers which window asked for which archive, withdraws a window's
// jobs and pending messages, tells whether an archive is busy, and shuts the manager down.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/FilePathPartsOrder.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/Singleton.h"

#include <map>
#include <set>
#include <vector>

class CVJobArchive;
class CVThreadJobsArchiveManager;

class CVArchivesInterface : public kez::utils::TSingleton<CVArchivesInterface, 5, CVArchivesInterface>
{
    friend class kez::utils::TSingleton<CVArchivesInterface, 5, CVArchivesInterface>;

public:
    // "CVArchivesInterface::m_stcuiMessage", registered at start-up.
    static UINT m_stcuiMessage;

    // Queues a copy of the job; the caller keeps its own object. False for no job, a job
    // without a receiver window, or when the manager cannot be made or refuses the job; a job
    // the manager refused is deleted there with its owned user data.
    bool AddJob(const CVJobArchive* pJob);
    bool RemoveJobsOfWindow(const SFilePathParts& archive, HWND hWnd);
    bool IsArchiveOfWindow(const SFilePathParts& archive, HWND hWnd);
    bool IsArchiveInUse(const SFilePathParts& archive);
    bool IsArchiveBusy(const SFilePathParts& archive);
    bool ForgetArchive(const SFilePathParts& archive);
    bool Shutdown();
    // Deletes every archive message still queued for the window (the rows of content
    // batches with them).
    static void DiscardPendingMessages(HWND hWnd);

private:
    // The console's seams over the door: icon jobs queued from another waiting thread, and
    // the pending messages of every window dropped at the main frame's end.
    friend class CArchiveIconJobs;
    friend class CArchiveJobMessages;

    CVArchivesInterface();
    // Runs Shutdown: the jobs are stopped and waited for.
    ~CVArchivesInterface() override;

    // The operations without the lock, for use inside another one (the lock is not
    // re-entrant). keepUserData leaves a refused job's owned user data to the caller.
    bool AddJobUnlocked(const CVJobArchive& job, bool keepUserData);
    bool EnsureManager();
    bool RecordArchiveOfWindow(const SFilePathParts& archive, HWND hWnd);
    bool IsArchiveOfWindowUnlocked(const SFilePathParts& archive, HWND hWnd) const;
    bool IsArchiveInUseUnlocked(const SFilePathParts& archive) const;
    bool IsManagerRunning() const;
    bool ShutdownUnlocked();
    // The windows that asked for jobs, for dropping their pending messages.
    std::vector<HWND> GetWindows();

    CVLightLock m_lock;
    CVThreadJobsArchiveManager* m_pManager = nullptr;
    // Making or starting the manager failed: no job is taken until the next Shutdown.
    bool m_bManagerFailed = false;
    std::map<HWND, std::set<SFilePathParts, SFilePathPartsOrder>> m_mapWindows;
};
