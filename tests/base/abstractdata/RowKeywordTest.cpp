#include "base/abstractdata/RowKeyword.h"

#include "base/abstractdata/FakeServerData.h"
#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using kez::test::CQuietReports;

using CBytes = std::vector<std::uint8_t>;

CBytes Store(CRowKeyword& row)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    row.Serialize(ar);
    return bytes;
}

void Load(CRowKeyword& row, const CBytes& bytes)
{
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    row.Serialize(ar);
    EXPECT_TRUE(ar.IsBufferEmpty());
}

CBytes Bytes(const std::function<void(CArchive&)>& write)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    write(ar);
    return bytes;
}

TEST(RowKeyword, ColumnsAndDefaults)
{
    CRowKeyword row(7);
    EXPECT_EQ(row.GetKeywordID(), 7);
    EXPECT_TRUE(row.GetKeyword().empty());
    EXPECT_TRUE(row.InsertKeyword(L"tree"));
    EXPECT_TRUE(row.InsertKeyword(L"bush"));
    EXPECT_EQ(row.GetKeyword(), L"tree");
    EXPECT_TRUE(row.InsertObjectCount(12));
    EXPECT_EQ(row.GetColumn<unsigned long>(CRowKeyword::eColObjectCount), 12u);

    row.SetValue(CRowKeyword::eColKeyword, AD<std::wstring>());
    EXPECT_TRUE(row.GetKeyword().empty());

    EXPECT_EQ(&row.GetUniqueKey(), &CRowKeywordPrimaryKey::GetKey());
    EXPECT_EQ(row.GetUniqueKey().GetKeyIds(), std::set<unsigned int>{1});
}

TEST(RowKeyword, CheckFlagTravelsWithCloneButNotWithCreateNew)
{
    CRowKeyword row(7);
    row.InsertKeyword(L"tree");
    EXPECT_FALSE(row.IsChecked());
    CRowForVListCtrl& asListRow = row;
    asListRow.SetCheck(true);
    EXPECT_TRUE(row.IsChecked());

    std::unique_ptr<CRow> cloned(row.Clone());
    auto* copy = dynamic_cast<CRowKeyword*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsChecked());
    EXPECT_TRUE(copy->IsEqual(row));

    std::unique_ptr<CRow> created(row.CreateNew());
    auto* fresh = dynamic_cast<CRowKeyword*>(created.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsChecked());
    EXPECT_EQ(fresh->GetColumnCount(), 1u);
    EXPECT_EQ(fresh->GetKeywordID(), 0);

    // Destroying through the check mixin destroys the whole row.
    std::unique_ptr<CCheckable> viaMixin(new CRowKeyword(3));
    viaMixin.reset();
}

TEST(RowKeyword, StoreWritesOnlyValuesInTheirWidths)
{
    struct Case
    {
        const char* name;
        std::function<void(CRowKeyword&)> fill;
        std::function<void(CArchive&)> expected;
    };
    const std::vector<Case> cases = {
        {"null text", [](CRowKeyword& r) { r.AddNullColumn<std::wstring>(2); },
         [](CArchive& ar) { ar << DWORD(1) << DWORD(1) << WORD(7); }},
        {"all three",
         [](CRowKeyword& r) {
             r.InsertKeyword(L"\u00E9t\u00E9");
             r.InsertObjectCount(0x01020304);
         },
         [](CArchive& ar) {
             ar << DWORD(3) << DWORD(1) << WORD(7) << DWORD(2) << std::wstring(L"\u00E9t\u00E9") << DWORD(3)
                << DWORD(0x01020304);
         }},
        {"count beyond 32 bits", [](CRowKeyword& r) { r.InsertObjectCount(0x100000005ul); },
         [](CArchive& ar) { ar << DWORD(2) << DWORD(1) << WORD(7) << DWORD(3) << DWORD(0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        CRowKeyword row(7);
        c.fill(row);
        EXPECT_EQ(Store(row), Bytes(c.expected)) << c.name;
    }
}

TEST(RowKeyword, RoundTripRemovesWhatTheRowHeldBefore)
{
    CRowKeyword row(7);
    row.InsertKeyword(L"tree \U0001F333");
    row.InsertObjectCount(4);
    CRowKeyword loaded(99);
    loaded.InsertKeyword(L"stale");
    Load(loaded, Store(row));
    EXPECT_EQ(loaded.GetKeywordID(), 7);
    EXPECT_EQ(loaded.GetKeyword(), L"tree \U0001F333");
    EXPECT_EQ(loaded.GetColumn<unsigned long>(CRowKeyword::eColObjectCount), 4u);
    EXPECT_EQ(loaded.GetColumnCount(), 3u);
}

TEST(RowKeyword, LoadKeepsFirstValuesAndReportsUnknownIds)
{
    CQuietReports reports;
    const CBytes bytes = Bytes([](CArchive& ar) {
        ar << DWORD(5) << DWORD(1) << WORD(7) << DWORD(2) << std::wstring(L"tree") << DWORD(1) << WORD(8) << DWORD(9)
           << DWORD(3) << DWORD(6);
    });
    CRowKeyword row(0);
    Load(row, bytes);
    EXPECT_EQ(row.GetKeywordID(), 7);
    EXPECT_EQ(row.GetKeyword(), L"tree");
    EXPECT_EQ(row.GetColumn<unsigned long>(CRowKeyword::eColObjectCount), 6u);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().kind, KezDebug::eInvalidCaseValue);

    CRowKeyword empty(3);
    Load(empty, Bytes([](CArchive& ar) { ar << DWORD(0); }));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(RowKeyword, AStreamOfUnknownIdsIsReportedOnce)
{
    const auto unknownIds = [](CArchive& ar, DWORD count) {
        ar << count;
        for (DWORD i = 0; i < count; ++i)
            ar << DWORD(100 + i);
    };
    struct Case
    {
        const char* name;
        int rows;
        std::function<void(CArchive&)> write;
    };
    const Case cases[] = {
        {"one row of 82 unknown ids", 1, [&](CArchive& ar) { unknownIds(ar, 82); }},
        {"three rows, each with unknown ids", 3,
         [&](CArchive& ar) {
             for (int row = 0; row < 3; ++row) {
                 ar << DWORD(3) << DWORD(9) << DWORD(1) << WORD(row + 1);
                 ar << DWORD(10);
             }
         }},
    };
    for (const Case& c : cases) {
        CQuietReports reports;
        const CBytes bytes = Bytes(c.write);
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        CRowKeyword row(0);
        for (int i = 0; i < c.rows; ++i)
            row.Serialize(ar);
        EXPECT_TRUE(ar.IsBufferEmpty()) << c.name;
        EXPECT_EQ(reports.Count(), 1u) << c.name;
    }
}

TEST(RowKeyword, ColumnsTheStreamCannotCarryAreReportedAndLeftOut)
{
    CQuietReports reports;
    CRowKeyword row(7);
    row.SetOrAddValue(2, AD<unsigned short>(5)); // a text column holding a number
    row.SetOrAddValue(4, AD<std::wstring>(L"extra"));
    const CBytes bytes = Store(row);
    EXPECT_EQ(bytes, Bytes([](CArchive& ar) { ar << DWORD(1) << DWORD(1) << WORD(7); }));
    EXPECT_EQ(reports.Count(), 2u);
    CRowKeyword loaded(0);
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetColumnCount(), 1u);
}

TEST(RowKeyword, BrokenStreamsRaiseTheArchiveException)
{
    CRowKeyword row(7);
    row.InsertKeyword(L"tree");
    const CBytes bytes = Store(row);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
        const CBytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CRowKeyword loaded(0);
        CArchive ar{std::span<const std::uint8_t>(truncated)};
        EXPECT_THROW(loaded.Serialize(ar), CArchiveException) << cut;
    }
}

} // namespace
