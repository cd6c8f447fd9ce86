#pragma once

// The scheduled deploy-tasks window on two logged-in embedded servers, "Source" and "Target":
// the window's frame with its list, filter and details panes, the servers attached to the
// filter, and stored tasks written through an administrator's session.

#include "base/abstractdata/DBTask.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/taskviews/TaskViewsConnect.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewDetails.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::taskviews::test {

class ScheduledViewFixture : public kez::test::ShellAppTest
{
protected:
    static constexpr const char* kJanePassword = "jane's secret";

    // The console's user on the source: the administrator, or the plain user "jane".
    virtual bool LogInAsJane() const { return false; }

    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("scheduled-view");
        std::string failure;
        for (const char* name : {"Source", "Target"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(Start());
        for (const char* name : {"Source", "Target"}) {
            auto session = std::make_unique<CKezDbI>();
            ASSERT_TRUE(session->OpenServerAny(name, "localhost", kez::test::kPort)) << session->GetLastErrorStr();
            ASSERT_TRUE(session->Login("Administrator", kez::test::kAdminPassword)) << session->GetLastErrorStr();
            admins.push_back(std::move(session));
        }
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(admins[0]->GetEngineSession(engine, session));
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kJanePassword, janeId, error))
            << error.GetText();
        source = LogInAsJane() ? Connect(L"Source", L"jane", L"jane's secret", sourceId)
                               : Connect(L"Source", L"Administrator", L"admin secret", sourceId);
        ASSERT_NE(source, nullptr);
        target = Connect(L"Target", L"Administrator", L"admin secret", targetId);
        ASSERT_NE(target, nullptr);

        window = new CVDeployTasksScheduledFrame;
        ASSERT_TRUE(window->Create(nullptr, L"Scheduled", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 700), nullptr, nullptr,
                                   0, nullptr));
        window->ShowWindow(SW_SHOW);
        view = window->GetViewMain();
        ASSERT_NE(view, nullptr);
        filter = window->GetViewFilter();
        ASSERT_NE(filter, nullptr);
        details = window->GetViewDetails();
        ASSERT_NE(details, nullptr);
        toolBar = window->GetToolBar();
        ASSERT_NE(toolBar, nullptr);
        for (const std::uint16_t id : {sourceId, targetId}) {
            ASSERT_TRUE(filter->AttachServer(id, false));
            if (!toolBar->IsServerAttached(id))
                toolBar->AttachServer(id, false);
        }
    }

    void TearDown() override
    {
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        window = nullptr;
        admins.clear();
        for (std::size_t i = 0; i < connections.size(); ++i) {
            KezServerData::DetachServer(*connections[i], i == 0 ? sourceId : targetId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        connections.clear();
        ShellAppTest::TearDown();
        root.reset();
    }

    CKezDbServer* Connect(const std::wstring& name, const std::wstring& user, const std::wstring& password,
                          std::uint16_t& id)
    {
        auto connection = ConnectAndAttach(*app, frame, name, user, password,
                                           kConnectionNotifications | CVDBConstants::eReceiveUpdateInDBEngine, id);
        if (!connection)
            return nullptr;
        connections.push_back(std::move(connection));
        return connections.back().get();
    }

    // A stored task of the server (0 source, 1 target), written by the administrator.
    CDBTask WriteTask(std::size_t server, const std::wstring& name, const std::wstring& host = L"Agent1",
                      const std::wstring& note = L"stored", std::uint16_t owner = 1,
                      const CUUID& application = CDBTask::DeployTaskApplicationID(),
                      const std::wstring& command = L"<DeployTask/>", std::int64_t start = 2000000000)
    {
        CDBTask task;
        task.ApplicationID = application;
        task.Command = command;
        task.Host = host;
        task.Name = name;
        task.Note = note;
        task.StartDateTime = start;
        task.EndDateTime = 0;
        task.Interval = 86400;
        task.OwnerID = owner;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(CDBTask::WriteTask(admins[server].get(), task, error)) << error.GetText();
        return task;
    }
    // The stored pause flag, or -1 when the task is gone.
    int StoredPaused(const CUUID& task, std::size_t server = 0)
    {
        CDBTask::CPaused paused(task);
        if (!paused.Read(admins[server].get()))
            return -1;
        return paused.Paused;
    }
    bool SetStoredPaused(const CUUID& task, std::int16_t value, std::size_t server = 0)
    {
        CDBTask::CPaused paused(task);
        if (!paused.Read(admins[server].get()))
            return false;
        paused.Paused = value;
        return paused.Update(admins[server].get());
    }

    void SelectServer(std::uint16_t id)
    {
        ASSERT_TRUE(filter->SelectServer(id));
        ASSERT_EQ(filter->GetSelectedServerId(), id);
    }
    void Search(std::uint16_t id, const std::wstring& like = L"")
    {
        SelectServer(id);
        filter->SetDataLike(like);
        view->DoSearch();
    }

    CVListCtrl& List() { return view->GetList(); }
    std::size_t Count() { return List().GetRowCount(); }
    // The listed row of a task; null when it is not listed.
    CRowSysTaskScheduled* RowOf(const CUUID& task)
    {
        for (std::uint64_t i = 0; i < List().GetRowCount(); ++i)
            if (auto* row = view->GetRowSysTaskScheduledAt(i); row && row->GetRowUUID() == task)
                return row;
        return nullptr;
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (std::uint64_t i = 0; i < List().GetRowCount(); ++i)
            if (auto* row = view->GetRowSysTaskScheduledAt(i))
                names.push_back(row->GetNameText());
        std::sort(names.begin(), names.end());
        return names;
    }
    void Select(const std::vector<CUUID>& tasks)
    {
        List().DeselectAllRows();
        for (const CUUID& task : tasks)
            for (std::uint64_t i = 0; i < List().GetRowCount(); ++i)
                if (auto* row = view->GetRowSysTaskScheduledAt(i); row && row->GetRowUUID() == task)
                    List().SelectRowAt(i, false, false);
    }
    std::wstring StatusText(int pane)
    {
        CFMFCStatusBar* bar = view->GetStatusBar();
        return bar ? std::wstring(bar->GetPaneText(pane)) : std::wstring(L"<no bar>");
    }
    // Runs the loop, with the application's idle work that hands the servers' notifications
    // on, until the condition holds.
    bool Eventually(const std::function<bool()>& condition)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                for (long i = 1; i < 4 && app->OnIdle(i); ++i) {
                }
                return condition();
            },
            10000);
    }

    std::optional<kez::test::TestServerRoot> root;
    std::vector<std::unique_ptr<CKezDbI>> admins;
    int janeId = 0;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    CKezDbServer* source = nullptr;
    CKezDbServer* target = nullptr;
    std::uint16_t sourceId = 0;
    std::uint16_t targetId = 0;
    CVDeployTasksScheduledFrame* window = nullptr;
    CVDeployTasksScheduledView* view = nullptr;
    CVDeployTasksScheduledViewFilter* filter = nullptr;
    CVDeployTasksScheduledViewDetails* details = nullptr;
    CVDeployTasksScheduledToolBar* toolBar = nullptr;
};

} // namespace kez::taskviews::test
