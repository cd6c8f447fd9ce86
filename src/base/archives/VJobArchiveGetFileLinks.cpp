/*
 * Resolves the links of the requested files against the loaded file table and collects the result
 * in one message keyed by file UUID. Run keeps that message in m_pMessage while filling it, and a
 * stop request or a failed load drops it again instead of posting a part.
 */
#include "base/archives/VJobArchiveGetFileLinks.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/VDBArchive.h"

CVJobArchiveGetFileLinks::CVJobArchiveGetFileLinks(const SFilePathParts& archive, std::uint32_t jobType,
                                                   HWND hWndReceiver, CVJobUserData* pUserData, bool abortable,
                                                   const std::vector<CUUID>& files)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetFileLinks>(archive, jobType, hWndReceiver, pUserData, abortable,
                                                               files, 0, false, 0)
{
}

// m_pMessage is a unique_ptr and cannot be copied, so the base alone is copied and the pointer
// starts empty.
CVJobArchiveGetFileLinks::CVJobArchiveGetFileLinks(const CVJobArchiveGetFileLinks& other)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetFileLinks>(other)
{
}

void CVJobArchiveGetFileLinks::Run()
{
    if (!m_pOwner || m_pOwner->ShouldStopJob())
        return;
    m_pMessage = std::make_unique<CVJobMessageArchiveGotFileLinks>(m_uiJobType, m_Archive, m_pUserData);
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    if (!handle || !handle->LoadToLevel(3, false) || m_pOwner->ShouldStopJob()) {
        m_pMessage.reset();
        return;
    }
    const CAFileTable& files = handle->GetArchive().GetFileTable();
    for (const CUUID& uuid : m_vecUuids) {
        if (m_pOwner->ShouldStopJob())
            break;
        const CAFileHeader* header = files.GetFile(uuid.GetGUID());
        if (!header)
            continue;
        // Indexing creates the map entry at once, so a held file without resolvable links arrives
        // with an empty list, while an unknown UUID has no entry.
        std::vector<CAFileHeader>& targets = m_pMessage->m_mapFileLinks[uuid];
        for (const CUUID& link : header->GetFileLinks())
            if (const CAFileHeader* target = files.GetFile(link.GetGUID()))
                targets.push_back(*target);
    }
    if (m_pOwner->ShouldStopJob())
        m_pMessage.reset();
    else
        PostMessage(m_pOwner->GetMessageId(), m_pMessage.release());
}
