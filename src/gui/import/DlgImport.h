#pragma once

// The modeless 2.x import dialog: the user picks the target server, the source (a 2.x data
// folder, a folder of archives, picked archives or the backup file of an interrupted run)
// and the files in a check tree, then starts, pauses and cancels the run, which a load
// balancer carries out with import-engine processes. Every file's analysis and import ends
// in three result lists and three tab-separated logs; backup lists record what is still to
// do, so that an interrupted run can be resumed.
//
// One class spread over several files: DlgImport.cpp (window, settings, enabling, reset),
// DlgImportClose.cpp (end of a run, closing), DlgImportLogs.cpp, DlgImportBackup.cpp,
// DlgImportDisplay.cpp (logs, backup lists, result lists and progress), DlgImportSelection.cpp
// (sources and the check tree), DlgImportRun.cpp, DlgImportPrepare.cpp (run control and the
// preparation chain), DlgImportResume.cpp (resuming from a backup file).
// Everything runs on the user-interface thread unless a comment says otherwise.

#include "base/abstractdata/FileManager.h"
#include "base/import2x/ArchiveContent.h"
#include "base/import2x/ImportRecords.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/ImportEngineReports.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DialogMenuBar.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CDlgCancelLongAction;
class CImportThread;
class CMenu;
class CKezDbServer;
class CLoadBalanceImportThread;
class CPersistentWaitCursor;
struct SFileToImport;
namespace KezSingles {
class CWindowMarkerLock;
}

class CDlgImport : public CResizableDialog, public CKezDbServerListForCbServer, public IImportReportHost
{
public:
    // Where the window keeps its placement once the user has closed it.
    static constexpr const wchar_t* kPlacementKey = L"settings\\import\\layout";

    // The user data of the archive-content listing that fills an archive item of the tree.
    class CUserDataForCallbackForGetArchiveContentInfo;

    // Creates the window at once (template 237, owner pMainFrame); the command of the source
    // kind (1 to 5) runs when the window has been shown.
    CDlgImport(CWnd* pMainFrame, std::uint32_t sourceKind);
    ~CDlgImport() override;
    CDlgImport(const CDlgImport&) = delete;
    CDlgImport& operator=(const CDlgImport&) = delete;

    // ---- Opening and closing, as the main frame and the application use them ----
    // Whether the dialog may close; abort is set when the running work must be aborted
    // first. A null dialog may close.
    static bool IsClosable(CDlgImport* pDlg, bool* abort);
    // Destroys the application's dialog and clears the application's pointer.
    static void FreeDlg();
    // The application's abort hook: the running load balancer stops without waiting.
    static void StopLoadBalancer(CDlgImport* pDlg);
    // The one dialog of the process, null when none is open.
    static CDlgImport* GetOpenDialog();
    // The target server's id while a long action, an analysis or an import runs; 255 else.
    std::uint16_t GetRunningServerId() const;
    std::uint32_t GetSourceKind() const { return m_uiSourceKind; }

    // ---- Layout, settings and lifecycle (DlgImport.cpp) ----
    void InitializeAll(bool bStartOfRun, bool bForgetResumedBackup);
    void ResetLists();
    void ResetValues();
    void FreeDataStructs();
    void ActivateAllChilds();
    void DeactivateAllChilds();
    void ActivateMenu();
    void DeactivateMenu();
    void UpdateOverwriteCheckBox();
    // The edits' values; at least 5. With bMessage a failure is shown and the edit focused.
    bool IsRestartCountValid(std::uint32_t* value, bool bMessage);
    bool IsTimeoutSecondsValid(std::uint32_t* value, bool bMessage);
    static bool IsExcelInstalled();
    // The selected server when it is connected, else null.
    CKezDbServer* GetTargetServer() const;
    // The server part of the run folder and the texts: "name@namingservice".
    std::wstring GetTargetServerDisplayName() const;
    void SetStatusText(int pane, const std::wstring& text);
    // Disables or enables the tree, keeping its scroll bars usable.
    void EnableTree(bool bEnable);
    // Deletes the temporary folder when it is one of ours ("kezimport" in its path), clears
    // it and writes "LRU-TempPath" empty.
    void RemoveTempFolder();
    void CreateWaitCursor();
    void DeleteWaitCursor();
    bool HasWaitCursor() const { return m_pWaitCursor != nullptr; }
    // The instance count and the bound of the instances combo for a server: a main server
    // gets 2 (1 on a single processor) up to 2; any other one engine per 256 MiB beyond the
    // reserve (512 MiB local, 256 MiB remote), at most one per processor and 4 in all, up
    // to twice the count (at most 4).
    struct SInstanceChoice
    {
        std::uint32_t count = 1;
        std::uint32_t bound = 1;
    };
    static SInstanceChoice ChooseInstanceCount(bool bMainServer, bool bLocalServer, std::uint32_t processors,
                                               std::uint64_t physicalMemory);
    // The server's host is "localhost" or this computer's name (case ignored).
    static bool IsLocalServerHost(const std::wstring& host);
    CStatusBarCtrl* GetStatusBar() const { return m_pStatusBar.get(); }
    CMenu* GetDialogMenu() const { return m_menuBar.GetMenu(); }
    // The window and the controls made from template 237 and menu 238.
    kez::ui::CDialogMenuBar m_menuBar;
    std::vector<std::unique_ptr<CWnd>> m_vecTemplateControls;
    // Holds the running-import marker that other consoles' pre-checks find.
    std::unique_ptr<KezSingles::CWindowMarkerLock> m_pMarkerLock;
    // The computer's name, lowered, read once.
    static const std::wstring& GetLoweredComputerName();
    void SetItemText(int id, const std::wstring& text);
    // The server's type as the dialog reads it (2 main, 3 replication); tests install another
    // reader (null: the client library's). Answers the one replaced.
    using ServerTypeReader = int (*)(const CKezDbServer& server);
    static ServerTypeReader SetServerTypeReaderForTests(ServerTypeReader reader);
    static int GetServerType(const CKezDbServer& server);
    // Evaluates the selected server again (caption, menu, instance count), as a change of it does.
    void EvaluateTargetServer() { OnAfterChangingServer(); }
    // Both "Apply" buttons: a valid value that differs from the running load balancer's.
    void UpdateApplyButtons();
    bool IsNumberEditValid(CEdit& edit, std::uint32_t* value, bool bMessage, const wchar_t* message);
    // The tree's check-box states when the tree keeps none of its own.
    CImageList m_ilTreeStates;

    // ---- Painting during a run (DlgImportRefresh.cpp) ----
    // Held: the controls that change with every file are painted by a timer only.
    void HoldRunDisplay(bool hold);
    bool IsRunDisplayHeld() const { return m_bRunDisplayHeld; }

    // ---- Completion and closing (DlgImportClose.cpp) ----
    LRESULT OnExitDone(WPARAM wParam, LPARAM lParam);
    void FinalClose();

    // ---- Log files (DlgImportLogs.cpp) ----
    bool OpenLogFiles();
    void AddToLcCorrupt(const std::wstring& file, const std::wstring& error, CImportThread* thread,
                        const std::uint8_t* level, const std::uint32_t* size, const EImportFileType* type);
    void AddToLcImported(SFileToImport* job, const std::wstring& uuid, CImportThread* thread, const std::uint8_t* level,
                         const std::uint32_t* size, const EImportFileType* type);
    void AddToLcProcessed(const std::wstring& file, const std::wstring& message, CImportThread* thread,
                          const std::uint8_t* level, const std::uint32_t* size, const EImportFileType* type,
                          bool bAddRow);
    void WriteToLogFileImported(const std::string& line);
    void WriteToLogFileCorrupt(const std::string& line);
    void WriteToLogFileProcessed(const std::string& line);
    void FlushLogFilesToDisk();
    void CloseLogFiles();
    void CloseLogAndBackupFiles();
    // which: 1 Imported.log, 2 Processed.log, 3 Corrupted.log.
    void OpenLogFileWithAssociatedProgram(int which);
    const std::wstring& GetLogFolder() const { return m_strLogFolder; }

    // ---- Backup files (DlgImportBackup.cpp) ----
    bool CreateBackupFiles(const std::wstring& runFolder);
    bool WriteAllToFilesToAnalyze();
    bool MarkAsAnalyzedInFilesToAnalyze(const std::wstring& fullPath);
    void CloseBackupFiles();

    // ---- Result lists and progress (DlgImportDisplay.cpp) ----
    void PrepareLcCorrupt();
    void PrepareLcImported();
    void PrepareLcProcessed();
    void AddFileToAnalyze(EImportFileType type, const FileInfo& file);
    LRESULT OnDisplayStartOfAnalyzeOfOneFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayEndOfAnalyzeOfOneFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayStartOfImportOfOneFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayEndOfImportOfOneFile(WPARAM wParam, LPARAM lParam);
    // "KezImportAnalyzeDone": import rows brought up to date, Backup.bak's analysis counts.
    LRESULT OnAnalyzeDone(WPARAM wParam, LPARAM lParam);
    // Switches sorting and row selection of the three lists on or off.
    void EnableListSorting(bool bEnable);

    // ---- Source selection and the tree (DlgImportSelection.cpp) ----
    void ChooseDirectory(bool bWithArchives);
    bool GetDataDir(bool bWithArchives);
    void OnFileOpen();
    void OnFileSelectDirWithArchive();
    void OnFileSelectedArchives();
    bool CreateTempPath(std::uint32_t* error);
    const std::wstring& GetTempPath() const;
    void RemoveTempPathPrefix(std::wstring& out, const std::wstring& path, bool bPrefixRequired) const;
    void CheckAllSubItems(HTREEITEM hItem, bool bCheck);
    // The top of the tree from disk after a choice: the wait cursor, the reset, the source
    // kind and the long step that fills it.
    void StartTreeFromDisk(std::uint32_t sourceKind, bool archiveMode, bool checked,
                           const std::set<std::wstring>& names);
    // The installed 2.x engine's folder + "\data", proposed when no data folder was chosen
    // before; empty when the engine is not registered.
    static std::wstring GetEngineDataFolder();
    // Called by the archive-content listing for each entry of an archive item being filled.
    static void CallbackForGetArchiveContentInfo(const Kez26Utilities::SArchiveObjectInfo& info,
                                                 Kez26Utilities::SArchiveWriteControl* control,
                                                 Kez26Utilities::CCallbackUserData* userData);

    // ---- Run control (DlgImportRun.cpp) ----
    void OnPbImport();
    void OnPbSuspendResume();
    void OnPbCancel();
    void OnFileResumeImport();
    void DoCancel(bool bAbort, bool bFinal);
    void ImportDone(std::int32_t reason);
    LRESULT OnImportDone(WPARAM wParam, LPARAM lParam) override;
    // Posts the stop request (thread message 2) with the reason to the load balancer,
    // resuming it first when the run is paused.
    void StopLoadBalancerWithReason(std::uint32_t reason);
    // The check test of a tree item: checked or partially checked.
    bool IsTreeItemChecked(HTREEITEM item) const;
    bool IsAnyTopLevelItemChecked() const;
    // Waits for the ended balancer's thread, deletes the balancer (which the dialog owns:
    // it is made without auto-delete) and forgets it. Called once "KezImportExitDone"
    // has arrived, or when the thread is found ended.
    void ForgetEndedLoadBalancer();

    // ---- Preparation (DlgImportPrepare.cpp) ----
    void DoImport();
    LRESULT OnDlgCancelLongActionOK(WPARAM wParam, LPARAM lParam);
    LRESULT OnDlgCancelLongActionCanceled(WPARAM wParam, LPARAM lParam);
    void FillTreeAfterStartOfImportOK();
    void ExtractFilesToAnalyzeFromArchiveOK();
    void ExtractFilesToImportFromArchiveOK();
    // The error end of DoImport: files closed, the dialog back in the selection state.
    void EndPreparationWithError();
    // The common start of both long-action ends: the wait cursor and (when it exists) the
    // long-action dialog deleted, the code checked against the running one and cleared.
    bool EndLongAction(WPARAM code, bool bDialogExists);
    // Scenes, geometries and unknowns as lists, then images, materials and fonts file by
    // file in the order of OrderImagesMaterialsFonts; refused duplicates to the Corrupt list.
    void HandOverFilesToAnalyze();
    // The balancer holds files to import (a resumed run).
    static bool HasFilesToImport(CLoadBalanceImportThread& balancer);
    void ClearArchiveMap();
    // The analyse totals and the ranges of the progress bars at the start of a run.
    void ShowAnalyzeTotals();

    // ---- Resuming (DlgImportResume.cpp) ----
    bool LoadBackupFile();
    void LoadFilesToImportFromBackupOK();
    void CloseBackupFilesBackedUp();
    bool PrepareTemporaryMapOfArchiveFilesToArchives();
    // Any thread (the import-list loader's worker). False when no archive of the map holds
    // the file (the list line then is refused).
    bool AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(const std::wstring& path);

    // ---- IImportReportHost (DlgImport.cpp) ----
    void AddToLcProcessed(const std::wstring& title, const std::wstring& text, CImportThread* thread,
                          bool addRow) override;
    void AddToLcCorrupt(const std::wstring& title, const std::wstring& text, CImportThread* thread) override;
    bool IsLogProblemsOnly() const override { return m_bLogProblemsOnly; }
    int GetInstanceDelta() const override { return m_iInstanceDelta; }
    void SetInstanceDelta(int delta) override { m_iInstanceDelta = delta; }
    void EnableInstancesCombo(bool enable) override;
    bool HasLoadBalancer() const override { return m_pLoadBalancer != nullptr; }
    bool IsStopRequested() const override;
    bool IsWaitForEnginesOnStop() const override;
    void ClearAnalysing() override { m_bAnalyzing = false; }

    // ---- Access for the other import classes and the tests ----
    CVTreeCtrlEx& GetTree() { return m_tcFiles; }
    CVListCtrl& GetLcCorrupt() { return m_lcCorrupt; }
    CVListCtrl& GetLcProcessed() { return m_lcProcessed; }
    CVListCtrl& GetLcImported() { return m_lcImported; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CLoadBalanceImportThread* GetLoadBalancer() const { return m_pLoadBalancer; }
    const std::wstring& GetDataFolder() const { return m_strDataFolder; }
    std::wstring GetItemText(int id) const;
    std::uint32_t GetLongActionCode() const { return m_uiLongActionCode; }
    CDlgCancelLongAction* GetLongActionDialog() const { return m_pLongActionDlg; }
    bool IsAnalyzing() const { return m_bAnalyzing; }
    bool IsImporting() const { return m_bImporting; }
    bool IsPaused() const { return m_bPaused; }

    // The application's dialog (the main frame's import commands and the host keep it).
    static CDlgImport* s_pApplicationDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // CKezDbServerListForControlsBase
    bool OnPreDetachServer(CKezDbServer* server) override;
    // CChangeServerBase
    void OnAfterChangingServer() override;

    // Handlers of this dialog's own controls (DlgImport.cpp).
    void OnCbExpertSettings();
    void OnCbDoShowConsole();
    void OnCbDisplayAllInLcProcess();
    void OnChangeRestartCount();
    void OnChangeTimeoutSeconds();
    void OnPbApplyRestartCount();
    void OnPbApplyTimeoutSeconds();
    void OnSelchangeCbServer();
    void OnSelchangeInstanceNr();
    void OnUpdateCbServer(CCmdUI* pCmdUI);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    LRESULT OnAttachServer(WPARAM wParam, LPARAM lParam);
    void OnFileEditPreferences();
    void OnFileExit();
    void OnPbOpenLogFileCorrupt();
    void OnPbOpenLogFileProcessed();
    void OnPbOpenLogFileImported();
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    // The engine reports, forwarded to m_reports.
    LRESULT OnDisplayKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineStartupError(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineIncreaseSuccessful(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineIncreaseUnsuccessful(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineDecreaseForced(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineDecreaseSuccessful(WPARAM wParam, LPARAM lParam);

    // Tree notifications (DlgImportSelection.cpp).
    void OnClickTcFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeydownTcFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemexpandingTcFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteitemTcFiles(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void AddAllAnchors();

public:
    // ---- State shared by the dialog's files (plain members, as the handlers use them) ----

    // Long actions (Parts: selection, preparation, resume).
    std::uint32_t m_uiLongActionCode = eLongActionNone;
    CDlgCancelLongAction* m_pLongActionDlg = nullptr;
    CPersistentWaitCursor* m_pWaitCursor = nullptr;

    // This computer.
    std::uint32_t m_uiProcessorCount = 1;
    std::uint64_t m_ullPhysicalMemory = 0;

    // Source.
    std::uint32_t m_uiSourceKind = eImportSourceNone;
    // The source kind given to the constructor, run once the window is shown.
    std::uint32_t m_uiInitialSourceKind = eImportSourceNone;
    std::wstring m_strDataFolder;
    std::wstring m_strTempFolder;
    std::wstring m_strTempPrefix;
    std::size_t m_nTempPrefixLength = 0;
    // Archive path -> names inside it still to import (resume of an archive import).
    std::map<std::wstring, std::set<std::wstring>> m_mapArchives;
    std::vector<FileInfo> m_avecFilesToAnalyze[6];

    // Resume (DlgImportResume.cpp).
    std::wstring m_strSelectedBackupFile;
    std::wstring m_strResumedBackupFile;
    int m_iFileFilesToAnalyzeBackedUp = -1;
    int m_iFileArchivesToAnalyzeBackedUp = -1;
    int m_iFileFilesToImportBackedUp = -1;
    std::uint32_t m_uiBackupToAnalyzeAll = 0;
    std::uint32_t m_uiBackupToImportAll = 0;
    // Guards m_mapArchives while the import-list loader's worker adds to it.
    std::mutex m_mutexArchives;

    // Logs and backup lists being written (DlgImportLogs.cpp, DlgImportBackup.cpp).
    std::wstring m_strLogFolder;
    int m_iFileImported = -1;
    int m_iFileCorrupt = -1;
    int m_iFileProcessed = -1;
    int m_iFileFilesToAnalyze = -1;
    int m_iFileArchivesToAnalyze = -1;
    int m_iFileFilesToImport = -1;
    std::map<std::wstring, std::int32_t> m_mapMarkOffsets;
    std::vector<std::int32_t> m_vecPendingMarks;
    std::uint32_t m_uiImportsSinceFlush = 0;
    std::uint32_t m_uiDurationSum = 0;
    std::uint64_t m_ullSizeSum = 0;
    // The imported files the Imported list's rows refer to.
    CFileManager m_FileManagerImported{std::wstring(), L'/'};

    // Run counters by file code 0, 1, 2, 3, 4, 6 (index 0 to 5) and all (index 6).
    std::uint32_t m_auiToAnalyze[7] = {};
    std::uint32_t m_auiAnalyzed[7] = {};
    std::uint32_t m_auiAnalyzeFailed[7] = {};
    std::uint32_t m_auiToImport[7] = {};
    std::uint32_t m_auiImported[7] = {};
    std::uint32_t m_auiImportFailed[7] = {};

    // Run.
    CLoadBalanceImportThread* m_pLoadBalancer = nullptr;
    // The stop request has been posted to m_pLoadBalancer (DlgImportRun.cpp).
    bool m_bStopRequestPosted = false;
    std::uint32_t m_uiInstanceCount = 1;
    std::int32_t m_iInstanceDelta = 0;
    std::wstring m_strTargetFolder;
    std::uint32_t m_uiDoConvertToLowercase = 1;
    std::uint32_t m_uiDoTryToImportExternalReferences = 1;
    bool m_bAnalyzing = false;
    bool m_bImporting = false;
    bool m_bStarted = false;
    bool m_bPaused = false;
    bool m_bLogProblemsOnly = true;
    bool m_bExpertMode = false;
    bool m_bExpertConfirmed = false;
    std::wstring m_strServerHost;
    std::wstring m_strServerName;
    std::int64_t m_tStartTime = 0;
    std::int64_t m_tPausedSeconds = 0;
    std::int64_t m_tPauseStart = 0;
    bool m_bRunDisplayHeld = false;

    // Engine reports of the load balancer.
    CImportEngineReports m_reports{*this};

    // Controls.
    CCbServer m_cbServer;
    CButton m_pbMarker;
    CVTreeCtrlEx m_tcFiles;
    CButton m_pbImport;
    CButton m_pbPause;
    CButton m_pbCancel;
    CCheckButton m_chkExpert;
    CComboBox m_cbInstances;
    CEdit m_edRestart;
    CButton m_pbApplyRestart;
    CCheckButton m_chkShowInstances;
    CEdit m_edTimeout;
    CButton m_pbApplyTimeout;
    CCheckButton m_chkOverwrite;
    CVListCtrl m_lcCorrupt;
    CVListCtrl m_lcProcessed;
    CVListCtrl m_lcImported;
    CCheckButton m_chkLogProblemsOnly;
    CButton m_pbOpenLogCorrupt;
    CButton m_pbOpenLogProcessed;
    CButton m_pbOpenLogImported;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    CImageList m_ilTree;
};

class CDlgImport::CUserDataForCallbackForGetArchiveContentInfo : public Kez26Utilities::CCallbackUserData
{
public:
    CUserDataForCallbackForGetArchiveContentInfo(CDlgImport* dlg, const std::wstring& basePath)
        : m_pDlg(dlg), m_strBasePath(basePath)
    {
    }
    ~CUserDataForCallbackForGetArchiveContentInfo() override = default;

    CDlgImport* m_pDlg;
    std::wstring m_strBasePath;
    CVTreeCtrlEx* m_pTree = nullptr;
    HTREEITEM m_hParent = nullptr;
    bool m_bChecked = false;
    std::map<std::wstring, HTREEITEM> m_mapFolders;
};
