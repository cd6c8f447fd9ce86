/*
 * Asks the owner's handle to unload the archive and posts its answer, true or false. With no owner
 * or handle, or after a stop, it posts no result.
 */
#include "base/archives/VJobArchiveUnload.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageArchiveUnload.h"
#include "base/abstractdata/VThreadJobsBase.h"

void CVJobArchiveUnload::Run()
{
    if (m_pOwner == nullptr || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* pHandle = m_pOwner->GetArchiveHandle();
    if (pHandle == nullptr)
        return;
    const bool result = pHandle->Unload();
    PostMessage(m_pOwner->GetMessageId(), new CVJobMessageArchiveUnload(m_uiJobType, m_Archive, m_pUserData, result));
}
