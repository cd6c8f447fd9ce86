// The broadcast search for naming services against a responder of the test on loopback, reached
// through the search's target seam; time is a clock that runs out after a number of reads.
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/net/UdpSearch.h"
#include "support/RunningOutClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Names = std::vector<std::string>;

namespace {

// Bounds the responder's wait for a datagram, so that a search that is never sent ends the thread
// and the joins below cannot hang for good.
constexpr int kWaitMs = 20000;

sockaddr_in Loopback(std::uint16_t port)
{
    return kez::net::Ipv4Address(INADDR_LOOPBACK, port);
}

// A UDP socket on a free loopback port that answers the first datagram it gets with a script.
class Responder
{
public:
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. A
    // failure at any step leaves m_port at 0, and the fixture's SetUp stops the test on that.
    Responder()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = Loopback(0);
        socklen_t length = sizeof local;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            m_port = ntohs(local.sin_port);
    }
    ~Responder()
    {
        // The join comes before the close because the thread still polls and sends on m_socket.
        // Destroying a thread that is still joinable would also end the process.
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    std::uint16_t Port() const { return m_port; }

    // Returns at once and leaves the exchange to the thread. Call it once per responder, since
    // assigning over a thread that is still joinable terminates the program.
    void Answer(std::vector<std::string> datagrams)
    {
        m_thread = std::thread([this, datagrams = std::move(datagrams)] {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, kWaitMs) != 1)
                return;
            // Larger than any UDP payload over IPv4 (65507 bytes), so the search is never cut
            // short.
            std::string buffer(70000, '\0');
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const ssize_t received =
                ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
            if (received < 0)
                return;
            m_search.assign(buffer.data(), static_cast<std::size_t>(received));
            m_senderPort = ntohs(sender.sin_port);
            // An empty script sends nothing, yet the search and its sender are already recorded by
            // then.
            for (const std::string& datagram : datagrams)
                ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&sender),
                         sizeof sender);
        });
    }

    // What the search sent, once Answer's thread is done.
    const std::string& Search()
    {
        // The join is what makes m_search and m_senderPort readable here, as the thread writes
        // both without a lock. A second call finds nothing to join and returns the same text.
        if (m_thread.joinable())
            m_thread.join();
        return m_search;
    }
    // Does not join, so call Search() first; before that the thread may still be writing the port.
    std::uint16_t SenderPort() const { return m_senderPort; }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_search;
    std::uint16_t m_senderPort = 0;
};

class NamingServiceDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_responder.Port(), 0); }
    // The function set by TargetResponder holds the fixture's address, so it has to be removed
    // before the fixture goes away.
    void TearDown() override { kez::net::SetBroadcastTargets({}); }

    // Every search goes to the responder, whatever port it is for.
    void TargetResponder()
    {
        const std::uint16_t port = m_responder.Port();
        // Records the port the search asked for and returns the responder's port instead, so a
        // test can check the first while the datagram still arrives on loopback.
        kez::net::SetBroadcastTargets([port, this](std::uint16_t searched) {
            m_searchedPort = searched;
            return std::vector<sockaddr_in>{Loopback(port)};
        });
    }

    Responder m_responder;
    std::atomic<std::uint16_t> m_searchedPort{0};
};

// Builds the datagram of a naming service. Adding the char '\0' appends a real NUL byte, where
// adding the literal "\0" would append nothing.
std::string Answer(const std::string& host, std::uint16_t port = 19396)
{
    return Builder::BuildCommandUDPFromNamingService({host, port}) + '\0';
}

std::string ThisHostName()
{
    // The array is zeroed and its last byte is kept from gethostname, so the name ends with a NUL
    // even at full length.
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST_F(NamingServiceDiscoveryTest, ListsEachAnsweringNamingServiceOnceInTheOrderAnswered)
{
    // Of these 14 datagrams three add a name: ns1, ns2.example.test and the one without a closing
    // NUL. "NS1" and "near" differ only in case from names already listed. The others have a
    // different leading number, no usable host or port, or a host that is too long; the last one
    // repeats ns1.
    const std::vector<std::string> inTime = {
        Answer("ns1"),
        Answer("ns2.example.test"),
        Answer("NS1"),
        Answer("near"),
        "47114721\t47114713\thost=broken"s,
        "1\t47114712\thost=terminal\tport=19400"s,
        "47114721\t47114712\thost=fromterminal\tport=19396"s,
        Answer("bad host"),
        Answer("-dash"),
        Answer(""),
        Answer("noport", 0),
        "47114721\t47114713\tport=1\thost=" + std::string(Commands::kMaxTextLength, 'x'),
        Builder::BuildCommandUDPFromNamingService({"unterminated", 1}),
        Answer("ns1") + "junk",
    };
    std::vector<std::string> script = inTime;
    script.push_back(Answer("late"));
    TargetResponder();
    m_responder.Answer(script);
    // Read when the search starts and before each datagram it waits for.
    Names names = {"Near"};
    {
        // 1 + 14 = 15 reads: one at the start and one before each datagram in time. The next read
        // finds the time run out, so "late" is sent but never listed.
        const kez::test::RunningOutClock clock(1 + static_cast<int>(inTime.size()));
        EXPECT_EQ(
            CVDBNamingServicesUtility::GetNamingServices(names, 19500, 60000, false, Commands::eCommandFromManager),
            CVDBNamingServicesUtility::eSearchOk);
    }
    EXPECT_EQ(names, (Names{"Near", "ns1", "ns2.example.test", "unterminated"}));
    EXPECT_EQ(m_searchedPort.load(), 19500);

    // The search names this computer and the port its answers go to, and ends with a NUL.
    const std::string& search = m_responder.Search();
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(search.back(), '\0');
    Commands::SHostInfo console;
    std::uint32_t from = 0;
    ASSERT_TRUE(CKezDbTerminalCommandInterpreter::GetNamingServiceSearch(search, console, &from)) << search;
    // The port named in the text must be the one the datagram came from, or answers sent to that
    // port would miss the searching socket.
    EXPECT_EQ(console, (Commands::SHostInfo{ThisHostName(), m_responder.SenderPort()}));
    EXPECT_EQ(from, Commands::eCommandFromManager);
}

TEST_F(NamingServiceDiscoveryTest, NamingServicesFoundGoBeforeTheConfiguredOnes)
{
    CVDBNamingServicesUtility::SetConfiguredNamingServices([] { return Names{"STUDIO", "ARCHIVE"}; });
    TargetResponder();
    m_responder.Answer({Answer("found1"), Answer("archive"), Answer("found2")});
    Names names = {"LOCALHOST", "STUDIO", "ARCHIVE"};
    {
        // One read for the start and three for the answers. "archive" takes up a read but adds
        // nothing, because ARCHIVE is already listed.
        const kez::test::RunningOutClock clock(4);
        EXPECT_EQ(CVDBNamingServicesUtility::GetNamingServices(names, 19394, 60000),
                  CVDBNamingServicesUtility::eSearchOk);
    }
    // TearDown resets only the broadcast targets, so the configured names are cleared here to keep
    // them out of later tests.
    CVDBNamingServicesUtility::SetConfiguredNamingServices({});
    EXPECT_EQ(names, (Names{"LOCALHOST", "found1", "found2", "STUDIO", "ARCHIVE"}));
}

TEST_F(NamingServiceDiscoveryTest, NoAnswerLeavesTheListAsItWas)
{
    TargetResponder();
    m_responder.Answer({});
    // The single read is used up when the search starts, so it ends without waiting for a
    // datagram. Hearing nothing still counts as eSearchOk.
    const kez::test::RunningOutClock clock(1);
    Names names = {"KEPT"};
    EXPECT_EQ(CVDBNamingServicesUtility::GetNamingServices(names, 19394, 60000), CVDBNamingServicesUtility::eSearchOk);
    EXPECT_EQ(names, Names{"KEPT"});
    EXPECT_FALSE(m_responder.Search().empty());
}

TEST_F(NamingServiceDiscoveryTest, ASearchThatReachesNoTargetIsNotSent)
{
    struct Case
    {
        const char* name;
        std::vector<sockaddr_in> targets;
    };
    const std::vector<Case> cases = {
        {"no target", {}},
        {"a target of port 0", {Loopback(0)}},
    };
    for (const Case& c : cases) {
        // The lambda refers to the loop's c, so it serves only this pass; the next pass replaces
        // it and TearDown removes the last one.
        kez::net::SetBroadcastTargets([&](std::uint16_t) { return c.targets; });
        Names names = {"KEPT"};
        EXPECT_EQ(CVDBNamingServicesUtility::GetNamingServices(names, 19394, 60000),
                  CVDBNamingServicesUtility::eSearchNotSent)
            << c.name;
        EXPECT_EQ(names, Names{"KEPT"}) << c.name;
    }
}

// Without a file descriptor left the search cannot open its socket; tried in a child process.
TEST_F(NamingServiceDiscoveryTest, ASearchWithoutASocketSaysSo)
{
    // With a target in place, the missing socket is the only reason left to fail. Answer is not
    // called, so the responder has no thread running at the fork.
    TargetResponder();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit stops new descriptors from being opened and would spoil the rest of the test
        // program, hence the child. _exit hands the search's result over as the exit status and
        // skips the test framework's cleanup; 100 marks a limit that could not be set.
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0)
            ::_exit(100);
        Names names;
        ::_exit(CVDBNamingServicesUtility::GetNamingServices(names, 19394, 60000));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CVDBNamingServicesUtility::eSearchNoSocket);
}

TEST(UdpSearchTest, HostNames)
{
    struct Case
    {
        std::string name;
        bool ok;
    };
    const std::string kLabel(63, 'a');
    // The length cases sit on both sides of the limits: a label of 63 passes and one of 64 fails;
    // 3 * 64 + 61 = 253 characters pass in all and 254 fail.
    const std::vector<Case> cases = {
        {"ns1", true},
        {"NS-1.example.test", true},
        {"192.168.1.20", true},
        {std::string(63, 'a') + ".test", true},
        {std::string(64, 'a') + ".test", false},
        {kLabel + "." + kLabel + "." + kLabel + "." + std::string(61, 'd'), true},
        {kLabel + "." + kLabel + "." + kLabel + "." + std::string(62, 'd'), false},
        {"", false},
        {".", false},
        {"a..b", false},
        {"a.", false},
        {".a", false},
        {"-a", false},
        {"a-", false},
        {"a_b", false},
        {"a b", false},
        {"a\tb", false},
        {"caf\xC3\xA9", false},
        {"a/b", false},
        {"[::1]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::net::IsHostName(c.name), c.ok) << c.name;
}

// The default targets are broadcast addresses with the port asked for.
TEST(UdpSearchTest, DefaultTargetsAreBroadcastAddresses)
{
    const std::vector<sockaddr_in> targets = kez::net::InterfaceBroadcastTargets(19394);
    ASSERT_FALSE(targets.empty());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i].sin_family, AF_INET);
        EXPECT_EQ(ntohs(targets[i].sin_port), 19394);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(targets[i].sin_addr.s_addr, targets[j].sin_addr.s_addr) << "listed twice";
    }
    // With no target function installed, the search falls back to the interfaces' addresses. This
    // relies on the fixture above clearing its function after each test.
    EXPECT_EQ(kez::net::GetBroadcastTargets(19394).size(), targets.size());
}

} // namespace
