#pragma once

#include "base/abstractdata/RowDeployAgent.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <ace/INET_Addr.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMenu;
class CVAgent;
class CVDeployTasksRunningFrame;
class CVDeployTasksRunningView;
class CVThreadForContactingLostDeployAgent;
struct SDeployAgentProperties;

// What the agents pane registers with an agent's connection: the agents it is about. The
// connection hands back the registration's number, by which the pane finds it; a number of
// an ended registration finds nothing.
class CDeployAgentTCPCommunicationUserData
{
public:
    CDeployAgentTCPCommunicationUserData(const std::wstring& name, const ACE_INET_Addr& address)
        : m_vecAgentNames{name}, m_addrAgent(address)
    {
    }

    bool HasName(const std::wstring& name) const
    {
        return std::find(m_vecAgentNames.begin(), m_vecAgentNames.end(), name) != m_vecAgentNames.end();
    }

    // The names that answered the search from the address, the first registered first: they
    // share its one connection, which posts to a window under one number.
    std::vector<std::wstring> m_vecAgentNames;
    ACE_INET_Addr m_addrAgent;
};

// The deploy agents pane of the running-tasks window (form 490): the agents the search
// found and the configured ones, each with its TCP connection, its polling and what it
// reports of itself. A ticked agent with an established connection is polled by the
// running-tasks view. Every network wait runs away from the UI thread.
class CVDeployTasksRunningViewFilter
    : public CVViewWithMasterFrameBase<CVDeployTasksRunningFrame, CVDeployTasksRunningView>
{
    DECLARE_DYNCREATE(CVDeployTasksRunningViewFilter)

public:
    static constexpr UINT kTemplateId = 490;
    // The form's design size in dialog units.
    static constexpr int kTemplateWidth = 160;
    static constexpr int kTemplateHeight = 200;
    static constexpr int kIdLcDeployAgents = 2223;
    static constexpr int kIdPbPreferences = 2228;
    static constexpr UINT kIdMenuDeployAgents = 458;
    enum ECommand : UINT
    {
        ID_PAUSE_DEPLOY_AGENT = 33201,
        ID_STOP_DEPLOY_AGENT = 33202,
        ID_DEPLOY_AGENT_PROPERTIES = 33203,
    };
    // The list's checked-count notification (-197).
    static constexpr UINT kNotifyCheckedCountChanged = 0xFF3B;
    static constexpr const wchar_t* kListKey = L"\\tasksrunning\\listcontrols\\filter";
    static constexpr DWORD kSendTimeoutMs = 500;
    // The longest wait for the registry of found agents on the UI thread.
    static constexpr DWORD kRegistryWaitMs = 3000;
    // The paused background, the text of an agent not connected, the background of a
    // fixed UDP port that differs from the actual one.
    static constexpr COLORREF kColorPaused = 0xBFFFFF;
    static constexpr COLORREF kColorNotConnected = 0x0000FF;
    static constexpr COLORREF kColorFixedPortDiffers = 0x0083E9;
    // What the pane listens to on an agent's connection.
    static const std::set<int>& GetAnswerCodes();

    CVDeployTasksRunningViewFilter();
    ~CVDeployTasksRunningViewFilter() override;

    // --- The list, the search and its merge.
    CVListCtrl& GetAgentsList() { return m_lcDeployAgents; }
    // Starts a search for agents; nothing while one runs.
    void DoSearchForRunningDeployAgents();
    // From the start of a search until its result is merged.
    bool IsSearchRunning() const { return m_bSearchRunning; }
    // Empties the pane and the running-tasks view.
    void DoClean();
    void LoadListSettings(const std::wstring& section);
    void SaveListSettings(const std::wstring& section);
    // Null for an unknown name, and (reported) for a row of another type.
    CRowDeployAgent* FindAgentRow(const std::wstring& name) const;
    CRowDeployAgent* GetAgentRowAt(std::uint64_t index) const;
    // The configured agents by upper-cased host: those of the current login profile, else
    // all of the deploy-agent preferences.
    static std::map<std::wstring, CVAgent> BuildConfiguredAgents();

    // --- Connections, answers and polling.
    // Registers for the agent's answers, connecting first when nobody is connected to it.
    bool EstablishTCPConnection(const ACE_INET_Addr& address, const std::wstring& name, bool* outOfMemory = nullptr);
    void SetETCPConnectionStatus(CRowDeployAgent& row, unsigned char status);
    // Called by the running-tasks view whenever it starts or stops polling an agent;
    // release tells that polling ended because the connection was lost.
    void SetPollingStatus(const std::wstring& name, bool polling, bool release);
    // The row whose check box changed, or 0xFFFFFFFF for any; whether any row is ticked.
    bool ReactOnNumberOfCheckedDeployAgentsChanged(std::uint64_t index);
    // The registration a number of the connection stands for; null when it ended.
    const CDeployAgentTCPCommunicationUserData* FindUserData(std::uint64_t key) const;

    // --- Contacting lost agents.
    void StartThreadForContactingLostDeployAgent(CRowDeployAgent& row);
    void StopPossiblyRunningThreadForContactingLostDeployAgent(const std::wstring& name);
    void StopAllThreadsForContactingLostDeployAgents();
    CVThreadForContactingLostDeployAgent* FindThreadForContactingLostDeployAgent(const std::wstring& name) const;

    // --- Agent commands.
    void DoInitiateDisplayDeployAgentProperties(const ACE_INET_Addr& address, std::uint32_t onThisMachine);
    void DoInitiateDisplayDeployAgentPropertiesOfAgentOnThisMachine();
    // The context menu of the current selection (its popup stays owned by menu); false
    // when the menu cannot be loaded.
    bool BuildContextMenu(CMenu& menu);
    void OnContextMenuCommands(UINT id);
    bool GetLastPropertiesRequestWasForThisMachine() const { return m_bPropertiesForThisMachine; }
    // The agent runs on this computer (the names compared as agent names, in upper case).
    static bool IsLocalAgent(const std::wstring& name);
    std::uint64_t GetSelectedCount() const;
    CRowDeployAgent* GetFirstSelectedRow() const;

    // --- The window's handlers.
    LRESULT OnAgentsAreCollected(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    LRESULT OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam);
    LRESULT OnConnectionIsClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnLostDeployAgentContactedSuccessfully(WPARAM wParam, LPARAM lParam);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnDblclkLcDeployAgents(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNumberOfCheckedDeployAgentsChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNumberOfCheckedDeployAgentsChangedRange(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedPbPreferencesForScanningAgents();
    DECLARE_MESSAGE_MAP()

    // The running-tasks view of the window; null (reported) when it cannot be reached.
    CVDeployTasksRunningView* GetRunningView();
    // The calls into the running-tasks view; a view that cannot be reached is reported.
    virtual void CallInitiatePollingOfOneDeployAgent(const ACE_INET_Addr& address, const std::wstring& name);
    virtual void CallDoReactOnConnectionLost(const std::wstring& name, bool release);
    virtual void CallDoCleanOfRunningView();
    // The property sheet of an agent's properties answer.
    virtual void DisplayDeployAgentProperties(const ACE_INET_Addr& address, const SDeployAgentProperties& properties,
                                              bool onThisMachine);
    virtual void OpenDeployAgentPreferences();
    virtual void Beep();
    // Starts the search of the registry of found agents (the result comes as a message).
    virtual void StartAgentSearch();
    // Interval of new lost-contact threads in ms; 0 takes the options'.
    virtual ULONGLONG GetLostContactIntervalMs() const { return 0; }

private:
    void DefineColumns();
    void ColourName(CRowDeployAgent& row, bool red);
    void ColourPaused(CRowDeployAgent& row, bool paused);
    void ColourFixedPort(CRowDeployAgent& row);
    void RemoveAgentRow(CRowDeployAgent* row);
    // Connects a row: by TCP without a fixed UDP port, else through the lost-contact
    // thread. False when memory ran out.
    bool ConnectRow(CRowDeployAgent& row);
    void CheckRowChange(CRowDeployAgent& row, bool several, bool& unticked);
    void UnregisterFromAgent(const ACE_INET_Addr& address);
    // Makes the registrations asked for, all at once and away from the UI thread.
    void ConnectPendingRegistrations();
    void ForgetUserDataOf(const ACE_INET_Addr& address);
    void HandleAnswer(const CDeployAgentTCPCommunicationUserData& userData, std::uint32_t code, const void* answer);
    // The answer as it concerns the row of one name.
    void HandleAnswerOfName(const std::wstring& name, std::uint32_t code, const void* answer);
    // The section's full key; empty (reported) for an empty section.
    void AddHostListener(const std::wstring& ip);
    void RemoveHostListener(const std::wstring& ip);
    int ShowMessage(const std::wstring& text, UINT type);

    CVListCtrl m_lcDeployAgents;
    CButton m_pbPreferences;
    bool m_bSearchRunning = false;
    bool m_bPropertiesForThisMachine = false;
    std::map<std::wstring, std::unique_ptr<CVThreadForContactingLostDeployAgent>> m_mapThreadsContactingLostAgents;
    // The live registrations with the agents' connections, by the number handed over.
    std::map<std::uint64_t, CDeployAgentTCPCommunicationUserData> m_mapUserData;
    std::uint64_t m_ui64NextUserData = 1;
    std::vector<std::uint64_t> m_vecPendingRegistrations;
    std::set<std::wstring> m_setHostListeners;
};
