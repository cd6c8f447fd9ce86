/*
 * Gives each test its own pair of servers with known differences, an open diff window on the files
 * tab, and helpers to run a comparison and read or select its rows. The servers are reached in two
 * ways: engine sessions, kept by server name, fill them and later check their content, while
 * separate client connections attached to the application serve the window as its two sides. A
 * test normally calls Diff() first, because Rows(), IndexOf() and Select() work on the rows of the
 * last run. The map of UUIDs ties these helpers together, as it finds a file by its first name
 * even where it was renamed.
 */
#pragma once

// Two servers logged in as the Administrator, the right one a copy of the left one (every
// object under its UUID) changed afterwards, and the server diff window with both as its
// sides. The files of the project "P" (folder "F"):
//
//   a.scn  on both, equal
//   b.scn  on both, renamed to "B2.scn" on the right
//   c.scn  only on the left (deleted on the right)
//   d.scn  on both, other access rights on the right
//   e.scn  only on the right (added after the copy)
//
// The project and the folder are listed too (every object type is compared), equal on both.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Kernel.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"
#include "gui/serverdiff/files/ServerDiffFilesView.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"
#include "gui/serverdiff/window/ServerDiffView.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::serverdiff::test {

// SetUp() builds everything anew for each test, so a test may delete or damage files without
// touching another one.
class FilesWindowTest : public kez::test::ShellAppTest
{
protected:
    // The application is given the plain pointer to the connection before the struct is moved into
    // the vector. The unique_ptr keeps that address valid through the move and through later
    // growth of the vector.
    struct SServer
    {
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
    };

    // The order matters: the servers must exist before the connections are opened, and both ids
    // must be known before the window can be given its sides.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("serverdiff-files");
        ASSERT_TRUE(Start());
        // An ASSERT inside MakeServers() leaves only that function, so its fatal failures are
        // passed on here.
        ASSERT_NO_FATAL_FAILURE(MakeServers());
        left = Connect("FilesLeft");
        right = Connect("FilesRight");
        ASSERT_NE(left, 0);
        ASSERT_NE(right, 0);
        CServerDiffFrame::Display(nullptr);
        window = CServerDiffFrame::FindOpen();
        ASSERT_NE(window, nullptr);
        options = window->GetOptionsView();
        ASSERT_NE(options, nullptr);
        CServerDiffView* view = window->GetServerDiffView();
        ASSERT_NE(view, nullptr);
        view->OnSelchangeTabCtrl(eKindFiles);
        files = dynamic_cast<CServerDiffFilesFrame*>(view->GetpKindFrame(eKindFiles));
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(options->setServerHandle(left, CServerDiffOptionsView::kLeft));
        ASSERT_TRUE(options->setServerHandle(right, CServerDiffOptionsView::kRight));
    }

    // Runs even when SetUp() stopped halfway, so it looks for an open window instead of relying on
    // the member. Things are taken down from the top: window, attached servers, engine sessions,
    // application, and the server root at the very end.
    void TearDown() override
    {
        if (CServerDiffFrame* open = CServerDiffFrame::FindOpen()) {
            // A run still going is given up to 10 seconds to end before its window is destroyed.
            kez::ui::test::RunLoopUntil([open] { return !open->IsDiffBusy(); }, 10000);
            open->DestroyWindow();
        }
        // The condition is never true, so this just handles messages for 50 ms, including those
        // the closing window left behind.
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        for (SServer& server : servers) {
            // Detaching and unregistering both need the connection, so they come before the vector
            // that owns it is cleared.
            KezServerData::DetachServer(*server.connection, server.id);
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.connection.get()));
        }
        servers.clear();
        for (auto& [name, session] : sessions)
            engines[name]->CloseSession(session, true);
        sessions.clear();
        engines.clear();
        ShellAppTest::TearDown();
        root.reset();
    }

    // ---- The servers ----

    kez::engine::IServerEngine& Engine(const std::string& name)
    {
        // Connects and logs in on the first call for a name and returns the same engine
        // afterwards. It also fills sessions[name], so it has to be called before that session is
        // used.
        if (!engines[name]) {
            CVDBConstants::DBERROR error;
            EXPECT_TRUE(
                kez::engine::ServerConnector::Connect("LOCALHOST", name, kez::test::kPort, engines[name], error))
                << error.GetText();
            kez::engine::SessionOpenRequest request;
            request.appName = "serverdiff files test";
            kez::engine::UserRecord user;
            EXPECT_TRUE(engines[name]->OpenSession(request, sessions[name], error) &&
                        engines[name]->Login(sessions[name], "Administrator", kez::test::kAdminPassword, user, error))
                << error.GetText();
        }
        return *engines[name];
    }

    // Stores a file whose content repeats its name, so files with different names have different
    // content. The name must not be empty, since its length is the divisor in the reader.
    CUUID AddFile(const std::string& server, const CUUID& folder, const std::string& name, std::size_t size = 64)
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = 48;
        kez::engine::NewUnit unit;
        unit.header.size = size;
        // The position is shared, so it carries on from one call to the next and stays common to
        // all copies of the reader.
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [offset, size, name](void* buffer, std::size_t want) -> long {
            // Never hands out more than is left: with a size of 64 and requests of 40, the calls
            // give 40, 24 and then 0 bytes, and 0 marks the end.
            const std::size_t count = std::min(want, size - *offset);
            for (std::size_t i = 0; i < count; ++i)
                static_cast<char*>(buffer)[i] = name[(i + *offset) % name.size()];
            *offset += count;
            return static_cast<long>(count);
        };
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(Engine(server).CreateFileWithContent(sessions[server], file, created, error)) << error.GetText();
        return created.uuid;
    }

    // The files go in before the copy, so one entry in uuids is valid on both servers. Changes for
    // one side only have to come after it.
    void MakeServers()
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("FilesLeft", failure)) << failure;
        kez::engine::IServerEngine& engine = Engine("FilesLeft");
        CVDBConstants::DBERROR error;
        CUUID project;
        ASSERT_TRUE(engine.AddContainer(sessions["FilesLeft"], CUUID(), "P", 2, project, error)) << error.GetText();
        ASSERT_TRUE(engine.AddContainer(sessions["FilesLeft"], project, "F", 1, folder, error)) << error.GetText();
        uuids["P"] = project;
        uuids["F"] = folder;
        for (const char* name : {"a.scn", "b.scn", "c.scn", "d.scn"})
            uuids[name] = AddFile("FilesLeft", folder, name);
        ASSERT_TRUE(kez::test::TestServerRoot::CopyServer("FilesLeft", "FilesRight", failure)) << failure;
        // Opened only now, as this server does not exist before the copy. The call also creates
        // the session read on the next line.
        kez::engine::IServerEngine& copy = Engine("FilesRight");
        const kez::engine::SessionId session = sessions["FilesRight"];
        ASSERT_TRUE(copy.RenameLink(session, folder, uuids["b.scn"], "B2.scn", error)) << error.GetText();
        std::vector<kez::engine::IServerEngine::DeleteFailure> failures;
        int deleted = 0;
        ASSERT_TRUE(copy.DeleteItems(session, {uuids["c.scn"]}, nullptr, failures, deleted, error)) << error.GetText();
        ASSERT_TRUE(copy.SetRights(session, uuids["d.scn"], 0x0003, error)) << error.GetText();
        uuids["e.scn"] = AddFile("FilesRight", folder, "e.scn");
    }

    // A server logged in as the Administrator and made known to the application.
    std::uint16_t Connect(const std::string& name)
    {
        SServer server;
        server.connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        EXPECT_TRUE(server.connection->OpenServerAny(kez::utils::FromUtf8(name), L"localhost", kez::test::kPort));
        EXPECT_TRUE(server.connection->DoLogin(L"Administrator", kez::utils::FromUtf8(kez::test::kAdminPassword)));
        // The id is the one the application passes to the frame while adding the server. If the
        // list has not grown there is no id, and the 0 returned makes SetUp() fail.
        const std::size_t before = frame.attached.size();
        EXPECT_TRUE(app->AddToAvailableServers(server.connection.get(), false));
        if (frame.attached.size() <= before)
            return 0;
        server.id = frame.attached.back();
        EXPECT_TRUE(KezServerData::AttachServer(*server.connection, server.id));
        servers.push_back(std::move(server));
        return servers.back().id;
    }

    // ---- The run ----

    void SetCheck(CCheckButton& box, bool checked, void (CServerDiffOptionsView::*clicked)())
    {
        // Sets the box and then calls its handler directly, so both effects of a user's click
        // happen; a null handler sets the box only.
        box.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        if (clicked)
            (options->*clicked)();
    }

    // Diff selected on the files tab, to the end of the run (a run lasts until its finished
    // message is handled).
    bool Diff()
    {
        // Taken before the start, so that the wait below ends on this run's finish and not on an
        // earlier one, or on the idle moment before it begins. False means a timeout.
        const std::uint32_t before = files->GetFinishedRunCount();
        if (!kez::ui::test::RunLoopUntil([&] { return !window->IsDiffBusy(); }, 5000))
            return false;
        window->DoDiffSelected();
        return kez::ui::test::RunLoopUntil(
            [&] { return files->GetFinishedRunCount() > before && !window->IsDiffBusy(); }, 30000);
    }

    CServerDiffFilesView& View(bool leftSide)
    {
        return *dynamic_cast<CServerDiffFilesView*>(leftSide ? files->GetLeftView() : files->GetRightView());
    }
    CVListCtrl& Left() { return files->GetLeftView()->GetList(); }

    // The rows by UUID: "left name|right name", a missing side empty.
    std::map<CUUID, std::string> Rows()
    {
        // Keyed by UUID, so a test can compare the result without knowing the order of the list.
        std::map<CUUID, std::string> rows;
        for (std::size_t i = 0; i < Left().GetRowCount(); ++i) {
            const CRow* row = Left().GetRowAt(i);
            rows[row->GetColumn<CUUID>(kKeyColumn)] = kez::utils::WideToUtf8(row->GetColumn<std::wstring>(2)) + "|" +
                                                      kez::utils::WideToUtf8(row->GetColumn<std::wstring>(202));
        }
        return rows;
    }

    // The index in the left list, or -1 if the file is not listed. Since the UUID is compared,
    // "b.scn" also finds the row that reads "B2.scn" on the right.
    int IndexOf(const std::string& name)
    {
        for (std::size_t i = 0; i < Left().GetRowCount(); ++i)
            if (Left().GetRowAt(i)->GetColumn<CUUID>(kKeyColumn) == uuids[name])
                return static_cast<int>(i);
        return -1;
    }

    // Selects the same rows in both lists, so a test can then act from either side. The names must
    // be listed: IndexOf() gives -1 for others, and -1 addresses all items, as in the line that
    // clears the selection.
    void Select(std::initializer_list<const char*> names)
    {
        for (bool leftSide : {true, false}) {
            CVListCtrl& list = View(leftSide).GetList();
            list.SetItemState(-1, 0, LVIS_SELECTED);
            for (const char* name : names)
                list.SetItemState(IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    // Optional so that its lifetime can be set by hand: made after the base class is set up and
    // removed after it is taken down.
    std::optional<kez::test::TestServerRoot> root;
    std::vector<SServer> servers;
    std::map<std::string, std::shared_ptr<kez::engine::IServerEngine>> engines;
    std::map<std::string, kez::engine::SessionId> sessions;
    std::map<std::string, CUUID> uuids;
    CUUID folder;
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    // Plain pointers into the open window, not owned here and not to be used after the window is
    // destroyed.
    CServerDiffFrame* window = nullptr;
    CServerDiffOptionsView* options = nullptr;
    CServerDiffFilesFrame* files = nullptr;
};

} // namespace kez::serverdiff::test
