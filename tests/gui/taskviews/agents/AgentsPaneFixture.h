/*
 * Runs the real agents pane against live processes but cuts it off from its surroundings: a
 * subclass overrides the virtual calls by which the pane reaches the view and its dialogs, and
 * logs them for the tests to compare. The test class creates that pane in a frame window, fills
 * the process-wide search options and broadcast targets, and pumps the message loop while it
 * waits. Because a logged call has no further effect, a test plays the view's answer itself
 * through SetPollingStatus. Search ports and broadcast targets are separate settings, so a
 * broadcast case sets both before it searches.
 */
#pragma once

// The deploy agents pane in a plain window, its calls into the running-tasks view and the
// other windows recorded, against qzagent processes on loopback (KEZ_QZAGENT_BINARY). The
// search asks the configured agents by unicast; its broadcasts go to the addresses a case
// names.

#include "base/abstractdata/ADTexterDataTCPConnectionStatus.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/net/UdpSearch.h"
#include "gui/controls/VListCtrl.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/agents/ThreadForContactingLostDeployAgent.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::taskviews::test {

using kez::test::agent::AgentProcess;

// The pane with what it asks of others written down.
class CRecordingAgentsPane : public CVDeployTasksRunningViewFilter
{
public:
    // One logged call. Only "lost" entries can carry release as true; "poll" and "clean" store
    // false, so the defaulted comparison lets a test check a whole entry, such as {"lost",
    // L"AGENT1", false}, against calls.back().
    struct SCall
    {
        std::string what; // "poll", "lost", "clean"
        std::wstring agent;
        bool release = false;

        bool operator==(const SCall&) const = default;
    };
    struct SSheet
    {
        ACE_INET_Addr address;
        std::wstring agentName;
        bool onThisMachine = false;
    };

    // Kept in call order and not cleared between steps, so a test either looks at the last entry
    // or compares counts taken before and after a step.
    std::vector<SCall> calls;
    std::vector<SSheet> sheets;
    int beeps = 0;
    int preferences = 0;

    using CVDeployTasksRunningViewFilter::OnBnClickedPbPreferencesForScanningAgents;
    using CVDeployTasksRunningViewFilter::OnDblclkLcDeployAgents;

    std::size_t Count(const std::string& what, const std::wstring& agent) const
    {
        std::size_t count = 0;
        for (const SCall& call : calls)
            count += call.what == what && call.agent == agent ? 1 : 0;
        return count;
    }

protected:
    // Logs without starting any polling. The row's polling state therefore stays as it is until
    // the test calls SetPollingStatus in the view's place.
    void CallInitiatePollingOfOneDeployAgent(const ACE_INET_Addr&, const std::wstring& name) override
    {
        calls.push_back({"poll", name, false});
    }
    // The release flag is logged because it tells two cases apart: an untick arrives with false, a
    // connection that ended with true.
    void CallDoReactOnConnectionLost(const std::wstring& name, bool release) override
    {
        calls.push_back({"lost", name, release});
    }
    void CallDoCleanOfRunningView() override { calls.push_back({"clean", L"", false}); }
    void DisplayDeployAgentProperties(const ACE_INET_Addr& address, const SDeployAgentProperties& properties,
                                      bool onThisMachine) override
    {
        sheets.push_back({address, properties.statistics.general.text, onThisMachine});
    }
    void OpenDeployAgentPreferences() override { ++preferences; }
    void Beep() override { ++beeps; }
    // Lost agents are asked again soon.
    ULONGLONG GetLostContactIntervalMs() const override { return 250; }
};

// The search's UDP ports and configured agents.
inline void SetAgentSearch(std::vector<unsigned short> ports, std::vector<CVAgent> agents)
{
    // Works on a copy of the current options, so that the settings other than ports and agents
    // keep their values when the copy is stored back.
    COptionsAgentsDeploy options = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    options.m_vecUDPPorts = std::move(ports);
    options.m_vecAgents = std::move(agents);
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(options);
}

// A UDP port nobody listens on now.
inline std::uint16_t FreeUdpPort()
{
    // Binding to port 0 makes the system choose a free port, which getsockname then reads back.
    // The socket is closed before returning so that an agent started with this number can bind it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = kez::test::agent::Address("127.0.0.1", 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class AgentsPaneTest : public ::testing::Test
{
protected:
    using Row = CRowDeployAgent;
    using Pane = CRecordingAgentsPane;

    void SetUp() override
    {
        kez::test::agent::LocalMachineFolder();
        // The setter returns the targets it replaces, which is how the current ones are read here.
        // The second call puts them straight back, so a test starts with them until it calls
        // BroadcastTo or sets its own.
        m_previousTargets = kez::net::SetBroadcastTargets({});
        kez::net::SetBroadcastTargets(m_previousTargets);
        SetSearch({}, {});
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 700, 500}, nullptr, 0));
        pane = new Pane;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 700, 500}, &frame, 1));
        pane->SendInitialUpdate();
    }
    void TearDown() override
    {
        // The checks matter because gtest runs TearDown even when an ASSERT in SetUp failed, at
        // which point the pane or its window may not exist.
        if (pane != nullptr && pane->GetSafeHwnd())
            pane->DestroyWindow();
        // The condition is never true, so this simply pumps messages for 50 ms after the window is
        // gone. The agents singleton is deleted only afterwards, so the pane and whatever it still
        // had queued are finished with it, and the next test starts with no known agents.
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        kez::net::SetBroadcastTargets(m_previousTargets);
        SetSearch({}, {});
    }

    static void SetSearch(std::vector<unsigned short> ports, std::vector<CVAgent> agents)
    {
        SetAgentSearch(std::move(ports), std::move(agents));
    }
    static CVAgent Configured(const std::wstring& host, std::uint16_t udpPort)
    {
        return CVAgent(host, L"", udpPort, 100, 1);
    }
    // Broadcasts go to these loopback agents' UDP ports.
    static void BroadcastTo(std::vector<std::uint16_t> ports)
    {
        // The list is captured by value because the function is kept and called after BroadcastTo
        // has returned. The port it is asked for is ignored: with ports {5001, 5002}, a broadcast
        // to either one yields both loopback addresses.
        kez::net::SetBroadcastTargets([ports](std::uint16_t) {
            std::vector<sockaddr_in> targets;
            for (const std::uint16_t port : ports)
                targets.push_back(kez::net::Ipv4Address(INADDR_LOOPBACK, port));
            return targets;
        });
    }

    // Searches and waits until the result is merged.
    bool Search()
    {
        // The call returns before there is a result, and the merge happens while the loop below
        // handles messages. False means that the search was still open after 10 seconds.
        pane->DoSearchForRunningDeployAgents();
        return kez::ui::test::RunLoopUntil([&] { return !pane->IsSearchRunning(); }, 10000);
    }
    bool WaitForState(const std::wstring& name, unsigned char state, int timeoutMs = 10000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // The row is looked up again on each pass, since handling messages can merge a
                // search result or swap a placeholder row for the real one. A missing row counts
                // as not there yet.
                const Row* row = pane->FindAgentRow(name);
                return row != nullptr && row->GetTCPConnectionStatus() == state;
            },
            timeoutMs);
    }
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return kez::ui::test::RunLoopUntil(condition, timeoutMs);
    }
    static std::wstring StateText(const Row& row)
    {
        return ADTexterDataTCPConnectionStatus::GetStatusText(row.GetTCPConnectionStatus());
    }
    // The text the list shows in the row's cell.
    std::wstring Cell(const Row& row, std::int32_t column) const
    {
        const SVListCtrlColumn* definition = pane->GetAgentsList().GetColumn(column);
        if (definition == nullptr)
            return L"<no column>";
        std::wstring text;
        // A row without a value for the column gives null here. The column's own text formatter
        // still runs and is told so by the flag, so the result is what that column shows for an
        // absent value.
        const KezAD::ADBase* value = row.FindValue(static_cast<unsigned>(column));
        definition->m_ValueText.GetText(text, value, value != nullptr);
        return text;
    }
    // COLORREF keeps red in its lowest byte, so 0x0000FF, which the tests expect on the name of a
    // lost agent, is red and not blue.
    static bool HasColour(const Row& row, unsigned column, int kind, COLORREF colour)
    {
        const unsigned long value = colour;
        return row.HasColor(column, kind, &value);
    }
    // A started agent with the name on loopback.
    static std::unique_ptr<AgentProcess> StartAgent(const std::string& name, std::vector<std::string> extra = {})
    {
        auto agent = std::make_unique<AgentProcess>();
        std::vector<std::string> arguments = agent->Arguments(extra);
        // Overwrites the value that follows "--name" in the argument list. Stopping one short of
        // the end keeps i + 1 valid even if "--name" came last or the list were empty.
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--name")
                arguments[i + 1] = name;
        if (!agent->StartWith(arguments))
            return nullptr;
        return agent;
    }
    // The number under which the pane registered for the agent, 0 for none.
    std::uint64_t RegistrationOf(const std::wstring& name) const
    {
        // Probes the numbers 1 to 999 one after another and returns the first whose data carries
        // the name, so 0 is free to mean that nothing was found.
        for (std::uint64_t key = 1; key < 1000; ++key)
            if (const CDeployAgentTCPCommunicationUserData* data = pane->FindUserData(key))
                if (data->HasName(name))
                    return key;
        return 0;
    }

    kez::net::BroadcastTargets m_previousTargets;
    CWnd frame;
    Pane* pane = nullptr; // deletes itself with its window
    kez::test::MessageBoxResponder boxes{IDOK};
};

} // namespace kez::taskviews::test
