/*
 * Run hands over to the shared posting step after a full load; a missing owner or handle, a failed
 * load or a stop request ends it before that.
 */
#include "base/archives/VJobArchiveGetFileTypeMap.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"

void CVJobArchiveGetFileTypeMap::Run()
{
    if (m_pOwner == nullptr || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* pHandle = m_pOwner->GetArchiveHandle();
    if (pHandle == nullptr || !pHandle->LoadToLevel(3, false))
        return;
    if (m_pOwner->ShouldStopJob())
        return;
    KezArchiveJobs::PostFileTypeMap(m_pOwner);
}
