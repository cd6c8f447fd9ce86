// The files comparison over plain records: pairing by UUID, the compared columns, the
// colours, the options and the rows of files only one side has, each case in both
// directions and both delivery orders; the icons and the keyword column's texts.

#include "gui/serverdiff/files/ServerDiffFilesComparer.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/files/ADKeywordIds.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using kez::serverdiff::CServerDiffFilesComparer;
using kez::serverdiff::CServerDiffFilesMatchMap;
using kez::serverdiff::SFilesCompareOptions;
using kez::serverdiff::SFilesRequest;

namespace files_comparer_test {
namespace {

// Short names for the two colours the expected rows use: a differing column is red, except a size
// that differs without a checksum difference, which is yellow.
constexpr unsigned long kRed = kez::serverdiff::kDifferenceColor;
constexpr unsigned long kYellow = kez::serverdiff::kSizeOnlyColor;

// One file as a case describes it. The cases fill it by position, so the order of the fields is
// part of their meaning: {1, "f.scn", 100, 7, 1, 3} is file 1 locked by 3. The defaults make {1}
// on both sides an equal pair.
struct SFile
{
    unsigned id;
    std::string name = "f.scn";
    std::uint64_t size = 100;
    // Record() keeps only the low 32 bits of this value, so two checksums in a case must differ
    // there to count as different.
    std::uint64_t checksum = 7;
    std::uint32_t owner = 1;
    std::uint32_t lockedBy = 0;
    // The order counts, and 0xFFFF ends the list for column 19 while still being counted in column
    // 18: {1, 0xFFFF} against {1} differs in 18 alone.
    std::vector<std::uint16_t> keywords = {};
    std::uint16_t type = 48;
};

// One row a case expects, found by its file id and not by its position. An empty side also means
// that its name column must be absent, not just blank.
struct SExpectedRow
{
    unsigned id;
    std::wstring left;  // empty: missing on the left
    std::wstring right; // empty: missing on the right
    // Keyed by column id, where the right side's column is the left one plus 200: a changed name
    // colours 2 and 202. Check() compares the whole map, so a colour that is not listed here fails
    // the case.
    std::map<std::uint32_t, unsigned long> colours = {};
};

struct SCase
{
    const char* name;
    std::vector<SFile> left;
    std::vector<SFile> right;
    SFilesCompareOptions options;
    std::vector<SExpectedRow> rows;
    // Last of the fields a case sets, so a case that leaves it out compares all the columns below.
    // A narrower value shows what happens when a column is not read, such as 0x400046, which
    // leaves out the checksum.
    std::uint32_t request = kAllColumns;
    static constexpr std::uint32_t kAllColumns = 0x400046 | 0x80 | 0x10 | 0x1000 | 0x100;
};

// Turns the request of a case into what the comparer takes. The two flags after the bits switch on
// columns 18 and 19 separately; here both follow the one keyword bit, so a case gets both columns
// or neither.
SFilesRequest Request(const SCase& c)
{
    const bool keywords = (c.request & eRequestKeywords) != 0;
    return {c.request, keywords, keywords};
}

// Builds the record the comparer receives. Fields not set here keep the defaults of VDBFD, so a
// test that needs a date or folder links sets them on the result.
VDBFD Record(const SFile& file)
{
    VDBFD record;
    record.uuid = CUUID(file.id);
    record.name = file.name;
    record.type = file.type;
    record.size = file.size;
    record.checksum = CCRC64(static_cast<std::uint32_t>(file.checksum), 0);
    record.owner = file.owner;
    record.lockedBy = file.lockedBy;
    record.keywords = file.keywords;
    return record;
}

// Collects the coloured columns of a row by asking for each id from 1 to 24 and its partner 200
// higher. A column without a colour gets no entry. A column id above 24 has to be added to this
// range, or its colour goes unnoticed.
std::map<std::uint32_t, unsigned long> Colours(const CRowForVListCtrl& row)
{
    std::map<std::uint32_t, unsigned long> colours = {};
    for (std::uint32_t id = 1; id <= 24; ++id)
        for (std::uint32_t column : {id, id + 200}) {
            CVListCtrlColor color;
            if (row.GetColor(color, column, kez::serverdiff::kBackgroundColor, true))
                colours[column] = color.GetColor();
        }
    return colours;
}

// Gives the row expected once the sides are swapped: the names change places and each colour moves
// to the partner column. A file only on the left, {1, "f.scn", "", {{202, red}}}, becomes {1, "",
// "f.scn", {{2, red}}}.
SExpectedRow Mirror(const SExpectedRow& row)
{
    SExpectedRow mirrored{row.id, row.right, row.left, {}};
    // Ids from 200 up belong to the right side and go down by 200, the others go up: 205 becomes 5
    // and 5 becomes 205.
    for (const auto& [column, colour] : row.colours)
        mirrored.colours[column >= 200 ? column - 200 : column + 200] = colour;
    return mirrored;
}

class SDFilesCompare : public ::testing::TestWithParam<SCase>
{
protected:
    void SetUp() override
    {
        // The recorder is shared by the tests, so it is emptied first; otherwise the count of 0
        // checked at the end could include another test's reports.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }

    // What the frame does in one run: every file into the match map as it arrives, then the
    // files left unpaired in UUID order.
    static std::vector<std::unique_ptr<CRowColorableImageableSmall>>
    Run(const SCase& c, const std::vector<SFile>& left, const std::vector<SFile>& right, bool rightFirst)
    {
        CServerDiffFilesMatchMap map;
        std::vector<std::unique_ptr<CRowColorableImageableSmall>> rows;
        // Delivers one side completely, so the side that comes second finds the first one's files
        // waiting in the map.
        const auto deliver = [&](const std::vector<SFile>& side, bool isRight) {
            for (const SFile& file : side) {
                // A fresh pointer for each file: a file that waits, or a pair the options leave
                // out, sets no row, and nothing is added for it.
                std::unique_ptr<CRowColorableImageableSmall> row;
                const auto match = map.Match(Record(file), isRight, Request(c), c.options, row);
                // EXPECT and not ASSERT, because the fatal form cannot be used in a function that
                // returns a value. A bad entry is a failure in each of the cases, as none has a
                // UUID twice on one side.
                EXPECT_TRUE(match == CServerDiffFilesMatchMap::eWaiting || match == CServerDiffFilesMatchMap::ePaired);
                if (row)
                    rows.push_back(std::move(row));
            }
        };
        if (rightFirst) {
            deliver(right, true);
            deliver(left, false);
        } else {
            deliver(left, false);
            deliver(right, true);
        }
        // Files still in the map have no partner. They count as differences, so with
        // showDifferences off they give no rows.
        if (c.options.showDifferences)
            for (auto& [uuid, entry] : map.GetMap()) {
                // An entry left over holds one side only, and the row is made from that side.
                const bool leftPresent = static_cast<bool>(entry.left);
                rows.push_back(CServerDiffFilesComparer::CreateMissingRow(
                    uuid, leftPresent ? *entry.left : *entry.right, leftPresent));
            }
        return rows;
    }

    // Compares without regard to the order of the rows, which changes with the order of delivery.
    // Equal counts together with a match for each expected id leave no room for an extra row, as
    // long as a case lists an id once.
    static void Check(const std::vector<std::unique_ptr<CRowColorableImageableSmall>>& rows,
                      const std::vector<SExpectedRow>& expected)
    {
        ASSERT_EQ(rows.size(), expected.size());
        for (const SExpectedRow& want : expected) {
            const CRowColorableImageableSmall* found = nullptr;
            for (const auto& row : rows)
                if (row->GetColumn<CUUID>(kez::serverdiff::kKeyColumn) == CUUID(want.id))
                    found = row.get();
            ASSERT_NE(found, nullptr) << "file " << want.id;
            // Asks for the column itself as well as its text, since a missing column also reads as
            // empty text and the text alone would not tell the two apart.
            EXPECT_EQ(found->HasColumn(2), !want.left.empty()) << "file " << want.id;
            EXPECT_EQ(found->HasColumn(202), !want.right.empty()) << "file " << want.id;
            EXPECT_EQ(found->GetColumn<std::wstring>(2), want.left) << "file " << want.id;
            EXPECT_EQ(found->GetColumn<std::wstring>(202), want.right) << "file " << want.id;
            EXPECT_EQ(Colours(*found), want.colours) << "file " << want.id;
        }
    }
};

// Runs each case four times: either side first, and with the sides as given or swapped. A fatal
// failure in Check() leaves only that call, so the remaining combinations still run.
TEST_P(SDFilesCompare, GivesTheExpectedRowsInBothDirectionsAndOrders)
{
    const SCase& c = GetParam();
    std::vector<SExpectedRow> mirrored;
    for (const SExpectedRow& row : c.rows)
        mirrored.push_back(Mirror(row));
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "right first" : "left first");
        Check(Run(c, c.left, c.right, rightFirst), c.rows);
        SCOPED_TRACE("sides swapped");
        Check(Run(c, c.right, c.left, rightFirst), mirrored);
    }
    // Covers all four runs: a normal comparison reports no error.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U);
}

// Filled by position: showDifferences, then the flag that hides differing pairs and keeps missing
// files, then the flag that drops a pair whose only difference is a yellow size.
const SFilesCompareOptions kDifferences{true, false, false};
const SFilesCompareOptions kIdentical{false, false, false};
const SFilesCompareOptions kOnlyMissing{true, true, false};
const SFilesCompareOptions kIgnoreHistory{true, false, true};

// The size cases depend on the checksum. 100 against 200 with equal checksums is yellow, and
// kIgnoreHistory drops the pair if nothing else differs. With checksums 7 and 8 as well, both
// columns are red and the pair stays under that option. If the checksum is not requested, 7 and 8
// are not compared and the size is yellow again.
const SCase kCases[] = {
    {"EqualPairShowsNothing", {{1}}, {{1}}, kDifferences, {}},
    {"EqualPairShownWithoutDifferences", {{1}}, {{1}}, kIdentical, {{1, L"f.scn", L"f.scn", {}}}},
    {"DifferingPairLeftOutWithoutDifferences",
     {{1}, {2}},
     {{1}, {2, "g.scn"}},
     kIdentical,
     {{1, L"f.scn", L"f.scn", {}}}},
    {"NameDiffersInCaseOnly",
     {{1, "a.scn"}},
     {{1, "A.scn"}},
     kDifferences,
     {{1, L"a.scn", L"A.scn", {{2, kRed}, {202, kRed}}}}},
    {"SameNameOtherUuidsAreTwoMissingFiles",
     {{1}},
     {{2}},
     kDifferences,
     {{1, L"f.scn", L"", {{202, kRed}}}, {2, L"", L"f.scn", {{2, kRed}}}}},
    {"MissingFilesLeftOutWithoutDifferences", {{1}}, {{2}}, kIdentical, {}},
    {"OwnerIdsDiffer",
     {{1, "f.scn", 100, 7, 1}},
     {{1, "f.scn", 100, 7, 2}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{11, kRed}, {211, kRed}}}}},
    {"LockedOnOneSide",
     {{1, "f.scn", 100, 7, 1, 3}},
     {{1}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{15, kRed}, {215, kRed}}}}},
    {"OnlyMissingHidesDifferingPairs",
     {{1, "a.scn"}, {2}},
     {{1, "b.scn"}},
     kOnlyMissing,
     {{2, L"f.scn", L"", {{202, kRed}}}}},
    {"SizeOnlyIgnoredForHistory", {{1, "f.scn", 100}}, {{1, "f.scn", 200}}, kIgnoreHistory, {}},
    {"SizeOnlyShownInYellow",
     {{1, "f.scn", 100}},
     {{1, "f.scn", 200}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{5, kYellow}, {205, kYellow}}}}},
    {"SizeAndNameShownDespiteHistoryOption",
     {{1, "a.scn", 100}},
     {{1, "b.scn", 200}},
     kIgnoreHistory,
     {{1, L"a.scn", L"b.scn", {{2, kRed}, {202, kRed}, {5, kYellow}, {205, kYellow}}}}},
    {"SizeAndChecksumDifferInRed",
     {{1, "f.scn", 100, 7}},
     {{1, "f.scn", 200, 8}},
     kIgnoreHistory,
     {{1, L"f.scn", L"f.scn", {{5, kRed}, {205, kRed}, {23, kRed}, {223, kRed}}}}},
    {"SizeDiffersWithoutChecksumColumn",
     {{1, "f.scn", 100, 7}},
     {{1, "f.scn", 200, 8}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{5, kYellow}, {205, kYellow}}}},
     0x400046},
    {"KeywordsInOtherOrderDiffer",
     {{1, "f.scn", 100, 7, 1, 0, {1, 2}}},
     {{1, "f.scn", 100, 7, 1, 0, {2, 1}}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{19, kRed}, {219, kRed}}}}},
    {"KeywordEndMarkCountsForTheNumberOnly",
     {{1, "f.scn", 100, 7, 1, 0, {1, 0xFFFF}}},
     {{1, "f.scn", 100, 7, 1, 0, {1}}},
     kDifferences,
     {{1, L"f.scn", L"f.scn", {{18, kRed}, {218, kRed}}}}},
    {"BothSidesEmpty", {}, {}, kDifferences, {}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SDFilesCompare, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

// The exact list also proves what is left out: dateCreated appears as 9 because its bit is set,
// and 19 comes without 18 because only the last flag is true. The UUID column 1 is not in a side
// row, which is why the missing row is given the UUID separately.
TEST(SDFilesRows, SideRowHoldsOnlyTheRequestedColumns)
{
    VDBFD record = Record({1});
    record.dateCreated = 5;
    const auto row = CServerDiffFilesComparer::CreateSideRow(record, {0x400046 | eRequestDateCreated, false, true});
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < row->GetColumnCount(); ++i)
        ids.push_back(row->GetColumnIdAt(i));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 3, 5, 9, 19}));
}

// A waiting row uses the ids below 200 whichever side it came from. With false for the left side,
// the values move to 202, 203 and 205, and the empty side keeps only the red of its name column,
// 2.
TEST(SDFilesRows, MissingRowCopiesTheValuesUnderTheSidesIds)
{
    const auto waiting = CServerDiffFilesComparer::CreateSideRow(Record({4, "x.scn", 9}), {0x400046, false, false});
    const auto row = CServerDiffFilesComparer::CreateMissingRow(CUUID(4U), *waiting, false);
    EXPECT_FALSE(row->HasColumn(2));
    EXPECT_EQ(row->GetColumn<std::wstring>(202), L"x.scn");
    EXPECT_EQ(row->GetColumn<std::uint64_t>(205), 9U);
    EXPECT_EQ(row->GetColumn<unsigned short>(203), 48U);
    EXPECT_EQ(row->GetColumn<CUUID>(1), CUUID(4U));
    EXPECT_EQ(Colours(*row), (std::map<std::uint32_t, unsigned long>{{2, kRed}}));
}

// A second file with the same UUID on one side must not pair with the first. It is refused with
// one report, and the first stays in the map, still waiting for the other side.
TEST(SDFilesRows, SameUuidTwiceOnOneSideIsReportedAndKept)
{
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    CServerDiffFilesMatchMap map;
    std::unique_ptr<CRowColorableImageableSmall> row;
    EXPECT_EQ(map.Match(Record({1}), false, {0x400046, false, false}, kDifferences, row),
              CServerDiffFilesMatchMap::eWaiting);
    EXPECT_EQ(map.Match(Record({1}), false, {0x400046, false, false}, kDifferences, row),
              CServerDiffFilesMatchMap::eBadEntry);
    EXPECT_EQ(map.GetCount(), 1U);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1U);
}

TEST(SDFilesRows, IconVariantsFollowTheRequest)
{
    const int base = kez::explore::GetImageIndexForObjectType(48);
    // Checks the layout the offsets rely on: blocks of eight icons starting at 40, so a base plus
    // 0 to 7 stays within the block of its type.
    ASSERT_TRUE(base >= 40 && base <= 144 && (base - 40) % 8 == 0) << base;
    VDBFD record = Record({1});
    record.folderLinks = 2;
    record.lockedBy = 3;
    record.dateExpiration = 10;
    // A state changes the icon only if its column was requested, though the record has all three
    // set. 0x10000 adds 1, 0x1000 adds 2 and 0x800000 adds 4, so 0x811000 gives 1 + 2 + 4 = 7.
    struct
    {
        std::uint32_t request;
        int offset;
    } const cases[] = {{0x400046, 0}, {0x10000, 1}, {0x1000, 2}, {0x20, 0}, {0x800000, 4}, {0x811000, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(CServerDiffFilesComparer::GetRowIcon(record, c.request), base + c.offset) << c.request;
    // Type 0 has no icon, and the offset must not be added to that: the result is -1 and not -1 +
    // 7 = 6.
    record.type = 0;
    EXPECT_EQ(CServerDiffFilesComparer::GetRowIcon(record, 0x811000), -1);
}

TEST(SDFilesRows, KeywordListTextsAndOrder)
{
    const std::vector<short> ids{3, -2};
    std::wstring text;
    EXPECT_EQ(KezAD::ADValueTraits<std::vector<short>>::GetText(text, ids), L"3, -2");
    EXPECT_TRUE(KezAD::ADValueTraits<std::vector<short>>::IsEqual(ids, {3, -2}));
    EXPECT_FALSE(KezAD::ADValueTraits<std::vector<short>>::IsEqual(ids, {3}));
    // A texter made with 255 reports server id 0 and writes the bare ids, an empty list as empty
    // text.
    const ADTexterDataKeywordsFromVectorOfShorts none(255);
    EXPECT_EQ(none.GetServerId(), 0U);
    EXPECT_EQ(none.GetText(text, ids), L"3, -2");
    EXPECT_EQ(none.GetText(text, {}), L"");
    // An empty list sorts before a filled one. The lists {1} and {2} are less in neither
    // direction, so here they count as equal for sorting.
    const ADLesserDataKeywordsFromVectorOfShorts unordered(true, 0);
    EXPECT_TRUE(unordered.IsLess({}, {1}));
    EXPECT_FALSE(unordered.IsLess({1}, {}));
    EXPECT_FALSE(unordered.IsLess({1}, {2}));
    EXPECT_FALSE(unordered.IsLess({2}, {1}));
}

// No thousands separators, however large the numbers, and an empty list still gives a complete
// text.
TEST(SDFilesRows, CountTextIsPlainDecimal)
{
    EXPECT_EQ(CServerDiffFilesFrame::CountText(40, 100), L"40 of 100");
    EXPECT_EQ(CServerDiffFilesFrame::CountText(0, 0), L"0 of 0");
    EXPECT_EQ(CServerDiffFilesFrame::CountText(1234567, 2000000), L"1234567 of 2000000");
}

} // namespace
} // namespace files_comparer_test

namespace files_comparer_test {
namespace {

// An archive's file row against the same file on a server: the archive keeps no holds, no
// expiration and no original-file checksum, so those columns differ where the server has one.
TEST(SDFilesArchive, ArchiveRowAgainstServerRecord)
{
    CRowFiles archived(0, CUUID(9U), L"clip.scn", 48, 100, false);
    archived.AddChecksum(CCRC64(7, 0));
    archived.AddOwnedBy(1, false);
    archived.AddAccessRights(0x0222);
    const VDBFD fromArchive = CServerDiffFilesFrame::RecordFromArchiveRow(archived);
    EXPECT_EQ(fromArchive.uuid, CUUID(9U));
    EXPECT_EQ(fromArchive.name, "clip.scn");
    EXPECT_EQ(fromArchive.size, 100U);
    EXPECT_EQ(fromArchive.lockedBy, 0U);
    EXPECT_EQ(fromArchive.dateExpiration, 0);

    // Starts as an exact copy, so that whatever a case reports comes from the one field it
    // changes.
    VDBFD onServer = fromArchive;
    const SFilesRequest request{0x400046 | 0x80 | 0x10 | 0x8, false, false};
    const SFilesCompareOptions options{true, false, false};
    // Each case adds the bit of one column and changes one field. The last one changes lockedBy
    // without requesting its column, so the difference must stay unseen.
    struct
    {
        const char* name;
        std::uint32_t extra;
        void (*change)(VDBFD&);
        std::set<std::uint32_t> differing;
    } const cases[] = {
        {"equal", 0, [](VDBFD&) {}, {}},
        {"locked on the server", 0x1000, [](VDBFD& r) { r.lockedBy = 2; }, {15, 215}},
        {"checked out on the server", 0x20, [](VDBFD& r) { r.checkedOutBy = 2; }, {13, 213}},
        {"expiring on the server", 0x800000, [](VDBFD& r) { r.dateExpiration = 50; }, {10, 210}},
        {"hold not shown", 0, [](VDBFD& r) { r.lockedBy = 2; }, {}},
    };
    for (const auto& c : cases) {
        VDBFD server = onServer;
        c.change(server);
        SFilesRequest withColumn = request;
        withColumn.request |= c.extra;
        // The archive is the left side and came first.
        const auto waiting = CServerDiffFilesComparer::CreateSideRow(fromArchive, withColumn);
        // The record that came second is compared with the waiting row of the first; true says
        // that this record is the right side.
        const auto row = CServerDiffFilesComparer::CreateCompareRow(server, *waiting, true, withColumn, options);
        std::set<std::uint32_t> differing;
        if (row)
            for (const auto& [column, colour] : Colours(*row))
                differing.insert(column);
        EXPECT_EQ(differing, c.differing) << c.name;
        // An equal pair must give no row at all. The set of columns alone would not show this, as
        // a row without colours leaves it empty too.
        EXPECT_EQ(row != nullptr, !c.differing.empty()) << c.name;
    }
}

} // namespace
} // namespace files_comparer_test
