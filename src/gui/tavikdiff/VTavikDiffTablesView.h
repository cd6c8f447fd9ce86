#pragma once

// One tables pane of the Tavik differences window: the Tavik tables of the left or the right
// server after a comparison, with an icon for identical tables. Opens a table's entries in a
// differences tab, deploys all differences from its server, and mirrors scrolling, clicks,
// sorting and columns with the other side's list. UI thread.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <map>

class CMenu;
class CCmdUI;
class CVRowTavikTableInfo;

class CVTavikDiffTablesView : public CResizableFormView
{
    DECLARE_DYNCREATE(CVTavikDiffTablesView)

public:
    CVTavikDiffTablesView();
    ~CVTavikDiffTablesView() override;

    // Replaces all rows by the tables of one server.
    void SetTables(const KezQZTavikDiff::TableMap& tables);
    void ClearRows();
    // Requests the details of the row with that table id in the mode; nothing without a row.
    void RequestDetailsOfTable(bool differencesOnly, const CUUID& tableId);

    // Set: the left server's list (the default).
    void SetLeftSide(bool left) { m_bLeft = left; }
    bool IsLeftSide() const { return m_bLeft; }
    CVListCtrl& GetList() { return m_list; }

    void OnInitialUpdate() override;

    // The tables view of the other side; looked up through the window at the first need.
    CVTavikDiffTablesView* GetPartner();
    // Pairs this view with another one directly (a view outside the window).
    void SetPartner(CVTavikDiffTablesView* partner);

    // Loads menu 954 and prepares the popup for the selected row: the popup, or null when
    // no menu applies (not exactly one selected row, no menu).
    CMenu* PrepareContextMenu(CMenu& menu);
    // Shows the table at index (-1: the selected row) in the mode; needs exactly one
    // selected row and the window.
    void ShowTable(bool differencesOnly, int index);
    CImageList& GetImageList() { return m_images; }

    // Makes menu 954 known; the differences view shares it.
    static bool EnsureContextMenu();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT nID);
    void OnUpdateCommandRange(CCmdUI* pCmdUI);
    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListVScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListHScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListBeforeSort(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListAfterSort(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    enum class EPartner
    {
        notLookedUp,
        absent,
        found,
    };

    void OnInitDialog();
    bool IsFromList(const NMHDR* pNMHDR) const;
    // The single selected row; null for none or several.
    CVRowTavikTableInfo* GetSelectedTable(int* index = nullptr) const;

    CVListCtrl m_list;
    CImageList m_images;
    bool m_bLeft = true;
    EPartner m_partnerState = EPartner::notLookedUp;
    CVTavikDiffTablesView* m_pPartner = nullptr;
    // The states of the popup being shown, kept for its update walk.
    std::map<UINT, bool> m_menuStates;
};
