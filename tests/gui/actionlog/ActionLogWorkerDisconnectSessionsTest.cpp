#include "gui/actionlog/ActionLogWorkerDisconnectSessions.h"
#include "base/abstractdata/RowKezDbSession.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

class DisconnectSessionsWorkerTest : public ServerWorkerFixture
{
protected:
    static constexpr int kListId = 2771;

    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerDisconnectSessions"};
        ASSERT_TRUE(
            owner.CreateEx(0, nullptr, L"sessions", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        ASSERT_TRUE(sessions.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 500, 300},
                                    &owner, kListId));
        sessions.SetColumns(
            {{CRowKezDbSession::eColSessionId,
              SVListCtrlColumn::Plain(CRowKezDbSession::eColSessionId, L"Session ID", 60, SVListCtrlColumn::kAlignRight,
                                      false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser())}});
        sessions.DisplayAllColumns();
    }
    void TearDown() override
    {
        sessions.DeleteAllRows();
        ServerWorkerFixture::TearDown();
    }

    // A session row of the online list; selected when asked.
    void AddSession(long id, const std::wstring& application, bool selected)
    {
        const std::wstring user = L"Administrator";
        const CTimeVQZA login{0};
        const long files = 0;
        ASSERT_TRUE(sessions.AddRow(new CRowKezDbSession(id, 1, application, L"127.0.0.1", &login, &user, nullptr,
                                                         nullptr, &files, &files, nullptr, nullptr, nullptr, nullptr)));
        if (selected)
            sessions.SetItemState(static_cast<int>(sessions.GetRowCount() - 1), LVIS_SELECTED, LVIS_SELECTED);
    }

    CDlgActionLog* Open(int startIndex, std::uint16_t server = 0)
    {
        CWnd* window = CActionLogWorkerDisconnectSessions::OpenActionLog(server ? server : serverId, &sessions,
                                                                         startIndex, nullptr, true);
        return dynamic_cast<CDlgActionLog*>(window);
    }

    static std::vector<long> EntryIds(const CDlgActionLog& window)
    {
        std::vector<long> ids;
        for (std::size_t i = 0; i < window.GetEntryCount(); ++i) {
            const auto* row = dynamic_cast<const CRowKezDbSession*>(window.GetEntryAt(i)->GetItem());
            ids.push_back(row ? row->GetSessionId() : -1);
        }
        return ids;
    }

    bool IsOnline(int id)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::SessionRecord> records;
        EXPECT_TRUE(engine->ListSessions(admin, records, error)) << error.GetText();
        return std::any_of(records.begin(), records.end(), [&](const auto& record) { return record.id == id; });
    }

    CWnd owner;
    CVListCtrl sessions;
};

TEST_F(DisconnectSessionsWorkerTest, TheWindowShowsTheSessionColumnsAndTakesNoFurtherItems)
{
    AddSession(4711, L"console", true);
    CDlgActionLog* window = Open(-1);
    ASSERT_NE(window, nullptr);
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title,
              L"Disconnect sessions... (on server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"')");
    EXPECT_EQ(window->GetParams().m_strActionButtonText, L"&Disconnect");
    EXPECT_EQ(window->GetParams().m_uiIconId, 339u);
    EXPECT_TRUE(window->GetParams().m_bActionIsDefault);

    CActionLogWorkerBase* worker = window->GetWorker();
    ASSERT_NE(worker, nullptr);
    const ColumnTable expected = {
        {1, L"Session ID", 74},
        {6, L"User", 70},
        {4, L"Host IP address", 80},
        {15, L"Host name", 100},
        {3, L"Application", 120},
        {9, L"No. of open files", 95},
        {10, L"No. of locked files", 95},
        {5, L"Login time", 150},
        {12, L"Priority", 75},
        {13, L"Session rights", 100},
        {14, L"Notifications", 100},
        {16, L"Host name (with domain)", 160},
    };
    EXPECT_EQ(ColumnsOf(*worker), expected);
    // A fresh window shows the user, the host and the application beside its own columns.
    for (const auto& [id, name, width] : expected) {
        const bool shown = id == 6 || id == 4 || id == 15 || id == 3;
        EXPECT_EQ(window->GetList().IsColumnDisplayed(id), shown) << id;
        EXPECT_EQ(window->GetList().GetColumn(id)->m_bRemovable, !(id == 6 || id == 4 || id == 3)) << id;
    }
    EXPECT_EQ(CellText(*window, 0, CRowKezDbSession::eColSessionId), L"4711");
    EXPECT_EQ(CellText(*window, 0, CRowKezDbSession::eColApplication), L"console");

    // Neither drops nor pastes add anything.
    EXPECT_FALSE(worker->CanAddItems());
    EXPECT_FALSE(worker->CanPaste(false, nullptr));
    EXPECT_EQ(worker->OnDrop(window, nullptr, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint()), DROPEFFECT_NONE);
    EXPECT_FALSE(worker->HasToBePrepared({window->GetEntryAt(0)}));
    EXPECT_EQ(window->GetEntryCount(), 1u);
}

TEST_F(DisconnectSessionsWorkerTest, TheSelectionFromTheStartIndexBecomesTheEntries)
{
    struct SCase
    {
        const char* name;
        int startIndex;
        std::vector<long> entries;
    };
    const SCase cases[] = {
        {"first selected", -1, {11, 13, 14}},
        {"second selected", 2, {13, 14}},
        // The row at the start index is taken whether selected or not.
        {"unselected start", 1, {12, 13, 14}},
    };
    AddSession(11, L"a", true);
    AddSession(12, L"b", false);
    AddSession(13, L"c", true);
    AddSession(14, L"d", true);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgActionLog* window = Open(c.startIndex);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(EntryIds(*window), c.entries);
        // The entries are copies: the list keeps its rows.
        EXPECT_EQ(sessions.GetRowCount(), 4u);
        window->DestroyWindow();
    }
}

TEST_F(DisconnectSessionsWorkerTest, WithoutASelectionOrPastTheListNothingOpens)
{
    AddSession(11, L"a", false);
    EXPECT_EQ(Open(-1), nullptr);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    EXPECT_EQ(Open(1), nullptr);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(CActionLogWorkerDisconnectSessions::OpenActionLog(serverId, nullptr, -1, nullptr, true), nullptr);
    std::vector<CDlgActionLog*> windows;
    EXPECT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerDisconnectSessions", windows), 0u);
}

TEST_F(DisconnectSessionsWorkerTest, OnlySessionRowsArePrepared)
{
    AddSession(11, L"a", true);
    CDlgActionLog* window = Open(-1);
    ASSERT_NE(window, nullptr);
    auto file = Row(AddFile("not-a-session.scn"), L"not-a-session.scn");
    CRowKezDbSession session(12, 1, L"b", L"127.0.0.1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_EQ(window->GetWorker()->PrepareAddToActionLog({&session, file.get()}), CActionLogWorkerBase::eNotPrepared);
    EXPECT_EQ(EntryIds(*window), std::vector<long>{11});
    // A reused window takes the sessions of a later opening as further entries.
    sessions.DeleteAllRows();
    AddSession(12, L"b", true);
    EXPECT_EQ(Open(-1), window);
    EXPECT_EQ(EntryIds(*window), (std::vector<long>{11, 12}));
}

// Other sessions end, whichever process holds them; a session that is gone already fails with
// the server's error, and the run goes on.
TEST_F(DisconnectSessionsWorkerTest, OtherSessionsAreDisconnectedAndAGoneOneFails)
{
    ASSERT_TRUE(AddJane());
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    ASSERT_NE(root, nullptr);
    kez::test::PeerProcess peer;
    ASSERT_TRUE(peer.Start({KEZ_DB_PEER, "--root", root, "--server", "Studio", "--app", "peer", "--heartbeat", "50",
                            "--expiry", "30000"}));
    std::string line;
    ASSERT_TRUE(peer.WriteLine(kez::test::kAdminPassword));
    ASSERT_TRUE(peer.ReadLine(line, std::chrono::seconds(10)));
    std::istringstream words(line);
    std::string ready;
    int peerSession = 0;
    words >> ready >> peerSession;
    ASSERT_EQ(ready, "ready") << line;
    ASSERT_TRUE(IsOnline(peerSession));

    constexpr int kGone = 999999;
    AddSession(jane, L"worker test", true);
    AddSession(kGone, L"gone", true);
    AddSession(peerSession, L"peer", true);
    CDlgActionLog* window = Open(-1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));

    EXPECT_EQ(Info(*window, 0), L"Disconnected successfully!");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_FALSE(IsOnline(jane));
    EXPECT_EQ(Info(*window, 1), L"Failed to disconnect!");
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eFailed);
    const std::wstring error = ErrorCode(*window, 1);
    EXPECT_NE(error.find(L"999999"), std::wstring::npos) << error;
    // The server's text alone: its codes are all zero.
    EXPECT_EQ(error.find(L"Error code"), std::wstring::npos) << error;
    EXPECT_EQ(Info(*window, 2), L"Disconnected successfully!");
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_FALSE(IsOnline(peerSession));
    // The other process learns it at its next heartbeat: its calls fail from then on.
    EXPECT_TRUE(kez::test::WaitUntil([&] {
        std::string answer;
        return peer.WriteLine("online") && peer.ReadLine(answer, std::chrono::seconds(10)) &&
               answer.rfind("error", 0) == 0;
    }));
    jane = 0;
}

TEST_F(DisconnectSessionsWorkerTest, APlainUsersDisconnectIsRefusedByTheServer)
{
    CVDBConstants::DBERROR error;
    int bobId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "bob", "Bob", 0, 2, {}, true}, "Bob-Passw0rd!", bobId, error))
        << error.GetText();
    ASSERT_TRUE(AddJane());
    // The console logged in as bob on a second connection.
    auto bob =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    ASSERT_TRUE(bob->OpenServerAny(L"Studio", L"localhost", kez::test::kPort)) << bob->GetLastErrorStr();
    ASSERT_TRUE(bob->DoLogin(L"bob", L"Bob-Passw0rd!"));
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    frame.attached.clear();
    ASSERT_TRUE(app->AddToAvailableServers(bob.get(), false));
    ASSERT_FALSE(frame.attached.empty());
    const std::uint16_t bobServer = frame.attached.front();

    AddSession(jane, L"worker test", true);
    CDlgActionLog* window = Open(-1, bobServer);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Failed to disconnect!");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    const std::wstring text = ErrorCode(*window, 0);
    // The server's own refusal, in its short form.
    EXPECT_EQ(text.rfind(L"access denied", 0), 0u) << kez::utils::WideToUtf8(text);
    EXPECT_EQ(text.find(L"Error code"), std::wstring::npos) << kez::utils::WideToUtf8(text);
    EXPECT_TRUE(IsOnline(jane));

    window->DestroyWindow();
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(bob.get()));
    bob.reset();
}

// The worker refuses no session, the console's own included: the server's answer decides.
TEST_F(DisconnectSessionsWorkerTest, TheConsolesOwnSessionIsHandedToTheServer)
{
    const int own = connection->GetSessionID();
    ASSERT_TRUE(IsOnline(own));
    AddSession(own, L"console", true);
    CDlgActionLog* window = Open(-1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Disconnected successfully!");
    EXPECT_FALSE(IsOnline(own));
}

} // namespace
} // namespace kez::actionlog::test
