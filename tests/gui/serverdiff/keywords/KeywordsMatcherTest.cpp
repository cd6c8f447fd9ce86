// The keywords match over plain keyword lists: pairing by id, name and count differences, the
// options and the one-sided rows, each case in both directions and both delivery orders.

#include "gui/serverdiff/keywords/KeywordsMatcher.h"

#include "gui/serverdiff/keywords/ADTexterDataKeywordAssignedCnt.h"
#include "gui/serverdiff/keywords/KeywordsReader.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using kez::serverdiff::CKeywordsMatcher;

namespace keywords_matcher_test {
namespace {

struct SKeyword
{
    std::uint16_t id;
    std::wstring name;
    unsigned long count = 0;
};

// What one result row must hold. An empty name means that the row lacks that side, and its count
// is then expected to be 0.
struct SExpectedRow
{
    std::uint16_t id;
    std::wstring left; // empty: missing on the left
    unsigned long leftCount;
    std::wstring right; // empty: missing on the right
    unsigned long rightCount;
    std::set<std::uint32_t> highlighted;
};

struct SCase
{
    const char* name;
    std::vector<SKeyword> left;
    std::vector<SKeyword> right;
    bool showDifferences;
    bool showOnlyMissing;
    std::vector<SExpectedRow> rows;
};

// Turns an expected row into the one wanted when left and right are exchanged. Highlighted columns
// move by 200 in the matching direction, so {202} becomes {2}, while {2, 202} stays the same set.
SExpectedRow Mirror(const SExpectedRow& row)
{
    SExpectedRow mirrored{row.id, row.right, row.rightCount, row.left, row.leftCount, {}};
    for (std::uint32_t column : row.highlighted)
        mirrored.highlighted.insert(column >= 200 ? column - 200 : column + 200);
    return mirrored;
}

class SDKeywordsMatch : public ::testing::TestWithParam<SCase>
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }

    // Feeds both sides to a fresh matcher in the wanted order and returns the rows it produced.
    // The options must be set before the first keyword, because a pair can be settled as soon as
    // its second half arrives.
    static std::vector<std::unique_ptr<CRowForVListCtrl>> Run(const SCase& c, const std::vector<SKeyword>& left,
                                                              const std::vector<SKeyword>& right, bool rightFirst)
    {
        CKeywordsMatcher matcher;
        matcher.SetOptions({c.showDifferences, c.showOnlyMissing});
        std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
        // The sink takes ownership of each row it is given.
        const auto sink = [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); };
        const auto deliver = [&](const std::vector<SKeyword>& side, bool isLeft) {
            for (const SKeyword& keyword : side)
                EXPECT_TRUE(matcher.AddKeyword(keyword.id, keyword.name, keyword.count, isLeft, true, sink));
        };
        // With rightFirst true this delivers the right list with isLeft false, and the next call
        // delivers the left list with isLeft true.
        deliver(rightFirst ? right : left, !rightFirst);
        deliver(rightFirst ? left : right, rightFirst);
        // Keywords still without a partner are turned into one-sided rows here, after which
        // nothing may be pending.
        matcher.CompareKeywords(nullptr, sink, nullptr);
        EXPECT_EQ(matcher.GetPendingCount(), 0U);
        return rows;
    }

    static void Check(const std::vector<std::unique_ptr<CRowForVListCtrl>>& rows,
                      const std::vector<SExpectedRow>& expected)
    {
        // The sizes must agree, and each expected id is then looked up. As the ids within a case
        // are distinct, this checks every row without depending on the order in which rows come
        // out.
        ASSERT_EQ(rows.size(), expected.size());
        for (const SExpectedRow& want : expected) {
            const CRowForVListCtrl* row = nullptr;
            for (const auto& candidate : rows)
                if (candidate->GetColumn<unsigned short>(1) == want.id)
                    row = candidate.get();
            ASSERT_NE(row, nullptr) << "keyword " << want.id;
            EXPECT_EQ(row->HasColumn(2), !want.left.empty());
            EXPECT_EQ(row->HasColumn(202), !want.right.empty());
            EXPECT_EQ(row->GetColumn<std::wstring>(2), want.left);
            EXPECT_EQ(row->GetColumn<std::wstring>(202), want.right);
            EXPECT_EQ(row->GetColumn<unsigned long>(3), want.leftCount);
            EXPECT_EQ(row->GetColumn<unsigned long>(203), want.rightCount);
            std::set<std::uint32_t> highlighted;
            for (std::uint32_t column : {2U, 3U, 202U, 203U}) {
                CVListCtrlColor color;
                // GetColor answers true only for a cell with a colour of its own, so the collected
                // set holds exactly the highlighted columns.
                if (row->GetColor(color, column, 2, true)) {
                    EXPECT_EQ(color.GetColor(), kez::serverdiff::kDifferenceColor);
                    highlighted.insert(column);
                }
            }
            EXPECT_EQ(highlighted, want.highlighted) << "keyword " << want.id;
        }
    }
};

TEST_P(SDKeywordsMatch, GivesTheExpectedRowsInBothDirectionsAndOrders)
{
    const SCase& c = GetParam();
    std::vector<SExpectedRow> mirrored;
    for (const SExpectedRow& row : c.rows)
        mirrored.push_back(Mirror(row));
    // Each case makes four runs, two delivery orders for each of the two directions, so a rule
    // that favours one side or the first arrival shows up.
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "right first" : "left first");
        Check(Run(c, c.left, c.right, rightFirst), c.rows);
        SCOPED_TRACE("sides swapped");
        Check(Run(c, c.right, c.left, rightFirst), mirrored);
    }
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U);
}

// Keywords pair by id alone, so the same name under ids 1 and 2 gives two one-sided rows. A
// differing name marks 2 and 202, a differing count 3 and 203, and a one-sided row only the name
// cell of the absent side. With differences off only identical pairs come out. In the last case id
// 1 differs in both name and count and is still dropped, because only one-sided keywords are
// wanted.
const SCase kCases[] = {
    {"SameIdOtherName", {{1, L"red", 2}}, {{1, L"Red", 2}}, true, false, {{1, L"red", 2, L"Red", 2, {2, 202}}}},
    {"SameIdOtherCount", {{1, L"red", 2}}, {{1, L"red", 5}}, true, false, {{1, L"red", 2, L"red", 5, {3, 203}}}},
    {"OnlyLeft", {{1, L"red", 2}}, {}, true, false, {{1, L"red", 2, L"", 0, {202}}}},
    {"OnlyLeftShowDifferencesOff", {{1, L"red", 2}}, {}, false, false, {}},
    {"IdenticalShowDifferences", {{1, L"a", 1}, {2, L"b", 0}}, {{1, L"a", 1}, {2, L"b", 0}}, true, false, {}},
    {"IdenticalShowDifferencesOff",
     {{1, L"a", 1}, {2, L"b", 0}},
     {{1, L"a", 1}, {2, L"b", 0}},
     false,
     false,
     {{1, L"a", 1, L"a", 1, {}}, {2, L"b", 0, L"b", 0, {}}}},
    {"SameNameOtherIds",
     {{1, L"red", 1}},
     {{2, L"red", 1}},
     true,
     false,
     {{1, L"red", 1, L"", 0, {202}}, {2, L"", 0, L"red", 1, {2}}}},
    {"ShowOnlyMissing",
     {{1, L"a", 1}, {2, L"b", 1}},
     {{1, L"A", 3}, {3, L"c", 1}},
     true,
     true,
     {{2, L"b", 1, L"", 0, {202}}, {3, L"", 0, L"c", 1, {2}}}},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SDKeywordsMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

TEST(SDKeywordsCompare, SecondKeywordOfOneIdFromOneSideIsReportedAndDropped)
{
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    CKeywordsMatcher matcher;
    std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
    const auto sink = [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); };
    EXPECT_TRUE(matcher.AddKeyword(4, L"first", 1, true, true, sink));
    // The duplicate is reported as an error, yet the answer stays true, so the delivery goes on.
    EXPECT_TRUE(matcher.AddKeyword(4, L"second", 1, true, true, sink));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1U);
    EXPECT_TRUE(matcher.AddKeyword(4, L"first", 1, false, true, sink));
    // The right-hand "first" met the "first" that was kept, and an identical pair gives no row by
    // default. Had "second" replaced it, the names would differ and a row would appear.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(matcher.GetPendingCount(), 0U);
}

TEST(SDKeywordsCompare, StopEndsWithoutFinalProgress)
{
    CKeywordsMatcher matcher;
    // Three left keywords with no partner stay pending until CompareKeywords. No sink is needed,
    // as nothing can pair yet.
    for (std::uint16_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(matcher.AddKeyword(id, L"k", 0, true, false, nullptr));
    std::vector<std::wstring> texts;
    std::size_t rows = 0;
    matcher.CompareKeywords([] { return true; },
                            [&rows](CRowForVListCtrl* row) {
                                ++rows;
                                delete row;
                            },
                            [&texts](bool, std::uint32_t, const std::wstring& text) { texts.push_back(text); });
    EXPECT_EQ(rows, 0U);
    // The stop is seen before the first row, so only the opening text is sent and no closing
    // count.
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Comparing 3 items"});
    matcher.CompareKeywords(
        nullptr,
        [&rows](CRowForVListCtrl* row) {
            ++rows;
            delete row;
        },
        [&texts](bool, std::uint32_t, const std::wstring& text) { texts.push_back(text); });
    // The stopped call did not consume the pending keywords: a second call on the same matcher
    // still gives all three rows and ends with the full count.
    EXPECT_EQ(rows, 3U);
    EXPECT_EQ(texts.back(), L"3 of 3");
}

} // namespace
} // namespace keywords_matcher_test

namespace keywords_matcher_test {
namespace {

TEST(SDKeywordsCount, ArchiveSidesShowNAForZero)
{
    struct SCase
    {
        std::uint16_t handle;
        unsigned long count;
        const wchar_t* text;
    };
    // Zero becomes N/A only for handles above 256; 256 itself and the smaller ones show 0. A count
    // other than zero is shown as it is, so 300 with 5 gives 5.
    for (const SCase& c : {SCase{0, 0, L"0"}, SCase{3, 0, L"0"}, SCase{256, 0, L"0"}, SCase{257, 0, L"N/A"},
                           SCase{300, 0, L"N/A"}, SCase{300, 5, L"5"}, SCase{3, 5, L"5"}}) {
        const ADTexterKeywordAssignedCnt texter{ADTexterDataKeywordAssignedCnt(c.handle)};
        const AD<unsigned long> value(c.count);
        std::wstring text;
        EXPECT_EQ(texter.GetText(text, &value), c.text) << c.handle << " " << c.count;
        // The copy has to carry the handle along, or a zero for handle 257 would read 0 in place
        // of N/A.
        std::unique_ptr<KezAD::ADTexterBase> clone(texter.Clone());
        EXPECT_EQ(clone->GetText(text, &value), c.text);
    }
}

TEST(SDKeywordsArchive, ArchiveKeywordsComeInIdOrderWithTheirCounts)
{
    // The keywords are written out of order, and the map yields 2 before 7. The name of 7 is
    // UTF-8, where the bytes C3 A4 must arrive as the single character U+00E4.
    const std::map<std::uint16_t, std::string> keywords{{7, "sp\xC3\xA4t"}, {2, "early"}};
    std::vector<std::wstring> seen;
    kez::serverdiff::ReadArchiveKeywords(
        keywords, [](std::uint16_t id) -> unsigned long { return id == 7 ? 3 : 0; },
        [&seen](std::uint16_t id, const std::wstring& name, unsigned long count) {
            seen.push_back(std::to_wstring(id) + L":" + name + L":" + std::to_wstring(count));
            return false; // the answer does not end the list
        });
    // The zero of keyword 2 is passed on as a number; turning it into N/A is left to the column's
    // formatter. Both entries arrive although the callback answers false for the first.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"2:early:0", L"7:sp\u00e4t:3"}));
}

} // namespace
} // namespace keywords_matcher_test
