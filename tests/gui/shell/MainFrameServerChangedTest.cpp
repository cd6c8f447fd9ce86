#include "FakeStartupLogin.h"
#include "ShellTestConstants.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Beep.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/frame/ServerFailoverNotice.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/FailoverServices.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kez::shell;

using kez::test::shell::kLoginMask;
using kez::test::shell::kMainFrameStyle;

class CRecordingChat : public IChatLines
{
public:
    bool HasChatWindow() const override { return window; }
    void AddChatLine(const std::wstring& line) override { lines.push_back(line); }

    bool window = true;
    std::vector<std::wstring> lines;
};

// The explorer's windows as by default, with the tree's redirection marks recorded.
class CMarkRecordingExploreWindows : public IExploreWindows
{
public:
    explicit CMarkRecordingExploreWindows(IExploreWindows& views) : m_views(views) {}
    const CRuntimeClass* GetViewClass(EExploreView view) override { return m_views.GetViewClass(view); }
    CMFCToolBar* NewToolBar(UINT toolBarId) override { return m_views.NewToolBar(toolBarId); }
    bool MarkServerRedirection(CVExploreFrame*, CKezDbServer* server) override
    {
        marked.push_back(server);
        return true;
    }

    std::vector<CKezDbServer*> marked;

private:
    IExploreWindows& m_views;
};

class MainFrameServerChangedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsMainMenuRegistered());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        previousData = KezServerData::SetServersData(&serversData);
        previousChat = SetChatLines(&chat);
        fake.dialog = true;
        previousWindows = SetExploreWindows(nullptr);
        windows = std::make_unique<CMarkRecordingExploreWindows>(GetExploreWindows());
        SetExploreWindows(windows.get());
        kez::ui::SetBeepHook([this](UINT type) { beeps.push_back(type); });
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStyle));
        hFrame = frame->GetSafeHwnd();
        LogIn();
    }

    void LogIn()
    {
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::string password = kez::test::kAdminPassword;
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", namingService, kez::test::kPort))
            << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        id = CKezDbServers::Instance()->RegisterServer(connection.get());
        ASSERT_NE(id, 0);
        frame->AttachServer(&id, connection.get(), false);
        name = CKezDbServerBase::GetDisplayName(connection.get());
        KezDebug::GetRecordingErrorReportUi().Reset();
    }

    void TearDown() override
    {
        if (connection)
            CKezDbServers::Instance()->UnregisterServer(name);
        connection.reset();
        if (::IsWindow(hFrame))
            frame->DestroyWindow();
        kez::ui::SetBeepHook({});
        SetExploreWindows(previousWindows);
        SetChatLines(previousChat);
        KezServerData::SetServersData(previousData);
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    LRESULT Send(CKezDbServer* server, std::uint32_t kind, bool flag, LPARAM lParam = 0)
    {
        auto* record = new SServerChangedPara{server, kind, flag};
        return frame->SendMessage(CKezDbServers::g_msgServerChanged, reinterpret_cast<WPARAM>(record), lParam);
    }

    // The lines without their time stamp, which must lead each one.
    std::vector<std::wstring> LinesWithoutStamp() const
    {
        std::vector<std::wstring> texts;
        for (const std::wstring& line : chat.lines) {
            const std::size_t end = line.find(L"> ");
            EXPECT_TRUE(line.starts_with(L"<") && end != std::wstring::npos) << line;
            texts.push_back(end == std::wstring::npos ? line : line.substr(end + 2));
        }
        return texts;
    }

    // Of the handler's own checks (the detach checks for an application window, which tests
    // lack).
    std::vector<int> ReportKinds() const
    {
        std::vector<int> kinds;
        for (const auto& recorded : KezDebug::GetRecordingErrorReportUi().GetReports())
            if (recorded.report.locationText.find(L"MainFrameServerChanged") != std::wstring::npos)
                kinds.push_back(recorded.report.kind);
        return kinds;
    }

    kez::test::TestServerRoot root{"naming"};
    std::wstring namingService = L"localhost";
    CVQZServersData serversData;
    CVQZServersData* previousData = nullptr;
    kez::test::FakeStartupLogin fake;
    kez::test::ScopedStartupLogin installed{fake};
    kez::test::MessageBoxResponder boxes;
    CRecordingChat chat;
    IChatLines* previousChat = nullptr;
    IExploreWindows* previousWindows = nullptr;
    std::unique_ptr<CMarkRecordingExploreWindows> windows;
    std::vector<UINT> beeps;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
    std::unique_ptr<CKezDbServer> connection;
    unsigned short id = 0;
    std::wstring name;
};

struct SKindCase
{
    const char* what;
    std::uint32_t kind;
    bool flag;
    bool locked;
    bool chatWindow;
    // With S for the server's display name and R for its partner's.
    std::vector<std::wstring> lines;
    bool marked;
    bool disconnected;
};

std::wstring Expand(std::wstring text, const std::wstring& server, const std::wstring& partner)
{
    for (std::size_t at = text.find(L"{S}"); at != std::wstring::npos; at = text.find(L"{S}"))
        text.replace(at, 3, server);
    for (std::size_t at = text.find(L"{R}"); at != std::wstring::npos; at = text.find(L"{R}"))
        text.replace(at, 3, partner);
    return text;
}

TEST_F(MainFrameServerChangedTest, EachKindWritesItsLinesMarksOrDisconnectsAndAlerts)
{
    const std::wstring app = L"[Kez QZ Manager]: ";
    const SKindCase cases[] = {
        {"switched back",
         1,
         false,
         false,
         true,
         {app + L"'{S}' is alive again! Reconnected back from replication server '{R}'!"},
         true,
         false},
        {"switch noticed by the console", 0, false, false, false, {}, true, false},
        {"ignored", 3, false, false, true, {L"Server change request ignored."}, false, false},
        {"ignored while locked",
         3,
         false,
         true,
         true,
         {L"Server change request ignored. (Session is locked to server '{S}')"},
         false,
         false},
        {"failed to fail over",
         2,
         false,
         false,
         true,
         {app + L"'{S}' is down! But: Reconnection to replication server '{R}' failed!",
          app + L"Automatically disconnected from '{S}'!"},
         false,
         true},
        {"replication down",
         2,
         true,
         false,
         true,
         {app + L"Replication server '{S}' is down! Reconnection to main server '{R}' is not supported!",
          app + L"Automatically disconnected from '{S}'!"},
         false,
         true},
        {"failed without a chat window", 2, false, false, false, {}, false, true},
    };
    for (const SKindCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!connection)
            LogIn();
        chat.lines.clear();
        chat.window = c.chatWindow;
        windows->marked.clear();
        beeps.clear();
        frame->CloseDesktopAlert(kDesktopAlertServerMessage, true);
        connection->LockOnServer(c.locked);
        std::wstring partner;
        CKezDbServerBase::BuildServerDisplayName(L"", L"", partner, true);

        EXPECT_EQ(Send(connection.get(), c.kind, c.flag), 0);

        std::vector<std::wstring> expected;
        for (const std::wstring& line : c.lines)
            expected.push_back(Expand(line, name, partner));
        EXPECT_EQ(LinesWithoutStamp(), expected);
        EXPECT_EQ(windows->marked.size(), c.marked ? 1u : 0u);
        EXPECT_EQ(CKezDbServers::Instance()->GetServer(id) == nullptr, c.disconnected);
        EXPECT_NE(frame->GetDesktopAlerts().GetAlert(kDesktopAlertServerMessage), nullptr);
        EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
        EXPECT_TRUE(ReportKinds().empty());
        if (c.disconnected) {
            // The frame deleted the connection with the disconnect.
            static_cast<void>(connection.release());
        }
    }
}

TEST_F(MainFrameServerChangedTest, FaultyRecordsAreReportedAndStaleOnesDropped)
{
    // No record at all.
    EXPECT_EQ(frame->SendMessage(CKezDbServers::g_msgServerChanged, 0, 0), 0);
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eFailedAssertion, KezDebug::eOutOfMemory}));
    EXPECT_TRUE(beeps.empty());

    // A stray lParam is reported, and the record still handled.
    KezDebug::GetRecordingErrorReportUi().Reset();
    Send(connection.get(), 3, false, 1);
    EXPECT_EQ(ReportKinds(), std::vector<int>{KezDebug::eFailedAssertion});
    EXPECT_EQ(chat.lines.size(), 1u);

    // A connection that is no longer registered (logged off after the post) is not touched.
    KezDebug::GetRecordingErrorReportUi().Reset();
    chat.lines.clear();
    beeps.clear();
    CKezDbServer gone(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                      static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    Send(&gone, 2, false);
    Send(nullptr, 2, false);
    EXPECT_EQ(ReportKinds(), std::vector<int>{KezDebug::eFailedAssertion});
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_TRUE(beeps.empty());
    EXPECT_NE(CKezDbServers::Instance()->GetServer(id), nullptr);
}

// An administrator elsewhere disconnects the console's connection: its pool sessions end with
// it, and the console drops the server and tells the user, instead of failing much later.
class MainFrameConnectionLostTest : public MainFrameServerChangedTest
{
protected:
    void SetUp() override
    {
        MainFrameServerChangedTest::SetUp();
        CKezDbServers::SetMainWindow(hFrame);
    }
    void TearDown() override
    {
        CKezDbServers::SetMainWindow(nullptr);
        MainFrameServerChangedTest::TearDown();
    }
};

TEST_F(MainFrameConnectionLostTest, ADisconnectEndsThePoolSessionsAndTheUserHearsIt)
{
    const std::string password = kez::test::kAdminPassword;
    CKezDbServerBase pool(L"", L"", 0, CKezDbI::ePriorityHigh, L"pool", CKezDbI::eAccessReadWrite,
                          CKezDbI::eReceiveNone, L"NULL", 15000, true);
    ASSERT_TRUE(pool.OpenServerLike(*connection)) << pool.GetLastErrorStr();
    ASSERT_TRUE(pool.DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
    const kez::engine::SessionId main = connection->GetSessionID();
    const kez::engine::SessionId borrowed = pool.GetSessionID();

    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId admin = 0;
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->OpenSession({}, admin, error) &&
                engine->Login(admin, "Administrator", kez::test::kAdminPassword, user, error))
        << error.GetText();
    ASSERT_TRUE(engine->DisconnectSession(admin, main, error)) << error.GetText();

    std::vector<kez::engine::SessionRecord> sessions;
    ASSERT_TRUE(engine->ListSessions(admin, sessions, error)) << error.GetText();
    for (const kez::engine::SessionRecord& session : sessions)
        EXPECT_TRUE(session.id != main && session.id != borrowed) << session.id;
    EXPECT_FALSE(engine->IsSessionActive(borrowed));

    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Count() > 0; }, 20000));
    EXPECT_EQ(boxes.Last().text, L"The connection to server '" + name +
                                     L"' has been ended by the server!\nYou have been logged off from it; log in "
                                     L"again to go on working with it.");
    EXPECT_EQ(CKezDbServers::Instance()->GetServer(id), nullptr);
    EXPECT_FALSE(beeps.empty());
    // The frame deleted the connection with the server.
    static_cast<void>(connection.release());
    engine->CloseSession(admin, true);
}

// The server of the frame's connection served by two engine services of this process, each
// naming the other as the server's other serve, the first reached through the naming service:
// the library's failovers reach the chat through the server registry's window message.
class MainFrameFailoverTest : public MainFrameServerChangedTest
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(services.Start("FAILOVER.TEST", problem)) << problem;
        namingService = L"FAILOVER.TEST";
        MainFrameServerChangedTest::SetUp();
        CKezDbServers::SetMainWindow(hFrame);
    }
    void TearDown() override
    {
        CKezDbServers::SetMainWindow(nullptr);
        MainFrameServerChangedTest::TearDown();
        services.Stop();
    }

    // The chat's lines once count of them came, without their time stamps.
    std::vector<std::wstring> WaitForLines(std::size_t count)
    {
        static_cast<void>(QTest::qWaitFor([&] { return chat.lines.size() >= count; }, 20000));
        return LinesWithoutStamp();
    }

    kez::test::CFailoverServices services;
};

TEST_F(MainFrameFailoverTest, TheChatTellsOfTheMoveToTheOtherServeAndOfTheReturn)
{
    const std::wstring app = L"[Kez QZ Manager]: ";
    std::wstring partner;
    CKezDbServerBase::BuildServerDisplayName(L"Studio", L"127.0.0.1", partner, true);

    services.Stop(kez::test::CFailoverServices::eFirst);
    EXPECT_EQ(WaitForLines(1),
              std::vector<std::wstring>{app + L"'" + name + L"' is down! Reconnected to replication server '" +
                                        partner + L"'!"});
    EXPECT_EQ(windows->marked, std::vector<CKezDbServer*>{connection.get()});
    EXPECT_EQ(CKezDbServers::Instance()->GetServer(id), connection.get()) << "still attached";
    EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_TRUE(connection->IsValid()) << "logged in again";
    EXPECT_FALSE(connection->AddFolder(CUUID(), "after the move").IsNull()) << connection->GetLastErrorStr();

    std::string problem;
    ASSERT_TRUE(services.Restart(kez::test::CFailoverServices::eFirst, problem)) << problem;
    chat.lines.clear();
    services.Stop(kez::test::CFailoverServices::eSecond);
    EXPECT_EQ(WaitForLines(1), std::vector<std::wstring>{
                                   app + L"'" + name + L"' is alive again! Reconnected back from replication server '" +
                                   partner + L"'!"});
    EXPECT_FALSE(connection->IsRedirectedToDeployPartner());
    EXPECT_FALSE(connection->AddFolder(CUUID(), "after the return").IsNull()) << connection->GetLastErrorStr();
}

} // namespace
