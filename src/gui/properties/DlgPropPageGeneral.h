#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/TreeCtrl.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;
class CRowFiles;
class CVDBFile;

// The first page of every object sheet: for one file, one folder or project, or several
// objects of one server, their identity, owner, dates, expiration, check-out and lock, size,
// folder links and access rights. One object's owner, expiration, check-out, lock, name,
// link names and write rights can be changed and are written on apply. For folders,
// projects and several objects a thread of the page counts what they contain, by type.
class CDlgPropPageGeneral : public CDlgPropertyPageBase, public IVExecuteSessionThread
{
public:
    enum : UINT
    {
        IDD = 152,
        kTreeIcon = 668,
        IDS_MULTISELECTION = 157,
        IDR_MENU_FOLDER_LINKS = 215,
        ID_FOLDER_LINK_PROPERTIES = 32815,
        ID_FOLDER_LINK_OPEN_IN_EXPLORER = 32816,

        IDC_ST_PREVIEW = 1149,
        IDC_ST_PATH_LABEL = 1833,
        IDC_ST_PATH = 1839,
        IDC_ST_NAME_LABEL = 1843,
        IDC_ED_NAME = 1886,
        IDC_ST_OWNER_LABEL = 1878,
        IDC_CB_OWNER = 1877,
        IDC_ST_CHECKED_OUT_LABEL = 1053,
        IDC_ST_CHECKED_OUT = 1840,
        IDC_PB_CHECK_OUT = 1875,
        IDC_ST_LOCKED_LABEL = 1054,
        IDC_ST_LOCKED = 1841,
        IDC_PB_LOCK = 1876,
        IDC_ST_SIZE_LABEL = 1829,
        IDC_ST_SIZE = 1836,
        IDC_ST_CREATED_LABEL = 1828,
        IDC_ST_CREATED = 1834,
        IDC_ST_MODIFIED_LABEL = 1052,
        IDC_ST_MODIFIED = 1055,
        IDC_ST_MODIFIED_BY_LABEL = 1056,
        IDC_ST_MODIFIED_BY = 1057,
        IDC_ST_EXPIRES_LABEL = 1058,
        IDC_DT_EXPIRES = 1890,
        IDC_ST_FOLDER_LINKS_LABEL = 1880,
        IDC_ST_FOLDER_LINKS = 1881,
        IDC_TC_FOLDER_LINKS = 1879,
        IDC_ST_LINK_NAME_LABEL = 1842,
        IDC_ED_LINK_NAME = 1885,
        IDC_ST_USER_RIGHTS = 1882,
        IDC_ST_GROUP_RIGHTS = 1883,
        IDC_ST_WORLD_RIGHTS = 1884,
        IDC_CB_USER_READ = 1019,
        IDC_CB_GROUP_READ = 1020,
        IDC_CB_WORLD_READ = 1021,
        IDC_CB_USER_WRITE = 1022,
        IDC_CB_GROUP_WRITE = 1023,
        IDC_CB_WORLD_WRITE = 1024,
        IDC_ST_CONTAINS_LABEL = 1888,
        IDC_LC_CONTAINS = 1889,
    };

    // The counting thread's progress, posted to the page: wParam a code, lParam a value.
    static constexpr UINT WM_COUNT_PROGRESS = WM_USER + 256;
    enum ECountCode : WPARAM
    {
        eCountTick = 0,
        eCountRefresh = 1,
        eCountAborted = 2,
        eCountFinished = 3,
    };
    // FindFiles' results.
    enum EFindFilesResult : int
    {
        eFindFilesDone = 0,
        eFindFilesNoSession = 2,
        eFindFilesNoConnection = 3,
        eFindFilesStopped = 4,
    };
    // The six rights boxes: user read, user write, group read, group write, world read,
    // world write; each 0 unchecked, 1 checked, 2 mixed.
    enum ERight : int
    {
        eUserRead,
        eUserWrite,
        eGroupRead,
        eGroupWrite,
        eWorldRead,
        eWorldWrite,
        eRightCount
    };
    static constexpr std::uint16_t kRightBits[eRightCount] = {0x1, 0x2, 0x10, 0x20, 0x100, 0x200};

    // What the page shows and may change, as loaded from the server and as the controls
    // hold it now.
    struct SGeneralValues
    {
        std::uint16_t owner = 0;
        std::uint16_t lockedBy = 0;
        std::uint16_t checkedOutBy = 0;
        int rights[eRightCount] = {0, 0, 0, 0, 0, 0};
        std::wstring name;
        std::map<CUUID, std::wstring> linkNames;
        std::int64_t expiration = 0;

        bool operator==(const SGeneralValues& other) const;
    };

    // One folder or project that lists the object.
    struct SFolderLink
    {
        CUUID folder;
        std::wstring path; // separators as '\'
        std::wstring name;
        unsigned short type = 1;
    };

    // The objects of one type that the counting found.
    struct SSummary
    {
        unsigned short type = 0;
        std::uint32_t count = 0;
        std::uint64_t size = 0;
    };
    // A snapshot of the counting state.
    struct SCountState
    {
        std::map<unsigned short, SSummary> summary;
        std::uint32_t objects = 0;
        std::uint32_t files = 0;
        std::uint32_t folders = 0;
        std::uint32_t projects = 0;
        std::uint64_t totalSize = 0;
        bool freeTextSearch = true;
        bool complete = false;
        bool aborted = false;
    };

    explicit CDlgPropPageGeneral(CDlgPropertySheet* pSheet);
    ~CDlgPropPageGeneral() override;
    CDlgPropPageGeneral(const CDlgPropPageGeneral&) = delete;
    CDlgPropPageGeneral& operator=(const CDlgPropPageGeneral&) = delete;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The chosen folder link as "folder\\link name" (Ctrl+C in the links tree).
    void CopyFolderLinkToClipboard();

    // The pool takes its session back through these.
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    // The type's name on the row's server (server index 255 counts as 0).
    static std::wstring GetTypeNameText(const CRowFiles& row);
    // The value of the row's "Checked out by" (or "Locked by") column; 0 when missing or null.
    static std::uint16_t GetCheckedOutByID(const CRowFiles& row);
    static std::uint16_t GetLockedByID(const CRowFiles& row);
    // The parent path shown for a container: without the leading separator and the last
    // component, '/' as '\'.
    static std::wstring ParentPathText(const std::wstring& path);
    static bool IsContainerType(unsigned short type) { return type == 1 || type == 2; }

    // False without a window; true before the thread exists; else whether it may go on.
    bool IsFindFilesRunning() const;
    // Set once the counting ended, aborted or not: the outside may time the count by it.
    bool IsCountComplete() const { return m_bCountComplete.load(); }
    bool IsCountThreadAlive() const { return m_bThreadAlive.load(); }
    SCountState GetCountState() const;

    const SGeneralValues& GetCurrentValues() const { return m_valuesCurrent; }
    const SGeneralValues& GetLoadedValues() const { return m_valuesLoaded; }
    bool IsValuesModified() const { return !(m_valuesCurrent == m_valuesLoaded); }
    const std::map<HTREEITEM, SFolderLink>& GetFolderLinks() const { return m_mapTreeLinks; }

    // Called by the counting thread before each object is counted (tests slow it down).
    using CountHook = std::function<void()>;
    static void SetCountHook(CountHook hook);

    // Controls.
    SPropPageHeader m_header;
    CStatic m_stPreview;
    CPropLabel m_stPathLabel;
    CStatic m_stPath;
    CPropLabel m_stNameLabel;
    CEdit m_edName;
    CPropLabel m_stOwnerLabel;
    CComboBox m_cbOwner;
    CPropLabel m_stCheckedOutLabel;
    CStatic m_stCheckedOut;
    CButton m_pbCheckOut;
    CPropLabel m_stLockedLabel;
    CStatic m_stLocked;
    CButton m_pbLock;
    CPropLabel m_stSizeLabel;
    CStatic m_stSize;
    CPropLabel m_stCreatedLabel;
    CStatic m_stCreated;
    CPropLabel m_stModifiedLabel;
    CStatic m_stModified;
    CPropLabel m_stModifiedByLabel;
    CStatic m_stModifiedBy;
    CPropLabel m_stExpiresLabel;
    CDateTimeCtrl m_dtExpires;
    CPropLabel m_stFolderLinksLabel;
    CPropLabel m_stFolderLinks;
    CTreeCtrl m_tcFolderLinks;
    CPropLabel m_stLinkNameLabel;
    CEdit m_edLinkName;
    CPropLabel m_stRightsLabels[3];
    CCheckButton m_cbRights[eRightCount];
    CPropLabel m_stContainsLabel;
    CVListCtrl m_lcContains;

protected:
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnCountProgress(WPARAM wParam, LPARAM lParam);

    // Editing.
    void OnOwnerChanged();
    void OnCheckOutClicked();
    void OnLockClicked();
    void OnNameChanged();
    void OnLinkNameChanged();
    void OnExpiresChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUserWriteClicked();
    void OnGroupWriteClicked();
    void OnWorldWriteClicked();

    // The folder-links tree.
    void OnFolderLinkSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFolderLinkDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFolderLinkRClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOpenInExplorer();
    void OnFolderLinkProperties();

    DECLARE_MESSAGE_MAP()

private:
    enum class EKind
    {
        eFile,
        eContainer,
        eSeveral
    };

    void CreateControls();
    void LayOut();
    void LoadProperties();
    bool LoadContainer(CKezDbServer& server);
    bool LoadFile(CKezDbServer& server);
    void FillFromRow(bool bContainer);
    void FillOwners();
    void ShowSize(std::uint64_t size);
    void ShowPreview(const CVDBFile& file);
    void ShowMultipleSelection();
    void LoadRights();
    void ShowDefectView();
    // 0 stop loading, 1 the defect view, 2 go on as if opened.
    int HandleOpenFailure(const CUUID& uuid, CVDBFile& file);
    void DrawIconFromRow();

    void FillFolderLinks();
    bool AddFolderLink(const char* folderPath, const struct VDBFD* record);
    const SFolderLink* GetSelectedLink() const;

    // Colours the label by whether the field differs from its loaded value, then tells the
    // sheet whether anything differs.
    void MarkField(CPropLabel& label, bool bDiffers);
    void MarkRights();
    void UpdateModified();
    void OnWriteClicked(ERight right);
    void ShowUserOf(CStatic& value, std::uint16_t userId);
    void UpdateCheckOutTexts();
    bool ApplyChanges(CKezDbServerBase& db);
    void ShowServerError(const CKezDbServerBase* db);
    void ResetSheetTitle();

    void SetUpContentSummary();
    void StartFindFiles();
    int FindFiles();
    bool CountObject(const CUUID& uuid, unsigned short type, std::uint64_t size);
    void PostProgress(WPARAM code, LPARAM value);
    void RefillSummaryList();
    void ShowCountText(WPARAM code, LPARAM value);
    void JoinCountThread();

    EKind m_kind = EKind::eFile;
    bool m_bControlsMade = false;
    bool m_bNameEditing = false;
    // Set while the page writes its own controls: their change notices change nothing.
    bool m_bFilling = false;
    SGeneralValues m_valuesCurrent;
    SGeneralValues m_valuesLoaded;
    std::map<CUUID, SFolderLink> m_mapLinks;
    std::map<HTREEITEM, SFolderLink> m_mapTreeLinks;
    CUUID m_uuidSelectedBeforeRefill;
    bool m_bHaveSelectedBeforeRefill = false;
    bool m_bBlinkOn = false;
    CBitmap m_bmpPreview;

    // Counting: the state under m_countLock, the thread, and what it reads of the sheet,
    // copied before it starts.
    struct SCountRow
    {
        CUUID uuid;
        unsigned short type = 0;
        std::uint64_t size = 0;
    };
    mutable std::mutex m_countLock;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWindowGone{false};
    std::atomic<bool> m_bThreadAlive{false};
    std::atomic<bool> m_bCountComplete{false};
    std::atomic<HWND> m_hWndTarget{nullptr};
    bool m_bThreadStarted = false;
    std::uint16_t m_usCountServer = 0;
    std::vector<SCountRow> m_vecCountRows;
    bool m_bFreeTextSearch = true;
    std::map<unsigned short, SSummary> m_mapSummary;
    std::set<CUUID> m_setCounted;
    std::uint32_t m_uiObjects = 0;
    std::uint32_t m_uiFiles = 0;
    std::uint32_t m_uiFolders = 0;
    std::uint32_t m_uiProjects = 0;
    std::uint64_t m_ui64TotalSize = 0;
    std::int64_t m_lastTickMs = 0;
    std::int64_t m_lastRefreshMs = 0;
    std::uint32_t m_uiTickCounter = 0;
    bool m_bCancelled = false;
    bool m_bAborted = false;
};
