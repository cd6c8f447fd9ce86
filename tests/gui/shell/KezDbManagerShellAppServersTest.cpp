/*
 * Logs in to a real embedded server and checks what the application does with the connection:
 * attaching it to the frame, remembering it in the registry, refusing a second login and finding
 * it again by id or name. The fixture creates the server before it starts the application, and
 * each test then calls LogIn and passes the result to AddToAvailableServers. The application works
 * with plain pointers while the fixture owns the connections, so the order of the teardown
 * matters. The frame is a fake that lists the ids attached to it.
 */
#include "ShellAppFixture.h"
#include "ShellTestConstants.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kez::test::ShellAppTest;

using kez::test::shell::kLoginMask;
// Widened character by character, which gives the right text only for plain ASCII.
const std::wstring kAdminPassword(kez::test::kAdminPassword,
                                  kez::test::kAdminPassword +
                                      std::char_traits<char>::length(kez::test::kAdminPassword));

// The application started, with an embedded server "Studio" to log in to.
class ShellAppServersTest : public ShellAppTest
{
protected:
    // The server has to exist before any test logs in, and a failure to create it ends the test
    // here, before the application starts.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
    }

    // Names are unregistered while the connections still exist, since the name is read from the
    // connection. This covers connections that were never added, such as a refused second login.
    // The objects are freed last, after the application that was given their addresses has been
    // shut down.
    void TearDown() override
    {
        for (auto& connection : connections)
            if (connection)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        ShellAppTest::TearDown();
        connections.clear();
    }

    // Returns a pointer that the fixture keeps owning. It stays valid when the list grows, because
    // only the owning pointers move. Failures are recorded but do not stop the method, as the
    // fatal assertions work only in functions without a result.
    CKezDbServer* LogIn()
    {
        auto connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        EXPECT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        EXPECT_TRUE(connection->DoLogin(L"Administrator", kAdminPassword));
        connections.push_back(std::move(connection));
        return connections.back().get();
    }

    // A member, so it is constructed before SetUp creates the server.
    kez::test::TestServerRoot root{"naming"};
    std::vector<std::unique_ptr<CKezDbServer>> connections;
};

TEST_F(ShellAppServersTest, AddedServerIsAttachedAndRemembered)
{
    EXPECT_EQ(app->GetCurrentServerHandle(), 0);
    CKezDbServer* server = LogIn();
    // A value other than the expected one, so the check below proves that the call wrote to it.
    int result = -1;
    ASSERT_TRUE(app->AddToAvailableServers(server, true, &result));
    EXPECT_EQ(result, CKezDbManagerShellApp::kServerAdded);
    ASSERT_EQ(frame.attached.size(), 1u);
    EXPECT_NE(frame.attached.front(), 0);
    EXPECT_TRUE(frame.unattended);
    EXPECT_EQ(app->GetCurrentServerHandle(), frame.attached.front());
    const std::set<std::uint16_t>* ids = app->GetSetOfGlobalServers();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->count(frame.attached.front()), 1u);

    std::wstring value;
    // The three values form a chain: the general key gives the host, the key of that host gives
    // the server "Studio", and with that server name the user "Administrator" is found.
    app->GetStringFromRegistry(value, L"settings\\general\\login\\general", L"LRU-NameServer", L"", L"");
    EXPECT_EQ(value, server->GetHost());
    app->GetStringFromRegistry(value, L"settings\\general\\login\\ns\\" + server->GetHost(), L"LRU-Server", L"", L"");
    EXPECT_EQ(value, L"Studio");
    app->GetStringFromRegistry(value, L"settings\\general\\login\\ns\\" + server->GetHost(), L"LRU-User_", L"",
                               L"Studio");
    EXPECT_EQ(value, L"Administrator");
}

TEST_F(ShellAppServersTest, SecondLoginToTheSameServerIsRefused)
{
    CKezDbServer* first = LogIn();
    ASSERT_TRUE(app->AddToAvailableServers(first, false));
    CKezDbServer* second = LogIn();

    int result = -1;
    CKezDbServer* already = nullptr;
    // With the result pointers given, the refusal is reported through them and no box appears. The
    // same call without them, further down, tells the user instead.
    EXPECT_FALSE(app->AddToAvailableServers(second, false, &result, &already));
    EXPECT_EQ(result, CKezDbManagerShellApp::kAlreadyLoggedIn);
    EXPECT_EQ(already, first);
    EXPECT_EQ(boxes.Count(), 0u);

    EXPECT_FALSE(app->AddToAvailableServers(second, false));
    ASSERT_EQ(boxes.Count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest open.
    EXPECT_EQ(boxes.Last().text.rfind(L"Sorry,\nyou are already logged in to this server via\n'", 0), 0u);
    EXPECT_NE(boxes.Last().text.find(L"Administrator"), std::wstring::npos);
    EXPECT_EQ(frame.attached.size(), 1u);
}

TEST_F(ShellAppServersTest, DataLayerFindsTheServerByIndexAndName)
{
    CKezDbServer* server = LogIn();
    ASSERT_TRUE(app->AddToAvailableServers(server, false));
    const unsigned short id = frame.attached.front();
    kez::shell::CServerDirectoryOfServers directory;
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    EXPECT_EQ(directory.GetDisplayName(id), name);
    EXPECT_EQ(directory.GetServerIdByName(name), id);
    // 0 stands for no server in both directions: as an id it has no name, and an empty or unknown
    // name gives 0. An unused id such as 255 also gives an empty name.
    EXPECT_EQ(directory.GetDisplayName(0), L"");
    EXPECT_EQ(directory.GetDisplayName(255), L"");
    EXPECT_EQ(directory.GetServerIdByName(L""), 0);
    EXPECT_EQ(directory.GetServerIdByName(L"Nowhere@NOHOST"), 0);

    kez::shell::CUserTablesServerViewOfServers view;
    EXPECT_EQ(view.GetSession(*server), server);
    EXPECT_EQ(view.GetDisplayName(*server), name);
}

// The application is running but no connection was added, so every id is unknown here, 7 as well
// as 0.
TEST_F(ShellAppServersTest, ReceiversNeedAnAttachedServer)
{
    // No server data for an id that was never attached: nothing is registered.
    EXPECT_FALSE(app->AddMessageReceiver(7, nullptr, true));
    EXPECT_FALSE(app->RemoveMessageReceiver(7, nullptr));
    EXPECT_FALSE(app->AddUpdateInDBEngineReceiver(0, nullptr, true));
}

} // namespace
