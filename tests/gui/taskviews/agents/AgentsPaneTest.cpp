// The deploy agents pane: its list, the search and the merge of its result, the connections
// to qzagent processes, polling switched by the check boxes, lost agents contacted again,
// and the commands to an agent's service. The agents are KEZ_QZAGENT_BINARY processes.

#include "AgentsPaneFixture.h"

#include "base/abstractdata/VHosts.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/platform/ui/Menu.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cwctype>
#include <thread>

namespace kez::taskviews::test {

namespace {

// ---- The list ----

TEST_F(AgentsPaneTest, ListHasTheAgentColumnsAndShowsSixOfThem)
{
    CVListCtrl& list = pane->GetAgentsList();
    const std::vector<std::pair<std::int32_t, const wchar_t*>> titles = {
        {1, L"Deploy agent"},
        {2, L"TCP port"},
        {3, L"TCP connection"},
        {4, L"Polling?"},
        {5, L"Host network IP"},
        {6, L"Host network name"},
        {7, L"Host network name duration"},
        {8, L"Paused?"},
        {9, L"UDP port"},
        {10, L"UDP port fixed"},
        {11, L"Fixed?"},
        {12, L"Version"},
        {13, L"High availability"},
        {14, L"Deploy behavior"},
    };
    for (const auto& [id, title] : titles) {
        const SVListCtrlColumn* column = list.GetColumn(id);
        // Asserted rather than expected, because the next checks dereference the column.
        ASSERT_NE(column, nullptr) << id;
        EXPECT_EQ(column->m_strName, title);
        // The agent's name is the one column the user cannot take out; ids 2 to 14 must all be
        // removable.
        EXPECT_EQ(column->m_bRemovable, id != 1) << id;
    }
    std::vector<std::int32_t> shown;
    for (int i = 0; i < list.GetColumnCount(); ++i)
        shown.push_back(list.GetColumnIdAt(i));
    // This is display order, not id order: "Deploy behavior" (14) stands before "High
    // availability" (13). The other eight columns exist but start hidden.
    EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 3, 8, 12, 14, 13}));
    EXPECT_TRUE(list.IsSortColumn(1));
    // The check boxes switch polling on and off, so the list is of no use for that without this
    // style.
    EXPECT_NE(list.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
}

TEST_F(AgentsPaneTest, LayoutIsStoredUnderTheSectionAndTheListKey)
{
    CVListCtrl& list = pane->GetAgentsList();
    // The IP column is not among the six shown at the start. Its return after the load can
    // therefore come only from the stored layout and not from the defaults.
    list.DisplayColumn(Row::eColHostNetworkIP, false);
    pane->SaveListSettings(L"layouts\\agents-test");
    list.RemoveColumn(Row::eColHostNetworkIP);
    // Confirms that the column is really gone, since otherwise the check after loading would pass
    // even if nothing had been read.
    ASSERT_FALSE(list.IsColumnDisplayed(Row::eColHostNetworkIP));
    pane->LoadListSettings(L"layouts\\agents-test");
    EXPECT_TRUE(list.IsColumnDisplayed(Row::eColHostNetworkIP));

    // The list's key sits below the section.
    CVListCtrl other;
    ASSERT_TRUE(
        other.Create(L"ListView", nullptr, WS_CHILD | LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 100, 100}, &frame, 77));
    other.SetColumns(list.GetColumnDefinitions());
    // Reads the layout back with the full path spelled out: the root key plus the section given to
    // SaveListSettings, then the list's own key. A change to either part in the pane would lose
    // the layouts users have stored, and this second list would notice it.
    EXPECT_TRUE(other.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\layouts\\agents-test",
                                               L"tasksrunning\\listcontrols\\filter"));
    EXPECT_TRUE(other.IsColumnDisplayed(Row::eColHostNetworkIP));
    other.DestroyWindow();
}

// ---- Searching and connecting ----

TEST_F(AgentsPaneTest, FoundAgentIsConnectedTickedAndPolled)
{
    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1");
    ASSERT_NE(agent, nullptr);
    SetSearch({agent->UdpPort()}, {});
    BroadcastTo({agent->UdpPort()});

    ASSERT_TRUE(Search());
    // The process was started as "Agent1" but its row is found as "AGENT1", the spelling used for
    // look-ups throughout these tests.
    Row* row = pane->FindAgentRow(L"AGENT1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Cell(*row, Row::eColTCPPort), std::to_wstring(agent->TcpPort()));
    EXPECT_EQ(Cell(*row, Row::eColHostNetworkIP), L"127.0.0.1");
    EXPECT_EQ(Cell(*row, Row::eColUDPPort), std::to_wstring(agent->UdpPort()));
    // The agent was found by broadcast and not configured, so there is no fixed port to show. The
    // configured cases below expect a number here.
    EXPECT_EQ(Cell(*row, Row::eColUDPPortFixed), L"N/A");
    EXPECT_EQ(Cell(*row, Row::eColPaused), L"No");
    EXPECT_EQ(pane->FindThreadForContactingLostDeployAgent(L"AGENT1"), nullptr)
        << "an agent without a fixed port is connected at once";

    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished)) << StateText(*pane->FindAgentRow(L"AGENT1"));
    // Fetched again because messages were handled while waiting, and the earlier pointer may no
    // longer be the row in the list.
    row = pane->FindAgentRow(L"AGENT1");
    EXPECT_EQ(Cell(*row, Row::eColTCPConnectionStatus), L"established");
    EXPECT_TRUE(row->IsChecked());
    // Red text marks an agent that is lost or still being contacted, so a connected one must not
    // have it.
    EXPECT_FALSE(HasColour(*row, Row::eColName, CVListCtrlColorInfo::kTextColor, 0x0000FF));
    // The tick and the subscription's answer both ask the view to poll; it keeps its first.
    ASSERT_TRUE(WaitFor([&] { return pane->Count("poll", L"AGENT1") == 2; }));
    EXPECT_TRUE(pane->GetAgentsList().IsWindowEnabled());

    // The view reports its polling; an untick ends it.
    pane->SetPollingStatus(L"AGENT1", true, false);
    EXPECT_EQ(Cell(*row, Row::eColPolling), L"Yes");
    pane->GetAgentsList().SetRowCheckByPointer(row, false);
    // An untick on a live connection goes to the view as "lost" with release false: the polling
    // ends but the connection stays. When the connection itself breaks, the same call carries
    // true.
    EXPECT_EQ(pane->calls.back(), (Pane::SCall{"lost", L"AGENT1", false}));
    // Plays the view's answer. With the last argument false the agent is not handed back for
    // contacting, which is why no contacting thread may exist afterwards.
    // LostAgentIsContactedAgainAndKeepsItsTick passes true and expects one.
    pane->SetPollingStatus(L"AGENT1", false, false);
    EXPECT_EQ(Cell(*row, Row::eColPolling), L"No");
    EXPECT_EQ(pane->FindThreadForContactingLostDeployAgent(L"AGENT1"), nullptr);
}

// Names that answer the search from one address (one agent that goes by several names, or
// agents behind one forwarded port) each get a row of their own over the one connection.
TEST_F(AgentsPaneTest, SeveralNamesAtOneAddressEachGetAnEstablishedRow)
{
    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1");
    ASSERT_NE(agent, nullptr);
    const std::vector<std::string> answers = kez::test::agent::Search(agent->Host(), agent->UdpPort());
    ASSERT_EQ(answers.size(), 1u);
    // Responders that answer the search with the agent's answer under other names (of the same
    // length), from loopback.
    std::vector<std::string> renamed;
    for (const char* name : {"Agent2", "Agent3"}) {
        std::string answer = answers[0];
        // Replaces each occurrence in the raw answer. Both names have six characters, so nothing
        // else in the bytes moves, and since the new name does not contain "Agent1" the loop moves
        // on past it and ends.
        for (std::size_t at = answer.find("Agent1"); at != std::string::npos; at = answer.find("Agent1", at))
            answer.replace(at, 6, name);
        renamed.push_back(answer);
    }
    std::vector<int> responders;
    // The real agent's port comes first and the responders' ports are added below, so the search
    // reaches all three names through the same list.
    std::vector<std::uint16_t> ports = {agent->UdpPort()};
    for (std::size_t i = 0; i < renamed.size(); ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = kez::net::Ipv4Address(INADDR_LOOPBACK, 0);
        socklen_t length = sizeof local;
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        responders.push_back(fd);
        ports.push_back(ntohs(local.sin_port));
    }
    // Set by the test and read by the answering thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop) {
            for (std::size_t i = 0; i < responders.size(); ++i) {
                char buffer[64];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                // MSG_DONTWAIT lets one thread serve both sockets and still look at the stop flag.
                // The request's content is not examined: any datagram that is not empty gets the
                // prepared answer, sent back to the address it came from.
                if (::recvfrom(responders[i], buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                               &length) > 0)
                    ::sendto(responders[i], renamed[i].data(), renamed[i].size(), 0,
                             reinterpret_cast<const sockaddr*>(&from), length);
            }
            // Keeps the loop from spinning at full load while no request is waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    SetSearch(ports, {});
    BroadcastTo(ports);
    // The result is kept and asserted only after the thread is joined and the sockets are closed.
    // An ASSERT here would leave the function at once, and destroying a thread that is still
    // joinable ends the whole process.
    const bool searched = Search();
    stop = true;
    answering.join();
    for (const int fd : responders)
        ::close(fd);
    ASSERT_TRUE(searched);

    for (const wchar_t* name : {L"AGENT1", L"AGENT2", L"AGENT3"}) {
        SCOPED_TRACE(name);
        const Row* row = pane->FindAgentRow(name);
        ASSERT_NE(row, nullptr);
        // The renamed answers are copies of the real one, so all three rows carry the one agent's
        // TCP port and lead to the same connection.
        EXPECT_EQ(Cell(*row, Row::eColTCPPort), std::to_wstring(agent->TcpPort()));
        ASSERT_TRUE(WaitForState(name, Row::eTCPEstablished)) << StateText(*pane->FindAgentRow(name));
        EXPECT_TRUE(pane->FindAgentRow(name)->IsChecked());
        // Sharing a connection does not mean sharing its events by luck: each name needs a
        // registration under which the pane can find it.
        EXPECT_NE(RegistrationOf(name), 0u);
    }
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 3u);
}

TEST_F(AgentsPaneTest, ConfiguredAgentIsContactedByUdpFirst)
{
    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1");
    ASSERT_NE(agent, nullptr);
    // No search ports are set, so the agent can be found only through its configured host and
    // port.
    SetSearch({}, {Configured(L"127.0.0.1", agent->UdpPort())});

    ASSERT_TRUE(Search());
    Row* row = pane->FindAgentRow(L"AGENT1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u) << "found and configured make one row";
    EXPECT_EQ(Cell(*row, Row::eColUDPPortFixed), std::to_wstring(agent->UdpPort()));
    EXPECT_EQ(Cell(*row, Row::eColUDPPortIsFixed), L"Yes");
    // The configured port and the one that answered are the same, so the background stays
    // unmarked. The next test has them differ and expects this colour in both port cells.
    EXPECT_FALSE(HasColour(*row, Row::eColUDPPort, CVListCtrlColorInfo::kBackgroundColor, 0x0083E9));

    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_TRUE(pane->FindAgentRow(L"AGENT1")->IsChecked());
    // Waited for and not checked at once, because the contacting thread may still be registered
    // for a moment after the row turns established.
    EXPECT_TRUE(WaitFor([&] { return pane->FindThreadForContactingLostDeployAgent(L"AGENT1") == nullptr; }));
}

TEST_F(AgentsPaneTest, FixedPortThatIsNotTheAgentsIsMarked)
{
    // Configured on a port it does not answer on, found by the broadcast on its own.
    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1");
    ASSERT_NE(agent, nullptr);
    // A free port stands in for a wrong setting: the configured port stays silent, while the
    // broadcast reaches the agent on its real one.
    const std::uint16_t configured = FreeUdpPort();
    SetSearch({agent->UdpPort()}, {Configured(L"127.0.0.1", configured)});
    BroadcastTo({agent->UdpPort()});
    ASSERT_TRUE(Search());
    const Row* row = pane->FindAgentRow(L"AGENT1");
    ASSERT_NE(row, nullptr);
    // The row keeps both numbers. If the agent listens on 5001 but is configured with 5002, the
    // fixed column shows 5002 and the UDP column 5001, and both cells are marked.
    EXPECT_EQ(Cell(*row, Row::eColUDPPortFixed), std::to_wstring(configured));
    EXPECT_EQ(Cell(*row, Row::eColUDPPort), std::to_wstring(agent->UdpPort()));
    for (const unsigned column : {Row::eColUDPPort, Row::eColUDPPortFixed})
        EXPECT_TRUE(HasColour(*row, column, CVListCtrlColorInfo::kBackgroundColor, 0x0083E9)) << column;
    // The contacting thread asks it on the port it answered on.
    EXPECT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u);
}

TEST_F(AgentsPaneTest, ConfiguredAgentThatAnswersLaterReplacesItsPlaceholder)
{
    // Chosen before any agent exists, so that the search meets silence first and the agent started
    // later can take exactly this port.
    const std::uint16_t port = FreeUdpPort();
    SetSearch({}, {Configured(L"127.0.0.1", port)});
    ASSERT_TRUE(Search());
    // Until the agent has answered, its name is unknown, so the row and its contacting thread go
    // by the configured host.
    Row* placeholder = pane->FindAgentRow(L"127.0.0.1");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(Cell(*placeholder, Row::eColTCPPort), L"N/A");
    EXPECT_EQ(Cell(*placeholder, Row::eColHostNetworkIP), L"127.0.0.1");
    EXPECT_EQ(Cell(*placeholder, Row::eColTCPConnectionStatus), L"none (contacting...)");
    EXPECT_TRUE(HasColour(*placeholder, Row::eColName, CVListCtrlColorInfo::kTextColor, 0x0000FF));
    EXPECT_NE(pane->FindThreadForContactingLostDeployAgent(L"127.0.0.1"), nullptr);

    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1", {"--udp-port", std::to_string(port)});
    ASSERT_NE(agent, nullptr);
    // No new search is made here. The contacting thread reaches the agent by itself, helped by the
    // short interval the recording pane returns. The placeholder pointer must not be used from
    // here on, as its row is replaced.
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_EQ(pane->FindAgentRow(L"127.0.0.1"), nullptr);
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u);
    const Row* row = pane->FindAgentRow(L"AGENT1");
    EXPECT_EQ(Cell(*row, Row::eColTCPPort), std::to_wstring(agent->TcpPort()));
    EXPECT_TRUE(row->IsChecked());
    EXPECT_EQ(pane->FindThreadForContactingLostDeployAgent(L"127.0.0.1"), nullptr);
    // The agent is known to later look-ups.
    CKezQZDeployAgentInfo info;
    DWORD wait = 1000;
    // The lower-case spelling shows that the look-up does not depend on the case of the name.
    EXPECT_TRUE(CKezQZDeployAgents::Instance()->GetDeployAgent(L"agent1", info, wait));

    // A search that no longer finds it keeps the configured row.
    ASSERT_TRUE(Search());
    EXPECT_NE(pane->FindAgentRow(L"AGENT1"), nullptr);
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u);
}

TEST_F(AgentsPaneTest, ConfiguredAgentAnsweringFromAnotherAddressIsConnected)
{
    // On every address the agent answers a datagram to 127.0.0.5 from 127.0.0.1.
    const std::unique_ptr<AgentProcess> agent = StartAgent("Agent1", {"--bind", "0.0.0.0"});
    ASSERT_NE(agent, nullptr);
    SetSearch({}, {Configured(L"127.0.0.5", agent->UdpPort())});
    ASSERT_TRUE(Search());
    const Row* row = pane->FindAgentRow(L"AGENT1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Cell(*row, Row::eColHostNetworkIP), L"127.0.0.5");
    EXPECT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u);
}

TEST_F(AgentsPaneTest, LostAgentIsContactedAgainAndKeepsItsTick)
{
    // Both ports are held fixed in this test: the UDP port is chosen here and the TCP port is read
    // before the stop, so that the restarted agent is found at the address the pane already knows.
    const std::uint16_t udpPort = FreeUdpPort();
    std::unique_ptr<AgentProcess> agent = StartAgent("Agent1", {"--udp-port", std::to_string(udpPort)});
    ASSERT_NE(agent, nullptr);
    const std::uint16_t tcpPort = agent->TcpPort();
    SetSearch({udpPort}, {});
    BroadcastTo({udpPort});
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    // Marks the agent as polled. Without this the lost connection would not go through the view,
    // and the agent would wait for the next search, as SearchAgainReconnectsAnAgentOnItsNewPort
    // shows.
    pane->SetPollingStatus(L"AGENT1", true, false);

    // The connection ends: the view hears of it, ends polling and hands the agent back.
    agent->Stop();
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPLost));
    EXPECT_EQ(pane->calls.back(), (Pane::SCall{"lost", L"AGENT1", true}));
    EXPECT_TRUE(HasColour(*pane->FindAgentRow(L"AGENT1"), Row::eColName, CVListCtrlColorInfo::kTextColor, 0x0000FF));
    // Plays the view handing the agent back. The last argument true is what starts the contacting,
    // and the state text changes from plain lost to "lost (contacting...)".
    pane->SetPollingStatus(L"AGENT1", false, true);
    EXPECT_EQ(StateText(*pane->FindAgentRow(L"AGENT1")), L"lost (contacting...)");
    ASSERT_NE(pane->FindThreadForContactingLostDeployAgent(L"AGENT1"), nullptr);

    // Ticking an agent that is not connected is undone with a beep.
    Row* row = pane->FindAgentRow(L"AGENT1");
    // The row is still ticked from before the loss, so it is unticked first. That makes the next
    // call a real change, and the untick itself causes no beep.
    pane->GetAgentsList().SetRowCheckByPointer(row, false);
    pane->GetAgentsList().SetRowCheckByPointer(row, true);
    EXPECT_FALSE(row->IsChecked());
    EXPECT_EQ(pane->beeps, 1);
    pane->GetAgentsList().SetRowCheckByPointer(row, true);
    EXPECT_EQ(pane->beeps, 2);
    // Taken while the agent is away, so that the comparison at the end shows whether the reconnect
    // asked for polling.
    const std::size_t polls = pane->Count("poll", L"AGENT1");

    // Back on the same ports: contacted, connected again, the check box left as it was.
    agent = StartAgent("Agent1", {"--udp-port", std::to_string(udpPort), "--tcp-port", std::to_string(tcpPort)});
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    row = pane->FindAgentRow(L"AGENT1");
    // A reconnect leaves the check box alone, whereas the first connection of a newly found agent
    // ticks it. An agent the user has unticked must not start polling again by itself.
    EXPECT_FALSE(row->IsChecked());
    EXPECT_TRUE(WaitFor([&] { return pane->FindThreadForContactingLostDeployAgent(L"AGENT1") == nullptr; }));
    EXPECT_EQ(pane->Count("poll", L"AGENT1"), polls) << "an unticked agent is not polled";
}

TEST_F(AgentsPaneTest, SearchAgainReconnectsAnAgentOnItsNewPort)
{
    const std::uint16_t udpPort = FreeUdpPort();
    std::unique_ptr<AgentProcess> agent = StartAgent("Agent1", {"--udp-port", std::to_string(udpPort)});
    ASSERT_NE(agent, nullptr);
    SetSearch({udpPort}, {});
    BroadcastTo({udpPort});
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));

    // Not polled, the lost agent waits for the next search; it comes back on another TCP port.
    agent->Stop();
    // SetPollingStatus was not called with true here, so the agent does not go to the view and no
    // contacting thread is started for it.
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPLost));
    EXPECT_EQ(pane->FindThreadForContactingLostDeployAgent(L"AGENT1"), nullptr);
    // Only the UDP port is passed again. The search can still reach the agent, but the TCP port
    // has to be learned anew from its answer.
    agent = StartAgent("Agent1", {"--udp-port", std::to_string(udpPort)});
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(Search());
    const Row* row = pane->FindAgentRow(L"AGENT1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Cell(*row, Row::eColTCPPort), std::to_wstring(agent->TcpPort()));
    // The cell and the address used for connecting are checked separately, since a row that showed
    // the new port while still holding the old address could not reconnect.
    EXPECT_EQ(row->GetAgentAddress().get_port_number(), agent->TcpPort());
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_TRUE(pane->FindAgentRow(L"AGENT1")->IsChecked());
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 1u);
}

TEST_F(AgentsPaneTest, AgentFoundElsewhereLeavesItsOldConnection)
{
    const std::unique_ptr<AgentProcess> first = StartAgent("Agent1");
    ASSERT_NE(first, nullptr);
    SetSearch({first->UdpPort()}, {});
    BroadcastTo({first->UdpPort()});
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    // Remembered before the second agent starts, so that the old registration can still be asked
    // for after the row has moved on.
    const ACE_INET_Addr old(first->TcpPort(), "127.0.0.1");
    CDeployAgentTCPCommunicationManager& manager = CDeployAgentTCPCommunication::GetInstance()->GetManager();
    // A registration belongs to an address and a window together. This precondition gives the
    // later EXPECT_FALSE its meaning.
    ASSERT_TRUE(manager.IsRegistered(old, pane->GetSafeHwnd()));

    // The name now answers from another agent: the pane moves over to it.
    const std::unique_ptr<AgentProcess> second = StartAgent("Agent1");
    ASSERT_NE(second, nullptr);
    SetSearch({second->UdpPort()}, {});
    BroadcastTo({second->UdpPort()});
    ASSERT_TRUE(Search());
    // Checked right after the search and before waiting for the new connection: the old one has to
    // be given up during the merge, or its events could still reach the row under the same name.
    EXPECT_FALSE(manager.IsRegistered(old, pane->GetSafeHwnd()));
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    EXPECT_TRUE(manager.IsRegistered(ACE_INET_Addr(second->TcpPort(), "127.0.0.1"), pane->GetSafeHwnd()));
}

TEST_F(AgentsPaneTest, AgentNoLongerFoundIsRemoved)
{
    std::unique_ptr<AgentProcess> first = StartAgent("Agent1");
    std::unique_ptr<AgentProcess> second = StartAgent("Agent2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SetSearch({first->UdpPort(), second->UdpPort()}, {});
    BroadcastTo({first->UdpPort(), second->UdpPort()});
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForState(L"AGENT1", Row::eTCPEstablished));
    ASSERT_TRUE(WaitForState(L"AGENT2", Row::eTCPEstablished));
    // Only the first agent is marked as polled, which gives the removal below one case of each
    // kind.
    pane->SetPollingStatus(L"AGENT1", true, false);

    // Nothing found, nothing configured: both rows go; the polled one through the view.
    SetSearch({}, {});
    // Clearing the options is not enough by itself, because the targets set by BroadcastTo are
    // kept separately from them.
    kez::net::SetBroadcastTargets({});
    ASSERT_TRUE(Search());
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 0u);
    // The view has to let go of a polled agent before its row disappears, hence one call for the
    // first agent. The second was not polled, so there is nothing for the view to end.
    EXPECT_EQ(pane->Count("lost", L"AGENT1"), 1u);
    EXPECT_EQ(pane->Count("lost", L"AGENT2"), 0u);
    // The pane listens to neither connection any more.
    const ACE_INET_Addr address(first->TcpPort(), "127.0.0.1");
    EXPECT_FALSE(CDeployAgentTCPCommunication::GetInstance()->GetManager().IsRegistered(address, pane->GetSafeHwnd()));
}

TEST_F(AgentsPaneTest, MergeWithoutResultChangesNothing)
{
    pane->DoSearchForRunningDeployAgents();
    // Holds even though there is nothing to search for: the search is closed by a message, and
    // none has been handled since the call.
    ASSERT_TRUE(pane->IsSearchRunning());
    // A second search while one runs starts nothing.
    pane->DoSearchForRunningDeployAgents();
    ASSERT_TRUE(WaitFor([&] { return !pane->IsSearchRunning(); }));
    EXPECT_EQ(pane->GetAgentsList().GetRowCount(), 0u);

    pane->DoSearchForRunningDeployAgents();
    ::SendMessageW(pane->GetSafeHwnd(), CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed, 0, 0);
    // SendMessage runs the handler before it returns, so the effect of the empty message is
    // already visible here. If it closed the search, the real result would arrive with no search
    // open.
    EXPECT_TRUE(pane->IsSearchRunning()) << "a message without result leaves the search open";
    // The genuine result still comes and closes the search, so the empty message has not used it
    // up.
    ASSERT_TRUE(WaitFor([&] { return !pane->IsSearchRunning(); }));
}

} // namespace

} // namespace kez::taskviews::test
