#pragma once

#include "ShellAppFixture.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kez::test {

// The application over a new embedded server "Studio": an engine session of the
// Administrator (admin), optionally a group "Artists" with a plain user "paul", and the
// console's connection logged in as consoleUser and attached as serverId. Tear-down closes
// the session and detaches and forgets the connection.
class StudioServerTest : public ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    static constexpr const char* kPaulPassword = "Paul-Passw0rd!";

    // sessionAppName: the program name the fixture's engine sessions give.
    explicit StudioServerTest(const char* sessionAppName) : m_sessionAppName(sessionAppName) {}

    // Sets the application up, creates and starts the server and opens the Administrator's
    // engine session.
    void StartStudio()
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, admin));
    }

    // Adds the group "Artists" (artistsId) and in it the user "paul" (paulId).
    void AddPaul()
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, artistsId, error)) << error.GetText();
        ASSERT_TRUE(engine->AddUser(admin, {0, "paul", "Paul Miller", 0, static_cast<int>(artistsId), {}, true},
                                    kPaulPassword, paulId, error))
            << error.GetText();
    }

    // Opens the console's connection as consoleUser and attaches it to the application.
    void AttachConsole()
    {
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        const char* password = consoleUser == "Administrator" ? kez::test::kAdminPassword : kPaulPassword;
        ASSERT_TRUE(connection->DoLogin(Wide(consoleUser), Wide(password)));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
    }

    void TearDown() override
    {
        if (engine && admin)
            engine->CloseSession(admin, true);
        engine.reset();
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        // Closed before the application's data goes: its notifications would reach it.
        connection.reset();
        ShellAppTest::TearDown();
    }

    bool Login(const char* user, const char* password, kez::engine::SessionId& session)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionOpenRequest request;
        request.appName = m_sessionAppName;
        kez::engine::UserRecord record;
        return engine->OpenSession(request, session, error) && engine->Login(session, user, password, record, error);
    }

    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    // Every case's servers in a naming root of its own, so that no "Studio" outlives its case.
    kez::test::TestServerRoot root{"naming"};
    std::string consoleUser = "Administrator";
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId admin = 0;
    unsigned artistsId = 0;
    int paulId = 0;

private:
    const char* m_sessionAppName;
};

} // namespace kez::test
