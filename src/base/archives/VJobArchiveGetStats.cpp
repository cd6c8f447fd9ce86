#include "base/archives/VJobArchiveGetStats.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"

void CVJobArchiveGetStats::Run()
{
    if (m_pOwner == nullptr || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* pHandle = m_pOwner->GetArchiveHandle();
    if (pHandle == nullptr || !pHandle->LoadToLevel(2, m_bForceReload))
        return;
    if (m_pOwner->ShouldStopJob())
        return;
    KezArchiveJobs::PostStats(m_pOwner);
}
