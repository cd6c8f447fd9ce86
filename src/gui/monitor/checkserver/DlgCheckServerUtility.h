#pragma once

// The check-server utility: a modeless, resizable window in which an administrator picks one
// connected server, chooses the checks, runs them, watches the progress and repairs the
// errors found. The findings fill two lists under a tab control: the objects list (one check
// error row per finding about an object) and the Tavik list (one row per Tavik integrity
// error). A check runs on the coordinator thread, which runs the object search and then the
// check thread; a repair runs on the error-fixing thread. Their reports arrive as registered
// messages; the check thread waits before each report until the window has taken the last
// one (WaitForPostingNextErrorMsg).
//
// At most one window exists (managed window 694); Display opens or activates it. The object
// owns itself and is deleted when its window is destroyed, after both threads.

#include "base/abstractdata/ADDBVersion.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/TextProgressCtrl.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/monitor/checkserver/CheckResultTexts.h"
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/TabCtrl.h"
#include "gui/preferences/PageControls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRow;
class CRowFiles;
class CRowFilesForVListCtrlCoIS;
class CVThreadCheckServerCoordinator;
class CVThreadBase;

class CDlgCheckServerUtility : public CResizableDialog,
                               public CKezDbServerListForCbServer,
                               public IVWindowManaged,
                               public ICheckServerDialog
{
public:
    static constexpr UINT IDD = IDW_MANAGED_CHECK_SERVER;

    static constexpr int IDC_GB_SERVER = 1000;
    static constexpr int IDC_CB_SERVER = 1001;
    static constexpr int IDC_GB_CHECK = 1002;
    static constexpr int IDC_GB_FILE_INTEGRITY = 1003;
    static constexpr int IDC_CHK_FILE_INTEGRITY = 1004;
    static constexpr int IDC_CHK_FOLDER_LINKS = 1005;
    static constexpr int IDC_CHK_FILE_LINKS = 1006;
    static constexpr int IDC_CHK_REFERENCES = 1007;
    static constexpr int IDC_CHK_FOLDERS = 1008;
    static constexpr int IDC_CHK_IGNORE_CHECKSUM_11 = 1009;
    static constexpr int IDC_CHK_TRY_FILE_OPEN = 1010;
    static constexpr int IDC_CHK_VERIFY_CHECKSUM = 1011;
    static constexpr int IDC_CHK_TAVIK_TABLES = 1012;
    static constexpr int IDC_PC_CHECK = 1013;
    static constexpr int IDC_PB_CHECK_PAUSE = 1014;
    static constexpr int IDC_PB_CHECK = 1015;
    static constexpr int IDC_GB_FIX = 1016;
    static constexpr int IDC_CHK_AUTO_REMOVE = 1017;
    static constexpr int IDC_PC_FIX = 1018;
    static constexpr int IDC_PB_FIX_PAUSE = 1019;
    static constexpr int IDC_PB_FIX_ALL = 1020;
    static constexpr int IDC_PB_REMOVE_FIXED = 1021;
    static constexpr int IDC_TAB = 1022;
    static constexpr int IDC_LC_OBJECTS = 1023;
    static constexpr int IDC_LC_TAVIK = 1024;
    static constexpr int IDC_ST_INFO = 1025;
    static constexpr int IDC_RE_INFO = 1026;
    static constexpr int IDC_PB_CLOSE = 1027;

    // The context menus (menu resource 696) and their commands.
    static constexpr UINT IDR_MENU_CONTEXT = 696;
    static constexpr UINT ID_FIX_SELECTED = 32900;
    static constexpr UINT ID_VERIFY_RESTORE = 32901;
    static constexpr UINT ID_COPY_TO_CLIPBOARD = 32902;
    static constexpr UINT ID_EXPORT_TO_FILE = 32903;
    static constexpr UINT ID_PROPERTIES = 32904;
    static constexpr UINT ID_FIX_TAVIK = 32905;

    static constexpr int kMinTrackWidth = 752;
    static constexpr int kMinTrackHeight = 336;

    // The check boxes' values, one per box, in the order of the coordinator's option bits.
    enum EOption : int
    {
        eOptFileIntegrity = 0,
        eOptFileLinks,
        eOptReferences,
        eOptFolders,
        eOptFolderLinks,
        eOptTavikTables,
        eOptTryFileOpen,
        eOptVerifyChecksum,
        eOptIgnoreChecksum11,
        eOptAutoRemove,
        eOptCount
    };

    // Opens the window for the server (0: the application's current one or the first that
    // passes) or brings the open one forward.
    static void Display(CWnd* parent, const std::uint16_t* serverIndex);
    // Whether the utility may run on the server; a refusal is told in a message box when
    // showReasons is set.
    static bool IsItPossibleToRunCheckServerUtility(std::uint16_t serverIndex, bool showReasons);
    // The open window, or null.
    static CDlgCheckServerUtility* FindOpen();

    CDlgCheckServerUtility(CWnd* parent, std::uint16_t serverIndex);
    ~CDlgCheckServerUtility() override;
    CDlgCheckServerUtility(const CDlgCheckServerUtility&) = delete;
    CDlgCheckServerUtility& operator=(const CDlgCheckServerUtility&) = delete;

    using Rows = CVThreadFixErrors::Rows;

    // ICheckServerDialog: called by the check thread before each report; blocks until the
    // window has taken the coordinator's last message or the thread's stop event is set.
    bool WaitForPostingNextErrorMsg(HANDLE stopEvent) override;

    // ---- Thread control ----
    bool CreateCoordinatorThread();
    bool IsCoordinatorThreadActive() const;
    void StopCoordinatorThread();
    bool CreateFixErrorThread(Rows* rows);
    bool IsFixErrorThreadActive() const;
    void StopFixErrorThread();
    void FixEntries(Rows* rows, bool fixTavikData);

    // ---- Run handlers ----
    void OnCheck();
    void OnCheckPauseContinue();
    void OnFixAll();
    void OnFixPauseContinue();
    void OnRemoveFixed();
    void OnOptionClicked();

    // ---- State ----
    void EnableControls();
    // Mode: 2 the objects list, 1 the Tavik list, 4 the ticked options.
    bool HasFixableErrors(std::uint32_t mode) const;
    void PrepareCbCheckFoldersAccordingToDBVersion();
    void IncrementNumOfErrors(int kind, std::int32_t by = 1);
    void DecrementNumOfErrors(int kind);
    void RefreshNumOfErrorShow(bool reset);
    const kez::checkserver::ErrorCounters& GetErrorCounters() const { return m_counters; }
    void ChooseTab();
    // The number of passes as the check box values give it (0 with nothing ticked).
    int CountPasses() const;
    // The option bits of the coordinator from the values.
    std::uint32_t GetOptionBits() const;

    // ---- Rows ----
    int GetFixable(const CRow& row) const;
    static COLORREF GetFixableColor(int fixable) { return kez::checkserver::FixableColor(fixable); }
    static void ColorizeFixableColumn(CRow& row);
    static bool GetIsFixed(const CRow& row, bool& fixed);
    static void GetDBErrorDetail(const CRow& row, CVDBConstants::DBERROR::Detail* detail, int* kind);
    std::size_t GetLCEntries(Rows& rows, bool selectedOnly, bool countOnly) const;
    std::size_t FilterOutAutomaticallyFixableAndNotFixedRows(Rows& rows, bool withFailed) const;
    bool OnlyManuallyOrNotFixableOrFixedEntries(const Rows& rows, long* toFix, long* toRefix) const;
    // Colours a row of the check by its message kind (0: the window's own finding), sets its
    // fixability and icon and appends it to the objects list.
    void AddCheckRow(CRowFilesForVListCtrlCoIS* row, WPARAM messageKind, bool updateCount);
    void FillTavikErrorList(const std::vector<std::vector<std::wstring>>& table);
    // The window's own findings about one object the search listed; false when the copy of
    // the row could not be made.
    bool InspectSearchRow(const CRowFiles& source);

    // ---- Lists ----
    void ShowObjectDetails();
    void ShowTavikDetails();
    void OnSelchangeTab();
    // Fills the menu's entries for the list (IDC_LC_OBJECTS or IDC_LC_TAVIK).
    void PrepareContextMenu(CMenu& popup, int listId) const;
    void OnContextMenuCommands(UINT nID);
    void OpenPropertyDialogForOneSelectedItem();
    void VerifyRestore();
    void OnCopy(bool toFile);
    // Writes the list to the path's file (appending to text) or, without text, to the
    // clipboard; false with no rows.
    bool ExportListCtrl(const CVListCtrl& list, std::wstring* text);
    // The path of the export's file, when the save dialog was confirmed.
    bool ChooseExportPath(std::wstring& path);
    bool WriteExportFile(const std::wstring& path);

    // ---- Access for the window's owner and tests ----
    CVListCtrl& GetObjectsList() { return m_lcObjects; }
    CVListCtrl& GetTavikList() { return m_lcTavik; }
    CTabCtrl& GetTab() { return m_tab; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CCheckButton& GetOptionBox(EOption option);
    int GetOptionValue(EOption option) const { return m_options[static_cast<std::size_t>(option)]; }
    void SetOptionValue(EOption option, int value) { m_options[static_cast<std::size_t>(option)] = value; }
    CButton& GetButton(int id);
    CTextProgressCtrl& GetCheckProgress() { return m_pcCheck; }
    CTextProgressCtrl& GetFixProgress() { return m_pcFix; }
    std::wstring GetInfoLabelText() const;
    std::wstring GetInfoText() const;
    std::uint16_t GetServerUnderCheck() const { return m_usServerUnderCheck; }
    bool IsFolderCheckPossible() const { return m_bFoldersPossible; }
    bool IsTavikCheckPossible() const { return m_bTavikPossible; }
    bool IsTavikDataCleanedUp() const { return m_bTavikCleanedUp; }
    std::int32_t GetRepairedRowsListed() const { return m_iRepairedListed; }
    int GetPasses() const { return m_iPasses; }
    int GetCurrentPass() const { return m_iCurrentPass; }
    CVThreadCheckServerCoordinator* GetCoordinator() const { return m_pCoordinator.get(); }
    CVThreadFixErrors* GetFixThread() const { return m_pFixThread.get(); }
    // Test hook: the export's file dialog answers with this path instead of asking.
    using ExportPathChooser = std::function<bool(std::wstring& path)>;
    static void SetExportPathChooser(ExportPathChooser chooser);

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    // The message handlers, public for the threads' tests.
    LRESULT OnThreadCoordinatorEventMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadErrorFixingEventMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadDBSearchExAddRowFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadDBSearchExDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadDBSearchExFinished(WPARAM wParam, LPARAM lParam);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    // CKezDbServerListForControlsBase
    bool OnPostAttachServer(CKezDbServer* server) override;
    bool OnPreDetachServer(CKezDbServer* server) override;
    // CChangeServerBase
    void OnAfterChangingServer() override {}

    void OnDestroy();
    void OnClose();
    void OnOptionClickedRange(UINT nID);
    void OnSelchangeServer();
    void OnSelchangeTabNotify(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChangedLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcObjects(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickLcTavikErrors(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcTavikErrors(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpObjectsList();
    void ShowLists(int tab);
    void HandleCheckServerFinished(bool canceled);
    void HandleErrorFixingOnServerFinished();
    void SetPauseButton(CButton& button, CVThreadBase* thread);
    void ShowContextMenuFor(CVListCtrl& list, CPoint point);
    bool IsRunActive() const { return IsCoordinatorThreadActive() || IsFixErrorThreadActive(); }
    std::wstring ServerDisplayName(std::uint16_t serverIndex) const;
    void SetInfoText(const std::wstring& text);
    bool Feature7OfServerUnderCheck() const;

    std::array<int, eOptCount> m_options{};
    std::uint16_t m_usInitialServer = 0;
    std::uint16_t m_usServerUnderCheck = 0;
    DBVERSION m_version;
    std::unique_ptr<CCheckServerHandShake> m_pHandshake;
    int m_iPasses = 0;
    int m_iCurrentPass = 1;
    WPARAM m_lastPhase = static_cast<WPARAM>(-1);
    kez::checkserver::ErrorCounters m_counters{};
    std::int32_t m_iRepairedListed = 0;
    std::unique_ptr<CVThreadCheckServerCoordinator> m_pCoordinator;
    std::unique_ptr<CVThreadFixErrors> m_pFixThread;
    Rows m_vecRowsToFix;
    bool m_bInitialised = false;
    bool m_bRemoveTavikRowsAtEnd = false;
    bool m_bFoldersPossible = true;
    bool m_bTavikPossible = true;
    bool m_bTavikCleanedUp = false;
    // The run that is fixing the Tavik data.
    bool m_bFixingTavik = false;
    // A started repair until its finish event is handled: its row events name rows of the list.
    bool m_bFixUnfinished = false;
    std::map<std::wstring, std::int32_t> m_mapTavikTitles;
    std::wstring m_strExportPath;
    bool m_bDeleteWithWindow = false;

    CCbServer m_cbServer;
    kez::preferences::CGroupBox m_gbServer;
    kez::preferences::CGroupBox m_gbCheck;
    kez::preferences::CGroupBox m_gbFileIntegrity;
    kez::preferences::CGroupBox m_gbFix;
    std::array<CCheckButton, eOptCount> m_chkOptions;
    CTextProgressCtrl m_pcCheck;
    CTextProgressCtrl m_pcFix;
    CButton m_pbCheckPause;
    CButton m_pbCheck;
    CButton m_pbFixPause;
    CButton m_pbFixAll;
    CButton m_pbRemoveFixed;
    CButton m_pbClose;
    CTabCtrl m_tab;
    CVListCtrl m_lcObjects;
    CVListCtrl m_lcTavik;
    CStatic m_stInfo;
    CRichEditCtrl m_reInfo;
};
