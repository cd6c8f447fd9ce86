#pragma once

// One side of a differences tab: the entries of one table on the left or the right server,
// missing rows and differing cells coloured, mirrored with the other side's list. UI thread.

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <map>

class CCmdUI;
class CMenu;
class CVTavikDiffDifferencesFrame;
class CVTavikDiffFrame;
class CVTavikDiffView;

class CVTavikDiffDifferencesView : public CResizableFormView
{
    DECLARE_DYNCREATE(CVTavikDiffDifferencesView)

public:
    CVTavikDiffDifferencesView();
    ~CVTavikDiffDifferencesView() override;

    bool IsLeftSide() const { return m_bLeft; }
    CVListCtrl& GetList() { return m_list; }
    CVTavikDiffDifferencesFrame* GetDifferencesFrame() const { return m_pFrame; }
    // The client view (the differences frame's parent) and the window (its parent, when it
    // is a Tavik differences window); null without them.
    CVTavikDiffView* GetDiffView() const;
    CVTavikDiffFrame* GetDiffFrame() const;

    void OnInitialUpdate() override;

    // Loads menu 954 and prepares the popup of this tab; null when no menu applies.
    CMenu* PrepareContextMenu(CMenu& menu);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRefresh();
    void OnCommandRefreshAllOutdated();
    void OnCommandDeployTable();
    void OnCommandDeployAll();
    void OnUpdateCommand(CCmdUI* pCmdUI);
    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListVScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListHScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListBeforeSort(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListAfterSort(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void OnInitDialog();
    bool IsFromList(const NMHDR* pNMHDR) const;
    CVTavikDiffDifferencesView* GetPartner() const;

    // The states of the popup being shown, kept for its update walk.
    std::map<UINT, bool> m_menuStates;
    CVListCtrl m_list;
    CVTavikDiffDifferencesFrame* m_pFrame = nullptr;
    bool m_bLeft = true;
};
