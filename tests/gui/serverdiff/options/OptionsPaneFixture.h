#pragma once

// The options pane in a frame of its own over embedded servers that the console logged in as
// the Administrator. The pane answers for the server roles the engine has no notion of (Main
// servers, replication partners), can be made to fail its diff sessions, and records the
// cancels it asks of the window.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kez::serverdiff::test {

class CTestOptionsPane : public CServerDiffOptionsView
{
public:
    std::map<std::uint16_t, CKezDbI::EServerType> types;
    // Pairs (server, other) where other is connected to server's deploy partner.
    std::set<std::pair<std::uint16_t, std::uint16_t>> partners;
    std::set<std::uint16_t> replication;
    // A result other than 0 makes every new diff session fail with it.
    std::uint32_t sessionFailure = 0;
    int sessionsCreated = 0;
    // A run goes on; its threads may outlive a cancel until threadsAlive is reset.
    bool running = false;
    bool threadsAlive = false;
    int cancels = 0;
    // What the folder picker answers; none: cancelled. The handles it was opened for.
    std::optional<std::pair<CUUID, std::wstring>> pickedFolder;
    std::vector<std::uint16_t> pickerServers;

    using CServerDiffOptionsView::OnPreDetachServer;

protected:
    static std::uint16_t IdOf(CKezDbServer& server) { return CKezDbServerList::FindServerId(&server); }

    CKezDbI::EServerType GetServerTypeOf(CKezDbServer& server) override
    {
        const auto found = types.find(IdOf(server));
        return found == types.end() ? CKezDbI::eServerTypeStandard : found->second;
    }
    bool IsDeployPartnerOf(CKezDbServer& server, CKezDbServer& other) override
    {
        return partners.count({IdOf(server), IdOf(other)}) != 0;
    }
    bool IsDeployReplicationServerOf(CKezDbServer& server) override { return replication.count(IdOf(server)) != 0; }
    CKezDbServerBase* CreateDiffSession(CKezDbServer& server, std::uint32_t* result) override
    {
        if (sessionFailure != 0) {
            *result = sessionFailure;
            return nullptr;
        }
        ++sessionsCreated;
        return CServerDiffOptionsView::CreateDiffSession(server, result);
    }
    bool SelectFolder(std::uint16_t handle, const CUUID&, CUUID& folder, bool& isFolder, std::wstring& path) override
    {
        pickerServers.push_back(handle);
        if (!pickedFolder)
            return false;
        folder = pickedFolder->first;
        isFolder = true;
        path = pickedFolder->second;
        return true;
    }
    bool IsComparisonRunning() override { return running || threadsAlive; }
    bool CancelRunningComparison() override
    {
        ++cancels;
        const bool was = running;
        running = false;
        return was;
    }
};

class OptionsPaneTest : public kez::test::ShellAppTest
{
protected:
    struct SServer
    {
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
        std::wstring name;
    };

    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("serverdiff-options");
        ASSERT_TRUE(Start());
        archiveFolder = kez::test::TestEnvironment::MakeTempDir("serverdiff-archives");
    }

    void TearDown() override
    {
        // Every case runs without an internal error.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
        pane = nullptr;
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        for (SServer& server : servers) {
            KezServerData::DetachServer(*server.connection, server.id);
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.connection.get()));
        }
        servers.clear();
        ShellAppTest::TearDown();
        root.reset();
    }

    // A new server logged in as the Administrator and made known to the application.
    std::uint16_t Connect(const std::string& name)
    {
        std::string failure;
        EXPECT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        SServer server;
        server.connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        const std::wstring wide(name.begin(), name.end());
        EXPECT_TRUE(server.connection->OpenServerAny(wide, L"localhost", kez::test::kPort));
        EXPECT_TRUE(server.connection->DoLogin(L"Administrator", L"admin secret"));
        const std::size_t before = frame.attached.size();
        EXPECT_TRUE(app->AddToAvailableServers(server.connection.get(), false));
        if (frame.attached.size() <= before)
            return 0;
        server.id = frame.attached.back();
        EXPECT_TRUE(KezServerData::AttachServer(*server.connection, server.id));
        server.name = CKezDbServerBase::GetDisplayName(server.connection.get());
        servers.push_back(std::move(server));
        return servers.back().id;
    }

    SServer& Server(std::uint16_t id)
    {
        for (SServer& server : servers)
            if (server.id == id)
                return server;
        ADD_FAILURE() << "no server " << id;
        return servers.front();
    }

    // Makes the pane; prepare sets the roles the pane answers before it initialises.
    void Open(const std::function<void(CTestOptionsPane&)>& prepare = {})
    {
        ASSERT_TRUE(host.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 320, 520}, nullptr, 0));
        pane = new CTestOptionsPane;
        if (prepare)
            prepare(*pane);
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 520}, &host, 1));
        pane->SendInitialUpdate();
    }

    // An archive file the registry takes (its content is not read here).
    SFilePathParts MakeArchive(const std::string& name)
    {
        const std::filesystem::path path = archiveFolder / (name + ".kza");
        std::ofstream(path) << "not an archive";
        SFilePathParts parts;
        parts.SetFullPath(kez::utils::Utf8ToWide(path.string()), true, nullptr);
        return parts;
    }

    static std::vector<std::wstring> Texts(CCbServer& combo)
    {
        std::vector<std::wstring> texts;
        for (int index = 0; index < combo.GetCount(); ++index) {
            std::wstring text;
            combo.GetLBText(index, text);
            texts.push_back(text);
        }
        return texts;
    }
    static std::vector<std::uint16_t> Handles(CCbServer& combo)
    {
        std::vector<std::uint16_t> handles;
        for (int index = 0; index < combo.GetCount(); ++index)
            handles.push_back(combo.GetServerOfItem(index));
        return handles;
    }
    static std::wstring TextOf(CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }

    // The first box's text since the last Clear; empty when none was shown.
    std::wstring BoxText() { return boxes.Count() ? boxes.Boxes().front().text : std::wstring(); }

    bool Prepare(std::uint32_t kind)
    {
        boxes.Clear();
        return pane->PrepareOptionsForRun(&kind);
    }

    std::optional<kez::test::TestServerRoot> root;
    std::filesystem::path archiveFolder;
    std::vector<SServer> servers;
    CWnd host;
    CTestOptionsPane* pane = nullptr;
};

} // namespace kez::serverdiff::test
