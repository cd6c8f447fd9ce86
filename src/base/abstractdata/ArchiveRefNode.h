#pragma once

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/dbcommon/UUID.h"

#include <memory>
#include <set>

struct SArchiveRefNode;

// Orders reference nodes by the UUID of their rows; a set of nodes is searched by UUID.
struct SArchiveRefNodeLess
{
    using is_transparent = void;
    bool operator()(const SArchiveRefNode* left, const SArchiveRefNode* right) const;
    bool operator()(const SArchiveRefNode* left, const CUUID& right) const;
    bool operator()(const CUUID& left, const SArchiveRefNode* right) const;
};

// One object of the reference graph of an archive: its row (owned) and the nodes of the
// objects it references (not owned; the message that holds the nodes owns them).
struct SArchiveRefNode
{
    explicit SArchiveRefNode(std::unique_ptr<CRowFilesForVListCtrlIIS> row) : m_pRow(std::move(row)) {}

    CUUID GetUuid() const { return m_pRow ? m_pRow->GetUUID() : CUUID(); }

    std::unique_ptr<CRowFilesForVListCtrlIIS> m_pRow;
    std::set<SArchiveRefNode*, SArchiveRefNodeLess> m_setReferenced;
};

inline bool SArchiveRefNodeLess::operator()(const SArchiveRefNode* left, const SArchiveRefNode* right) const
{
    return left->GetUuid() < right->GetUuid();
}
inline bool SArchiveRefNodeLess::operator()(const SArchiveRefNode* left, const CUUID& right) const
{
    return left->GetUuid() < right;
}
inline bool SArchiveRefNodeLess::operator()(const CUUID& left, const SArchiveRefNode* right) const
{
    return left < right->GetUuid();
}
