// The agents pane's commands: the context menu of the selection, pausing, continuing and
// stopping an agent's service with their confirmations, refused commands, and the agent
// properties, also of the agent on this computer. The agents are KEZ_QZAGENT_BINARY processes.

#include "AgentsPaneFixture.h"

#include "base/abstractdata/VHosts.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Menu.h"

namespace kez::taskviews::test {

namespace {

using Thread = CThreadDeployAgentTCPCommunication;

class AgentsPaneCommandsTest : public AgentsPaneTest
{
protected:
    // An agent of the name found, connected and selected.
    void Connect(const std::string& name)
    {
        agent = StartAgent(name);
        ASSERT_NE(agent, nullptr);
        SetSearch({agent->UdpPort()}, {});
        BroadcastTo({agent->UdpPort()});
        ASSERT_TRUE(Search());
        agentName = CKezQZDeployAgentName(kez::utils::Utf8ToWide(name)).GetName();
        ASSERT_TRUE(WaitForState(agentName, Row::eTCPEstablished));
        Select({0});
    }
    void Select(const std::vector<std::uint64_t>& rows)
    {
        CVListCtrl& list = pane->GetAgentsList();
        list.DeselectAllRows();
        for (const std::uint64_t row : rows)
            list.SelectRowAt(row, false, false);
    }
    static void AllowRemoteAgents(bool allow)
    {
        COptionsInternal internal = *CKezDbManagerOptions::Instance()->GetOptionsInternal();
        internal.SetOptionValue<bool>(COptionsInternal::idAllowConfiguringOfNonLocalDeployAgents, allow);
        CKezDbManagerOptions::Instance()->SetOptionsInternal(internal);
    }
    struct SItem
    {
        std::wstring text;
        bool enabled = false;

        bool operator==(const SItem&) const = default;
        friend void PrintTo(const SItem& item, std::ostream* out)
        {
            *out << kez::utils::WideToUtf8(item.text) << (item.enabled ? " (enabled)" : " (greyed)");
        }
    };
    std::vector<SItem> Menu()
    {
        CMenu menu;
        EXPECT_TRUE(pane->BuildContextMenu(menu));
        std::vector<SItem> items;
        CMenu* popup = menu.GetSubMenu(0);
        for (const UINT id : {33201u, 33202u, 33203u}) {
            std::wstring text;
            popup->GetMenuString(id, text, MF_BYCOMMAND);
            items.push_back({text, (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0});
        }
        defaultItem = popup->GetDefaultItem(0);
        menu.DestroyMenu();
        return items;
    }
    bool WaitPaused(bool paused, int timeoutMs = 10000)
    {
        return WaitFor(
            [&] {
                const Row* row = pane->FindAgentRow(agentName);
                return row != nullptr && row->IsPaused() == paused;
            },
            timeoutMs);
    }
    // An answer of the agent's connection as the connection posts it.
    template <class T> void Answer(std::uint32_t code, const T& value)
    {
        const std::uint64_t key = RegistrationOf(agentName);
        ASSERT_NE(key, 0u);
        auto* answer = new Thread::SAnswer<T>(code, key, value);
        ::SendMessageW(pane->GetSafeHwnd(), Thread::m_stcuiHasReceivedAnswer,
                       reinterpret_cast<WPARAM>(static_cast<Thread::SAnswerBase*>(answer)), static_cast<LPARAM>(key));
    }

    void TearDown() override
    {
        AllowRemoteAgents(false);
        AgentsPaneTest::TearDown();
    }

    std::unique_ptr<AgentProcess> agent;
    std::wstring agentName;
    UINT defaultItem = 0;
};

TEST_F(AgentsPaneCommandsTest, MenuFollowsTheSelectionTheAgentAndItsState)
{
    const std::string local = kez::utils::WideToUtf8(GetLocalComputerName());
    ASSERT_NO_FATAL_FAILURE(Connect(local));
    const std::wstring& name = agentName;
    const std::vector<SItem> resourceTexts = {
        {L"P&ause this deploy agent", false}, {L"&Stop this deploy agent", false}, {L"&Properties...", false}};

    // The agent on this computer, established.
    EXPECT_EQ(Menu(), (std::vector<SItem>{{L"&Pause deploy agent '" + name + L"'...", true},
                                          {L"&Stop deploy agent '" + name + L"'...", true},
                                          {L"&Properties of deploy agent '" + name + L"'...", true}}));
    EXPECT_EQ(defaultItem, 33203u);

    // Paused: continue, and no stop.
    pane->FindAgentRow(name)->SetPaused(true);
    EXPECT_EQ(Menu(), (std::vector<SItem>{{L"&Continue deploy agent '" + name + L"'...", true},
                                          {L"&Stop deploy agent '" + name + L"'...", false},
                                          {L"&Properties of deploy agent '" + name + L"'...", true}}));
    pane->FindAgentRow(name)->SetPaused(false);

    // Not established: nothing but the texts.
    pane->SetETCPConnectionStatus(*pane->FindAgentRow(name), Row::eTCPLost);
    EXPECT_EQ(Menu(), (std::vector<SItem>{{L"&Pause deploy agent '" + name + L"'...", false},
                                          {L"&Stop deploy agent '" + name + L"'...", false},
                                          {L"&Properties of deploy agent '" + name + L"'...", false}}));
    // A double click on an agent that is not connected asks nothing.
    NMITEMACTIVATE click;
    click.iItem = 0;
    LRESULT result = 1;
    pane->OnDblclkLcDeployAgents(&click.hdr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(pane->sheets.empty());

    // No selection: the resource texts, greyed.
    Select({});
    EXPECT_EQ(Menu(), resourceTexts);
}

TEST_F(AgentsPaneCommandsTest, RemoteAgentIsCommandedOnlyWhenAllowed)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Remote-Agent"));
    const std::wstring& name = agentName;
    EXPECT_EQ(Menu(), (std::vector<SItem>{{L"&Pause deploy agent '" + name + L"'...", false},
                                          {L"&Stop deploy agent '" + name + L"'...", false},
                                          {L"&Properties of deploy agent '" + name + L"'...", true}}));
    AllowRemoteAgents(true);
    EXPECT_EQ(Menu(), (std::vector<SItem>{{L"&Pause deploy agent '" + name + L"'...", true},
                                          {L"&Stop deploy agent '" + name + L"'...", true},
                                          {L"&Properties of deploy agent '" + name + L"'...", true}}));
}

TEST_F(AgentsPaneCommandsTest, PauseAndContinueAreConfirmedAndFollowTheAgentsEvents)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Agent1"));

    // No at the question sends nothing.
    boxes.QueueAnswer(IDNO);
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_PAUSE_DEPLOY_AGENT);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Are you sure you want to pause the deploy agent 'AGENT1'?");
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_FALSE(WaitPaused(true, 300));

    boxes.QueueAnswer(IDYES);
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_PAUSE_DEPLOY_AGENT);
    ASSERT_TRUE(WaitPaused(true));
    const Row* row = pane->FindAgentRow(agentName);
    EXPECT_TRUE(HasColour(*row, 0, CVListCtrlColorInfo::kBackgroundColor, 0xBFFFFF));
    EXPECT_EQ(Cell(*row, Row::eColPaused), L"Yes");

    boxes.QueueAnswer(IDYES);
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_PAUSE_DEPLOY_AGENT);
    EXPECT_EQ(boxes.Last().text, L"Are you sure you want to continue the deploy agent 'AGENT1'?");
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1));
    ASSERT_TRUE(WaitPaused(false));
    EXPECT_FALSE(pane->FindAgentRow(agentName)->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    EXPECT_EQ(boxes.Count(), 3u) << "accepted commands show nothing more";
}

TEST_F(AgentsPaneCommandsTest, RefusedAndUnsentCommandsAreReported)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Agent1"));
    const struct
    {
        std::uint32_t code;
        int error;
        const wchar_t* text; // null: nothing shown
    } answers[] = {
        {211, 0, nullptr},
        {211, 3, L"The deploy agent could not be paused!"},
        {212, 1, L"The deploy agent could not be continued!"},
        {213, 7, L"The deploy agent could not be stopped!"},
    };
    for (const auto& answer : answers) {
        boxes.Clear();
        if (answer.code == 211)
            Answer(answer.code, static_cast<EPauseServiceError>(answer.error));
        else if (answer.code == 212)
            Answer(answer.code, static_cast<EContinueServiceError>(answer.error));
        else
            Answer(answer.code, static_cast<EStopServiceError>(answer.error));
        if (answer.text == nullptr) {
            EXPECT_EQ(boxes.Count(), 0u) << answer.code;
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u) << answer.code;
        EXPECT_EQ(boxes.Last().text, answer.text);
        EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_OK));
    }

    // Without a connection nothing can be sent; the command says so.
    const ACE_INET_Addr address = pane->FindAgentRow(agentName)->GetAgentAddress();
    agent->Stop();
    ASSERT_TRUE(WaitForState(agentName, Row::eTCPLost));
    pane->SetETCPConnectionStatus(*pane->FindAgentRow(agentName), Row::eTCPEstablished);
    boxes.Clear();
    boxes.QueueAnswers({IDYES, IDOK, IDYES, IDOK});
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_PAUSE_DEPLOY_AGENT);
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_STOP_DEPLOY_AGENT);
    const std::vector<kez::test::MessageBoxResponder::Box> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].text, L"Could not connect to the deploy agent service.\nIt cannot be continued right now!");
    EXPECT_EQ(shown[2].text, L"Are you sure you want to stop the deploy agent 'AGENT1'?");
    EXPECT_EQ(shown[3].text, L"Could not connect to the deploy agent service.\nIt cannot be stopped right now!");
    boxes.Clear();
    pane->DoInitiateDisplayDeployAgentProperties(address, 0);
    EXPECT_EQ(boxes.Last().text,
              L"Failed to communicate with the deploy agent service.\nIts properties cannot be displayed right now!");
}

TEST_F(AgentsPaneCommandsTest, StoppedAgentIsLost)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Agent1"));
    boxes.QueueAnswer(IDYES);
    pane->OnContextMenuCommands(CVDeployTasksRunningViewFilter::ID_STOP_DEPLOY_AGENT);
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    ASSERT_TRUE(WaitForState(agentName, Row::eTCPLost));
    EXPECT_EQ(pane->calls.back(), (CRecordingAgentsPane::SCall{"lost", agentName, true}));
}

TEST_F(AgentsPaneCommandsTest, PropertiesOpenFromTheAgentsAnswer)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Agent1"));
    NMITEMACTIVATE click;
    click.iItem = 0;
    LRESULT result = 1;
    pane->OnDblclkLcDeployAgents(&click.hdr, &result);
    ASSERT_TRUE(WaitFor([&] { return pane->sheets.size() == 1; }));
    EXPECT_EQ(pane->sheets[0].address, pane->FindAgentRow(agentName)->GetAgentAddress());
    EXPECT_FALSE(pane->sheets[0].onThisMachine);
    EXPECT_FALSE(pane->GetLastPropertiesRequestWasForThisMachine());

    // A double click beside the rows does nothing.
    click.iItem = -1;
    pane->OnDblclkLcDeployAgents(&click.hdr, &result);
    EXPECT_FALSE(WaitFor([&] { return pane->sheets.size() > 1; }, 300));
    pane->OnBnClickedPbPreferencesForScanningAgents();
    EXPECT_EQ(pane->preferences, 1);
}

TEST_F(AgentsPaneCommandsTest, AgentOnThisComputerOpensItsProperties)
{
    // Not found by any search: the user is told how to reach it.
    pane->DoInitiateDisplayDeployAgentPropertiesOfAgentOnThisMachine();
    EXPECT_EQ(boxes.Last().text.rfind(L"Failed to contact the locally running deploy agent service.", 0), 0u);
    EXPECT_TRUE(pane->sheets.empty());

    // Found but not connected by the pane: connected first, then asked.
    agent = StartAgent(kez::utils::WideToUtf8(GetLocalComputerName()));
    ASSERT_NE(agent, nullptr);
    SetSearch({agent->UdpPort()}, {});
    BroadcastTo({agent->UdpPort()});
    kez::test::TestWindow other;
    CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(other.Handle(), true, false);
    ASSERT_TRUE(other.Target().WaitFor(1, CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed));
    for (const MSG& msg : other.Target().Take())
        delete reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(msg.wParam);
    boxes.Clear();
    pane->DoInitiateDisplayDeployAgentPropertiesOfAgentOnThisMachine();
    ASSERT_TRUE(WaitFor([&] { return pane->sheets.size() == 1; }));
    EXPECT_TRUE(pane->sheets[0].onThisMachine);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AgentsPaneCommandsTest, AgentReportsChangeItsRow)
{
    ASSERT_NO_FATAL_FAILURE(Connect("Agent1"));
    const Row* row = pane->FindAgentRow(agentName);
    Answer<Thread::EEventServicePaused>(605, Thread::eEventServicePaused);
    Answer<Thread::EEventServicePaused>(605, Thread::eEventServicePaused);
    EXPECT_TRUE(row->IsPaused());
    EXPECT_TRUE(HasColour(*row, 0, CVListCtrlColorInfo::kBackgroundColor, 0xBFFFFF));
    Answer<Thread::EEventServiceContinued>(606, Thread::eEventServiceContinued);
    EXPECT_FALSE(row->IsPaused());
    EXPECT_FALSE(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));

    Answer(614, SHAStatus(L"PARTNER", 1, 2, 0, L"connected"));
    EXPECT_EQ(Cell(*row, Row::eColHAInfo), L"Has 'PARTNER' as HA Partner (connected)");
    Answer(615, true);
    EXPECT_EQ(Cell(*row, Row::eColUsesOriginalDDCBehavior), L"Original DDC");
    Answer(615, false);
    EXPECT_EQ(Cell(*row, Row::eColUsesOriginalDDCBehavior), L"Standard");

    // A refused handshake.
    Answer(101, static_cast<EValidateHandshakeError>(1));
    EXPECT_EQ(StateText(*row), L"invalid handshake");
    EXPECT_TRUE(HasColour(*row, Row::eColName, CVListCtrlColorInfo::kTextColor, 0x0000FF));

    // An answer under a number the pane never gave changes nothing.
    auto* stray = new Thread::SAnswer<Thread::EEventServicePaused>(605, 987654, Thread::eEventServicePaused);
    ::SendMessageW(pane->GetSafeHwnd(), Thread::m_stcuiHasReceivedAnswer,
                   reinterpret_cast<WPARAM>(static_cast<Thread::SAnswerBase*>(stray)), 987654);
    EXPECT_FALSE(row->IsPaused());
    ::SendMessageW(pane->GetSafeHwnd(), Thread::m_stcuiConnectionIsClosed, 0, 987654);
    EXPECT_EQ(StateText(*row), L"invalid handshake");
}

TEST_F(AgentsPaneCommandsTest, CleaningEmptiesThePaneAndTheView)
{
    const std::uint16_t port = FreeUdpPort();
    SetSearch({}, {Configured(L"127.0.0.1", port)});
    ASSERT_TRUE(Search());
    // Starting again stops the agent's earlier thread first.
    const CVThreadForContactingLostDeployAgent* first = pane->FindThreadForContactingLostDeployAgent(L"127.0.0.1");
    ASSERT_NE(first, nullptr);
    pane->StartThreadForContactingLostDeployAgent(*pane->FindAgentRow(L"127.0.0.1"));
    const CVThreadForContactingLostDeployAgent* second = pane->FindThreadForContactingLostDeployAgent(L"127.0.0.1");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsRunning());
    EXPECT_EQ(StateText(*pane->FindAgentRow(L"127.0.0.1")), L"lost (contacting...)");
    pane->DoClean();
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 0u);
    EXPECT_EQ(pane->FindThreadForContactingLostDeployAgent(L"127.0.0.1"), nullptr);
    EXPECT_EQ(pane->calls.back(), (CRecordingAgentsPane::SCall{"clean", L"", false}));

    // A host-name message for a host of no row is only deleted.
    auto* resolved = new CVHosts::CVMessageHostResolved(L"10.1.2.3");
    ::SendMessageW(pane->GetSafeHwnd(), CVHosts::GetMessageSentWhenResolved(), reinterpret_cast<WPARAM>(resolved), 0);
}

} // namespace

} // namespace kez::taskviews::test
