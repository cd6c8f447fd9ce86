#pragma once

// Two servers of the console for the user settings kind: "Left", with the group "Artists"
// and the users anna and carl, and "Right", made from it by a server copy (the same users
// under the same ids, the same row UUIDs) before each case changes it. Each has an engine
// session of the Administrator to change it behind the console's back; the console's
// connections are logged in as the Administrator and attached once a case calls Attach.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kez::serverdiff::test {

class UserSettingsServersTest : public kez::test::ShellAppTest
{
protected:
    static constexpr const char* kAnnaPassword = "Anna-Passw0rd!";
    static constexpr const char* kCarlPassword = "Carl-Passw0rd!";

    struct SServer
    {
        explicit SServer(std::string serverName) : name(std::move(serverName)) {}
        std::string name;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId admin = 0;
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
    };

    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Left", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        ASSERT_NO_FATAL_FAILURE(Open(left, "Left"));
        ASSERT_TRUE(left.engine->AddGroup(left.admin, {0, "Artists", 0, true}, artistsId, error)) << error.GetText();
        ASSERT_TRUE(left.engine->AddUser(left.admin, {0, "anna", "Anna Berg", 0, static_cast<int>(artistsId), {}, true},
                                         kAnnaPassword, annaId, error))
            << error.GetText();
        ASSERT_TRUE(
            left.engine->AddUser(left.admin, {0, "carl", "Carl Ek", 0, 2, {}, true}, kCarlPassword, carlId, error))
            << error.GetText();
    }

    // Copies Left to Right as it is now and opens Right's engine session.
    void MakeRight()
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CopyServer("Left", "Right", failure)) << failure;
        ASSERT_NO_FATAL_FAILURE(Open(right, "Right"));
    }

    void TearDown() override
    {
        for (SServer* server : {&right, &left}) {
            if (server->engine && server->admin)
                server->engine->CloseSession(server->admin, true);
            server->engine.reset();
            if (server->connection) {
                if (server->id != 0)
                    KezServerData::DetachServer(*server->connection, server->id);
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server->connection.get()));
            }
            server->connection.reset();
        }
        ShellAppTest::TearDown();
    }

    // The console's connection to the server, logged in as the Administrator and attached.
    void Attach(SServer& server, const std::wstring& user = L"Administrator",
                const std::wstring& password = L"admin secret")
    {
        server.connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        const std::wstring name(server.name.begin(), server.name.end());
        ASSERT_TRUE(server.connection->OpenServerAny(name, L"localhost", kez::test::kPort))
            << server.connection->GetLastErrorStr();
        ASSERT_TRUE(server.connection->DoLogin(user, password));
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(server.connection.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        server.id = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*server.connection, server.id));
    }

    kez::engine::RqlResult Rql(SServer& server, const std::string& statement)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server.engine->ExecuteRql(server.admin, statement, result, error))
            << error.GetText() << " " << statement;
        return result;
    }

    // A settings row of a user; its row UUID.
    CUUID AddSetting(SServer& server, int userId, int category, const std::string& value)
    {
        const kez::engine::RqlResult result =
            Rql(server, "INSERT [UserID],Application,CategoryID,Value INTO [kez_UserSettings] VALUES (" +
                            std::to_string(userId) + ",'Studio'," + std::to_string(category) + ",'" + value + "')");
        return result.changedRows.empty() ? CUUID() : result.changedRows.front();
    }

    // "user,category,value" of every row, sorted.
    std::vector<std::string> Settings(SServer& server)
    {
        std::vector<std::string> rows;
        for (const auto& row : Rql(server, "SELECT [UserID],CategoryID,Value FROM [kez_UserSettings]").rows)
            rows.push_back(std::to_string(row.values[0].AsInt64()) + "," + std::to_string(row.values[1].AsInt64()) +
                           "," + row.values[2].AsText());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    bool LogsIn(SServer& server, const std::string& user, const std::string& password)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionId session = 0;
        kez::engine::UserRecord record;
        const bool done = server.engine->OpenSession({}, session, error) &&
                          server.engine->Login(session, user, password, record, error);
        if (session != 0)
            server.engine->CloseSession(session, true);
        return done;
    }

    // Runs the event loop and the application's idle passes until the condition holds.
    bool Until(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                for (LONG pass = 0; app->OnIdle(pass); ++pass) {
                }
                return condition();
            },
            timeoutMs);
    }

    kez::test::TestServerRoot root{"naming"};
    SServer left{std::string("Left")};
    SServer right{std::string("Right")};
    unsigned artistsId = 0;
    int annaId = 0;
    int carlId = 0;

private:
    void Open(SServer& server, const std::string& name)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", name, kez::test::kPort, server.engine, error))
            << error.GetText();
        kez::engine::UserRecord record;
        ASSERT_TRUE(server.engine->OpenSession({}, server.admin, error)) << error.GetText();
        ASSERT_TRUE(server.engine->Login(server.admin, "Administrator", kez::test::kAdminPassword, record, error))
            << error.GetText();
    }
};

} // namespace kez::serverdiff::test
