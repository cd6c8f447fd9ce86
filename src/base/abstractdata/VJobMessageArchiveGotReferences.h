#pragma once

#include "base/abstractdata/ArchiveRefNode.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// The reference graph below the objects asked for. The node list owns every node (with its
// row); the index, the roots and the nodes' own sets only point into it.
class CVJobMessageArchiveGotReferences : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 14;

    CVJobMessageArchiveGotReferences(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }
    CVJobMessageArchiveGotReferences(const CVJobMessageArchiveGotReferences&) = delete;
    CVJobMessageArchiveGotReferences& operator=(const CVJobMessageArchiveGotReferences&) = delete;

    // Appends a node to the list, which owns it from then on.
    SArchiveRefNode* AddNode(std::unique_ptr<SArchiveRefNode> node)
    {
        m_vecNodes.push_back(std::move(node));
        return m_vecNodes.back().get();
    }

    std::set<SArchiveRefNode*, SArchiveRefNodeLess> m_setIndex;
    std::map<CUUID, SArchiveRefNode*> m_mapRoots;
    std::set<CUUID> m_setVisited; // used while the job runs; empty when posted
    std::vector<std::unique_ptr<SArchiveRefNode>> m_vecNodes;
};
