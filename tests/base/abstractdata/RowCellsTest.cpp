// Columns kept as bare cells: plain values and references read, set and copied without a
// holder, and the holder FindValue builds over the cell on demand.

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowTestHelpers.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

TEST(RowCells, HolderBuiltOnDemandOverTheCell)
{
    CRow row;
    row.AddColumn<unsigned short>(3, 7);
    const unsigned short& value = row.GetColumn<unsigned short>(3);
    ASSERT_EQ(value, 7);
    EXPECT_TRUE(row.HasColumn(3));

    KezAD::ADBase* holder = row.FindValue(3);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(typeid(*holder), typeid(AD<unsigned short>));
    EXPECT_EQ(row.FindValue(3), holder) << "the holder stays once built";
    EXPECT_EQ(row.GetValueAt(0), holder);
    holder->Assign(AD<unsigned short>(9));
    EXPECT_EQ(value, 9) << "the holder changes the value in place";
    EXPECT_EQ(row.GetColumn<unsigned short>(3), 9);
    holder->SetNull();
    EXPECT_EQ(row.GetColumn<unsigned short>(3), 0);
    holder->Assign(AD<unsigned short>(11));
    EXPECT_EQ(row.GetColumn<unsigned short>(3), 11);
}

TEST(RowCells, SettersOnCellsAndHolders)
{
    // The same calls on a column kept as a cell and on one whose holder was built.
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built);
        CRow row;
        row.AddNullColumn<unsigned int>(4);
        if (built)
            row.FindValue(4);
        bool isNull = false;
        ASSERT_NE(row.GetValue(4, &isNull), nullptr);
        EXPECT_TRUE(isNull);
        bool changed = false;
        EXPECT_TRUE(row.SetColumn(4, 5u, &changed));
        EXPECT_TRUE(changed) << "a null column takes a value";
        EXPECT_TRUE(row.SetColumn(4, 5u, &changed));
        EXPECT_FALSE(changed);
        EXPECT_TRUE(row.SetColumn(4, 6u, &changed));
        EXPECT_TRUE(changed);
        row.SetOrAddColumn(4, 8u);
        EXPECT_EQ(row.GetColumn<unsigned int>(4), 8u);
        EXPECT_FALSE(row.SetColumn(5, 1u, &changed));
        EXPECT_FALSE(changed);
        // Another type leaves the column alone and reads as the default.
        row.SetOrAddColumn<unsigned short>(4, 3);
        EXPECT_EQ(row.GetColumn<unsigned int>(4), 8u);
        EXPECT_EQ(row.GetColumn<unsigned short>(4), 0);
        EXPECT_TRUE(row.AddColumn(4, 99u));
        EXPECT_EQ(row.GetColumn<unsigned int>(4), 8u) << "Add keeps a present column";
        EXPECT_EQ(typeid(*row.FindValue(4)), typeid(AD<unsigned int>));
    }
}

TEST(RowCells, ReferencesReadTheTargetAndCopyShared)
{
    const std::wstring target = L"shared";
    CRow row;
    EXPECT_TRUE(row.AddReference(2, &target));
    EXPECT_TRUE(row.AddReference<std::wstring>(3, nullptr));
    EXPECT_EQ(&row.GetColumn<std::wstring>(2), &target);
    EXPECT_EQ(row.GetColumn<std::wstring>(3), L"");
    EXPECT_TRUE(row.AddReference<std::wstring>(2, nullptr)) << "Add keeps a present column";

    const CRow copy(row);
    EXPECT_EQ(&copy.GetColumn<std::wstring>(2), &target);
    auto* holder = dynamic_cast<ADp<std::wstring>*>(row.FindValue(2));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Get(), &target);
    EXPECT_TRUE(row.FindValue(3)->IsNull());
    EXPECT_TRUE(row.IsEqual(copy));
}

TEST(RowCells, CopiesAreDeepWhetherHoldersWereBuiltOrNot)
{
    CRow row;
    row.AddColumn(1, CUUID(42));
    row.AddColumn<unsigned short>(2, 5);
    row.AddNullColumn<CCRC64>(3);
    row.AddColumn<std::wstring>(4, L"text");
    row.AddColumn<unsigned short>(200, 6);
    row.FindValue(2);

    CRow copy(row);
    ASSERT_TRUE(copy.IsEqual(row));
    ASSERT_TRUE(row.IsEqual(copy));
    copy.SetColumn<unsigned short>(2, 50);
    copy.SetColumn<unsigned short>(200, 60);
    copy.SetColumn(3, CCRC64(1, 2));
    EXPECT_EQ(row.GetColumn<unsigned short>(2), 5);
    EXPECT_EQ(row.GetColumn<unsigned short>(200), 6);
    EXPECT_TRUE(row.FindValue(3)->IsNull());
    EXPECT_EQ(copy.GetColumn<CCRC64>(3), CCRC64(1, 2));
    EXPECT_FALSE(copy.IsEqual(row));
    EXPECT_TRUE(row.IsLess(copy, false));
    EXPECT_EQ(row.GetColumn<CUUID>(1), CUUID(42));

    EXPECT_TRUE(copy.UpdateFrom(row, true));
    EXPECT_TRUE(copy.IsEqual(row));
    EXPECT_FALSE(copy.UpdateFrom(row, true));
}

TEST(RowCells, ManyCellsBeyondTheSpaceAndWideIds)
{
    // Past the first space the cells go to blocks of their own and then to holders.
    CRow row;
    std::vector<unsigned int> ids;
    for (unsigned int i = 0; i < 700; ++i)
        ids.push_back(i < 60 ? i : 1000 + i * 3);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        row.AddColumn<unsigned int>(*it, *it * 2);
    ASSERT_EQ(row.GetColumnCount(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(row.GetColumnIdAt(i), ids[i]);
        ASSERT_EQ(row.GetColumn<unsigned int>(ids[i]), ids[i] * 2);
    }
    const unsigned int* last = &row.GetColumn<unsigned int>(ids.back());
    EXPECT_EQ(row.FindValue(ids.back())->IsNull(), false);
    EXPECT_EQ(&row.GetColumn<unsigned int>(ids.back()), last);
    CRow copy(row);
    for (std::size_t i = 0; i < ids.size(); i += 2)
        ASSERT_TRUE(copy.RemoveValue(ids[i]));
    EXPECT_EQ(copy.GetColumnCount(), ids.size() / 2);
    EXPECT_EQ(copy.GetColumn<unsigned int>(ids[1]), ids[1] * 2);
    EXPECT_FALSE(copy.HasColumn(ids[0]));
    EXPECT_TRUE(row.IsEqual(copy));
    EXPECT_FALSE(copy.IsEqual(row));
}

// Zero and null cells of one value type in bare rows: they take no memory, read back as
// zero or null through every path, and take other values without disturbing other rows.
template <class T> void ExpectZeroCellsTakeNoBytes(const T& value)
{
    // Every byte zero, padding included.
    T zero = value;
    const unsigned char zeros[sizeof(T)] = {};
    std::memcpy(&zero, zeros, sizeof(T));
    ASSERT_FALSE(KezAD::ADValueTraits<T>::IsEqual(zero, value));
    constexpr unsigned int kZero = 3;
    constexpr unsigned int kNull = 5;
    // Many rows, so that chunks the allocator keeps at hand cannot hide an allocation.
    std::vector<CRow> rows(64);
    const std::size_t before = HeapInUse();
    for (CRow& row : rows) {
        row.AddColumn(kZero, zero);
        row.AddNullColumn<T>(kNull);
    }
    EXPECT_EQ(HeapInUse(), before) << "zero and null cells take no bytes";

    CRow& row = rows[0];
    const auto equal = [](const T& a, const T& b) { return KezAD::ADValueTraits<T>::IsEqual(a, b); };
    EXPECT_TRUE(row.HasColumn(kZero));
    EXPECT_TRUE(row.HasColumn(kNull));
    EXPECT_TRUE(equal(row.GetColumn<T>(kZero), zero));
    bool isNull = false;
    ASSERT_NE(row.GetValue(kNull, &isNull), nullptr);
    EXPECT_TRUE(isNull);
    EXPECT_TRUE(rows[1].IsEqual(row));

    // Set, then cleared again; the other rows keep their zeros.
    bool changed = false;
    EXPECT_TRUE(row.SetColumn(kZero, value, &changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(equal(row.GetColumn<T>(kZero), value));
    EXPECT_TRUE(equal(rows[1].GetColumn<T>(kZero), zero));
    EXPECT_FALSE(rows[1].IsEqual(row));
    EXPECT_TRUE(row.SetColumn(kZero, zero, &changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(equal(row.GetColumn<T>(kZero), zero));
    row.SetOrAddColumn(kNull, zero);
    EXPECT_FALSE(row.FindValue(kNull)->IsNull());
    EXPECT_TRUE(equal(row.GetColumn<T>(kNull), zero));
    row.SetOrAddColumn(kNull, value);
    EXPECT_TRUE(equal(row.GetColumn<T>(kNull), value));

    // A holder over a zero cell holds a value of its own.
    AD<T>* holder = rows[2].GetColumnHolder<T>(kZero);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->Get(), nullptr);
    EXPECT_TRUE(equal(*holder->Get(), zero));
    holder->Set(value);
    EXPECT_TRUE(equal(rows[2].GetColumn<T>(kZero), value));
    EXPECT_TRUE(equal(rows[3].GetColumn<T>(kZero), zero));
    AD<T>* nullHolder = rows[2].GetColumnHolder<T>(kNull);
    ASSERT_NE(nullHolder, nullptr);
    EXPECT_TRUE(nullHolder->IsNull());
    nullHolder->Set(value);
    EXPECT_TRUE(equal(rows[2].GetColumn<T>(kNull), value));
    EXPECT_TRUE(rows[3].FindValue(kNull)->IsNull());

    // Copies keep zero and null apart.
    const CRow copy(rows[4]);
    EXPECT_TRUE(copy.IsEqual(rows[4]));
    EXPECT_TRUE(equal(copy.GetColumn<T>(kZero), zero));
    EXPECT_TRUE(copy.FindValue(kNull)->IsNull());
    CRow updated(rows[5]);
    EXPECT_TRUE(updated.UpdateFrom(row, false));
    EXPECT_TRUE(equal(updated.GetColumn<T>(kNull), value));
}

TEST(RowCells, ZeroAndNullCellsTakeNoBytesUntilTheyHoldAValue)
{
    const struct
    {
        const char* type;
        std::function<void()> check;
    } cases[] = {
        {"unsigned short", [] { ExpectZeroCellsTakeNoBytes<unsigned short>(7); }},
        {"unsigned int", [] { ExpectZeroCellsTakeNoBytes<unsigned int>(70000); }},
        {"time", [] { ExpectZeroCellsTakeNoBytes(CTimeVQZA(1700000000)); }},
        {"checksum", [] { ExpectZeroCellsTakeNoBytes(CCRC64(1, 2)); }},
        {"UUID", [] { ExpectZeroCellsTakeNoBytes(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89")); }},
        {"size and type",
         [] {
             ExpectZeroCellsTakeNoBytes(SSizeAndType{0, 7});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        c.check();
    }
}

class RowFilesSpaceTest : public ::testing::Test
{
protected:
    RowFilesSpaceTest()
    {
        m_names.AddType(kServer, kType, L"Scene");
        m_names.AddUser(kServer, 3, L"carol");
    }

    CRowFiles MakeListingRow(unsigned int n) const
    {
        CRowFiles row(kServer, CUUID(n + 1), L"file" + std::to_wstring(n), kType, n, true);
        row.AddDateModified(CTimeVQZA(1700000000 + n));
        row.AddModifiedBy(3, true);
        row.AddOwnedBy(3, true);
        row.AddAccessRights(0x0222);
        row.AddChecksum(CCRC64(n, n));
        row.AddFolderLinks(1);
        return row;
    }

    static void ExpectListing(const CRowFiles& row, unsigned int n)
    {
        EXPECT_EQ(row.GetUUID(), CUUID(n + 1));
        EXPECT_EQ(row.GetName().GetText(), L"file" + std::to_wstring(n));
        EXPECT_EQ(row.GetType(), kType);
        EXPECT_EQ(row.GetSizeAndType().m_ui64Size, n);
        EXPECT_EQ(row.GetDateModified().GetTime(), static_cast<std::int64_t>(1700000000 + n));
        EXPECT_EQ(row.GetOwnerID(), 3);
        EXPECT_EQ(row.GetChecksum(), CCRC64(n, n));
        std::wstring text;
        EXPECT_EQ(KezAD::GetText(row.FindValue(CRowFiles::eColOwnerName), text), L"carol");
        EXPECT_EQ(KezAD::GetText(row.FindValue(CRowFiles::eColTypeName), text), L"Scene");
    }

    static constexpr unsigned short kServer = 3;
    static constexpr unsigned short kType = 7;
    kez::test::CFakeServerDataNames m_names;
    kez::test::CQuietReports m_reports;
};

TEST_F(RowFilesSpaceTest, CopiesMovesAndAssignmentsKeepTheColumns)
{
    CRowFiles row = MakeListingRow(1);
    // Columns beyond the row's own space, one with its holder built.
    row.AddExpirationDate(CTimeVQZA(5));
    row.AddKeywordCount(2);
    row.AddTypeNameText(L"Scene");
    row.FindValue(CRowFiles::eColExpirationDate);
    ExpectListing(row, 1);

    CRowFiles copy(row);
    ExpectListing(copy, 1);
    EXPECT_EQ(copy.GetExpirationDate().GetTime(), 5);
    EXPECT_NE(copy.FindValue(CRowFiles::eColName), row.FindValue(CRowFiles::eColName));

    CRowFiles moved(std::move(copy));
    ExpectListing(moved, 1);
    EXPECT_TRUE(copy.IsEmpty());

    CRowFiles assigned = MakeListingRow(2);
    assigned = moved;
    ExpectListing(assigned, 1);
    assigned = MakeListingRow(3);
    ExpectListing(assigned, 3);
    EXPECT_EQ(assigned.GetExpirationDate().GetTime(), 0);

    std::unique_ptr<CRow> clone(row.Clone());
    EXPECT_TRUE(clone->IsEqual(row));
    EXPECT_TRUE(row.IsEqual(*clone));
}

TEST_F(RowFilesSpaceTest, VectorsOfListingRowsSurviveGrowthAndSorting)
{
    std::vector<CRowFiles> rows;
    for (unsigned int n = 0; n < 50; ++n)
        rows.push_back(MakeListingRow(49 - n));
    std::sort(rows.begin(), rows.end(), [](const CRowFiles& a, const CRowFiles& b) {
        return a.GetSizeAndType().m_ui64Size < b.GetSizeAndType().m_ui64Size;
    });
    for (unsigned int n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectListing(rows[n], n);
    }
}

} // namespace
