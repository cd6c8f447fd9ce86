/*
 * Builds the server side and the application side of a deploy-task test. SetUp creates both
 * servers, fills them through direct engine sessions and then connects them to the application,
 * which yields sourceId and targetId. Tests build a sheet, pass it to Show, and write or read the
 * source's tasks through WriteTask, ReadBack and StoredTasks. TearDown releases the parent window,
 * the engine session, the connections, the application and the server root in that order, since
 * the later ones carry the earlier ones.
 */
#pragma once

// The application with two logged-in embedded servers of a naming root of their own, "Source"
// (with a folder of files) and "Target", as the deploy-task sheet finds them, and a parent
// window that records the sheet's closing message.

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::tasks::test {

// Counts the closing messages (12) of the sheets it parents.
class CSheetParent : public CDialog
{
public:
    CSheetParent()
    {
        // The style has to be set before Create makes the window, so that a sheet finds a parent
        // with a handle from the start.
        m_dwStyle = WS_POPUP;
        Create(0, nullptr);
    }
    ~CSheetParent() override
    {
        // The window may have been destroyed already, so the handle is checked. Destroying it
        // here, while this class is still alive, lets its last messages reach the WindowProc
        // below.
        if (GetSafeHwnd())
            DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The same number that Show passes with the parent. It is answered here and does not go on
        // to CDialog.
        if (message == 12) {
            ++closed;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    int closed = 0;
};

class DeploySheetFixture : public kez::test::ShellAppTest
{
protected:
    // Used for the files in the engine and for the rows given to a sheet, so that the stored pairs
    // of type and id can be compared with it.
    static constexpr std::uint16_t kTypeScene = 48;

    void SetUp() override
    {
        ShellAppTest::SetUp();
        // CreateServer is static and is given no root, so the root has to be in place before the
        // servers are created in it.
        root.emplace("deploy-sheet");
        std::string failure;
        for (const char* name : {"Source", "Target"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(Start());
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Source", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "deploy sheet test";
        kez::engine::UserRecord user;
        // The login runs in the session that OpenSession has just put into admin; the && keeps it
        // from running when that failed.
        ASSERT_TRUE(engine->OpenSession(request, admin, error) &&
                    engine->Login(admin, "Administrator", kez::test::kAdminPassword, user, error))
            << error.GetText();
        ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "work", 1, folder, error)) << error.GetText();
        for (const char* name : {"a.scn", "b.scn"}) {
            kez::engine::NewFileRecord file;
            file.name = name;
            file.type = kTypeScene;
            file.size = 10;
            // A fresh vector for each file, so front() is the id of the file just added. files[0]
            // is therefore a.scn and files[1] is b.scn, an order the tests rely on.
            std::vector<CUUID> uuids;
            ASSERT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
            files.push_back(uuids.front());
        }
        {
            // This session on the target is needed just for making the folders, and it is closed
            // before the application connects.
            std::shared_ptr<kez::engine::IServerEngine> targetEngine;
            kez::engine::SessionId session = 0;
            ASSERT_TRUE(
                kez::engine::ServerConnector::Connect("LOCALHOST", "Target", kez::test::kPort, targetEngine, error));
            ASSERT_TRUE(targetEngine->OpenSession(request, session, error) &&
                        targetEngine->Login(session, "Administrator", kez::test::kAdminPassword, user, error))
                << error.GetText();
            ASSERT_TRUE(targetEngine->AddContainer(session, CUUID(), "deploy", 1, targetParent, error))
                << error.GetText();
            ASSERT_TRUE(targetEngine->AddContainer(session, targetParent, "in", 1, targetFolder, error))
                << error.GetText();
            targetEngine->CloseSession(session, true);
        }
        source = Connect(L"Source", sourceId);
        ASSERT_NE(source, nullptr);
        target = Connect(L"Target", targetId);
        ASSERT_NE(target, nullptr);
        parent.emplace();
    }

    void TearDown() override
    {
        parent.reset();
        // TearDown also runs when SetUp stopped at a failed assertion, so the engine may be null
        // and admin still 0, which means no session.
        if (engine && admin)
            engine->CloseSession(admin, true);
        engine.reset();
        // Unregistered while the connection objects still exist, because the display name is read
        // from them; clear() destroys them afterwards.
        for (auto& connection : connections)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        connections.clear();
        ShellAppTest::TearDown();
        root.reset();
    }

    // Connects and logs in, then adds the server to the application and gives back the id it got
    // there. On failure it returns null, leaves id untouched and lets the connection go. The
    // returned pointer is not owning; connections keeps the object.
    CKezDbServer* Connect(const std::wstring& name, std::uint16_t& id)
    {
        auto connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        if (!connection->OpenServerAny(name, L"localhost", kez::test::kPort) ||
            !connection->DoLogin(L"Administrator", L"admin secret"))
            return nullptr;
        // The id arrives through the frame's list of attached servers. If the list grows from one
        // entry to two, the second is the new id; if it does not grow, back() would be an older
        // server's id, so that counts as a failure.
        const std::size_t before = frame.attached.size();
        if (!app->AddToAvailableServers(connection.get(), false) || frame.attached.size() == before)
            return nullptr;
        id = frame.attached.back();
        // The vector holds pointers, so source and target stay valid when it grows.
        connections.push_back(std::move(connection));
        return connections.back().get();
    }

    // A file row of the source as a list holds it.
    CRowFiles* Row(const CUUID& uuid, const std::wstring& name, unsigned short type = kTypeScene,
                   std::uint16_t server = 0)
    {
        // Server 0 stands for the source. The fixture owns the row, since the sheets are handed
        // raw pointers.
        rows.push_back(std::make_unique<CRowFiles>(server ? server : sourceId, uuid, name, type, 10, false));
        return rows.back().get();
    }

    // A task of the source written as a stored task, with the command.
    CDBTask WriteTask(const CVXMLDeployTaskCommand& command, const std::wstring& name, std::int64_t start = 0,
                      std::int64_t end = 0, std::int32_t interval = 1)
    {
        // The command travels as text inside the task: written here from the object, parsed again
        // in ReadBack.
        CVXMLDeployTaskCommandIO io(std::wstring(), command);
        io.Write();
        CDBTask task;
        task.Command = io.GetText();
        task.Host = L"Agent1";
        task.Name = name;
        task.Note = L"stored";
        task.StartDateTime = start;
        task.EndDateTime = end;
        task.Interval = interval;
        CVDBConstants::DBERROR error;
        // EXPECT rather than ASSERT, because the function returns a value and ASSERT needs a void
        // one. Callers use the TaskID of the returned task, as no id is set here.
        EXPECT_TRUE(CDBTask::WriteTask(source, task, error)) << error.GetText();
        return task;
    }

    // The command of the source's stored task, or nothing when there is none.
    std::optional<std::pair<CDBTask, CVXMLDeployTaskCommand>> ReadBack(const CUUID& id)
    {
        CDBTask task;
        // The id is the key that ReadTask looks the task up by; the rest is filled in by the read.
        task.TaskID = id;
        CVDBConstants::DBERROR error;
        if (!CDBTask::ReadTask(source, task, error))
            return std::nullopt;
        const CVXMLDeployTaskCommandIO io(task.Command);
        return std::make_pair(task, io.GetCommand());
    }
    std::vector<CDBTask> StoredTasks()
    {
        std::vector<CDBTask> tasks;
        CVDBConstants::DBERROR error;
        CDBTask::ReadTasks(source, CDBTask::DeployTaskApplicationID(), tasks, error);
        return tasks;
    }

    SDeployTaskServerInfo ServerInfo(const wchar_t* name) const
    {
        // Tests compare this with what the sheet stored, field for field, including the upper-case
        // naming service.
        SDeployTaskServerInfo info;
        info.Namingservice = L"LOCALHOST";
        info.ServerName = name;
        info.User = 1;
        info.Port = kez::test::kPort;
        info.SessionPriority = 1;
        return info;
    }

    // Shows a built sheet modeless under the parent; null when it was not shown.
    CPropSheetDeploy* Show(CPropSheetDeploy* sheet)
    {
        if (!sheet || !CPropSheetDeploy::Show(sheet, &*parent, 12))
            return nullptr;
        const HWND hwnd = sheet->GetSafeHwnd();
        // The handle is kept instead of the pointer, because it can still be looked up once the
        // sheet object is gone.
        opened.push_back(hwnd);
        return sheet;
    }
    // Whether the sheet's window is gone.
    static bool IsGone(HWND hwnd) { return CWnd::FromHandlePermanent(hwnd) == nullptr; }
    void CloseOpened()
    {
        // Sheets that closed during the test are no longer found by their handle and are skipped.
        for (HWND hwnd : opened)
            if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                sheet->DestroyWindow();
        opened.clear();
        // The condition is never met, so the loop runs for its full time and handles what the
        // closing windows left in the queue.
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
    }

    std::optional<kez::test::TestServerRoot> root;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    // 0 until a session is open; TearDown checks it.
    kez::engine::SessionId admin = 0;
    CUUID folder;
    std::vector<CUUID> files;
    // The folder "/deploy/in" of the target.
    CUUID targetParent;
    CUUID targetFolder;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    // Not owning, like target; the objects belong to connections.
    CKezDbServer* source = nullptr;
    CKezDbServer* target = nullptr;
    std::uint16_t sourceId = 0;
    std::uint16_t targetId = 0;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::optional<CSheetParent> parent;
    std::vector<HWND> opened;
};

} // namespace kez::tasks::test
