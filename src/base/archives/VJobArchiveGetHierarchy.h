#pragma once

#include "base/abstractdata/VJobMessageArchiveGotHierarchy.h"
#include "base/archives/VJobArchiveClonableGetRowBase.h"

#include <cstdint>
#include <vector>

class CAFileNameBase;
class CVDBArchive;

// For each folder asked for (or, where its UUID is null, the folder of the file at the same
// index of the file list), the chain of folders up to the top of the archive with the other
// folders and projects of each level; one message per folder.
class CVJobArchiveGetHierarchy : public CVJobArchiveClonableGetRowBase<CVJobArchiveGetHierarchy>
{
public:
    static constexpr std::uint32_t kJobType = CVJobMessageArchiveGotHierarchy::kJobType;
    static constexpr std::uint16_t kContainers = 3;

    // The column mask needs eColFolderUuid to follow the chain, eColName for names.
    CVJobArchiveGetHierarchy(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                             const std::vector<CUUID>& folders, const std::vector<CUUID>& files,
                             std::uint32_t columnMask);
    // The clone has no current node.
    CVJobArchiveGetHierarchy(const CVJobArchiveGetHierarchy& other);

    void Run() override;

    CVJobMessageArchiveGotHierarchy::CVHierarchy* m_pCurrent = nullptr; // filled while an enumeration runs
    std::vector<CUUID> m_vecFileUuids;

private:
    using CVHierarchy = CVJobMessageArchiveGotHierarchy::CVHierarchy;

    bool BuildChain(CVDBArchive& archive, CUUID folder, CVHierarchy*& head);
    // Appends the rows of the folders and projects directly below folder to node's others,
    // but for node's own. False when a row could not be built.
    bool AddOthers(CVDBArchive& archive, const CUUID& folder, CVHierarchy& node);
    static bool OnOther(CAFileNameBase* entry, void* context);
};
