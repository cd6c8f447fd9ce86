/*
 * Shows a tree of size records either nested by reference or as one flat list by size, and adds up
 * a total in which an object counts once however often it is referenced. Both views clear the tree
 * and then add entries through Insert, which keeps the set of shown ids and the total in step with
 * the items. The items hold plain pointers to the records, so the records must outlive them; the
 * context menu reads its entry back through the same pointer.
 */
#include "gui/properties/PropPageTotalSizeTree.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <algorithm>
#include <utility>

namespace kez::properties {

namespace {

void AddItem(CComboBox& combo, const wchar_t* text, DWORD_PTR data)
{
    // The combos are sorted, so the new entry may land anywhere. The data must go to the index
    // that AddString answers, not to a running count.
    const int index = combo.AddString(text);
    if (index >= 0)
        combo.SetItemData(index, data);
}

} // namespace

// Equal entries answer false both ways, which std::stable_sort requires, and so keep their earlier
// order. By type and size, two entries of one type come with the larger first. Names compare by
// character code, so "Zeta" precedes "alpha". An unknown mode is reported and treats all entries
// as equal.
bool IsTotalSizeBefore(int mode, const STotalSizeEntry& a, const STotalSizeEntry& b)
{
    switch (mode) {
    case eTotalSizeSortByName:
        return a.name < b.name;
    case eTotalSizeSortBySize:
        return a.size > b.size;
    case eTotalSizeSortByTypeAndName:
        return a.typeName != b.typeName ? a.typeName < b.typeName : a.name < b.name;
    case eTotalSizeSortByTypeAndSize:
        return a.typeName != b.typeName ? a.typeName < b.typeName : a.size > b.size;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
}

// Items, shown ids and total belong together: an id left behind would make the next view treat its
// object as a repetition and leave its size out.
void CTotalSizeView::Clear()
{
    m_tree.DeleteAllItems();
    m_shown.clear();
    m_total = 0;
}

const STotalSizeEntry* CTotalSizeView::GetEntry(HTREEITEM item) const
{
    return item ? reinterpret_cast<const STotalSizeEntry*>(m_tree.GetItemData(item)) : nullptr;
}

// An object of 2 MB reached twice adds 2 MB to the total once. Its first item shows the size; the
// second has only name and type and is coloured, or is left out with skipIfSeen. With mustBeNew a
// repetition is reported as an error and not inserted.
HTREEITEM CTotalSizeView::Insert(HTREEITEM parent, const STotalSizeEntry& entry, int image, bool mustBeNew,
                                 bool skipIfSeen)
{
    // Counting comes before the insertion, so an object adds to the total even when the tree then
    // refuses its item.
    const bool first = m_shown.insert(entry.uuid).second;
    if (first)
        m_total += entry.size;
    if (!first) {
        if (mustBeNew)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (mustBeNew || skipIfSeen)
            return nullptr;
    }
    std::wstring text = entry.name + L" (" + entry.typeName;
    if (first)
        text += L" - " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(entry.size));
    text += L")";
    if (entry.circular)
        text += L" - circular reference";
    HTREEITEM item = m_tree.InsertItem(text.c_str(), image, image, parent, TVI_LAST);
    if (!item)
        return nullptr;
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&entry));
    if (!first)
        m_tree.SetItemColor(item, kPropChangedColor);
    return item;
}

void CTotalSizeView::ShowByReferences(const STotalSizeEntry* root, int mode, int rootImage)
{
    CWaitCursor wait;
    // Redrawing stays off until the end, so the tree does not repaint for every item.
    m_tree.SetRedraw(FALSE);
    Clear();
    // Depth first with a stack of its own, so that no chain of references can exhaust the
    // thread's; parents open once their children are in.
    struct SPending
    {
        const STotalSizeEntry* entry;
        HTREEITEM parent;
    };
    std::vector<SPending> pending;
    if (root)
        pending.push_back({root, TVI_ROOT});
    std::vector<HTREEITEM> parents;
    while (!pending.empty()) {
        const SPending next = pending.back();
        pending.pop_back();
        const int image = next.entry == root ? rootImage : kTotalSizeReferenceImage;
        const HTREEITEM item = Insert(next.parent, *next.entry, image, false, false);
        // A circular entry is shown but not followed. When no item was made, its whole subtree is
        // left out, as there is nothing to hang it under.
        if (!item || next.entry->circular || next.entry->children.empty())
            continue;
        std::vector<const STotalSizeEntry*> children;
        for (const auto& child : next.entry->children)
            children.push_back(child.get());
        std::stable_sort(children.begin(), children.end(), [mode](const STotalSizeEntry* a, const STotalSizeEntry* b) {
            return IsTotalSizeBefore(mode, *a, *b);
        });
        // The last one pushed is taken first, hence the reverse order: for the sorted children A,
        // B the stack gets B, then A, and A is shown with all its descendants before B. The item
        // with the size is therefore the topmost one in the tree.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, item});
        parents.push_back(item);
    }
    // A parent is recorded before its descendants, so going backwards opens the inner levels
    // first.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        m_tree.Expand(*it, TVE_EXPAND);
    m_tree.SetRedraw(TRUE);
}

// The root becomes the top item and the other objects its direct children, largest first.
void CTotalSizeView::ShowBySize(const STotalSizeEntry* root, int rootImage)
{
    CWaitCursor wait;
    m_tree.SetRedraw(FALSE);
    Clear();
    if (root) {
        // The tree has just been cleared, so the root must be new here.
        const HTREEITEM top = Insert(TVI_ROOT, *root, rootImage, true, false);
        // Records form a tree (circular ones have no children), so the walk ends.
        std::vector<const STotalSizeEntry*> all;
        std::vector<const STotalSizeEntry*> pending{root};
        while (!pending.empty()) {
            const STotalSizeEntry* next = pending.back();
            pending.pop_back();
            all.push_back(next);
            for (auto it = next->children.rbegin(); it != next->children.rend(); ++it)
                pending.push_back(it->get());
        }
        std::stable_sort(all.begin(), all.end(), [](const STotalSizeEntry* a, const STotalSizeEntry* b) {
            return IsTotalSizeBefore(eTotalSizeSortBySize, *a, *b);
        });
        // The walk also collected the root and each repeated reference. skipIfSeen drops them, so
        // an object gets one line and no line is coloured as a repetition.
        for (const STotalSizeEntry* entry : all)
            Insert(top, *entry, kTotalSizeReferenceImage, false, true);
        if (top)
            m_tree.Expand(top, TVE_EXPAND);
    }
    m_tree.SetRedraw(TRUE);
}

std::wstring TotalSizeText(std::uint64_t total, bool truncated, std::size_t limit)
{
    std::wstring text = KezUtilities::FormatByteSize(static_cast<std::int64_t>(total));
    // A walk cut off at its limit says that the total is a lower bound.
    if (truncated)
        text = L"over " + text + L" (the first " + KezUtilities::FormatNumber(limit) + L" objects)";
    return text;
}

// A null item has no entry and ends here before the tree is asked for its parent. The top item
// gets no menu, nor does an entry without an id, which could not be looked up.
bool BuildTotalSizeMenu(const CVTreeCtrlEx& tree, const CTotalSizeView& view, CMenu& menu, HTREEITEM item,
                        const wchar_t* selectText)
{
    const STotalSizeEntry* entry = view.GetEntry(item);
    if (!entry || !tree.GetParentItem(item) || entry->uuid.IsNull())
        return false;
    // The template has to be registered before LoadMenu can find it.
    RegisterObjectLinksMenu();
    CMenu* popup = menu.LoadMenu(kIdrMenuObjectLinks) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    // Only the text changes; the command id stays, so the owner handles the entry as before.
    if (selectText)
        popup->ModifyMenu(kIdPopupOpenInExplorer, MF_BYCOMMAND | MF_STRING, kIdPopupOpenInExplorer, selectText);
    // In a tree view a double click on an item with children opens or closes it, so only items
    // without children show Properties as the default entry.
    if (!tree.ItemHasChildren(item))
        popup->SetDefaultItem(kIdPopupProperties);
    return true;
}

void STotalSizeControls::Create(CWnd& page)
{
    header.Create(page);
    CreateAt(separator, page, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 42, 286, 1);
    CreateAt(totalLabel, page, L"Static", L"Total size: ", SS_LEFT, IDC_ST_TOTAL_LABEL, 7, 49, 42, 8);
    CreateAt(total, page, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_TOTAL, 50, 49, 140, 8);
    // The height of 60 covers the opened list as well, as usual for a drop-down combo box.
    CreateAt(viewBy, page, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, IDC_CB_VIEW_BY, 153,
             47, 68, 60);
    CreateAt(sortBy, page, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, IDC_CB_SORT_BY, 225,
             47, 68, 60);
    CreateAt(tree, page, L"SysTreeView32", L"",
             WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, IDC_TC_LINKS,
             7, 64, 286, 179);
    // Replaces the height given above, while the top at 64 stays.
    kez::properties::ReachPageBottom(tree, page);
}

void STotalSizeControls::AddAnchors(CResizablePage& page)
{
    SPropPageHeader::AddAnchors(page, TOP_LEFT);
    page.AddAnchor(IDC_ST_TOTAL_LABEL, TOP_LEFT);
    page.AddAnchor(IDC_ST_SEPARATOR, TOP_LEFT, TOP_RIGHT);
    page.AddAnchor(IDC_ST_TOTAL, TOP_LEFT, TOP_CENTER);
    // The combos share the right half side by side: the first its left quarter, the second
    // its right one.
    constexpr ANCHOR kThreeQuarters{75, 0};
    page.AddAnchor(IDC_CB_VIEW_BY, TOP_CENTER, kThreeQuarters);
    page.AddAnchor(IDC_CB_SORT_BY, kThreeQuarters, TOP_RIGHT);
    page.AddAnchor(IDC_TC_LINKS, TOP_LEFT, BOTTOM_RIGHT);
}

void STotalSizeControls::FillCombos()
{
    AddItem(viewBy, L"View by references", 1);
    AddItem(viewBy, L"View by size", 0);
    AddItem(sortBy, L"Sort by name", eTotalSizeSortByName);
    AddItem(sortBy, L"Sort by type and name", eTotalSizeSortByTypeAndName);
    AddItem(sortBy, L"Sort by type and size", eTotalSizeSortByTypeAndSize);
    AddItem(sortBy, L"Sort by size", eTotalSizeSortBySize);
    // Index 0 is the first entry in sorted order, not the first one added: "View by references"
    // and "Sort by name".
    viewBy.SetCurSel(0);
    sortBy.SetCurSel(0);
}

// Without a selection the answer is -1, since 0 is already the data of "View by size".
DWORD_PTR STotalSizeControls::SelectedData(const CComboBox& combo)
{
    const int index = combo.GetCurSel();
    return index >= 0 ? combo.GetItemData(index) : static_cast<DWORD_PTR>(-1);
}

} // namespace kez::properties
