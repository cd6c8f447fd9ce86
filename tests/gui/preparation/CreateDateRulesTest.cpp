/*
 * Tests how a date is taken from an object's history or from a fixed value and stored in a row.
 * The rules build on each other: an entry qualifies by kind and pattern, a selection picks an
 * index around the qualifying entries, and the time at that index becomes the date. The table
 * tests exercise these steps on made-up histories without a server. The fixture-based tests then
 * store dates in rows of files on a server, whose history comes through the connection.
 */
#include "gui/preparation/CreateDateRules.h"

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "gui/actionlog/ServerWorkerFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kez::preparation {
namespace {

using S = SCreateDateSettings;

// The origin kinds are values of one bit field, not separate flags: 0x10000000 + 0x20000000 +
// 0x40000000 gives 0x70000000, so kExternal contains the bits of the other three. A test of single
// bits would take an external copy for a creation or an import.
constexpr std::uint32_t kCreate = 0x10000000;
constexpr std::uint32_t kCopied = 0x20000000;
constexpr std::uint32_t kImport = 0x40000000;
constexpr std::uint32_t kExternal = 0x70000000;
constexpr std::uint32_t kData = 0x200;
constexpr std::uint32_t kName = 0x2;

CVHistoryEntry Entry(std::int64_t time, std::uint32_t changes, std::string extra = {})
{
    return CVHistoryEntry(time, CVHistoryBaseTypes::SERIAL(0, 0), 1, changes, std::move(extra));
}

// Oldest first: created, renamed, data changed, imported from an archive, data changed,
// copied from another server, renamed.
const std::vector<CVHistoryEntry>& Sample()
{
    // Times rise in steps of 100, so an expected date names its entry: 400 is the fourth. Built on
    // the first call and then shared, hence const.
    static const std::vector<CVHistoryEntry> history = {
        Entry(100, kCreate, "app=kez;ver=3"),
        Entry(200, kName),
        Entry(300, kData, "app=kez;ver=4"),
        Entry(400, kImport | kData, "archive=old.kza"),
        Entry(500, kData),
        Entry(600, kExternal, "server=North"),
        Entry(700, kName),
    };
    return history;
}

S Settings(std::int32_t dateKind, std::int32_t selection, std::int32_t entryKind, std::wstring pattern = L"*")
{
    S settings;
    settings.dateKind = dateKind;
    settings.historySelection = selection;
    settings.entryKind = entryKind;
    settings.extraInfoPattern = std::move(pattern);
    return settings;
}

TEST(CreateDateRulesTest, ThePatternGetsALeadingStar)
{
    // A star is put in front unless the text begins with one, and none is added at the end:
    // app=kez becomes *app=kez. An empty text becomes a single star.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"*"}, {L"*", L"*"}, {L"app=kez", L"*app=kez"}, {L"*ver=3*", L"*ver=3*"}, {L"a*", L"*a*"},
    };
    for (const auto& [text, pattern] : cases)
        EXPECT_EQ(MakeExtraInfoPattern(text), pattern);
}

TEST(CreateDateRulesTest, EntryKindsAndPatternsPickTheQualifyingEntries)
{
    struct Case
    {
        std::uint32_t changes;
        const char* extra;
        std::int32_t entryKind;
        const char* pattern;
        bool qualifies;
    };
    // The entry kind and the pattern both have to fit. An empty pattern and * accept an entry
    // without extra info, *x does not. Kinds 5 and -1 lie outside the known ones and accept
    // nothing, even with an empty pattern.
    const Case cases[] = {
        {kName, "", S::eEntryAny, "", true},
        {kName, "", S::eEntryAny, "*", true},
        {kCreate, "", S::eEntryCreate, "", true},
        {kCreate | kData, "", S::eEntryCreate, "", true},
        {kCopied, "", S::eEntryCreate, "", false},
        {kExternal, "", S::eEntryCreate, "", false},
        {kImport, "", S::eEntryImport, "", true},
        {kExternal, "", S::eEntryImport, "", false},
        {kExternal, "", S::eEntryExternalCopy, "", true},
        {kCreate, "", S::eEntryExternalCopy, "", false},
        {kData, "", S::eEntryDataChange, "", true},
        {kData | kName, "", S::eEntryDataChange, "", true},
        {kName, "", S::eEntryDataChange, "", false},
        // Only plain changes count as a data change, not an import that carries data.
        {kImport | kData, "", S::eEntryDataChange, "", false},
        {kCreate | kData, "", S::eEntryDataChange, "", false},
        {kName, "", 5, "", false},
        {kName, "", -1, "", false},
        {kImport, "archive=old.kza", S::eEntryImport, "*old*", true},
        {kImport, "archive=old.kza", S::eEntryImport, "*new*", false},
        {kImport, "", S::eEntryImport, "*", true},
        {kImport, "", S::eEntryImport, "*x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryEntryQualifies(Entry(1, c.changes, c.extra), c.entryKind, c.pattern), c.qualifies)
            << std::hex << c.changes << " '" << c.extra << "' kind " << c.entryKind << " '" << c.pattern << "'";
}

TEST(CreateDateRulesTest, TheSelectionPicksAnEntryAroundTheQualifyingOnes)
{
    struct Case
    {
        const char* name;
        S settings;
        std::int64_t date; // 0: none
    };
    // Plain data changes lie at 300 and 500, as 400 is an import. After the newest of them comes
    // 600, before it 400. Before the oldest stops at the first entry and after the newest at the
    // last, while before the newest gives no date when that is the first entry. Auto ignores kind
    // and pattern, so *none* still yields 100; it goes by the date kind, where 0 takes the oldest
    // entry and 1 the newest.
    const Case cases[] = {
        {"auto, creation date: oldest entry", Settings(0, S::eHistoryAuto, S::eEntryImport, L"*none*"), 100},
        {"auto, modification date: newest entry", Settings(1, S::eHistoryAuto, S::eEntryCreate), 700},
        {"oldest of all", Settings(0, S::eHistoryOldest, S::eEntryAny), 100},
        {"newest of all", Settings(0, S::eHistoryNewest, S::eEntryAny), 700},
        {"oldest data change", Settings(0, S::eHistoryOldest, S::eEntryDataChange), 300},
        {"newest data change", Settings(1, S::eHistoryNewest, S::eEntryDataChange), 500},
        {"oldest data change with pattern", Settings(0, S::eHistoryOldest, S::eEntryAny, L"*ver=4*"), 300},
        {"before the oldest, which is the first entry", Settings(0, S::eHistoryBeforeOldest, S::eEntryCreate), 100},
        {"before the oldest import", Settings(0, S::eHistoryBeforeOldest, S::eEntryImport), 300},
        {"after the oldest import", Settings(0, S::eHistoryAfterOldest, S::eEntryImport), 500},
        {"after the oldest, which is the last entry", Settings(0, S::eHistoryAfterOldest, S::eEntryAny, L"*x*"), 0},
        {"before the newest data change", Settings(0, S::eHistoryBeforeNewest, S::eEntryDataChange), 400},
        {"before the newest, which is the first entry", Settings(0, S::eHistoryBeforeNewest, S::eEntryCreate), 0},
        {"after the newest data change", Settings(0, S::eHistoryAfterNewest, S::eEntryDataChange), 600},
        {"after the newest, which is the last entry", Settings(0, S::eHistoryAfterNewest, S::eEntryAny), 700},
        {"after the external copy", Settings(1, S::eHistoryAfterNewest, S::eEntryExternalCopy), 700},
        {"nothing qualifies", Settings(0, S::eHistoryOldest, S::eEntryImport, L"*server*"), 0},
        {"unknown entry kind", Settings(0, S::eHistoryOldest, 7), 0},
        {"unknown selection", Settings(0, 9, S::eEntryAny), 0},
        {"empty pattern matches all", Settings(0, S::eHistoryNewest, S::eEntryAny, L""), 700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFromHistory(Sample(), c.settings), c.date) << c.name;
}

TEST(CreateDateRulesTest, EdgesOfShortHistories)
{
    struct Case
    {
        const char* name;
        std::vector<CVHistoryEntry> history;
        S settings;
        std::optional<std::size_t> index;
        std::int64_t date;
    };
    // With one entry, stepping before or after the oldest stays on index 0, but stepping before
    // the newest finds nothing. An entry whose time is 0 is still selected: the index is 0 and so
    // is the date.
    const Case cases[] = {
        {"empty under auto", {}, Settings(0, S::eHistoryAuto, S::eEntryAny), std::nullopt, 0},
        {"empty under oldest", {}, Settings(1, S::eHistoryOldest, S::eEntryAny), std::nullopt, 0},
        {"one entry, before newest",
         {Entry(5, kCreate)},
         Settings(0, S::eHistoryBeforeNewest, S::eEntryAny),
         std::nullopt,
         0},
        {"one entry, after oldest", {Entry(5, kCreate)}, Settings(0, S::eHistoryAfterOldest, S::eEntryAny), 0, 5},
        {"one entry, before oldest", {Entry(5, kCreate)}, Settings(0, S::eHistoryBeforeOldest, S::eEntryAny), 0, 5},
        // A time of 0 is no date.
        {"entry without time", {Entry(0, kCreate), Entry(9, kData)}, Settings(0, S::eHistoryAuto, S::eEntryAny), 0, 0},
    };
    for (const Case& c : cases) {
        // Index and date are checked apart, since a date of 0 alone does not tell a missing entry
        // from one without a time.
        EXPECT_EQ(SelectHistoryEntry(c.history, c.settings), c.index) << c.name;
        EXPECT_EQ(DateFromHistory(c.history, c.settings), c.date) << c.name;
    }
}

// Rows of a server's files get their dates through the console's connection.
class CreateDateRowTest : public kez::actionlog::test::ServerWorkerFixture
{
protected:
    std::vector<kez::engine::HistoryRecord> History(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::HistoryRecord> history;
        EXPECT_TRUE(engine->GetHistory(admin, uuid, history, error)) << error.GetText();
        return history;
    }
};

TEST_F(CreateDateRowTest, RowsGetTheFixedOrTheHistoryDateInTheChosenColumn)
{
    const CUUID file = AddFile("a.scn");
    CVDBConstants::DBERROR error;
    // The rename adds to the history, so that the oldest and the newest are different entries.
    ASSERT_TRUE(engine->Rename(admin, file, "b.scn", error)) << error.GetText();
    const std::vector<kez::engine::HistoryRecord> history = History(file);
    ASSERT_GE(history.size(), 2u);
    const std::int64_t oldest = history.front().time;
    const std::int64_t newest = history.back().time;

    struct Case
    {
        const char* name;
        S settings;
        std::int64_t created; // 0: column 9 absent
        std::int64_t modified;
    };
    // A date other than 0 is used as it stands; 0 sends the rule to the history. If no entry
    // qualifies or the date kind is -1, no column is written, yet StoreDateOfRow still returns
    // true.
    const Case cases[] = {
        {"fixed creation date", S{1262347200, 0, 0, 0, L"*"}, 1262347200, 0},
        {"fixed modification date", S{1262347200, 1, 0, 0, L"*"}, 0, 1262347200},
        {"history, creation date", S{0, 0, S::eHistoryAuto, 0, L"*"}, oldest, 0},
        {"history, modification date", S{0, 1, S::eHistoryAuto, 0, L"*"}, 0, newest},
        {"history, nothing qualifies", S{0, 0, S::eHistoryOldest, S::eEntryImport, L"*"}, 0, 0},
        {"no date kind", S{1262347200, -1, 0, 0, L"*"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh row per case, or a date column left by the case before would satisfy or spoil
        // the checks.
        auto row = Row(file, L"b.scn");
        EXPECT_TRUE(StoreDateOfRow(*row, c.settings));
        EXPECT_EQ(row->HasColumn(CRowFiles::eColDateCreated), c.created != 0);
        EXPECT_EQ(row->HasColumn(CRowFiles::eColDateModified), c.modified != 0);
        if (c.created) {
            EXPECT_EQ(row->GetDateCreated().GetTime(), c.created);
        }
        if (c.modified) {
            EXPECT_EQ(row->GetDateModified().GetTime(), c.modified);
        }
    }
}

TEST_F(CreateDateRowTest, RowsThatCannotBeReadGetNoDate)
{
    // Names no object of the server.
    const CUUID file(4711);
    struct Case
    {
        const char* name;
        std::unique_ptr<CRowFiles> row;
        S settings;
    };
    // The last two rows carry the fixed date 5 and need no history, yet they fail too: the row
    // must have a connected server in either mode. The first has a connected server but an id with
    // no object behind it.
    Case cases[] = {
        {"object gone", Row(file, L"a.scn"), S{0, 0, 0, 0, L"*"}},
        {"no server", std::make_unique<CRowFiles>(0, file, L"a.scn", kTypeScene, 10, false), S{5, 0, 0, 0, L"*"}},
        {"server not connected", std::make_unique<CRowFiles>(200, file, L"a.scn", kTypeScene, 10, false),
         S{5, 0, 0, 0, L"*"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // False marks a row that cannot be read, apart from the true of a readable row whose
        // history holds no fitting entry.
        EXPECT_FALSE(StoreDateOfRow(*c.row, c.settings));
        EXPECT_FALSE(c.row->HasColumn(CRowFiles::eColDateCreated));
    }
}

} // namespace
} // namespace kez::preparation
