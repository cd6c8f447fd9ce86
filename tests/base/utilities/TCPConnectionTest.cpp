/*
 * Checks that texts closed by a NUL cross a TCP stream whole and in order: first in the framer
 * alone, then over loopback sockets through CVThreadTCPConnection and CTCPConnection, and last in
 * the handlers that turn a terminal's texts into window messages for a row. Helpers build numbered
 * texts, cut the stream into uneven pieces and read it back at the peer. Connections deliver on
 * their own threads, so the recording classes store what they see under a mutex and signal the
 * waiting test. A RecordingThreadConnection must be stopped before its members go, whereas an
 * opened CTCPConnection deletes itself and its handler, so tests follow it through a shared
 * record.
 */
#include "base/utilities/TCPConnection.h"
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TCPConnectionHandler.h"
#include "base/utilities/TCPConnectionHandlerDefaultForTCPConnectionContainedInRow.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "base/utilities/TCPConnectionRow.h"
#include "base/utilities/TCPTextFramer.h"
#include "base/utilities/VThreadTCPConnection.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"

#include <ace/Connector.h>
#include <ace/INET_Addr.h>
#include <ace/Reactor.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::RecordingWindowTarget;

// An upper bound, not a delay: the waits return as soon as their condition holds. The socket
// helpers use the same ten seconds as an ACE_Time_Value.
constexpr auto kWait = 10s;

// ---------------------------------------------------------------------------------------
// Framing

struct FramerCase
{
    const char* name;
    // Each chunk is handed over in one Append call, as if it were one read.
    std::vector<std::string> chunks;
    // The longest text allowed, not counting its closing NUL: with a cap of 8, eight bytes and a
    // NUL pass and nine bytes fail.
    std::size_t cap;
    std::vector<std::string> expected;
    bool ok;
    // Bytes held back after the last NUL. "A\0B" leaves 1, and an overflow leaves 0.
    std::size_t pending;
};

// The size is passed because a string built from a bare literal stops at its first NUL:
// S("A\0B\0", 4) holds four bytes, where the one-argument constructor would keep only "A".
std::string S(const char* text, std::size_t size)
{
    return std::string(text, size);
}

TEST(TCPTextFramerTest, CutsTheStreamAtEachNul)
{
    const std::vector<FramerCase> cases = {
        {"one text", {S("abc\0", 4)}, 100, {"abc"}, true, 0},
        {"two texts in one read", {S("A\0B\0", 4)}, 100, {"A", "B"}, true, 0},
        {"text over two reads", {"ab", S("c\0", 2)}, 100, {"abc"}, true, 0},
        {"byte by byte", {"h", "e", "y", S("\0", 1)}, 100, {"hey"}, true, 0},
        {"runs of NULs are skipped", {S("\0\0A\0\0\0B\0", 8)}, 100, {"A", "B"}, true, 0},
        {"unclosed tail waits", {S("A\0B", 3)}, 100, {"A"}, true, 1},
        {"text of exactly the cap", {std::string(8, 'x'), S("\0", 1)}, 8, {"xxxxxxxx"}, true, 0},
        {"tail over the cap", {std::string(9, 'x')}, 8, {}, false, 0},
        {"tail grows over the cap", {std::string(5, 'x'), std::string(4, 'x')}, 8, {}, false, 0},
        {"texts before the overflow still come", {S("ok\0", 3) + std::string(9, 'x')}, 8, {"ok"}, false, 0},
        {"closed text over the cap", {std::string(9, 'x') + S("\0", 1)}, 8, {}, false, 0},
    };
    for (const FramerCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTCPTextFramer framer(c.cap);
        std::vector<std::string> texts;
        bool ok = true;
        // Append stands before the && so that it runs for every chunk, also after a failure, while
        // ok stays false once one call failed.
        for (const std::string& chunk : c.chunks)
            ok = framer.Append(chunk.data(), chunk.size(), texts) && ok;
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(framer.GetPendingBytes(), c.pending);
        EXPECT_EQ(framer.IsOverflowed(), !c.ok);
    }
}

TEST(TCPTextFramerTest, RefusesEverythingAfterOverflowUntilReset)
{
    CTCPTextFramer framer(2);
    std::vector<std::string> texts;
    // Three bytes exceed the cap of 2. The next input would fit by itself but is still refused,
    // since the framer has lost its place in the stream; Reset opens it again.
    EXPECT_FALSE(framer.Append("xyz", 3, texts));
    EXPECT_FALSE(framer.Append("a\0", 2, texts));
    EXPECT_TRUE(texts.empty());
    framer.Reset();
    EXPECT_TRUE(framer.Append("a\0", 2, texts));
    EXPECT_EQ(texts, std::vector<std::string>{"a"});
}

// ---------------------------------------------------------------------------------------
// Loopback helpers

// 2,000 texts of sizes from 1 to about 3,000 bytes, each starting with its number, so a
// loss, a merge or a reordering shows.
std::vector<std::string> MakeLoadTexts(std::size_t count, const std::string& tag = "")
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = tag + std::to_string(i) + ":";
        // Spreads the lengths without random numbers: i = 0 adds 0 letters, i = 1 adds 1919 and i
        // = 2 adds 838. The same count and tag always give the same texts, so a test can rebuild
        // what it expects.
        const std::size_t extra = (i * 7919) % 3000;
        for (std::size_t j = 0; j < extra; ++j)
            text.push_back(static_cast<char>('a' + (i + j) % 26));
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string JoinWithNuls(const std::vector<std::string>& texts)
{
    std::string stream;
    for (const std::string& text : texts) {
        stream += text;
        stream.push_back('\0');
    }
    return stream;
}

// Writes the stream in chunks of changing sizes, from 1 byte to 4 KiB.
void WriteInPieces(ACE_SOCK_Stream& stream, const std::string& bytes)
{
    std::size_t pos = 0;
    std::size_t step = 1;
    while (pos < bytes.size()) {
        // The leading 1 keeps a chunk from being empty, which would stall the loop. Step 1 gives
        // 2482 bytes and step 2 gives 867, and the last chunk is cut to what is left.
        const std::size_t chunk = std::min(bytes.size() - pos, 1 + (step * 2654435761u) % 4096);
        // A failed ASSERT leaves only this helper; the calling test goes on and then misses texts.
        ASSERT_EQ(stream.send_n(bytes.data() + pos, chunk), static_cast<ssize_t>(chunk));
        pos += chunk;
        ++step;
    }
}

// Reads texts until count have come or the peer stopped sending for kWait.
std::vector<std::string> ReadTexts(ACE_SOCK_Stream& stream, std::size_t count)
{
    // The cap of 1 MiB is far above the load texts, so the reading side does not overflow on them.
    CTCPTextFramer framer(1024 * 1024);
    std::vector<std::string> texts;
    std::vector<char> buffer(8192);
    const ACE_Time_Value wait(10);
    // The result can be shorter than count after an error, a close or a silent peer, and longer
    // when one read brings extra texts. Callers therefore compare the size or the whole list.
    while (texts.size() < count) {
        const ssize_t received = stream.recv(buffer.data(), buffer.size(), &wait);
        if (received <= 0 || !framer.Append(buffer.data(), static_cast<std::size_t>(received), texts))
            break;
    }
    return texts;
}

// True when the peer closed its side within kWait; bytes before the end are skipped.
bool PeerClosed(ACE_SOCK_Stream& stream)
{
    char buffer[4096];
    const ACE_Time_Value wait(10);
    for (;;) {
        const ssize_t received = stream.recv(buffer, sizeof buffer, &wait);
        if (received == 0)
            return true;
        // A time out also returns a negative value but must not count as closed. A reset does
        // count: TCP may answer with one when a socket is closed while input is still unread.
        if (received < 0)
            return errno == ECONNRESET;
    }
}

class LoopbackAcceptor
{
public:
    LoopbackAcceptor()
    {
        // Port 0 lets the system choose a free port, which get_local_addr then reads back. Fixed
        // ports could collide when tests run side by side.
        const ACE_INET_Addr any(static_cast<u_short>(0), "127.0.0.1");
        m_bOpen = m_acceptor.open(any, 1) == 0 && m_acceptor.get_local_addr(m_address) == 0;
    }
    ~LoopbackAcceptor() { m_acceptor.close(); }

    bool IsOpen() const { return m_bOpen; }
    const ACE_INET_Addr& GetAddress() const { return m_address; }
    bool Accept(ACE_SOCK_Stream& stream)
    {
        // The limit turns a missing connection into a false answer instead of a hanging test.
        ACE_Time_Value wait(10);
        return m_acceptor.accept(stream, nullptr, &wait) == 0;
    }

private:
    ACE_SOCK_Acceptor m_acceptor;
    ACE_INET_Addr m_address;
    bool m_bOpen = false;
};

// Several threads send tagged texts at once through send; the peer must see every thread's
// texts whole and in that thread's order.
template <class Send> void ExpectConcurrentSendsIntact(Send send, ACE_SOCK_Stream& peer)
{
    constexpr std::size_t kThreads = 4;
    constexpr std::size_t kPerThread = 500;
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> senders;
    for (std::size_t t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The captures by reference
        // stay valid because every sender is joined before this function returns.
        senders.emplace_back([&, t] {
            for (const std::string& text : MakeLoadTexts(kPerThread, std::string(1, static_cast<char>('A' + t))))
                if (!send(text))
                    ++failures;
        });
    }
    // Reading has to happen while the senders run. 2,000 texts of roughly 1,500 bytes are about 3
    // MB, which can fill the socket buffers, so joining first could leave the senders blocked with
    // nobody reading.
    const std::vector<std::string> received = ReadTexts(peer, kThreads * kPerThread);
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(failures.load(), 0u);
    ASSERT_EQ(received.size(), kThreads * kPerThread);
    // The order between threads is open, so the texts are sorted by their first character, the
    // sender's tag, and only the order within each sender is compared.
    std::map<char, std::vector<std::string>> byThread;
    for (const std::string& text : received)
        byThread[text.front()].push_back(text);
    for (std::size_t t = 0; t < kThreads; ++t) {
        const char tag = static_cast<char>('A' + t);
        EXPECT_EQ(byThread[tag], MakeLoadTexts(kPerThread, std::string(1, tag))) << "thread " << tag;
    }
}

// ---------------------------------------------------------------------------------------
// CVThreadTCPConnection

class RecordingThreadConnection : public CVThreadTCPConnection
{
public:
    RecordingThreadConnection(ACE_HANDLE socket, DWORD bufferSize)
        : CVThreadTCPConnection(socket, "TCPTestThread", nullptr, bufferSize, 3, 0)
    {
    }
    // The loop calls back into this object's members: end it before they go.
    ~RecordingThreadConnection() override
    {
        if (IsRunning())
            Stop(nullptr, 1);
    }

    void OnReceived(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(text);
        m_changed.notify_all();
    }
    void OnClosed() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
        m_changed.notify_all();
    }

    std::vector<std::string> WaitForTexts(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A close also ends the wait, so a broken connection gives back the texts it has at once.
        // After a time out the list is simply short, and the caller's comparison fails.
        m_changed.wait_for(lock, kWait, [&] { return m_texts.size() >= count || m_bClosed; });
        return m_texts;
    }
    bool WaitClosed()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return m_bClosed; });
    }
    // The body's exit code once it ended.
    DWORD WaitExitCode()
    {
        EXPECT_EQ(WaitForSingleObject(GetThreadHandle(), 10000), WAIT_OBJECT_0);
        // Starts with a value no test expects, so an exit code that was never written cannot pass
        // for a real one.
        DWORD code = 12345;
        GetExitCodeThread(GetThreadHandle(), &code);
        return code;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
    bool m_bClosed = false;
};

class VThreadTCPConnectionTest : public ::testing::Test
{
protected:
    // A connection thread on one end of a loopback connection, the test's peer on the other.
    void StartConnection(DWORD bufferSize, std::size_t maxTextBytes = CVThreadTCPConnection::kDefaultMaxTextBytes)
    {
        ASSERT_TRUE(m_acceptor.IsOpen());
        ACE_SOCK_Connector connector;
        // The system completes the handshake for a listening socket before accept is called, so
        // one thread can connect first and accept afterwards.
        ASSERT_EQ(connector.connect(m_peer, m_acceptor.GetAddress()), 0);
        ACE_SOCK_Stream accepted;
        ASSERT_TRUE(m_acceptor.Accept(accepted));
        m_connection = std::make_unique<RecordingThreadConnection>(accepted.get_handle(), bufferSize);
        // From here the connection alone uses the socket, so the local stream lets go of the
        // handle.
        accepted.set_handle(ACE_INVALID_HANDLE);
        // The cap is set before Start, so it already holds for the first bytes the loop reads.
        m_connection->SetMaxTextBytes(maxTextBytes);
        // Any value but 0 will do: the check below then shows that Start really wrote its result.
        int result = -100;
        ASSERT_TRUE(m_connection->Start(&result));
        ASSERT_EQ(result, 0);
    }
    void TearDown() override
    {
        // Tests that loop over cases call this themselves and the framework calls it once more at
        // the end, so it has to work with no connection and a closed peer.
        m_connection.reset();
        m_peer.close();
    }

    LoopbackAcceptor m_acceptor;
    ACE_SOCK_Stream m_peer;
    std::unique_ptr<RecordingThreadConnection> m_connection;
};

TEST_F(VThreadTCPConnectionTest, ReceivesLoadWithoutLossMergeOrReordering)
{
    StartConnection(1024);
    const std::vector<std::string> texts = MakeLoadTexts(2000);
    WriteInPieces(m_peer, JoinWithNuls(texts));
    // The whole lists are compared, so a lost, merged, split or moved text shows by its number.
    EXPECT_EQ(m_connection->WaitForTexts(texts.size()), texts);
}

TEST_F(VThreadTCPConnectionTest, FramesTextsCutAnywhere)
{
    struct Case
    {
        const char* name;
        DWORD bufferSize;
        std::vector<std::string> writes;
        std::vector<std::string> expected;
    };
    // In the case with a buffer of 8, the first write can fill the buffer with no NUL in sight.
    // Those eight bytes must be kept until "9" and the NUL complete the text.
    const std::vector<Case> cases = {
        {"byte by byte", 1024, {"t", "e", "x", "t", S("\0", 1)}, {"text"}},
        {"two texts in one write", 1024, {S("A\0B\0", 4)}, {"A", "B"}},
        {"runs of NULs", 1024, {S("A\0\0B\0", 5)}, {"A", "B"}},
        {"a read that fills the buffer exactly", 8, {"12345678", S("9\0", 2)}, {"123456789"}},
        {"a tail completed later", 1024, {S("A\0B", 3), S("C\0", 2)}, {"A", "BC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartConnection(c.bufferSize);
        for (const std::string& write : c.writes) {
            ASSERT_EQ(m_peer.send_n(write.data(), write.size()), static_cast<ssize_t>(write.size()));
            // The pause makes it likely that each write arrives as a read of its own. TCP may
            // still join them, and the expected texts are the same either way.
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(m_connection->WaitForTexts(c.expected.size()), c.expected);
        // Every case gets a new connection, so bytes left over from one cannot leak into the next.
        TearDown();
    }
}

TEST_F(VThreadTCPConnectionTest, SendsCompleteTextsThatNeverInterleave)
{
    StartConnection(1024);
    ExpectConcurrentSendsIntact([&](const std::string& text) { return m_connection->SendText(text, nullptr); }, m_peer);
}

TEST_F(VThreadTCPConnectionTest, SendPutsTheTextAndOneNulOnTheWire)
{
    StartConnection(1024);
    const DWORD timeout = 1000;
    ASSERT_TRUE(m_connection->SendText("abc", &timeout));
    char buffer[8] = {};
    // Three bytes of text and the closing NUL.
    ASSERT_EQ(m_peer.recv_n(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), S("abc\0", 4));
}

TEST_F(VThreadTCPConnectionTest, SendToAPeerThatDoesNotReadEndsAtTheTimeOut)
{
    StartConnection(1024);
    const DWORD timeout = 200;
    // 64 MiB is far more than the socket buffers take in, so with no reader the send cannot finish
    // and has to give up at its limit.
    EXPECT_FALSE(m_connection->SendText(std::string(64 * 1024 * 1024, 'x'), &timeout));
}

TEST_F(VThreadTCPConnectionTest, PeerClosingEndsTheLoopAndLaterSendsFail)
{
    StartConnection(1024);
    m_peer.close();
    EXPECT_TRUE(m_connection->WaitClosed());
    // A close by the peer ends the body with 1, while an overlong text ends it with EMSGSIZE.
    EXPECT_EQ(m_connection->WaitExitCode(), 1u);
    const DWORD timeout = 1000;
    EXPECT_FALSE(m_connection->SendText("late", &timeout));
}

TEST_F(VThreadTCPConnectionTest, TextOverTheCapClosesTheConnection)
{
    // The read buffer of 64 is smaller than the cap of 100, so both texts need at least two reads.
    // This shows that the cap counts the assembled text and not a single read.
    StartConnection(64, 100);
    const std::string withinCap = std::string(100, 'x') + S("\0", 1);
    ASSERT_EQ(m_peer.send_n(withinCap.data(), withinCap.size()), static_cast<ssize_t>(withinCap.size()));
    EXPECT_EQ(m_connection->WaitForTexts(1), std::vector<std::string>{std::string(100, 'x')});

    // No NUL is sent: the 101st byte alone must trigger the close, without waiting for the end of
    // the text.
    const std::string overCap(101, 'y');
    ASSERT_EQ(m_peer.send_n(overCap.data(), overCap.size()), static_cast<ssize_t>(overCap.size()));
    EXPECT_TRUE(m_connection->WaitClosed());
    EXPECT_EQ(m_connection->WaitExitCode(), static_cast<DWORD>(EMSGSIZE));
    EXPECT_TRUE(PeerClosed(m_peer));
    // The connection is closed by now, so this returns at once, and the list must still hold only
    // the first text.
    EXPECT_EQ(m_connection->WaitForTexts(2).size(), 1u);
}

TEST_F(VThreadTCPConnectionTest, StopEndsABlockedReceive)
{
    StartConnection(1024);
    DWORD exitCode = 12345;
    // The peer sends nothing, so no incoming data can wake the loop; Stop has to end the receive
    // itself.
    EXPECT_TRUE(m_connection->Stop(&exitCode, 1));
    EXPECT_TRUE(m_connection->WaitClosed());
    // The stop request is cleared again once the stop is complete.
    EXPECT_FALSE(m_connection->IsStopRequested(nullptr));
    EXPECT_TRUE(PeerClosed(m_peer));
}

// ---------------------------------------------------------------------------------------
// CTCPConnection

// What a connection's handler saw; outlives the handler, which the connection deletes.
struct HandlerRecord
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    bool closed = false;
    // Set without a signal, so a test should read it only after it has waited for destroyed.
    bool unbound = false;
    // Set by the handler's destructor, which makes it the last thing the record learns about a
    // connection.
    bool destroyed = false;
    // Tried from inside OnConnectionClosed.
    std::optional<bool> sendInClose;
    // Not owned. It has to be set before the handler is attached, because OnConnectionClosed uses
    // it without a check.
    CTCPConnection* connection = nullptr;

    std::vector<std::string> WaitForTexts(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Closing ends this wait too, so a test for texts that never come does not sit out the
        // full time.
        changed.wait_for(lock, kWait, [&] { return texts.size() >= count || closed; });
        return texts;
    }
    bool WaitDestroyed()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kWait, [&] { return destroyed; });
    }
};

class RecordingHandler : public CTCPConnectionHandler
{
public:
    // The handler holds its own share of the record, so the record stays valid for both sides
    // whichever lets go first.
    explicit RecordingHandler(std::shared_ptr<HandlerRecord> record) : m_record(std::move(record)) {}
    ~RecordingHandler() override
    {
        // The lock is a local and is released before the member m_record gives up its share, so
        // the mutex cannot be destroyed while it is held.
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->destroyed = true;
        m_record->changed.notify_all();
    }

    void OnReceive(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->texts.push_back(text);
        m_record->changed.notify_all();
    }
    void OnConnectionClosed() override
    {
        const DWORD timeout = 100;
        // The send runs before the lock is taken, because it may last up to 100 ms and would
        // otherwise hold up a test that wants the record.
        const bool sent = m_record->connection->SendText("late", &timeout);
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->sendInClose = sent;
        m_record->closed = true;
        m_record->changed.notify_all();
    }
    void Unbind() override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->unbound = true;
    }

private:
    std::shared_ptr<HandlerRecord> m_record;
};

// A reactor of the tests' own, never the process-wide one. Connections leave it from their
// own threads while deleting themselves, so it lives as long as the process.
ACE_Reactor* TestReactor()
{
    static ACE_Reactor* reactor = new ACE_Reactor;
    return reactor;
}

using Connector = ACE_Connector<CTCPConnection, ACE_SOCK_Connector>;

class TCPConnectionTest : public ::testing::Test
{
protected:
    void Connect()
    {
        ASSERT_TRUE(m_acceptor.IsOpen());
        // The options ask for a time out without the reactor, so connect blocks until it succeeds,
        // fails or a second has passed. Nothing is pending afterwards, and the local connector may
        // go out of scope.
        Connector connector(TestReactor());
        CTCPConnection* connection = nullptr;
        const ACE_Synch_Options options(ACE_Synch_Options::USE_TIMEOUT, ACE_Time_Value(1));
        ASSERT_EQ(connector.connect(connection, m_acceptor.GetAddress(), options), 0);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(m_acceptor.Accept(m_peer));
        m_record = std::make_shared<HandlerRecord>();
        m_record->connection = connection;
        auto* handler = new RecordingHandler(m_record);
        // Once accepted, the handler belongs to the connection, which deletes it, so the test
        // keeps no pointer to it.
        ASSERT_TRUE(connection->SetHandler(handler));
        m_connection = connection;
    }
    // Ends a connection the test left open and waits until it deleted itself.
    void TearDown() override
    {
        // A test that never got as far as connecting has no record, and there is nothing to end.
        if (m_record && m_connection != nullptr) {
            bool destroyed = false;
            {
                // The inner block frees the mutex before WaitDestroyed locks it again; the
                // handler's callbacks and destructor need it as well.
                std::lock_guard<std::mutex> lock(m_record->mutex);
                // A closed connection is already on its way to deleting itself, so m_connection
                // may no longer be valid and Deactivate must not be called on it.
                destroyed = m_record->destroyed || m_record->closed;
            }
            if (!destroyed)
                m_connection->Deactivate();
            EXPECT_TRUE(m_record->WaitDestroyed());
        }
        m_connection = nullptr;
        m_peer.close();
    }

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(m_peer.send_n(bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    LoopbackAcceptor m_acceptor;
    ACE_SOCK_Stream m_peer;
    // Not owned, and left dangling once the connection has deleted itself. The record, not this
    // pointer, tells whether it can still be used.
    CTCPConnection* m_connection = nullptr;
    std::shared_ptr<HandlerRecord> m_record;
};

TEST_F(TCPConnectionTest, ReceivesLoadWithoutLossMergeOrReordering)
{
    Connect();
    const std::vector<std::string> texts = MakeLoadTexts(2000);
    WriteInPieces(m_peer, JoinWithNuls(texts));
    EXPECT_EQ(m_record->WaitForTexts(texts.size()), texts);
}

TEST_F(TCPConnectionTest, FramesTextsCutAnywhere)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> expected;
    };
    // The last case sends a text of exactly kMaxTextBytes and shows that the closing NUL does not
    // count towards the cap.
    const std::vector<Case> cases = {
        {"byte by byte", {"t", "e", "x", "t", S("\0", 1)}, {"text"}},
        {"two texts in one write", {S("A\0B\0", 4)}, {"A", "B"}},
        {"runs of NULs", {S("A\0\0B\0", 5)}, {"A", "B"}},
        {"text of exactly the cap",
         {std::string(CTCPConnection::kMaxTextBytes, 'z') + S("\0", 1)},
         {std::string(CTCPConnection::kMaxTextBytes, 'z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        for (const std::string& write : c.writes) {
            Send(write);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(m_record->WaitForTexts(c.expected.size()), c.expected);
        // Waits until this case's connection is gone, then closes the peer, so that Connect can
        // use the same members again.
        TearDown();
    }
}

TEST_F(TCPConnectionTest, SendsCompleteTextsThatNeverInterleave)
{
    Connect();
    const DWORD timeout = 5000;
    ExpectConcurrentSendsIntact([&](const std::string& text) { return m_connection->SendText(text, &timeout); },
                                m_peer);
}

TEST_F(TCPConnectionTest, SendPutsTheTextAndOneNulOnTheWire)
{
    Connect();
    const DWORD timeout = 1000;
    ASSERT_TRUE(m_connection->SendText("abc", &timeout));
    char buffer[8] = {};
    ASSERT_EQ(m_peer.recv_n(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), S("abc\0", 4));
}

TEST_F(TCPConnectionTest, SendToAPeerThatDoesNotReadEndsAtTheTimeOut)
{
    Connect();
    const DWORD timeout = 200;
    // The payload is far above what the socket buffers hold, so only the 200 ms limit can end this
    // send.
    EXPECT_FALSE(m_connection->SendText(std::string(64 * 1024 * 1024, 'x'), &timeout));
}

TEST_F(TCPConnectionTest, PeerClosingTellsTheHandlerAndSendsThenFail)
{
    Connect();
    m_peer.close();
    // Waiting for the destructor first means that no handler callback can still change the record
    // while it is checked.
    ASSERT_TRUE(m_record->WaitDestroyed());
    std::lock_guard<std::mutex> lock(m_record->mutex);
    EXPECT_TRUE(m_record->closed);
    // An empty optional would mean that OnConnectionClosed never ran, which is a different failure
    // from a send that wrongly succeeded.
    ASSERT_TRUE(m_record->sendInClose.has_value());
    EXPECT_FALSE(*m_record->sendInClose);
}

TEST_F(TCPConnectionTest, TextOverTheCapClosesTheConnection)
{
    Connect();
    // One byte over the cap and no NUL, so the text can never be completed. It must close the
    // connection and reach the handler neither whole nor in part.
    Send(std::string(CTCPConnection::kMaxTextBytes + 1, 'x'));
    ASSERT_TRUE(m_record->WaitDestroyed());
    EXPECT_TRUE(PeerClosed(m_peer));
    std::lock_guard<std::mutex> lock(m_record->mutex);
    EXPECT_TRUE(m_record->closed);
    EXPECT_TRUE(m_record->texts.empty());
}

TEST_F(TCPConnectionTest, DeactivateEndsASilentConnectionAndDeliversNoMore)
{
    Connect();
    Send(S("before\0", 7));
    // Waits for the first text before deactivating, so that its delivery does not race with the
    // end of the connection.
    ASSERT_EQ(m_record->WaitForTexts(1), std::vector<std::string>{"before"});
    const auto start = std::chrono::steady_clock::now();
    m_connection->Deactivate();
    ASSERT_TRUE(m_record->WaitDestroyed());
    // Seen within one receive wait; five of them leave room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5 * std::chrono::milliseconds(CTCPConnection::kReceiveWaitMs));
    EXPECT_TRUE(PeerClosed(m_peer));
    std::lock_guard<std::mutex> lock(m_record->mutex);
    EXPECT_TRUE(m_record->unbound);
    EXPECT_EQ(m_record->texts, std::vector<std::string>{"before"});
}

TEST_F(TCPConnectionTest, TextsAfterDeactivateAreNotDelivered)
{
    Connect();
    // The service thread may still be in its receive when the text arrives, so it has to drop what
    // it reads after Deactivate.
    m_connection->Deactivate();
    Send(S("after\0", 6));
    ASSERT_TRUE(m_record->WaitDestroyed());
    std::lock_guard<std::mutex> lock(m_record->mutex);
    EXPECT_TRUE(m_record->texts.empty());
}

TEST_F(TCPConnectionTest, ReceiveOnceDeliversTheTextsOfOneReceive)
{
    // Never opened, so no service thread shares the socket with this call.
    ASSERT_TRUE(m_acceptor.IsOpen());
    auto* connection = new CTCPConnection;
    connection->reactor(TestReactor());
    ACE_SOCK_Connector connector;
    ASSERT_EQ(connector.connect(connection->peer(), m_acceptor.GetAddress()), 0);
    ASSERT_TRUE(m_acceptor.Accept(m_peer));
    auto record = std::make_shared<HandlerRecord>();
    record->connection = connection;
    ASSERT_TRUE(connection->SetHandler(new RecordingHandler(record)));

    Send(S("A\0B", 3));
    char buffer[16];
    // "A\0B" delivers "A" and keeps "B" for the next call, where "C\0" completes "BC". The answer
    // is 0 while the connection can go on and -1 once the peer has closed. The callbacks run on
    // this thread, so the record is read without its lock.
    EXPECT_EQ(connection->ReceiveOnce(buffer, sizeof buffer), 0);
    EXPECT_EQ(record->texts, std::vector<std::string>{"A"});
    Send(S("C\0", 2));
    EXPECT_EQ(connection->ReceiveOnce(buffer, sizeof buffer), 0);
    EXPECT_EQ(record->texts, (std::vector<std::string>{"A", "BC"}));
    m_peer.close();
    EXPECT_EQ(connection->ReceiveOnce(buffer, sizeof buffer), -1);
    // With no service thread the connection does not delete itself, so the test does, and the
    // handler must go with it.
    delete connection;
    EXPECT_TRUE(record->destroyed);
}

TEST_F(TCPConnectionTest, ASecondHandlerIsRefused)
{
    Connect();
    // A handler on the stack works only because it is refused: a connection deletes the handler it
    // accepts.
    RecordingHandler second(std::make_shared<HandlerRecord>());
    EXPECT_FALSE(m_connection->SetHandler(&second));
}

// Runs one overflow on a fresh connection of each kind and answers what went to standard
// error meanwhile. Standard error is the process's own, so this runs in a child.
std::string StandardErrorOf(const std::function<void()>& body)
{
    const std::filesystem::path file = kez::test::TestEnvironment::MakeTempDir("tcplog") / "stderr.txt";
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    // Keeps a second descriptor for the real standard error, so it can be put back after the body
    // has run.
    const int saved = ::dup(2);
    ::dup2(fd, 2);
    body();
    // Flushed while descriptor 2 still leads to the file, so that buffered output lands there and
    // not in the restored stream.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(fd);
    ::close(saved);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TCPConnectionLogTest, AnOverflowSaysWhyTheConnectionClosed)
{
    // The statement runs in a child process and passes when that exits with 0, so the redirection
    // does not touch the test program itself. The alarm kills a child that hangs, and _Exit leaves
    // without running destructors of static objects. Both captured logs are printed first, to show
    // what was found when the test fails.
    EXPECT_EXIT(
        {
            ::alarm(60);
            bool ok = true;
            const std::string connectionLog = StandardErrorOf([&] {
                LoopbackAcceptor acceptor;
                Connector connector(TestReactor());
                CTCPConnection* connection = nullptr;
                ACE_SOCK_Stream peer;
                if (connector.connect(connection, acceptor.GetAddress()) != 0 || !acceptor.Accept(peer)) {
                    ok = false;
                    return;
                }
                auto record = std::make_shared<HandlerRecord>();
                record->connection = connection;
                connection->SetHandler(new RecordingHandler(record));
                const std::string overCap(CTCPConnection::kMaxTextBytes + 1, 'x');
                peer.send_n(overCap.data(), overCap.size());
                // Waiting inside the capture keeps standard error redirected until the connection
                // is through with its handler. The wait stands before the && so that it runs in
                // any case.
                ok = record->WaitDestroyed() && ok;
            });
            const std::string threadLog = StandardErrorOf([&] {
                LoopbackAcceptor acceptor;
                ACE_SOCK_Stream peer;
                ACE_SOCK_Stream accepted;
                ACE_SOCK_Connector connector;
                if (connector.connect(peer, acceptor.GetAddress()) != 0 || !acceptor.Accept(accepted)) {
                    ok = false;
                    return;
                }
                // The buffer of 16 can take all 11 bytes in one read, so here the cap of 10 is
                // exceeded within a single read.
                RecordingThreadConnection connection(accepted.get_handle(), 16);
                accepted.set_handle(ACE_INVALID_HANDLE);
                connection.SetMaxTextBytes(10);
                int result = 0;
                connection.Start(&result);
                peer.send_n("0123456789A", 11);
                ok = connection.WaitClosed() && ok;
            });
            ok = ok && connectionLog.find("text longer than 51200 bytes without its closing NUL, closing") !=
                           std::string::npos;
            ok = ok && threadLog.find("TCPTestThread: text longer than 10 bytes without its closing NUL, closing") !=
                           std::string::npos;
            std::fprintf(stderr, "connection: %s\nthread: %s\n", connectionLog.c_str(), threadLog.c_str());
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------
// Handlers of a row's connection

class FakeRow : public ITCPConnectionRow
{
public:
    bool ReactOnTCPConnectionClosed() override
    {
        ++closedCalls;
        return true;
    }
    void SetLastCommandFromTerminal(std::uint32_t command) override { lastCommand = command; }
    // The row's own address serves as the parameter, so a test can tell which row a message was
    // posted for.
    WPARAM GetRowMessageParam() override { return reinterpret_cast<WPARAM>(this); }

    int closedCalls = 0;
    // A start value that none of the test commands uses; if it is still there, no command reached
    // the row.
    std::uint32_t lastCommand = 0xFFFFFFFF;
};

TEST(TCPConnectionHandlerDefaultTest, TellsTheBoundRowOnlyUntilUnbound)
{
    FakeRow row;
    CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow handler;
    // No row is set yet, so the call must return without touching one.
    handler.OnConnectionClosed();
    EXPECT_EQ(row.closedCalls, 0);

    handler.SetRow(&row);
    handler.OnReceive("ignored");
    handler.OnConnectionClosed();
    EXPECT_EQ(row.closedCalls, 1);

    // Not a real window: the value is only stored and compared.
    HWND window = reinterpret_cast<HWND>(0x1234);
    handler.SetOwnerWindow(window);
    handler.Unbind();
    // Unbind forgets the row but keeps the owner window.
    EXPECT_EQ(handler.GetRow(), nullptr);
    EXPECT_EQ(handler.GetOwnerWindow(), window);
    handler.OnConnectionClosed();
    EXPECT_EQ(row.closedCalls, 1);
}

class TerminalHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window's messages go to a recording target, so a test can look at what was posted
        // without running a message loop.
        m_target = std::make_shared<RecordingWindowTarget>();
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
        m_handler.SetRow(&m_row);
        m_handler.SetOwnerWindow(m_window);
    }
    void TearDown() override { kez::win::DestroyWindowHandle(m_window); }

    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    FakeRow m_row;
    CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal m_handler;
};

using Handler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;
using Commands = CKezDbTerminalCommands;

TEST_F(TerminalHandlerTest, PostsEachReportWithItsRecord)
{
    const CKezDbTerminalCommands::SServerMainInfo server{"host-a", 19396, true, "Main"};
    const CKezDbTerminalCommands::SNamingServiceMainInfo naming{"host-b", 19395, false};
    struct Case
    {
        std::string text;
        // The command code the row must have been told, even when nothing is posted.
        std::uint32_t lastCommand;
        UINT message; // 0: nothing posted
    };
    std::vector<Case> cases;
    // All server codes share one message and all naming service codes another. What tells them
    // apart is the code handed to the row.
    for (auto code : {Commands::eCommandFromTerminalServerState, Commands::eCommandFromTerminalServerStarted,
                      Commands::eCommandFromTerminalServerStartFailed, Commands::eCommandFromTerminalServerStopped,
                      Commands::eCommandFromTerminalServerStopFailed, Commands::eCommandFromTerminalServerEnded})
        cases.push_back({CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(code, server), code,
                         Handler::GetServerMainInfoMessage()});
    for (auto code :
         {Commands::eCommandFromTerminalNamingServiceState, Commands::eCommandFromTerminalNamingServiceStarted,
          Commands::eCommandFromTerminalNamingServiceStartFailed, Commands::eCommandFromTerminalNamingServiceStopped,
          Commands::eCommandFromTerminalNamingServiceStopFailed})
        cases.push_back({CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(code, naming), code,
                         Handler::GetNamingServiceMainInfoMessage()});
    cases.push_back({CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(CKezDbTerminalCommands::SMainInfos{}),
                     Commands::eCommandFromTerminalMainInfos, 0});
    // The texts from here on cannot be turned into a record, so nothing is posted. The number
    // before the first tab still reaches the row: "port=x" is no number, 99999999999 does not fit
    // into 32 bits, 77 is not a known report, and "garbage" has no number and gives 0.
    cases.push_back({"1\t47114712\thost=h\tport=x", 1, 0});
    cases.push_back({"10\t47114712\tport=99999999999", 10, 0});
    cases.push_back({"77\t47114712", 77, 0});
    cases.push_back({"garbage", 0, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_handler.OnReceive(c.text);
        EXPECT_EQ(m_row.lastCommand, c.lastCommand);
        const std::vector<MSG> pending = m_target->Pending();
        if (c.message == 0) {
            EXPECT_TRUE(pending.empty());
            continue;
        }
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].message, c.message);
        // wParam names the row and lParam carries the address of a record, whose type depends on
        // the message; hence the two casts below.
        EXPECT_EQ(pending[0].wParam, m_row.GetRowMessageParam());
        if (c.message == Handler::GetServerMainInfoMessage())
            EXPECT_EQ(*reinterpret_cast<CKezDbTerminalCommands::SServerMainInfo*>(pending[0].lParam), server);
        else
            EXPECT_EQ(*reinterpret_cast<CKezDbTerminalCommands::SNamingServiceMainInfo*>(pending[0].lParam), naming);
        // The receiver owns the record; the target discards what it never delivered.
        EXPECT_EQ(kez::win::RemovePostedMessages(m_window, 0), 1u);
    }
}

TEST_F(TerminalHandlerTest, RegistersBothMessagesUnderTheirTexts)
{
    Handler::RegisterMessages();
    // RegisterWindowMessageW gives the same number for the same text, so equal numbers show that
    // the handler registered exactly this text. A receiver that registers the text itself gets the
    // same message.
    EXPECT_EQ(Handler::GetServerMainInfoMessage(),
              RegisterWindowMessageW(L"KezDbManagerTCPConnectionHandlerForTCPConnectionContainedInRowTerminal"
                                     L"HasReceivedServerMainInfoCommand"));
    EXPECT_EQ(Handler::GetNamingServiceMainInfoMessage(),
              RegisterWindowMessageW(L"KezDbManagerTCPConnectionHandlerForTCPConnectionContainedInRowTerminal"
                                     L"HasReceivedNamingServiceMainInfoCommand"));
    // Marks lParam as owned by the message, so that a posted record which is never delivered can
    // be freed with it.
    EXPECT_EQ(kez::win::GetMessageOwnership(Handler::GetServerMainInfoMessage()).owner, kez::win::EParamOwner::LParam);
}

TEST_F(TerminalHandlerTest, DeletesTheRecordWhenThePostFails)
{
    m_target->FailNextPosts(1);
    const CKezDbTerminalCommands::SServerMainInfo server{"h", 1, true, "n"};
    m_handler.OnReceive(
        CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerState, server));
    EXPECT_EQ(m_target->PendingCount(), 0u);
    // The row learns the command even though the post failed, so the two steps do not depend on
    // each other.
    EXPECT_EQ(m_row.lastCommand, 1u);
}

TEST_F(TerminalHandlerTest, DoesNothingWithoutARow)
{
    // The owner window is still set, so a missing row alone must be enough to stop both the post
    // and the command.
    m_handler.Unbind();
    const CKezDbTerminalCommands::SServerMainInfo server{"h", 1, true, "n"};
    m_handler.OnReceive(
        CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerState, server));
    EXPECT_EQ(m_target->PendingCount(), 0u);
    EXPECT_EQ(m_row.lastCommand, 0xFFFFFFFFu);
}

} // namespace
