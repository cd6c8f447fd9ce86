#include "app/ArchiveIconJobs.h"

#include "base/abstractdata/VJobArchiveGetIcon.h"
#include "base/archives/VArchivesInterface.h"
#include "base/utilities/LightLock.h"

bool CArchiveIconJobs::AddJob(const CVJobArchiveGetIcon& job)
{
    if (job.m_hWndReceiver == nullptr)
        return false;
    CVArchivesInterface* pDoor = CVArchivesInterface::GetInstance();
    CVLightLockGuard guard(pDoor->m_lock);
    return pDoor->AddJobUnlocked(job, true);
}
