#include "base/archives/VJobArchiveCompress.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <exception>

void CVJobArchiveCompress::Run()
{
    IArchiveJobHandle* handle = m_pOwner != nullptr ? m_pOwner->GetArchiveHandle() : nullptr;
    if (handle == nullptr || m_pOwner->ShouldStopJob())
        return;
    CVDBArchive& archive = handle->GetArchive();
    archive.SetFileName(kez::utils::WideToUtf8(m_Archive.GetFullPath()));
    if (!handle->ReOpenArchive(kOpenMode))
        return;
    if (m_pOwner->ShouldStopJob()) {
        archive.CloseFile();
        return;
    }
    bool packed = false;
    try {
        packed = archive.Pack();
    } catch (const std::exception&) {
        packed = false;
    }
    archive.CloseFile();
    if (m_pOwner->ShouldStopJob())
        return;
    KezArchiveJobs::PostHeader(m_pOwner);
    PostMessage(m_pOwner->GetMessageId(), new CVJobMessageCompressed(m_uiJobType, m_Archive, m_pUserData, packed));
}
