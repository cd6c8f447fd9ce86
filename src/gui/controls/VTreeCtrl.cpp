/*
 * Gives trees the Explorer look from defaults shared by the whole process, and adds fonts and
 * colours for single items, walks over subtrees and the moving of items. The defaults are filled
 * once from the system version, can be changed through the SetDefault functions and are applied
 * when a tree is created; an existing tree is changed through its Enable functions instead. Moving
 * copies an item, moves its children below the copy and deletes the original, so handles to moved
 * items do not stay valid.
 */
#include "gui/controls/VTreeCtrl.h"

#include "base/utilities/OSVersionInfo.h"

#include <cwchar>
#include <vector>

namespace {

struct SExplorerStyleDefaults
{
    // False until InitExplorerStyleDefaults has run; the values below are only placeholders before
    // that.
    bool bInitialised = false;
    bool bModern = false;
    bool bExplorerLook = false;
    bool bAutoHScroll = false;
    bool bDoubleBuffer = false;
    bool bFadeExpandos = false;
    bool bHScrollBar = false;
    bool bNoLines = true;
};

// A static inside the function is built at its first use, so it is ready even for a tree
// constructed during static initialisation.
SExplorerStyleDefaults& Defaults()
{
    static SExplorerStyleDefaults defaults;
    return defaults;
}

// Answers whether the value changed. As value refers into the shared defaults, they are filled
// before it is read. The previous value is reported even if nothing changes, and only switching on
// can be refused, namely for options that need version 6 on an older system.
bool SetDefault(bool& value, bool bNew, bool* pbPrevious, bool bNeedsModern)
{
    CVTreeCtrl::InitExplorerStyleDefaults();
    if (pbPrevious)
        *pbPrevious = value;
    if (value == bNew)
        return false;
    if (bNew && bNeedsModern && !Defaults().bModern)
        return false;
    value = bNew;
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CVTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

CVTreeCtrl::CVTreeCtrl()
{
    InitExplorerStyleDefaults();
}

bool CVTreeCtrl::IsModernSystem()
{
    return CVOSVersionInfo::Instance()->GetMajorVersion() >= 6;
}

void CVTreeCtrl::InitExplorerStyleDefaults()
{
    SExplorerStyleDefaults& defaults = Defaults();
    if (defaults.bInitialised)
        return;
    defaults.bInitialised = true;
    defaults.bModern = IsModernSystem();
    defaults.bExplorerLook = false;
    defaults.bAutoHScroll = defaults.bModern;
    defaults.bDoubleBuffer = defaults.bModern;
    defaults.bFadeExpandos = defaults.bModern;
    defaults.bNoLines = true;
    // The scroll bar starts as the opposite of automatic scrolling: a modern system begins with
    // automatic scrolling and no bar, an older one the other way round.
    defaults.bHScrollBar = !defaults.bAutoHScroll;
}

void CVTreeCtrl::ResetExplorerStyleDefaults()
{
    // This clears bInitialised too, so the next initialisation works the values out afresh and
    // changes made through the SetDefault functions are lost.
    Defaults() = SExplorerStyleDefaults();
}

bool CVTreeCtrl::SetDefaultExplorerLook(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bExplorerLook, bNew, pbPrevious, false);
}

bool CVTreeCtrl::SetDefaultAutoHScroll(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bAutoHScroll, bNew, pbPrevious, true);
}

bool CVTreeCtrl::SetDefaultDoubleBuffer(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bDoubleBuffer, bNew, pbPrevious, true);
}

bool CVTreeCtrl::SetDefaultFadeExpandos(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bFadeExpandos, bNew, pbPrevious, true);
}

bool CVTreeCtrl::SetDefaultHScrollBar(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bHScrollBar, bNew, pbPrevious, false);
}

bool CVTreeCtrl::SetDefaultNoLines(bool bNew, bool* pbPrevious)
{
    return SetDefault(Defaults().bNoLines, bNew, pbPrevious, false);
}

int CVTreeCtrl::OnCreate(LPCREATESTRUCT)
{
    InitOnceOnCreate();
    return 0;
}

void CVTreeCtrl::InitOnceOnCreate()
{
    // Later calls do nothing, so they cannot overwrite styles changed since then through the
    // Enable functions.
    if (m_bInitOnceOnCreate)
        return;
    m_bInitOnceOnCreate = true;
    const SExplorerStyleDefaults& defaults = Defaults();
    // The other defaults count only together with the Explorer look: bNoLines alone leaves the
    // lines of a tree as they are.
    if (!defaults.bExplorerLook)
        return;
    DWORD dwExStyle = 0;
    if (defaults.bFadeExpandos)
        dwExStyle |= TVS_EX_FADEINOUTEXPANDOS;
    if (defaults.bAutoHScroll)
        dwExStyle |= TVS_EX_AUTOHSCROLL;
    if (defaults.bDoubleBuffer)
        dwExStyle |= TVS_EX_DOUBLEBUFFER;
    // The first argument is the mask of bits to change, so extended styles outside it stay as they
    // were.
    if (dwExStyle)
        SetExtendedStyle(dwExStyle, dwExStyle);
    // Horizontal scrolling is taken away only where automatic scrolling replaces the bar. With
    // both defaults off, the style is left alone.
    const bool bNoHScroll = !defaults.bHScrollBar && defaults.bAutoHScroll;
    if (defaults.bNoLines || bNoHScroll)
        ModifyStyle(defaults.bNoLines ? TVS_HASLINES : 0, bNoHScroll ? TVS_NOHSCROLL : 0);
    SetWindowTheme(L"Explorer");
}

bool CVTreeCtrl::EnableHScroll(bool bEnable, bool* pbPrevious)
{
    const bool bChanged = bEnable ? ModifyStyle(TVS_NOHSCROLL, 0) != FALSE : ModifyStyle(0, TVS_NOHSCROLL) != FALSE;
    // The earlier state follows from the change: if enabling changed the style, scrolling was off
    // before; if it changed nothing, scrolling was on already.
    if (pbPrevious)
        *pbPrevious = bChanged ? !bEnable : bEnable;
    return bChanged;
}

bool CVTreeCtrl::EnableExtendedStyle(DWORD dwStyle, bool bEnable, bool* pbPrevious)
{
    // Only switching on needs version 6. The refusal reports false as the previous state without
    // asking the control.
    if (bEnable && !IsModernSystem()) {
        if (pbPrevious)
            *pbPrevious = false;
        return false;
    }
    const bool bBefore = (GetExtendedStyle() & dwStyle) != 0;
    if (pbPrevious)
        *pbPrevious = bBefore;
    if (bBefore == bEnable)
        return false;
    SetExtendedStyle(dwStyle, bEnable ? dwStyle : 0);
    return true;
}

bool CVTreeCtrl::EnableAutoHScroll(bool bEnable, bool* pbPrevious)
{
    return EnableExtendedStyle(TVS_EX_AUTOHSCROLL, bEnable, pbPrevious);
}

bool CVTreeCtrl::EnableDoubleBuffer(bool bEnable, bool* pbPrevious)
{
    return EnableExtendedStyle(TVS_EX_DOUBLEBUFFER, bEnable, pbPrevious);
}

bool CVTreeCtrl::EnableFadeExpandos(bool bEnable, bool* pbPrevious)
{
    return EnableExtendedStyle(TVS_EX_FADEINOUTEXPANDOS, bEnable, pbPrevious);
}

bool CVTreeCtrl::EnableLines(bool bEnable, bool* pbPrevious)
{
    // The style has to be read before the change below, or the new state would be reported as the
    // previous one.
    if (pbPrevious)
        *pbPrevious = (GetStyle() & TVS_HASLINES) != 0;
    return (bEnable ? ModifyStyle(0, TVS_HASLINES) : ModifyStyle(TVS_HASLINES, 0)) != FALSE;
}

bool CVTreeCtrl::EnableExplorerTheme(bool bEnable, bool* pbPrevious)
{
    // Any theme name counts as themed, not just Explorer, so enabling leaves a tree with another
    // theme unchanged.
    const bool bThemed = !GetWindowTheme().empty();
    if (pbPrevious)
        *pbPrevious = bThemed;
    if (bThemed == bEnable)
        return false;
    return SetWindowTheme(bEnable ? L"Explorer" : L"") != FALSE;
}

DWORD CVTreeCtrlEx::GetItemColor(const HTREEITEM& hItem) const
{
    const auto found = m_mapItemFontAndColor.find(hItem);
    return found == m_mapItemFontAndColor.end() ? kNoColor : found->second.dwTextColor;
}

void CVTreeCtrlEx::SetItemColor(const HTREEITEM& hItem, DWORD dwColor)
{
    // Entries leave the map when the tree reports an item's deletion. A handle without a node must
    // not get one, since nothing would remove it.
    if (!NodeOf(hItem))
        return;
    m_mapItemFontAndColor[hItem].dwTextColor = dwColor;
    // kNoColor is the map's own mark for no colour; the control is given CLR_NONE instead.
    SetItemTextColor(hItem, dwColor == kNoColor ? CLR_NONE : dwColor);
}

bool CVTreeCtrlEx::GetItemFont(const HTREEITEM& hItem, LOGFONTW* pFont) const
{
    const auto found = m_mapItemFontAndColor.find(hItem);
    // An entry may have been made for a colour alone; the empty face name tells that no font was
    // set.
    if (found == m_mapItemFontAndColor.end() || found->second.lfFont.lfFaceName[0] == 0)
        return false;
    if (pFont)
        *pFont = found->second.lfFont;
    return true;
}

void CVTreeCtrlEx::SetItemFont(const HTREEITEM& hItem, const LOGFONTW& font)
{
    if (!NodeOf(hItem))
        return;
    m_mapItemFontAndColor[hItem].lfFont = font;
    CTreeCtrl::SetItemFont(hItem, &font);
}

bool CVTreeCtrlEx::IsItemBold(const HTREEITEM& hItem) const
{
    return (GetItemState(hItem, TVIS_BOLD) & TVIS_BOLD) != 0;
}

void CVTreeCtrlEx::SetItemBold(const HTREEITEM& hItem, bool bBold)
{
    SetItemState(hItem, bBold ? TVIS_BOLD : 0, TVIS_BOLD);
}

BOOL CVTreeCtrlEx::OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR->code == TVN_DELETEITEM) {
        // A handle value may be used again for a new item, which would otherwise take over the
        // font and colour of the deleted one.
        m_mapItemFontAndColor.erase(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemOld.hItem);
        *pResult = 0;
    }
    // FALSE leaves the notification unhandled, so the parent window can still react to it.
    return FALSE;
}

// Keeps its place in hCurrent: null starts at the first child, and null comes back at the end. A
// null hRoot stands for the whole tree, and hRoot itself is not visited. With bDescend a parent
// comes before its children, otherwise only direct children are visited. For a root with A (child
// A1) and B, descending gives A, A1, B, null. The caller must not delete the current item between
// calls, since the next step starts from it.
HTREEITEM CVTreeCtrlEx::GetNextItemInSubtree(const CTreeCtrl& tree, HTREEITEM hRoot, HTREEITEM& hCurrent, bool bDescend)
{
    const HTREEITEM hTop = hRoot ? hRoot : TVI_ROOT;
    HTREEITEM hNext = nullptr;
    if (!hCurrent) {
        hNext = tree.GetChildItem(hTop);
    } else if (bDescend && (hNext = tree.GetChildItem(hCurrent)) != nullptr) {
        // Down into the current item first.
    } else {
        // Climbs until a later sibling is found, never past root.
        for (HTREEITEM hItem = hCurrent; hItem && hItem != hTop;) {
            hNext = tree.GetNextSiblingItem(hItem);
            if (hNext || !bDescend)
                break;
            hItem = tree.GetParentItem(hItem);
        }
    }
    hCurrent = hNext;
    return hNext;
}

void CVTreeCtrlEx::CountSubtreeItems(const CTreeCtrl& tree, HTREEITEM hRoot, UINT* pnCount, UINT* pnChecked)
{
    if (pnCount)
        *pnCount = 0;
    if (pnChecked)
        *pnChecked = 0;
    if (!pnCount && !pnChecked)
        return;
    HTREEITEM hCurrent = nullptr;
    // Without descending, only the direct children are counted, not deeper levels. Either pointer
    // may be null to leave out that count.
    while (GetNextItemInSubtree(tree, hRoot, hCurrent, false)) {
        if (pnCount)
            ++*pnCount;
        if (pnChecked && tree.GetCheck(hCurrent))
            ++*pnChecked;
    }
}

bool CVTreeCtrlEx::HasCheckedChild(const CTreeCtrl& tree, HTREEITEM hRoot)
{
    HTREEITEM hCurrent = nullptr;
    while (GetNextItemInSubtree(tree, hRoot, hCurrent, false))
        if (tree.GetCheck(hCurrent))
            return true;
    return false;
}

void CVTreeCtrlEx::SetCheckSubtree(CTreeCtrl& tree, HTREEITEM hRoot, bool bCheck, bool bDescend)
{
    HTREEITEM hCurrent = nullptr;
    while (GetNextItemInSubtree(tree, hRoot, hCurrent, bDescend))
        tree.SetCheck(hCurrent, bCheck ? TRUE : FALSE);
}

// hRoot itself is neither expanded nor collapsed; without bDescend only its direct children are.
void CVTreeCtrlEx::ExpandSubtree(CTreeCtrl& tree, HTREEITEM hRoot, bool bExpand, bool bDescend)
{
    HTREEITEM hCurrent = nullptr;
    while (GetNextItemInSubtree(tree, hRoot, hCurrent, bDescend))
        tree.Expand(hCurrent, bExpand ? TVE_EXPAND : TVE_COLLAPSE);
}

// Only the child flag is written, so an item can show its expand button before any child has been
// inserted.
BOOL CVTreeCtrlEx::SetItemHasChildren(CTreeCtrl& tree, HTREEITEM hItem, bool bHasChildren)
{
    TVITEMW item;
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = hItem;
    item.cChildren = bHasChildren ? 1 : 0;
    return tree.SetItem(&item);
}

UINT CVTreeCtrlEx::DeleteChildItems(CTreeCtrl& tree, HTREEITEM hItem, bool bRedrawAfter, bool bSuspendRedraw)
{
    // The handles are collected before the deletion, because a deleted item can no longer be asked
    // for its next sibling.
    std::list<HTREEITEM> children;
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild))
        children.push_back(hChild);
    return DeleteItems(tree, children, bRedrawAfter, bSuspendRedraw);
}

// Uses up the list, which is empty on return, and counts only the deletions that succeeded.
// Working from the back deletes children first when the list names parents before them. The two
// redraw options are separate, so a caller can suspend drawing in its first call and resume it in
// its last.
UINT CVTreeCtrlEx::DeleteItems(CTreeCtrl& tree, std::list<HTREEITEM>& items, bool bRedrawAfter, bool bSuspendRedraw)
{
    if (bSuspendRedraw)
        tree.SetRedraw(FALSE);
    UINT nDeleted = 0;
    while (!items.empty()) {
        if (tree.DeleteItem(items.back()))
            ++nDeleted;
        items.pop_back();
    }
    if (bRedrawAfter) {
        tree.SetRedraw(TRUE);
        tree.Invalidate();
    }
    return nDeleted;
}

// Copies one item without its children. The text passes through the caller's buffer, whose length
// limits it. GetItem fills the same structure that InsertItem then reads, so image, data and child
// flag come along; of the states, stateMask asks for the state image (which holds the check box),
// the overlay and the expansion.
HTREEITEM CVTreeCtrlEx::CopyItem(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hParent, HTREEITEM hInsertAfter,
                                 LPWSTR pszBuffer, int nBufferLength)
{
    TVINSERTSTRUCTW insert;
    insert.item.mask =
        TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.hItem = hItem;
    insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK | TVIS_EXPANDED;
    insert.item.pszText = pszBuffer;
    insert.item.cchTextMax = nBufferLength;
    if (!pszBuffer || nBufferLength <= 0 || !tree.GetItem(&insert.item))
        return nullptr;
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    return tree.InsertItem(&insert);
}

HTREEITEM CVTreeCtrlEx::CopyItemAfter(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hInsertAfter, LPWSTR pszBuffer,
                                      int nBufferLength)
{
    // No item to follow means the very first place at the top level.
    if (!hInsertAfter)
        return CopyItem(tree, hItem, TVI_ROOT, TVI_FIRST, pszBuffer, nBufferLength);
    // A top-level item has no parent handle, so TVI_ROOT takes its place as the parent to insert
    // under.
    HTREEITEM hParent = tree.GetParentItem(hInsertAfter);
    return CopyItem(tree, hItem, hParent ? hParent : TVI_ROOT, hInsertAfter, pszBuffer, nBufferLength);
}

HTREEITEM CVTreeCtrlEx::CopyItemUnder(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent, LPWSTR pszBuffer,
                                      int nBufferLength)
{
    return CopyItem(tree, hItem, hNewParent ? hNewParent : TVI_ROOT, TVI_LAST, pszBuffer, nBufferLength);
}

void CVTreeCtrlEx::CarryColor(CTreeCtrl& tree, HTREEITEM hFrom, HTREEITEM hTo)
{
    // Only a CVTreeCtrlEx keeps item colours in a map; for another tree there is nothing to carry.
    auto* pEx = dynamic_cast<CVTreeCtrlEx*>(&tree);
    if (!pEx)
        return;
    const DWORD dwColor = pEx->GetItemColor(hFrom);
    if (dwColor != kNoColor)
        pEx->SetItemColor(hTo, dwColor);
}

void CVTreeCtrlEx::MoveChildren(CTreeCtrl& tree, HTREEITEM hFrom, HTREEITEM hTo)
{
    wchar_t szText[kCopyTextLength];
    // Takes the first child each time, since deleting it lets the next one move up, and appending
    // at the end keeps the order. Grandchildren must be moved before the deletion, which takes a
    // child's whole subtree with it. If a deletion fails, the loop has to end, or the same child
    // would be copied again without end.
    while (HTREEITEM hChild = tree.GetChildItem(hFrom)) {
        HTREEITEM hCopy = CopyItemUnder(tree, hChild, hTo, szText, kCopyTextLength);
        if (hCopy) {
            CarryColor(tree, hChild, hCopy);
            MoveChildren(tree, hChild, hCopy);
        }
        if (!tree.DeleteItem(hChild))
            break;
    }
}

// Climbs from hItem towards the top. An item counts as part of its own subtree, and a null hItem
// belongs to none.
bool CVTreeCtrlEx::IsInSubtree(const CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hRoot)
{
    for (HTREEITEM hUp = hItem; hUp; hUp = tree.GetParentItem(hUp))
        if (hUp == hRoot)
            return true;
    return false;
}

HTREEITEM CVTreeCtrlEx::MoveItem(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hInsertAfter)
{
    // A place inside the moved subtree would go with it.
    if (IsInSubtree(tree, hInsertAfter, hItem))
        return nullptr;
    wchar_t szText[kCopyTextLength];
    // The copy is made before anything is deleted, so a failure here leaves the tree unchanged.
    // Afterwards the caller must use the returned handle in place of hItem.
    HTREEITEM hNew = CopyItemAfter(tree, hItem, hInsertAfter, szText, kCopyTextLength);
    if (!hNew)
        return nullptr;
    CarryColor(tree, hItem, hNew);
    MoveChildren(tree, hItem, hNew);
    tree.DeleteItem(hItem);
    return hNew;
}

void CVTreeCtrlEx::MoveChildItems(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent)
{
    // If hItem were its own target, each child would be appended to the list it was just taken
    // from, and MoveChildren would never finish.
    if (IsInSubtree(tree, hNewParent, hItem))
        return;
    MoveChildren(tree, hItem, hNewParent);
}

// The item becomes the last child of hNewParent, or the last top-level item when that is null. The
// answer comes from deleting the original; the new handle is not passed back.
BOOL CVTreeCtrlEx::MoveItemUnder(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent)
{
    if (IsInSubtree(tree, hNewParent, hItem))
        return FALSE;
    wchar_t szText[kCopyTextLength];
    HTREEITEM hNew = CopyItemUnder(tree, hItem, hNewParent, szText, kCopyTextLength);
    if (hNew) {
        CarryColor(tree, hItem, hNew);
        MoveChildren(tree, hItem, hNew);
    }
    return tree.DeleteItem(hItem);
}
