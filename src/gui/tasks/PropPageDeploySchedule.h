#pragma once

// The "Schedule" page of the deploy-task sheet: the deploy agent that executes the task
// (chosen among the agents the agent search found), the task's name and description, and
// when it runs: once immediately, once at a start time, recurring until an end time or
// forever, each interval or in realtime with its synchronise options. The page keeps the
// task record as loaded and as edited; the sheet reads the edited one when it stores.

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <ace/INET_Addr.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CPropSheetDeploy;
struct SProgressWindowHandle;

// The data of one entry of the agent combo.
class CCbAgentData : public CDynamicCastEnabler
{
public:
    enum EKind : std::uint32_t
    {
        // "Not set": no agent (new tasks only, always the first entry).
        eKindNotSet = 0,
        // "No deploy agent available": the search found none.
        eKindNoneAvailable = 1,
        // The task's agent, not found by the search.
        eKindNotFound = 2,
        // An agent the search found.
        eKindFound = 3,
    };

    // Kinds 0 to 2. Kind 3 needs all values: without them it is reported and kept as kind 2.
    explicit CCbAgentData(std::uint32_t kind);
    // Kind 3, with the agent's TCP address, version, clock offset (agent minus console,
    // seconds) and deploy behaviour.
    CCbAgentData(const ACE_INET_Addr& address, const DBVERSION& version, std::int64_t clockOffset,
                 bool usesOriginalDDCBehavior);
    ~CCbAgentData() override;

    std::uint32_t GetKind() const { return m_uiKind; }
    // Null unless kind 3.
    const ACE_INET_Addr* GetAddress() const { return m_pAddress.get(); }
    const DBVERSION& GetVersion() const { return m_version; }
    std::int64_t GetClockOffset() const { return m_i64ClockOffset; }
    bool UsesOriginalDDCBehavior() const { return m_bUsesOriginalDDCBehavior; }

private:
    std::uint32_t m_uiKind;
    std::unique_ptr<ACE_INET_Addr> m_pAddress;
    DBVERSION m_version;
    std::int64_t m_i64ClockOffset = 0;
    bool m_bUsesOriginalDDCBehavior = false;
};

class CPropPageDeploySchedule : public CVPropPageBaseSpecial<CPropSheetDeploy>
{
public:
    enum : UINT
    {
        IDD = 519,
        IDI_PAGE = 516,
        IDC_GB_DEPLOY_AGENT = 2401,
        IDC_GB_TASK = 2402,
        IDC_GB_SCHEDULE = 2403,
        IDC_GB_REALTIME_OPTIONS = 2404,
        IDC_ST_DEPLOY_AGENT = 2405,
        IDC_CB_AGENT = 2406,
        IDC_ST_NAME = 2407,
        IDC_ED_NAME = 2408,
        IDC_ST_DESCRIPTION = 2409,
        IDC_ED_DESCRIPTION = 2410,
        IDC_ST_MODE = 2411,
        IDC_CB_TRIGGER_MODE = 2412,
        IDC_ST_TIME_START = 2413,
        IDC_DP_TIME_START = 2414,
        IDC_ST_TIME_END = 2415,
        IDC_DP_TIME_END = 2416,
        IDC_ST_NOTE = 2417,
        IDC_ED_INTERVAL_EACH = 2418,
        IDC_CB_INTERVAL_UNIT_EACH = 2419,
        IDC_CB_SYNC_USERS_AND_GROUPS = 2420,
        IDC_CB_SYNC_OBJECT_TYPES = 2421,
        IDC_CB_SYNC_KEYWORDS = 2422,
        IDC_CB_SYNC_ALERTS = 2423,
        IDC_GB_PROCEED = 2424,
        IDC_CB_IS_TO_REVIEW_DATA = 2425,
        IDC_CB_IS_TO_SEE_ANALYZE = 2426,
        IDC_ST_NOTE_TEXT = 2427,
        IDC_ST_VERSION = 2428,
        IDC_ST_BEHAVIOR = 2429,
        IDC_ST_VERSION_VALUE = 2430,
        IDC_ST_BEHAVIOR_VALUE = 2431,
        IDC_CB_SYNC_USER_SETTINGS = 2432,
        IDC_CB_SYNC_ADD_ONS = 2433,
        IDC_GB_SYNCHRONIZE = 2434,
        IDC_ST_REALTIME_REASONS = 2460,
        IDC_CB_DO_SCHEDULE_TASK = 2461,
        IDC_GB_TAVIK_DATA_OPTIONS = 2462,
        IDC_CB_SYNC_TAVIK_DATA = 2463,
        IDC_PB_REFRESH = 2740,
        IDC_RB_SCHEDULE_REALTIME = 2741,
        IDC_RB_SCHEDULE_EACH = 2742,
        IDC_CB_SCHEDULE_REALTIME_DELETE = 2761,
        IDC_CB_SYNC_VR_STUDIO_SETUPS = 2762,
    };
    // The analysis page, where the wizard goes when the review is not wanted.
    static constexpr UINT kIDDAnalysisPage = 518;
    // The page in dialog units.
    static constexpr int kPageWidth = 300;
    static constexpr int kPageHeight = 356;
    // Without the wizard's "Proceed" group: its bottom less the realtime options' bottom.
    static constexpr int kPageHeightWithoutProceed = kPageHeight - (352 - 314);

    // The trigger modes, as the scheduler's task rows have them.
    enum ETriggerMode : std::int32_t
    {
        eTriggerNone = 0,
        eTriggerOnceImmediate = 1,
        eTriggerOnce = 2,
        eTriggerRecurring = 3,
        eTriggerRecurringForever = 4,
    };
    // The interval units (item data of the unit combo).
    enum EIntervalUnit : std::int32_t
    {
        eUnitNone = 0,
        eUnitSeconds = 1,
        eUnitMinutes = 2,
        eUnitHours = 3,
        eUnitDays = 4,
        eUnitWeeks = 5,
        eUnitMonthly = 6,
        eUnitMonthlyUltimo = 7,
        eUnitQuarterly = 8,
        eUnitQuarterlyUltimo = 9,
        eUnitHalfYearly = 10,
        eUnitYearly = 11,
    };
    // The synchronise flags of realtime tasks; eSyncAll stands for every other bit.
    enum ESyncFlag : std::uint32_t
    {
        eSyncAll = 0x01,
        eSyncUsersAndGroups = 0x02,
        eSyncKeywords = 0x04,
        eSyncAddOns = 0x08,
        eSyncAlerts = 0x10,
        eSyncUserSettings = 0x20,
        eSyncVRStudioSetups = 0x40,
        eSyncObjectTypes = 0x80,
        eSyncEach = 0xFE,
    };
    // The keys of the realtime reasons; eReasonSyncOptionsInfo does not block realtime.
    enum ERealTimeReason : int
    {
        eReasonSourceServer = 1,
        eReasonAgent = 2,
        eReasonNotOnlyFoldersProjects = 3,
        eReasonSearchBased = 4,
        eReasonSyncOptionsInfo = 5,
        eReasonMoreThanOneFolderProject = 6,
        eReasonOriginalDDC = 7,
    };
    // A realtime task runs every five minutes.
    static constexpr std::int32_t kRealTimeInterval = 300;
    // The largest interval count, and the latest time the pickers allow.
    static constexpr std::int32_t kMaxIntervalCount = 2999;
    static constexpr std::int64_t kLatestTime = 2147483647;
    // The default length of a recurring task: 364 days.
    static constexpr std::int64_t kDefaultDuration = 31449600;
    static constexpr COLORREF kColorChanged = RGB(233, 131, 0);
    static constexpr COLORREF kColorNote = RGB(255, 0, 0);

    // The task record.
    struct STaskData
    {
        CUUID m_uuidTask;
        std::wstring m_strAgent;
        std::wstring m_strName;
        std::wstring m_strDescription;
        std::int32_t m_iTriggerMode = eTriggerOnce;
        std::int32_t m_iIntervalUnit = eUnitDays;
        std::int32_t m_iIntervalCount = 1;
        // Seconds since 1970; 0 = not set.
        std::int64_t m_i64Start = 0;
        std::int64_t m_i64End = 0;
        bool m_bRealTime = false;
        bool m_bRealTimeDelete = false;
        std::uint32_t m_uiSyncFlags = 0;
        // 1 when the Tavik data are synchronised.
        std::int32_t m_iSyncTavikData = 0;

        bool operator==(const STaskData& other) const = default;
    };

    // A new task starts with the defaults as loaded record.
    explicit CPropPageDeploySchedule(CPropSheetDeploy* pSheet);
    // An existing task: the record is taken as loaded (interval unit 4 for trigger modes 1
    // and 2) and copied into the edited one.
    CPropPageDeploySchedule(CPropSheetDeploy* pSheet, const STaskData& data);
    ~CPropPageDeploySchedule() override;

    // Takes the record as loaded and edited, as the second constructor does.
    void SetTaskData(const STaskData& data);
    const STaskData& GetTaskData() const { return m_data; }
    const STaskData& GetLoadedTaskData() const { return m_dataLoaded; }
    std::int32_t GetTriggerMode() const { return m_data.m_iTriggerMode; }
    bool IsRealTime() const { return m_data.m_bRealTime; }

    // The interval the scheduler row gets for the record: the unit's seconds times the
    // count, the calendar rule's code, 300 for realtime, 1 for trigger modes other than 3, 4.
    static std::int32_t GetIntervalToStore(const STaskData& data);
    // The unit's length in seconds; 0 for calendar units and unit 0.
    static std::int64_t GetIntervalUnitSeconds(std::int32_t unit);
    // "Once immediate", "Once", "Recurring", "Recurring forever"; empty for other modes.
    static std::wstring GetTriggerModeText(std::int32_t mode);
    // A loaded synchronise value with the all bit replaced by every single bit.
    static std::uint32_t ExpandSyncFlags(std::uint32_t flags);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool Validate() override;

    // The realtime reasons (keys 1 to 7; others are reported). Adding an existing key
    // replaces its text.
    void AddRealTimeReason(int key, const std::wstring& text);
    void RemoveRealTimeReason(int key);
    const std::map<int, std::wstring>& GetRealTimeReasons() const { return m_mapRealTimeReasons; }
    // Whether a reason other than the information of key 5 is present.
    bool HasBlockingRealTimeReason() const;
    // The reasons in key order, numbered "1.) " ... when more than one, separated by "\n";
    // blockingOnly leaves out key 5.
    std::wstring GetRealTimeReasonsText(bool blockingOnly) const;

    // From the data page: its objects are only folders or projects / more than one of them.
    void SetDataOnlyFoldersProjects(bool only);
    void SetDataMoreThanOneFolderProject(bool more);
    // Whether the synchronise options may be used (only "data" under the root in objects).
    void UpdateSyncOptionsAvailability(bool available);
    void PostTriggerModeSelectionCommonStuffForRecurring(bool enable);
    // Whether "Each" is enabled, for the data page.
    bool IsScheduleEachEnabled() const;
    bool IsToSyncTavikData();
    // The synchronise flags from the enabled, checked boxes; the sheet calls it before storing.
    void CollectSyncFlags();

    // Adds an agent to the combo: kind 3 with all values, kind 2 with none.
    void AddAgent(const std::wstring& name, const ACE_INET_Addr* address, const DBVERSION* version,
                  const std::int64_t* clockOffset, const bool* usesOriginalDDCBehavior);
    // Deletes every entry's data and empties the combo.
    void ClearCbAgent();
    // The data of the selected agent entry; null without a selection.
    CCbAgentData* GetSelectedAgentData() const;

    void EnDisableTaskStuff(bool enable);
    void EnDisableScheduleStuff(bool enable);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnDestroy();
    void OnCbnSelchangeCbAgent();
    void OnCbnSelchangeCbTriggerMode();
    void OnCbnSelchangeCbIntervalUnitEach();
    void OnBnClickedPbRefresh();
    void OnBnClickedCbDoScheduleTask();
    void OnBnClickedRbScheduleEach();
    void OnBnClickedRbScheduleRealTime();
    void OnBnClickedCbScheduleRealTimeDelete();
    void OnBnClickedCbSyncTavikData();
    void OnBnClickedCbIsToReviewData();
    void OnBnClickedCbIsToSeeAnalyze();
    void OnBnClickedCbSyncUsersAndGroups();
    void OnBnClickedCbSyncObjectTypes();
    void OnBnClickedCbSyncKeywords();
    void OnBnClickedCbSyncAlerts();
    void OnBnClickedCbSyncVRStudioSetups();
    void OnBnClickedCbSyncUserSettings();
    void OnBnClickedCbSyncAddOns();
    void OnEnChangeEdName();
    void OnEnChangeEdDescription();
    void OnEnChangeEdIntervalEach();
    void OnDatetimechangeDpTimeStart(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDatetimechangeDpTimeEnd(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateCbSyncTavikData(CCmdUI* pCmdUI);
    void OnUpdateRbScheduleRealTime(CCmdUI* pCmdUI);
    LRESULT OnDeployAgentsRefreshed(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeployAgentFound(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

protected:
    using CColorStatic = CColorCtrl<CStatic>;

    kez::preferences::CGroupBox m_gbDeployAgent;
    CColorStatic m_stDeployAgent;
    CComboBox m_cbAgent;
    CButton m_pbRefresh;
    CStatic m_stVersion;
    CStatic m_stVersionValue;
    CStatic m_stBehavior;
    CStatic m_stBehaviorValue;
    CColorStatic m_stNote;
    CColorStatic m_stNoteText;
    kez::preferences::CGroupBox m_gbTask;
    CColorStatic m_stName;
    CEdit m_edName;
    CColorStatic m_stDescription;
    CEdit m_edDescription;
    CCheckButton m_cbDoScheduleTask;
    kez::preferences::CGroupBox m_gbSchedule;
    CColorStatic m_stMode;
    CComboBox m_cbTriggerMode;
    CColorStatic m_stTimeStart;
    CDateTimeCtrl m_dpTimeStart;
    CColorStatic m_stTimeEnd;
    CDateTimeCtrl m_dpTimeEnd;
    CRadioButton m_rbScheduleEach;
    CEdit m_edIntervalEach;
    CComboBox m_cbIntervalUnitEach;
    CRadioButton m_rbScheduleRealTime;
    kez::preferences::CGroupBox m_gbTavikDataOptions;
    CCheckButton m_cbSyncTavikData;
    kez::preferences::CGroupBox m_gbRealTimeOptions;
    CCheckButton m_cbScheduleRealTimeDelete;
    kez::preferences::CGroupBox m_gbSynchronize;
    CCheckButton m_cbSyncUsersAndGroups;
    CCheckButton m_cbSyncObjectTypes;
    CCheckButton m_cbSyncKeywords;
    CCheckButton m_cbSyncAlerts;
    CCheckButton m_cbSyncVRStudioSetups;
    CCheckButton m_cbSyncUserSettings;
    CCheckButton m_cbSyncAddOns;
    CColorStatic m_stRealTimeReasons;
    kez::preferences::CGroupBox m_gbProceed;
    CCheckButton m_cbIsToReviewData;
    CCheckButton m_cbIsToSeeAnalyze;

private:
    // A synchronise box and its bit.
    struct SSyncBox
    {
        CCheckButton CPropPageDeploySchedule::*box;
        std::uint32_t bit;
    };
    static const SSyncBox* SyncBoxes(std::size_t& count);

    CPropSheetDeploy& Sheet() const;
    bool IsExistingTask() const;
    bool IsEditableExistingTask() const;
    bool IsWizardSheet() const;
    // Has the options page adapt its behaviour list to realtime and the mode.
    void DoCbModeStuff();

    void CreateControls();
    void AnchorControls();
    void HideProceedGroup();
    void FillCbTriggerMode();
    void FillCbIntervalUnitEach();
    void SelectCbTriggerMode(std::int32_t mode);
    void SelectCbIntervalUnitEach(std::int32_t unit, std::int32_t mode);
    void PostTriggerModeSelection();
    void CheckSyncStuff(bool show);
    void EnableSyncBoxes(bool enable);
    // Moves the controls' values into the fields and runs the command-UI updates.
    bool RefreshControls();
    void UpdateModified();
    void ColorLabel(CColorStatic& label, bool changed);
    void SetNote(const std::wstring& note);
    void SetWizardButtons();
    void OnWizardBoxClicked(const CCheckButton& box, bool& skip, bool otherSkip);
    bool IsSyncAvailable() const;
    // A new task or realtime already chosen, and no blocking reason.
    bool IsRealTimeAllowed() const;
    // The selected entry is an agent (found or not).
    bool IsAgentSelected() const;
    void SwitchRealTimeOff();
    void SetDefaultTimes(std::int64_t clockOffset);
    void OnSyncBoxClicked(const CCheckButton& box, std::uint32_t bit);
    bool FailValidation(const std::wstring& text, CWnd* focus);
    // Selects the entry of exactly that text, else the first entry; whether it was found.
    bool SelectAgentEntry(const std::wstring& agent);
    CCbAgentData* GetAgentData(int index) const;
    int InsertAgentEntry(int index, const std::wstring& text, std::uint32_t kind);
    // The target servers older than the agents' minimum server version, as the agent's
    // message; empty when none.
    std::wstring TooOldTargetServersText(const std::wstring& agentVersion, const std::wstring& minAgentVersion,
                                         const wchar_t* afterMinimum) const;
    void ApplyNoAgent();
    void FinishAgentSelection();
    void ShowSheetButtonsWhileSearching(bool searching);
    void CloseSearchProgress();

    STaskData m_dataLoaded;
    STaskData m_data;
    std::map<int, std::wstring> m_mapRealTimeReasons;
    SProgressWindowHandle* m_pProgress = nullptr;
    // The page sets controls itself; their notifications change nothing then.
    bool m_bUpdating = false;
    // The start picker's change is moving the end picker's lower bound.
    bool m_bStartMovesEnd = false;
};
