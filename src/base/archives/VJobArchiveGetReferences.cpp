#include "base/archives/VJobArchiveGetReferences.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/VDBArchive.h"

namespace {

constexpr std::uint16_t kBareRowType = 2;

} // namespace

CVJobArchiveGetReferences::CVJobArchiveGetReferences(const SFilePathParts& archive, HWND hWndReceiver,
                                                     CVJobUserData* pUserData, const std::vector<CUUID>& uuids,
                                                     std::uint32_t columnMask, std::uint16_t typeFilter)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetReferences>(archive, kJobType, hWndReceiver, pUserData, false,
                                                                uuids, typeFilter, true, columnMask)
{
}

CVJobArchiveGetReferences::CVJobArchiveGetReferences(const CVJobArchiveGetReferences& other)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetReferences>(other)
{
}

void CVJobArchiveGetReferences::Run()
{
    if (!m_pOwner || m_pOwner->ShouldStopJob())
        return;
    m_pMessage = std::make_unique<CVJobMessageArchiveGotReferences>(m_uiJobType, m_Archive, m_pUserData);
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    const bool loaded =
        handle && (handle->LoadToLevel(3, false) || (!m_pOwner->ShouldStopJob() && handle->LoadToLevel(1, false)));
    if (!loaded || m_pOwner->ShouldStopJob()) {
        m_pMessage.reset();
        return;
    }
    CVDBArchive& archive = handle->GetArchive();
    for (const CUUID& uuid : m_vecUuids) {
        if (m_pOwner->ShouldStopJob())
            break;
        m_pMessage->m_setVisited.clear();
        SArchiveRefNode* node = nullptr;
        if (auto found = m_pMessage->m_setIndex.find(uuid); found != m_pMessage->m_setIndex.end()) {
            node = *found;
        } else {
            node = m_pMessage->AddNode(std::make_unique<SArchiveRefNode>(
                std::make_unique<CRowFilesForVListCtrlIIS>(0, uuid.GetGUID(), std::wstring(), kBareRowType, 0, false)));
        }
        if (!AddReferences(archive, uuid, *node))
            break;
        m_pMessage->m_mapRoots[uuid] = node;
    }
    m_pMessage->m_setVisited.clear();
    if (m_pOwner->ShouldStopJob())
        m_pMessage.reset();
    else
        PostMessage(m_pOwner->GetMessageId(), m_pMessage.release());
}

bool CVJobArchiveGetReferences::AddReferences(CVDBArchive& archive, const CUUID& object, SArchiveRefNode& parent)
{
    // Depth first without recursion: a long chain of references must not exhaust the stack.
    // Nodes are made in the order a recursive walk makes them.
    struct SFrame
    {
        const CAFileHeader* header;
        SArchiveRefNode* node;
        std::size_t next;
    };
    const CAFileTable& files = archive.GetFileTable();
    const CAFileHeader* first = files.GetFile(object.GetGUID());
    if (!first)
        return true;
    std::vector<SFrame> stack{{first, &parent, 0}};
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        const REFENTRY* entry = frame.header->GetRefEntry(frame.next++);
        if (!entry) {
            stack.pop_back();
            continue;
        }
        if (m_pOwner->ShouldStopJob())
            return false;
        SArchiveRefNode* from = frame.node;
        if (auto found = m_pMessage->m_setIndex.find(entry->uuid); found != m_pMessage->m_setIndex.end()) {
            from->m_setReferenced.insert(*found);
            continue;
        }
        const CAFileHeader* target = files.GetFile(entry->uuid.GetGUID());
        if (!target)
            continue;
        SArchiveRefNode* node = m_pMessage->AddNode(
            std::make_unique<SArchiveRefNode>(BuildFileRow(*target, m_uiColumnMask, archive, nullptr)));
        m_pMessage->m_setIndex.insert(node);
        from->m_setReferenced.insert(node);
        if (m_bRecursive)
            stack.push_back({target, node, 0});
    }
    return true;
}
