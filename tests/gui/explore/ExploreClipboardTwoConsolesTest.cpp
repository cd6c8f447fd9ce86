// Two console processes on one X display: rows copied in the list of one are pasted into the
// list of the other through the X clipboard, and the paste reaches the operations seam with
// the same server, rows and target folder. The test program starts itself twice as the two
// consoles; each reads its orders from standard input and answers on standard output.

#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/AsciiText.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "support/XvfbDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The code tests only whether this variable is set; that is what turns a run of the test program
// into a console.
constexpr const char* kRoleVariable = "KEZ_CLIPBOARD_CONSOLE";
// Carries the path of the parent's naming root, which SetUp copies to KEZ_NAMING_ROOT so that both
// consoles find the server the parent created.
constexpr const char* kNamingVariable = "KEZ_CLIPBOARD_NAMING_ROOT";
// Every answer of a console starts so; the test program's own output does not.
constexpr const char* kAnswer = "CONSOLE ";

using kez::test::Wide;

using kez::test::Narrow;

// The console side: a logged-in "Studio", a main frame with the list, and an operations
// seam that answers each paste's request on standard output.
class ClipboardConsole : public kez::test::ShellAppTest, public kez::explore::IExploreOperations
{
protected:
    void SetUp() override
    {
        // An ordinary run of the test program also comes to this test and skips it here, before
        // any setting or window is touched.
        if (!std::getenv(kRoleVariable))
            GTEST_SKIP() << "runs only as a console of the two-console test";
        ::setenv("KEZ_NAMING_ROOT", std::getenv(kNamingVariable), 1);
        kez::engine::EngineSettings settings;
        settings.heartbeatPeriod = 50ms;
        settings.sessionExpiry = kez::test::kSessionExpiry;
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);

        ShellAppTest::SetUp();
        ASSERT_TRUE(Start());
        previousWindows = kez::explore::InstallExploreWindows();
        // The fixture itself is the operations seam, so a paste in the list ends in Open below.
        previousOperations = kez::explore::SetExploreOperations(this);
        KezAD::SetServerDirectory(&directory);
        connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort));
        ASSERT_TRUE(connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        mainFrame = new CMainFrame;
        ASSERT_TRUE(mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        mainFrame->ShowWindow(SW_SHOW);
        view = CVExploreView::GetFromFrame(mainFrame->GetExploreFrame());
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, so it needs the same check; otherwise it would
        // take down an application that was never set up.
        if (!std::getenv(kRoleVariable))
            return;
        if (mainFrame) {
            mainFrame->DestroyWindow();
            // The main frame deletes the logged-in server as it goes, so ownership is given up
            // here. Without a main frame the reset below deletes it.
            connection.release();
        }
        kez::explore::SetExploreOperations(previousOperations);
        KezAD::SetServerDirectory(nullptr);
        kez::shell::SetExploreWindows(previousWindows);
        ShellAppTest::TearDown();
        connection.reset();
        kez::engine::ServerConnector::SetSettings(kez::engine::EngineSettings{});
    }

    bool IsAvailable(kez::explore::EExploreOperation) override { return true; }
    // Writes one line per request, such as "CONSOLE request N Studio here <folder> a.scn b.scn",
    // where N is the number of the operation. The source server goes out by display name, which
    // the parent can compare without knowing the ids of this process.
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        std::ostringstream answer;
        answer << kAnswer << "request " << static_cast<int>(request.operation) << ' '
               << Narrow(CKezDbServerBase::GetDisplayName(CKezDbServers::Instance()->GetServer(request.serverId)))
               << ' ' << (request.targetServerId == serverId ? "here" : "elsewhere") << ' '
               << request.targetFolder.ToString();
        for (const CRow* row : request.rows)
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                answer << ' ' << Narrow(file->GetName().GetText());
        // endl flushes; an answer left in the buffer would keep the parent waiting.
        std::cout << answer.str() << std::endl;
        return true;
    }

    // Shows the folder and runs the event loop with an idle pass at each check until the list has
    // finished loading; false means that it did not finish within the limit.
    bool Load(const CUUID& folder)
    {
        view->LoadInternal(serverId, folder, true, false, false, 4, 4);
        return kez::ui::test::RunLoopUntil(
            [this] {
                app->OnIdle(0);
                return !view->IsLoading();
            },
            20000);
    }

    // The next order; the event loop runs meanwhile, so the clipboard this console owns
    // answers the other one.
    bool NextOrder(std::string& order)
    {
        // Input already read is used up first, since one read can bring more than one order or
        // only part of one. With "copy X\nqui" in the buffer, "copy X" is returned and "qui" waits
        // for the rest of its line.
        for (;;) {
            if (const std::size_t end = input.find('\n'); end != std::string::npos) {
                order = input.substr(0, end);
                input.erase(0, end + 1);
                return true;
            }
            QCoreApplication::processEvents();
            // The wait for input lasts at most 20 ms, so events are processed again soon even when
            // no order comes.
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0) {
                char buffer[256];
                const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
                // Zero is the end of input, as when the parent has closed its end, and a negative
                // value is an error. Both end the console, and an unfinished line is dropped.
                if (got <= 0)
                    return false;
                input.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }

    kez::shell::IExploreWindows* previousWindows = nullptr;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    kez::shell::CServerDirectoryOfServers directory;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    CMainFrame* mainFrame = nullptr;
    CVExploreView* view = nullptr;
    std::string input;
};

// Orders: "copy <folder>" copies every row of the folder, "paste <folder>" pastes into it,
// "quit" ends.
TEST_F(ClipboardConsole, Console)
{
    // SetUp has finished by now, so the parent may send orders once it reads this line.
    std::cout << kAnswer << "ready" << std::endl;
    std::string order;
    while (NextOrder(order) && order != "quit") {
        const std::size_t space = order.find(' ');
        const std::string verb = order.substr(0, space);
        const CUUID folder(space == std::string::npos ? std::string() : order.substr(space + 1));
        // Both verbs load their folder first: copy takes its rows from the shown list, and paste
        // needs the target folder shown.
        if (!Load(folder)) {
            std::cout << kAnswer << "not loaded" << std::endl;
            continue;
        }
        if (verb == "copy") {
            // Index -1 applies the state to every item of the list.
            view->GetListCtrl().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
            const bool put = view->PutSelectionOnClipboard(ClipboardUtility::kOperationDuplicate);
            std::cout << kAnswer << (put ? "copied " : "not copied ") << view->GetListCtrl().GetSelectedCount()
                      << std::endl;
        } else if (verb == "paste") {
            // Open writes its request line while the paste runs, so that line comes before
            // "pasted". The parent reads the two in this order.
            view->DoPaste();
            std::cout << kAnswer << "pasted" << std::endl;
        }
    }
}

// The parent side: it prepares the server, starts both consoles on its own X display and talks to
// them in lines over their standard input and output.
class ExploreClipboardTwoConsolesTest : public kez::test::XvfbTest
{
protected:
    // The next answer of the console; the test program's own lines are skipped.
    static std::string Answer(kez::test::PeerProcess& console)
    {
        std::string line;
        // The 30 seconds hold for each line, not for the whole wait. "CONSOLE copied 2" is
        // returned as "copied 2", while lines without the prefix, such as those of the test
        // framework, are passed over. If no line comes, the text at the end makes the caller's
        // comparison fail readably.
        while (console.ReadLine(line, 30s))
            if (line.rfind(kAnswer, 0) == 0)
                return line.substr(std::string(kAnswer).size());
        return "(no answer)";
    }

    bool StartConsole(kez::test::PeerProcess& console, const char* role)
    {
        // The link leads to the running program whatever the working directory is, and the filter
        // limits the child to the console test.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        return m_display.StartClient(console, {self, "--gtest_filter=ClipboardConsole.Console"},
                                     {std::string(kRoleVariable) + "=" + role,
                                      std::string(kNamingVariable) + "=" + root.Path().string(),
                                      "KEZ_TEST_ON_DISPLAY=1"});
    }

    // Both consoles get this path, so it has to exist until they have ended.
    kez::test::TestServerRoot root{"naming"};
};

TEST_F(ExploreClipboardTwoConsolesTest, RowsCopiedInOneConsolePasteInTheOther)
{
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
        {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
        << error.GetText();
    std::shared_ptr<kez::engine::IServerEngine> engine;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
    kez::engine::SessionId session = 0;
    kez::engine::SessionOpenRequest request;
    request.appName = "two consoles";
    ASSERT_TRUE(engine->OpenSession(request, session, error));
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
    CUUID from;
    CUUID to;
    ASSERT_TRUE(engine->AddContainer(session, CUUID(), "from", 1, from, error));
    ASSERT_TRUE(engine->AddContainer(session, CUUID(), "to", 1, to, error));
    // Two files, so that the number of copied rows and their order can both be checked.
    std::vector<kez::engine::NewFileRecord> files(2);
    files[0].name = "a.scn";
    files[1].name = "b.scn";
    for (auto& file : files) {
        file.type = 48;
        file.size = 10;
    }
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(session, from, files, uuids, error));
    // The parent closes its session and drops the engine before the consoles start and log in on
    // their own.
    engine->CloseSession(session, true);
    engine.reset();

    kez::test::PeerProcess copier;
    kez::test::PeerProcess paster;
    ASSERT_TRUE(StartConsole(copier, "copier"));
    ASSERT_TRUE(StartConsole(paster, "paster"));
    // Both consoles are awaited before the first order, so slow startup is not counted against the
    // copy or the paste.
    ASSERT_EQ(Answer(copier), "ready");
    ASSERT_EQ(Answer(paster), "ready");

    ASSERT_TRUE(copier.WriteLine("copy " + from.ToString()));
    // The paste may be ordered only after this answer; before it the rows might not be on the
    // clipboard yet.
    ASSERT_EQ(Answer(copier), "copied 2");
    ASSERT_TRUE(paster.WriteLine("paste " + to.ToString()));
    // The same server by its name, the duplicate worker, this console's folder, both rows.
    const std::string expected =
        "request " + std::to_string(static_cast<int>(kez::explore::EExploreOperation::eDuplicate)) + " Studio";
    // The request line must be the first answer. If the paste never reached Open, "pasted" would
    // be read here and the checks below would fail.
    const std::string answer = Answer(paster);
    EXPECT_EQ(answer.rfind(expected, 0), 0u) << answer;
    // One search covers the target server, the target folder and both names in order, since they
    // stand side by side in the answer.
    EXPECT_NE(answer.find(" here " + to.ToString() + " a.scn b.scn"), std::string::npos) << answer;
    EXPECT_EQ(Answer(paster), "pasted");

    // The copier is ended only after the paste, because under X the program that owns the
    // clipboard has to be running to hand over its data.
    EXPECT_TRUE(copier.WriteLine("quit"));
    EXPECT_TRUE(paster.WriteLine("quit"));
    // The exit code brings a failure inside a console, including one in its TearDown, into this
    // test.
    EXPECT_EQ(copier.Wait(), 0);
    EXPECT_EQ(paster.Wait(), 0);
}

} // namespace
