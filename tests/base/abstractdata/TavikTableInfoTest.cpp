#include "base/abstractdata/ADTexterDataKezQZTableType.h"
#include "base/abstractdata/RowTavikTableInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const CUUID kTableId("12345678-9ABC-DEF0-1234-56789ABCDEF0");

std::wstring TextOf(const KezAD::ADBase* holder)
{
    std::wstring text;
    return holder ? holder->GetText(text) : text;
}

TEST(TavikTableInfoTest, ConstructorAddsTheSixColumns)
{
    const CVRowTavikTableInfo row(kTableId, L"Assets", 1234567ul, 5, CCRC64(0xABC, 0x1), true);
    ASSERT_EQ(row.GetColumnCount(), 6u);
    for (unsigned int id = 1; id <= 6; ++id)
        EXPECT_EQ(row.GetColumnIdAt(id - 1), id);
    EXPECT_TRUE(row.GetTableId() == kTableId);
    EXPECT_EQ(row.GetName(), L"Assets");
    EXPECT_EQ(row.GetEntries(), 1234567ul);
    EXPECT_EQ(row.GetType(), 5);
    EXPECT_TRUE(row.GetCheckSum() == CCRC64(0xABC, 0x1));
    EXPECT_TRUE(row.GetFlag());
    EXPECT_EQ(TextOf(row.FindValue(3)), L"1,234,567");
    EXPECT_EQ(TextOf(row.FindValue(5)), L"1ABC");
    EXPECT_EQ(TextOf(row.FindValue(6)), L"Yes");

    CVRowTavikTableInfo copy(row);
    EXPECT_EQ(copy.GetImageSmall(), 0);
    EXPECT_EQ(row.GetUniqueKey().GetKeyIds(), std::set<unsigned int>({1}));
    EXPECT_EQ(&row.GetUniqueKey(), &CVRowTavikTableInfo::GetKey());
}

TEST(TavikTableInfoTest, CreateNewIsNeutralAndCloneKeepsTheImage)
{
    CVRowTavikTableInfo row(kTableId, L"Assets", 3ul, 1, CCRC64(0, 7), true);
    row.SetImageSmall(1);

    std::unique_ptr<CRow> created(row.CreateNew());
    auto* fresh = dynamic_cast<CVRowTavikTableInfo*>(created.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetColumnCount(), 6u);
    EXPECT_TRUE(fresh->GetTableId().IsNull());
    EXPECT_EQ(fresh->GetName(), L"");
    EXPECT_EQ(fresh->GetEntries(), 0ul);
    EXPECT_EQ(fresh->GetType(), 0);
    EXPECT_EQ(TextOf(fresh->FindValue(5)), L"00");
    EXPECT_EQ(TextOf(fresh->FindValue(6)), L"No");
    EXPECT_EQ(fresh->GetImageSmall(), 0);

    std::unique_ptr<CRow> cloned(row.Clone());
    auto* copy = dynamic_cast<CVRowTavikTableInfo*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetImageSmall(), 1);
    EXPECT_TRUE(copy->IsEqual(row));
    EXPECT_TRUE(row.IsEqual(*copy));
}

TEST(TavikTableInfoTest, RowsAreKeyedByTheTableId)
{
    const CVRowTavikTableInfo a(kTableId, L"A", 1ul, 0, CCRC64(), false);
    const CVRowTavikTableInfo b(kTableId, L"B", 2ul, 1, CCRC64(1, 1), true);
    const CVRowTavikTableInfo other(CUUID("22345678-9ABC-DEF0-1234-56789ABCDEF0"), L"A", 1ul, 0, CCRC64(), false);
    EXPECT_TRUE(a.IsEqualInKey(b, a.GetUniqueKey()));
    EXPECT_FALSE(a.IsEqualInKey(other, a.GetUniqueKey()));
    EXPECT_EQ(a.GetKeyText(), b.GetKeyText());
}

TEST(TavikTableInfoTest, TableTypeTexts)
{
    struct Case
    {
        unsigned char type;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {0, L"User"},     {1, L"System"}, {2, L"Temporary"},        {3, L"Kez"},
        {4, L"Sequence"}, {5, L"Tavik"},  {6, L"uninterpreted..."}, {255, L"uninterpreted..."},
    };
    const ADTexter<unsigned char, ADTexterDataKezQZTableType> texter;
    for (const Case& c : cases) {
        const AD<unsigned char> value(c.type);
        std::wstring text;
        EXPECT_EQ(texter.GetText(text, &value), c.text) << int(c.type);
    }
    const AD<int> notAType(3);
    std::wstring text = L"stale";
    EXPECT_EQ(texter.GetText(text, &notAType), L"");
}

TEST(TavikTableInfoTest, TableTypesSortByTheirTexts)
{
    const ADLesser<unsigned char, ADLesserDataKezQZTableType> lesser;
    std::vector<unsigned char> types = {0, 1, 2, 3, 4, 5, 9};
    std::sort(types.begin(), types.end(), [&](unsigned char a, unsigned char b) {
        const AD<unsigned char> ha(a);
        const AD<unsigned char> hb(b);
        return KezAD::IsLess(&ha, &hb, lesser, KezAD::GetGlobalDefaultNullLesser());
    });
    // Kez, Sequence, System, Tavik, Temporary, User, then "uninterpreted..." (lower case).
    EXPECT_EQ(types, (std::vector<unsigned char>{3, 4, 1, 5, 2, 0, 9}));

    const AD<unsigned char> user(0);
    const AD<int> notAType(0);
    EXPECT_TRUE(lesser.IsLess(&notAType, &user));
    EXPECT_TRUE(lesser.IsLess(&user, &notAType));
}

} // namespace
