// The finished deploy-task rows built from journal entries of an embedded server, the status and
// reason texts, and the rows of the unsuccessful files with their error details.

#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"

#include "base/abstractdata/SysJournalEntry.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"

#include "base/serverdata/ServerDataTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Owner, source server and status are the same for all callers, so tests vary the task name and
// the host. The pooling test depends on this when it expects a single owner and a single source
// server.
SDeployTaskFinishedData Summary(const std::wstring& name, const std::wstring& host)
{
    SDeployTaskFinishedData summary;
    summary.taskId = CUUID("5E0C2A44-7B1D-4F11-9A3C1D2E3F405162");
    summary.taskName = name;
    summary.host = host;
    summary.sourceServer = L"Studio";
    summary.taskOwner = L"Administrator";
    summary.taskStatus = 2;
    return summary;
}

// The text with the first occurrence of from replaced.
std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // A text without from comes back unchanged and without an error, so a caller has to make sure
    // that from occurs.
    const std::size_t at = text.find(from);
    if (at != std::wstring::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The whole element named name (with its text) taken out.
std::wstring Without(std::wstring text, const std::wstring& name)
{
    const std::size_t begin = text.find(L"<" + name + L">");
    const std::wstring close = L"</" + name + L">";
    // If the opening tag is missing, begin is npos and this search fails too, so the text stays as
    // it is. Otherwise the erased length runs to the end of the closing tag: for <A>1</A> at
    // position 5, end is 9 and 9 + 4 - 5 = 8 characters go.
    const std::size_t end = text.find(close, begin);
    if (begin != std::wstring::npos && end != std::wstring::npos)
        text.erase(begin, end + close.size() - begin);
    return text;
}

// Entries are written to the embedded server's journal and read back with a query, so the rows
// under test are built from real result rows and not from hand-made ones.
class FinishedRowsTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    // A failed ASSERT leaves just this method, not the test. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Write(const std::wstring& data, std::int16_t level = SSysJournalEntry::kAlertLevelSuccess)
    {
        SSysJournalEntry entry;
        // All entries get the same date; the tests match rows to entries by the order in which
        // they were written.
        entry.date = 1'767'225'600;
        entry.applicationId = kez::taskviews::GetDeployAgentsApplicationId();
        entry.alertLevel = level;
        entry.data = data;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(m_server.get(), entry, error)) << error.GetText();
    }

    // One row per deploy agents' entry (the server journals logins too), oldest first; with
    // pooledLater the row is built without the pools and then given them, as a search thread
    // and its view build it.
    std::vector<std::unique_ptr<CRowJournalDeployTaskFinished>> Rows(SFinishedTaskStringPools* pools,
                                                                     bool pooledLater = false)
    {
        CVDBResultInfo info;
        // Selects the same five columns in the same order as the search statement of the program,
        // and info describes them to the row's constructor.
        const CVDBResult result = Run("SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], "
                                      "[sys_Journal].[AlertLevel], [sys_Journal].[SystemID], [sys_Journal].[Data] "
                                      "FROM [sys_Journal] WHERE [sys_Journal].[ApplicationID] = " +
                                          kez::taskviews::GetDeployAgentsApplicationId().ToFullString(),
                                      &info);
        std::vector<std::unique_ptr<CRowJournalDeployTaskFinished>> rows;
        for (const CVDBRow& row : result) {
            if (!pooledLater) {
                // With null pools the row keeps its own copies of the texts, which the end of the
                // pooling test uses.
                rows.push_back(std::make_unique<CRowJournalDeployTaskFinished>(m_id, &m_serverName, row, info, pools));
                continue;
            }
            // Carries the names from the constructor to AddPooledColumns(), so it belongs to one
            // row and is made anew for each. This way needs pools that are not null, as they are
            // dereferenced below.
            SFinishedTaskPooledTexts texts;
            rows.push_back(std::make_unique<CRowJournalDeployTaskFinished>(m_id, &m_serverName, row, info, texts));
            rows.back()->AddPooledColumns(*pools, texts);
        }
        return rows;
    }

    // Rows are given the address of this string, so it is a member, which outlives the rows a test
    // holds.
    std::wstring m_serverName{L"Studio"};
};

// Each case writes one entry and the rows are expected in the same order, so cases[i] describes
// rows[i]. The unusual payloads are made by editing the writer's output as text.
TEST_F(FinishedRowsTest, TaskColumnsComeFromDeployTaskEntriesOfTypeZeroAndOne)
{
    SDeployTaskJournalItem message;
    message.isMessage = true;
    message.message = L"Destination offline";
    const std::wstring typeZero = WriteDeployTaskFinishedDataToXml(Summary(L"Zero", L"agent-1"));
    // The replacements below look for exactly this text. If the writer spelled it differently they
    // would change nothing, and the cases for types 2 and -1 would test a type 0 entry.
    ASSERT_NE(typeZero.find(L"<JournalType>0</JournalType>"), std::wstring::npos) << "the writer's form changed";
    SDeployTaskFinishedData negative = Summary(L"Negative", L"agent-1");
    // In sixteen bits -1 is 0xFFFF, which is 65535 when read without a sign; reading the entry has
    // to turn that back into -1.
    negative.taskStatus = -1;

    const struct
    {
        const char* name;
        std::wstring data;
        // When false, the row has the journal columns alone and the expectations after this field
        // are not looked at.
        bool taskColumns;
        std::wstring taskName;
        // Tells whether the id is the null UUID. The column itself has to hold a value in either
        // case.
        bool nullTaskId;
        int status;
    } cases[] = {
        {"type 0", typeZero, true, L"Zero", false, 2},
        {"type 1", WriteDeployTaskJournalToXml(Summary(L"One", L"agent-1"), {message}), true, L"One", false, 2},
        {"type 2: journal columns only",
         Replaced(typeZero, L"<JournalType>0</JournalType>", L"<JournalType>2</JournalType>"), false, L"", true, 0},
        {"type -1: journal columns only",
         Replaced(typeZero, L"<JournalType>0</JournalType>", L"<JournalType>-1</JournalType>"), false, L"", true, 0},
        {"no type: taken for type 0", Without(typeZero, L"JournalType"), true, L"Zero", false, 2},
        {"no task id: the null UUID as a value", Without(typeZero, L"TaskId"), true, L"Zero", true, 2},
        {"no status: 0", Without(typeZero, L"TaskStatus"), true, L"Zero", false, 0},
        {"status 65535 reads as -1", WriteDeployTaskFinishedDataToXml(negative), true, L"Negative", false, -1},
        {"not XML: empty task columns", L"no document", true, L"", true, 0},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(Write(c.data));

    // Both ways of building a row have to give the same result. The pools are declared before the
    // rows in each turn, so the rows that refer to them are destroyed first.
    for (const bool pooledLater : {false, true}) {
        SCOPED_TRACE(pooledLater ? "pooled later" : "pooled when built");
        SFinishedTaskStringPools pools;
        const auto rows = Rows(&pools, pooledLater);
        // Has to hold before the loop, which uses the row's index on cases.
        ASSERT_EQ(rows.size(), std::size(cases));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& c = cases[i];
            const CRowJournalDeployTaskFinished& row = *rows[i];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(row.GetServerId(), m_id);
            EXPECT_EQ(row.GetColumn<short>(CJournalRow::eColAlertLevel), SSysJournalEntry::kAlertLevelSuccess);
            ASSERT_NE(row.GetData(), nullptr);
            EXPECT_EQ(*row.GetData(), c.data) << "the payload is kept untranslated";
            EXPECT_EQ(row.HasTaskColumns(), c.taskColumns);
            // The task columns come as a block: all six are there, or none of them is.
            for (const unsigned int column : {9u, 10u, 11u, 12u, 13u, 14u})
                EXPECT_EQ(row.HasColumn(column), c.taskColumns) << column;
            if (!c.taskColumns)
                continue;
            EXPECT_EQ(row.GetTaskName(), c.taskName);
            // Two kinds of null are kept apart here: the column's value is present even where the
            // UUID in it is the null one, as in the case without a task id.
            EXPECT_FALSE(row.FindValue(CRowJournalDeployTaskFinished::eColTaskId)->IsNull());
            EXPECT_EQ(row.GetTaskId().IsNull(), c.nullTaskId);
            EXPECT_EQ(row.GetTaskStatus(), c.status);
            // An empty task name marks the payload that is not XML, where the other texts are
            // empty too. The remaining cases with task columns keep what Summary() filled in.
            EXPECT_EQ(row.GetHost(), c.taskName.empty() ? L"" : L"agent-1");
            EXPECT_EQ(row.GetTaskOwner(), c.taskName.empty() ? L"" : L"Administrator");
            EXPECT_EQ(row.GetSourceServer(), c.taskName.empty() ? L"" : L"Studio");
        }
    }
}

// Three entries share one owner and one source server but have two hosts, so the sets must hold
// one, one and two texts.
TEST_F(FinishedRowsTest, RepeatedNamesArePooledOnce)
{
    ASSERT_NO_FATAL_FAILURE(Write(WriteDeployTaskFinishedDataToXml(Summary(L"A", L"agent-1"))));
    ASSERT_NO_FATAL_FAILURE(Write(WriteDeployTaskFinishedDataToXml(Summary(L"B", L"agent-1"))));
    ASSERT_NO_FATAL_FAILURE(Write(WriteDeployTaskFinishedDataToXml(Summary(L"C", L"agent-2"))));

    auto pools = std::make_unique<SFinishedTaskStringPools>();
    auto rows = Rows(pools.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(pools->m_setHosts, (std::set<std::wstring>{L"agent-1", L"agent-2"}));
    EXPECT_EQ(pools->m_setSourceServers.size(), 1u);
    EXPECT_EQ(pools->m_setOwners.size(), 1u);
    // Gives the address of the text and not its characters, so the comparisons below are about
    // identity: two equal copies of "agent-1" would fail them.
    const auto host = [](const CRow& row) {
        return KezAD::ADCast<std::wstring>(row.FindValue(CRowJournalDeployTaskFinished::eColHost))->Get();
    };
    EXPECT_EQ(host(*rows[0]), host(*rows[1])) << "one copy of a repeated host";
    EXPECT_NE(host(*rows[0]), host(*rows[2]));
    // Elements of a std::set keep their address when others are inserted, which is what lets rows
    // point into a pool that still grows.
    EXPECT_EQ(host(*rows[0]), &*pools->m_setHosts.find(L"agent-1"));
    // Reads the same three entries again with the same pools, this time adding the texts after
    // construction. No new host may appear, so the set still has two.
    const auto later = Rows(pools.get(), true);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(host(*later[2]), host(*rows[2])) << "rows pooled later share the texts too";
    EXPECT_EQ(pools->m_setHosts.size(), 2u);

    std::unique_ptr<CRow> clone(rows[0]->Clone());
    ASSERT_NE(dynamic_cast<CRowJournalDeployTaskFinished*>(clone.get()), nullptr);
    EXPECT_EQ(host(*clone), host(*rows[0])) << "a clone refers to the same pooled text";
    // With the originals gone, the clone can get its host from the pool alone.
    rows.clear();
    EXPECT_EQ(static_cast<CRowJournalDeployTaskFinished&>(*clone).GetHost(), L"agent-1")
        << "valid while the pools live";
    clone.reset();
    pools.reset();

    // The pools no longer exist at this point, so these rows can answer just because they own
    // their texts.
    const auto owning = Rows(nullptr);
    ASSERT_EQ(owning.size(), 3u);
    EXPECT_EQ(owning[2]->GetHost(), L"agent-2");
    EXPECT_EQ(owning[2]->GetTaskOwner(), L"Administrator");
    EXPECT_EQ(owning[2]->GetSourceServer(), L"Studio");
    // A new row made from a filled one has the same type but takes over none of its task columns.
    std::unique_ptr<CRow> empty(owning[0]->CreateNew());
    ASSERT_NE(dynamic_cast<CRowJournalDeployTaskFinished*>(empty.get()), nullptr);
    EXPECT_FALSE(static_cast<CRowJournalDeployTaskFinished&>(*empty).HasTaskColumns());
}

// One status code feeds two texters: one words the outcome, the other the reason, and the outcome
// often quotes the reason in parentheses. Code 6 gives "Wrong file and index" as the reason and
// "Finished unexpectedly (Wrong file and index)" as the status.
TEST(FinishedStatusTextTest, OutcomesAndReasons)
{
    // The two texters do not know the same codes: 45 has a reason while its status is "Unknown",
    // and 55 has a status but no reason, which leaves the parentheses empty. Neighbours of known
    // codes are listed as well, such as 9998 and 10000 around 9999.
    const struct
    {
        int code;
        std::wstring status;
        std::wstring reason;
    } cases[] = {
        {1, L"Still running", L""},
        {2, L"Finished successfully", L""},
        {3, L"Finished with warnings", L""},
        {4, L"Canceled by user", L""},
        {5, L"Restarted by User", L"Task restarted by user"},
        {6, L"Finished unexpectedly (Wrong file and index)", L"Wrong file and index"},
        {20, L"Paused (Deploy agent stopped for unknown reason)", L"Deploy agent stopped for unknown reason"},
        {21, L"Warning (Task found offline servers)", L"Task found offline servers"},
        {24, L"Resumed (Too many files would be deleted by realtime task)",
         L"Too many files would be deleted by realtime task"},
        {55, L"Paused ()", L""},
        {110,
         L"Resumed (Task paused because temporary operations are applied to rebuild structure. The task will be "
         L"resumed automatically)",
         L"Task paused because temporary operations are applied to rebuild structure. The task will be resumed "
         L"automatically"},
        {145, L"Paused (Task finished unexpected because modification dates cannot be set to files)",
         L"Task finished unexpected because modification dates cannot be set to files"},
        {51, L"Finished unexpectedly (Unknown reason). Please update Kez QZ Manager to see new error message",
         L"Unknown reason"},
        {9999, L"Finished unexpectedly (Unknown reason)", L"Unknown reason"},
        {0, L"Unknown", L"Invalid reason"},
        {-1, L"Unknown", L""},
        {33, L"Unknown", L""},
        {45, L"Unknown", L"Task finished unexpected because task settings are invalid. (Update Kez QZ Deploy Agent!)"},
        {111, L"Unknown", L""},
        {146, L"Unknown", L""},
        {9998, L"Unknown", L""},
        {10000, L"Unknown", L""},
    };
    const ADTexter<int, ADTexterDataDeployTaskFinishedStatus> statusTexter;
    const ADTexter<int, ADTexterDataDeployTaskFinishedUnexpectedDetails> reasonTexter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const AD<int> value(c.code);
        std::wstring text;
        EXPECT_EQ(statusTexter.GetText(text, &value), c.status);
        EXPECT_EQ(reasonTexter.GetText(text, &value), c.reason);
    }
    // The texters work on int values. A short that holds 2 gives an empty text and not "Finished
    // successfully".
    const AD<short> other(short{2});
    // Filled beforehand, so that a texter that left the buffer alone and returned it would be
    // noticed.
    std::wstring text = L"stale";
    EXPECT_EQ(statusTexter.GetText(text, &other), L"") << "another type";
    EXPECT_EQ(reasonTexter.GetText(text, &other), L"");
    // Code 0 tells the texters apart: "Invalid reason" comes from the reason texter, where the
    // status texter says "Unknown". So the clone made through the base class has kept its kind.
    std::unique_ptr<KezAD::ADTexterBase> clone(reasonTexter.Clone());
    const AD<int> zero(0);
    EXPECT_EQ(clone->GetText(text, &zero), L"Invalid reason");
}

TEST(DbErrorDetailValueTest, TextEqualityAndOrder)
{
    // Builds an owning value from the four signed numbers that the text shows and the extra one
    // that it leaves out.
    const auto detail = [](std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int32_t extra) {
        SDbErrorDetail value;
        value.detail = CVDBConstants::DBERROR::Detail(a, b, c, d);
        value.code = extra;
        return AD<SDbErrorDetail>(value);
    };
    std::wstring text;
    EXPECT_EQ(detail(1, -2, 3, 4, 7).GetText(text), L"[1,-2,3,4]");
    EXPECT_EQ(AD<SDbErrorDetail>().GetText(text), L"[0,0,0,0]");
    EXPECT_EQ(detail(12345, 0, 0, 0, 0).GetText(text), L"[12345,0,0,0]") << "no digit grouping";

    // The numbers are compared from first to last and the extra one decides at the end. [1,2,3,5]
    // with 0 is not less than [1,2,3,4] with 9, because 5 against 4 settles it before the extra
    // numbers count. The comparison is signed: -1 is below 0 even though larger numbers follow it.
    const struct
    {
        const char* name;
        AD<SDbErrorDetail> a;
        AD<SDbErrorDetail> b;
        bool less;
        bool equal;
    } cases[] = {
        {"same", detail(1, 2, 3, 4, 0), detail(1, 2, 3, 4, 0), false, true},
        {"extra number only", detail(1, 2, 3, 4, 0), detail(1, 2, 3, 4, 7), true, false},
        {"first number signed", detail(-1, 9, 9, 9, 9), detail(0, 0, 0, 0, 0), true, false},
        {"last number", detail(1, 2, 3, 5, 0), detail(1, 2, 3, 4, 9), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.IsLess(c.b), c.less);
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal);
    }

    // ADp refers to a value it does not own, so pooled has to outlive reference. Two references to
    // one object count as the same value, as do two null references, but a null one and a set one
    // do not.
    const SDbErrorDetail pooled;
    const ADp<SDbErrorDetail> reference(&pooled);
    EXPECT_TRUE(reference.IsSameValue(ADp<SDbErrorDetail>(&pooled)));
    EXPECT_FALSE(reference.IsSameValue(ADp<SDbErrorDetail>(nullptr)));
    EXPECT_TRUE(ADp<SDbErrorDetail>().IsSameValue(ADp<SDbErrorDetail>()));
    // The default of an owning value is a real value, whereas the default of a reference is null,
    // since there is nothing it could refer to.
    std::unique_ptr<KezAD::ADBase> owningDefault(AD<SDbErrorDetail>().CreateDefault());
    EXPECT_FALSE(owningDefault->IsNull());
    std::unique_ptr<KezAD::ADBase> referenceDefault(reference.CreateDefault());
    EXPECT_TRUE(referenceDefault->IsNull());
    // The cast goes by the value type and accepts a reference too, so a caller need not know
    // whether a column owns its value.
    EXPECT_NE(KezAD::ADCast<SDbErrorDetail>(&reference), nullptr);
}

TEST(FinishedErrorRowTest, ColumnsReferToThePools)
{
    // Plays the part of the pools. The rows keep addresses of its elements and of detail, so both
    // are declared before the rows and outlive them.
    std::set<std::wstring> texts{L"IMAGE", L"Archive", L"Disk full"};
    const SDbErrorDetail detail{CVDBConstants::DBERROR::Detail(1, 2, 3, 4), 0};
    SDeployTaskUnsuccessfulFile entry;
    entry.fileName = L"a.tif";
    entry.fileId = CUUID("11111111-2222-3333-4444555566667777");
    entry.parentId = CUUID("AAAAAAAA-2222-3333-4444555566667777");
    // The results of find are dereferenced at once, so the three names have to be in texts.
    const auto make = [&](const SDeployTaskUnsuccessfulFile& file) {
        return std::make_unique<CRowDeployTaskFinishedError>(file.fileId, file, &*texts.find(L"IMAGE"),
                                                             &*texts.find(L"Archive"), &*texts.find(L"Disk full"),
                                                             CTimeVQZA(1'767'225'600), &detail, true);
    };
    auto row = make(entry);
    EXPECT_EQ(row->GetUUID(), entry.fileId);
    EXPECT_EQ(row->GetName(), L"a.tif");
    EXPECT_EQ(row->GetType(), L"IMAGE");
    EXPECT_EQ(row->GetDestination(), L"Archive");
    EXPECT_EQ(row->GetErrorMessage(), L"Disk full");
    EXPECT_TRUE(row->IsOnDestination());
    EXPECT_EQ(row->GetColumn<CTimeVQZA>(CRowDeployTaskFinishedError::eColErrorTime).GetTime(), 1'767'225'600);
    // Compares addresses: the column has to point at detail itself and not at an equal copy.
    EXPECT_EQ(KezAD::ADCast<SDbErrorDetail>(row->FindValue(CRowDeployTaskFinishedError::eColErrorDetail))->Get(),
              &detail);
    // The key is one shared object, checked by its address, and consists of column 1 alone.
    EXPECT_EQ(&row->GetUniqueKey(), &CRowDeployTaskFinishedErrorPrimaryKey::GetKey());
    EXPECT_EQ(row->GetUniqueKey().GetKeyIds(), (std::set<unsigned int>{1}));

    SDeployTaskUnsuccessfulFile otherParent = entry;
    otherParent.parentId = CUUID();
    EXPECT_EQ(*make(otherParent), *row) << "the parent folder is not kept";

    std::unique_ptr<CRow> clone(row->Clone());
    row.reset();
    auto& copy = dynamic_cast<CRowDeployTaskFinishedError&>(*clone);
    EXPECT_EQ(copy.GetType(), L"IMAGE") << "the clone's references outlive the original";
    EXPECT_EQ(KezAD::ADCast<std::wstring>(copy.FindValue(CRowDeployTaskFinishedError::eColFileType))->Get(),
              &*texts.find(L"IMAGE"));

    // Unlike a new journal row, a new error row has its columns from the start. Its references are
    // empty, and the getters turn that into empty texts; the destination flag starts as true and
    // the time as 0.
    std::unique_ptr<CRow> fresh(copy.CreateNew());
    auto& empty = dynamic_cast<CRowDeployTaskFinishedError&>(*fresh);
    EXPECT_EQ(empty.GetUUID(), CUUID());
    EXPECT_EQ(empty.GetName(), L"");
    EXPECT_EQ(empty.GetType(), L"");
    EXPECT_TRUE(empty.HasColumn(CRowDeployTaskFinishedError::eColFileType));
    EXPECT_TRUE(empty.IsOnDestination());
    EXPECT_EQ(empty.GetColumn<CTimeVQZA>(CRowDeployTaskFinishedError::eColErrorTime).GetTime(), 0);
}

} // namespace
