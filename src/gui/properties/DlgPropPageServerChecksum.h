#pragma once

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/dbcommon/CRC64.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/controls/XPStyleTextProgressCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Led.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <array>
#include <cstdint>
#include <string>

class CKezDbServer;
class CKezDbServerBase;
class CMenu;
class CVAcquireExecuteSessionBase;

namespace kez::properties {
class IServerComparison;
}

// What one server's checksum passes found out: the session they run on, a result code and
// the error text of code 4.
class CChecksumAccess
{
public:
    enum : int
    {
        eObtained = 0,
        eNoAdministrator = 1,
        eTooOldServer = 2,
        eNoSession = 3,
        eServerError = 4,
        eNotAvailable = 5,
    };

    explicit CChecksumAccess(CVAcquireExecuteSessionBase& borrow);

    CKezDbServerBase* GetSession() const { return m_pSession; }
    std::wstring GetText() const;

    int m_nCode = eObtained;
    std::wstring m_strError = L"N/A";

private:
    CKezDbServerBase* m_pSession = nullptr;
};

// The second page of a server's sheet: five checksums over the server's content (and one
// over its Tavik tables where it has them), and a tree of every other logged-in server whose
// checksums are compared with this server's. A context menu on the tree opens the comparison
// of the two servers or the other server's properties. Work runs on the UI thread, started by
// short timers so that the page is painted first; each checksum request is one pass of the
// progress bar.
class CDlgPropPageServerChecksum : public CDlgPropertyPageBase, public CKezDbServerList
{
public:
    enum : UINT
    {
        IDD = 700,
        IDC_ST_NAME_LABEL = 3177,
        IDC_ST_NAME = 3178,
        IDC_ST_TYPE_LABEL = 3179,
        IDC_ST_TYPE = 3180,
        IDC_ST_VERSION_LABEL = 3181,
        IDC_ED_VERSION = 3182,
        IDC_ST_HEALTH_LED_LABEL = 3183,
        IDC_LED_HEALTH = 3184,
        IDC_ST_DISK_LED_LABEL = 3185,
        IDC_LED_DISK = 3186,
        IDC_ST_MEMORY_LED_LABEL = 3187,
        IDC_LED_MEMORY = 3188,
        IDC_ST_TOTAL_LABEL = 3192,
        IDC_ST_TOTAL = 3195,
        IDC_ST_STRUCTURE_LABEL = 3198,
        IDC_ST_STRUCTURE = 3199,
        IDC_ST_STRUCTURE_DATA_LABEL = 3200,
        IDC_ST_STRUCTURE_DATA = 3201,
        IDC_ST_DATA_LABEL = 3202,
        IDC_ST_DATA = 3203,
        IDC_ST_REFERENCES_LABEL = 3204,
        IDC_ST_REFERENCES = 3205,
        IDC_ST_TREE_LABEL = 3206,
        IDC_PB_REFRESH = 3207,
        IDC_TREE = 3208,
        IDC_PROGRESS = 3209,
        IDC_ST_NOTE = 3210,
        IDC_ST_TAVIK_LABEL = 3211,
        IDC_ST_TAVIK = 3212,
    };
    // The context menu's commands.
    enum : UINT
    {
        ID_OPEN_DIFFERENCES = 33591,
        ID_OPEN_DIFFERENCES_EXECUTE = 33592,
        ID_OPEN_TAVIK_DIFFERENCES = 33593,
        ID_PROPERTIES = 33596,
    };
    // Checksum kinds: the tree's item data of child items. Kind 7 marks an item whose
    // checksum was not obtained.
    enum : std::uint32_t
    {
        eKindServer = 0,
        eKindTotal = 1,
        eKindStructure = 2,
        eKindStructureData = 3,
        eKindData = 4,
        eKindReferences = 5,
        eKindTavik = 6,
        eKindFailed = 7,
    };
    static constexpr UINT kTreeIcon = 675;
    static constexpr UINT_PTR kTimerCalculate = 100;
    static constexpr UINT_PTR kTimerExpand = 101;
    static constexpr UINT_PTR kTimerInsert = 102;
    static constexpr UINT kTimerDelay = 200;
    static constexpr int kOverlayDiffers = 2;
    static constexpr int kOverlayFailed = 3;

    struct SMenuContext
    {
        std::uint32_t kind = eKindFailed;
        std::uint16_t ownId = 0;
        std::uint16_t otherId = 0;
    };

    explicit CDlgPropPageServerChecksum(CDlgPropertySheet* pSheet);
    ~CDlgPropPageServerChecksum() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Whether a calculation, an insertion or an expansion is running or waiting for its timer.
    bool IsBusy() const { return m_bBusy; }

    // The request GetServerChecksum gets for a kind 1 to 5.
    static int RequestOf(std::uint32_t kind);

    // The context menu for the selected tree item (false when the tree has none), and what a
    // command of it does; kept apart from tracking the menu.
    bool PrepareContextMenu(CMenu& menu);
    void RunContextMenuCommand(UINT nCommand);

    // Kept public for the look of a test.
    CVTreeCtrlEx m_tree;
    CXPStyleTextProgressCtrl m_progress;
    CButton m_pbRefresh;
    CPropLabel m_stNote;
    CPropLabel m_stOwn[5];
    CLed m_ledHealth;
    CLed m_ledDisk;
    CLed m_ledMemory;
    std::array<CCRC64, 6> m_aOwnChecksums{};
    std::wstring m_strTavikChecksum;
    bool m_bSupportsTavik = false;
    std::uint32_t m_nPasses = 0;
    bool m_bAttaching = false;
    CKezDbServer* m_pPendingServer = nullptr;
    // The id of the pending server, by which it is found again when its timer runs.
    std::uint16_t m_nPendingServerId = 0;
    HTREEITEM m_hPendingItem = nullptr;
    SMenuContext m_menuContext;
    // The text shown in the progress bar.
    std::wstring m_strBarText;

protected:
    bool PostAttachServer(CKezDbServer* server, bool select) override;

    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnTimer(UINT_PTR nIDEvent);
    void OnRefresh();
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void BuildImageList();
    std::uint16_t GetOwnServerId() const;
    void CalculateChecksums();
    void UpdateChecksumInfo();
    void InsertInitChecksumInfoTreeCtrl(CKezDbServer* server);
    void InsertPendingServer();
    void OnChksumExpand();
    int DoChecksumPass(CChecksumAccess& access, std::uint32_t kind, CCRC64& checksum);
    int GetChecksum(CChecksumAccess& access, std::uint32_t kind, CCRC64& checksum);
    // The code of the access check on the session's server; 0 when every check passes.
    int CheckAccess(CKezDbServerBase& session) const;
    int CountFilesOfAllTypes(const CKezDbServerBase& session) const;
    void ShowProgressPasses(std::uint32_t passes, bool busy);
    void SetBarText(std::uint32_t position);
    bool GetMonitorServerCheckInfo(SServerMonitorData& data);
    void ShowLEDStatus(const SServerMonitorData* data);
    void OpenDifferences(std::uint16_t ownId, std::uint16_t otherId, std::uint32_t kind, bool execute);
    void SetupServerDiff(kez::properties::IServerComparison& diff, std::uint16_t ownId, std::uint16_t otherId,
                         std::uint32_t kind);
    CPropLabel& OwnField(std::uint32_t kind);
    HTREEITEM FindServerItem(std::uint16_t serverId) const;
    void SetOverlay(HTREEITEM item, int overlay);

    CPropLabel m_labels[14];
    CPropLabel m_stName;
    CPropLabel m_stType;
    CPropEdit m_edVersion;
    CPropLabel m_stTavik;
    CImageList m_images;
    bool m_bFirstActivation = true;
    bool m_bBusy = false;
};
