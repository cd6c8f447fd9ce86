#pragma once

// One tables pane of the Tavik differences window: the Tavik tables of the left or the right
// server after a comparison, with an icon for identical tables. Opens a table's entries in a
// differences tab, deploys all differences from its server, and mirrors scrolling, clicks,
// sorting and columns with the other side's list. UI thread.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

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

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DECLARE_MESSAGE_MAP()

private:
    CVListCtrl m_list;
    bool m_bLeft = true;
};
