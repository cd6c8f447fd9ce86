#pragma once

#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/TreeCtrlModel.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>
#include <QTreeView>
#include <QVariant>

#include <memory>
#include <set>
#include <string>

class CImageList;

namespace kez::ui {
class TreeCtrlBridge;
} // namespace kez::ui

// A tree control over a view of its own model. Items are HTREEITEM handles of the
// control's nodes; TVI_ROOT stands for the invisible root. The owner hears of changes
// through WM_NOTIFY with the control's id: TVN_ITEMEXPANDING before an item opens or
// closes (a non-zero answer vetoes it, for the user's clicks and keys as for Expand),
// TVN_ITEMEXPANDED after, TVN_SELCHANGING (non-zero refuses) and TVN_SELCHANGED,
// TVN_DELETEITEM for every item that goes (children first), TVN_BEGINLABELEDIT (non-zero
// refuses the edit), TVN_ENDLABELEDIT (non-zero keeps the new text) and NM_DBLCLK on a
// double click of an item's label or icon (non-zero keeps it from opening or closing). A notification
// goes first to OnReflectedNotify, the control's own handler; when that does not handle
// it, the parent gets it. Client coordinates are the view's viewport.
class CTreeCtrl : public CWnd
{
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    static constexpr int kTextMax = 260;

    HTREEITEM InsertItem(const TVINSERTSTRUCTW* pInsert);
    HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Removes the item with its subtree; TVI_ROOT removes everything.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }

    // Orders the direct children of pSort->hParent (TVI_ROOT: the top level) by the
    // comparison, keeping the order of equal ones; the items keep their handles.
    BOOL SortChildrenCB(LPTVSORTCB pSort);
    UINT GetCount() const;
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;

    // Reads the fields pItem->mask names; text is copied truncated to cchTextMax - 1.
    BOOL GetItem(TVITEMW* pItem) const;
    BOOL SetItem(const TVITEMW* pItem);
    std::wstring GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // The check box is state image 2 (checked) or 1 (clear); an owner's state image 3 shows
    // as partly checked, and a user's toggle moves it on to clear.
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
    // Text colour (CLR_NONE: the palette's) and font (null or an empty face name: the
    // control's) of one item.
    BOOL SetItemTextColor(HTREEITEM hItem, COLORREF cr);
    BOOL SetItemFont(HTREEITEM hItem, const LOGFONTW* pFont);

    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE; FALSE when vetoed or nothing changed.
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    // Makes the item the selection (null clears it), opening its ancestors.
    BOOL SelectItem(HTREEITEM hItem);
    // The drop highlight is painted as a selection; null clears it.
    BOOL SelectDropTarget(HTREEITEM hItem);
    BOOL SetInsertMark(HTREEITEM hItem, BOOL fAfter = TRUE);
    HTREEITEM GetInsertMark() const { return m_insertMark; }
    BOOL EnsureVisible(HTREEITEM hItem);
    // Scrolls so that the item is the first visible one.
    BOOL SelectSetFirstVisible(HTREEITEM hItem);

    // Starts editing the label (TVN_BEGINLABELEDIT first); ends it with the text kept or
    // dropped.
    BOOL EditLabel(HTREEITEM hItem);
    BOOL EndEditLabelNow(BOOL fCancelWithoutSave);
    BOOL IsEditing() const { return m_editing != nullptr; }

    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
    // The row (bTextOnly false) or the text's place (true), in client coordinates; FALSE
    // for an item that is not displayed.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    // Rows of one height: the rows that fit the client height wholly.
    UINT GetVisibleCount() const;
    // The area the items are shown in (the view's viewport), origin 0,0.
    void GetClientRect(LPRECT lpRect) const;
    int GetItemHeight() const;

    // The control does not own the image list; answers the one set before.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    // The item's image and text in a new list of one image, owned by the caller.
    CImageList* CreateDragImage(HTREEITEM hItem);

    // The control's styles: the window's with the TVS_ bits, changed after creation.
    DWORD GetStyle() const { return m_treeStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    // Sets the bits of dwExMask to those of dwExStyle (a zero mask means all); answers the
    // styles before.
    DWORD SetExtendedStyle(DWORD dwExMask, DWORD dwExStyle);
    // The window theme's name is kept; an empty name means none.
    BOOL SetWindowTheme(LPCWSTR pszSubAppName);
    const std::wstring& GetWindowTheme() const { return m_theme; }
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL IsRedrawOn() const { return m_redraw; }
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();

    // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM of one row each.
    void ScrollLines(int nCode);
    // The view's first row: the index among the displayed rows.
    int GetScrollRow() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The view, for the layer and tests.
    QTreeView* GetView() const { return m_view.data(); }
    // The node behind a handle, null for one that is not an item of this control.
    kez::ui::TreeNode* NodeOf(HTREEITEM hItem) const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    // The control's own handling of its notifications; TRUE stops them there.
    virtual BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT SendNotify(NMHDR& hdr);

private:
    friend class kez::ui::TreeCtrlModel;
    friend class kez::ui::TreeCtrlBridge;

    static HTREEITEM HandleOf(const kez::ui::TreeNode* node);
    kez::ui::TreeNode* ParentOf(HTREEITEM hParent) const;
    void FillItem(const kez::ui::TreeNode* node, TVITEMW& item, UINT mask) const;
    void NotifyDeletion(kez::ui::TreeNode* node);
    void Forget(kez::ui::TreeNode* node);
    bool Displayed(const kez::ui::TreeNode* node) const;
    BOOL DoExpand(kez::ui::TreeNode* node, bool expand, UINT action);
    bool ChangeSelection(kez::ui::TreeNode* node, UINT action);
    void ApplyStyle();
    // The label edit's end: text null when dropped.
    void FinishEdit(kez::ui::TreeNode* node, const std::wstring* text);
    bool BeginEdit(kez::ui::TreeNode* node);
    void Detach();
    QVariant NodeData(const kez::ui::TreeNode* node, int role) const;
    bool SetNodeData(kez::ui::TreeNode* node, const QVariant& value, int role);

    std::unique_ptr<kez::ui::TreeNode> m_root;
    std::set<const kez::ui::TreeNode*> m_live;
    QPointer<QTreeView> m_view;
    // Both belong to the view, which may go first.
    QPointer<kez::ui::TreeCtrlModel> m_model;
    QPointer<QObject> m_bridgeObject;
    kez::ui::TreeCtrlBridge* m_bridge = nullptr;
    CImageList* m_images = nullptr;
    CImageList* m_stateImages = nullptr;
    kez::ui::TreeNode* m_selected = nullptr;
    kez::ui::TreeNode* m_dropHilite = nullptr;
    kez::ui::TreeNode* m_editing = nullptr;
    HTREEITEM m_insertMark = nullptr;
    DWORD m_treeStyle = 0;
    DWORD m_extendedStyle = 0;
    std::wstring m_theme;
    BOOL m_redraw = TRUE;
    bool m_syncing = false;
};
