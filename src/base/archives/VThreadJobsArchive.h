#pragma once

#include "base/archives/VThreadJobs.h"

class CVDBArchiveForJobs;

// The job thread of one archive: runs that archive's jobs against its handle, which the job
// manager owns and keeps loaded between threads.
class CVThreadJobsArchive : public CVThreadJobs<CVJobArchive, CVThreadDataEmpty>
{
public:
    static constexpr const char* kThreadName = "CVThreadJobsArchive";

    // Queues a clone of the first job (none when cloning fails: HasJobs tells) and becomes the
    // handle's job thread.
    CVThreadJobsArchive(const CVJobArchive& firstJob, CVDBArchiveForJobs* pArchive);
    // Stops and waits for the thread, then leaves the handle; queued jobs are deleted unrun.
    ~CVThreadJobsArchive() override;

    // The registered archive message.
    UINT GetMessageId() const override;
    IArchiveJobHandle* GetArchiveHandle() const override;
    CVDBArchiveForJobs* GetArchive() const { return m_pArchive; }

    bool HasJobs() const { return !m_queJobs.empty(); }
    // For the manager, once the thread has ended and before the handle is deleted: the thread
    // object no longer refers to the handle.
    void ForgetArchive();
    // For the manager, while the thread stands or has not started: deletes the queued jobs
    // without their user data, which stays with the manager's own copy.
    void DropQueuedJobsKeepingUserData();

private:
    CVDBArchiveForJobs* m_pArchive; // not owned
};
