#pragma once

#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "base/archives/VJobArchiveClonableGetRowBase.h"

#include <memory>
#include <vector>

class CAFileTable;
class CVDBArchive;

// The graph of references below the objects asked for, as file rows: one node per object
// reached (a root per object asked for that no other one reached first), with links to the
// nodes of what it references. One message after all objects.
class CVJobArchiveGetReferences : public CVJobArchiveClonableGetRowBase<CVJobArchiveGetReferences>
{
public:
    static constexpr std::uint32_t kJobType = 11;

    // Recursive: the references of references too.
    CVJobArchiveGetReferences(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                              const std::vector<CUUID>& uuids, std::uint32_t columnMask, std::uint16_t typeFilter);
    // The clone fills a message of its own.
    CVJobArchiveGetReferences(const CVJobArchiveGetReferences& other);

    void Run() override;

    std::unique_ptr<CVJobMessageArchiveGotReferences> m_pMessage;

private:
    // Adds the nodes of what object references below parent; false when the job is to stop.
    bool AddReferences(CVDBArchive& archive, const CUUID& object, SArchiveRefNode& parent);
};
