/*
 * Builds a test fixture that starts an embedded server, adds users, writes deploy-task journal
 * entries and shows them in real view windows. The test window classes find one another through a
 * static pointer to one links struct instead of through the main frame. SetUp prepares the server
 * and an administrator session; a test then usually calls Connect, WriteEntry, CreateWindows and
 * Search in that order, and reads the result with ListedNames or PaneText. Waiting is done by
 * running the message loop, since caches and searches finish asynchronously. TearDown takes
 * windows, sessions, connections and server files down in roughly the reverse order.
 */
#pragma once

// The finished deploy-task list, its filter and details panes in a small frame of their own with
// a status bar, against an embedded server "Studio" whose journal holds deploy-task entries of
// the owners anna and bob (group "Artists") written as the deploy agents write them.

#include "base/abstractdata/SysJournalEntry.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/taskviews/TaskViewsConnect.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kez::taskviews::test {

// The window's other parts as the test holds them.
struct SFinishedLinks
{
    CVDeployTasksFinishedViewFilter* filter = nullptr;
    CVDeployTasksFinishedViewDetails* details = nullptr;
    CFMFCStatusBar* statusBar = nullptr;
    CVDeployTasksFinishedView* view = nullptr;
    // Every caption the details pane sets, oldest first, so a test can check the sequence as well
    // as the last value.
    std::vector<std::wstring> captions;
};

// Replaces the lookups of the neighbouring panes with the shared links. Without links each getter
// returns null.
class CTestFinishedView : public CVDeployTasksFinishedView
{
public:
    // Static because the frame creates the view itself, which leaves no chance to hand it a
    // pointer beforehand. CreateWindows sets it before any window exists and DestroyWindows clears
    // it, so only one set of windows can be wired up at a time.
    static inline SFinishedLinks* links = nullptr;

protected:
    CVDeployTasksFinishedViewFilter* GetViewFilter() override { return links ? links->filter : nullptr; }
    CVDeployTasksFinishedViewDetails* GetViewDetails() override { return links ? links->details : nullptr; }
    CFMFCStatusBar* GetInnerStatusBar() override { return links ? links->statusBar : nullptr; }
};

class CTestFinishedFilter : public CVDeployTasksFinishedViewFilter
{
protected:
    // Returns null while CreateWindows is still building the frame, because links->view is filled
    // only after the frame's Create has returned.
    CVDeployTasksFinishedView* GetMainView() override
    {
        return CTestFinishedView::links ? CTestFinishedView::links->view : nullptr;
    }
    CCbServerBase* GetToolBarServerCombo() override { return nullptr; }
};

class CTestFinishedDetails : public CVDeployTasksFinishedViewDetails
{
public:
    using CVDeployTasksFinishedViewDetails::OpenInExplorerOnServer;
    using CVDeployTasksFinishedViewDetails::ShowPropertiesOnServer;

protected:
    // Records the caption instead of passing it to the base class, as the pane has no surrounding
    // frame to show it here.
    void SetPaneCaption(const std::wstring& caption) override
    {
        if (CTestFinishedView::links)
            CTestFinishedView::links->captions.push_back(caption);
    }
};

// Names the view type for the frame template, so that creating the frame creates a
// CTestFinishedView and GetViewTyped returns it.
class CTestFinishedFrame : public CVFrameWnd<CTestFinishedView>
{
};

// One task entry as a deploy agent writes it.
struct STaskEntry
{
    // Name and owner are enough for a successful task: status defaults to 2 and the end to
    // 1700000000. Files are added to the object afterwards, and their presence changes the XML
    // that WriteEntry produces.
    STaskEntry(std::wstring taskName, std::wstring taskOwner, std::int32_t taskStatus = 2,
               std::int64_t taskEnd = 1700000000)
        : name(std::move(taskName)), owner(std::move(taskOwner)), status(taskStatus), end(taskEnd)
    {
    }

    std::wstring name;
    std::wstring owner;
    std::int32_t status = 2;
    std::int64_t end = 1700000000;
    std::vector<SDeployTaskUnsuccessfulFile> files;
};

class FinishedViewsTest : public kez::test::ShellAppTest
{
protected:
    static constexpr const char* kAnnaPassword = "Anna-Passw0rd!";
    static constexpr const char* kBobPassword = "Bob-Passw0rd!";

    // Both servers are created before Start. Only Studio gets the group and the two users; Annex
    // stays without them, which Connect takes into account. An ASSERT that fails returns early,
    // and GoogleTest still calls TearDown, so members may then be unset.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("finished-views");
        std::string failure;
        for (const char* name : {"Studio", "Annex"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(Start());
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "finished views test";
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->OpenSession(request, admin, error) &&
                    engine->Login(admin, "Administrator", kez::test::kAdminPassword, user, error))
            << error.GetText();
        unsigned groupId = 0;
        // The group comes first because both AddUser calls below need the id it returns.
        ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, groupId, error)) << error.GetText();
        ASSERT_TRUE(engine->AddUser(admin, {0, "anna", "Anna Berg", 0, static_cast<int>(groupId), {}, true},
                                    kAnnaPassword, annaId, error))
            << error.GetText();
        ASSERT_TRUE(engine->AddUser(admin, {0, "bob", "Bob Stone", 0, static_cast<int>(groupId), {}, true},
                                    kBobPassword, bobId, error))
            << error.GetText();
    }

    // Windows go first, while the connections their views use still exist. The session closes
    // before the engine pointer is released, and root goes last, after the base class has
    // finished.
    void TearDown() override
    {
        DestroyWindows();
        if (engine && admin)
            engine->CloseSession(admin, true);
        engine.reset();
        Disconnect();
        ShellAppTest::TearDown();
        root.reset();
    }

    // Detaches and unregisters each server while its connection object is alive, since the display
    // name is read from it; clear() destroys the objects afterwards. Calling it a second time does
    // nothing, because both vectors are empty.
    void Disconnect()
    {
        for (std::size_t i = 0; i < connections.size(); ++i) {
            KezServerData::DetachServer(*connections[i], attachedIds[i]);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        connections.clear();
        attachedIds.clear();
    }

    // Logs into Studio as the user; the users cache knows anna and bob once it returns.
    CKezDbServer* Connect(const wchar_t* login, const char* password)
    {
        // Passes the serverId member as the output id; the wait in the other overload reads that
        // member.
        return Connect(L"Studio", login, password, serverId);
    }
    // Returns null if the login fails or if anna and bob are not in the cache in time. In the
    // second case the connection is already stored, so Disconnect still cleans it up. The returned
    // pointer is owned by connections.
    CKezDbServer* Connect(const wchar_t* server, const wchar_t* login, const char* password, std::uint16_t& id)
    {
        // Widens the password character by character, which is correct only for ASCII text such as
        // the two constants above.
        const std::wstring secret(password, password + std::char_traits<char>::length(password));
        auto connection = ConnectAndAttach(*app, frame, server, login, secret, kConnectionNotifications, id);
        if (!connection)
            return nullptr;
        connections.push_back(std::move(connection));
        attachedIds.push_back(id);
        // Other servers lack anna and bob, so waiting for those names would only run into the
        // timeout.
        if (std::wstring(server) != L"Studio")
            return connections.back().get();
        const bool known = IdleUntil([this] {
            return CVQZServersData::GetServerUserIdByName(serverId, L"anna") != 0 &&
                   CVQZServersData::GetServerUserIdByName(serverId, L"bob") != 0;
        });
        return known ? connections.back().get() : nullptr;
    }

    // Runs the idle processing (which brings the server's changes into the caches) until done.
    bool IdleUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // At most eight idle passes per round, fewer if OnIdle reports no more work. The
                // limit makes sure done() and the timeout are reached even when idle work keeps
                // coming.
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            timeoutMs);
    }

    // Writes the task's journal entry; alert level 10 for status 2, else 20.
    void WriteEntry(CKezDbServer& session, const STaskEntry& task)
    {
        SDeployTaskFinishedData summary;
        // Each entry uses two numbers: the first gets 0x5001 as its task id and 0x5002 as its
        // systemId, the next 0x5003 and 0x5004, so no ids repeat within a test.
        summary.taskId = CUUID(++nextId);
        summary.taskName = task.name;
        summary.taskOwner = task.owner;
        summary.host = L"agent-host";
        // As the agents name the source: the server and its naming service.
        summary.sourceServer = L"Studio@LOCALHOST";
        summary.taskStatus = task.status;
        // Every task lasts 60 seconds; the default end of 1700000000 gives a start of 1699999940.
        summary.startTime = task.end - 60;
        summary.endTime = task.end;
        summary.filesProcessed = 3;
        std::vector<SDeployTaskJournalItem> items;
        for (const SDeployTaskUnsuccessfulFile& file : task.files) {
            SDeployTaskJournalItem item;
            item.file = file;
            items.push_back(item);
        }
        SSysJournalEntry entry;
        entry.date = task.end;
        entry.applicationId = GetDeployAgentsApplicationId();
        entry.alertLevel = task.status == 2 ? 10 : 20;
        entry.systemId = CUUID(++nextId);
        // Without files only the summary is written; with files the journal form carries one item
        // for each.
        entry.data = task.files.empty() ? WriteDeployTaskFinishedDataToXml(summary)
                                        : WriteDeployTaskJournalToXml(summary, items);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(&session, entry, error)) << error.GetText();
    }

    // The order matters: links and both panes are in place before the frame creates the view, so
    // the view's getters already find them. The status bar pointer is set early too, though its
    // window needs the frame as parent and is created last.
    void CreateWindows()
    {
        links.statusBar = &statusBar;
        CTestFinishedView::links = &links;
        host = std::make_unique<CWnd>();
        ASSERT_TRUE(host->CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 400, 600}, nullptr, 0));
        auto* filter = new CTestFinishedFilter;
        ASSERT_TRUE(filter->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, host.get(), 1));
        filter->SendInitialUpdate();
        links.filter = filter;
        auto* details = new CTestFinishedDetails;
        ASSERT_TRUE(details->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 400}, host.get(), 2));
        details->SendInitialUpdate();
        links.details = details;
        listFrame = new CTestFinishedFrame;
        ASSERT_TRUE(listFrame->Create(nullptr, L"Finished", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr,
                                      nullptr, 0, nullptr));
        links.view = listFrame->GetViewTyped();
        ASSERT_NE(links.view, nullptr);
        ASSERT_TRUE(statusBar.Create(listFrame, 0x56008202, 350));
        // Three panes, so PaneText takes indexes 0 to 2.
        const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 3));
    }

    // The frame with the list goes before the host, so the filter and details still exist while
    // the view closes. Neither listFrame nor the panes are deleted explicitly. Null checks make it
    // usable after a partial CreateWindows, or none.
    void DestroyWindows()
    {
        if (listFrame)
            listFrame->DestroyWindow();
        listFrame = nullptr;
        if (host && host->GetSafeHwnd())
            host->DestroyWindow();
        host.reset();
        CTestFinishedView::links = nullptr;
    }

    // Chooses the server (255 all servers) and searches until the search ends.
    bool Search(std::uint16_t server)
    {
        // Repeated for each search, so servers connected since the last one are offered to the
        // filter before the selection.
        for (std::uint16_t id : attachedIds)
            links.filter->AttachServer(id, false);
        if (!links.filter->SelectServer(server))
            return false;
        links.view->DoSearch();
        // False here means the search was still running after 10 seconds; an unselectable server
        // gives false above, before any search starts.
        return kez::ui::test::RunLoopUntil([this] { return !links.view->IsSearchRunning(); }, 10000);
    }

    // The task names of the listed rows, sorted.
    std::multiset<std::wstring> ListedNames() const
    {
        // A multiset keeps duplicates, so a task listed twice shows up as two equal names.
        std::multiset<std::wstring> names;
        for (const CRowForVListCtrl* row : links.view->GetList().GetRows()) {
            if (const auto* task = dynamic_cast<const CRowJournalDeployTaskFinished*>(row))
                names.insert(task->GetTaskName());
        }
        return names;
    }

    // Selects exactly the rows of the names.
    void SelectNames(const std::set<std::wstring>& names)
    {
        CVListCtrl& list = links.view->GetList();
        // Clears the earlier selection, which would otherwise be added to. Names with no row are
        // ignored, and a name shared by several rows selects them all.
        list.DeselectAllRows();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* task = dynamic_cast<const CRowJournalDeployTaskFinished*>(list.GetRowAt(i));
            if (task && names.count(task->GetTaskName()))
                list.SelectRowAt(i, false, false);
        }
    }

    std::wstring PaneText(int pane) const { return statusBar.GetPaneText(pane); }

    std::optional<kez::test::TestServerRoot> root;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId admin = 0;
    std::uint32_t nextId = 0x5000;
    int annaId = 0;
    int bobId = 0;
    // Runs parallel to attachedIds: the same index means the same server, so both must grow and be
    // cleared together.
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> attachedIds;
    std::uint16_t serverId = 0;
    SFinishedLinks links;
    std::unique_ptr<CWnd> host;
    CTestFinishedFrame* listFrame = nullptr;
    CFMFCStatusBar statusBar;
};

} // namespace kez::taskviews::test
