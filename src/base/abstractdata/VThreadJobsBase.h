#pragma once

#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <deque>

class CVJobArchive;
class IArchiveJobHandle;

// The side of an archive job thread that its jobs see. The queue has no lock: only the
// thread itself and, while the thread stands at a pause point or has ended, the job
// manager touch it.
class CVThreadJobsBase
{
public:
    CVThreadJobsBase() = default;
    CVThreadJobsBase(const CVThreadJobsBase&) = delete;
    CVThreadJobsBase& operator=(const CVThreadJobsBase&) = delete;
    // Deletes the jobs still queued, each with its user data when that is the framework's.
    virtual ~CVThreadJobsBase();

    // The window message with which the jobs post; 0 here.
    virtual UINT GetMessageId() const { return 0; }
    virtual bool IsStopRequested() { return false; }
    // Whether the running job is to stop now; pause points are served inside. Without a
    // thread (this base) always true.
    virtual bool ShouldStopJob() { return true; }
    // The job that runs; null between jobs.
    virtual CVJobArchive* GetCurrentJob() const { return nullptr; }
    // The handle of the thread's archive; null here.
    virtual IArchiveJobHandle* GetArchiveHandle() const { return nullptr; }

    // Runs the job with this thread as its owner, then posts its finished message with the
    // status: 1 cancelled, 2 stopped, 0 done. A job without a finished message has its
    // owned user data deleted instead.
    void RunJob(CVJobArchive* pJob);

    // Deletes the job, and its user data when that is to be deleted with its owner.
    static void DeleteJobWithUserData(CVJobArchive* pJob);

    std::deque<CVJobArchive*> m_queJobs; // owned, in arrival order
    std::atomic<bool> m_bCancel{false};
};
