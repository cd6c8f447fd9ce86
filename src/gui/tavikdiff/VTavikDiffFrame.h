#pragma once

// The Tavik differences window "Tavik data differences" (managed window 721, at most one): the
// overview pane at the top, the two tables panes at the left and right, and the tabs of the
// compared tables' entries as the client view. The frame holds no comparison logic; it routes
// requests between its views. UI thread.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/PaneTemplates.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffTablesView.h"
#include "gui/tavikdiff/VTavikDiffView.h"

#include <string>
#include <vector>

struct STavikDiffResult;
class CVTavikDiffDifferencesFrame;

using CVTavikDiffTablesPane = CVDockablePaneSimple<CVFrameWnd<CVTavikDiffTablesView>>;
using CVTavikDiffOverviewPane = CVDockablePaneSimple<CVFrameWnd<CVTavikDiffOverviewView>>;

// Makes the left tables, right tables and overview panes, in this order, under their pane ids.
class CVTavikDiffDockablePanesManager : public CVDockablePanesManagerBase
{
public:
    ~CVTavikDiffDockablePanesManager() override;
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVTavikDiffFrame : public CVFrameWndEx<CVTavikDiffView, CVTavikDiffDockablePanesManager>, public IVWindowManaged
{
public:
    CVTavikDiffFrame();
    ~CVTavikDiffFrame() override;

    // Opens the window (with at least two logged-in servers) or brings the open one forward.
    // A null parent is the application's main window.
    static void Display(CWnd* pParent);
    // The window registered under 721; null (reported when asked) when there is none.
    static CVTavikDiffFrame* GetFrame(bool report);

    CVTavikDiffOverviewPane* GetOverviewPane();
    CVTavikDiffTablesPane* GetTablesPane(bool left);
    CVTavikDiffOverviewView* GetOverviewView();
    CVTavikDiffTablesView* GetTablesView(bool left);
    CVTavikDiffView* GetDiffView();

    // The overview view's database-locked and operation-running states; false without it.
    bool IsLocked();
    bool IsBusy();

    // Routing between the views.
    void ClearTables();
    void CloseAllDifferences();
    void FillTables(const KezQZTavikDiff::TableMap& left, const KezQZTavikDiff::TableMap& right);
    // Shows the details of a finished details request in a differences tab.
    void ShowTableDetails(const STavikDiffResult& result);
    // Activates the current tab of the table and mode, or asks the overview view to fetch them.
    void RequestTableDetails(const CUUID& tableId, const std::wstring& tableName, bool differencesOnly);
    // The outdated tabs of the table (every one for the null UUID) requested again.
    void RefreshOutdated(const CUUID& tableId);

    // The columns of both lists of a differences frame, and one side's rows.
    static void SetupDifferenceColumns(CVTavikDiffDifferencesFrame& frame, const std::vector<CVDBColumnInfo>& columns,
                                       bool left);
    static void FillDifferenceRows(CVTavikDiffDifferencesFrame& frame, const KezQZTavikDiff::CDBTableDetails& details,
                                   bool left);

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    bool CanCloseOnExit() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnClose();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    DECLARE_MESSAGE_MAP()
};
