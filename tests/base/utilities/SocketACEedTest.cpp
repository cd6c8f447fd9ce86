#include "base/utilities/SocketACEed.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A loopback acceptor on a free port: each accepted connection runs the handler on the
// acceptor's thread, one after the other.
class LoopbackPeer
{
public:
    using Handler = std::function<void(LoopbackPeer& peer, int fd)>;

    explicit LoopbackPeer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LoopbackPeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted; }
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // One message up to its NUL; false when the peer went away first.
    bool ReadMessage(int fd)
    {
        std::string message;
        char byte = 0;
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) == 0) {
                if (m_stop)
                    return false;
                continue;
            }
            if (::recv(fd, &byte, 1, 0) != 1)
                return false;
            if (byte == '\0')
                break;
            message += byte;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(message);
        return true;
    }

    // Holds the connection open until the peer is destroyed.
    void Hang()
    {
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static void Write(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd entry{m_listen, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_accepted;
            m_handler(*this, fd);
            ::close(fd);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

std::string BytesOf(const char* text, std::size_t size)
{
    return std::string(text, size);
}

std::mutex g_logMutex;
std::vector<std::wstring> g_logLines;

void RecordLine(CImportThread*, const std::wstring& line, const char*, int)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.push_back(line);
}

// Any non-null value stands for the owner: the class only hands it on.
CImportThread* const kOwner = reinterpret_cast<CImportThread*>(0x1);

constexpr unsigned int kLong = 10000;

class SocketACEedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::SetErrorReportUi(nullptr);
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        CSocketACEed::SetFailureLog(&RecordLine);
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.clear();
    }
    void TearDown() override
    {
        CSocketACEed::SetFailureLog(nullptr);
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::ResetReportStateForTests();
    }

    static std::vector<std::wstring> LogLines()
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        return g_logLines;
    }
    static std::size_t Reports() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }
    static int LastReportKind() { return KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind; }

    // A peer that reads one message per exchange and answers it with the chunks.
    static std::unique_ptr<LoopbackPeer> ChunkPeer(std::vector<std::string> chunks)
    {
        return std::make_unique<LoopbackPeer>([chunks](LoopbackPeer& peer, int fd) {
            while (peer.ReadMessage(fd)) {
                for (std::size_t i = 0; i < chunks.size(); ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    LoopbackPeer::Write(fd, chunks[i]);
                }
            }
        });
    }
};

TEST_F(SocketACEedTest, AnswersAreJoinedUpToTheChunkThatEndsWithNul)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chunks;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"one chunk", {BytesOf("1 4.2\0", 6)}, "1 4.2"},
        {"three chunks", {"1 a", "bc", BytesOf("d\0", 2)}, "1 abcd"},
        {"line feeds inside", {BytesOf("1 x\ny\0", 6)}, "1 x\ny"},
        {"bytes after a NUL in a non-final chunk are dropped",
         {BytesOf("1 ab\0junk", 9), BytesOf("cd\0", 3)},
         "1 abcd"},
        {"a lone NUL ends the answer", {"1 ok", BytesOf("\0", 1)}, "1 ok"},
        {"longer than one buffer",
         {"1 " + std::string(5000, 'z') + std::string(1, '\0')},
         "1 " + std::string(5000, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto peer = ChunkPeer(c.chunks);
        CSocketACEed socket;
        socket.SetPort(peer->Port());
        std::string answer;
        ASSERT_TRUE(socket.SendAndReceive(1, "1 MAIN VERSION", &answer, kLong, kLong, kLong));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(socket.GetFailureStage(), CSocketACEed::kStageNone);
        EXPECT_TRUE(socket.IsConnected());
        socket.Close();
        EXPECT_EQ(peer->Received(), std::vector<std::string>{"1 MAIN VERSION"});
    }
}

TEST_F(SocketACEedTest, AnswerIdIsTheNumberBeforeTheFirstBlank)
{
    struct Case
    {
        const char* answer;
        int id;
    };
    const std::vector<Case> cases = {
        {"1", 1}, {"1 text", 1}, {"12 x", 12}, {"abc", 0}, {"1x y", 1}, {" 1", 0}, {"7 a b", 7}, {"-3 z", -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSocketACEed::ParseAnswerId(c.answer), c.id) << c.answer;
}

TEST_F(SocketACEedTest, AnswersWithAnotherIdOrEmptyAreRejectedAndTheConnectionStays)
{
    struct Case
    {
        const char* name;
        std::string wire;
        bool ok;
        std::wstring line;
    };
    const std::wstring prefix = L"CSocketACEed::Receive for '1 MAIN VERSION' with port '";
    const std::vector<Case> cases = {
        {"id alone", BytesOf("1\0", 2), true, L""},
        {"id and text", BytesOf("1 text\0", 7), true, L""},
        {"twelve", BytesOf("12 x\0", 5), false,
         L"' returned true with an string the did NOT contain the expected CommandType! (expected: '1' - received: "
         L"'12')"},
        {"letters", BytesOf("abc\0", 4), false,
         L"' returned true with an string the did NOT contain the expected CommandType! (expected: '1' - received: "
         L"'0')"},
        {"empty", BytesOf("\0", 1), false, L"' returned true with an empty string!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto peer = ChunkPeer({c.wire});
        CSocketACEed socket(kOwner);
        socket.SetPort(peer->Port());
        std::string answer;
        EXPECT_EQ(socket.SendAndReceive(1, "1 MAIN VERSION", &answer, kLong, kLong, kLong), c.ok);
        EXPECT_EQ(answer, c.wire.substr(0, c.wire.size() - 1));
        EXPECT_EQ(socket.GetFailureStage(), c.ok ? CSocketACEed::kStageNone : CSocketACEed::kStageAnswerRejected);
        EXPECT_TRUE(socket.IsConnected());
        if (c.ok)
            EXPECT_TRUE(LogLines().empty());
        else
            EXPECT_EQ(LogLines(), std::vector<std::wstring>{prefix + std::to_wstring(peer->Port()) + c.line});
        // The same connection carries the next exchange.
        EXPECT_EQ(socket.SendAndReceive(1, "1 MAIN VERSION", &answer, kLong, kLong, kLong), c.ok);
        EXPECT_EQ(peer->Accepted(), 1);
    }
}

TEST_F(SocketACEedTest, PeerClosingBeforeAnsweringFailsTheReceiveAndIsLogged)
{
    LoopbackPeer peer([](LoopbackPeer& self, int fd) { self.ReadMessage(fd); });
    for (CImportThread* owner : {kOwner, static_cast<CImportThread*>(nullptr)}) {
        SetUp();
        CSocketACEed socket(owner);
        socket.SetPort(peer.Port());
        std::string answer = "stale";
        EXPECT_FALSE(socket.SendAndReceive(1, "1 ONAIR REGISTER", &answer, kLong, kLong, kLong));
        EXPECT_EQ(socket.GetFailureStage(), CSocketACEed::kStageReceive);
        EXPECT_EQ(socket.GetFailureKind(), CSocketACEed::kFailureOther);
        EXPECT_FALSE(socket.IsConnected());
        EXPECT_TRUE(answer.empty());
        if (owner != nullptr)
            EXPECT_EQ(LogLines(),
                      std::vector<std::wstring>{L"CSocketACEed::Receive for '1 ONAIR REGISTER' with port '" +
                                                std::to_wstring(peer.Port()) + L"' returned false with Errno '" +
                                                std::to_wstring(socket.GetErrno()) + L"'"});
        else
            EXPECT_TRUE(LogLines().empty());
    }
}

TEST_F(SocketACEedTest, NoAnswerWithinTheTimeOutFailsWithoutALogLine)
{
    LoopbackPeer peer([](LoopbackPeer& self, int fd) {
        self.ReadMessage(fd);
        self.Hang();
    });
    CSocketACEed socket(kOwner);
    socket.SetPort(peer.Port());
    std::string answer;
    EXPECT_FALSE(socket.SendAndReceive(1, "1 pool SAVE x", &answer, 200, kLong, kLong));
    EXPECT_EQ(socket.GetFailureStage(), CSocketACEed::kStageReceive);
    EXPECT_EQ(socket.GetFailureKind(), CSocketACEed::kFailureTimedOut);
    EXPECT_EQ(socket.GetErrno(), ETIME);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(SocketACEedTest, SendConnectsByItselfAndAFailedExchangeReconnects)
{
    auto peer = ChunkPeer({BytesOf("1 ok\0", 5)});
    CSocketACEed socket;
    socket.SetPort(peer->Port());
    EXPECT_FALSE(socket.IsConnected());
    ASSERT_TRUE(socket.Send("1 DATABASE STATUS", kLong));
    EXPECT_TRUE(socket.IsConnected());
    std::string answer;
    ASSERT_TRUE(socket.Receive(&answer, kLong));
    EXPECT_EQ(answer, "1 ok");
    socket.Close();
    EXPECT_FALSE(socket.IsConnected());
    ASSERT_TRUE(socket.SendAndReceive(1, "1 DATABASE STATUS", &answer, kLong, kLong, kLong));
    EXPECT_EQ(peer->Accepted(), 2);
    EXPECT_EQ(peer->Received(), (std::vector<std::string>{"1 DATABASE STATUS", "1 DATABASE STATUS"}));
}

TEST_F(SocketACEedTest, RefusedConnectFailsAtTheConnectStage)
{
    std::uint16_t port = 0;
    {
        // A port that was free a moment ago and has no listener now.
        LoopbackPeer gone([](LoopbackPeer&, int) {});
        port = gone.Port();
    }
    CSocketACEed socket(kOwner);
    socket.SetPort(port);
    std::string answer;
    EXPECT_FALSE(socket.SendAndReceive(1, "1 MAIN VERSION", &answer, kLong, kLong, kLong));
    EXPECT_EQ(socket.GetFailureStage(), CSocketACEed::kStageConnect);
    EXPECT_EQ(socket.GetFailureKind(), CSocketACEed::kFailureOther);
    EXPECT_EQ(socket.GetErrno(), ECONNREFUSED);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(LogLines(), std::vector<std::wstring>{L"CSocketACEed::Connect for '1 MAIN VERSION' with port '" +
                                                    std::to_wstring(port) + L"' returned false with Errno '" +
                                                    std::to_wstring(ECONNREFUSED) + L"'"});
    EXPECT_FALSE(socket.Connect(kLong));
    EXPECT_EQ(socket.GetFailureKind(), CSocketACEed::kFailureOther);
}

TEST_F(SocketACEedTest, OverlongAnswerFailsLikeABrokenReceive)
{
    const std::string big(CSocketACEed::kMaxAnswerBytes + 10, 'q');
    auto peer = ChunkPeer({"1 " + big + std::string(1, '\0')});
    CSocketACEed socket(kOwner);
    socket.SetPort(peer->Port());
    std::string answer;
    EXPECT_FALSE(socket.SendAndReceive(1, "1 GET", &answer, kLong, kLong, kLong));
    EXPECT_EQ(socket.GetFailureStage(), CSocketACEed::kStageReceive);
    EXPECT_EQ(socket.GetFailureKind(), CSocketACEed::kFailureOther);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_TRUE(answer.empty());
    EXPECT_EQ(LogLines().size(), 1u);

    // Exactly the cap is still an answer.
    auto fits = ChunkPeer({std::string(CSocketACEed::kMaxAnswerBytes - 2, 'q').insert(0, "1 ") + std::string(1, '\0')});
    CSocketACEed second;
    second.SetPort(fits->Port());
    ASSERT_TRUE(second.SendAndReceive(1, "1 GET", &answer, kLong, kLong, kLong));
    EXPECT_EQ(answer.size(), CSocketACEed::kMaxAnswerBytes);
}

TEST_F(SocketACEedTest, ContractBreachesAreInternalErrors)
{
    struct Case
    {
        const char* name;
        std::function<bool(CSocketACEed&)> call;
        int kind;
    };
    const std::vector<Case> cases = {
        {"connect without a port", [](CSocketACEed& s) { return s.Connect(kLong); }, KezDebug::eFailedAssertion},
        {"port 0",
         [](CSocketACEed& s) {
             s.SetPort(0);
             return false;
         },
         KezDebug::eFailedAssertion},
        {"port set twice",
         [](CSocketACEed& s) {
             s.SetPort(7);
             KezDebug::GetRecordingErrorReportUi().Reset();
             KezDebug::GetRecordingErrorReportUi().SetEcho(false);
             s.SetPort(8);
             return s.GetPort() != 7;
         },
         KezDebug::eFailedAssertion},
        {"receive while not connected",
         [](CSocketACEed& s) {
             std::string answer;
             return s.Receive(&answer, kLong);
         },
         KezDebug::eFailedPrecondition},
        {"send without a time-out", [](CSocketACEed& s) { return s.Send("1 x", 0); }, KezDebug::eFailedAssertion},
        {"id 0",
         [](CSocketACEed& s) {
             std::string answer;
             return s.SendAndReceive(0, "0 x", &answer, kLong, kLong, kLong);
         },
         KezDebug::eFailedAssertion},
        {"id 8",
         [](CSocketACEed& s) {
             std::string answer;
             return s.SendAndReceive(8, "8 x", &answer, kLong, kLong, kLong);
         },
         KezDebug::eFailedAssertion},
        {"no answer object", [](CSocketACEed& s) { return s.SendAndReceive(1, "1 x", nullptr, kLong, kLong, kLong); },
         KezDebug::eFailedAssertion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CSocketACEed socket;
        EXPECT_FALSE(c.call(socket));
        EXPECT_EQ(Reports(), 1u);
        EXPECT_EQ(LastReportKind(), c.kind);
        EXPECT_FALSE(socket.IsConnected());
    }
}

} // namespace
