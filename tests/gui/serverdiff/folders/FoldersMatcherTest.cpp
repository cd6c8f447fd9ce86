// The folders match over plain records: pairing by UUID, the compared properties, the options
// and the "missing" rows, each case in both directions and both delivery orders.

#include "gui/serverdiff/folders/FoldersMatcher.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using kez::serverdiff::CFoldersMatcher;

namespace folders_matcher_test {
namespace {

// One side's object as a case writes it. The defaults make two objects with the same id and path
// equal in each compared property, so a case spells out values only up to the one that differs.
struct SObject
{
    unsigned id;
    std::wstring path;
    std::uint16_t type = 1;
    std::uint16_t owner = 1;
    std::uint16_t access = 0x0222;
    std::int64_t created = 1000;
    std::int64_t expiration = 0;
};

// A row as it should come out, found by its id. A missing side has an empty path, and the
// highlight then sits on the path cell of that side: an object held only by the left has {202}.
struct SExpectedRow
{
    unsigned id;
    std::wstring left;  // empty: missing on the left
    std::wstring right; // empty: missing on the right
    std::set<std::uint32_t> highlighted;
};

// One comparison, written for the direction left to right. The rows of the opposite direction are
// derived by Mirror(), so a case never lists them.
struct SCase
{
    const char* name;
    std::vector<SObject> left;
    std::vector<SObject> right;
    // The properties to compare, as bits; one that is not requested can differ without giving a
    // row.
    std::uint32_t request;
    bool showDifferences;
    bool showOnlyMissing;
    std::vector<SExpectedRow> rows;
};

// Requests all six properties that the cases vary. With only 0x2 | 0x4, as in
// RemovedColumnsAreNotCompared, differing owner, access rights and dates give no row.
constexpr std::uint32_t kAll = 0x2 | 0x4 | 0x8 | 0x10 | 0x200 | 0x800000;

// The path has no place in the record; it is handed to ProcessFolder as an argument of its own.
VDBFD Record(const SObject& object)
{
    VDBFD record;
    record.uuid = CUUID(object.id);
    record.type = object.type;
    record.owner = object.owner;
    record.accessRights = object.access;
    record.dateCreated = object.created;
    record.dateExpiration = object.expiration;
    return record;
}

// Collects the coloured cells of both sides by asking for each compared column and its counterpart
// 200 higher. A cell with a colour other than the difference colour fails the case here.
std::set<std::uint32_t> Highlighted(const CRowForVListCtrl& row)
{
    std::set<std::uint32_t> cells;
    for (std::uint32_t id : {2U, 3U, 9U, 10U, 11U, 17U})
        for (std::uint32_t column : {id, id + 200})
            if (row.HasColor(column, 2, nullptr)) {
                CVListCtrlColor color;
                EXPECT_TRUE(row.GetColor(color, column, 2, true));
                EXPECT_EQ(color.GetColor(), kez::serverdiff::kDifferenceColor);
                cells.insert(column);
            }
    return cells;
}

// The cell holds an entry of the path tree and not a text, so the full path can be read only with
// the tree that the matcher filled. An absent or empty cell gives an empty string, which the
// expected rows use for "missing".
std::wstring PathOf(const CFileManager& tree, const CRow& row, std::uint32_t column)
{
    const AD<CFileManagerFile>* value = KezAD::ADCast<CFileManagerFile>(row.FindValue(column));
    return value && value->Get() ? tree.GetFullPath(value->Get(), false) : std::wstring();
}

// Swaps the paths and moves each highlighted column to the other side: {202} becomes {2}, while a
// pair such as {17, 217} maps onto itself.
SExpectedRow Mirror(const SExpectedRow& row)
{
    SExpectedRow mirrored{row.id, row.right, row.left, {}};
    for (std::uint32_t column : row.highlighted)
        mirrored.highlighted.insert(column >= 200 ? column - 200 : column + 200);
    return mirrored;
}

class SDFoldersMatch : public ::testing::TestWithParam<SCase>
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }

    // Runs one comparison; rightFirst delivers the right side's objects first.
    std::vector<std::unique_ptr<CRowForVListCtrl>> Run(CFileManager& tree, const std::vector<SObject>& left,
                                                       const std::vector<SObject>& right, bool rightFirst)
    {
        const SCase& c = GetParam();
        // The matcher ends with this function but the rows are returned, and their path cells
        // refer to the tree. That is why the tree belongs to the caller and has to outlive the
        // rows.
        CFoldersMatcher matcher(tree);
        matcher.SetOptions({c.request, c.showDifferences, c.showOnlyMissing});
        std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
        // The sink takes over each row it is given, so no row is lost when a check fails.
        const auto sink = [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); };
        const auto deliver = [&](const std::vector<SObject>& side, bool isLeft) {
            // The first delivery of an object waits in the matcher. The second one, from the other
            // side, completes the pair, and its row, if the options want one, goes to the sink at
            // once.
            for (const SObject& object : side)
                EXPECT_TRUE(matcher.ProcessFolder(Record(object), nullptr, object.path, isLeft, true, sink));
        };
        if (rightFirst) {
            deliver(right, false);
            deliver(left, true);
        } else {
            deliver(left, true);
            deliver(right, false);
        }
        // What is still waiting has no partner, so this step yields the "missing" rows and must
        // come after both deliveries. Nothing may be pending afterwards.
        matcher.CompareData(nullptr, sink, nullptr);
        EXPECT_EQ(matcher.GetPendingCount(), 0U);
        return rows;
    }

    void Check(const CFileManager& tree, const std::vector<std::unique_ptr<CRowForVListCtrl>>& rows,
               const std::vector<SExpectedRow>& expected)
    {
        // With the count equal and each expected id found below, a surplus row cannot slip
        // through. The order of the rows is left open, since it depends on the delivery.
        ASSERT_EQ(rows.size(), expected.size());
        for (const SExpectedRow& want : expected) {
            const CRowForVListCtrl* found = nullptr;
            for (const auto& row : rows)
                if (row->GetColumn<CUUID>(1) == CUUID(want.id))
                    found = row.get();
            ASSERT_NE(found, nullptr) << "object " << want.id;
            EXPECT_EQ(PathOf(tree, *found, 2), want.left) << "object " << want.id;
            EXPECT_EQ(PathOf(tree, *found, 202), want.right) << "object " << want.id;
            // A row has the type column of a side only if that side holds the object, so it must
            // agree with the path being present.
            EXPECT_EQ(found->HasColumn(3), !want.left.empty());
            EXPECT_EQ(found->HasColumn(203), !want.right.empty());
            EXPECT_EQ(Highlighted(*found), want.highlighted) << "object " << want.id;
        }
    }
};

TEST_P(SDFoldersMatch, GivesTheExpectedRowsInBothDirectionsAndOrders)
{
    const SCase& c = GetParam();
    // Each case is run four times: both delivery orders, each with the sides as written and
    // swapped. The result may not depend on either.
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "right first" : "left first");
        // Each run gets a fresh tree, so no path entry of an earlier run can help or disturb it.
        // The returned rows last until the end of the Check call and thus go before the tree.
        CFileManager tree;
        Check(tree, Run(tree, c.left, c.right, rightFirst), c.rows);
        CFileManager swappedTree;
        std::vector<SExpectedRow> mirrored;
        for (const SExpectedRow& row : c.rows)
            mirrored.push_back(Mirror(row));
        SCOPED_TRACE("sides swapped");
        Check(swappedTree, Run(swappedTree, c.right, c.left, rightFirst), mirrored);
    }
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U);
}

// Pairing goes by UUID alone: in SamePathOtherUuids the path "A" under ids 1 and 2 gives two
// "missing" rows and no pair. For access rights, 0x0222 and 0x0333 agree in the bits 0x0222 and
// count as equal, while 0x0222 and 0x0022 differ in 0x0200 and highlight 17 and 217. In
// ShowOnlyMissing, object 1 has the paths "A" and "A2" but exists on both sides, so it is left
// out.
const SCase kCases[] = {
    {"IdenticalShowDifferences", {{1, L"A"}, {2, L"A/B"}}, {{1, L"A"}, {2, L"A/B"}}, kAll, true, false, {}},
    {"IdenticalShowDifferencesOff",
     {{1, L"A"}, {2, L"A/B"}},
     {{1, L"A"}, {2, L"A/B"}},
     kAll,
     false,
     false,
     {{1, L"A", L"A", {}}, {2, L"A/B", L"A/B", {}}}},
    {"DifferingRowsLeftOutWhenShowDifferencesOff",
     {{1, L"A"}, {2, L"B"}},
     {{1, L"A"}, {2, L"b"}, {3, L"C"}},
     kAll,
     false,
     false,
     {{1, L"A", L"A", {}}}},
    {"PathsDifferInCaseOnly", {{1, L"A/x"}}, {{1, L"A/X"}}, kAll, true, false, {{1, L"A/x", L"A/X", {2, 202}}}},
    {"SamePathOtherUuids", {{1, L"A"}}, {{2, L"A"}}, kAll, true, false, {{1, L"A", L"", {202}}, {2, L"", L"A", {2}}}},
    {"AccessDiffersOutsideWriteBits", {{1, L"A", 1, 1, 0x0222}}, {{1, L"A", 1, 1, 0x0333}}, kAll, true, false, {}},
    {"AccessDiffersInWorldWrite",
     {{1, L"A", 1, 1, 0x0222}},
     {{1, L"A", 1, 1, 0x0022}},
     kAll,
     true,
     false,
     {{1, L"A", L"A", {17, 217}}}},
    {"TypeOwnerAndCreationDiffer",
     {{1, L"A", 1, 1, 0x0222, 1000}},
     {{1, L"A", 2, 3, 0x0222, 2000}},
     kAll,
     true,
     false,
     {{1, L"A", L"A", {3, 203, 9, 209, 11, 211}}}},
    {"ExpirationSetOnOneSide",
     {{1, L"A", 1, 1, 0x0222, 1000, 0}},
     {{1, L"A", 1, 1, 0x0222, 1000, 5000}},
     kAll,
     true,
     false,
     {{1, L"A", L"A", {10, 210}}}},
    {"RemovedColumnsAreNotCompared",
     {{1, L"A", 1, 1, 0x0222, 1000, 0}},
     {{1, L"A", 1, 7, 0x0002, 3000, 5000}},
     0x2 | 0x4,
     true,
     false,
     {}},
    {"ShowOnlyMissing",
     {{1, L"A"}, {2, L"B"}},
     {{1, L"A2"}, {3, L"C"}},
     kAll,
     true,
     true,
     {{2, L"B", L"", {202}}, {3, L"", L"C", {2}}}},
    {"EmptySide", {}, {{1, L"A"}, {2, L"A/B"}}, kAll, true, false, {{1, L"", L"A", {2}}, {2, L"", L"A/B", {2}}}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SDFoldersMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

// One call of the progress callback: with isRange set it announces the total, otherwise the
// position reached.
struct SProgressStep
{
    bool isRange;
    std::uint32_t value;
    std::wstring text;
    // Needed so that the whole vectors of steps can be compared at once.
    bool operator==(const SProgressStep&) const = default;
};

TEST(SDFoldersCompare, ReportsProgressEveryHundredAndAtTheEnd)
{
    // The counts cover an empty comparison, one below the first hundred, and one that passes two
    // hundreds and ends between them.
    for (unsigned count : {0U, 2U, 250U}) {
        CFileManager tree;
        CFoldersMatcher matcher(tree);
        for (unsigned i = 1; i <= count; ++i) {
            VDBFD record;
            record.uuid = CUUID(i);
            record.type = 1;
            // Even numbers go to the left and odd ones to the right, so no UUID meets a partner
            // and each object stays for CompareData. No pair is completed here, so no sink is
            // needed.
            ASSERT_TRUE(matcher.ProcessFolder(record, nullptr, L"F" + std::to_wstring(i), i % 2 == 0, true, nullptr));
        }
        std::vector<SProgressStep> steps;
        std::size_t rows = 0;
        matcher.CompareData(
            nullptr,
            [&rows](CRowForVListCtrl* row) {
                // The sink owns the row, and as only the number matters it is deleted at once.
                ++rows;
                delete row;
            },
            [&steps](bool isRange, std::uint32_t value, const std::wstring& text) {
                steps.push_back({isRange, value, text});
            });
        EXPECT_EQ(rows, count);
        // For 250 the steps are the range of 250, then "100 of 250", "200 of 250" and "250 of
        // 250". For 0 they are the range and "0 of 0", so the end is reported even when there is
        // nothing to compare. Only the range text uses the grouped number.
        std::vector<SProgressStep> expected{
            {true, count, L"Comparing " + kez::serverdiff::GroupedNumber(count) + L" items"}};
        for (unsigned i = 100; i <= count; i += 100)
            expected.push_back({false, i, std::to_wstring(i) + L" of " + std::to_wstring(count)});
        expected.push_back({false, count, std::to_wstring(count) + L" of " + std::to_wstring(count)});
        EXPECT_EQ(steps, expected) << count;
    }
}

TEST(SDFoldersCompare, StopLeavesTheRestForClear)
{
    CFileManager tree;
    CFoldersMatcher matcher(tree);
    for (unsigned i = 1; i <= 5; ++i) {
        VDBFD record;
        record.uuid = CUUID(i);
        ASSERT_TRUE(matcher.ProcessFolder(record, nullptr, L"F" + std::to_wstring(i), true, false, nullptr));
    }
    int calls = 0;
    std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
    // The stop callback answers no twice and then yes. Two of the five objects have become rows by
    // then, and the other three stay pending until Clear() drops them.
    matcher.CompareData([&calls] { return ++calls > 2; }, [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); },
                        nullptr);
    EXPECT_EQ(rows.size(), 2U);
    EXPECT_EQ(matcher.GetPendingCount(), 3U);
    matcher.Clear();
    EXPECT_EQ(matcher.GetPendingCount(), 0U);
}

TEST(SDFoldersCompare, SecondDeliveryFromOneSideIsTakenOnce)
{
    CFileManager tree;
    CFoldersMatcher matcher(tree);
    VDBFD record;
    record.uuid = CUUID(7U);
    record.type = 1;
    ASSERT_TRUE(matcher.ProcessFolder(record, nullptr, L"A", true, true, nullptr));
    // The repeated delivery is accepted without an error, but it neither adds a second entry nor
    // pairs the object with itself, so one object remains pending.
    ASSERT_TRUE(matcher.ProcessFolder(record, nullptr, L"A", true, true, nullptr));
    EXPECT_EQ(matcher.GetPendingCount(), 1U);
}

TEST(SDFoldersCompare, RowsKeepSideValuesTreeEntriesAndImage)
{
    CFileManager tree;
    CFoldersMatcher matcher(tree);
    // Differences are off so that a pair counted as equal gives a row to look at.
    matcher.SetOptions({kAll, false, false});
    // The image is derived from the type: type 2 gives 102, the value checked below.
    matcher.SetImageOfType([](std::uint16_t type) { return 100 + type; });
    VDBFD left;
    left.uuid = CUUID(1U);
    left.type = 2;
    left.owner = 4;
    left.accessRights = 0x0202;
    left.dateCreated = 77;
    // The copy takes over the UUID, which makes the two records a pair.
    VDBFD right = left;
    // 0x0202 and 0x0203 differ in the bit 0x0001 only, which is not compared. The pair counts as
    // equal, yet the row must keep each side's own value.
    right.accessRights = 0x0203;
    const CUUID parent(9U);
    std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
    const auto sink = [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); };
    ASSERT_TRUE(matcher.ProcessFolder(left, &parent, L"P/Q", true, true, sink));
    ASSERT_TRUE(matcher.ProcessFolder(right, nullptr, L"P/Q", false, true, sink));
    // The row is there without a call of CompareData, because the second delivery completed the
    // pair.
    ASSERT_EQ(rows.size(), 1U);
    const CRowForVListCtrl& row = *rows[0];
    // Equal paths share the tree's one entry; the other values are the row's own copies.
    EXPECT_EQ(KezAD::ADCast<CFileManagerFile>(row.FindValue(2))->Get(), tree.FindFile(L"P/Q"));
    EXPECT_EQ(KezAD::ADCast<CFileManagerFile>(row.FindValue(202))->Get(), tree.FindFile(L"P/Q"));
    EXPECT_EQ(row.GetColumn<unsigned short>(3), 2);
    EXPECT_EQ(row.GetColumn<unsigned short>(203), 2);
    EXPECT_EQ(row.GetColumn<unsigned short>(11), 4);
    EXPECT_EQ(row.GetColumn<unsigned short>(17), 0x0202);
    EXPECT_EQ(row.GetColumn<unsigned short>(217), 0x0203);
    EXPECT_EQ(row.GetColumn<CTimeVQZA>(209).GetTime(), 77);
    EXPECT_EQ(const_cast<CRowForVListCtrl&>(row).GetImageSmall(), 102);
    // A clone outlives its original.
    std::unique_ptr<CRow> clone(row.Clone());
    // This destroys the original, so the reference row may not be used from here on. The clone
    // must hold its own copies of the values for the checks below.
    rows.clear();
    EXPECT_EQ(clone->GetColumn<unsigned short>(217), 0x0203);
    EXPECT_EQ(clone->GetColumn<CTimeVQZA>(9).GetTime(), 77);
}

TEST(SDFoldersCompare, MissingRowCarriesTheParentOfAnArchiveEntry)
{
    CFileManager tree;
    CFoldersMatcher matcher(tree);
    VDBFD record;
    record.uuid = CUUID(3U);
    record.type = 1;
    const CUUID parent(8U);
    // The object comes from the right side, so its parent is expected in column 225, which is 25
    // plus 200, and column 25 must be absent.
    ASSERT_TRUE(matcher.ProcessFolder(record, &parent, L"data/X", false, true, nullptr));
    std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
    matcher.CompareData(
        nullptr, [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); }, nullptr);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0]->GetColumn<CUUID>(225), parent);
    EXPECT_FALSE(rows[0]->HasColumn(25));
}

TEST(SDFoldersArchivePath, WalksTheIndexUpToTheTop)
{
    kez::serverdiff::ArchiveFolderIndex index;
    // Each entry holds the parent, the own UUID and the name. An empty parent marks the top of the
    // archive's folders, and the path puts "data" in front of it.
    index[CUUID(1U)] = {CUUID(), CUUID(1U), L"Top"};
    index[CUUID(2U)] = {CUUID(1U), CUUID(2U), L"Mid"};
    index[CUUID(3U)] = {CUUID(2U), CUUID(3U), L"Leaf"};
    // The parent 99 is not in the index, so the walk ends there and the orphan is placed directly
    // below "data".
    index[CUUID(4U)] = {CUUID(99U), CUUID(4U), L"Orphan"};
    // Entries 5 and 6 name each other as parent. The walk from 5 adds Loop5 and Loop6 and must
    // stop on meeting 5 again, which gives "data/Loop6/Loop5" and not an endless loop.
    index[CUUID(5U)] = {CUUID(6U), CUUID(5U), L"Loop5"};
    index[CUUID(6U)] = {CUUID(5U), CUUID(6U), L"Loop6"};
    EXPECT_EQ(kez::serverdiff::GetArchiveFolderPath(index, CUUID(3U)), L"data/Top/Mid/Leaf");
    EXPECT_EQ(kez::serverdiff::GetArchiveFolderPath(index, CUUID(4U)), L"data/Orphan");
    // A UUID without an entry adds no name, so just the top "data" is left.
    EXPECT_EQ(kez::serverdiff::GetArchiveFolderPath(index, CUUID(42U)), L"data");
    EXPECT_EQ(kez::serverdiff::GetArchiveFolderPath(index, CUUID(5U)), L"data/Loop6/Loop5");
}

} // namespace
} // namespace folders_matcher_test
