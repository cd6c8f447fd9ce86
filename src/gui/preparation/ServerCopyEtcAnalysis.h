#pragma once

// The entries of the copy analyses: the objects met on the source server with what each
// references, the objects found on the target server, and the rows of the warning lists.

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CVListCtrl;

namespace NVServerCopyEtcAnalysis {

class CTreeEntryBase
{
public:
    CTreeEntryBase() = default;
    CTreeEntryBase(const CUUID& uuid, const CCRC64& checksum) : m_uuid(uuid), m_checksum(checksum) {}
    CTreeEntryBase(const CTreeEntryBase&) = default;
    CTreeEntryBase& operator=(const CTreeEntryBase&) = default;
    virtual ~CTreeEntryBase() = default;

    CUUID m_uuid;
    CCRC64 m_checksum;
};

// An object of the source server and the entries of the objects it references (not owned; an
// entry can be the child of several, cycles included).
class CTreeEntrySource : public CTreeEntryBase
{
public:
    using CTreeEntryBase::CTreeEntryBase;

    // Adds each distinct object of the entry's subtree (the entry included) that visited does
    // not hold yet to count and its size to size; visited gets their UUIDs.
    void CountSubtree(std::set<CUUID>& visited, std::uint64_t& count, std::uint64_t& size) const;

    std::wstring m_name;
    std::uint16_t m_type = 0;
    std::uint64_t m_size = 0;
    std::uint32_t m_referenceCount = 0;
    bool m_referenced = false;
    std::vector<CTreeEntrySource*> m_children;
    HTREEITEM m_treeItem = nullptr;
};

// An object found on the target server.
class CTreeEntryTarget : public CTreeEntryBase
{
public:
    using CTreeEntryBase::CTreeEntryBase;

    std::uint16_t m_accessRights = 0;
    std::uint16_t m_owner = 0;
    std::uint16_t m_checkedOutBy = 0;
    std::uint16_t m_lockedBy = 0;
};

// Sets of entries keyed by UUID.
struct SEntryLess
{
    using is_transparent = void;
    bool operator()(const CTreeEntryBase& a, const CTreeEntryBase& b) const { return a.m_uuid < b.m_uuid; }
    bool operator()(const CTreeEntryBase& a, const CUUID& b) const { return a.m_uuid < b; }
    bool operator()(const CUUID& a, const CTreeEntryBase& b) const { return a < b.m_uuid; }
};
using SourceSet = std::set<CTreeEntrySource, SEntryLess>;
using TargetSet = std::set<CTreeEntryTarget, SEntryLess>;

// One row of a warning list: the message in column 1, the tree item of the entry it is about
// (null for general rows), coloured by kind.
class CRowWarning : public CRowForVListCtrl, public CColorable
{
public:
    static constexpr std::int32_t kColMessage = 1;
    static constexpr unsigned long kColorError = 0x000000FF;
    static constexpr unsigned long kColorWarning = 0x000083E9;

    CRowWarning() = default;
    CRowWarning(const std::wstring& message, HTREEITEM item);
    CRow* CreateNew() const override { return new CRowWarning(); }
    CRow* Clone() const override { return new CRowWarning(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    std::wstring GetMessage() const;
    HTREEITEM GetTreeItem() const { return m_treeItem; }
    // Colours the whole row (colour column 0) with the text colour.
    void SetTextColor(unsigned long color);

private:
    HTREEITEM m_treeItem = nullptr;
};

// Sets a list up for warning rows: white, rows not keyed, the one column
// "Infos, warnings & errors" over the list's width.
void PrepareWarningList(CVListCtrl& list);
// The tree item of the one selected warning row; null when not exactly one row is selected
// or the row is about no single object.
HTREEITEM GetSelectedWarningItem(CVListCtrl& list);

} // namespace NVServerCopyEtcAnalysis
