/*
 * Starts the application against an embedded server and gives tests two separate ways into it: the
 * console's own connection, which the main frame and its list use, and an engine session of its
 * own. What AddContainer and AddFiles change through the engine session reaches the list as a
 * server notice, so a test has to pump idle work before it looks for new rows. SetUp builds
 * server, login, engine session and main frame in that order, and TearDown looks at the members to
 * see how far it came.
 */
#pragma once

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// The application with a logged-in embedded server "Studio", an administrator's engine
// session to change it behind the console's back, and a main frame whose explore frame
// holds the list.
class ExploreViewFixture : public ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;

    // A file record of the type and size, with a checksum unless told otherwise.
    static kez::engine::NewFileRecord File(const std::string& name, std::uint16_t type, std::uint64_t size,
                                           bool checksum = true)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        // Without a checksum the field keeps the record's default; the menu tests use such a file,
        // with size 0, as their corrupt one.
        if (checksum)
            file.checksum = CCRC64(0x1234, 0x5678);
        return file;
    }

    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        // A failed ASSERT returns from SetUp at once, so later members keep their initial null or
        // 0, and TearDown relies on that.
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", "Studio", kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        previousWindows = kez::explore::InstallExploreWindows();

        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kPort)) << connection->GetLastErrorStr();
        // The iterator constructor widens character by character, which is right as long as the
        // password is plain ASCII.
        const std::string password = kAdminPassword;
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));

        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "explore test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kAdminPassword, user, error));

        // Held by a plain pointer: the frame ends through DestroyWindow in TearDown, not through
        // delete.
        mainFrame = new CMainFrame;
        ASSERT_TRUE(mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        mainFrame->ShowWindow(SW_SHOW);
        explore = mainFrame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
        view = CVExploreView::GetFromFrame(explore);
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // The main frame detaches and deletes every logged-in server as it goes.
        if (mainFrame)
            mainFrame->DestroyWindow();
        else if (connection)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        else
            connection.reset();
        // DestroyWindow has deleted the server object by now, so ownership is given up without a
        // delete; a reset would free it twice. mainFrame is just compared with null here, not
        // used.
        if (mainFrame)
            connection.release();
        if (engine && session)
            engine->CloseSession(session, true);
        engine.reset();
        kez::shell::SetExploreWindows(previousWindows);
        ShellAppTest::TearDown();
        // Does nothing after release(); for a setup that ended before the frame existed it deletes
        // the server object, once the shell is down.
        connection.reset();
    }

    // EXPECT instead of ASSERT, because a gtest ASSERT needs a function returning void; on failure
    // the caller gets the uuid as the engine left it.
    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(session, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    std::vector<CUUID> AddFiles(const CUUID& folder, const std::vector<kez::engine::NewFileRecord>& files)
    {
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
        return uuids;
    }

    // Selects the container as the tree does and waits for the load to end.
    bool Load(const CUUID& folder, int timeoutMs = 20000)
    {
        view->LoadInternal(serverId, folder, true, false, false, 4, 4);
        return WaitForLoad(timeoutMs);
    }
    bool WaitForLoad(int timeoutMs = 20000)
    {
        return kez::ui::test::RunLoopUntil(
            [this] {
                app->OnIdle(0);
                return !view->IsLoading();
            },
            timeoutMs);
    }

    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : view->GetListCtrl().GetRows())
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                names.push_back(file->GetName().GetText());
        return names;
    }
    // The pointer leads straight into the list's rows; look the row up again after the list
    // changes rather than keeping it. Rows of other types are skipped, and null means no row has
    // the name.
    CRowFilesForVListCtrlIIS* Row(const std::wstring& name) const
    {
        for (CRowForVListCtrl* row : view->GetListCtrl().GetRows()) {
            auto* file = dynamic_cast<CRowFilesForVListCtrlIIS*>(row);
            if (file && file->GetName().GetText() == name)
                return file;
        }
        return nullptr;
    }
    CVExploreToolBarFoldersAndFiles* ToolBar() const
    {
        return dynamic_cast<CVExploreToolBarFoldersAndFiles*>(
            CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(CVExploreFrame::GetExplorePanesManager(explore)));
    }

    kez::shell::IExploreWindows* previousWindows = nullptr;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    CMainFrame* mainFrame = nullptr;
    CVExploreFrame* explore = nullptr;
    CVExploreView* view = nullptr;
    // Built with the fixture object, so it exists before SetUp creates the server and lasts until
    // after TearDown.
    TestServerRoot root{"naming"};
};

} // namespace kez::test
