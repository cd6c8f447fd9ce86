/*
 * Checks the import wizard's work page in two settings. First the page sits in a bare property
 * sheet and the tests play the importer: they call its status, progress, log and done handlers and
 * read back rows, bars, labels and message boxes, on a clock they move. Then the page runs inside
 * the application's wizard, where a connection check has to fill the sheet's table lists before
 * the page can show them, and one test runs a real import and counts the rows that reached the
 * server. Page state builds up from call to call, so the order of calls matters.
 */
#include "gui/import/TavikImportPgWork.h"

#include "TavikWizardFixture.h"

#include "base/import2x/ImportRows.h"
#include "gui/import/RowTables.h"
#include "gui/platform/ui/PropertySheet.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using TalmoQZImporterWrapper::IImporter;
using TalmoQZImporterWrapper::TableList;

constexpr std::int64_t kStart = 1700000000;

// The page in a sheet of its own, on a clock the test moves.
class TavikWorkPageTest : public ::testing::Test
{
protected:
    // The clock is set on the class, not on m_page, so it outlives a test unless TearDown takes it
    // out. The lambda reads m_now on each call; changing the member is enough to move time,
    // without waiting.
    void SetUp() override
    {
        CTavikImportPgWork::SetClock([this] { return m_now; });
    }
    // The window goes while the sheet and the page still exist as members. The clock function
    // holds this fixture's address, so it has to be withdrawn before the fixture dies, or a later
    // page would read a dead m_now.
    void TearDown() override
    {
        if (m_sheet.GetSafeHwnd())
            m_sheet.DestroyWindow();
        CTavikImportPgWork::SetClock(nullptr);
    }
    // Not part of SetUp, because some tests feed the page before it has a window, or never give it
    // one.
    void Open()
    {
        m_sheet.AddPage(&m_page);
        ASSERT_TRUE(m_sheet.Create());
        ASSERT_NE(m_page.GetSafeHwnd(), nullptr);
    }
    void OpenWithTables()
    {
        Open();
        m_page.SetTables({{L"kinds", 3}, {L"elements", 5}, {L"links", 2}}, {{L"tvk_Kinds", 7}, {L"tvk_Links", 1}});
    }
    static const CRowTables* Row(const CVListCtrl& list, const std::wstring& name)
    {
        for (const CRowForVListCtrl* row : list.GetRows())
            if (const auto* table = dynamic_cast<const CRowTables*>(row); table && table->GetName() == name)
                return table;
        return nullptr;
    }
    std::uint16_t State(const std::wstring& name) const
    {
        const CRowTables* row = Row(m_page.GetSourceList(), name);
        if (!row)
            row = Row(m_page.GetCleanupList(), name);
        return row ? row->GetState() : 0xFFFF;
    }
    // As the cases use them, kind 0 is a cleaning step, 2 a copying step, 4 a rollback step and -1
    // the closing one. The text names the table and has to fit a row's name for that row to move.
    void Progress(int kind, const std::wstring& text, std::int64_t maximum, std::int64_t current)
    {
        IImporter::SProgressData data;
        data.strText = text;
        data.iMaximum = maximum;
        data.iCurrent = current;
        m_page.OnProgress(kind, data);
    }

    std::int64_t m_now = kStart;
    CPropertySheet m_sheet{L"Import Tavik data"};
    CTavikImportPgWork m_page;
};

TEST_F(TavikWorkPageTest, LogRowsBeforeTheWindowWaitAndKeepTheirNumbers)
{
    m_page.AddLogRow(L"Connecting", TalmoQZImporterWrapper::eLogInfo);
    m_page.AddLogRow(L"No source connection", TalmoQZImporterWrapper::eLogError);
    m_page.AddLogRow(L"Skipped row 7 of kinds: bad name", TalmoQZImporterWrapper::eLogUserWarning);
    // Without a window the rows wait in a queue. The warning list is filled at once, and of the
    // three levels used so far just eLogUserWarning goes into it.
    EXPECT_EQ(m_page.GetPendingLogCount(), 3u);
    ASSERT_EQ(m_page.GetWarnings().size(), 1u);
    Open();
    EXPECT_EQ(m_page.GetPendingLogCount(), 0u);
    // This row gets index 3, after the three that waited, so the numbering runs on across the
    // creation of the window.
    m_page.AddLogRow(L"after", TalmoQZImporterWrapper::eLogDebug);
    const auto& rows = m_page.GetLogList().GetRows();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::wstring> texts = {L"Connecting", L"No source connection",
                                             L"Skipped row 7 of kinds: bad name", L"after"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto* row = dynamic_cast<const CRowImportLog*>(rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetIndex(), i);
        EXPECT_EQ(row->GetColumn<std::wstring>(CRowImportLog::eColTavikText), texts[i]);
    }
}

// Progress naming a new table closes the row before it: when tvk_Links starts, tvk_Kinds turns
// from in progress to done. The last row of a phase has no successor, so the next status closes
// it. On rollback the touched source rows, done or in progress, wait for their turn, while the
// untouched links stays at none and the cleanup rows go back to it.
TEST_F(TavikWorkPageTest, StatusesMoveRowStatesAndRollbackTurnsThemBack)
{
    OpenWithTables();
    struct Step
    {
        const char* what;
        bool status;
        int value; // status, or progress kind
        std::wstring text;
        std::vector<std::pair<std::wstring, std::uint16_t>> states;
    };
    using S = CRowTables;
    // The steps build on one another and cannot be reordered. Tables are rolled back in reverse
    // order of copying, elements before kinds. The cancel status marks the row still in progress
    // as failed, while the one already rolled back keeps its state.
    const std::vector<Step> steps = {
        {"cleaning", true, 0, L"", {{L"tvk_Kinds", S::eStateNone}}},
        {"clean kinds", false, 0, L"tvk_Kinds", {{L"tvk_Kinds", S::eStateInProgress}}},
        {"clean links", false, 0, L"tvk_Links", {{L"tvk_Kinds", S::eStateDone}, {L"tvk_Links", S::eStateInProgress}}},
        {"cleaned", true, 1, L"", {{L"tvk_Links", S::eStateDone}}},
        {"copying", true, 6, L"", {}},
        {"copy kinds", false, 2, L"kinds", {{L"kinds", S::eStateInProgress}}},
        {"copy elements", false, 2, L"elements", {{L"kinds", S::eStateDone}, {L"elements", S::eStateInProgress}}},
        {"rollback",
         true,
         8,
         L"",
         {{L"elements", S::eStateWaitingForRollback},
          {L"kinds", S::eStateWaitingForRollback},
          {L"links", S::eStateNone},
          {L"tvk_Kinds", S::eStateNone},
          {L"tvk_Links", S::eStateNone}}},
        {"roll back elements", false, 4, L"elements", {{L"elements", S::eStateInProgress}}},
        {"roll back kinds", false, 4, L"kinds", {{L"elements", S::eStateRolledBack}, {L"kinds", S::eStateInProgress}}},
        {"canceled", true, 9, L"", {{L"kinds", S::eStateFailed}, {L"elements", S::eStateRolledBack}}},
    };
    for (const Step& step : steps) {
        if (step.status)
            m_page.OnStatus(step.value);
        else
            Progress(step.value, step.text, 10, 1);
        for (const auto& [name, state] : step.states)
            EXPECT_EQ(State(name), state) << step.what << ": " << std::string(name.begin(), name.end());
    }
    EXPECT_TRUE(m_page.IsRollback());
    EXPECT_EQ(m_page.GetBarColor(), CTavikImportPgWork::kRollbackBarColor);
    EXPECT_EQ(m_page.GetStepPrefix(), L"Canceled");
    m_page.OnStatus(11);
    EXPECT_TRUE(m_page.IsFailed());
}

TEST_F(TavikWorkPageTest, StatusTableGivesPrefixOrText)
{
    struct Case
    {
        int status;
        std::wstring prefix;
    };
    // One page takes the numbers in turn, so the empty prefix for 21 shows that the text of 20 is
    // replaced rather than kept. Prefixes that end in a blank are completed by a quoted table
    // name, as in Copy table 'unknown_table'.
    const std::vector<Case> cases = {
        {0, L"Cleaning table "}, {1, L"tables cleaned."}, {6, L"Copy table "}, {8, L"Rollback "},
        {9, L"Canceled"},        {20, L"check aborted."}, {21, L""},           {-1, L""}};
    for (const Case& c : cases) {
        m_page.OnStatus(c.status);
        EXPECT_EQ(m_page.GetStepPrefix(), c.prefix) << c.status;
    }
}

TEST_F(TavikWorkPageTest, ProgressNamingNoRowChangesOnlyBarsAndLabel)
{
    OpenWithTables();
    m_page.OnTotalCount(10);
    m_page.OnStatus(6);
    // No row has this name, so states and processed counts must stay, yet the step still counts: 1
    // of 4 gives 25% on the step bar and 1 of the announced 10 gives 10% on the total bar.
    Progress(2, L"unknown_table", 4, 1);
    for (const std::wstring name : {L"kinds", L"elements", L"links", L"tvk_Kinds", L"tvk_Links"}) {
        EXPECT_EQ(State(name), CRowTables::eStateNone);
        const CRowTables* row = Row(m_page.GetSourceList(), name);
        if (!row)
            row = Row(m_page.GetCleanupList(), name);
        EXPECT_EQ(row->GetProcessed(), 0);
    }
    EXPECT_EQ(m_page.GetStepLabel(), L"Copy table 'unknown_table'");
    EXPECT_EQ(m_page.GetStepBar().GetPos(), 1);
    EXPECT_EQ(m_page.GetStepBar().GetShownText(), L"25%  (1/4)");
    EXPECT_EQ(m_page.GetTotalBar().GetPos(), 1);
    EXPECT_EQ(m_page.GetTotalBar().GetShownText(), L"10%  (1/10)");
}

TEST_F(TavikWorkPageTest, DisplayIsThrottledButShowsFirstTableEndAndFinal)
{
    OpenWithTables();
    m_page.OnTotalCount(100);
    m_page.OnStatus(6);
    struct Case
    {
        const char* what;
        int kind;
        std::int64_t current;
        std::int64_t maximum;
        std::int64_t advance;
        int stepPos; // the step bar afterwards
    };
    // The bar refreshes when more than one second has passed since the last refresh. Shown at
    // second 0, it still holds position 1 at second 1, although current is 3, and jumps to 4 at
    // second 2. Reaching the maximum (5 of 5) or the closing kind -1 gets through at once, while
    // step 1 of the next table is held and leaves 5 on the bar.
    const std::vector<Case> cases = {
        {"first step", 2, 1, 5, 0, 1},      {"held", 2, 2, 5, 0, 1},   {"held again", 2, 3, 5, 1, 1},
        {"a second later", 2, 4, 5, 1, 4},  {"held", 2, 4, 5, 0, 4},   {"table end", 2, 5, 5, 0, 5},
        {"next table held", 2, 1, 9, 0, 5}, {"final", -1, 9, 9, 0, 9},
    };
    for (const Case& c : cases) {
        m_now += c.advance;
        Progress(c.kind, L"kinds", c.maximum, c.current);
        EXPECT_EQ(m_page.GetStepBar().GetPos(), c.stepPos) << c.what;
    }
    // The row follows held calls too: the value 1 comes from the next table's step, which the bar
    // did not show. The closing call with 9 does not touch it.
    EXPECT_EQ(Row(m_page.GetSourceList(), L"kinds")->GetProcessed(), 1);
}

TEST_F(TavikWorkPageTest, EstimateOnlyAfterTwentySteps)
{
    OpenWithTables();
    m_page.OnTotalCount(40);
    m_page.OnStatus(6);
    const std::wstring none = L"Started: N/A     Finished at: N/A";
    Progress(2, L"elements", 40, 1);
    // The first step sets the start time, but the label keeps N/A for both parts until there are
    // enough steps for an estimate.
    EXPECT_EQ(m_page.GetStartTime(), kStart);
    for (int step = 2; step <= 20; ++step) {
        m_now += 1;
        Progress(2, L"elements", 40, step);
        EXPECT_EQ(m_page.GetTimeLabel(), none) << step;
    }
    m_now += 1;
    Progress(2, L"elements", 40, 21);
    EXPECT_NE(m_page.GetTimeLabel(), none);
    EXPECT_NE(m_page.GetTimeLabel().find(L"Finished at: ~"), std::wstring::npos);
    // 21 steps in 20 s: the 40 finish after 38 s, 18 s from now.
    EXPECT_NE(m_page.GetTimeLabel().find(L"(in 18s)"), std::wstring::npos)
        << std::string(m_page.GetTimeLabel().begin(), m_page.GetTimeLabel().end());
}

TEST_F(TavikWorkPageTest, WarningsListAtMostTenWhenMoreThanEleven)
{
    struct Case
    {
        std::size_t count;
        std::size_t listed;
        std::wstring tail;
    };
    // Eleven warnings are still listed in full. With twelve the box lists ten and gives the rest
    // as a number, 12 - 10 = 2.
    const std::vector<Case> cases = {
        {1, 1, L"1 warning occurred during import:\n\n "},
        {11, 11, L"11 warnings occurred during import:\n\n "},
        {12, 10, L"... and 2 more - see log for details.\n"},
    };
    for (const Case& c : cases) {
        kez::test::MessageBoxResponder boxes(IDOK);
        CTavikImportPgWork page;
        for (std::size_t i = 0; i < c.count; ++i)
            page.AddLogRow(L"w" + std::to_wstring(i), TalmoQZImporterWrapper::eLogUserWarning);
        // A neighbouring level that is no user warning: it must change neither the count in the
        // heading nor the list.
        page.AddLogRow(L"not a warning", TalmoQZImporterWrapper::eLogWarning);
        page.OnImportDone();
        ASSERT_EQ(boxes.Count(), 1u) << c.count;
        const std::wstring text = boxes.Last().text;
        std::size_t listed = 0;
        for (std::size_t pos = text.find(L"* "); pos != std::wstring::npos; pos = text.find(L"* ", pos + 1))
            ++listed;
        EXPECT_EQ(listed, c.listed) << c.count;
        EXPECT_NE(text.find(c.tail), std::wstring::npos) << c.count;
        EXPECT_EQ(text.find(L"not a warning"), std::wstring::npos);
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
}

TEST_F(TavikWorkPageTest, TargetInfoReplacesUnprocessedCountsOfTheFirstDifferingPair)
{
    OpenWithTables();
    m_page.OnStatus(0);
    // Gives the tvk_Links row a processed count, which shields it from the 50 sent below.
    Progress(0, L"tvk_Links", 1, 1);
    // For tvk_Kinds, which shows 7 entries, TVK_KINDS fails on case, 7 is no change, and
    // 0x100000004 is the first value that differs. It is taken, cut to its low 32 bits, which
    // gives 4; the later 5 is ignored.
    m_page.OnTargetInfo(
        {{L"TVK_KINDS", 99}, {L"tvk_Kinds", 7}, {L"tvk_Kinds", 0x100000004LL}, {L"tvk_Kinds", 5}, {L"tvk_Links", 50}});
    EXPECT_EQ(Row(m_page.GetCleanupList(), L"tvk_Kinds")->GetEntries(), 4u);
    // Processed rows keep their entries.
    EXPECT_EQ(Row(m_page.GetCleanupList(), L"tvk_Links")->GetEntries(), 1u);
}

TEST_F(TavikWorkPageTest, FailedImportEndsWithTheRollbackMessage)
{
    kez::test::MessageBoxResponder boxes(IDOK);
    OpenWithTables();
    // The rollback status, with no table named, is enough for OnImportDone to report failure. No
    // step maximum was set, so the bar also shows that 0 of 0 is written as 0%.
    m_page.OnStatus(8);
    m_page.OnImportDone();
    EXPECT_TRUE(m_page.IsFailed());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Import failed\nOperation rolled back!");
    EXPECT_EQ(m_page.GetStepBar().GetShownText(), L"0%  (0/0)");
}

} // namespace

// The page in the application's wizard over the Studio server.
namespace kez::import::test {
namespace {

using TalmoQZImporterWrapper::IImporter;
using TavikWorkWizardTest = TavikWizardTest;
using TableRows = std::vector<std::pair<std::wstring, std::uint32_t>>;

TableRows Rows(const CVListCtrl& list)
{
    TableRows rows;
    for (const CRowForVListCtrl* row : list.GetRows())
        if (const auto* table = dynamic_cast<const CRowTables*>(row))
            rows.emplace_back(table->GetName(), table->GetEntries());
    return rows;
}

TableRows Pairs(const TalmoQZImporterWrapper::TableList& tables)
{
    TableRows rows;
    for (const auto& [name, count] : tables)
        rows.emplace_back(name, static_cast<std::uint32_t>(count));
    return rows;
}

// Reads the text from the control itself, to compare what is on screen with what the page's getter
// returns. A missing control gives an empty text.
std::wstring WindowText(CWnd& page, int id)
{
    std::wstring text;
    if (CWnd* control = page.GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

TEST_F(TavikWorkWizardTest, DestinationNamesTheServerAndTakesTheSheetsTables)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    // The check is what fills the sheet's two table lists. They must not be empty, or the
    // comparisons below would pass on nothing.
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    ASSERT_FALSE(sheet->m_listSourceTables.empty());
    ASSERT_FALSE(sheet->m_listTargetTables.empty());
    PressNext(*sheet);
    CTavikImportPgWork& page = sheet->m_pgWork;
    ASSERT_EQ(sheet->GetActivePage(), &page);
    const std::wstring* name = CKezDbServers::GetInstance()->GetServerName(serverId);
    ASSERT_NE(name, nullptr);

    struct SCase
    {
        const char* what;
        std::uint16_t id;
        std::wstring label;
        bool lists;
    };
    // None comes first: it has to leave the lists empty and forbid the start, and the server after
    // it must bring both back.
    const SCase cases[] = {
        {"none", 0, L"Import to server NOT AVAILABLE", false},
        {"the server", serverId, L"Import to server " + *name, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        page.SetDestination(c.id);
        EXPECT_EQ(page.GetDestinationLabel(), c.label);
        EXPECT_EQ(WindowText(page, CTavikImportPgWork::IDC_ST_IMPORT_TO), c.label);
        EXPECT_EQ(sheet->m_bStartAllowed, c.id != 0);
        EXPECT_EQ(Rows(page.GetSourceList()), c.lists ? Pairs(sheet->m_listSourceTables) : TableRows{});
        EXPECT_EQ(Rows(page.GetCleanupList()), c.lists ? Pairs(sheet->m_listTargetTables) : TableRows{});
    }
    EXPECT_EQ(page.GetStepLabel(), L"Initializing");
    EXPECT_EQ(WindowText(page, CTavikImportPgWork::IDC_ST_STEP), L"Initializing");
}

TEST_F(TavikWorkWizardTest, StopImportAbortsOnlyARunningImport)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    PressNext(*sheet);
    CTavikImportPgWork& page = sheet->m_pgWork;
    ASSERT_EQ(sheet->GetActivePage(), &page);
    ASSERT_NE(sheet->m_pImportThread, nullptr);

    // Nothing runs: nothing happens.
    page.StopImport();
    EXPECT_FALSE(page.IsAborted());
    EXPECT_FALSE(page.IsFailed());

    // A cleaning step has processed rows.
    page.OnStatus(TalmoQZImporterWrapper::eStatusCleaning);
    const std::wstring table = sheet->m_listTargetTables.front().first;
    // 3 of 5 processed gives the row a count, so the zero after the abort is a real change.
    page.OnProgress(0, IImporter::SProgressData{table, 5, 3});
    // The flags are set by hand and no import runs, so StopImport meets a running import without
    // depending on the thread's timing.
    sheet->m_bRunning = true;
    sheet->m_bStarted = true;
    page.StopImport();
    EXPECT_TRUE(page.IsAborted());
    EXPECT_TRUE(page.IsFailed());
    for (const CRowForVListCtrl* row : page.GetCleanupList().GetRows())
        EXPECT_EQ(dynamic_cast<const CRowTables*>(row)->GetProcessed(), 0);
    // While the thread ends nothing can be pressed but Cancel; then only "Close".
    sheet->UpdateButtons();
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH})
        EXPECT_FALSE(ButtonEnabled(*sheet, id)) << id;
    sheet->m_bRunning = false;
    sheet->UpdateButtons();
    EXPECT_FALSE(ButtonEnabled(*sheet, ID_WIZBACK));
    EXPECT_FALSE(ButtonEnabled(*sheet, ID_WIZNEXT));
    EXPECT_TRUE(ButtonEnabled(*sheet, ID_WIZFINISH));
    EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), L"Close");
    page.ClearAborted();
    sheet->m_bStarted = false;
}

TEST_F(TavikWorkWizardTest, CancelBeforeAnyImportAsksToClose)
{
    struct SCase
    {
        const char* what;
        bool verified; // the check made the thread object
        int answer;
        bool closed;
    };
    const SCase cases[] = {
        {"no", true, IDNO, false},
        {"yes", true, IDYES, true},
        {"no, before any check", false, IDNO, false},
        {"yes, before any check", false, IDYES, true},
    };
    // Each round needs a wizard of its own, so it has to end with Wizard() null, whether the
    // answer closed it or the loop did.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTavikImportSheet* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        if (c.verified) {
            ASSERT_TRUE(Verify(*sheet, SourceConnection()));
            PressNext(*sheet);
        } else {
            sheet->SetActivePage(&sheet->m_pgWork);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(sheet->GetActivePage(), &sheet->m_pgWork);
        boxes.Clear();
        // The answer is queued before the press, since the box is answered while it opens.
        // Clearing first makes the count of 1 stand for this question alone.
        boxes.QueueAnswer(c.answer);
        PressCancel(*sheet);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"Close Tavik data import dialog?");
        EXPECT_EQ(boxes.Last().caption, L"Cancel");
        EXPECT_EQ(boxes.Last().type & (MB_YESNO | MB_ICONMASK | MB_DEFMASK),
                  static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        EXPECT_EQ(Wizard() == nullptr, c.closed);
        if (!c.closed) {
            EXPECT_NE(sheet->GetSafeHwnd(), nullptr);
            sheet->DestroyWindow();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(Wizard(), nullptr);
    }
}

TEST_F(TavikWorkWizardTest, ImportWritesTheSourceToTheServer)
{
    kez::tavik::SSourceContent content;
    content.kinds = 3;
    content.elements = 25;
    ASSERT_NO_FATAL_FAILURE(WriteSource(content));
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    PressNext(*sheet);
    CTavikImportPgWork& page = sheet->m_pgWork;
    ASSERT_EQ(sheet->GetActivePage(), &page);
    EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), L"Import...");
    boxes.Clear();
    PressFinish(*sheet);
    // m_bStarted is checked first because WaitForDone looks at m_bRunning alone and would return
    // true at once if the import had not begun.
    ASSERT_TRUE(sheet->m_bStarted);
    ASSERT_TRUE(WaitForDone(*sheet));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_FALSE(page.IsFailed());

    // Asks the engine directly, so the numbers come from the database and not from the page's own
    // counting.
    const auto count = [&](const char* table) {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->ExecuteRql(admin, std::string("SELECT * FROM [") + table + "]", result, error))
            << error.GetText();
        return result.rows.size();
    };
    EXPECT_EQ(count("tvk_DataElement"), 25u);
    EXPECT_EQ(count("tvk_ElementKind"), 3u);
    EXPECT_EQ(page.GetStepLabel(), L"Done");
    EXPECT_EQ(WindowText(page, CTavikImportPgWork::IDC_ST_STEP), L"Done");
    EXPECT_NE(page.GetTimeLabel().find(L"Finished at: "), std::wstring::npos);
    EXPECT_EQ(page.GetTimeLabel().find(L"N/A"), std::wstring::npos);
    // Every source table with rows was copied to its end.
    for (const CRowForVListCtrl* row : page.GetSourceList().GetRows()) {
        const auto* table = dynamic_cast<const CRowTables*>(row);
        // Tables without rows are left out: no state is promised for them here.
        if (table->GetEntries() == 0)
            continue;
        EXPECT_EQ(table->GetState(), CRowTables::eStateDone) << kez::utils::WideToUtf8(table->GetName());
        EXPECT_EQ(static_cast<std::uint32_t>(table->GetProcessed()), table->GetEntries())
            << kez::utils::WideToUtf8(table->GetName());
    }
    sheet->UpdateButtons();
    EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), L"Finish");
}

} // namespace
} // namespace kez::import::test
