/*
 * Posts for each requested folder, or the folder of a requested file, a chain of CVHierarchy nodes
 * that runs upwards through m_pParent. Run picks the start folder, BuildChain adds one level per
 * round, and AddOthers with its callback OnOther fills in the containers beside each level. For a
 * folder B in A the chain is an empty node, then B with the others in A, then A with the others at
 * the top.
 */
#include "base/archives/VJobArchiveGetHierarchy.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/VEnumArchiveCallbackUserData.h"
#include "base/platform/kezarchive/VDBArchive.h"

#include <memory>

namespace {

struct SOthersContext : CVEnumArchiveCallbackUserData<CVJobArchiveGetHierarchy>
{
    using CVEnumArchiveCallbackUserData<CVJobArchiveGetHierarchy>::CVEnumArchiveCallbackUserData;
    // AddOthers reads the failure here, as it does not use the result of EnumTree.
    bool m_bFailed = false;
};

} // namespace

CVJobArchiveGetHierarchy::CVJobArchiveGetHierarchy(const SFilePathParts& archive, HWND hWndReceiver,
                                                   CVJobUserData* pUserData, const std::vector<CUUID>& folders,
                                                   const std::vector<CUUID>& files, std::uint32_t columnMask)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetHierarchy>(archive, kJobType, hWndReceiver, pUserData, false,
                                                               folders, kContainers, false, columnMask),
      m_vecFileUuids(files)
{
}

CVJobArchiveGetHierarchy::CVJobArchiveGetHierarchy(const CVJobArchiveGetHierarchy& other)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetHierarchy>(other), m_vecFileUuids(other.m_vecFileUuids)
{
}

void CVJobArchiveGetHierarchy::Run()
{
    // The two lists run in parallel, entry by entry, so unequal lengths end the job.
    if (!m_pOwner || m_vecUuids.size() != m_vecFileUuids.size() || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    if (!handle || !handle->LoadToLevel(3, false) || m_pOwner->ShouldStopJob())
        return;
    CVDBArchive& archive = handle->GetArchive();
    for (std::size_t index = 0; index < m_vecUuids.size(); ++index) {
        auto message = std::make_unique<CVJobMessageArchiveGotHierarchy>(m_Archive, m_pUserData);
        CUUID folder = m_vecUuids[index];
        // The folder takes precedence; the file at the same index is used for a null folder, and
        // then with its first path name.
        if (folder.IsNull()) {
            const CUUID& file = m_vecFileUuids[index];
            if (file.IsNull())
                return;
            if (const CAFileHeader* header = archive.GetFileTable().GetFile(file.GetGUID())) {
                const CAFileName* name = header->GetPathNameEntry(0);
                if (!name || name->GetFolder().IsNull())
                    return;
                folder = name->GetFolder();
            }
        }
        if (!BuildChain(archive, folder, message->m_pHierarchy))
            return;
        PostMessage(m_pOwner->GetMessageId(), message.release());
    }
}

bool CVJobArchiveGetHierarchy::BuildChain(CVDBArchive& archive, CUUID folder, CVHierarchy*& head)
{
    // Level by level upwards; slot holds the node of the level below folder.
    CVHierarchy** slot = &head;
    for (;;) {
        // If head starts empty, the first round creates a node without a row; later the slot holds
        // the level added in the round before, whose neighbours lie in folder.
        if (*slot) {
            if (!AddOthers(archive, folder, **slot))
                return false;
        } else {
            *slot = new CVHierarchy;
        }
        CVHierarchy& below = **slot;
        CAFileNameBase* entry = archive.GetContentTree(false).GetEntry(folder.GetGUID());
        // Not a failure: the chain ends here with what it has.
        if (!entry)
            return true;
        std::unique_ptr<CRowFilesForVListCtrlIIS> row;
        if (!BuildRow(*m_pOwner, entry, nullptr, row) || !row)
            return false;
        auto* level = new CVHierarchy;
        level->m_pRow = row.release();
        // Linked at once, so head reaches the new level on the later failing returns as well.
        below.m_pParent = level;
        const AD<CUUID>* parent = level->m_pRow->GetFolderUUIDValue();
        if (!parent || !parent->Get() || parent->Get()->IsNull())
            return AddOthers(archive, CUUID(), *level);
        folder = *parent->Get();
        slot = &below.m_pParent;
    }
}

bool CVJobArchiveGetHierarchy::AddOthers(CVDBArchive& archive, const CUUID& folder, CVHierarchy& node)
{
    SOthersContext context(this);
    // OnOther finds the node through the job, so it has to be set before the walk starts.
    m_pCurrent = &node;
    archive.EnumTree(folder.GetGUID(), &OnOther, &context, kContainers, 0, nullptr);
    m_pCurrent = nullptr;
    return !context.m_bFailed;
}

bool CVJobArchiveGetHierarchy::OnOther(CAFileNameBase* entry, void* context)
{
    auto* others = static_cast<SOthersContext*>(context);
    CVJobArchiveGetHierarchy* job = others->m_pJob;
    if (!job->BuildRow(*job->m_pOwner, entry, nullptr, others->m_pRow) || !others->m_pRow) {
        others->m_bFailed = true;
        return false;
    }
    CVHierarchy* node = job->m_pCurrent;
    // The node's own row is left out: with B, C and D in a folder, node B gets C and D. release()
    // leaves the list holding raw pointers.
    if (node->m_pRow && node->m_pRow->GetUUID() == others->m_pRow->GetUUID())
        others->m_pRow.reset();
    else
        node->m_vecOthers.push_back(others->m_pRow.release());
    return true;
}
