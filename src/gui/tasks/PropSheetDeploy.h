#pragma once

#include "base/abstractdata/VXMLDeployTaskCommand.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/tasks/PropPageDeploySearchAssignedAddOns.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CDBTask;
class CKezDbServer;
class CRowFiles;
class CPropPageDeployOptions;
class CPropPageDeploySchedule;
class CPropPageDeployData;
class CPropPageDeploySearchBasic;
class CPropPageDeploySearchAdvanced;
class CPropPageDeploySearchAssignedAddOns;
struct SDeploySearchBasicCriteria;
struct SDeploySearchAdvancedCriteria;

// The window in which a deploy task is created, or an existing one shown and changed. A
// file-based sheet has the pages Options, Schedule and Data; a search-based one Options,
// Schedule, Search basic, Search advanced and Search assigned add-ons. The sheet holds what
// the pages share, stores the task on OK and hands it to the deploy agent chosen on the
// Schedule page. The pages read the public fields directly. UI thread only.
class CPropSheetDeploy : public CVPropSheetBase
{
public:
    enum : std::uint32_t
    {
        eKindFileBased = 0, // also a Tavik data sync task and, on display, a realtime task
        eKindSearchBased = 1,
    };

    // The command id of the hidden Apply button: its enabled state is the modified state.
    static constexpr UINT kApplyCommandId = 12321;
    // The style of a modeless sheet.
    static constexpr DWORD kModelessStyle = 0x90C820C4;
    // The longest search text that is stored.
    static constexpr std::size_t kMaxSearchTextLength = 245;

    // What the Schedule page learnt about the selected agent.
    struct SDeployAgentInfo
    {
        bool m_bAvailable = false;
        DBVERSION m_Version;
        bool m_bOriginalDDC = false;
    };

    // A new file-based task (or Tavik data sync task) for the selected objects of one
    // server. A non-empty selection is checked first; a refusal shows its reason and
    // creates nothing. Notify message 0 runs the sheet modally.
    static void Display(CWnd* pParent, UINT uiNotifyMessage, const std::vector<CRowFiles*>& listObjects,
                        const std::uint16_t* pusServerId, bool bWizard, bool bTreeView, UINT uiInitialPage,
                        bool bTavikDataSync);
    // A new search-based task from the criteria of a search.
    static void Display(CWnd* pParent, UINT uiNotifyMessage, const SDeploySearchBasicCriteria& criteriaBasic,
                        const SDeploySearchAdvancedCriteria& criteriaAdvanced,
                        const CPropPageDeploySearchAssignedAddOns::SData& criteriaAddOns,
                        const std::uint16_t* pusServerId, bool bWizard, bool bTreeView, UINT uiInitialPage);
    // An existing task of the server's "sys_Scheduler_Task" table.
    static void Display(CWnd* pParent, UINT uiNotifyMessage, const std::uint16_t* pusServerId, const CUUID& uuidTask,
                        bool bTreeView, bool bEditable, UINT uiInitialPage);

    // The sheets the Display functions show, built with their pages but without a window
    // (Show makes it); null when refused (after telling why) or when a page cannot be made.
    static CPropSheetDeploy* MakeNewFileBasedSheet(CWnd* pParent, UINT uiNotifyMessage,
                                                   const std::vector<CRowFiles*>& listObjects,
                                                   const std::uint16_t* pusServerId, bool bWizard, bool bTreeView,
                                                   UINT uiInitialPage, bool bTavikDataSync);
    static CPropSheetDeploy* MakeNewSearchBasedSheet(CWnd* pParent, UINT uiNotifyMessage,
                                                     const SDeploySearchBasicCriteria& criteriaBasic,
                                                     const SDeploySearchAdvancedCriteria& criteriaAdvanced,
                                                     const CPropPageDeploySearchAssignedAddOns::SData& criteriaAddOns,
                                                     const std::uint16_t* pusServerId, bool bWizard, bool bTreeView,
                                                     UINT uiInitialPage);
    static CPropSheetDeploy* MakeStoredTaskSheet(CWnd* pParent, UINT uiNotifyMessage, const std::uint16_t* pusServerId,
                                                 const CUUID& uuidTask, bool bTreeView, bool bEditable,
                                                 UINT uiInitialPage);
    // Notify message 0: runs the sheet modally and deletes it. Otherwise creates it modeless;
    // it deletes itself when its window goes. False (the sheet deleted) when no window was
    // made.
    static bool Show(CPropSheetDeploy* pSheet, CWnd* pParent, UINT uiNotifyMessage);
    // Deletes the pages of a sheet that is never shown.
    void DeletePages();

    // A new task: view-only, keep OK and editable are false.
    CPropSheetDeploy(std::uint32_t uiKind, LPCWSTR pszCaption, CWnd* pParent, UINT uiNotifyMessage,
                     std::uint16_t usServerId, bool bWizard, bool bTreeView, bool bResizable, UINT uiInitialPage);
    // An existing task: view-only; editable becomes keep OK and editable; the targets are
    // copied.
    CPropSheetDeploy(std::uint32_t uiKind, LPCWSTR pszCaption, UINT uiNotifyMessage, CWnd* pParent,
                     std::uint16_t usServerId, bool bTreeView, bool bResizable, bool bEditable, UINT uiInitialPage,
                     const std::vector<SDeployTaskTargetServer>& vecStoredTargetServers);
    ~CPropSheetDeploy() override;
    CPropSheetDeploy(const CPropSheetDeploy&) = delete;
    CPropSheetDeploy& operator=(const CPropSheetDeploy&) = delete;

    // ---- Operations for the pages ----

    // Changed: the agent is to be registered; then the address must not be null. Not changed:
    // address and name stay.
    void SetDeployAgentToRegister(bool bChanged, const std::string& strAgentName, const ACE_INET_Addr* pAddress);
    bool IsToUseFreetext() const;
    // The wizard buttons of a search page: Finish when the analysis is skipped, else Next.
    void SetSearchPageWizardButtons();
    bool IsToUseSearchInAddOns() const;
    void HandleIsToUseFreetextChange(bool bIsToUseFreetext);
    void HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns);
    bool IsSearchBased() const { return m_uiKind == eKindSearchBased; }

    // The one failure exit while storing: takes a stored task back when asked, shows the
    // message (when not empty), ends saving and either reopens the sheet for a retry or
    // closes it like OK.
    void DisplayErrorMessageForFailedSave(const std::wstring& strMessage, bool bClose, bool bDeleteTask);

    // The Schedule page's record of a stored task: id, agent, name, note, start, end and the
    // trigger mode; the interval is split only for the recurring modes.
    static void FillPropPageDeployScheduleDataFromTaskData(CPropPageDeploySchedule::STaskData& data,
                                                           const CDBTask& task);
    // Why a selection cannot become a new file-based task; empty when it can (an empty
    // selection always can).
    static std::wstring CheckObjectsForNewTask(const std::vector<CRowFiles*>& listObjects);

    // How long the hand-over waits for each answer of the agent: the given milliseconds, or
    // with 0 the console's communication time-out with its connections.
    static void SetAgentAnswerTimeout(DWORD dwTimeoutMs);
    static DWORD GetAgentAnswerTimeout();

    BOOL OnInitDialog() override;
    // Stores the task (and hands it to its agent).
    void OnOK() override;

    // The hand-over to the agent, after a successful store.
    enum EHandOver : std::uint32_t
    {
        eHandOverNone = 0,
        eHandOverWaitingForHandshake = 1,
        eHandOverWaitingForResult = 2,
    };
    EHandOver GetHandOverState() const { return m_eHandOver; }

    // ---- What the sheet and its pages share ----

    std::uint32_t m_uiKind = eKindFileBased;
    // Owned through the base, which deletes the pages.
    CPropPageDeployOptions* m_pPropPageDeployOptions = nullptr;
    CPropPageDeploySchedule* m_pPropPageDeploySchedule = nullptr;
    CPropPageDeployData* m_pPropPageDeployData = nullptr;
    CPropPageDeploySearchBasic* m_pPropPageDeploySearchBasic = nullptr;
    CPropPageDeploySearchAdvanced* m_pPropPageDeploySearchAdvanced = nullptr;
    CPropPageDeploySearchAssignedAddOns* m_pPropPageDeploySearchAssignedAddOns = nullptr;
    bool m_bSkipReview = false;
    bool m_bSkipAnalysis = false;
    // The source server; 255 means none.
    std::uint16_t m_usServerId = 255;
    // Name "@" host, and the same with the host normalised (used in messages).
    std::wstring m_strSourceServerDisplayName;
    std::wstring m_strSourceServerNormalizedName;
    bool m_bDeployAgentToRegister = false;
    ACE_INET_Addr m_addrDeployAgent;
    std::string m_strDeployAgentName;
    SDeployAgentInfo m_DeployAgentInfo;
    // An existing task's row as read; an update writes only what differs from it.
    CVDBRow m_rowStored;
    // A copy of the task record after a successful store.
    CDBTask* m_pDBTaskStored = nullptr;
    bool m_bSaving = false;
    bool m_bEditable = false;
    bool m_bTavikDataSync = false;
    // An existing task's stored "DestinationServers"; null for a new task.
    std::vector<SDeployTaskTargetServer>* m_pvecStoredTargetServers = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void DeleteWithoutWindow() override;
    void OnDestroy();
    void OnApply();
    LRESULT OnConnectionIsClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void InitSourceServerNames();
    // Adds the page; with bPremature its window is made together with the sheet's.
    void AddDeployPage(CPropertyPage* pPage, bool bPremature, const wchar_t* pszWizardTitle);
    bool IsExistingTaskUpdate() const;
    void EnableOkCancel(bool bEnable);
    // The base's OK: hide, post the notify message, end with OK.
    void CloseAsOk();

    // ---- Storing (OnOK) ----
    bool BuildCommand(CVXMLDeployTaskCommand& command, CKezDbServer& source);
    bool BuildTargetServers(CVXMLDeployTaskCommand& command);
    void BuildTaskRecord(CDBTask& task, const CVXMLDeployTaskCommand& command, const CKezDbServer& source) const;

    // ---- The hand-over ----
    void StartHandOver();
    void OnHandshakeAnswer(int iValue);
    void OnAddScheduleServerAnswer(int iValue);
    // Deletes a new task that was written (not an existing one).
    void TakeBackNewTask();
    // The hand-over failed on the console's side: the failure exit, a new task taken back.
    void FailHandOver(const std::wstring& strCause);
    void ArmAnswerTimeout();
    void OnAnswerTimeout(std::uint32_t uiGeneration);

    // Kept for the pages, which read them when their windows are made.
    std::vector<CRowFiles*> m_vecInitialSelection;
    std::vector<SDeployTaskObject> m_vecStoredObjects;
    std::vector<int> m_vecPrematurePages;
    EHandOver m_eHandOver = eHandOverNone;
    // The agent whose connection the window listens to.
    bool m_bRegisteredWithAgent = false;
    ACE_INET_Addr m_addrRegistered;
    std::uint32_t m_uiAnswerGeneration = 0;
    static DWORD s_dwAgentAnswerTimeoutMs;
};
