#include "ServiceFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::test::ServiceFixture;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// A clock that moves only when the case moves it.
class CFakeClock
{
public:
    kez::rpc::EngineService::Clock Function() const
    {
        return [seconds = m_seconds] {
            return std::chrono::steady_clock::time_point{} + std::chrono::seconds(seconds->load());
        };
    }
    void Advance(int seconds) { *m_seconds += seconds; }

private:
    std::shared_ptr<std::atomic<long>> m_seconds = std::make_shared<std::atomic<long>>(1000);
};

std::vector<int> DetailOf(const kez::rpc::Result& result)
{
    return {result.error().detail().begin(), result.error().detail().end()};
}

const std::vector<int> kThrottled{0, 1, 3, 1};
const std::vector<int> kWrongPassword{0, 1, 1, 2};

class ServiceLimitsTest : public ServiceFixture
{
protected:
    // The service with a fake clock and the limits adjust leaves.
    void Serve(const std::function<void(kez::rpc::SServiceLimits&)>& adjust = {},
               const std::string& listen = "127.0.0.1:0")
    {
        Restart(
            [&](kez::rpc::EngineService::SOptions& options) {
                options.clock = m_clock.Function();
                if (adjust)
                    adjust(options.limits);
            },
            listen);
    }

    static kez::rpc::Result Login(RawClient& client, const std::string& handle, const std::string& user,
                                  const std::string& password)
    {
        kez::rpc::LoginRequest request;
        request.set_session(handle);
        request.set_user_name(user);
        request.set_password(password);
        kez::rpc::UserReply reply;
        grpc::ClientContext context;
        client.Name(context);
        EXPECT_TRUE(client.stub->Login(&context, request, &reply).ok());
        return reply.result();
    }

    // Log lines that hold text.
    std::vector<std::string> LinesWith(const std::string& text)
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Fails the login count times from client, alternately as an unknown user and with a wrong
    // password.
    void Fail(RawClient& client, const std::string& handle, int count)
    {
        for (int i = 0; i < count; ++i) {
            const kez::rpc::Result result = Login(client, handle, i % 2 == 0 ? "jane" : "nobody", "not it");
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error().code(), EngineError::errCantLogin);
            EXPECT_NE(DetailOf(result), kThrottled) << "failure " << i;
        }
    }

    CFakeClock m_clock;
};

// The failures that lock an address out; its logins are refused, the right password too,
// without reaching the engine, until the lockout ends; the lockout is logged once.
TEST_F(ServiceLimitsTest, FailedLoginsLockTheAddressOutForTheLockout)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    const auto client = Attach();
    const std::string handle = client->Open();
    Fail(*client, handle, 4);
    EXPECT_TRUE(LinesWith("refused for").empty());
    Fail(*client, handle, 1);
    EXPECT_EQ(LinesWith("refused for"),
              std::vector<std::string>{"logins from 127.0.0.1 refused for 30 s after 5 failures"});
    const std::size_t reached = LinesWith("login of").size();
    EXPECT_EQ(reached, 5u);

    const auto other = Attach();
    const std::string otherHandle = other->Open();
    for (const int step : {0, 10, 19}) {
        m_clock.Advance(step);
        for (const auto& [connection, session] : {std::pair{client.get(), handle}, {other.get(), otherHandle}}) {
            const kez::rpc::Result result = Login(*connection, session, "jane", kJanePassword);
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error().code(), EngineError::errCantLogin);
            EXPECT_EQ(DetailOf(result), kThrottled);
            EXPECT_EQ(result.error().text(),
                      "failed to login to server: too many failed logins from this address; try again later");
        }
    }
    EXPECT_EQ(LinesWith("login of").size(), reached) << "a refused login reached the engine";

    m_clock.Advance(1); // 30 s after the lockout began
    const kez::rpc::Result result = Login(*client, handle, "jane", kJanePassword);
    EXPECT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(LinesWith("refused for").size(), 1u);
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("not it"), std::string::npos) << line;
        EXPECT_EQ(line.find(kJanePassword), std::string::npos) << line;
    }
}

// Only failures within the window count, whatever succeeded between them; the configured
// counts and times hold.
TEST_F(ServiceLimitsTest, OnlyFailuresWithinTheWindowLock)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) {
        limits.loginFailures = 3;
        limits.loginWindow = std::chrono::seconds(10);
        limits.loginLockout = std::chrono::seconds(5);
    }));
    const auto client = Attach();
    const std::string handle = client->Open();
    Fail(*client, handle, 1);
    m_clock.Advance(5);
    Fail(*client, handle, 1);
    m_clock.Advance(5); // the first failure leaves the window
    Fail(*client, handle, 1);
    EXPECT_TRUE(LinesWith("refused for").empty());
    // A success forgives nothing: the next failure is the third within the window.
    const kez::rpc::Result right = Login(*client, handle, "jane", kJanePassword);
    ASSERT_TRUE(right.ok()) << right.error().text();
    kez::rpc::SessionRequest logout;
    logout.set_session(handle);
    kez::rpc::ResultReply loggedOut;
    grpc::ClientContext context;
    client->Name(context);
    ASSERT_TRUE(client->stub->Logout(&context, logout, &loggedOut).ok());
    Fail(*client, handle, 1);
    EXPECT_EQ(LinesWith("refused for"),
              std::vector<std::string>{"logins from 127.0.0.1 refused for 5 s after 3 failures"});
    m_clock.Advance(4);
    EXPECT_EQ(DetailOf(Login(*client, handle, "jane", kJanePassword)), kThrottled);
    m_clock.Advance(1);
    EXPECT_TRUE(Login(*client, handle, "jane", kJanePassword).ok());
}

// A lockout is the address's own: another address logs in meanwhile.
TEST_F(ServiceLimitsTest, AnotherAddressIsNotLockedOut)
{
    ASSERT_NO_FATAL_FAILURE(Serve({}, "[::]:0"));
    const auto v4 = Attach(true, "127.0.0.1");
    const auto v6 = Attach(true, "[::1]");
    ASSERT_FALSE(v4->link.empty());
    ASSERT_FALSE(v6->link.empty());
    const std::string v4Handle = v4->Open();
    const std::string v6Handle = v6->Open();
    Fail(*v4, v4Handle, 5);
    EXPECT_EQ(DetailOf(Login(*v4, v4Handle, "jane", kJanePassword)), kThrottled);
    const kez::rpc::Result result = Login(*v6, v6Handle, "jane", kJanePassword);
    EXPECT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(LinesWith("refused for").size(), 1u);
}

// A password change checks the current password as a login does: its wrong guesses count.
TEST_F(ServiceLimitsTest, WrongCurrentPasswordsOfAPasswordChangeCount)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    const auto client = Attach();
    const std::string handle = client->Open("jane", kJanePassword);
    const auto change = [&] {
        kez::rpc::SetUserPasswordRequest request;
        request.set_session(handle);
        request.set_id(m_janeId);
        request.set_new_password("another secret");
        request.set_current_password("not it");
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        client->Name(context);
        EXPECT_TRUE(client->stub->SetUserPassword(&context, request, &reply).ok());
        return reply.result();
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change().error().code(), EngineError::errCantSetUserPassWord);
    const kez::rpc::Result refused = change();
    EXPECT_EQ(refused.error().code(), EngineError::errCantSetUserPassWord);
    EXPECT_EQ(DetailOf(refused), kThrottled);
    const auto other = Attach();
    EXPECT_EQ(DetailOf(Login(*other, other->Open(), "jane", kJanePassword)), kThrottled);
}

} // namespace
