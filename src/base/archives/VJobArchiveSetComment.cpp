/*
 * Converts the new comment to UTF-8 and has the shared archive-change step apply it through
 * SetComment. The result message is posted only when that step returns true, and it then carries
 * set, whatever its value.
 */
#include "base/archives/VJobArchiveSetComment.h"

#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

void CVJobArchiveSetComment::Run()
{
    const std::string comment = kez::utils::WideToUtf8(m_Comment);
    bool set = false;
    if (KezArchiveJobs::ChangeArchive(
            m_pOwner, m_Archive, kOpenMode,
            [&comment](CVDBArchive& archive) { return archive.SetComment(comment.c_str()); }, set))
        PostMessage(m_pOwner->GetMessageId(), new CVJobMessageCommentSet(m_uiJobType, m_Archive, m_pUserData, set));
}
