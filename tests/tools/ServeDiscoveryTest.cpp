// `qzserver serve --udp` answering the consoles' broadcast searches for naming services. The
// broadcasts go out in a network namespace of the case's own whose only interface is loopback,
// so no other host or program hears them and the naming services' port is free there.

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/net/UdpSearch.h"
#include "support/PeerProcess.h"
#include "support/RunningOutClock.h"
#include "support/TestEnvironment.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Interpreter = CKezDbTerminalCommandInterpreter;

namespace {

// Upper limit for one wait on a datagram or on a line from serve. A wait ends as soon as its data
// is there, so a passing run does not spend this time, only a failing one does.
constexpr int kWaitMs = 20000;
constexpr const char* kName = "ns1.example.test";

const std::uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;

// A UDP socket on port of every address that shares the port with others, as a second
// responder of the computer would.
int SharingSocket(std::uint16_t port)
{
    // Port 0 lets the system pick a free port. The caller owns the returned descriptor and closes
    // it; -1 means that nothing is left open.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const sockaddr_in local = kez::net::Ipv4Address(INADDR_ANY, port);
    // The order matters: SO_REUSEADDR has to be set before bind to have an effect on it, and
    // without SO_BROADCAST the system refuses a sendto to a broadcast address. A failed socket
    // call ends the chain before fd is used.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Sends text as one datagram, including any NUL at its end, which the callers append themselves.
// True only if the system took the whole length.
bool Broadcast(int fd, const std::string& text, std::uint16_t port)
{
    const sockaddr_in target = kez::net::Ipv4Address(kLoopbackBroadcast, port);
    return ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) ==
           static_cast<ssize_t>(text.size());
}

// The next datagram of fd; waits for it when asked to.
bool Receive(int fd, std::string& datagram, bool wait)
{
    // A timeout of 0 makes poll look once and return, which is how the tests ask whether anything
    // is left. A timeout and a poll error both end in false.
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, wait ? kWaitMs : 0) != 1)
        return false;
    // Larger than any UDP payload over IPv4 (at most 65507 bytes), so recv cannot cut a datagram
    // short.
    std::string buffer(70000, '\0');
    const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
    // Only a negative count is a failure: an empty datagram gives 0 and is reported as received,
    // with an empty string.
    if (received < 0)
        return false;
    // The explicit length keeps NUL bytes, so the terminator that ends the texts survives for
    // comparing and parsing.
    datagram.assign(buffer.data(), static_cast<std::size_t>(received));
    return true;
}

// Counts a line once however often part occurs in it. A file that cannot be opened counts as 0
// lines, so a missing log fails the checks that expect a line.
std::size_t CountLines(const std::filesystem::path& file, const std::string& part)
{
    std::ifstream in(file);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Gives each test a folder with an empty root and a fresh certificate and key, the files
// ServeArguments names on the command line. A fatal failure in SetUp keeps the test body from
// running.
class ServeDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = kez::test::TestEnvironment::MakeTempDir("serve-udp");
        std::filesystem::create_directory(m_folder / "root");
        std::filesystem::permissions(m_folder / "root", std::filesystem::perms::owner_all);
        kez::rpc::SCertificatePair pair;
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem)) << problem;
        ASSERT_TRUE(kez::rpc::WritePair(pair, m_folder / "server.pem", m_folder / "server.key", problem)) << problem;
    }

    // Builds the command line of serve, with extra placed last. Listening on port 0 avoids clashes
    // over a fixed TCP port; the port really taken has to be read from the line serve prints when
    // ready.
    std::vector<std::string> ServeArguments(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                         "serve",
                                         "--root",
                                         (m_folder / "root").string(),
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--cert",
                                         (m_folder / "server.pem").string(),
                                         "--key",
                                         (m_folder / "server.key").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }

    std::filesystem::path m_folder;
};

// Another responder shares the port: both hear every broadcast, only serve answers, and only
// the naming-service searches; the console's search finds it once.
TEST_F(ServeDiscoveryTest, ServeAnswersTheBroadcastSearchOnce)
{
    const std::uint16_t port = CVDBNamingServicesUtility::kDefaultUdpPort;
    const std::filesystem::path log = m_folder / "serve.log";
    kez::test::RunInOwnNetwork([&]() -> std::string {
        std::ostringstream failed;
        // Notes a failed check and returns its outcome, so the caller can stop where later steps
        // depend on it and carry on elsewhere. The body returns the collected text, which is empty
        // when every check held.
        const auto check = [&](bool ok, const std::string& what) {
            if (!ok)
                failed << what << "\n";
            return ok;
        };
        const std::vector<sockaddr_in> targets = kez::net::InterfaceBroadcastTargets(port);
        // The size is tested first, so targets[0] is not touched when the list is empty.
        check(targets.size() == 1 && ntohl(targets[0].sin_addr.s_addr) == kLoopbackBroadcast &&
                  ntohs(targets[0].sin_port) == port,
              "with loopback alone the search is broadcast to 127.255.255.255");

        // Opened before serve starts, so serve has to bind a port already in use and this socket
        // misses none of the broadcasts. They queue in it until they are counted near the end.
        const int other = SharingSocket(port);
        if (!check(other >= 0, "a second socket binds the port"))
            return failed.str();
        kez::test::PeerProcess serve;
        if (!check(serve.Start(ServeArguments({"--udp", std::to_string(port), "--udp-name", kName}), {}, log.string()),
                   "serve starts"))
            return failed.str();
        std::string line;
        if (!check(serve.ReadLine(line, std::chrono::milliseconds(kWaitMs)) && line.rfind("listening ", 0) == 0,
                   "serve is ready: " + line))
            return failed.str();
        // Skips the 10 characters of "listening ", checked just above; std::stoul throws if no
        // number follows.
        const unsigned long tcpPort = std::stoul(line.substr(10));

        // Texts serve ignores, then two searches: it answers the two alone. Its answers come in
        // the order of what it answers, so once the second is here any other would be too.
        const int probe = SharingSocket(0);
        // The host value alone has kMaxTextLength characters, so the whole text is certain to
        // exceed that length.
        const std::string oversized =
            "47114720\t47114711\tport=1\thost=" + std::string(Commands::kMaxTextLength, 'x') + '\0';
        // In the second text the NUL is a std::string because adding the character '\0' to a bare
        // literal would only move the pointer by 0 and append nothing.
        const std::vector<std::string> ignored = {
            Builder::BuildCommandUDPToTerminal(Builder::BuildClientInfoPart({"WS", 1}),
                                               Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager) +
                '\0',
            "47114720\t47114711\thost=WS" + std::string(1, '\0'),
            Builder::BuildCommandUDPFromNamingService({"ns-other", 19396}) + '\0',
            oversized,
        };
        for (const std::string& text : ignored)
            check(Broadcast(probe, text, port), "a probe is sent");
        const std::string search = Builder::BuildCommandUDPToNamingService({"probe", 1}) + '\0';
        for (int i = 0; i < 2; ++i)
            check(Broadcast(probe, search, port), "the probe's search is sent");
        for (int i = 0; i < 2; ++i) {
            std::string answer;
            Commands::SHostInfo host;
            // The port in the answer has to be the TCP port serve listens on, not the UDP port the
            // search went to.
            check(Receive(probe, answer, true) && Interpreter::GetNamingServiceAnswer(answer, host) &&
                      host == Commands::SHostInfo{kName, static_cast<std::uint16_t>(tcpPort)},
                  "serve answers with its name and port: " + answer);
        }
        std::string more;
        // Catches a surplus answer: had one of the ignored texts been answered too, there would be
        // three, the loop would have taken two and the third would be found here.
        check(!Receive(probe, more, false), "serve answers nothing but the searches");
        ::close(probe);

        // The console's search, until the first answer.
        std::vector<std::string> names = {"KEPT"};
        int searched = -1;
        {
            // The inner block limits the clock's life to the search, so it is gone before the
            // steps that follow.
            const kez::test::RunningOutClock clock(2);
            searched = CVDBNamingServicesUtility::GetNamingServices(names, port, 60000);
        }
        check(searched == CVDBNamingServicesUtility::eSearchOk, "the search succeeds");
        // Comparing the whole list shows that the entry present beforehand stays in front and that
        // serve is added after it without a duplicate.
        check(names == std::vector<std::string>{"KEPT", kName}, "the search finds serve once");

        // The other socket heard every broadcast, the three searches among them.
        std::size_t heard = 0;
        std::size_t searches = 0;
        // Empties the queue without waiting and stops at the first look that finds nothing.
        for (std::string datagram; Receive(other, datagram, false);) {
            ++heard;
            Commands::SHostInfo console;
            searches += Interpreter::GetNamingServiceSearch(datagram, console) ? 1 : 0;
        }
        ::close(other);
        // Four ignored texts, two searches of the probe and one of the console make 7 datagrams, 3
        // of them searches. A console search broadcast more than once would raise both counts.
        check(heard == ignored.size() + 3 && searches == 3, "the other socket heard " + std::to_string(heard) +
                                                                " datagrams, " + std::to_string(searches) +
                                                                " of them searches");

        check(serve.Signal(SIGTERM), "serve is told to stop");
        // The log is read only after serve has ended, so lines written while it shuts down are in
        // it as well.
        const int status = serve.Wait();
        check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "serve ends well");
        check(CountLines(log, "answered the naming-service search of ") == 3, "serve logs each search it answered");
        check(CountLines(log,
                         "answering naming-service searches on UDP port " + std::to_string(port) + " as " + kName) == 1,
              "serve logs where it answers");
        return failed.str();
    });
}

// Sockets that share a port with SO_REUSEADDR each receive a broadcast to it.
TEST_F(ServeDiscoveryTest, SocketsSharingAPortEachHearABroadcast)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        const std::uint16_t port = 19395;
        const int first = SharingSocket(port);
        const int second = SharingSocket(port);
        // Bound to a port of its own, so it takes no part in the receiving.
        const int sender = SharingSocket(0);
        std::string failed;
        if (first < 0 || second < 0 || sender < 0)
            return "the sockets cannot be bound";
        const std::string text = Builder::BuildCommandUDPToNamingService({"WS", 1}) + '\0';
        if (!Broadcast(sender, text, port))
            failed += "the broadcast is not sent\n";
        // Each socket has its own queue, so reading the first takes nothing away from the second.
        for (const int fd : {first, second}) {
            std::string datagram;
            if (!Receive(fd, datagram, true) || datagram != text)
                failed += "a socket missed the broadcast\n";
        }
        for (const int fd : {first, second, sender})
            ::close(fd);
        return failed;
    });
}

// A port another program holds for itself alone is refused, with the reason.
TEST_F(ServeDiscoveryTest, APortHeldAloneIsRefused)
{
    // Made without SO_REUSEADDR, unlike SharingSocket: Linux lets two sockets share a UDP port
    // this way only if both have set the option, so serve cannot join this one.
    const int held = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(held, 0);
    sockaddr_in local = kez::net::Ipv4Address(INADDR_ANY, 0);
    socklen_t length = sizeof local;
    ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    // The system chose the port in bind, so only now can it be read back, in network byte order. A
    // port chosen this way is free, which is why this test needs no network of its own.
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&local), &length), 0);
    const std::string port = std::to_string(ntohs(local.sin_port));

    const std::filesystem::path log = m_folder / "serve.log";
    kez::test::PeerProcess serve;
    ASSERT_TRUE(serve.Start(ServeArguments({"--udp", port, "--udp-name", kName}), {}, log.string()));
    std::string line;
    // No line may arrive at all, since a ready line would mean that serve had started without its
    // UDP port.
    EXPECT_FALSE(serve.ReadLine(line, std::chrono::milliseconds(kWaitMs))) << line;
    // The held socket stays open until serve has ended; closed earlier, it could free the port in
    // time for serve to bind it.
    const int status = serve.Wait();
    ::close(held);
    // The exit status has a meaning only if the process ended by itself, so a death by signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(CountLines(log, "cannot bind UDP port " + port), 1u);
}

} // namespace
