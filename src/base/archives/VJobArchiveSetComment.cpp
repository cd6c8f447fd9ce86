#include "base/archives/VJobArchiveSetComment.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <exception>

void CVJobArchiveSetComment::Run()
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
    bool set = false;
    try {
        set = archive.SetComment(kez::utils::WideToUtf8(m_Comment).c_str());
    } catch (const std::exception&) {
        set = false;
    }
    archive.CloseFile();
    if (m_pOwner->ShouldStopJob())
        return;
    KezArchiveJobs::PostHeader(m_pOwner);
    PostMessage(m_pOwner->GetMessageId(), new CVJobMessageCommentSet(m_uiJobType, m_Archive, m_pUserData, set));
}
