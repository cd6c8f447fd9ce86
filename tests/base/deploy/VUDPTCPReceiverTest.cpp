// Joining and cutting the UDP answers of deploy agents, and the receive loop over a loopback
// peer that sends scripted datagrams.

#include "base/deploy/connection/VUDPTCPReceiver.h"

#include <gtest/gtest.h>

#include <ace/SOCK_Dgram.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingReceiver : public CVUDPTCPReceiver
{
public:
    void OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                     const std::wstring* host) override
    {
        lines.push_back(line);
        senders.push_back(sender);
        broadcasts.push_back(broadcast != nullptr && *broadcast);
        hosts.push_back(host != nullptr ? *host : L"");
    }

    using CVUDPTCPReceiver::ReceiveAnswers;

    std::vector<std::string> lines;
    std::vector<ACE_INET_Addr> senders;
    std::vector<bool> broadcasts;
    std::vector<std::wstring> hosts;
};

constexpr std::size_t kSize = CVUDPTCPReceiver::kDatagramBytes;

std::string Bytes(std::size_t count, char c)
{
    return std::string(count, c);
}

// One receive of a case: a datagram, or a failed receive with its error number.
struct Receive
{
    std::string datagram;
    int error = 0;
    bool keepReceiving = true;
    // The error the receiver reports, when it is not error.
    int reported = 0;
};

TEST(VUDPTCPReceiverTest, CutsAndJoinsAnswerLines)
{
    const std::string full = Bytes(kSize, 'a');
    const struct Case
    {
        const char* name;
        std::vector<Receive> receives;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line", {{std::string("2 x\0", 4)}}, {"2 x"}},
        {"two lines in one datagram",
         {{std::string("2 a\0"
                       "2 b\0",
                       8)}},
         {"2 a", "2 b"}},
        {"a short datagram without NUL is a line of its own", {{"2 a"}, {std::string("2 b\0", 4)}}, {"2 a", "2 b"}},
        {"pieces after two adjacent NULs are dropped",
         {{std::string("2 a\0\0"
                       "2 b\0",
                       9)}},
         {"2 a"}},
        {"a full datagram without NUL is joined with the next", {{full}, {std::string("tail\0", 5)}}, {full + "tail"}},
        {"a full datagram ending in NUL stands alone",
         {{Bytes(kSize - 1, 'b') + '\0'}, {std::string("2 c\0", 4)}},
         {Bytes(kSize - 1, 'b'), "2 c"}},
        {"an empty datagram ends the receive", {{""}}, {}},
        {"a time-out ends the receive", {{"", ETIME, false}}, {}},
        {"a would-block is received again", {{"", EWOULDBLOCK, true}, {std::string("2 a\0", 4)}}, {"2 a"}},
        {"a pending line is dropped at a time-out",
         {{full}, {"", ETIME, false, CVUDPTCPReceiver::kErrorAnswerTooLate}, {std::string("2 z\0", 4)}},
         {"2 z"}},
    };
    const ACE_INET_Addr sender(static_cast<u_short>(19392), "127.0.0.2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver receiver;
        const bool broadcast = true;
        const std::wstring host = L"agent1";
        for (const Receive& r : c.receives) {
            int error = 0;
            bool more = false;
            if (r.error != 0) {
                errno = r.error;
                more = receiver.HandleReceived(-1, nullptr, kSize, sender, &broadcast, &host, &error);
                EXPECT_EQ(error, r.reported != 0 ? r.reported : r.error);
                EXPECT_EQ(more, r.keepReceiving);
            } else {
                more = receiver.HandleReceived(static_cast<ssize_t>(r.datagram.size()), r.datagram.data(), kSize,
                                               sender, &broadcast, &host, &error);
                EXPECT_EQ(more, !r.datagram.empty());
            }
        }
        EXPECT_EQ(receiver.lines, c.lines);
        for (std::size_t i = 0; i < receiver.lines.size(); ++i) {
            EXPECT_EQ(receiver.senders[i], sender);
            EXPECT_TRUE(receiver.broadcasts[i]);
            EXPECT_EQ(receiver.hosts[i], host);
        }
        EXPECT_EQ(receiver.GetPendingBytes(), 0u);
    }
}

TEST(VUDPTCPReceiverTest, TimeOutWithAPartOfALinePendingMeansTooLate)
{
    RecordingReceiver receiver;
    const ACE_INET_Addr sender(static_cast<u_short>(19392), "127.0.0.2");
    const std::string full = Bytes(kSize, 'a');
    int error = 0;
    EXPECT_TRUE(receiver.HandleReceived(kSize, full.data(), kSize, sender, nullptr, nullptr, &error));
    errno = ETIME;
    EXPECT_FALSE(receiver.HandleReceived(-1, nullptr, kSize, sender, nullptr, nullptr, &error));
    EXPECT_EQ(error, CVUDPTCPReceiver::kErrorAnswerTooLate);
    EXPECT_TRUE(receiver.lines.empty());
}

TEST(VUDPTCPReceiverTest, LineLongerThanTheCapIsDroppedWhole)
{
    RecordingReceiver receiver;
    const ACE_INET_Addr sender(static_cast<u_short>(19392), "127.0.0.2");
    const std::string full = Bytes(kSize, 'x');
    const std::size_t fullOnes = CVUDPTCPReceiver::kMaxLineBytes / kSize + 3;
    for (std::size_t i = 0; i < fullOnes; ++i)
        EXPECT_TRUE(receiver.HandleReceived(kSize, full.data(), kSize, sender, nullptr, nullptr));
    EXPECT_LE(receiver.GetPendingBytes(), CVUDPTCPReceiver::kMaxLineBytes);
    const std::string end("rest\0"
                          "2 next\0",
                          12);
    EXPECT_TRUE(receiver.HandleReceived(static_cast<ssize_t>(end.size()), end.data(), kSize, sender, nullptr, nullptr));
    EXPECT_EQ(receiver.lines, std::vector<std::string>{"2 next"});
}

// A peer socket on a loopback address that sends the scripted datagrams to the receiver.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(const char* address)
    {
        EXPECT_EQ(m_socket.open(ACE_INET_Addr(static_cast<u_short>(0), address)), 0);
        m_socket.get_local_addr(m_address);
    }
    ~LoopbackPeer() { m_socket.close(); }

    void Send(const std::string& datagram, const ACE_INET_Addr& to)
    {
        EXPECT_EQ(m_socket.send(datagram.data(), datagram.size(), to), static_cast<ssize_t>(datagram.size()));
    }

    const ACE_INET_Addr& Address() const { return m_address; }

private:
    ACE_SOCK_Dgram m_socket;
    ACE_INET_Addr m_address;
};

TEST(VUDPTCPReceiverTest, ReceiveLoopTakesOnlyTheAskedSenderAndEndsOnTimeOut)
{
    ACE_SOCK_Dgram socket;
    ASSERT_EQ(socket.open(ACE_INET_Addr(static_cast<u_short>(0), "127.0.0.1")), 0);
    ACE_INET_Addr local;
    socket.get_local_addr(local);

    LoopbackPeer agent("127.0.0.1");
    LoopbackPeer stranger("127.0.0.1");
    // Everything is queued before the loop starts, so the loop's only wait is its last one.
    stranger.Send(std::string("2 stranger\0", 11), local);
    agent.Send(std::string("2 first\0"
                           "2 second\0",
                           17),
               local);
    agent.Send(Bytes(kSize, 'j'), local);
    agent.Send(std::string("oined\0", 6), local);

    RecordingReceiver receiver;
    int error = -1;
    const ACE_INET_Addr from = agent.Address();
    receiver.ReceiveAnswers(socket, 50, &from, false, L"agent", error);
    EXPECT_EQ(receiver.lines, (std::vector<std::string>{"2 first", "2 second", Bytes(kSize, 'j') + "oined"}));
    EXPECT_EQ(error, ETIME);

    // From any sender, a line cut short by the time-out is an answer too late.
    stranger.Send(std::string("2 any\0", 6), local);
    agent.Send(Bytes(kSize, 'p'), local);
    RecordingReceiver any;
    any.ReceiveAnswers(socket, 50, nullptr, true, L"", error);
    EXPECT_EQ(any.lines, std::vector<std::string>{"2 any"});
    EXPECT_EQ(error, CVUDPTCPReceiver::kErrorAnswerTooLate);
    socket.close();
}

TEST(VUDPTCPReceiverTest, SearchDatagramIsCodeTwoSentWithItsNul)
{
    EXPECT_EQ(BuildSearchDatagram(), "2");
    ACE_SOCK_Dgram receiver;
    ASSERT_EQ(receiver.open(ACE_INET_Addr(static_cast<u_short>(0), "127.0.0.1")), 0);
    ACE_INET_Addr target;
    receiver.get_local_addr(target);
    ACE_SOCK_Dgram sender;
    ASSERT_EQ(sender.open(ACE_Addr::sap_any), 0);
    ASSERT_TRUE(SendDatagram(sender, BuildSearchDatagram(), target, 4));
    char buffer[8] = {};
    ACE_INET_Addr from;
    EXPECT_EQ(receiver.recv(buffer, sizeof buffer, from), 2);
    EXPECT_EQ(std::string(buffer, 2), std::string("2\0", 2));
    sender.close();
    receiver.close();
}

} // namespace
