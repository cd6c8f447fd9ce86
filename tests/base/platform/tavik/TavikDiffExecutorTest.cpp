#include "TavikImporterFixture.h"

#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/tavik/TavikDiffExecutor.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kez::tavik::test {
namespace {

using namespace KezQZTavikDiff;

const CUUID kKinds(ElementKind::kTableUuid);
const CUUID kElements(DataElement::kTableUuid);
const CUUID kLinks(ElementLink::kTableUuid);
const CUUID kSequences(Sequence::kTableUuid);

// What the executor reported.
struct SProgressLog
{
    std::vector<CProgress> reports;
    std::function<void(const CProgress&)> onReport;

    static void Callback(const CProgress& progress, void* context)
    {
        auto* log = static_cast<SProgressLog*>(context);
        log->reports.push_back(progress);
        if (log->onReport)
            log->onReport(progress);
    }
};

// Two servers "Tavik" (first) and "TavikB" (second) holding the same Tavik data: four kinds
// (names in mixed case, the fourth a plain one), ten elements, links and sequences.
class TavikDiffExecutorFixture : public TavikImporterFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikImporterFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenServer("TavikB", m_second));
        for (CKezDbI* session : {&m_session, &m_second})
            ASSERT_NO_FATAL_FAILURE(Seed(*session));
        m_log = m_dir / "TavikDiff.log";
        m_executor = std::make_unique<CTavikDiffExecutor>(&SProgressLog::Callback, m_log.string(), &m_progress);
    }

    static void Seed(CKezDbI& session)
    {
        CServerTables tables(session);
        const char* names[] = {"TEMPLATE", "concept", "Variant", "Kind 4"};
        for (std::int32_t id = 1; id <= 4; ++id)
            ASSERT_TRUE(tables.Write(SElementKind{id, names[id - 1], "kind"})) << kez::win::WideToUtf8(tables.Error());
        // Element id's kind is (id - 1) % 4 + 1, modified at 1000 + id; element 10 has kind 9, which
        // no kind row names.
        for (std::int32_t id = 1; id <= 10; ++id) {
            const std::int32_t kind = id == 10 ? 9 : (id - 1) % 4 + 1;
            ASSERT_TRUE(tables.Write(
                SDataElement{id, kind, "Element " + std::to_string(id), id % 2 == 0, 500, 1000 + id, std::nullopt}));
        }
        ASSERT_TRUE(tables.Write(SElementLink{1, 2, 1}));
        ASSERT_TRUE(tables.Write(SElementLink{1, 3, 2}));
        ASSERT_TRUE(tables.Write(SSequence{"SEQ_1", 10}));
        ASSERT_TRUE(tables.Write(SSequence{"SEQ_2", 20}));
    }

    // A further client logged in to the server of session.
    static void OpenClient(CKezDbI& session, CKezDbI& client)
    {
        ASSERT_TRUE(client.openServer(&session)) << client.GetLastErrorStr();
        ASSERT_TRUE(client.Login("Administrator", kez::test::kAdminPassword)) << client.GetLastErrorStr();
    }

    static std::vector<int> LockHolders(CKezDbI& session)
    {
        CServerTables tables(session);
        std::vector<SLockRow> rows;
        EXPECT_TRUE(tables.ReadLocks(rows));
        std::vector<int> holders;
        for (const SLockRow& row : rows)
            holders.push_back(row.sessionId);
        return holders;
    }

    static std::uint64_t TavikChecksum(CKezDbI& session)
    {
        CVDBEngine engine(&session);
        CVDBResult result;
        EXPECT_GT(engine.ExecuteRQLStatementAndGetDBResult("RQL GET TVK CHECKSUM", result, 10, 30000), 0);
        return result.empty() || result.front().empty() ? 0 : static_cast<std::uint64_t>(result.front()[0].GetBigInt());
    }

    void Diff(DiffPair& first, DiffPair& second)
    {
        ASSERT_EQ(m_executor->PerformTavikDiff(&m_session, &m_second, first, second), 0)
            << m_executor->GetLastError().first;
    }

    void ExpectAllEqual()
    {
        DiffPair first;
        DiffPair second;
        ASSERT_NO_FATAL_FAILURE(Diff(first, second));
        for (const auto& [id, info] : first.first) {
            SCOPED_TRACE(info.name);
            EXPECT_TRUE(info.equal);
            EXPECT_EQ(info.checksum, second.first.at(id).checksum);
        }
        for (const auto& [category, overview] : first.second)
            EXPECT_EQ(overview.differences, 0) << category;
        EXPECT_EQ(ReadRows(m_session), ReadRows(m_second));
        EXPECT_EQ(TavikChecksum(m_session), TavikChecksum(m_second));
    }

    std::string LogText() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CKezDbI m_second;
    std::filesystem::path m_log;
    SProgressLog m_progress;
    std::unique_ptr<CTavikDiffExecutor> m_executor;
};

// One kind of difference, made on the servers after seeding, and what it shows.
struct SDifferenceCase
{
    const char* name;
    std::function<void(CServerTables& first, CServerTables& second)> change;
    CUUID table;                    // the table that differs afterwards (null: none)
    std::size_t firstEntries;       // of that table
    std::size_t secondEntries;      //
    std::int64_t differences[2][5]; // per server and category
    // The details of the table: the differing rows, one of them, where it is missing (0 none,
    // 1 first, 2 second; every differing row alike) and the columns that differ.
    std::size_t differing;
    CUUID row;
    int missingOn;
    std::set<CUUID> columns;
};

std::ostream& operator<<(std::ostream& out, const SDifferenceCase& c)
{
    return out << c.name;
}

class TavikDiffExecutorDifferences : public TavikDiffExecutorFixture,
                                     public ::testing::WithParamInterface<SDifferenceCase>
{
};

TEST_P(TavikDiffExecutorDifferences, ShowInTablesOverviewAndDetails)
{
    const SDifferenceCase& c = GetParam();
    CServerTables first(m_session);
    CServerTables second(m_second);
    c.change(first, second);

    DiffPair left;
    DiffPair right;
    ASSERT_NO_FATAL_FAILURE(Diff(left, right));
    EXPECT_EQ(m_executor->GetLastError(), std::make_pair(std::string(), eErrorNone));
    ASSERT_EQ(left.first.size(), 4u);
    ASSERT_EQ(right.first.size(), 4u);
    for (const auto& [id, name] : ComparedTables()) {
        SCOPED_TRACE(name);
        const STavikTableInfo& a = left.first.at(id);
        const STavikTableInfo& b = right.first.at(id);
        const bool differs = id == c.table;
        EXPECT_EQ(a.name, name);
        EXPECT_EQ(a.type, 5);
        EXPECT_EQ(a.equal, !differs);
        EXPECT_EQ(b.equal, !differs);
        EXPECT_EQ(a.checksum == b.checksum, !differs);
        if (differs) {
            EXPECT_EQ(a.entries, c.firstEntries);
            EXPECT_EQ(b.entries, c.secondEntries);
            EXPECT_EQ(a.checksum.IsNull(), c.firstEntries == 0);
            EXPECT_EQ(b.checksum.IsNull(), c.secondEntries == 0);
        } else {
            EXPECT_EQ(a.entries, b.entries);
        }
    }
    for (int category = eTavikTotalItems; category <= eTavikDataElements; ++category) {
        SCOPED_TRACE(category);
        const auto key = static_cast<ETavikElement>(category);
        EXPECT_EQ(left.second.at(key).differences, c.differences[0][category]);
        EXPECT_EQ(right.second.at(key).differences, c.differences[1][category]);
        EXPECT_EQ(left.second.at(key).checksum == right.second.at(key).checksum,
                  c.differences[0][category] == 0 && c.differences[1][category] == 0);
    }
    if (c.table.IsNull())
        return;

    for (const bool differencesOnly : {true, false}) {
        SCOPED_TRACE(differencesOnly);
        CDBTableDetails a;
        CDBTableDetails b;
        ASSERT_EQ(m_executor->GetTableDetails(c.table, differencesOnly, &m_session, &m_second, a, b), 0)
            << m_executor->GetLastError().first;
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (auto i = a.rows.begin(), j = b.rows.begin(); i != a.rows.end(); ++i, ++j)
            EXPECT_EQ(i->first, j->first);
        EXPECT_EQ(a.rows.size(), differencesOnly ? c.differing : std::max(c.firstEntries, c.secondEntries));
        ASSERT_TRUE(a.rows.contains(c.row));
        const CVDBRowExtended& x = a.rows.at(c.row);
        const CVDBRowExtended& y = b.rows.at(c.row);
        EXPECT_EQ(x.state, c.missingOn == 1 ? eRowMissing : eRowDiffers);
        EXPECT_EQ(y.state, c.missingOn == 2 ? eRowMissing : eRowDiffers);
        EXPECT_EQ(x.fields.empty(), c.missingOn == 1);
        EXPECT_EQ(y.fields.empty(), c.missingOn == 2);
        const CDBTableDetails& present = c.missingOn == 1 ? b : a;
        ASSERT_FALSE(present.columns.empty());
        EXPECT_EQ(present.rows.at(c.row).fields.size(), present.columns.size());
        if (c.missingOn == 0) {
            EXPECT_EQ(a.differingColumns.at(c.row), c.columns);
            EXPECT_EQ(b.differingColumns.at(c.row), c.columns);
        } else {
            EXPECT_TRUE(a.differingColumns.empty());
        }
        std::size_t differing = 0;
        for (const auto& [row, entry] : a.rows) {
            if (entry.state == eRowEqual) {
                EXPECT_EQ(b.rows.at(row).state, eRowEqual);
                EXPECT_EQ(entry.fields, b.rows.at(row).fields);
            } else {
                ++differing;
                EXPECT_EQ(entry.state, x.state);
                EXPECT_EQ(b.rows.at(row).state, y.state);
            }
        }
        EXPECT_EQ(differing, c.differing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TavikDiffExecutorDifferences,
    ::testing::Values(
        SDifferenceCase{"Equal", [](CServerTables&, CServerTables&) {}, CUUID(), 0, 0, {}, 0, CUUID(), 0, {}},
        SDifferenceCase{"OnlyFirst",
                        [](CServerTables& first, CServerTables&) {
                            ASSERT_TRUE(first.Write(SDataElement{11, 1, "New", false, 1, 2, "x"}));
                        },
                        kElements,
                        11,
                        10,
                        {{1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
                        1,
                        RowUuidOfElement(11),
                        2,
                        {}},
        SDifferenceCase{"OnlySecond",
                        [](CServerTables&, CServerTables& second) {
                            ASSERT_TRUE(second.Write(SSequence{"SEQ_3", 30}));
                        },
                        kSequences,
                        2,
                        3,
                        {},
                        1,
                        RowUuidOfSequence("SEQ_3"),
                        1,
                        {}},
        SDifferenceCase{"FieldDiffers",
                        [](CServerTables&, CServerTables& second) {
                            ASSERT_TRUE(second.Write(SDataElement{2, 2, "Renamed", true, 500, 1002, std::nullopt}));
                        },
                        kElements,
                        10,
                        10,
                        {{1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}},
                        1,
                        RowUuidOfElement(2),
                        0,
                        {CUUID(DataElement::kNameUuid)}},
        SDifferenceCase{"KindRenamed",
                        [](CServerTables& first, CServerTables&) {
                            ASSERT_TRUE(first.Write(SElementKind{3, "Variant", std::nullopt}));
                        },
                        kKinds,
                        4,
                        4,
                        {},
                        1,
                        RowUuidOfKind(3),
                        0,
                        {CUUID(ElementKind::kDescriptionUuid)}},
        SDifferenceCase{
            "TableEmptyOnSecond",
            [](CServerTables&, CServerTables& second) { ASSERT_TRUE(second.Execute("DELETE FROM [tvk_ElementLink]")); },
            kLinks,
            2,
            0,
            {},
            2,
            RowUuidOfLink(1, 3),
            2,
            {}}),
    [](const ::testing::TestParamInfo<SDifferenceCase>& info) { return std::string(info.param.name); });

using TavikDiffExecutor = TavikDiffExecutorFixture;

TEST_F(TavikDiffExecutor, OverviewCountsElementsByKindName)
{
    // Categories follow each server's own kind names.
    CServerTables second(m_second);
    ASSERT_TRUE(second.Write(SElementKind{4, "template", std::nullopt}));
    DiffPair left;
    DiffPair right;
    ASSERT_NO_FATAL_FAILURE(Diff(left, right));
    // Kinds 1..4 hold elements {1,5,9}, {2,6}, {3,7}, {4,8}; element 10 has an unknown kind.
    const std::uint64_t counts[5] = {10, 3, 2, 2, 3};
    const std::int64_t latest[5] = {1010, 1009, 1006, 1007, 1010};
    for (int category = eTavikTotalItems; category <= eTavikDataElements; ++category) {
        SCOPED_TRACE(category);
        const STavikOverview& overview = left.second.at(static_cast<ETavikElement>(category));
        EXPECT_EQ(overview.count, counts[category]);
        EXPECT_EQ(overview.time.GetTime(), latest[category]);
        EXPECT_EQ(overview.differences, 0);
        EXPECT_FALSE(overview.checksum.IsNull());
    }
    // On the second server kind 4 is a template: elements 4 and 8 move there.
    EXPECT_EQ(right.second.at(eTavikTemplates).count, 5u);
    EXPECT_EQ(right.second.at(eTavikDataElements).count, 1u);
    EXPECT_EQ(right.second.at(eTavikTotalItems).checksum, left.second.at(eTavikTotalItems).checksum);
    EXPECT_NE(right.second.at(eTavikTemplates).checksum, left.second.at(eTavikTemplates).checksum);
    EXPECT_FALSE(left.first.at(kKinds).equal);
}

TEST_F(TavikDiffExecutor, DeployMakesTargetEqualInEitherDirection)
{
    for (const bool toSecond : {true, false}) {
        SCOPED_TRACE(toSecond);
        CServerTables first(m_session);
        CServerTables second(m_second);
        ASSERT_TRUE(first.Write(SDataElement{20, 2, "Only first", false, 1, 2, "a"}));
        ASSERT_TRUE(second.Write(SDataElement{21, 3, "Only second", false, 1, 2, "b"}));
        ASSERT_TRUE(second.Write(SSequence{"SEQ_1", toSecond ? 11 : 12}));
        ASSERT_TRUE(first.Execute("DELETE FROM [tvk_ElementLink] WHERE [ChildID] = 3"));
        CKezDbI& source = toSecond ? m_session : m_second;
        CKezDbI& target = toSecond ? m_second : m_session;
        const SServerRows expected = ReadRows(source);
        ASSERT_TRUE(CServerTables(target).Execute("DELETE FROM [tvk_ChangeLog]"));

        m_progress.reports.clear();
        m_progress.onReport = [&](const CProgress&) {
            EXPECT_FALSE(m_executor->IsCancelable());
            EXPECT_FALSE(m_executor->Cancel());
        };
        ASSERT_EQ(m_executor->DeployAllDifferences(&source, &target), 0) << m_executor->GetLastError().first;
        m_progress.onReport = nullptr;
        ASSERT_FALSE(m_progress.reports.empty());
        EXPECT_EQ(m_progress.reports.back().GetCurrentAction(), "Done");
        EXPECT_EQ(ReadRows(target), expected);
        ASSERT_NO_FATAL_FAILURE(ExpectAllEqual());

        // One change-log row per changed table (elements, links, sequences), none for kinds.
        std::map<std::string, std::pair<int, int>> logged;
        ASSERT_TRUE(CServerTables(target).Select("SELECT [TableName],[Action],[Rows] FROM [tvk_ChangeLog]",
                                                 [&](const CVDBRow& row) {
                                                     logged[row[0].GetString()] = {row[1].GetShort(), row[2].GetLong()};
                                                     return true;
                                                 }));
        // The second run finds only element 21 and SEQ_1 changed.
        std::map<std::string, std::pair<int, int>> changes = {{"tvk_DataElement", {eChangeDeployed, toSecond ? 2 : 1}},
                                                              {"tvk_Sequence", {eChangeDeployed, 1}}};
        if (toSecond)
            changes["tvk_ElementLink"] = {eChangeDeployed, 1};
        EXPECT_EQ(logged, changes);
        // The locks taken for the run are given back.
        EXPECT_TRUE(LockHolders(m_session).empty());
        EXPECT_TRUE(LockHolders(m_second).empty());
    }
}

TEST_F(TavikDiffExecutor, DeployTableCopiesOnlyThatTableAndKeepsCallersLocks)
{
    CServerTables second(m_second);
    ASSERT_TRUE(second.Write(SSequence{"SEQ_9", 9}));
    ASSERT_TRUE(second.Write(SElementKind{7, "Seven", std::nullopt}));
    ASSERT_EQ(m_executor->LockDatabase(&m_second, &m_session), 0) << m_executor->GetLastError().first;
    ASSERT_EQ(m_executor->DeployTable(kSequences, &m_second, &m_session), 0) << m_executor->GetLastError().first;
    EXPECT_EQ(ReadRows(m_session).sequences, ReadRows(m_second).sequences);
    EXPECT_NE(ReadRows(m_session).kinds, ReadRows(m_second).kinds);
    // The caller's locks stay held.
    EXPECT_EQ(LockHolders(m_session), std::vector<int>{m_session.GetSessionID()});
    EXPECT_EQ(LockHolders(m_second), std::vector<int>{m_second.GetSessionID()});
    ASSERT_EQ(m_executor->UnlockDatabase(&m_session, &m_second, false), 0);
    EXPECT_TRUE(LockHolders(m_session).empty());
    EXPECT_TRUE(LockHolders(m_second).empty());
}

TEST_F(TavikDiffExecutor, DeployRefusedWhileServerBusy)
{
    CKezDbI otherFirst;
    CKezDbI otherSecond;
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_session, otherFirst));
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_second, otherSecond));
    // Deploys go from the second server (the source) to the first.
    ASSERT_TRUE(CServerTables(m_second).Write(SSequence{"SEQ_9", 9}));
    const SServerRows before = ReadRows(m_session);

    struct SCase
    {
        const char* name;
        bool onSource; // else on the target
        bool lock;     // another client's lock, else its running import
        EErrorState expected;
    };
    const SCase cases[] = {
        {"import on source", true, false, eErrorImportRunning},
        {"import on target", false, false, eErrorImportRunning},
        {"lock on target", false, true, eErrorLocked},
        {"lock on source", true, true, eErrorLocked},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKezDbI& busy = c.onSource ? m_second : m_session;
        const int other = (c.onSource ? otherSecond : otherFirst).GetSessionID();
        CServerTables tables(busy);
        CUUID row;
        if (c.lock) {
            ASSERT_TRUE(tables.Execute("INSERT [SessionID],[LockedAt] INTO [tvk_Lock] VALUES (" +
                                       std::to_string(other) + ", #1#)"));
        } else {
            SImportStateRow state;
            state.started = state.updated = std::time(nullptr);
            state.sessionId = other;
            ASSERT_TRUE(tables.InsertImportState(state, row));
        }
        EXPECT_NE(m_executor->DeployAllDifferences(&m_second, &m_session), 0);
        EXPECT_EQ(m_executor->GetLastError().second, c.expected);
        EXPECT_FALSE(m_executor->GetLastError().first.empty());
        EXPECT_NE(m_executor->DeployTable(kSequences, &m_second, &m_session), 0);
        EXPECT_EQ(m_executor->GetLastError().second, c.expected);
        EXPECT_EQ(ReadRows(m_session), before);
        // Nothing of ours is left locked.
        for (CKezDbI* session : {&m_session, &m_second})
            for (const int holder : LockHolders(*session))
                EXPECT_EQ(holder, other);
        if (c.lock)
            ASSERT_TRUE(tables.Execute("DELETE FROM [tvk_Lock]"));
        else
            ASSERT_TRUE(tables.Delete(ImportState::kStatusUuid, row));
    }
    ASSERT_EQ(m_executor->DeployTable(kSequences, &m_second, &m_session), 0) << m_executor->GetLastError().first;
    EXPECT_EQ(ReadRows(m_session).sequences, ReadRows(m_second).sequences);

    // A comparison meanwhile reports a running import as state 2.
    SImportStateRow state;
    state.sessionId = otherSecond.GetSessionID();
    CUUID row;
    ASSERT_TRUE(CServerTables(m_second).InsertImportState(state, row));
    DiffPair left;
    DiffPair right;
    EXPECT_NE(m_executor->PerformTavikDiff(&m_session, &m_second, left, right), 0);
    EXPECT_EQ(m_executor->GetLastError().second, eErrorImportRunning);
}

TEST_F(TavikDiffExecutor, RejectsMissingOrUnusableArguments)
{
    CKezDbI sameServer;
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_session, sameServer));
    DiffPair left;
    DiffPair right;
    CDBTableDetails a;
    CDBTableDetails b;
    bool locked = true;
    const CUUID unknown(ImportState::kTableUuid);
    struct SCase
    {
        const char* name;
        std::function<int()> call;
    };
    const SCase cases[] = {
        {"diff without first", [&] { return m_executor->PerformTavikDiff(nullptr, &m_second, left, right); }},
        {"diff without second", [&] { return m_executor->PerformTavikDiff(&m_session, nullptr, left, right); }},
        {"diff of one session", [&] { return m_executor->PerformTavikDiff(&m_session, &m_session, left, right); }},
        {"diff of one server", [&] { return m_executor->PerformTavikDiff(&m_session, &sameServer, left, right); }},
        {"details of another table",
         [&] { return m_executor->GetTableDetails(unknown, false, &m_session, &m_second, a, b); }},
        {"details without a session",
         [&] { return m_executor->GetTableDetails(kKinds, false, nullptr, &m_second, a, b); }},
        {"deploy of one server", [&] { return m_executor->DeployAllDifferences(&m_session, &sameServer); }},
        {"deploy of another table", [&] { return m_executor->DeployTable(unknown, &m_session, &m_second); }},
        {"deploy without target", [&] { return m_executor->DeployAllDifferences(&m_session, nullptr); }},
        {"lock of one server", [&] { return m_executor->LockDatabase(&sameServer, &m_session); }},
        {"unlock without a session", [&] { return m_executor->UnlockDatabase(nullptr, &m_second, true); }},
        {"locked without a session", [&] { return m_executor->IsLocked(nullptr, locked); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.call(), 0);
        EXPECT_EQ(m_executor->GetLastError().second, eErrorArgument);
        EXPECT_FALSE(m_executor->GetLastError().first.empty());
    }
    EXPECT_TRUE(LockHolders(m_session).empty());
    // A success clears the last error.
    ASSERT_EQ(m_executor->IsLocked(&m_session, locked), 0);
    EXPECT_EQ(m_executor->GetLastError(), std::make_pair(std::string(), eErrorNone));
}

TEST_F(TavikDiffExecutor, CancelStopsComparisonAndDetails)
{
    EXPECT_FALSE(m_executor->IsCancelable());
    EXPECT_FALSE(m_executor->Cancel());
    bool sawCancelable = false;
    // Cancels while the second server is read.
    m_progress.onReport = [&](const CProgress& progress) {
        sawCancelable = sawCancelable || m_executor->IsCancelable();
        if (progress.GetCurrentStep() == 6) {
            EXPECT_TRUE(m_executor->Cancel());
        }
    };
    DiffPair left;
    DiffPair right;
    EXPECT_NE(m_executor->PerformTavikDiff(&m_session, &m_second, left, right), 0);
    EXPECT_EQ(m_executor->GetLastError().second, eErrorCanceled);
    EXPECT_TRUE(sawCancelable);
    EXPECT_FALSE(m_executor->IsCancelable());
    ASSERT_FALSE(m_progress.reports.empty());
    EXPECT_EQ(m_progress.reports.back().GetCurrentAction(), "Done");
    for (std::size_t i = 0; i + 1 < m_progress.reports.size(); ++i)
        EXPECT_LE(m_progress.reports[i].GetCurrentStep(), 6u) << m_progress.reports[i].GetCurrentAction();

    m_progress.reports.clear();
    m_progress.onReport = [&](const CProgress&) { m_executor->Cancel(); };
    CDBTableDetails a;
    CDBTableDetails b;
    EXPECT_NE(m_executor->GetTableDetails(kElements, false, &m_session, &m_second, a, b), 0);
    EXPECT_EQ(m_executor->GetLastError().second, eErrorCanceled);

    // The next run is not cancelled by the earlier request and ends with "Done".
    m_progress.onReport = nullptr;
    m_progress.reports.clear();
    ASSERT_NO_FATAL_FAILURE(Diff(left, right));
    ASSERT_FALSE(m_progress.reports.empty());
    const CProgress& last = m_progress.reports.back();
    EXPECT_EQ(last.GetCurrentAction(), "Done");
    EXPECT_EQ(last.GetCurrentStep(), last.GetMaxSteps());
    EXPECT_EQ(m_progress.reports.front().GetCurrentAction(), "Reading tvk_ElementKind of Tavik");
}

TEST_F(TavikDiffExecutor, LogFileIsPrivateAndNeverFollowsALink)
{
    ASSERT_NO_FATAL_FAILURE(ExpectAllEqual());
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(m_log.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string first = LogText();
    EXPECT_NE(first.find("tvk_DataElement"), std::string::npos);
    EXPECT_EQ(first.find(kez::test::kAdminPassword), std::string::npos);
    {
        CTavikDiffExecutor again(nullptr, m_log.string(), nullptr);
        DiffPair left;
        DiffPair right;
        EXPECT_NE(again.PerformTavikDiff(&m_session, nullptr, left, right), 0);
    }
    const std::string appended = LogText();
    EXPECT_EQ(appended.compare(0, first.size(), first), 0);
    EXPECT_GT(appended.size(), first.size());

    const std::filesystem::path elsewhere = m_dir / "elsewhere.txt";
    std::ofstream(elsewhere) << "kept\n";
    const std::filesystem::path link = m_dir / "linked.log";
    std::filesystem::create_symlink(elsewhere, link);
    {
        CTavikDiffExecutor linked(nullptr, link.string(), nullptr);
        DiffPair left;
        DiffPair right;
        EXPECT_EQ(linked.PerformTavikDiff(&m_session, &m_second, left, right), 0);
    }
    std::ifstream in(elsewhere);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept\n");
}

using TavikDiffExecutorLock = TavikDiffExecutorFixture;

TEST_F(TavikDiffExecutorLock, HeldLockIsSeenByOthersAndForceFreesIt)
{
    CKezDbI otherFirst;
    CKezDbI otherSecond;
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_session, otherFirst));
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_second, otherSecond));
    CTavikDiffExecutor other(nullptr, "", nullptr);

    ASSERT_EQ(m_executor->LockDatabase(&m_session, &m_second), 0) << m_executor->GetLastError().first;
    // Locking again counts as taken.
    ASSERT_EQ(m_executor->LockDatabase(&m_second, &m_session), 0);
    EXPECT_EQ(LockHolders(m_session), std::vector<int>{m_session.GetSessionID()});
    bool locked = false;
    ASSERT_EQ(m_executor->IsLocked(&m_session, locked), 0);
    EXPECT_FALSE(locked);
    ASSERT_EQ(other.IsLocked(&otherFirst, locked), 0);
    EXPECT_TRUE(locked);
    EXPECT_NE(other.LockDatabase(&otherFirst, &otherSecond), 0);
    EXPECT_EQ(other.GetLastError().second, eErrorLocked);
    // Without force only one's own lock goes.
    ASSERT_EQ(other.UnlockDatabase(&otherFirst, &otherSecond, false), 0);
    ASSERT_EQ(other.IsLocked(&otherSecond, locked), 0);
    EXPECT_TRUE(locked);
    ASSERT_EQ(other.UnlockDatabase(&otherFirst, &otherSecond, true), 0);
    for (CKezDbI* session : {&otherFirst, &otherSecond}) {
        ASSERT_EQ(other.IsLocked(session, locked), 0);
        EXPECT_FALSE(locked);
    }
    ASSERT_EQ(other.LockDatabase(&otherFirst, &otherSecond), 0) << other.GetLastError().first;
}

TEST_F(TavikDiffExecutorLock, LockOfEndedSessionIsFree)
{
    {
        CKezDbI endedFirst;
        CKezDbI endedSecond;
        ASSERT_NO_FATAL_FAILURE(OpenClient(m_session, endedFirst));
        ASSERT_NO_FATAL_FAILURE(OpenClient(m_second, endedSecond));
        CTavikDiffExecutor ended(nullptr, "", nullptr);
        ASSERT_EQ(ended.LockDatabase(&endedFirst, &endedSecond), 0);
        ASSERT_TRUE(endedFirst.Logout());
        ASSERT_TRUE(endedSecond.Logout());
    }
    ASSERT_EQ(LockHolders(m_session).size(), 1u);
    bool locked = true;
    ASSERT_EQ(m_executor->IsLocked(&m_session, locked), 0);
    EXPECT_FALSE(locked);
    ASSERT_EQ(m_executor->LockDatabase(&m_session, &m_second), 0) << m_executor->GetLastError().first;
    EXPECT_EQ(LockHolders(m_session), std::vector<int>{m_session.GetSessionID()});
    EXPECT_EQ(LockHolders(m_second), std::vector<int>{m_second.GetSessionID()});
}

TEST_F(TavikDiffExecutorLock, OrderOfServersDoesNotMatter)
{
    CKezDbI otherFirst;
    CKezDbI otherSecond;
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_session, otherFirst));
    ASSERT_NO_FATAL_FAILURE(OpenClient(m_second, otherSecond));
    CTavikDiffExecutor other(nullptr, "", nullptr);

    // Whichever order each names them in, the second caller gets nothing.
    ASSERT_EQ(m_executor->LockDatabase(&m_session, &m_second), 0);
    EXPECT_NE(other.LockDatabase(&otherSecond, &otherFirst), 0);
    EXPECT_EQ(other.GetLastError().second, eErrorLocked);
    EXPECT_EQ(LockHolders(m_session), std::vector<int>{m_session.GetSessionID()});
    EXPECT_EQ(LockHolders(m_second), std::vector<int>{m_second.GetSessionID()});
    ASSERT_EQ(m_executor->UnlockDatabase(&m_second, &m_session, false), 0);

    // When only the server locked second is held, the first is given back.
    for (const bool holdFirst : {false, true}) {
        SCOPED_TRACE(holdFirst);
        CKezDbI& held = holdFirst ? m_session : m_second;
        CKezDbI& free = holdFirst ? m_second : m_session;
        CServerTables tables(held);
        ASSERT_TRUE(tables.Execute("INSERT [SessionID],[LockedAt] INTO [tvk_Lock] VALUES (" +
                                   std::to_string(held.GetSessionID()) + ", #1#)"));
        EXPECT_NE(other.LockDatabase(&otherSecond, &otherFirst), 0);
        EXPECT_EQ(other.GetLastError().second, eErrorLocked);
        EXPECT_TRUE(LockHolders(free).empty());
        EXPECT_EQ(LockHolders(held), std::vector<int>{held.GetSessionID()});
        ASSERT_TRUE(tables.Execute("DELETE FROM [tvk_Lock]"));
    }
}

} // namespace
} // namespace kez::tavik::test
