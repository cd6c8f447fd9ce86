#pragma once

// "Options": the task's source server, its target servers (checked, in the order they are
// served), the structure behaviour with its target folder or project, the overwrite options
// and the multi-server processing sequence. The page keeps its values as loaded and as
// edited; for an existing task each differing value's label turns orange.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CKezDbServer;
class CPropSheetDeploy;
class CPropPageDeployOptions;

// A checked target server with its version, as the sheet and the Schedule page read them.
struct SServerEx
{
    std::wstring m_strNamingService;
    std::wstring m_strServerName;
    // 0 when the server is not connected.
    std::uint16_t m_usServerId = 0;
    DBVERSION m_version;
};

// The target-folder edit's drop target: a folder or project of the first checked server.
class CKezDropTargetEdUuid3 : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly
{
public:
    CKezDropTargetEdUuid3() = default;
    CKezDropTargetEdUuid3(const CKezDropTargetEdUuid3&) = default;
    ~CKezDropTargetEdUuid3() override = default;

    CKezDropTarget* Clone() const override { return new CKezDropTargetEdUuid3(*this); }
    bool ShowDroppedUUID(CWnd* wnd, const CUUID& uuid, const CRow& row, COleDataObject* dataObject) override;
    // The target server is looked up once per drag: the checked servers may change between drags.
    void ResetCache() override
    {
        m_pTargetServer = nullptr;
        m_bTargetServerLookedUp = false;
        CKezDropTargetCachedKezFiles1stRowOnly::ResetCache();
    }

private:
    CKezDbServer* m_pTargetServer = nullptr;
    bool m_bTargetServerLookedUp = false;
};

class CPropPageDeployOptions : public CVPropPageBaseSpecial<CPropSheetDeploy>, public ClipboardUtility::CKezDropable
{
public:
    enum : UINT
    {
        IDD = 517,
        IDC_GB_SOURCE_SERVER = 2443,
        IDC_ST_SOURCE_SERVER = 2820,
        IDC_GB_TARGET_SERVERS = 2431,
        IDC_LC_TARGET_SERVERS = 2432,
        IDC_PB_TARGET_SERVERS_TOP = 2433,
        IDC_PB_TARGET_SERVERS_UP = 2435,
        IDC_PB_TARGET_SERVERS_DOWN = 2436,
        IDC_PB_TARGET_SERVERS_BOTTOM = 2434,
        IDC_GB_BEHAVIOR = 2437,
        IDC_CB_MODE = 2438,
        IDC_ED_TARGET = 2439,
        IDC_CB_USE_OVERWRITE = 2440,
        IDC_CB_USE_OVERWRITE_REFERENCES = 2441,
        IDC_CB_USE_SOURCE_OWNER = 2442,
        IDC_CB_OVERWRITE_CREATION_DATE = 2035,
        IDC_CB_OVERWRITE_MODIFICATION_DATE = 2034,
        IDC_GB_PROCESSING_SEQUENCE = 2458,
        IDC_RB_PROCESSING_SEQUENCE_PARALLEL = 2455,
        IDC_RB_PROCESSING_SEQUENCE_SERVERS_FILES = 2456,
        IDC_RB_PROCESSING_SEQUENCE_FILES_SERVERS = 2457,
        IDC_GB_PROCEED = 2281,
        IDC_RB_PROCEED_BY_IMMEDIATE_LOCAL = 2282,
        IDC_RB_PROCEED_BY_IMMEDIATE_TASK = 2283,
        IDC_RB_PROCEED_BY_SCHEDULED_TASK = 2284,
        IDC_CB_IS_TO_REVIEW_DATA = 2428,
        IDC_CB_IS_TO_SEE_ANALYZE = 2427,
    };
    // The page's size in dialog units, with the "Proceed" group (shortened by it outside a wizard).
    static constexpr int kPageWidth = 316;
    static constexpr int kPageHeight = 358;
    static constexpr UINT kTreeIcon = 453;
    // The context menu of the target servers list.
    static constexpr UINT IDR_MENU_TARGET_SERVERS = 455;
    static constexpr UINT ID_MOVE_TO_TOP = 33180;
    static constexpr UINT ID_MOVE_UP = 33181;
    static constexpr UINT ID_MOVE_TO_BOTTOM = 33182;
    static constexpr UINT ID_MOVE_DOWN = 33183;
    // The list's notification code when the number of checked rows changes.
    static constexpr int kNotifyCheckedCountChanged = -197;
    // A target parent not looked up yet.
    static const CUUID kParentNotLookedUp;
    // The label colour of a changed value.
    static constexpr COLORREF kChangedColor = RGB(233, 131, 0);

    // Behaviours (ECopyMode) and processing sequences (EProcessingSequence).
    static constexpr std::int32_t kBehaviorRebuildOriginal = 0;
    static constexpr std::int32_t kBehaviorCopyToTargetOnly = 1;
    static constexpr std::int32_t kBehaviorRebuildUnderTarget = 2;
    static constexpr std::int32_t kSequenceFilesServers = 0;
    static constexpr std::int32_t kSequenceServersFiles = 1;
    static constexpr std::int32_t kSequenceParallel = 2;

    struct STargetServer
    {
        // The host part of the server's name, upper case.
        std::wstring m_strNamingService;
        std::wstring m_strServerName;

        bool operator==(const STargetServer&) const = default;
    };

    struct SOptions
    {
        std::vector<STargetServer> m_vecTargetServers;
        // Null when none.
        CUUID m_uuidTargetFolder;
        std::int32_t m_iOverwriteObjects = 0;
        std::int32_t m_iOverwriteReferences = 0;
        std::int32_t m_iUseSourceOwner = 0;
        std::int32_t m_iBehavior = kBehaviorCopyToTargetOnly;
        std::int32_t m_iProcessingSequence = kSequenceFilesServers;
        std::int32_t m_iOverwriteCreationDate = 0;
        std::int32_t m_iOverwriteModificationDate = 0;

        bool operator==(const SOptions&) const = default;
    };

    // The defaults of the deploy-direct-copy preferences.
    static SOptions MakeDefaultOptions();

    explicit CPropPageDeployOptions(CPropSheetDeploy* pSheet);
    ~CPropPageDeployOptions() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool Validate() override;

    // Both the loaded and the edited record; before the window exists.
    void SetOptions(const SOptions& options);
    const SOptions& GetOptions() const { return m_edited; }
    const SOptions& GetLoadedOptions() const { return m_loaded; }

    // The checked rows in list order; a name without "@" or nothing after it gives two
    // empty strings.
    void GetVectorOfTargetServers(std::vector<STargetServer>& targets) const;
    void GetVectorOfServerExs(std::vector<SServerEx>& servers) const;
    // The first checked row's server id, by name when its row has none; 0 when none.
    std::uint16_t GetServerHandleFrom1stCheckedTargetServer() const;
    // Adapts the behaviour list to the Schedule page's realtime setting and the number of
    // checked servers.
    void DoCbModeStuff(bool bShowNote);
    void SetTarget(const CUUID& target, const CUUID& parent);
    const CUUID& GetTargetParent() const { return m_uuidTargetParent; }

    int GetCheckedCount() const;
    CVListCtrl& GetTargetServersList() { return m_lcTargetServers; }
    CComboBox& GetModeCombo() { return m_cbMode; }
    CEdit& GetTargetEdit() { return m_edTarget; }
    CPropSheetDeploy* GetSheet() const { return GetTypedSheet(); }
    // Whether the page's modified state is set.
    bool IsPageModified() const { return m_bModified; }
    // Whether the value of the control's label differs from the loaded one.
    bool IsLabelChanged(UINT nID) const;
    // The text colour the control's label has; CLR_DEFAULT for an unchanged value.
    COLORREF GetLabelColor(UINT nID) const;

    void OnBnClickedPbTargetServersMoveToTop();
    void OnBnClickedPbTargetServersMoveUp();
    void OnBnClickedPbTargetServersMoveDown();
    void OnBnClickedPbTargetServersMoveToBottom();
    void OnSelchangeCbMode();
    void OnNumberOfCheckedTargetServersChanged(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedCbUseOverwrite();
    void OnBnClickedCbUseOverwriteReferences();
    void OnBnClickedCbUseSourceOwner();
    void OnClickedOverwriteCreationDate();
    void OnClickedOverwriteModificationDate();
    void OnBnClickedRbProcessingSequenceParallel();
    void OnBnClickedRbProcessingSequenceServersFiles();
    void OnBnClickedRbProcessingSequenceFilesServers();
    void OnBnClickedRbProceedByImmediateLocal();
    void OnBnClickedRbProceedByImmediateTask();
    void OnBnClickedRbProceedByScheduledTask();
    void OnBnClickedCbIsToReviewData();
    void OnBnClickedCbIsToSeeAnalyze();
    void DisplayContextMenu(CPoint point, bool bScreen);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnClickLcTargetServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcTargetServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcTargetServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupLcTargetServers(UINT nID);
    void OnUpdateOptionControls(CCmdUI* pCmdUI);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    using CColorGroupBox = CColorCtrl<kez::preferences::CGroupBox>;
    using CColorCheckButton = CColorCtrl<CCheckButton>;

    void CreateControls();
    void DefineColumns();
    void ShowSourceServer();
    bool IsScheduleRealtime() const;
    std::int32_t GetScheduleTriggerMode() const;
    void OnOverwriteBox(CCheckButton& box, std::int32_t SOptions::*field);
    void SetProcessingSequence(std::int32_t sequence);
    void ProceedByTask();
    void OnReviewOrAnalysisBox(CCheckButton& box, bool& ownSkip, const bool& otherSkip);
    // Makes the page active, focuses the control and tells why; false.
    bool Refuse(const std::wstring& text, CWnd* focus);
    void AddTaskTargetServers();
    void AddCandidateServers();
    void FillModeCombo();
    void UpdateMoveButtons();
    void UpdateOptionControls();
    void MoveTargetServers(bool (CVListCtrl::*move)());
    // The modified rule: the changed field first, then the records as a whole.
    void ApplyModifiedRule(bool bFieldDiffers, bool bNewTaskToo);
    void UpdateLabelColors();
    bool IsExistingTask() const;
    bool IsListed(const std::wstring& name) const;
    bool IsListedId(std::uint16_t id) const;

    SOptions m_loaded;
    SOptions m_edited;
    CUUID m_uuidTargetParent;
    COLORREF m_crSourceServer = 0;
    CVListCtrl m_lcTargetServers{true};
    CKezDropTargetEdUuid3 m_dropTarget;
    bool m_bDropTargetRegistered = false;
    bool m_bFirstActivation = true;
    bool m_bInitialised = false;
    bool m_bModified = false;
    std::map<UINT, bool> m_mapChangedLabels;

    kez::preferences::CGroupBox m_gbSourceServer;
    CColorCtrl<CStatic> m_stSourceServer;
    CColorGroupBox m_gbTargetServers;
    CButton m_pbTop;
    CButton m_pbUp;
    CButton m_pbDown;
    CButton m_pbBottom;
    CColorGroupBox m_gbBehavior;
    CComboBox m_cbMode;
    CEdit m_edTarget;
    CColorCheckButton m_cbUseOverwrite;
    CColorCheckButton m_cbUseOverwriteReferences;
    CColorCheckButton m_cbUseSourceOwner;
    CColorCheckButton m_cbOverwriteCreationDate;
    CColorCheckButton m_cbOverwriteModificationDate;
    CColorGroupBox m_gbProcessingSequence;
    CRadioButton m_rbParallel;
    CRadioButton m_rbServersFiles;
    CRadioButton m_rbFilesServers;
    kez::preferences::CGroupBox m_gbProceed;
    CRadioButton m_rbProceedImmediateLocal;
    CRadioButton m_rbProceedImmediateTask;
    CRadioButton m_rbProceedScheduledTask;
    CCheckButton m_cbIsToReviewData;
    CCheckButton m_cbIsToSeeAnalyze;
};

namespace kez::tasks {

// A target server from a row's name: the text before the first "@" and, upper-cased, the
// text after it; false (both empty) without "@" or with nothing after it.
bool SplitTargetServer(const std::wstring& name, CPropPageDeployOptions::STargetServer& target);

} // namespace kez::tasks
