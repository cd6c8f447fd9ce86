#pragma once

#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <QPointer>
// The resizable kit keeps its grip in a guarded pointer.
#include <QSizeGrip>

#include <memory>
#include <vector>

class QLabel;
class QSplitter;

namespace TreePropSheet {

// A property sheet whose pages are chosen in a tree instead of tabs (in tree view mode;
// otherwise it is the plain sheet). The tree is built from the page captions read as
// paths separated by "::" ("General::Login::Login profiles"); a path part without a page
// of its own is a node without a page. The caption's last part is shown above the page.
//
// Registered messages: "WMU_TPS_ENABLEPAGE" (wParam the page, lParam non-zero to enable)
// and "WMU_TPS_ENABLETREEITEM" (wParam the tree item, lParam as before) grey an item out
// or back; a disabled item cannot be chosen. Both answer TRUE when the page or item exists.
class CTreePropSheetEx : public CResizableSheet
{
public:
    static const UINT WMU_TPS_ENABLEPAGE;
    static const UINT WMU_TPS_ENABLETREEITEM;

    CTreePropSheetEx();
    explicit CTreePropSheetEx(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CTreePropSheetEx() override;

    // Before the window exists.
    void SetTreeViewMode(BOOL bTreeViewMode = TRUE, BOOL bPageCaption = FALSE, BOOL bTreeImages = FALSE);
    BOOL IsTreeViewMode() const { return m_bTreeViewMode; }
    BOOL HasPageCaption() const { return m_bPageCaption; }
    BOOL HasTreeImages() const { return m_bTreeImages; }
    void SetIsResizable(bool bResizable) { m_bResizable = bResizable; }
    bool IsResizable() const { return m_bResizable; }
    void SetTreeWidth(int nWidth) { m_nTreeWidth = nWidth; }
    int GetTreeWidth() const { return m_nTreeWidth; }
    void SetSplitterMovable(bool bMovable) { m_bSplitterMovable = bMovable; }
    bool IsSplitterMovable() const { return m_bSplitterMovable; }
    void SetAutoExpandTree(bool bExpand) { m_bAutoExpandTree = bExpand; }
    bool IsAutoExpandTree() const { return m_bAutoExpandTree; }
    // Choosing a node without a page in the tree goes on to the next item with a page in
    // the same direction.
    void SetSkipEmptyPages(bool bSkip) { m_bSkipEmptyPages = bSkip; }
    bool IsSkipEmptyPages() const { return m_bSkipEmptyPages; }
    void SetTreeHasRootLines(bool bRootLines) { m_bRootLines = bRootLines; }
    bool HasTreeRootLines() const { return m_bRootLines; }

    // The page tree; null before the window exists or outside tree view mode.
    CTreeCtrl* GetPageTreeControl() const { return m_pTree.get(); }
    HTREEITEM GetPageTreeItem(int nPage) const;
    // -1 for a node without a page.
    int GetTreeItemPage(HTREEITEM hItem) const;
    BOOL IsPageEnabled(int nPage) const;
    // The text shown above the page.
    std::wstring GetPageCaptionText() const;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT kPageTreeId = 0x7EEE;

protected:
    // The tree object of the page tree; the sheet owns it.
    virtual CTreeCtrl* CreatePageTreeObject();

private:
    void BuildTree();
    // Widens the tree and the sheet with it so that every page caption shows whole.
    void FitTreeToCaptions();
    HTREEITEM FindOrAddNode(HTREEITEM hParent, const std::wstring& text);
    void OnTreeSelChanged(HTREEITEM hOld, HTREEITEM hNew);
    void SyncTreeToActivePage();
    BOOL EnableTreeItem(HTREEITEM hItem, bool bEnable);

    std::unique_ptr<CTreeCtrl> m_pTree;
    std::vector<HTREEITEM> m_pageItems;
    std::vector<HTREEITEM> m_disabled;
    QPointer<QLabel> m_caption;
    QPointer<QSplitter> m_splitter;
    BOOL m_bTreeViewMode = FALSE;
    BOOL m_bPageCaption = FALSE;
    BOOL m_bTreeImages = FALSE;
    bool m_bResizable = false;
    int m_nTreeWidth = 150;
    bool m_bSplitterMovable = true;
    bool m_bAutoExpandTree = false;
    bool m_bSkipEmptyPages = false;
    bool m_bRootLines = true;
    bool m_bSyncing = false;
};

} // namespace TreePropSheet
