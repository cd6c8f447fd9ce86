#pragma once

// What the total-size pages of server objects and of archive objects share: the records of
// an object and everything it references, their orders, their two views in a tree, the
// total in which each distinct object counts once, and the controls and layout of the page.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMenu;
class CResizablePage;

namespace kez::properties {

enum ETotalSizeSort : int
{
    eTotalSizeSortByName = 1,
    eTotalSizeSortBySize = 2,
    eTotalSizeSortByTypeAndName = 3,
    eTotalSizeSortByTypeAndSize = 4,
};

// Reference walks stop at this many records, so that a densely cross-referenced scene
// cannot hang a page.
constexpr std::size_t kTotalSizeMaxEntries = 20000;
// The icon of a referenced object in the shared tree-icon list.
constexpr int kTotalSizeReferenceImage = 36;

// One object at one place of the reference tree.
struct STotalSizeEntry
{
    CUUID uuid;
    std::wstring typeName;
    std::wstring name;
    std::uint64_t size = 0;
    // A reference back to an object on the path to this one: shown, not followed.
    bool circular = false;
    std::vector<std::unique_ptr<STotalSizeEntry>> children;
};

// Whether a sorts before b in the mode: names and type names by character code, sizes
// largest first. Any other mode is reported and sorts nothing.
bool IsTotalSizeBefore(int mode, const STotalSizeEntry& a, const STotalSizeEntry& b);

// The two views of the records in a tree; each item's data is its record.
class CTotalSizeView
{
public:
    explicit CTotalSizeView(CVTreeCtrlEx& tree) : m_tree(tree) {}

    // Each record under its referrer, the children sorted by the mode; a record shown before
    // appears again in red and without its size.
    void ShowByReferences(const STotalSizeEntry* root, int mode, int rootImage);
    // The root with every distinct record below it once, largest first (ties keep the order
    // of a depth-first walk).
    void ShowBySize(const STotalSizeEntry* root, int rootImage);
    // Of the records shown, each distinct object once.
    std::uint64_t GetTotalSize() const { return m_total; }
    const STotalSizeEntry* GetEntry(HTREEITEM item) const;
    const STotalSizeEntry* GetSelectedEntry() const { return GetEntry(m_tree.GetSelectedItem()); }

private:
    void Clear();
    HTREEITEM Insert(HTREEITEM parent, const STotalSizeEntry& entry, int image, bool mustBeNew, bool skipIfSeen);

    CVTreeCtrlEx& m_tree;
    std::set<CUUID> m_shown;
    std::uint64_t m_total = 0;
};

// "over ..." when the walk was cut off at limit records.
std::wstring TotalSizeText(std::uint64_t total, bool truncated, std::size_t limit);

// The context menu of an object of the tree: "Open in &explorer" (or selectText), a separator
// and "&Properties...", the latter the default for a leaf. False for the root, items without
// a record and records without a UUID.
bool BuildTotalSizeMenu(const CVTreeCtrlEx& tree, const CTotalSizeView& view, CMenu& menu, HTREEITEM item,
                        const wchar_t* selectText = nullptr);

// The controls of a total-size page below its header.
struct STotalSizeControls
{
    enum : UINT
    {
        IDC_TC_LINKS = 1349,
        IDC_ST_TOTAL_LABEL = 1350,
        IDC_ST_TOTAL = 1359,
        IDC_CB_VIEW_BY = 1888,
        IDC_CB_SORT_BY = 1889,
        IDC_ST_SEPARATOR = 1890,
    };

    SPropPageHeader header;
    CComboBox viewBy;
    CComboBox sortBy;
    CVTreeCtrlEx tree;
    CPropLabel totalLabel;
    CStatic total;
    CStatic separator;

    void Create(CWnd& page);
    void AddAnchors(CResizablePage& page);
    // "View by references" (1), "View by size" (0); the four orders by their mode; both on
    // their first entry.
    void FillCombos();
    // The item data of the combo's choice; -1 without one.
    static DWORD_PTR SelectedData(const CComboBox& combo);
};

} // namespace kez::properties
