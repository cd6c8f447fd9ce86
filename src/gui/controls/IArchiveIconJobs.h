#pragma once

class CVJobArchiveGetIcon;

// Runs icon jobs on the job thread of their archive. The archive icon provider hands each
// job here from its waiting thread while the user-interface thread waits for it, so the
// implementation queues a copy (CVJob::Clone) and answers at once, and never sends to a
// window of that thread. The job's messages go to the job's receiver window.
class IArchiveIconJobs
{
public:
    virtual ~IArchiveIconJobs() = default;

    // False when the job cannot be queued; the job then has sent nothing.
    virtual bool AddJob(const CVJobArchiveGetIcon& job) = 0;
};
