#pragma once

#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <list>
#include <map>

// The console's tree: one look for every tree, applied once per control from a set of
// process-wide defaults (UI thread only, not locked). A default changed later affects
// only trees created afterwards.
class CVTreeCtrl : public CTreeCtrl
{
public:
    CVTreeCtrl();
    ~CVTreeCtrl() override = default;

    // Once per process; later calls do nothing.
    static void InitExplorerStyleDefaults();
    // Forgets the defaults, so the next use reads the system again.
    static void ResetExplorerStyleDefaults();
    // Each answers whether the value changed and reports the previous one. The three that
    // need a modern system (major version 6 or later) refuse to switch on without one.
    static bool SetDefaultExplorerLook(bool bNew, bool* pbPrevious = nullptr);
    static bool SetDefaultAutoHScroll(bool bNew, bool* pbPrevious = nullptr);
    static bool SetDefaultDoubleBuffer(bool bNew, bool* pbPrevious = nullptr);
    static bool SetDefaultFadeExpandos(bool bNew, bool* pbPrevious = nullptr);
    static bool SetDefaultHScrollBar(bool bNew, bool* pbPrevious = nullptr);
    static bool SetDefaultNoLines(bool bNew, bool* pbPrevious = nullptr);

    // Applies the look at most once per control.
    virtual void InitOnceOnCreate();

    // Per control; each answers whether anything changed.
    bool EnableHScroll(bool bEnable, bool* pbPrevious = nullptr);
    bool EnableAutoHScroll(bool bEnable, bool* pbPrevious = nullptr);
    bool EnableDoubleBuffer(bool bEnable, bool* pbPrevious = nullptr);
    bool EnableFadeExpandos(bool bEnable, bool* pbPrevious = nullptr);
    bool EnableLines(bool bEnable, bool* pbPrevious = nullptr);
    bool EnableExplorerTheme(bool bEnable, bool* pbPrevious = nullptr);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    static bool IsModernSystem();
    bool EnableExtendedStyle(DWORD dwStyle, bool bEnable, bool* pbPrevious);

    bool m_bInitOnceOnCreate = false;
};

// The colour and font of one item; 0xFFFFFFFF and an empty face name mean none.
struct SItemFontAndColor
{
    DWORD dwTextColor = 0xFFFFFFFF;
    LOGFONTW lfFont;
};

// A tree with a text colour and a font per item, and the helpers that work on any tree.
class CVTreeCtrlEx : public CVTreeCtrl
{
public:
    static constexpr DWORD kNoColor = 0xFFFFFFFF;
    // The text buffer the copy helpers read items through.
    static constexpr int kCopyTextLength = 260;

    CVTreeCtrlEx() = default;
    ~CVTreeCtrlEx() override = default;

    DWORD GetItemColor(const HTREEITEM& hItem) const;
    void SetItemColor(const HTREEITEM& hItem, DWORD dwColor);
    bool GetItemFont(const HTREEITEM& hItem, LOGFONTW* pFont) const;
    void SetItemFont(const HTREEITEM& hItem, const LOGFONTW& font);
    bool IsItemBold(const HTREEITEM& hItem) const;
    void SetItemBold(const HTREEITEM& hItem, bool bBold);
    bool HasItemEntry(const HTREEITEM& hItem) const { return m_mapItemFontAndColor.count(hItem) != 0; }

    // The next item of a pre-order walk below root (TVI_ROOT for the whole tree), also
    // stored in hCurrent (null starts the walk); null at the end. Without bDescend only
    // root's direct children.
    static HTREEITEM GetNextItemInSubtree(const CTreeCtrl& tree, HTREEITEM hRoot, HTREEITEM& hCurrent, bool bDescend);
    static void CountSubtreeItems(const CTreeCtrl& tree, HTREEITEM hRoot, UINT* pnCount, UINT* pnChecked);
    static bool HasCheckedChild(const CTreeCtrl& tree, HTREEITEM hRoot);
    static void SetCheckSubtree(CTreeCtrl& tree, HTREEITEM hRoot, bool bCheck, bool bDescend);
    static void ExpandSubtree(CTreeCtrl& tree, HTREEITEM hRoot, bool bExpand, bool bDescend);
    static BOOL SetItemHasChildren(CTreeCtrl& tree, HTREEITEM hItem, bool bHasChildren);
    static UINT DeleteChildItems(CTreeCtrl& tree, HTREEITEM hItem, bool bRedrawAfter, bool bSuspendRedraw);
    static UINT DeleteItems(CTreeCtrl& tree, std::list<HTREEITEM>& items, bool bRedrawAfter, bool bSuspendRedraw);
    static HTREEITEM CopyItemAfter(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hInsertAfter, LPWSTR pszBuffer,
                                   int nBufferLength);
    static HTREEITEM CopyItemUnder(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent, LPWSTR pszBuffer,
                                   int nBufferLength);
    static HTREEITEM MoveItem(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hInsertAfter);
    static void MoveChildItems(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent);
    static BOOL MoveItemUnder(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hNewParent);
    // The moves refuse a place inside the moved item's own subtree (null, FALSE, nothing).

protected:
    // TVN_DELETEITEM drops the item's entry and goes on to the parent.
    BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult) override;

private:
    static HTREEITEM CopyItem(CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hParent, HTREEITEM hInsertAfter,
                              LPWSTR pszBuffer, int nBufferLength);
    static bool IsInSubtree(const CTreeCtrl& tree, HTREEITEM hItem, HTREEITEM hRoot);
    static void CarryColor(CTreeCtrl& tree, HTREEITEM hFrom, HTREEITEM hTo);
    // Moves the children of hFrom under hTo, each with its subtree and colour.
    static void MoveChildren(CTreeCtrl& tree, HTREEITEM hFrom, HTREEITEM hTo);

    std::map<HTREEITEM, SItemFontAndColor> m_mapItemFontAndColor;
};
