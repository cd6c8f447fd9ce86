/*
 * Run loads to level 1, not the whole content, and hands over to the shared posting step unless
 * the load fails or a stop is requested.
 */
#include "base/archives/VJobArchiveGetHeader.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"

void CVJobArchiveGetHeader::Run()
{
    if (m_pOwner == nullptr || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* pHandle = m_pOwner->GetArchiveHandle();
    if (pHandle == nullptr || !pHandle->LoadToLevel(1, m_bForceReload))
        return;
    if (m_pOwner->ShouldStopJob())
        return;
    KezArchiveJobs::PostHeader(m_pOwner);
}
