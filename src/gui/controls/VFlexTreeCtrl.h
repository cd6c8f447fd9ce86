#pragma once

// A scrolling tree whose rows are small windows that host ordinary controls. Each row
// (CVFlexTreeItem) is a resizable frame with an optional "+"/"-" button that shows or
// hides its children; the events of its controls reach the tree as FTN_CONTROLCOMMAND.

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/ResizableFrame.h"
#include "gui/platform/ui/ScrollView.h"
#include "gui/platform/ui/ToolTipCtrl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVFlexTreeCtrl;
class CVFlexTreeItem;

// Sent to the tree's own window as WM_NOTIFY with a CFTNControlCommandInfo.
constexpr UINT FTN_CONTROLCOMMAND = static_cast<UINT>(-1250);
// Posted to the tree's parent as the high word of a WM_COMMAND whose low word is the
// tree's id and whose lParam is the tree's window, when the displayed height changed.
constexpr WORD FTN_SIZECHANGED = 0x87DA;

// Kinds of hosted controls; a derived tree may add its own above these.
enum EFTNControlKind : UINT
{
    FTN_KIND_STATIC = 0,
    FTN_KIND_EDIT = 1,
    FTN_KIND_BUTTON = 2,
    FTN_KIND_COMBOBOX = 3,
    FTN_KIND_COMBOBOXEX = 4,
    FTN_KIND_LINK = 5,
    FTN_KIND_IPADDRESS = 6,
};

// What a hosted control is made from. The rectangle is in the item's coordinates.
struct SFTNControlInfo
{
    UINT uiKind = FTN_KIND_STATIC;
    RECT rect{};
    std::wstring strText;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    ANCHOR anchorTopLeft = TOP_LEFT;
    ANCHOR anchorBottomRight = NOANCHOR;
    // 0 gives the next free number.
    UINT uiControlId = 0;
};

// The notification block of FTN_CONTROLCOMMAND: a notification header followed by what a
// hosted control sent. It lives only while it is being sent.
class CFTNControlCommandInfo
{
public:
    class CIdentityBase
    {
    public:
        virtual ~CIdentityBase() = default;
    };
    class CIdentity : public CIdentityBase
    {
    };

    CFTNControlCommandInfo(HWND hwndTree, UINT_PTR idTree, UINT uiControlCode, UINT uiControlId, CWnd* pControlWnd,
                           CVFlexTreeItem* pItem, NMHDR* pControlHeader);
    CFTNControlCommandInfo(const CFTNControlCommandInfo& other);
    CFTNControlCommandInfo& operator=(const CFTNControlCommandInfo& other);
    ~CFTNControlCommandInfo();

    // Over every field but the identity.
    bool operator==(const CFTNControlCommandInfo& other) const;

    // The block a notification header heads, or null when the header is not one of a
    // live block. Only the address is compared before anything beyond the header is read,
    // so any notification may be asked about.
    static const CFTNControlCommandInfo* FromNotify(const NMHDR* pHeader);

    NMHDR hdr;
    UINT uiControlCode = 0;
    UINT uiControlId = 0;
    CWnd* pControlWnd = nullptr;
    CVFlexTreeItem* pItem = nullptr;
    NMHDR* pControlHeader = nullptr;
    const CIdentityBase* GetIdentity() const { return m_identity.get(); }

private:
    std::unique_ptr<CIdentityBase> m_identity;
};

// One row of the tree. Items are made by CVFlexTreeCtrl::InsertItem and destroyed by its
// DeleteItem; the object deletes itself with its window.
class CVFlexTreeItem : public CResizableFrame
{
public:
    CVFlexTreeItem(CVFlexTreeItem* pParent, CVFlexTreeCtrl* pOwner, std::int64_t nHeight, bool bExpanded);
    ~CVFlexTreeItem() override;

    CVFlexTreeItem* GetParentItem() const { return m_pParent; }
    CVFlexTreeCtrl* GetOwner() const { return m_pOwner; }
    std::int64_t GetHeight() const { return m_nHeight; }
    bool IsExpanded() const { return m_bExpanded; }
    // Real children only; the placeholder of an expandable item counts as none.
    const std::vector<CVFlexTreeItem*>& GetChildren() const { return m_children; }
    bool IsExpandable() const { return m_bPlaceholder || !m_children.empty(); }
    CButton* GetExpandButton() const { return m_pExpandButton; }
    const std::vector<CWnd*>& GetControls() const { return m_controls; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    friend class CVFlexTreeCtrl;

    void DeleteHosted();

    CVFlexTreeItem* m_pParent;
    CVFlexTreeCtrl* m_pOwner;
    std::vector<CVFlexTreeItem*> m_children;
    // The item was made expandable and has no real child yet.
    bool m_bPlaceholder = false;
    std::int64_t m_nHeight;
    // The row's top in the tree's content, scrolling aside; hidden rows have the top the
    // next displayed row would take.
    std::int64_t m_nTop = 0;
    bool m_bExpanded;
    CButton* m_pExpandButton = nullptr;
    std::vector<CWnd*> m_controls;
    // Set while the object must outlive its window (creation, destruction).
    bool m_bKeepObject = false;
};

// The tree. Items are handled by pointer; a null item means none, and as the parent of a
// new item the root. The tree object belongs to its owner, who deletes it.
class CVFlexTreeCtrl : public CScrollView
{
public:
    CVFlexTreeCtrl();
    ~CVFlexTreeCtrl() override;

    using CScrollView::Create;
    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID, bool bVerticalScrolling);
    // Mouse messages go by the tool tip first.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Null when the item window cannot be made.
    CVFlexTreeItem* InsertItem(CVFlexTreeItem* pParent, bool bExpandable, bool bExpanded, std::uint64_t nData,
                               std::int64_t nHeight);
    CWnd* AddItemControl(CVFlexTreeItem* pItem, const SFTNControlInfo& info);
    // The root removes everything below it; null does nothing.
    void DeleteItem(CVFlexTreeItem* pItem);
    void DeleteAllItems();
    bool SetItemData(CVFlexTreeItem* pItem, std::uint64_t nData);
    std::uint64_t GetItemData(CVFlexTreeItem* pItem) const;
    // True when the state changed.
    bool ExpandItem(CVFlexTreeItem* pItem, bool bExpand);
    void EnableItem(CVFlexTreeItem* pItem, bool bEnable);
    void SetBkColor(COLORREF color, bool bRedraw = true);
    COLORREF GetBkColor() const { return m_background.GetColor(); }

    CVFlexTreeItem* GetRootItem() const { return m_pRoot.get(); }
    // Null for the root's children and for the null item.
    CVFlexTreeItem* GetParentItem(CVFlexTreeItem* pItem) const;
    CVFlexTreeItem* GetChildItem(CVFlexTreeItem* pItem, std::size_t nPosition) const;
    CVFlexTreeItem* GetFirstChildItem(CVFlexTreeItem* pItem) const { return GetChildItem(pItem, 0); }
    CVFlexTreeItem* GetNextSiblingItem(CVFlexTreeItem* pItem) const;
    CVFlexTreeItem* GetPrevSiblingItem(CVFlexTreeItem* pItem) const;
    bool GetChildItems(CVFlexTreeItem* pItem, std::vector<CVFlexTreeItem*>& items,
                       CVFlexTreeItem* pSkip = nullptr) const;
    bool GetSiblingItems(CVFlexTreeItem* pItem, std::vector<CVFlexTreeItem*>& items,
                         CVFlexTreeItem* pSkip = nullptr) const;
    bool ItemHasChildren(CVFlexTreeItem* pItem) const;
    bool ItemHasButton(CVFlexTreeItem* pItem) const;
    bool IsItemExpanded(CVFlexTreeItem* pItem) const;
    // 1 for a top-level item, 0 for the null item.
    int GetItemLevel(CVFlexTreeItem* pItem) const;
    bool GetItemClientRect(CVFlexTreeItem* pItem, LPRECT lpRect) const;
    CWnd* GetItemControl(CVFlexTreeItem* pItem, UINT nID) const;
    CWnd* GetItemControlFromHandle(CVFlexTreeItem* pItem, HWND hWnd) const;
    // Everything below the root as displayed.
    std::int64_t GetTotalHeight() const;
    // The latest displayed-height change of an expand, collapse or removal.
    std::int32_t GetLastHeightChange() const { return m_nLastHeightChange; }
    std::uint32_t GetItemCount() const { return m_nItemCount; }
    // The passes that placed every row; an insertion places only what it moves.
    std::uint32_t GetLayoutPassCount() const { return m_nLayoutPasses; }
    CToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }

    // Off while rows are added that should get no expand button.
    bool m_bShowExpandButtons = true;

    // Hooks: before an item changes its state, and before a row goes.
    virtual void OnItemExpanding(CVFlexTreeItem* pItem, bool bExpand) {}
    virtual void OnItemDeleting(CVFlexTreeItem* pItem) {}
    // The colour messages of hosted controls; the tree answers with its background.
    virtual CBrush* OnItemCtlColor(UINT message, CDC* pDC, CWnd* pControl);

    // The pixels between levels, and the room the expand button takes.
    static constexpr int kIndent = 18;

protected:
    // Makes the control of the info's kind inside the item window; null for an unknown
    // kind or when the window cannot be made.
    virtual CWnd* CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info);
    virtual BOOL CreateToolTip();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);
    LRESULT HandleVScroll(WPARAM wParam, LPARAM lParam);
    // The font hosted controls and expand buttons get when they are made.
    LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT HandleGetFont(WPARAM wParam, LPARAM lParam);
    // A click never activates the tree.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void PostNcDestroy() override {}
    BOOL EraseViewBackground(CDC* pDC, const CRect& rect) override;
    BOOL OnViewWheel(UINT nFlags, short zDelta, CPoint pt) override;

    DECLARE_MESSAGE_MAP()

private:
    friend class CVFlexTreeItem;

    // The item's displayed subtree height as if it were expanded.
    static std::int64_t ExpandedSubtreeHeight(const CVFlexTreeItem& item);
    static bool IsDisplayed(const CVFlexTreeItem& item);
    // The last row of the item's subtree in display order; null for the root without rows.
    CVFlexTreeItem* LastRowOf(CVFlexTreeItem& item) const;
    // Places every row for the display model: pre-order, stacked without gaps, indented
    // per level, hidden under collapsed items; z-order in display order.
    void ArrangeItems();
    // Moves the rows after the item in display order (shown or hidden) by delta.
    void MoveRowsAfter(CVFlexTreeItem& item, std::int64_t delta);
    // The scroll range for the displayed height (or the window without scrolling); whether
    // the rows' width changed with it, a scroll bar having come or gone.
    bool SetScrollRange(std::int64_t displayedHeight);
    // The scroll range, then every row placed for it.
    void UpdateScrollRange();
    void DestroyItem(CVFlexTreeItem* pItem, bool bNotify);
    void PostSizeChanged();
    void ApplyBackground(CWnd& wnd) const;
    bool IsInTree(const CVFlexTreeItem* pItem) const;

    std::unique_ptr<CVFlexTreeItem> m_pRoot;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    CFont* m_pFont = nullptr;
    CBrush m_background;
    std::uint32_t m_nItemCount = 0;
    std::uint32_t m_nLayoutPasses = 0;
    int m_nLastWidth = 0;
    bool m_bVerticalScrolling = false;
    std::int32_t m_nLastHeightChange = 0;
    bool m_bDestroying = false;
    std::map<CVFlexTreeItem*, std::uint64_t> m_itemToData;
    std::map<std::uint64_t, CVFlexTreeItem*> m_dataToItem;
};
