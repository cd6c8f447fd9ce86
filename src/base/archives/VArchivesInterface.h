#pragma once

// The one door through which windows hand archive jobs to the job threads: it starts the job
// manager on first use, remembers which window asked for which archive, withdraws a window's
// jobs and pending messages, tells whether an archive is busy, and shuts the manager down.

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/Singleton.h"

class CVJobArchive;

class CVArchivesInterface : public kez::utils::TSingleton<CVArchivesInterface, 5, CVArchivesInterface>
{
    friend class kez::utils::TSingleton<CVArchivesInterface, 5, CVArchivesInterface>;

public:
    // "CVArchivesInterface::m_stcuiMessage", registered at start-up.
    static UINT m_stcuiMessage;

    // Queues a copy of the job; the caller keeps its own object. False for no job, a job
    // without a receiver window, or when the manager cannot be made or refuses the job.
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
    CVArchivesInterface();
    ~CVArchivesInterface() override;
};
