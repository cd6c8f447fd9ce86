// The chat between this console and another console process on the same server, and between
// this console and two servers each behind a `qzserver serve` of its own.

#include "ChatFixture.h"

#include "base/platform/kezrpc/EngineConnector.h"
#include "support/PeerProcess.h"
#include "tools/ServedRoot.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using kez::ui::test::RunLoopUntil;

// Adds nothing to ChatTest; the separate type only gives this test a suite name of its own.
class ChatProcessesTest : public kez::chat::test::ChatTest
{
};

TEST_F(ChatProcessesTest, TwoConsoleProcessesChatBothWays)
{
    ASSERT_TRUE(Attach(serverId));
    // With the pane hidden, an arriving message has to raise an alert, which is checked further
    // down. While the chat is visible and its input has the focus, the same message would raise
    // none.
    mainFrame.paneVisible = false;
    // The test needs this environment variable. The peer is handed the same root, so both
    // processes look for "Studio" in the same place.
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    ASSERT_NE(root, nullptr);
    kez::test::PeerProcess peer;
    ASSERT_TRUE(peer.Start({KEZ_DB_PEER, "--root", root, "--server", "Studio", "--user", "paul", "--app", "peer",
                            "--heartbeat", "50", "--expiry", "30000"}));
    std::string line;
    // The password is not among the arguments above; it goes to the peer as its first input line.
    // Commands may follow only after the peer has answered with its "ready" line.
    ASSERT_TRUE(peer.WriteLine(kPaulPassword));
    ASSERT_TRUE(peer.ReadLine(line, std::chrono::seconds(10)));
    // Searching backwards from position 0 can match nowhere but at 0, so this tests for the prefix
    // and lets the peer append more to the line.
    ASSERT_EQ(line.rfind("ready", 0), 0u) << line;
    // The other process's login shows in the tree.
    EXPECT_TRUE(Until([&] { return Find(L"paul") != nullptr; }, 10000));

    // Each command written to the peer is followed by reading one answer line. Leaving out a read
    // would shift all later answers by one.
    ASSERT_TRUE(peer.WriteLine("message hello from the other console"));
    ASSERT_TRUE(peer.ReadLine(line, std::chrono::seconds(10)));
    EXPECT_EQ(line, "ok");
    // The comparison takes the end of the history line, because what stands before the bracket
    // depends on when the message was sent.
    EXPECT_TRUE(WaitForLineEnding(L"[paul->" + DisplayName() + L"]: hello from the other console"));
    EXPECT_EQ(mainFrame.alerts, std::vector<int>{1}) << "a new message while the chat is hidden";

    HTREEITEM paulItem = Find(L"paul");
    ASSERT_NE(paulItem, nullptr);
    // SendChatMessage takes no receiver; it sends to whatever the tree has selected, so the
    // selection must come first.
    users->GetTree().SelectItem(paulItem);
    EXPECT_TRUE(users->SendChatMessage(L"hello back"));
    // The peer heard its own message to everyone first.
    for (int i = 0; i < 3 && line != "message Administrator hello back"; ++i) {
        ASSERT_TRUE(peer.WriteLine("wait-message 10000"));
        ASSERT_TRUE(peer.ReadLine(line, std::chrono::seconds(15)));
    }
    EXPECT_EQ(line, "message Administrator hello back");

    // The answer to "quit" is read but its text is not compared; the proof that the peer has left
    // is its item going from the tree.
    ASSERT_TRUE(peer.WriteLine("quit"));
    ASSERT_TRUE(peer.ReadLine(line, std::chrono::seconds(10)));
    EXPECT_TRUE(Until([&] { return Find(L"paul") == nullptr; }, 10000)) << "the peer's logout";
}

// Two servers, each served by its own process: a global message goes out through both and
// comes back through both.
class ChatServedTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;
    // Invented host names that are reachable only through the routes set in SetUp. The arrays run
    // in parallel: index 0 pairs "chat-a" with "StudioA" and with the first entry of m_serve, ids
    // and connections.
    static constexpr const char* kHosts[] = {"chat-a", "chat-b"};
    static constexpr const char* kServers[] = {"StudioA", "StudioB"};

    // The order matters: servers and their processes first, then the routes, then the application,
    // then the connections that use the routes, and the chat window last. A failed ASSERT leaves
    // the function halfway, and googletest still calls TearDown, which therefore has to cope with
    // a partly built fixture.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        // The replaced main frame is kept, because TearDown must put it back before mainFrame is
        // destroyed along with the fixture.
        previousMainFrame = kez::chat::SetChatMainFrame(&mainFrame);
        std::string problem;
        ASSERT_TRUE(m_certificate.Make({"localhost", "127.0.0.1"}, problem)) << problem;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServers[i], problem)) << problem;
            // Port 0 asks the system for a free port, so the two processes cannot collide with
            // each other or with another test run. StartServe returns the port actually taken, and
            // 0 counts as a failed start.
            const std::uint16_t port =
                kez::test::StartServe(m_serve[i], KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.1:0");
            ASSERT_NE(port, 0);
            kez::rpc::SEndpoint endpoint;
            endpoint.host = "127.0.0.1";
            endpoint.port = port;
            endpoint.rootCertificates = m_certificate.pem;
            // From here on, connecting to "chat-a" or "chat-b" leads to the port chosen above.
            // This has to precede the first OpenServerAny.
            kez::rpc::EngineConnector::SetRoute(kHosts[i], endpoint);
        }
        ASSERT_TRUE(Start());
        for (int i = 0; i < 2; ++i) {
            // Held by a unique_ptr from the start, so a failing ASSERT below still deletes the
            // connection.
            auto connection = std::make_unique<CKezDbServer>(
                L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
            ASSERT_TRUE(connection->OpenServerAny(Wide(kServers[i]), Wide(kHosts[i]), kez::test::kPort))
                << connection->GetLastErrorStr();
            ASSERT_TRUE(connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
            ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
            // Adding the server makes the frame note its id. The last entry belongs to this
            // connection only as long as it is read before the next server is added.
            const std::uint16_t id = frame.attached.back();
            ASSERT_TRUE(KezServerData::AttachServer(*connection, id));
            // Both vectors grow together and only after the attach succeeded, so TearDown can use
            // one index for both and detaches just what was attached. Moving the unique_ptr leaves
            // the connection at its address, so the pointer given to the application stays valid.
            ids.push_back(id);
            connections.push_back(std::move(connection));
        }
        ASSERT_TRUE(host.CreateEx(0, L"Window", L"Chat", WS_VISIBLE, RECT{0, 0, 900, 400}, nullptr, 0));
        // The fixture holds a plain pointer and has no delete for it. The frame is created within
        // host, and TearDown destroys host alone.
        chat = new CVChatFrame;
        ASSERT_TRUE(kez::shell::CreateFrameWithin(chat, &host));
    }

    // Takes things down roughly in reverse: the window goes before the connections it displays,
    // and the serve processes stop last, after everything that talks to them is gone.
    void TearDown() override
    {
        // The handle is null when SetUp stopped before creating the window.
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        for (std::size_t i = 0; i < connections.size(); ++i) {
            KezServerData::DetachServer(*connections[i], ids[i]);
            // The display name is read from the live connection, so this loop must run before
            // connections.clear().
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connections[i].get()));
        }
        connections.clear();
        kez::chat::SetChatMainFrame(previousMainFrame);
        ShellAppTest::TearDown();
        for (int i = 0; i < 2; ++i) {
            // Routes are set through a static call and are not part of the fixture, so they are
            // taken back here lest they reach into a later test.
            kez::rpc::EngineConnector::SetRoute(kHosts[i], std::nullopt);
            // Waiting makes sense only when the signal was delivered; otherwise there may be no
            // process that is about to end.
            if (m_serve[i].Signal(SIGTERM))
                m_serve[i].Wait();
        }
    }

    // Widens byte by byte, which is right for ASCII only. The names and the password passed here
    // must stay within it.
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    // Members are destroyed in reverse order, so the process objects go before the certificate and
    // the root directory that their processes were started with.
    kez::test::TestServerRoot m_root{"chat-served"};
    kez::test::SServeCertificate m_certificate;
    kez::test::PeerProcess m_serve[2];
    kez::chat::test::RecordingChatMainFrame mainFrame;
    kez::chat::IChatMainFrame* previousMainFrame = nullptr;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::vector<std::uint16_t> ids;
    CWnd host;
    CVChatFrame* chat = nullptr;
};

TEST_F(ChatServedTest, AGlobalMessageReachesBothServedServers)
{
    CVChatViewServersAndUsers* users = chat->GetServersAndUsersView();
    for (std::uint16_t id : ids) {
        // The attach is merely posted, so the loop has to run until the view reports the server;
        // selecting and sending earlier could miss one.
        ASSERT_TRUE(chat->PostMsgAttachServer(id, true));
        ASSERT_TRUE(RunLoopUntil([&] { return users->IsServerAttached(id); }));
    }
    // The root item is "Global Message", whose messages go to every attached server.
    users->GetTree().SelectItem(users->GetTree().GetRootItem());
    ASSERT_TRUE(users->SendChatMessage(L"to every served server"));
    CVChatView* view = chat->GetChatView();
    // Looks through the whole history for a line with the expected end. Queued messages are
    // flushed first, because they are not in the list until then.
    const auto heardFrom = [&](const std::wstring& server) {
        const std::wstring tail = L"[Administrator->" + server + L"]: to every served server";
        view->FlushQueuedMessages();
        std::wstring line;
        for (int i = 0; i < view->GetHistory().GetCount(); ++i) {
            view->GetHistory().GetText(i, line);
            // The size check comes first because the subtraction is unsigned: a line of 10
            // characters and a tail of 50 would wrap to a huge position, and compare would throw.
            if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
        return false;
    };
    for (const auto& connection : connections) {
        const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
        EXPECT_TRUE(RunLoopUntil(
            [&] {
                // The test loop does not do the application's idle work by itself, so each poll
                // does it here. It stops when OnIdle reports nothing left, and after 8 rounds at
                // the latest, so that the condition is checked even if idle work never ends.
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return heardFrom(name);
            },
            15000))
            << kez::utils::WideToUtf8(name);
    }
}

// Logins on a served server reach the tree as they do on an embedded one.
TEST_F(ChatServedTest, ALoginOnAServedServerShowsInTheTree)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    // A second way into StudioA, beside the fixture's connection, used to create a user and a
    // group directly on the server.
    ASSERT_TRUE(kez::rpc::EngineConnector::Connect(kHosts[0], kServers[0], kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId admin = 0;
    kez::engine::UserRecord record;
    // The && keeps Login from running with a session id that OpenSession did not fill in.
    ASSERT_TRUE(engine->OpenSession({}, admin, error) &&
                engine->Login(admin, "Administrator", kez::test::kAdminPassword, record, error))
        << error.GetText();
    unsigned group = 0;
    int user = 0;
    // The group comes first, because its new id goes into the user's record.
    ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, group, error)) << error.GetText();
    ASSERT_TRUE(engine->AddUser(admin, {0, "paul", "Paul", 0, static_cast<int>(group), {}, true}, "Paul-Passw0rd!",
                                user, error))
        << error.GetText();

    CVChatViewServersAndUsers* users = chat->GetServersAndUsersView();
    ASSERT_TRUE(chat->PostMsgAttachServer(ids[0], true));
    ASSERT_TRUE(RunLoopUntil([&] { return users->IsServerAttached(ids[0]); }));
    // Walks servers, groups and users as three nested levels and compares "group/user". The user
    // must therefore stand under the right group; a "paul" elsewhere does not count.
    const auto shows = [&](const std::wstring& text) {
        CVTreeCtrl& tree = users->GetTree();
        for (HTREEITEM server = tree.GetRootItem(); server; server = tree.GetNextSiblingItem(server))
            for (HTREEITEM g = tree.GetChildItem(server); g; g = tree.GetNextSiblingItem(g))
                for (HTREEITEM u = tree.GetChildItem(g); u; u = tree.GetNextSiblingItem(u))
                    if (tree.GetItemText(g) + L"/" + tree.GetItemText(u) == text)
                        return true;
        return false;
    };
    // Like the polling in the test above: the idle work runs before each look at the condition,
    // for at most 15 seconds.
    const auto until = [&](const std::function<bool()>& condition) {
        return RunLoopUntil(
            [&] {
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return condition();
            },
            15000);
    };
    kez::chat::test::Listener paul;
    // Goes by the route name as well, so this login passes through the serve process and its
    // notice has to come back the same way.
    ASSERT_TRUE(paul.OpenServerAny(kServers[0], kHosts[0], kez::test::kPort)) << paul.GetLastErrorStr();
    ASSERT_TRUE(paul.Login("paul", "Paul-Passw0rd!")) << paul.GetLastErrorStr();
    EXPECT_TRUE(until([&] { return shows(L"Artists/paul"); }));
    paul.Logout();
    EXPECT_TRUE(until([&] { return !shows(L"Artists/paul"); }));
    // The administrator's session stays open until the end, since the group and the user were made
    // through it.
    engine->CloseSession(admin, true);
}

} // namespace
