// The overview view's modification tracking: the receiver's filter, the row events and the
// import-state probe, the literal of a probed field, the modification texts and the timer.

#include "TavikDiffOverviewFixture.h"

#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <chrono>
#include <ctime>

namespace kez::tavikdiff::test {
namespace {

using SUpdate = CKezDbI::SUpdateInDBEngine;

// The three row kinds follow one another, so the filter case tries 12 and 16 as the nearest kinds
// outside them.
constexpr std::uint32_t kRowNew = 13;
constexpr std::uint32_t kRowUpdate = 14;
constexpr std::uint32_t kRowDelete = 15;

const CUUID kImportTable(kImportStateTable);
const CUUID kImportStatus(kImportStateStatus);

// The texts differ in singular and plural and in their second line, which depends on whether an
// import is running.
const std::wstring kRefreshOne = L"1 modification since last check.\nPlease refresh!";
const std::wstring kRefreshTwo = L"2 modifications since last check.\nPlease refresh!";
const std::wstring kImportOne = L"1 modification since last check.\nImport is running!";
const std::wstring kImportTwo = L"2 modifications since last check.\nImport is running!";

// Puts the view into the state after a comparison by setting its members, so the cases can feed it
// events without running one. The count then holds just what a case sends.
class TrackingTest : public OverviewTest
{
protected:
    // The view compares Left and Right; a comparison of the elements has completed.
    void OpenComparing()
    {
        ASSERT_NO_FATAL_FAILURE(OpenView());
        view->m_uiLeftServerId = left.id;
        view->m_uiRightServerId = right.id;
        // Only the elements are watched by request; the import-state table is watched besides them
        // without being named.
        view->SetWatchedTables({ElementsTableId()});
        // Without this flag the view ignores row events.
        view->m_bDifferencesKnown = true;
    }

    // Hands the view a row event as its receiver posts it; the view's answer.
    LRESULT RowEvent(std::uint16_t serverId, std::uint32_t kind, const CUUID& table, const CUUID& column = CUUID(),
                     const CUUID& row = CUUID("11111111-2222-3333-4444555566667777"))
    {
        // An update travels in its own message type, a new or deleted row in the base type. The
        // view deletes the message it is handed, so nothing here frees it.
        IVUpdateInDBEngineReceiverWin::SMessageBase2* message =
            kind == kRowUpdate ? new IVUpdateInDBEngineReceiverWin::SMessageRowUpdate
                               : new IVUpdateInDBEngineReceiverWin::SMessageBase2;
        message->serverId = serverId;
        message->para = SUpdate{table, column, row, kind};
        // The cast to CDynamicCastEnabler comes first because a WPARAM carries a bare address: the
        // view reads it back as that base, which may lie elsewhere in the object than the derived
        // type. The answer is 0 for a counted event and 1 for an ignored one.
        return view->OnRowChanged(reinterpret_cast<WPARAM>(static_cast<CDynamicCastEnabler*>(message)), 0);
    }
};

using TavikDiffModificationsRows = TrackingTest;

// Each refused case breaks a single condition, server, kind or table, while the others hold, so a
// failure names the condition that let it through.
TEST_F(TavikDiffModificationsRows, TheFilterTakesRowEventsOfWatchedTablesOfTheComparedServers)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    struct Case
    {
        const char* name;
        std::uint16_t server;
        std::uint32_t kind;
        CUUID table;
        bool wanted;
    };
    const Case cases[] = {
        {"new element", left.id, kRowNew, ElementsTableId(), true},
        {"changed element", right.id, kRowUpdate, ElementsTableId(), true},
        {"deleted element", left.id, kRowDelete, ElementsTableId(), true},
        {"import state", right.id, kRowUpdate, kImportTable, true},
        {"table not compared", left.id, kRowNew, LinksTableId(), false},
        {"other server", third.id, kRowNew, ElementsTableId(), false},
        {"no server", 0, kRowNew, ElementsTableId(), false},
        {"kind before the rows", left.id, 12, ElementsTableId(), false},
        {"kind after the rows", left.id, 16, ElementsTableId(), false},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        // Links are the only table here that is not watched. The answer does not depend on server
        // or kind, so it is the same for cases whose event is refused.
        EXPECT_EQ(view->IsTableWatched(run.table), run.table != LinksTableId());
        // The counter runs on through all cases, so each one is measured against the value before
        // it.
        const std::uint32_t before = view->GetModificationCount();
        EXPECT_EQ(RowEvent(run.server, run.kind, run.table), run.wanted ? 0 : 1);
        EXPECT_EQ(view->GetModificationCount(), before + (run.wanted ? 1 : 0));
    }
    // A reset watches the import-state table alone.
    view->ResetWatchedTables();
    EXPECT_EQ(view->GetWatchedTables(), std::set<CUUID>{kImportTable});
    // Even an empty list keeps the import-state table watched, as an import can change the
    // compared data at any time.
    view->SetWatchedTables({});
    EXPECT_TRUE(view->IsTableWatched(kImportTable));
}

TEST_F(TavikDiffModificationsRows, RowEventsCountOnlyWhileTheDifferencesAreKnownAndUnlocked)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    // The lock and the unknown differences are tried one at a time; either alone is enough to have
    // an event ignored.
    view->m_bDatabaseLocked = true;
    EXPECT_EQ(RowEvent(left.id, kRowNew, ElementsTableId()), 1);
    view->m_bDatabaseLocked = false;
    view->m_bDifferencesKnown = false;
    EXPECT_EQ(RowEvent(left.id, kRowNew, ElementsTableId()), 1);
    // Ignored events leave no trace: neither a count nor a text.
    EXPECT_EQ(view->GetModificationCount(), 0u);
    EXPECT_EQ(view->GetModificationText(), L"");
    // A message of another kind is deleted and ignored.
    view->m_bDifferencesKnown = true;
    auto* other = new IVUpdateInDBEngineReceiverWin::SMessageTableDelete;
    EXPECT_EQ(view->OnRowChanged(reinterpret_cast<WPARAM>(static_cast<CDynamicCastEnabler*>(other)), 0), 1);

    // The first counted event sets the first modification and turns the compare into Refresh.
    EXPECT_EQ(RowEvent(left.id, kRowNew, ElementsTableId()), 0);
    EXPECT_EQ(view->GetModificationCount(), 1u);
    EXPECT_EQ(view->GetModificationText(), kRefreshOne);
    // The stored text and the text in the control are checked separately, since the view keeps
    // both.
    EXPECT_EQ(TextOf(view->GetStModifications()), kRefreshOne);
    EXPECT_EQ(TextOf(view->GetPbCompare()), L"Refresh");
    // An event of the other server and of another kind goes into the same counter, which gives the
    // plural text.
    EXPECT_EQ(RowEvent(right.id, kRowDelete, ElementsTableId()), 0);
    EXPECT_EQ(view->GetModificationText(), kRefreshTwo);

    // A reset of the results clears the counter and both texts.
    clock.Advance(std::chrono::seconds(30));
    // Moving the clock alone changes nothing on screen; the timer call works out the text again,
    // here from the 30 seconds since the last event.
    view->OnTimer(CVTavikDiffOverviewView::kTimerId);
    EXPECT_EQ(view->GetModificationTimeText(), L"Modified since 30s");
    view->ResetResults();
    EXPECT_EQ(view->GetModificationCount(), 0u);
    EXPECT_EQ(view->GetModificationText(), L"");
    EXPECT_EQ(view->GetModificationTimeText(), L"");
    EXPECT_EQ(TextOf(view->GetStModificationTime()), L"");
}

TEST_F(TavikDiffModificationsRows, TheImportStateProbeReadsTheStatusOfTheImportRow)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    // An import row that runs (status 0) on the left server.
    kez::tavik::CServerTables tables(left.writer);
    // The probe reads the server's table, so a real row is written first; its UUID then goes into
    // the events.
    kez::tavik::SImportStateRow import;
    import.started = import.updated = std::time(nullptr);
    import.schemaVersion = "1";
    import.user = "importer";
    CUUID row;
    ASSERT_TRUE(tables.InsertImportState(import, row)) << Narrow(tables.Error());

    // Another column of the import state counts without a probe.
    EXPECT_EQ(RowEvent(left.id, kRowNew, kImportTable, CUUID(), row), 0);
    // Still empty, so no statement was sent: an event that does not name the status column cannot
    // have changed the state.
    EXPECT_EQ(view->probeStatement, "");
    EXPECT_FALSE(view->IsImportRunning());
    EXPECT_EQ(view->GetModificationText(), kRefreshOne);

    EXPECT_EQ(RowEvent(left.id, kRowUpdate, kImportTable, kImportStatus, row), 0);
    // The statement addresses one field by the column's and the row's UUID and names no table.
    EXPECT_EQ(view->probeStatement, "RQL GET {" + kImportStatus.ToString() + "}.{" + row.ToString() + "}");
    EXPECT_TRUE(view->IsImportRunning());
    // The event counts and also starts the import, so the second line of the text changes together
    // with the number.
    EXPECT_EQ(view->GetModificationText(), kImportTwo);

    // The import ends: status 1.
    ASSERT_TRUE(tables.SetImportStatus(row, 1, std::nullopt)) << Narrow(tables.Error());
    // The writer's change does not reach the view by itself, because OpenComparing registers no
    // receivers. The event is therefore sent by hand, and the count is exact.
    EXPECT_EQ(RowEvent(left.id, kRowUpdate, kImportTable, kImportStatus, row), 0);
    EXPECT_FALSE(view->IsImportRunning());
    EXPECT_EQ(view->GetModificationCount(), 3u);

    // A row the probe cannot read leaves the state as it was and still counts.
    view->m_bImportRunning = true;
    // The flag was set to true just before, so a failed read that fell back to "not running" would
    // be noticed.
    EXPECT_EQ(RowEvent(left.id, kRowUpdate, kImportTable, kImportStatus, CUUID("AAAAAAAA-2222-3333-4444555566667777")),
              0);
    EXPECT_TRUE(view->IsImportRunning());
    EXPECT_EQ(view->GetModificationCount(), 4u);
}

// Feeds the probe's answer through probeRows, so that field types can be tried which the
// import-state table itself would not deliver.
TEST_F(TavikDiffModificationsRows, OnlyANumericZeroMeansARunningImport)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    const CUUID row("11111111-2222-3333-4444555566667777");
    struct Case
    {
        const char* name;
        CVDBField value;
        bool running;
    };
    const Case cases[] = {
        {"long 0", CVDBField(row, std::int32_t{0}), true},
        {"short 0", CVDBField(row, std::int16_t{0}), true},
        {"text '0'", CVDBField(row, "0"), false},
        {"long 1", CVDBField(row, std::int32_t{1}), false},
        {"null", CVDBField(row), false},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        view->m_bImportRunning = false;
        // Clears the count, so that each round expects the singular text. The flag is set again
        // after it, as the event would be ignored without it.
        view->ResetResults();
        view->m_bDifferencesKnown = true;
        CVDBResult rows;
        // One row with one field, the shape of an answer to a statement that reads a single field.
        rows.push_back(CVDBRow());
        rows.back().push_back(run.value);
        view->probeRows = rows;
        EXPECT_EQ(RowEvent(right.id, kRowUpdate, kImportTable, kImportStatus, row), 0);
        EXPECT_EQ(view->IsImportRunning(), run.running);
        EXPECT_EQ(view->GetModificationText(), run.running ? kImportOne : kRefreshOne);
    }
}

// The conversion is a static function, so this case needs neither servers nor a window.
TEST(TavikDiffModificationsLiteral, FieldsAreWrittenAsRQLLiterals)
{
    const CUUID row("11111111-2222-3333-4444555566667777");
    const CUUID value("49DEE533-C6FB-4837-9841B0BF403E0C89");
    CVDBField typedNull(row);
    // A null that knows its type must still be written as NULL and not as the type's zero.
    typedNull.SetNull(KezDbDB::eDataTypeLong);
    CVDBField big(row);
    // Too large for 32 bits, so a conversion through a shorter integer would show as a wrong
    // number.
    big.SetInteger(KezDbDB::eDataTypeInt64, 9'000'000'000);
    CVDBField real(row);
    // 2.5 and 0.5 are exact in binary, so the expected text has no rounding digits.
    real.SetReal(KezDbDB::eDataTypeDouble, 2.5);
    CVDBField single(row);
    single.SetReal(KezDbDB::eDataTypeFloat, 0.5);
    CVDBField text2(row);
    text2.SetText(KezDbDB::eDataTypeText2, "x");
    struct Case
    {
        const char* name;
        CVDBField field;
        std::string literal;
    };
    // A quote inside a text is doubled, so it's becomes 'it''s', and a time is filled up to ten
    // digits between # signs.
    const Case cases[] = {
        {"null", CVDBField(row), "NULL"},
        {"null long", typedNull, "NULL"},
        {"short", CVDBField(row, std::int16_t{-3}), "-3"},
        {"long", CVDBField(row, std::int32_t{0}), "0"},
        {"float", single, "0.5"},
        {"double", real, "2.5"},
        {"big integer", big, "9000000000"},
        {"text", CVDBField(row, "it's"), "'it''s'"},
        {"second text type", text2, "'x'"},
        {"uuid", CVDBField(row, value), "{49DEE533-C6FB-4837-9841B0BF403E0C89}"},
        {"time", CVDBField(row, CTimeVQZA(42)), "#0000000042#"},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(CVTavikDiffOverviewView::FieldToRQLLiteral(run.field), run.literal);
    }
}

using TavikDiffModificationsTexts = TrackingTest;

// At most two parts are shown, and the larger ones change only at whole steps. 7500 s is 2 h and 5
// min and is shown; 3601 s is no whole minute past the hour, and 86460 s no whole hour past the
// day, so both leave the old text standing.
TEST_F(TavikDiffModificationsTexts, TheTimeTextKeepsTheLeadingParts)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    struct Case
    {
        std::int64_t elapsed;
        const wchar_t* text; // null: the text is left as it was
    };
    const Case cases[] = {
        {42, L"Modified since 42s"},
        {60, L"Modified since 1m, 0s"},
        {3599, L"Modified since 59m, 59s"},
        {3600, L"Modified since 1h"},
        {3601, nullptr},
        {7500, L"Modified since 2h, 5m"},
        {86400, L"Modified since 1d"},
        {86460, nullptr},
        {90000, L"Modified since 1d, 1h"},
        {0, nullptr},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.elapsed);
        view->m_uiModificationCount = 1;
        // The last text the view showed.
        view->m_tLastModification = Now() - 1;
        view->UpdateModificationTexts();
        // Each round starts from a known "1s", so a text that was left alone can be told from one
        // that was cleared or kept from the round before.
        ASSERT_EQ(view->GetModificationTimeText(), L"Modified since 1s");
        // Moves the last modification back and leaves the clock alone, so the elapsed time is
        // exactly the case's number.
        view->m_tLastModification = Now() - run.elapsed;
        view->UpdateModificationTexts();
        const std::wstring expected = run.text ? run.text : L"Modified since 1s";
        EXPECT_EQ(view->GetModificationTimeText(), expected);
        EXPECT_EQ(TextOf(view->GetStModificationTime()), expected);
    }
}

TEST_F(TavikDiffModificationsTexts, CountedModificationsNameTheirNumber)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    // Called directly, past the filter for server, kind and table, to test the counting alone.
    view->OnTableModified(ElementsTableId());
    EXPECT_EQ(view->GetModificationText(), kRefreshOne);
    EXPECT_NE(view->m_tFirstModification, 0);
    clock.Advance(std::chrono::seconds(5));
    view->OnTableModified(ElementsTableId());
    EXPECT_EQ(view->GetModificationCount(), 2u);
    EXPECT_EQ(view->GetModificationText(), kRefreshTwo);
    // The first modification stays, the last one moves.
    EXPECT_EQ(view->m_tFirstModification, Now() - 5);
    EXPECT_EQ(view->m_tLastModification, Now());
    // The flag by itself does not touch the text; it shows only after the texts are worked out
    // again.
    view->m_bImportRunning = true;
    view->UpdateModificationTexts();
    EXPECT_EQ(view->GetModificationText(), kImportTwo);
    clock.Advance(std::chrono::seconds(3));
    view->OnTimer(CVTavikDiffOverviewView::kTimerId);
    // Counted from the last modification, 3 seconds ago, and not from the first, which is 8
    // seconds back by now.
    EXPECT_EQ(view->GetModificationTimeText(), L"Modified since 3s");
}

TEST_F(TavikDiffModificationsTexts, TheLockedSinceTextGrowsAndGoesWithTheLock)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    view->m_bDatabaseLocked = true;
    // The start of the lock, from which the timer works out the text.
    view->m_tLocked = Now();
    // The first number of each step is added to the clock: 1, then 2, then 2 + 58 = 60 seconds,
    // which is shown as "1m, 0s".
    const std::pair<int, const wchar_t*> steps[] = {
        {1, L"locked since 1s"}, {1, L"locked since 2s"}, {58, L"locked since 1m, 0s"}};
    for (const auto& [advance, text] : steps) {
        clock.Advance(std::chrono::seconds(advance));
        view->OnTimer(CVTavikDiffOverviewView::kTimerId);
        EXPECT_EQ(TextOf(view->GetEdLockedSince()), text);
    }
    // Another timer changes nothing.
    clock.Advance(std::chrono::seconds(1));
    // 61 seconds have passed, so a timer id that was not checked would show as "1m, 1s".
    view->OnTimer(CVTavikDiffOverviewView::kTimerId + 1);
    EXPECT_EQ(TextOf(view->GetEdLockedSince()), L"locked since 1m, 0s");

    view->m_bDatabaseLocked = false;
    // The timer also cleans up: at the first tick after the lock has gone, the text and the start
    // time are both cleared.
    view->OnTimer(CVTavikDiffOverviewView::kTimerId);
    EXPECT_EQ(TextOf(view->GetEdLockedSince()), L"");
    EXPECT_EQ(view->m_tLocked, 0);
}

using TavikDiffModificationsReceivers = TrackingTest;

TEST_F(TavikDiffModificationsReceivers, ReceiversFollowTheServerFromRegistrationToUnregistration)
{
    ASSERT_NO_FATAL_FAILURE(OpenComparing());
    // The distributors know the view by its receiver base classes, so the checks need pointers of
    // those types.
    auto* lost = static_cast<CConnectionLostReceiver*>(view);
    auto* changed = static_cast<CKezDbServerServerChangedReceiver*>(view);
    CKezDbServer& server = *left.connection;
    EXPECT_FALSE(server.CConnectionLostDistributor::IsRegistered(lost));
    view->RegisterServerReceivers(left.id);
    // Registering a second time must not add a second entry, as the single call at the end has to
    // remove the view completely.
    view->RegisterServerReceivers(left.id);
    EXPECT_TRUE(server.CConnectionLostDistributor::IsRegistered(lost));
    EXPECT_TRUE(server.CKezDbServerServerChangedDistributor::IsReceiverRegistered(changed));

    // A change of an element on the server arrives as a row event and counts.
    kez::tavik::CServerTables tables(left.writer);
    // Written through the writer's own session, so the change reaches the view only by way of the
    // server's notification to the console's connection.
    ASSERT_TRUE(tables.Write(kez::tavik::SDataElement{1, 1, "Red again", false, 1'700'000'000, 1'700'000'100, "r"}))
        << Narrow(tables.Error());
    // More than zero and not a fixed number, because one write sets several columns and may arrive
    // as more than one event.
    EXPECT_TRUE(Until([&] { return view->GetModificationCount() > 0; }));

    // Through the distributor, a lost connection of a compared server reaches the view.
    SConnectionLostPara para;
    para.connection = &server;
    // Handing out the loss through the distributor leaves the connection itself open, so
    // unregistering below still works on a live server.
    server.CConnectionLostDistributor::Distribute(para);
    EXPECT_TRUE(Until([&] { return view->GetModificationText() == L"Server not available."; }));

    view->UnregisterServerReceivers(left.id);
    EXPECT_FALSE(server.CConnectionLostDistributor::IsRegistered(lost));
    EXPECT_FALSE(server.CKezDbServerServerChangedDistributor::IsReceiverRegistered(changed));
}

} // namespace
} // namespace kez::tavikdiff::test
