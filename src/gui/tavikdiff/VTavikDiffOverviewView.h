#pragma once

// The overview pane of the Tavik differences window: the two server lists, lock and unlock,
// the comparison and the deploys, progress and the per-server overview of five element
// categories; it follows the two servers after a comparison and counts the modifications made
// since. All executor work runs on connections of the view's own, one per compared server.
// UI thread, except the receivers' callbacks, which only post to the view.
//
// The members are in three groups: the view, its server lists and grid and the server events
// (VTavikDiffOverviewView.cpp); the operations: connections, lock, compare, deploy, progress,
// completion, cancel, closing (VTavikDiffOverviewOperations.cpp); the modification tracking
// (VTavikDiffModifications.cpp).

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "base/servers/ConnectionLostDistributor.h"
#include "base/servers/KezDbServerServerChangedDistributor.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/XPStyleTextProgressCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/TavikDiffIcon.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CKezDbServer;
class CKezDbServerBase;
class CVTavikDiffThread;
class CVTavikDiffFrame;
class CExecuteException;
struct STavikDiffResult;
struct SProgressWindowHandle;

class CVTavikDiffOverviewView : public CResizableFormView,
                                public CKezDbServerListForCbServer,
                                public CConnectionLostReceiver,
                                public CKezDbServerServerChangedReceiver
{
    DECLARE_DYNCREATE(CVTavikDiffOverviewView)

public:
    enum EControlId : UINT
    {
        kIdCbServerLeft = 5001,
        kIdCbServerRight = 5002,
        kIdStModifications = 5032,
        kIdEdLockedSince = 5033,
        kIdStModificationTime = 5034,
        kIdPbLock = 5071,
        kIdPbCompare = 5072,
        kIdPbDeployRight = 5073,
        kIdPbDeployLeft = 5074,
        kIdStStatus = 5075,
        kIdProgress = 5076,
        kIdIconLeft0 = 5012, // + row, rows 0 to 4
        kIdDifferencesLeft0 = 5017,
        kIdCountLeft0 = 5022,
        kIdDateLeft0 = 5027,
        kIdIconRight0 = 5046,
        kIdDifferencesRight0 = 5051,
        kIdCountRight0 = 5056,
        kIdDateRight0 = 5061,
        kIdHeaderLeft0 = 5003, // "Differences", "Count", "Date", "Content", then the row labels
        kIdHeaderRight0 = 5037,
    };
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr std::uint32_t kTimerMs = 1000;
    static constexpr int kRows = 5;

    // The result state.
    static constexpr std::int32_t eResultNone = 0;
    static constexpr std::int32_t eResultDiff = 2;
    static constexpr std::int32_t eResultDeployed = 3;

    // The DB-engine receiver of the view: row events of the watched tables of the two servers.
    class CUpdateReceiver : public IVUpdateInDBEngineReceiverWin
    {
    public:
        CUpdateReceiver(CVTavikDiffOverviewView& view, HWND& ownerWindow);
        bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
        // The filter (on the distributor's thread, and again on the UI thread).
        bool IsWanted(std::uint16_t serverId, const SUpdateInDBEngine& item) const;

    private:
        CVTavikDiffOverviewView& m_view;
    };

    // One row of the overview grid.
    struct SGridRow
    {
        CIcon icon;
        CColorCtrl<CEdit> differences;
        CColorCtrl<CEdit> count;
        CColorCtrl<CEdit> date;
    };

    CVTavikDiffOverviewView();
    ~CVTavikDiffOverviewView() override;

    // ---- The view (VTavikDiffOverviewView.cpp) ----

    void OnInitialUpdate() override;
    // Select a server's entry and handle it as the user's choice; false when the id is not in
    // the list or is selected there already.
    bool SelectLeftServer(std::uint16_t serverId);
    bool SelectRightServer(std::uint16_t serverId);
    void OnSelChangeLeftServer();
    void OnSelChangeRightServer();
    void ResetResults();
    void ResetWatchedTables();
    void ShowOverview(const KezQZTavikDiff::OverviewMap& left, const KezQZTavikDiff::OverviewMap& right);
    void SetOverviewRow(bool left, int row, const KezQZTavikDiff::STavikOverview* overview, bool different);
    void RemoveServerFromLists(std::uint16_t serverId);
    bool CanLockDatabase();
    bool CanDeploy(bool fromLeft);
    // Enables and labels the controls from the state.
    void UpdateCommandState();

    bool IsDatabaseLocked() const { return m_bDatabaseLocked; }
    bool IsOperationRunning() const { return m_bOperationRunning; }
    bool IsCancellable() const { return m_bCancellable; }
    bool DoDifferencesExist() const { return m_bDifferencesExist; }
    bool AreDifferencesKnown() const { return m_bDifferencesKnown; }
    bool IsImportRunning() const { return m_bImportRunning; }
    std::int32_t GetResultState() const { return m_iResultState; }
    std::uint16_t GetLeftServerId() const { return m_uiLeftServerId; }
    std::uint16_t GetRightServerId() const { return m_uiRightServerId; }
    // UI thread; the receiver's filter reads the set under its lock.
    const std::set<CUUID>& GetWatchedTables() const { return m_watchedTables; }
    // The import-state table is always added.
    void SetWatchedTables(const std::set<CUUID>& tables);
    bool IsTableWatched(const CUUID& table) const;
    std::uint32_t GetModificationCount() const { return m_uiModificationCount; }
    const std::wstring& GetModificationText() const { return m_strModification; }
    const std::wstring& GetModificationTimeText() const { return m_strModificationTime; }
    CCbServer& GetCbServerLeft() { return m_cbLeft; }
    CCbServer& GetCbServerRight() { return m_cbRight; }
    CButton& GetPbLock() { return m_pbLock; }
    CButton& GetPbCompare() { return m_pbCompare; }
    CButton& GetPbDeployRight() { return m_pbDeployRight; }
    CButton& GetPbDeployLeft() { return m_pbDeployLeft; }
    CColorCtrl<CEdit>& GetEdLockedSince() { return m_edLockedSince; }
    CStatic& GetStStatus() { return m_stStatus; }
    CXPStyleTextProgressCtrl& GetProgress() { return m_progress; }
    CStatic& GetStModifications() { return m_stModifications; }
    CStatic& GetStModificationTime() { return m_stModificationTime; }
    // The background colour of the form once known (the first static colour request), else 0.
    COLORREF GetBackgroundColor() const;
    SGridRow& GetGridRow(bool left, int row) { return m_grid[(left ? 0 : kRows) + row]; }

    // ---- Operations (VTavikDiffOverviewOperations.cpp) ----

    void OnLockDatabase();
    void OnCheckDifferences();
    void OnDeployLeftToRight();
    void OnDeployRightToLeft();
    // Deploy all differences from the left server to the right one (true) or back.
    void DeployAllDifferences(bool fromLeft);
    bool StartTableDetails(const CUUID& tableId, const std::wstring& tableName, bool differencesOnly);
    // True when the requested state holds afterwards.
    bool LockDatabase(bool lock);
    bool ConnectServer(bool left);
    bool StartDifferences();
    void Deploy(CKezDbI* from, CKezDbI* to);
    void PrepareOperation();
    void AskCancelOperation();
    bool WaitForDiffThread(std::uint32_t seconds);
    void StopOperation(bool cancel);
    void ShowProgress(const std::wstring& text);
    void HideProgress();
    void UpdateProgress(const KezQZTavikDiff::CProgress& progress);
    void OnDiffResult(const STavikDiffResult& result);
    // Takes the error object (may be null) and deletes it.
    void ShowDiffError(CExecuteException* error);
    // The "LogDir" option's folder followed by "TavikDiff.log"; computed on first use unless
    // InitLogFilePath ran (at the initial update) before.
    const std::wstring& GetLogFilePath() const;
    void InitLogFilePath();
    CVTavikDiffThread* GetDiffThread() const { return m_pDiffThread.get(); }
    // The view's own connection of a server; null when none is open.
    CKezDbI* GetDedicatedConnection(std::uint16_t serverId) const;
    std::size_t GetDedicatedConnectionCount() const { return m_connections.size(); }

    LRESULT OnMsgThreadProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgThreadLog(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgThreadDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgThreadCancel(WPARAM wParam, LPARAM lParam);

    // ---- Modification tracking (VTavikDiffModifications.cpp) ----

    void RegisterServerReceivers(std::uint16_t serverId);
    void UnregisterServerReceivers(std::uint16_t serverId);
    // A modification counted for a table (null: no table, an import was seen).
    void OnTableModified(const CUUID& tableId);
    void UpdateModificationTexts();
    LRESULT OnRowChanged(WPARAM wParam, LPARAM lParam);
    // The RQL literal of a result field as the import-state probe compares it.
    static std::string FieldToRQLLiteral(const CVDBField& field);

    // ---- Server events (VTavikDiffOverviewView.cpp) ----

    void OnNotification(const SConnectionLostPara& para) override;
    void OnNotification(const SServerChangedPara& para) override;
    LRESULT OnMsgConnectionLost(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgServerChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgUpdateUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);

protected:
    // What the view asks of servers; tests answer for servers the engine cannot be (a main
    // server, a replication partner, a session without the administrator priority).
    virtual CKezDbI::EServerType GetServerTypeOf(CKezDbI& server);
    virtual bool IsDeployPartnerOf(CKezDbI& server, CKezDbI& other);
    virtual bool IsDeployReplicationServerOf(CKezDbI& server);
    virtual std::uint32_t GetSessionPriorityOf(CKezDbI& server);
    virtual int GetUserGroupOf(CKezDbI& server);
    // The rows of the import-state probe on the console's connection: their number, or -1.
    virtual int ReadImportStateRows(CKezDbI& server, const std::string& statement, CVDBResult& rows);
    // A new logged-in connection of the server for the view's own work; null with the reason
    // (CVExecuteSessions' results) in result.
    virtual CKezDbServerBase* CreateDedicatedConnection(CKezDbServer& server, std::uint32_t& result);

    bool CanAttachServer(std::uint16_t& serverId) override;
    bool OnPostAttachServer(CKezDbServer* server) override;
    bool OnPreDetachServer(CKezDbServer* server) override;
    void OnAfterChangingServer() override {}
    // A list that lost an entry follows the command state again.
    void OnPostRemoveServerFromCb(CKezDbServer* server) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

    // Helpers of the view.
    bool CreateControls();
    void AnchorControls();
    // Shows the two modification texts in their controls.
    void PushTexts();
    void HideStatus();
    // The diff window of the view: its own frame, else the registered one; null without.
    CVTavikDiffFrame* FindFrame() const;
    static CKezDbServer* ConnectedServer(std::uint16_t serverId);
    static std::uint16_t ServerIdOf(const CKezDbServerBase* server);
    std::uint16_t SelectedServerId(bool left);
    bool CanUsePair(std::uint16_t sourceId, std::uint16_t destinationId, CKezDbServer*& source,
                    CKezDbServer*& destination);
    static std::int64_t Now();

    DECLARE_MESSAGE_MAP()

protected:
    // ---- State of the view and its tracking ----
    CUpdateReceiver m_updateReceiver;
    std::set<CUUID> m_watchedTables;
    CCbServer m_cbLeft;
    CCbServer m_cbRight;
    CButton m_pbLock;
    CButton m_pbCompare;
    CButton m_pbDeployRight;
    CButton m_pbDeployLeft;
    CColorCtrl<CEdit> m_edLockedSince;
    CStatic m_stStatus;
    CXPStyleTextProgressCtrl m_progress;
    std::wstring m_strModification;
    std::wstring m_strModificationTime;
    HBRUSH m_hBackground = nullptr;
    std::array<SGridRow, 2 * kRows> m_grid;
    UINT_PTR m_uiTimer = 0;
    std::uint16_t m_uiLeftServerId = 0;
    std::uint16_t m_uiRightServerId = 0;
    std::uint16_t m_uiDetachingServerId = 0;
    std::int32_t m_iResultState = eResultNone;
    bool m_bOperationRunning = false;
    bool m_bCancellable = true;
    bool m_bImportRunning = false;
    bool m_bDatabaseLocked = false;
    bool m_bClosing = false;
    bool m_bDifferencesExist = false;
    bool m_bDifferencesKnown = false;
    std::int64_t m_tFirstModification = 0;
    std::int64_t m_tLastModification = 0;
    std::int64_t m_tLocked = 0;
    std::uint32_t m_uiModificationCount = 0;
    mutable std::mutex m_watchedLock;
    CStatic m_stModifications;
    CStatic m_stModificationTime;
    std::array<CStatic, 18> m_stHeaders;
    CBrush m_backgroundBrush;

    // ---- State of the operations ----
    std::int64_t m_tStepStart = 0;
    std::int64_t m_tEstimatedEnd = 0;
    std::int64_t m_tNextEstimation = 0;
    std::int64_t m_iCurrentStep = -1;
    mutable std::wstring m_strLogFile;
    // The shared progress window, opened on first use.
    SProgressWindowHandle* m_pProgressWindow = nullptr;
    std::wstring m_strCurrentOperation;
    std::map<std::uint16_t, std::unique_ptr<CKezDbServerBase>> m_connections;
    CKezDbI* m_pLeftConnection = nullptr;
    CKezDbI* m_pRightConnection = nullptr;
    CKezDbI* m_pLockedLeft = nullptr;
    CKezDbI* m_pLockedRight = nullptr;
    std::unique_ptr<CVTavikDiffThread> m_pDiffThread;
    bool m_bCancelRequested = false;
    std::int64_t m_tLastProgressBarUpdate = 0;
    // A deploy that waits for the comparison it started (then runs only while still locked).
    bool m_bDeployAfterCompare = false;
    CKezDbI* m_pDeployFrom = nullptr;
    CKezDbI* m_pDeployTo = nullptr;

private:
    // Whether the connection is one of the view's own (a detached server's went with it).
    bool OwnsConnection(const CKezDbI* connection) const;
    // The diff window; a failed check is reported without one.
    CVTavikDiffFrame* OwnFrame() const;
    // Asks again while the state cannot be read; false when the user gives up.
    bool IsLockedByOther(KezQZTavikDiff::CTavikDiffExecutor& executor, CKezDbI* connection, bool& locked);
    bool LockBoth(KezQZTavikDiff::CTavikDiffExecutor& executor);
    void RegisterSelectedReceivers();
    void UnregisterSelectedReceivers();
    bool StartThread(CKezDbI* first, CKezDbI* second, const CUUID* tableId, const std::wstring* tableName,
                     bool differencesOnly, bool deploy);
    void StartDeploy(CKezDbI* from, CKezDbI* to);
};
