#pragma once

// The modeless window in which one batch operation runs: a list with one entry per item,
// check boxes that steer reuse and closing, an action button that starts, stops and resumes
// the run, a status bar with counts and times, and a progress bar. Every open window is in
// one global list that Open searches for a window to reuse; the global action-log lock
// guards that list while a window is opened, reused or destroyed.
//
// A run (OnAction) processes the entries still at status 0 on the window's processing thread
// "CDlgActionLog::Action". That thread writes the current entry's cells and the counters
// under the list's row lock, which the paint takes too, and reaches every window through
// calls that wait on the GUI thread, never while it holds the row lock, and only as the run
// starts and ends: the GUI thread's display timer shows the run's progress from its
// counters, so no entry waits for a repaint. The GUI thread changes no entry while a run is
// active: adding, removing, closing and a second start are refused until the end-of-run
// timer has finished the run.

#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/actionlog/ActionLogFile.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CActionLogWorkerBase;
class CPersistentWaitCursor;

class CDlgActionLog : public CResizableDialog
{
public:
    static constexpr UINT IDD = 315;
    static constexpr int IDC_LC_ENTRIES = 1521;
    static constexpr int IDC_CHK_CLOSE_IF_NO_PROBLEMS = 1522;
    static constexpr int IDC_CHK_REUSE = 1532;
    static constexpr int IDC_CHK_SKIP_DUPLICATES = 1534;
    static constexpr int IDC_CHK_CONTINUE_ON_ERROR = 3053;
    static constexpr int IDC_CHK_WARN_NOT_INSERTED = 1533;
    static constexpr int IDC_PB_ACTION = 1523;
    static constexpr int IDC_PB_CANCEL = 1524;
    static constexpr int IDC_STATUS_BAR = 59393;
    static constexpr int IDC_ST_ICON = 1537;
    // The list's notification code for the Del key.
    static constexpr UINT kNotifyDeleteKey = 11;
    static constexpr UINT kCommandRemoveSelected = 11;
    static constexpr UINT kCommandRetryFailed = 12;
    static constexpr UINT_PTR kTimerElapsed = 1;
    static constexpr UINT_PTR kTimerAutoClose = 2;
    static constexpr UINT_PTR kTimerEndOfRun = 3;
    static constexpr UINT_PTR kTimerRunDisplay = 4;
    static constexpr UINT_PTR kTimerNextSlice = 5;
    // AddEntries adds at most this many rows at once; the rest follow as that many per turn
    // of the event loop.
    static constexpr std::size_t kEntriesPerSlice = 5000;

    // The window's own columns.
    enum EColumn : std::int32_t
    {
        eColStatus = static_cast<std::int32_t>(0x80000000u),
        eColInfo = static_cast<std::int32_t>(0x80000001u),
        eColErrorCode = static_cast<std::int32_t>(0x80000002u),
        eColItem = static_cast<std::int32_t>(0x80000003u),
        eColProgress = static_cast<std::int32_t>(0x80000004u),
        eColProgressInfo = static_cast<std::int32_t>(0x80000005u),
        eColRemaining = static_cast<std::int32_t>(0x80000006u),
    };
    enum EStatus : std::uint32_t
    {
        eNotProcessed = 0,
        eSucceeded = 1,
        eFailed = 2,
    };
    // Bits of the action mode that choose the action button's text.
    enum EActionMode : std::uint32_t
    {
        eModeLink = 1,
        eModeMove = 2,
        eModeDuplicateOrDeploy = 4,
        eModeReplace = 8,
        eModeDuplicateWithReferences = 32,
    };

    // One entry: the item row (owned), references to the item's values under the worker's
    // column ids, and the window's own texts. The small image is the status.
    class CRowForActionLog : public CRowForVListCtrl, public CImageableSmall
    {
    public:
        explicit CRowForActionLog(CRow* item);
        CRowForActionLog(const CRowForActionLog& other);
        CRowForActionLog& operator=(const CRowForActionLog&) = delete;
        ~CRowForActionLog() override;

        CRow* CreateNew() const override { return new CRowForActionLog(nullptr); }
        CRow* Clone() const override { return new CRowForActionLog(*this); }
        int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
        {
            return CImageableSmall::GetImageSmall();
        }
        void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }

        CRow* GetItem() const { return m_pItem.get(); }
        EStatus GetStatus() const { return static_cast<EStatus>(m_iImageSmall); }
        void SetStatus(EStatus status) { m_iImageSmall = static_cast<std::int32_t>(status); }
        // The item's value under each id as a reference (ids the item lacks are skipped).
        void AddItemReferences(const std::vector<std::int32_t>& ids);
        std::wstring GetText(std::int32_t columnId) const
        {
            return GetColumn<std::wstring>(static_cast<unsigned>(columnId));
        }
        void SetText(std::int32_t columnId, const std::wstring& text);

    private:
        std::unique_ptr<CRow> m_pItem;
        std::vector<std::int32_t> m_vecReferencedIds;
    };

    ~CDlgActionLog() override;

    static const UINT m_stcuiMessageIdModelessPreparationFinished;
    static UINT GetMessageIdModelessPreparationFinished();
    static UINT GetMessageIdActionLogDone();

    // Reuses (with reuse) the oldest open window whose reuse flag is set and whose worker
    // accepts the prototype as its type, or makes a window over a clone of the prototype,
    // owned by parent (null: the main window). notifyWindow, when given, joins its notify
    // set. Null when no window could be made.
    static CDlgActionLog* Open(const SActionLogParams& params, const CActionLogWorkerBase& prototype, CWnd* parent,
                               bool reuse, HWND notifyWindow);
    // The open windows whose worker's class has that name, the last opened first.
    static std::size_t FindByWorkerType(const std::string& typeName, std::vector<CDlgActionLog*>& windows);
    static std::size_t FindByNotifyWindow(HWND window, std::vector<CDlgActionLog*>& windows);
    // Removes the window from the notify set of every open window; answers 0.
    static int RemoveNotifyWindow(HWND window);
    // A window whose worker's class has that name is in a run (its cancel button is
    // disabled) for the server (kNoServer: any server).
    static bool IsWorkerRunningOnServer(const std::string& typeName, std::uint16_t serverId);
    // The class name of a worker as FindByWorkerType compares it.
    static std::string GetWorkerTypeName(const CActionLogWorkerBase& worker);

    // Takes the entry rows over; see the message texts in the definition for refusals.
    // Rows beyond the first slice are added on later turns of the event loop; a call
    // meanwhile queues its rows behind them. The action button, the start-immediately start
    // and the other steps after adding wait for the last slice.
    void AddEntries(std::vector<CRow*> rows);
    // Rows of AddEntries calls are still waiting to become entries.
    bool IsAddingEntries() const { return !m_deqPendingBatches.empty(); }
    // Closes a window created hidden that is idle, invisible and empty; whether it did.
    bool DestroyIfHiddenAndEmpty();
    // The current entry's Info or Error code text; nothing between entries. Any thread.
    void SetInfo(const std::wstring& text);
    void SetErrorCode(const std::wstring& text);
    // The current entry's "Progress" and "Progress info" texts. Any thread.
    void SetProgress(const std::wstring& text);
    void SetProgressInfo(const std::wstring& text);
    void PostToNotifyWindows(UINT message, WPARAM wParam, LPARAM lParam);
    CRowForActionLog* GetEntryAt(std::size_t index) const;
    // The entry being processed; null between entries. Use it under the list's row lock.
    CRowForActionLog* GetCurrentEntry() const { return m_pCurrentEntry.load(); }
    std::size_t GetEntryCount() const { return m_lcEntries.GetRowCount(); }
    void PostCommand(UINT commandId);

    // The action button: starts a run, or stops the one in progress after its entry.
    void OnAction();
    // Stops a run because its work cannot go on (the session pool takes the session back):
    // the run ends after the current entry as aborted, the rest stays unprocessed, and
    // status-bar part 1 shows the reason. Any thread; nothing when no run is active.
    void AbortRun(const std::wstring& reason);
    // Until the processing thread has ended and the end-of-run timer is handled, serving
    // the GUI thread's messages. GUI thread.
    void WaitForProcessingEnd();
    bool IsRunning() const { return m_bThreadRunning.load(); }

    CActionLogWorkerBase* GetWorker() const { return m_pWorker.get(); }
    const SActionLogParams& GetParams() const { return m_Params; }
    // Starts the run as soon as the next entries have been added (a finished preparation).
    void SetStartImmediately(bool start) { m_Params.m_bStartImmediately = start; }
    const std::wstring& GetLayoutKey() const { return m_strLayoutKey; }
    void SetActionMode(std::uint32_t mode) { m_uiActionMode = mode; }
    // The operations of its entries (eModeLink ...); a preparation dialog tells its kind by it.
    std::uint32_t GetActionMode() const { return m_uiActionMode; }
    CVListCtrl& GetList() { return m_lcEntries; }
    CButton& GetActionButton() { return m_pbAction; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CCheckButton& GetCloseIfNoProblemsCheck() { return m_chkCloseIfNoProblems; }
    CStatic& GetIconField() { return m_stIcon; }
    std::wstring GetStatusText(int part) const { return m_StatusBar.GetText(part); }
    std::uint64_t GetProcessedTotal() const { return m_ui64Processed.load(); }
    std::uint64_t GetFailedTotal() const { return m_ui64Failed.load(); }
    std::uint64_t GetFailedLastRun() const { return m_ui64FailedLastRun.load(); }
    // The user asked the run to stop after the current entry. Any thread.
    bool IsStopRequested() const { return m_bStop.load(); }
    const std::string& GetLogFilePath() const { return m_LogFile.GetPath(); }
    const std::vector<HWND>& GetNotifyWindows() const { return m_vecNotifyWindows; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The close box, the cancel button and the automatic close: refused during a run or an
    // open preparation; otherwise posts "ActionLogDone" to the notify windows and destroys
    // the window.
    void OnClose();

protected:
    CDlgActionLog(const SActionLogParams& params, CActionLogWorkerBase* worker);
    void OnCancelButton();
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnCommandRange(UINT nID);
    // While the context menu shows, its entries keep the states the menu was built with.
    void OnUpdateContextMenuCommand(CCmdUI* pCmdUI);
    void OnReuseClicked();
    void OnSkipDuplicatesClicked();
    void OnContinueOnErrorClicked();
    void OnListDeleteKey(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnModelessPreparationFinishedMessage(WPARAM wParam, LPARAM lParam);
    void OnCancel() override;
    void OnOK() override;
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    struct SLogColumn
    {
        std::int32_t id;
        SVListCtrlColumnADInfo text;
    };
    // The rows of one AddEntries call that are not entries yet (owned up to next).
    struct SPendingBatch
    {
        std::vector<CRow*> rows;
        std::size_t next = 0;
        // The entry count when the batch's first row was reached: duplicates are looked
        // for among the entries before it.
        std::optional<std::size_t> before;
    };

    static DWORD Action(LPVOID window);
    bool ProcessEntries();

    void CreateControls();
    // The operation's icon as the window's icon and in the icon field, as the parameters
    // ask; otherwise the main window's icons and no field.
    void ApplyIcon();
    void SetUpColumns();
    void SetStatusBarParts();
    void UpdateCountsText();
    void RemoveSelectedEntries();
    // Adds up to kEntriesPerSlice pending rows; sets the timer of the next slice while rows
    // remain, otherwise runs the steps after adding.
    void AddNextSlice();
    void FinishAdding();
    // Deletes the rows still waiting to be added and the refused duplicates.
    void DropPendingEntries();
    // Lists the rows refused as duplicates in the informational window; they stay the caller's.
    void ShowNotInserted(const std::vector<CRow*>& rows);
    void ShowContextMenu();
    void RetryFailedEntries(bool clearCaches);
    void FinishRun();
    void UpdateElapsedTime();
    // Brings the list, the status bar and the progress bar up to the run's state. GUI thread.
    void ShowRunProgress();
    void CreateLogFile();
    std::wstring ActionButtonTextForMode() const;
    void MakeDefaultButton(CButton& button);
    void BringToForeground();

    bool m_bDeleteWithWindow = false;
    // OnInitDialog restored the saved position and size.
    bool m_bPlacedFromLayout = false;
    // The first start made its attempt at the log file.
    bool m_bLogFileTried = false;
    std::uint32_t m_uiActionMode = 0;
    SActionLogParams m_Params;
    std::vector<HWND> m_vecNotifyWindows;
    std::unique_ptr<CActionLogWorkerBase> m_pWorker;
    std::atomic<bool> m_bThreadRunning{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAborted{false};
    std::wstring m_strAbortReason;
    UINT_PTR m_uiTimerAutoClose = 0;
    UINT_PTR m_uiTimerEndOfRun = 0;
    std::atomic<std::uint64_t> m_ui64FailedLastRun{0};
    std::atomic<std::uint64_t> m_ui64Failed{0};
    std::atomic<std::uint64_t> m_ui64Processed{0};
    std::atomic<std::uint64_t> m_ui64EntriesOfRun{0};
    std::atomic<std::int64_t> m_tStart{0};
    std::atomic<std::uint64_t> m_ui64ProcessedInRun{0};
    std::uint64_t m_ui64ProcessedAtEstimate = 0;
    std::wstring m_strTimeLeft;
    std::wstring m_strSavedActionText;
    bool m_bProgressBarCreated = false;
    // A run started and its EndProcessing is still to come.
    bool m_bEndProcessingDue = false;
    CActionLogFile m_LogFile;
    std::vector<SLogColumn> m_vecLogColumns;
    // Adding in slices: the waiting batches, the refused duplicates so far, the entry count
    // before the first batch, and the rows reached of all the batches' rows.
    std::deque<SPendingBatch> m_deqPendingBatches;
    std::vector<CRow*> m_vecNotInserted;
    std::size_t m_uiAddBefore = 0;
    unsigned m_uiAddNumber = 0;
    unsigned m_uiAddTotal = 0;
    std::wstring m_strLayoutKey;
    std::atomic<CRowForActionLog*> m_pCurrentEntry{nullptr};
    // The index of m_pCurrentEntry; -1 between entries.
    std::atomic<std::int64_t> m_i64CurrentIndex{-1};
    // The first entry finished since the display last showed the run (-1: none) and the
    // last entry finished.
    std::atomic<std::int64_t> m_i64FirstUndisplayed{-1};
    std::atomic<std::int64_t> m_i64LastProcessed{-1};
    // Held on the GUI thread for the whole run.
    std::unique_ptr<CPersistentWaitCursor> m_pWaitCursor;

    CVListCtrl m_lcEntries{true};
    CCheckButton m_chkCloseIfNoProblems;
    CCheckButton m_chkReuse;
    CCheckButton m_chkSkipDuplicates;
    CCheckButton m_chkContinueOnError;
    CCheckButton m_chkWarnNotInserted;
    CButton m_pbAction;
    CButton m_pbCancel;
    CStatic m_stIcon;
    CStatusBarCtrl m_StatusBar;
    CImageList m_ilStatus;
    CProgressBar m_ProgressBar;
};
