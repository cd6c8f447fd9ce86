// The agents pane in the running window: a ticked agent's tasks are polled by the window's
// list, and an agent that goes is handed from the list back to the pane, which contacts it
// again. The agent is a KEZ_QZAGENT_BINARY process with tasks that do no work.

#include "AgentsPaneFixture.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"

namespace kez::taskviews::test {

namespace {

class AgentsPaneInRunningWindowTest : public ::testing::Test
{
protected:
    using Row = CRowDeployAgent;

    void SetUp() override
    {
        kez::test::agent::LocalMachineFolder();
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        m_previousTargets = kez::net::SetBroadcastTargets({});
        frame = new CVDeployTasksRunningFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Running", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr, 0,
                                  nullptr));
        frame->ShowWindow(SW_SHOW);
        pane = frame->GetViewFilter();
        view = frame->GetViewMain();
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (frame != nullptr && frame->GetSafeHwnd())
            frame->DestroyWindow();
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        kez::net::SetBroadcastTargets(m_previousTargets);
        SetAgentSearch({}, {});
    }
    bool WaitFor(const std::function<bool()>& condition) { return kez::ui::test::RunLoopUntil(condition, 15000); }
    unsigned char State() const
    {
        const Row* row = pane->FindAgentRow(L"AGENT1");
        return row != nullptr ? row->GetTCPConnectionStatus() : 0xFF;
    }

    kez::net::BroadcastTargets m_previousTargets;
    CVDeployTasksRunningFrame* frame = nullptr; // deletes itself with its window
    CVDeployTasksRunningViewFilter* pane = nullptr;
    CVDeployTasksRunningView* view = nullptr;
    kez::test::MessageBoxResponder boxes{IDOK};
};

TEST_F(AgentsPaneInRunningWindowTest, TickedAgentIsPolledAndALostOneContactedAgain)
{
    const std::uint16_t udpPort = FreeUdpPort();
    auto agent = std::make_unique<AgentProcess>();
    ASSERT_TRUE(agent->Start({"--udp-port", std::to_string(udpPort), "--demo-tasks", "2"}));
    const std::uint16_t tcpPort = agent->TcpPort();
    SetAgentSearch({udpPort}, {});
    kez::net::SetBroadcastTargets(
        [udpPort](std::uint16_t) { return std::vector<sockaddr_in>{kez::net::Ipv4Address(INADDR_LOOPBACK, udpPort)}; });

    pane->DoSearchForRunningDeployAgents();
    ASSERT_TRUE(WaitFor([&] { return !pane->IsSearchRunning(); }));
    ASSERT_TRUE(WaitFor([&] { return State() == Row::eTCPEstablished; }));
    ASSERT_TRUE(WaitFor([&] { return view->IsPolling(L"AGENT1") && pane->FindAgentRow(L"AGENT1")->IsPolling(); }));
    EXPECT_TRUE(WaitFor([&] { return view->GetList().GetRowCount() == 2; })) << view->GetList().GetRowCount();

    // The agent goes: the list lets it go, the pane contacts it until it is back.
    agent->Stop();
    ASSERT_TRUE(WaitFor([&] { return State() == Row::eTCPLostContacting; })) << int(State());
    EXPECT_FALSE(view->IsPolling(L"AGENT1"));
    EXPECT_FALSE(pane->FindAgentRow(L"AGENT1")->IsPolling());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);

    agent = std::make_unique<AgentProcess>();
    ASSERT_TRUE(agent->Start(
        {"--udp-port", std::to_string(udpPort), "--tcp-port", std::to_string(tcpPort), "--demo-tasks", "1"}));
    ASSERT_TRUE(WaitFor([&] { return State() == Row::eTCPEstablished; }));
    // Still ticked: polled again.
    EXPECT_TRUE(WaitFor([&] { return view->IsPolling(L"AGENT1") && view->GetList().GetRowCount() == 1; }));

    // Cleaning empties both.
    pane->DoClean();
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 0u);
    EXPECT_FALSE(view->IsPolling(L"AGENT1"));
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

} // namespace

} // namespace kez::taskviews::test
