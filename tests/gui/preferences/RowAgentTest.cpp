/*
 * Checks the columns of a list row that wraps an agent, the installed factory for such rows, and
 * the network check used with them. The row tests set an agent and read it back by column id, as
 * text or as a number, then clone the row or make a new one from it. The installer test must
 * install the rows before it fetches them, and it uses a fixed result in place of the network
 * check. The last test sends a real check over UDP to a scripted agent.
 */
#include "gui/preferences/RowAgent.h"

#include "InstalledAgentCheck.h"
#include "base/deploy/support/UdpScriptedAgent.h"
#include "gui/preferences/AgentCheck.h"
#include "gui/preferences/DeployAgentRows.h"
#include "gui/preferences/DeployAgentRowsInstaller.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// FindValue gives null for an absent column, so a missing column and an empty text both read as an
// empty string here.
std::wstring Column(const CRow& row, unsigned int id)
{
    std::wstring text;
    if (const KezAD::ADBase* value = row.FindValue(id))
        value->GetText(text);
    return text;
}

TEST(RowAgentTest, ColumnsFollowTheRowsOwnAgent)
{
    CRowAgentCheckable row(CVAgent(L"10.0.0.1", L"ONE", 19400, 250, 3));
    EXPECT_EQ(Column(row, CRowAgent::eColIPAddress), L"10.0.0.1");
    EXPECT_EQ(Column(row, CRowAgent::eColName), L"ONE");
    EXPECT_EQ(row.GetColumn<unsigned short>(CRowAgent::eColUDPPort), 19400);
    EXPECT_EQ(row.GetColumn<unsigned int>(CRowAgent::eColUDPReceiveTimeout), 250u);
    EXPECT_EQ(row.GetColumn<unsigned int>(CRowAgent::eColTransferBufferSize), 3u);
    EXPECT_EQ(row.GetKeyText(), L"10.0.0.1");

    row.SetAgent(CVAgent(L"10.0.0.2", L"TWO", 19401, 251, 4));
    EXPECT_EQ(Column(row, CRowAgent::eColIPAddress), L"10.0.0.2");
    EXPECT_EQ(row.GetColumn<unsigned int>(CRowAgent::eColTransferBufferSize), 4u);
    row.SetName(L"<N/A>");
    EXPECT_EQ(Column(row, CRowAgent::eColName), L"<N/A>");

    // A copy keeps the agent and the check, not the colour, and refers to its own agent.
    row.SetCheck(true);
    row.MarkNotReachable();
    EXPECT_TRUE(row.IsMarkedNotReachable());
    std::unique_ptr<CRow> clone(row.Clone());
    auto& copy = dynamic_cast<CRowAgentCheckable&>(*clone);
    EXPECT_TRUE(copy.IsChecked());
    EXPECT_FALSE(copy.IsMarkedNotReachable());
    row.SetAgent(CVAgent(L"10.0.0.3", L"", 1, 10, 1));
    EXPECT_EQ(Column(copy, CRowAgent::eColIPAddress), L"10.0.0.2");
    EXPECT_EQ(copy.GetAgent().m_usUDPPort, 19401);
    row.ClearNotReachable();
    EXPECT_FALSE(row.IsMarkedNotReachable());
}

TEST(RowAgentTest, NewRowsHoldANewAgent)
{
    const CRowAgentCheckable checkable(CVAgent(L"10.0.0.1", L"ONE", 1, 10, 2));
    const CRowAgent plain(CVAgent(L"10.0.0.1", L"ONE", 1, 10, 2));
    // The cast gives both list elements the type const CRowAgent*, without which the braced list
    // would have no common type to deduce.
    for (const CRowAgent* prototype : {static_cast<const CRowAgent*>(&checkable), &plain}) {
        std::unique_ptr<CRow> made(prototype->CreateNew());
        auto& row = dynamic_cast<CRowAgent&>(*made);
        EXPECT_TRUE(row.GetAgent().m_strIPAddress.empty());
        EXPECT_TRUE(row.GetAgent().m_strName.empty());
        EXPECT_EQ(row.GetAgent().m_usUDPPort, 19392);
        EXPECT_EQ(row.GetAgent().m_uiUDPReceiveTimeout, 100u);
        EXPECT_EQ(row.GetAgent().m_uiTransferBufferSize, 1u);
        // A row made from the checkable prototype starts ticked, one made from the plain prototype
        // does not; the pointer comparison tells the two rounds apart.
        EXPECT_EQ(row.IsChecked(), prototype == &checkable);
    }
}

// The test just constructs this object and hands it to nobody, so the base class must be what puts
// it in the place of the network check.
class CFixedCheck : public kez::test::CInstalledAgentCheck
{
public:
    unsigned Check(const CVAgent&, std::wstring& name) override
    {
        name = result == 0 ? L"FOUND" : L"<N/A>";
        return result;
    }
    unsigned result = 0;
};

TEST(DeployAgentRowsInstallerTest, RowsAreAgentRowsAndAnAgentAnswersOnlyWithResultZero)
{
    CFixedCheck check;
    kez::preferences::InstallDeployAgentRows();
    kez::preferences::IDeployAgentRows* rows = kez::preferences::GetDeployAgentRows();
    ASSERT_NE(rows, nullptr);
    for (bool notAnswering : {false, true}) {
        std::unique_ptr<CRowForVListCtrl> made = rows->CreateRow(CVAgent(L"h", L"", 1, 10, 1), notAnswering);
        auto* row = dynamic_cast<CRowAgentCheckable*>(made.get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->IsMarkedNotReachable(), notAnswering);
        EXPECT_FALSE(row->IsChecked());
    }
    // Results 1 to 5 must count as not answering, and the name is passed on either way: result 3
    // gives false together with the N/A text.
    for (unsigned result = 0; result <= 5; ++result) {
        check.result = result;
        std::wstring name;
        EXPECT_EQ(rows->CheckAgent(CVAgent(), name), result == 0) << result;
        EXPECT_EQ(name, result == 0 ? L"FOUND" : L"<N/A>");
    }
    kez::preferences::RemoveDeployAgentRows();
    EXPECT_EQ(kez::preferences::GetDeployAgentRows(), nullptr);
}

} // namespace

namespace {

// The check over the network against a scripted agent on 127.0.0.2, in a network of its own.
TEST(NetworkAgentCheckTest, AnswersWithTheResultAndTheNameOfTheChecker)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        struct Case
        {
            const char* what;
            std::string answer; // empty: none
            unsigned result;
            std::wstring name;
        };
        // The answer is a std::string plus '\0' so that the terminating zero is part of the reply;
        // a zero written inside the literal would end the string early. The name is expected in
        // upper case: studio becomes STUDIO.
        const Case cases[] = {
            {"an answer", std::string("2 19393,\"studio\"") + '\0', kez::preferences::eAgentAnswered, L"STUDIO"},
            {"no answer", "", kez::preferences::eAgentNoAnswer, L"<N/A>"},
        };
        std::string failures;
        for (const Case& c : cases) {
            kez::test::UdpScriptedAgent agent(0x7F000002u, 19392, [&](const std::string&) {
                std::vector<kez::test::UdpScriptedAgent::Reply> replies;
                if (!c.answer.empty())
                    replies.push_back({c.answer});
                return replies;
            });
            if (!agent.IsOpen())
                return "the agent's sockets do not open";
            std::wstring name;
            const unsigned result =
                kez::preferences::GetAgentCheck().Check(CVAgent(L"127.0.0.2", L"", 19392, 100, 1), name);
            if (result != c.result || name != c.name)
                failures += std::string(c.what) + ": result " + std::to_string(result) + "\n";
        }
        return failures;
    });
}

} // namespace
