#pragma once

// The application with a logged-in embedded server "Studio" (the administrator), its work
// pool installed, an engine session of the administrator for making objects and a second
// user "jane" for holds taken by someone else. Cases run action-log workers on it. A case
// that sets consoleUser before SetUp has the console logged in as that plain user instead.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::actionlog::test {

class ServerWorkerFixture : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    static constexpr std::uint16_t kTypeScene = 48;
    static constexpr const char* kJanePassword = "Jane-Passw0rd!";
    static constexpr const char* kPlainPassword = "Plain-Passw0rd!";

    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, admin));
        const bool plainConsole = consoleUser != "Administrator";
        if (plainConsole) {
            unsigned groupId = 0;
            ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, groupId, error)) << error.GetText();
            ASSERT_TRUE(engine->AddUser(admin, {0, consoleUser, "Plain User", 0, static_cast<int>(groupId), {}, true},
                                        kPlainPassword, consoleUserId, error))
                << error.GetText();
        }

        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(Wide(consoleUser.c_str()),
                                        Wide(plainConsole ? kPlainPassword : kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        folder = AddContainer(CUUID(), "work", 1);
    }

    // Waits for the windows of the worker types to end their runs and destroys them.
    void CloseWorkerWindows()
    {
        std::vector<CDlgActionLog*> windows;
        for (const std::string& name : workerTypes) {
            windows.clear();
            CDlgActionLog::FindByWorkerType(name, windows);
            for (CDlgActionLog* window : windows) {
                window->WaitForProcessingEnd();
                window->DestroyWindow();
            }
        }
    }

    void TearDown() override
    {
        CloseWorkerWindows();
        for (kez::engine::SessionId session : {admin, jane})
            if (engine && session)
                engine->CloseSession(session, true);
        engine.reset();
        if (connection)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        // Its session hears the server until it is gone; the application's exit frees the
        // options its notifications read.
        connection.reset();
        ShellAppTest::TearDown();
    }

    static std::wstring Wide(const char* text)
    {
        return std::wstring(text, text + std::char_traits<char>::length(text));
    }

    bool Login(const char* user, const char* password, kez::engine::SessionId& session)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionOpenRequest request;
        request.appName = "worker test";
        kez::engine::UserRecord record;
        return engine->OpenSession(request, session, error) && engine->Login(session, user, password, record, error);
    }

    // The second user, an administrator too (holds bind administrators as well), logged in
    // on a session of its own.
    bool AddJane()
    {
        CVDBConstants::DBERROR error;
        return engine->AddUser(
                   admin,
                   {0, "jane", "Jane Doe", 0, static_cast<int>(kez::engine::GroupRecord::kAdministrators), {}, true},
                   kJanePassword, janeId, error) &&
               Login("jane", kJanePassword, jane);
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(admin, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    CUUID AddFile(const std::string& name)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kTypeScene;
        file.size = 10;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // A file row of the server as a list holds it.
    std::unique_ptr<CRowFiles> Row(const CUUID& uuid, const std::wstring& name, unsigned short type = kTypeScene)
    {
        return std::make_unique<CRowFiles>(serverId, uuid, name, type, 10, false);
    }

    kez::engine::ObjectRecord Object(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        kez::engine::ObjectRecord object;
        EXPECT_TRUE(engine->GetObject(admin, uuid, CUUID(), object, error)) << error.GetText();
        return object;
    }

    std::size_t HistoryCount(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::HistoryRecord> history;
        EXPECT_TRUE(engine->GetHistory(admin, uuid, history, error)) << error.GetText();
        return history.size();
    }

    // Starts a run and waits for its end-of-run step.
    static bool Run(CDlgActionLog& window)
    {
        window.OnAction();
        return kez::ui::test::RunLoopUntil(
            [&] { return !window.IsRunning() && window.GetCancelButton().IsWindowEnabled(); }, 15000);
    }

    static std::wstring Info(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetText(CDlgActionLog::eColInfo);
    }
    static std::wstring ErrorCode(const CDlgActionLog& window, std::size_t entry)
    {
        return window.GetEntryAt(entry)->GetText(CDlgActionLog::eColErrorCode);
    }
    // The entry's cell as the list shows it, through the column's texter.
    static std::wstring CellText(CDlgActionLog& window, std::size_t entry, std::int32_t columnId)
    {
        const SVListCtrlColumn* column = window.GetList().GetColumn(columnId);
        const CDlgActionLog::CRowForActionLog* row = window.GetEntryAt(entry);
        if (!column || !row)
            return L"<no column or entry>";
        std::wstring text;
        return column->m_ValueText.GetText(text, row->FindValue(static_cast<unsigned>(columnId)),
                                           row->HasColumn(static_cast<unsigned>(columnId)));
    }

    // Every case's servers in a naming root of its own, so that no "Studio" outlives its case.
    kez::test::TestServerRoot root{"naming"};
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId admin = 0;
    kez::engine::SessionId jane = 0;
    int janeId = 0;
    CUUID folder;
    // The console's user; any other than the administrator is made a plain user of the group
    // "Artists" before SetUp logs the console in.
    std::string consoleUser = "Administrator";
    int consoleUserId = 0;
    // The worker classes whose windows the case leaves behind.
    std::vector<std::string> workerTypes;
};

} // namespace kez::actionlog::test
