#pragma once

#include "base/abstractdata/VXMLDeployTaskCommand.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/explore/search/SearchAddOnsSeam.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CDBTask;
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
                        const SDeploySearchAdvancedCriteria& criteriaAdvanced, bool bIsToUseSearchInAddOns,
                        const std::set<kez::search::SSearchAddOnValue>& setAddOns, const std::uint16_t* pusServerId,
                        bool bWizard, bool bTreeView, UINT uiInitialPage);
    // An existing task of the server's "sys_Scheduler_Task" table.
    static void Display(CWnd* pParent, UINT uiNotifyMessage, const std::uint16_t* pusServerId, const CUUID& uuidTask,
                        bool bTreeView, bool bEditable, UINT uiInitialPage);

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
    bool IsToUseSearchInAddOns() const;
    void HandleIsToUseFreetextChange(bool bIsToUseFreetext);
    void HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns);
    bool IsSearchBased() const { return m_uiKind == eKindSearchBased; }

    // The one failure exit while storing: takes a stored task back when asked, shows the
    // message (when not empty), ends saving and either reopens the sheet for a retry or
    // closes it like OK.
    void DisplayErrorMessageForFailedSave(const std::wstring& strMessage, bool bClose, bool bDeleteTask);

    BOOL OnInitDialog() override;
    void OnOK() override;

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
    void OnDestroy();
    void OnApply();
    LRESULT OnConnectionIsClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void InitSourceServerNames();
};
