/*
 * Packs the owner's archive through the shared change step and posts the outcome to the receiver.
 */
#include "base/archives/VJobArchiveCompress.h"

#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/VDBArchive.h"

void CVJobArchiveCompress::Run()
{
    bool packed = false;
    // When ChangeArchive answers false nothing is posted here; otherwise packed carries Pack's own
    // answer.
    if (KezArchiveJobs::ChangeArchive(
            m_pOwner, m_Archive, kOpenMode, [](CVDBArchive& archive) { return archive.Pack(); }, packed))
        PostMessage(m_pOwner->GetMessageId(), new CVJobMessageCompressed(m_uiJobType, m_Archive, m_pUserData, packed));
}
