#include "gui/sessions/DlgTerminalsSearch.h"

#include "FakeTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::sessions::test {
namespace {

using Commands = CKezDbTerminalCommands;
using Search = CDlgTerminalsSearch;

Commands::SMainInfos Infos(const std::string& server)
{
    Commands::SMainInfos infos;
    infos.m_namingServiceHost = "ns-host";
    infos.m_namingServicePort = 19395;
    infos.m_namingServiceUp = true;
    infos.m_serverHost = "srv-host";
    infos.m_serverPort = 19396;
    infos.m_serverUp = false;
    infos.m_serverName = server;
    return infos;
}

TEST(DlgTerminalsSearchTest, TextsEndAtTheirNulAndAfter511Bytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", "abc", "abc"},
        {"nul ends", std::string("ab\0cd", 5), "ab"},
        {"empty", std::string("\0x", 2), ""},
        {"511 kept", std::string(511, 'x'), std::string(511, 'x')},
        {"512 cut", std::string(512, 'y'), std::string(511, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Search::CutText(c.bytes.data(), c.bytes.size()), c.text);
    }
}

TEST(DlgTerminalsSearchTest, FindsEachTerminalOnceWithItsMainInformation)
{
    FakeTerminal twice("T-TWICE", "127.0.0.2", Infos("Twice"), 2);
    FakeTerminal once("T-ONCE", "127.0.0.3", Infos("Once"));
    FakeTerminal mute("T-MUTE", "127.0.0.1", Infos("Mute"));
    mute.SetAnswerRequests(false);
    std::vector<sockaddr_in> targets = twice.Targets();
    for (const sockaddr_in& target : once.Targets())
        targets.push_back(target);
    for (const sockaddr_in& target : mute.Targets())
        targets.push_back(target);
    const TargetTerminals route(targets);

    std::vector<Search::SFound> found;
    ASSERT_EQ(Search::Run(19394, 300, "CONSOLE", found), kez::net::eSearchOk);
    std::set<std::string> names;
    for (const Search::SFound& terminal : found) {
        names.insert(terminal.terminal.m_host);
        EXPECT_EQ(terminal.infos, Infos(terminal.terminal.m_host == "T-TWICE" ? "Twice" : "Once"));
        EXPECT_EQ(ntohs(terminal.address.sin_port), terminal.terminal.m_port);
    }
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(names, (std::set<std::string>{"T-ONCE", "T-TWICE"}));
    // The terminal of two interfaces was asked once.
    const auto asked = twice.ReceivedCommands();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 3u), 1);
}

TEST(DlgTerminalsSearchTest, AnswersThatAreNoAnnouncementAreLeftOut)
{
    // A socket answering the search with texts that are not announcements.
    const int liar = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = kez::net::Ipv4Address(INADDR_LOOPBACK, 0);
    ASSERT_EQ(::bind(liar, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(liar, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread answer([liar] {
        pollfd waiting{liar, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) != 1)
            return;
        char buffer[600];
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        if (::recvfrom(liar, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength) <= 0)
            return;
        const std::string texts[] = {"garbage", "2\t47114712\thost=x\tport=1", "1\t47114712\thost=x\tport=0",
                                     "1\t47114712\thost=x\tport=1" + std::string(600, 'z')};
        for (const std::string& text : texts)
            ::sendto(liar, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
    });
    const TargetTerminals route({address});
    std::vector<Search::SFound> found;
    EXPECT_EQ(Search::Run(19394, 200, "CONSOLE", found), kez::net::eSearchOk);
    answer.join();
    ::close(liar);
    EXPECT_TRUE(found.empty());
}

TEST(DlgTerminalsSearchTest, TwentyTerminalsAreAskedWithinTheTimeoutAndALittle)
{
    std::vector<std::unique_ptr<FakeTerminal>> terminals;
    std::vector<sockaddr_in> targets;
    for (int i = 0; i < 20; ++i) {
        terminals.push_back(std::make_unique<FakeTerminal>("T" + std::to_string(i), "127.0.0.1", Infos("S")));
        for (const sockaddr_in& target : terminals.back()->Targets())
            targets.push_back(target);
    }
    const TargetTerminals route(targets);
    std::vector<Search::SFound> found;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Search::Run(19394, 300, "CONSOLE", found), kez::net::eSearchOk);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(found.size(), 20u);
    EXPECT_LT(took, std::chrono::milliseconds(300 + 100));
}

TEST(DlgTerminalsSearchTest, NoTargetReachedIsReported)
{
    const TargetTerminals route({});
    std::vector<Search::SFound> found;
    EXPECT_EQ(Search::Run(19394, 50, "CONSOLE", found), kez::net::eSearchNotSent);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace kez::sessions::test
