#include "base/archives/VThreadJobsArchive.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/archives/VDBArchiveForJobs.h"

CVThreadJobsArchive::CVThreadJobsArchive(const CVJobArchive& firstJob, CVDBArchiveForJobs* pArchive)
    : CVThreadJobs<CVJobArchive, CVThreadDataEmpty>(kThreadName), m_pArchive(pArchive)
{
    CVJob* pClone = firstJob.Clone();
    if (auto* pArchiveJob = dynamic_cast<CVJobArchive*>(pClone))
        m_queJobs.push_back(pArchiveJob);
    else
        delete pClone; // the user data stays with the job it came from
    if (m_pArchive != nullptr)
        m_pArchive->SetJobThread(this);
}

CVThreadJobsArchive::~CVThreadJobsArchive()
{
    StopAndWait();
    // A later thread may serve the handle already.
    ForgetArchive();
}

UINT CVThreadJobsArchive::GetMessageId() const
{
    return KezAD::GetArchiveJobMessage();
}

IArchiveJobHandle* CVThreadJobsArchive::GetArchiveHandle() const
{
    return m_pArchive;
}

void CVThreadJobsArchive::ForgetArchive()
{
    if (m_pArchive != nullptr && m_pArchive->GetJobThread() == this)
        m_pArchive->SetJobThread(nullptr);
    m_pArchive = nullptr;
}

void CVThreadJobsArchive::DropQueuedJobsKeepingUserData()
{
    for (CVJobArchive* pJob : m_queJobs)
        delete pJob;
    m_queJobs.clear();
}
