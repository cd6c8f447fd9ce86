// Which servers a remote engine trusts: the one pinned certificate, or those of the authorities
// given (the system's without any); every other one is refused before any call, its fingerprint
// named so that it can be pinned.

#include "ServiceFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

using kez::engine::EngineError;
using kez::test::ServiceFixture;

namespace {

// A TCP listener on loopback that closes every connection it accepts without a byte.
class ClosingListener
{
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back. If any step fails, m_port stays 0 and no thread is started, so a test has to check
    // Port() before it uses the listener.
    ClosingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            // The 50 ms poll timeout brings the thread back to look at m_stop; a bare accept would
            // block for as long as nobody connects, and the destructor's join with it.
            while (!m_stop) {
                pollfd ready{m_fd, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0)
                    continue;
                const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    // The count is raised before the close, so a client that has seen its
                    // connection end is already counted.
                    ++m_accepted;
                    ::close(client);
                }
            }
        });
    }
    ~ClosingListener()
    {
        // The order matters: the flag ends the loop, the join waits for at most about one poll
        // timeout, and only then is the descriptor closed. Closed earlier, its number could be
        // reused while the thread still polls it.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The thread's lambda holds this and the descriptor has a single owner, so the object must
    // stay where it was built.
    ClosingListener(const ClosingListener&) = delete;
    ClosingListener& operator=(const ClosingListener&) = delete;

    std::uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    // The flag and the counter are touched by both threads and so are atomic. The descriptor and
    // the port are set before the thread starts and need no lock.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// Judges an attempt from the server's side as well: the log shows whether a connection got as far
// as the service, whatever error the client reports.
class TrustTest : public ServiceFixture
{
protected:
    // The service's log lines from the index on that tell of a connection attached or a login.
    std::vector<std::string> ConnectionsAndLogins(std::size_t from)
    {
        const std::vector<std::string> lines = LogLines();
        std::vector<std::string> found;
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The line for a connection's end begins like the one for its start and is left out,
            // so that the closing of one case's connection is not taken for an attempt of the
            // next.
            if ((line.starts_with("connection from ") && line.find(" ended (") == std::string::npos) ||
                line.starts_with("login of "))
                found.push_back(line);
        }
        return found;
    }
};

TEST_F(TrustTest, OnlyThePinnedCertificateOrOneOfTheAuthoritiesIsTrusted)
{
    // A second certificate that the service never presents; cases pin it or give it as the
    // authority in order to be refused.
    kez::rpc::SCertificatePair other;
    std::string problem;
    ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, other, problem)) << problem;
    const std::string served = std::string(kez::rpc::kPinPrefix) + kez::rpc::FingerprintHex(m_pair.certificatePem);
    // A SHA-256 digest has 32 bytes, so 64 hex digits, and the prefix adds 7 characters: 71 in
    // all.
    ASSERT_EQ(served.size(), 7U + 64U);

    struct SCase
    {
        const char* what;
        std::string pinned;
        std::string roots;
        std::string serverName;
        bool trusted;
    };
    // Read the rows in pairs. The name "elsewhere.example" is accepted with the right pin but
    // refused with the right authority, so names count only when an authority decides. A wrong pin
    // is refused even beside the right authority, so a pin replaces the authorities rather than
    // adding to them. A pin must have the form FingerprintHex gives; the one from Fingerprint does
    // not match.
    const std::vector<SCase> cases = {
        {"the pinned certificate", kez::rpc::FingerprintHex(m_pair.certificatePem), {}, {}, true},
        {"the pinned certificate under a name it does not carry",
         kez::rpc::FingerprintHex(m_pair.certificatePem),
         {},
         "elsewhere.example",
         true},
        {"the certificate as its own authority", {}, m_pair.certificatePem, {}, true},
        {"another pinned certificate", kez::rpc::FingerprintHex(other.certificatePem), {}, {}, false},
        {"another pinned certificate with the right authority",
         kez::rpc::FingerprintHex(other.certificatePem),
         m_pair.certificatePem,
         {},
         false},
        {"the pin in another form", kez::rpc::Fingerprint(m_pair.certificatePem), {}, {}, false},
        {"the system's authorities", {}, {}, {}, false},
        {"another authority", {}, other.certificatePem, {}, false},
        {"the right authority under a name the certificate does not carry",
         {},
         m_pair.certificatePem,
         "elsewhere.example",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        kez::rpc::SEndpoint endpoint = Endpoint();
        // All three trust settings are overwritten, with empty values too, so nothing the fixture
        // put into the endpoint decides a case.
        endpoint.pinnedSha256 = c.pinned;
        endpoint.rootCertificates = c.roots;
        endpoint.serverName = c.serverName;
        // Taken before Connect, so that only lines logged by this case are looked at.
        const std::size_t logged = LogLines().size();
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        const bool connected =
            kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error);
        if (!c.trusted) {
            EXPECT_FALSE(connected);
            EXPECT_EQ(error.GetCode(), EngineError::errNamingServiceUnreachable);
            // The fingerprint in the text is that of the certificate the server presented, not the
            // one pinned, even where another was pinned.
            EXPECT_EQ(error.GetText(), "the certificate of the naming service '127.0.0.1' (SHA-256 " + served +
                                           ") is not trusted: pin it in the login preferences, or name its "
                                           "authority's file there");
            EXPECT_EQ(ConnectionsAndLogins(logged), std::vector<std::string>{});
            continue;
        }
        ASSERT_TRUE(connected) << error.GetText();
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(engine->OpenSession({}, session, error)) << error.GetText();
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "jane", kJanePassword, user, error)) << error.GetText();
        EXPECT_EQ(user.id, m_janeId);
        const std::vector<std::string> seen = ConnectionsAndLogins(logged);
        // One line for the connection and one for the login, in that order, which is why the login
        // is looked for at index 1.
        ASSERT_EQ(seen.size(), 2U);
        EXPECT_TRUE(seen[1].starts_with("login of 'jane' from ")) << seen[1];
        engine->CloseSession(session, true);
    }
}

TEST_F(TrustTest, APinHoldsWhateverNamesTheCertificateCarries)
{
    std::string problem;
    // The fixture's pair is replaced before the restart so that the service comes back with a
    // certificate that does not name 127.0.0.1.
    ASSERT_TRUE(kez::rpc::MakeSelfSigned({"elsewhere.example"}, 2, m_pair, problem)) << problem;
    Restart([](kez::rpc::EngineService::SOptions&) {});
    kez::rpc::SEndpoint endpoint = Endpoint();
    // Without authorities the pin is the only ground left for trust.
    endpoint.rootCertificates.clear();
    endpoint.pinnedSha256 = kez::rpc::FingerprintHex(m_pair.certificatePem);
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(engine->OpenSession({}, session, error)) << error.GetText();
    kez::engine::UserRecord user;
    EXPECT_TRUE(engine->Login(session, "jane", kJanePassword, user, error)) << error.GetText();
    engine->CloseSession(session, true);
}

TEST_F(TrustTest, AServerWithoutTlsIsUnreachableWithoutAFingerprint)
{
    ClosingListener listener;
    ASSERT_NE(listener.Port(), 0);
    // With the empty pin the endpoint falls back on the authorities that Endpoint() supplies, so
    // both ways of trusting meet the same dead end.
    for (const std::string& pinned : {kez::rpc::FingerprintHex(m_pair.certificatePem), std::string()}) {
        SCOPED_TRACE(pinned.empty() ? "its authority" : "pinned");
        kez::rpc::SEndpoint endpoint = Endpoint();
        endpoint.port = listener.Port();
        endpoint.pinnedSha256 = pinned;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        EXPECT_FALSE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error));
        EXPECT_EQ(error.GetCode(), EngineError::errNamingServiceUnreachable);
        // The listener closes before any certificate is sent, so there is no fingerprint to name
        // and the text differs from that of an untrusted certificate, though the error code is the
        // same.
        EXPECT_EQ(error.GetText(), "cannot reach the naming service '127.0.0.1': no TLS connection to 127.0.0.1:" +
                                       std::to_string(listener.Port()) +
                                       " (nothing listens there, or its certificate is not trusted)");
    }
    // Shows that the client did reach the listener, so the errors above come from the missing TLS
    // and not from a port nobody listens on.
    EXPECT_GT(listener.Accepted(), 0);
}

} // namespace
