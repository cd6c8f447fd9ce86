/*
 * Starts the console against a freshly filled server, logs in through the dialog and checks what
 * the folder tree and the object list show. The content is made through the engine before the
 * program starts, so the views have to fetch it themselves. Tree and list fill while the event
 * loop turns, so the checks wait with RunLoopUntil. The fixture ends the program by closing its
 * frame, and then undoes the set-up step by step.
 */
#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;

// A project with two folders and three files in a new server, made through the engine.
void FillProject(const std::string& server, const std::string& password, CUUID& project)
{
    // The order is fixed by the engine calls: connect, open a session, log in, and only then
    // resolve and add with that session.
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", server, kez::test::kPort, engine, error))
        << kez::test::TestServerRoot::Describe(error);
    kez::engine::SessionId session = 0;
    kez::engine::SessionOpenRequest request;
    request.appName = "browse test";
    ASSERT_TRUE(engine->OpenSession(request, session, error));
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->Login(session, "Administrator", password, user, error));
    bool found = false;
    CUUID data;
    ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error));
    // The call can succeed without finding the path, so the flag needs a check of its own.
    ASSERT_TRUE(found);
    // Type 2 is a project and type 1, used below, a folder; the last test checks the names of
    // both.
    ASSERT_TRUE(engine->AddContainer(session, data, "Episode", 2, project, error));
    for (const char* name : {"Shots", "Sound"}) {
        CUUID folder;
        ASSERT_TRUE(engine->AddContainer(session, project, name, 1, folder, error));
    }
    std::vector<kez::engine::ObjectTypeRecord> types;
    ASSERT_TRUE(engine->GetObjectTypes(session, types, error));
    std::uint16_t fileType = 0;
    // Takes the first type with an id above 4, as the second condition stops later matches. If
    // there is none, fileType stays 0 and the assert below ends the filling.
    for (const kez::engine::ObjectTypeRecord& type : types)
        if (type.id > 4 && fileType == 0)
            fileType = static_cast<std::uint16_t>(type.id);
    ASSERT_NE(fileType, 0);
    std::vector<kez::engine::NewFileRecord> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = fileType;
        file.size = 10;
        files.push_back(file);
    }
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(session, project, files, uuids, error)) << kez::test::TestServerRoot::Describe(error);
}

// The console started on the offscreen platform with a server whose project holds two
// folders and three files, logged in to through the login dialog.
class ExploreBrowseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        // The server has to exist and be filled before the program starts and logs in to it.
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure, kPassword, kez::test::kPort)) << failure;
        // A failed ASSERT returns only from the function it stands in, so without this wrapper
        // SetUp would go on with a half-filled server.
        ASSERT_NO_FATAL_FAILURE(FillProject("Studio", kPassword, project));
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        kez::app::InstallSeams(*app);
        // After the seams: the program's own boxes are answered too.
        boxes = std::make_unique<kez::test::MessageBoxResponder>(IDYES);
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        // The handle is kept beside the pointer because TearDown asks for the window after the
        // close, when the frame object may be gone.
        hFrame = frame->GetSafeHwnd();
        tree = dynamic_cast<CVExploreViewServersAndFolders*>(
            CVExploreFrame::GetViewServersAndFolders(frame->GetExploreFrame()));
        ASSERT_NE(tree, nullptr);
        list = CVExploreView::GetFromFrame(frame->GetExploreFrame());
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", kPassword, kez::test::kPort));
        // One server proves that the login went through; the driver itself only waits until the
        // attempt has ended.
        ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);
        serverId = app->GetCurrentServerHandle();
        ASSERT_NE(serverId, 0);
        // The attach reaches the tree as a posted message: its root comes with the next turns.
        ASSERT_TRUE(RunLoopUntil([&] { return tree->GetItemOfServerAndUUID(serverId, CUUID()) != nullptr; }));
    }
    // Also runs after a SetUp that stopped early, so window, server list and program are each
    // checked before use.
    void TearDown() override
    {
        // The close detaches the server from the tree before the connection goes.
        if (::IsWindow(hFrame))
            frame->SendMessage(WM_CLOSE);
        // Closing may need further turns of the event loop, so the handle is watched until it is
        // no longer a window.
        EXPECT_TRUE(RunLoopUntil([&] { return !::IsWindow(hFrame); }));
        // Peeks so that the check does not depend on the server list still being there.
        if (CKezDbServers* servers = CKezDbServers::PeekInstance()) {
            EXPECT_EQ(servers->GetNumberOfServers(false, false, false), 0);
        }
        if (app)
            app->ExitInstance();
        // The responder was installed after the seams, so it goes before them, and the program
        // object goes last.
        boxes.reset();
        kez::app::RemoveSeams();
        app.reset();
    }

    static constexpr const char* kPassword = "browse-test-password";
    // Declared before the program so that it is destroyed after it: members go in reverse order,
    // and the server has to outlast its client.
    kez::test::TestServerRoot root{"naming"};
    std::unique_ptr<kez::test::MessageBoxResponder> boxes;
    CUUID project;
    std::unique_ptr<CKezDbManagerShellApp> app;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
    CVExploreViewServersAndFolders* tree = nullptr;
    CVExploreView* list = nullptr;
    std::uint16_t serverId = 0;
};

TEST_F(ExploreBrowseTest, ALoginShowsTheServersRootInTheTree)
{
    frame->FocusServersAndFoldersView();
    // The empty id stands for the root of the server.
    EXPECT_NE(tree->GetItemRow(tree->GetItemOfServerAndUUID(serverId, CUUID())), nullptr);

    // A log-off takes the root away at once, before the connection is deleted.
    EXPECT_TRUE(frame->LogOffServer(&serverId, false, true));
    EXPECT_EQ(tree->GetItemOfServerAndUUID(serverId, CUUID()), nullptr);
    // The index must be empty too, or later lookups could return items that were removed from the
    // tree.
    EXPECT_EQ(tree->GetIndexedItemCount(serverId), 0u);
}

TEST_F(ExploreBrowseTest, AProjectChosenInTheTreeListsItsObjects)
{
    // Starts as false, and must still be so after the selection.
    bool notFound = false;
    EXPECT_TRUE(tree->SelectFolderOrProject(serverId, project, &notFound, CUUID()));
    EXPECT_FALSE(notFound);
    EXPECT_EQ(tree->GetCurrentServer(), serverId);
    EXPECT_EQ(tree->GetCurrentFolder(), project);
    // Both conditions are needed: a list that has not begun to load is also not loading, but it
    // does not yet hold the 3 files.
    EXPECT_TRUE(RunLoopUntil([&] { return !list->IsLoading() && list->GetFileCount() == 3; }));
    EXPECT_EQ(list->GetCurrentFolder(), project);
    EXPECT_EQ(list->GetFolderCount(), 2u);
    // The control shows folders and files together: 2 + 3 = 5 rows.
    EXPECT_EQ(list->GetListCtrl().GetItemCount(), 5);

    // The Type column and the type filter name containers by the server's type rows.
    const ADTexterDataTypeNameFromId typeTexter(serverId);
    for (const auto& [type, name] : {std::pair<unsigned short, const wchar_t*>{1, L"Folder"}, {2, L"Project"}}) {
        std::wstring text;
        EXPECT_EQ(typeTexter.GetText(text, type), name);
    }
}

} // namespace
