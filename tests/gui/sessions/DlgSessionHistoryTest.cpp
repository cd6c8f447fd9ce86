#include "gui/sessions/DlgSessionHistory.h"
#include "base/abstractdata/RowSessionHistory.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/ProcessorFrequency.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/platform/ui/GdiDefs.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/TimeZoneFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kez::sessions::test {
namespace {

// The window with the save dialog replaced by a given answer.
class CTestSessionHistory : public CDlgSessionHistory
{
public:
    static CTestSessionHistory* Make()
    {
        auto* window = new CTestSessionHistory();
        return window->GetSafeHwnd() ? window : nullptr;
    }
    std::optional<std::wstring> chosen;

protected:
    CTestSessionHistory() : CDlgSessionHistory(nullptr) {}
    bool ChooseExportFile(std::wstring& path) override
    {
        if (!chosen)
            return false;
        path = *chosen;
        return true;
    }
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DlgSessionHistoryTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        frequency = CProcessorFrequency::GetFrequency();
        window = CTestSessionHistory::Make();
        ASSERT_NE(window, nullptr);
        folder = kez::test::TestEnvironment::MakeTempDir("history-export");
    }
    void TearDown() override
    {
        if (window)
            window->DestroyWindow();
        kez::win::SafeFile::SetFaultPlan(std::nullopt);
        TimeZoneFixture::TearDown();
    }

    // Three sessions: 7 with a finished, a forced and a held borrowing (newest first, as the
    // pools give them), 9 and 12 with one each.
    CDlgSessionHistory::Snapshot ThreeSessions() const
    {
        const std::int64_t half = frequency / 2;
        CDlgSessionHistory::Snapshot snapshot;
        snapshot[7] = {L"console",
                       {{L"held", 11, 3000, 0, 0},
                        {L"Explorer: lade \u00c4nderungen", 12, 2000, 2000 + half, 1},
                        {L"ActionLog: Disconnect sessions...", 11, 1000, 1000 + 2 * frequency, 0}}};
        snapshot[9] = {L"worker", {{L"properties", 13, 500, 500 + half, 0}}};
        snapshot[12] = {L"worker", {{L"search", 14, 4000, 4000 + half, 0}}};
        return snapshot;
    }

    const CRowSessionHistory* RowAt(std::size_t index) const
    {
        return dynamic_cast<const CRowSessionHistory*>(window->GetList().GetRowAt(index));
    }
    std::wstring Cell(std::size_t index, unsigned int columnId) const
    {
        const SVListCtrlColumn* column = window->GetList().GetColumn(static_cast<std::int32_t>(columnId));
        const CRowSessionHistory* row = RowAt(index);
        if (!column || !row)
            return L"<none>";
        std::wstring text;
        return column->m_ValueText.GetText(text, row->FindValue(columnId), row->HasColumn(columnId));
    }
    static std::optional<unsigned long> Color(const CRowSessionHistory& row, int kind)
    {
        CVListCtrlColor color;
        if (!row.GetColor(color, 0, kind, true))
            return std::nullopt;
        return color.GetColor();
    }
    std::wstring Title() const
    {
        std::wstring title;
        window->GetWindowText(title);
        return title;
    }

    std::int64_t frequency = 1;
    CTestSessionHistory* window = nullptr;
    std::filesystem::path folder;
    kez::test::MessageBoxResponder boxes;
};

TEST_F(DlgSessionHistoryTest, RowsAreSortedByTheirLockAndShowTheirDurations)
{
    // 2026-01-02 03:04:05 UTC.
    window->ShowHistory(ThreeSessions(), L"Studio@host", L"", CTimeVQZA(1767323045));
    ASSERT_EQ(window->GetList().GetRowCount(), 5u);
    EXPECT_EQ(window->GetInfoText(), L"Total number of entries: 5");
    std::vector<std::wstring> actions;
    for (std::size_t i = 0; i < 5; ++i)
        actions.push_back(Cell(i, CRowSessionHistory::eColAction));
    EXPECT_EQ(actions, (std::vector<std::wstring>{L"properties", L"ActionLog: Disconnect sessions...",
                                                  L"Explorer: lade \u00c4nderungen", L"held", L"search"}));
    // Two seconds, half a second, and one still held.
    EXPECT_EQ(Cell(1, CRowSessionHistory::eColDurationMs), L"2,000.00");
    EXPECT_EQ(Cell(1, CRowSessionHistory::eColDurationUs), L"2s, 0ms");
    EXPECT_EQ(Cell(2, CRowSessionHistory::eColDurationMs), L"500.00");
    EXPECT_EQ(Cell(3, CRowSessionHistory::eColDurationMs), L"0.00");
    EXPECT_EQ(Cell(3, CRowSessionHistory::eColDurationUs), L"Not finished yet");
    EXPECT_EQ(Cell(3, CRowSessionHistory::eColSessionName), L"console");
    EXPECT_EQ(Cell(0, CRowSessionHistory::eColSessionName), L"worker");
    EXPECT_EQ(Title(), L"Session history snapshot for server 'Studio@host' (all_sessions) - 20260102-030405");
    EXPECT_TRUE(window->IsWindowVisible());
}

TEST_F(DlgSessionHistoryTest, LaterSessionsAreShadedAndForcedBorrowingsColoured)
{
    window->ShowHistory(ThreeSessions(), L"Studio@host", L"", CTimeVQZA(1767323045));
    struct SCase
    {
        const wchar_t* action;
        std::optional<unsigned long> background;
        std::optional<unsigned long> text;
    };
    const SCase cases[] = {
        {L"held", std::nullopt, std::nullopt},
        {L"Explorer: lade \u00c4nderungen", std::nullopt, RGB(31, 110, 193)},
        {L"properties", RGB(255, 247, 247), std::nullopt},
        {L"search", RGB(255, 239, 239), std::nullopt},
    };
    for (const SCase& c : cases) {
        const CRowSessionHistory* found = nullptr;
        for (std::size_t i = 0; i < window->GetList().GetRowCount(); ++i)
            if (RowAt(i)->GetAction() && *RowAt(i)->GetAction() == c.action)
                found = RowAt(i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Color(*found, CVListCtrlColorInfo::kBackgroundColor), c.background);
        EXPECT_EQ(Color(*found, CVListCtrlColorInfo::kTextColor), c.text);
        EXPECT_EQ(found->GetColumn<bool>(CRowSessionHistory::eColForced), c.text.has_value());
    }
}

TEST_F(DlgSessionHistoryTest, ASingleSessionsTitleNamesItsApplication)
{
    CDlgSessionHistory::Snapshot snapshot = ThreeSessions();
    snapshot.erase(9);
    snapshot.erase(12);
    window->ShowHistory(snapshot, L"Studio@host", L"kez console", CTimeVQZA(1767323045));
    EXPECT_EQ(Title(), L"Session history snapshot for server 'Studio@host' (session 'kez console') - 20260102-030405");
    EXPECT_EQ(window->GetInfoText(), L"Total number of entries: 3");
}

TEST_F(DlgSessionHistoryTest, TheExportWritesEveryRowAsUtf8)
{
    window->ShowHistory(ThreeSessions(), L"Studio@host", L"", CTimeVQZA(1767323045));
    // Only some rows selected: the export still takes all.
    window->GetList().SelectRowAt(1, true, false);
    const std::filesystem::path target = folder / "history.xls";
    window->chosen = target.wstring();
    window->OnPbSaveAs();
    EXPECT_EQ(boxes.Count(), 0u);
    const std::vector<std::string> lines = Lines(ReadFile(target));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "Session ID\tSession name\tLocked\tReleased\tDuration (ms)\tDuration\tAction\tThreadId\tForced\t");
    EXPECT_EQ(lines[1].rfind("9\tworker\t500\t", 0), 0u) << lines[1];
    EXPECT_NE(lines[3].find("\tExplorer: lade \xc3\x84nderungen\t12\t"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("\tNot finished yet\theld\t"), std::string::npos) << lines[4];
}

TEST_F(DlgSessionHistoryTest, AFailedExportLeavesTheFileAndSaysSo)
{
    window->ShowHistory(ThreeSessions(), L"Studio@host", L"", CTimeVQZA(1767323045));
    const std::filesystem::path target = folder / "kept.xls";
    {
        std::ofstream(target) << "earlier export\n";
    }
    struct SCase
    {
        const char* name;
        std::filesystem::path path;
        std::optional<kez::win::SafeFile::FaultPlan> faults;
    };
    const SCase cases[] = {
        {"disk full part-way", target, kez::win::SafeFile::FaultPlan{60, false, ENOSPC}},
        {"rename refused", target, kez::win::SafeFile::FaultPlan{std::nullopt, true, EACCES}},
        {"no such folder", folder / "missing" / "history.xls", std::nullopt},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        kez::win::SafeFile::SetFaultPlan(c.faults);
        const std::size_t before = boxes.Count();
        window->chosen = c.path.wstring();
        window->OnPbSaveAs();
        kez::win::SafeFile::SetFaultPlan(std::nullopt);
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_NE(boxes.Last().text.find(L"could not be written"), std::wstring::npos);
        EXPECT_EQ(ReadFile(target), "earlier export\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    }
    // No leftovers beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // Cancelling the save dialog writes nothing and says nothing.
    window->chosen.reset();
    const std::size_t before = boxes.Count();
    window->OnPbSaveAs();
    EXPECT_EQ(boxes.Count(), before);
}

// The history as the pools recorded it for a logged-in server.
class SessionHistoryOpeningTest : public kez::actionlog::test::ServerWorkerFixture
{
protected:
    void TearDown() override
    {
        for (CDlgSessionHistory* window : windows)
            window->DestroyWindow();
        ServerWorkerFixture::TearDown();
    }

    // Borrows a session of the pool for the module and gives it back; its session id.
    int Borrow(CVExecuteSessions* pool, const std::wstring& module)
    {
        std::uint32_t result = 0;
        CVDBConstants::DBERROR error;
        CKezDbServerBase* session = pool->Acquire(module, serverId, false, connection.get(), nullptr, &result, &error,
                                                  true, CVExecuteSessions::kNoTryLimit);
        EXPECT_NE(session, nullptr) << result;
        if (!session)
            return 0;
        const int id = session->GetSessionID();
        EXPECT_TRUE(pool->Release(&session));
        return id;
    }
    CDlgSessionHistory* Open(int sessionId, const std::wstring& application, std::uint16_t server = 0)
    {
        CDlgSessionHistory* window =
            CDlgSessionHistory::OpenForSession(nullptr, server ? server : serverId, sessionId, application);
        if (window)
            windows.push_back(window);
        return window;
    }
    static std::set<long> SessionIds(CDlgSessionHistory& window)
    {
        std::set<long> ids;
        for (std::size_t i = 0; i < window.GetList().GetRowCount(); ++i)
            if (const auto* row = dynamic_cast<const CRowSessionHistory*>(window.GetList().GetRowAt(i)))
                ids.insert(row->GetSessionId());
        return ids;
    }

    std::vector<CDlgSessionHistory*> windows;
};

TEST_F(SessionHistoryOpeningTest, TheSessionsOwnHistoryOrElseAllSessionsOfTheServer)
{
    const int executed = Borrow(KezServers::GetExecuteSessions(), L"list loader");
    const int worked = Borrow(KezServers::GetWorkSessions(), L"ActionLog: test");
    ASSERT_NE(executed, 0);
    ASSERT_NE(worked, 0);
    ASSERT_NE(executed, worked);
    const std::wstring server = CKezDbServerBase::GetDisplayName(connection.get());

    struct SCase
    {
        const char* name;
        int sessionId;
        std::set<long> sessions;
        std::wstring sessionName;
    };
    const SCase cases[] = {
        {"from the execute pool", executed, {executed}, L"my console"},
        {"from the work pool", worked, {worked}, L"my console"},
        {"unknown session", 999999, {executed, worked}, L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSessionHistory* window = Open(c.sessionId, L"my console");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(SessionIds(*window), c.sessions);
        EXPECT_EQ(window->GetServerName(), server);
        EXPECT_EQ(window->GetSessionName(), c.sessionName);
        std::wstring title;
        window->GetWindowText(title);
        EXPECT_NE(title.find(c.sessionName.empty() ? L"(all_sessions) - " : L"(session 'my console') - "),
                  std::wstring::npos)
            << kez::utils::WideToUtf8(title);
    }
    // Each opening is a window of its own.
    EXPECT_EQ(windows.size(), 3u);
}

TEST_F(SessionHistoryOpeningTest, AServerWithoutPooledSessionsOpensNothing)
{
    EXPECT_EQ(Open(1, L"x", 200), nullptr);
    EXPECT_TRUE(windows.empty());
}

} // namespace
} // namespace kez::sessions::test
