/*
 * Checks how typed rows behave when they are cloned, created anew, turned into key text and
 * compared by key. Two small row classes stand for the two kinds: one declares only a key, the
 * other adds data and overrides the cloning methods. The tests then follow the key columns 1 and 2
 * through GetKeyText and the key comparisons, and a column that refers to a value cached elsewhere
 * through cloning.
 */
#include "base/abstractdata/RowSpecialized.h"
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/ADpMTString.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// A typed row as the typed rows of the console are written.
class CRowThingPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1, 2}) {}
    };
    static const CKey& GetKey()
    {
        // One instance for the whole class, so rows can be checked for the same key by address.
        static const CKey s_key;
        return s_key;
    }

    CRowThingPrimaryKey() = default;
    // Fills both key columns; the default constructor leaves the row without columns, which the
    // key text tests use to build partial keys.
    CRowThingPrimaryKey(const CUUID& id, const std::wstring& part)
    {
        AddColumn<CUUID>(1, id);
        AddColumn<std::wstring>(2, part);
    }
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    const CUUID& GetThingId() const { return GetColumn<CUUID>(1); }
};

class CRowThing : public CRowThingPrimaryKey
{
public:
    using CRowThingPrimaryKey::CRowThingPrimaryKey;
    // Unlike the CreateNew inherited by the key class, which gives an empty row, this one fills
    // the key columns with a null id and an empty text.
    CRow* CreateNew() const override { return new CRowThing(CUUID(), L""); }
    CRow* Clone() const override { return new CRowThing(*this); }

    const std::wstring& GetName() const { return GetColumn<std::wstring>(3); }
    bool AddName(const std::wstring& name) { return AddColumn(3, name); }
};

const CUUID kFirst("11111111-1111-1111-1111111111111111");

TEST(RowSpecialized, KeyRowsCloneToPlainSpecializedRows)
{
    const CRowThingPrimaryKey key(kFirst, L"k");
    std::unique_ptr<CRow> clone(key.Clone());
    // typeid of the dereferenced pointer gives the dynamic type. The key class overrides neither
    // Clone nor CreateNew, so its copy keeps the columns but loses the class, and with it the
    // override of GetUniqueKey.
    EXPECT_EQ(typeid(*clone), typeid(CRowSpecialized));
    EXPECT_TRUE(*clone == key);
    EXPECT_TRUE(clone->GetUniqueKey().GetKeyIds().empty()) << "the empty key of CRow";
    std::unique_ptr<CRow> fresh(key.CreateNew());
    EXPECT_EQ(typeid(*fresh), typeid(CRowSpecialized));
    EXPECT_TRUE(fresh->IsEmpty());
}

TEST(RowSpecialized, FullRowsKeepTheirClass)
{
    CRowThing row(kFirst, L"k");
    row.AddName(L"name");
    std::unique_ptr<CRow> clone(row.Clone());
    // Fatal on failure, because the static_cast below is valid only for a CRowThing.
    ASSERT_EQ(typeid(*clone), typeid(CRowThing));
    EXPECT_EQ(static_cast<CRowThing&>(*clone).GetName(), L"name");
    std::unique_ptr<CRow> fresh(row.CreateNew());
    ASSERT_EQ(typeid(*fresh), typeid(CRowThing));
    EXPECT_TRUE(static_cast<CRowThing&>(*fresh).GetThingId().IsNull());
    EXPECT_EQ(&clone->GetUniqueKey(), &CRowThingPrimaryKey::GetKey());
}

TEST(RowSpecialized, UuidKeyTextIsTheUuidText)
{
    const std::uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t mixed[8] = {0x98, 0x41, 0xB0, 0xBF, 0x40, 0x3E, 0x0C, 0x89};
    const struct
    {
        CUUID uuid;
        const wchar_t* text;
    } cases[] = {
        {CUUID(), L"00000000-0000-0000-0000000000000000"},
        {CUUID(0xFFFFFFFFu, 0xFFFF, 0xFFFF, ones), L"FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"},
        {CUUID(0x49DEE533u, 0xC6FB, 0x4837, mixed), L"49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {CUUID(7), L"00000007-0000-0000-0000000000000000"},
    };
    for (const auto& [uuid, literal] : cases) {
        const std::wstring expected = literal;
        SCOPED_TRACE(uuid.ToString());
        EXPECT_EQ(kez::utils::ToWide(uuid.ToString(CUUID::uuidFmt)), expected) << "the text form it stands for";
        const AD<CUUID> holder(uuid);
        // 64 characters are more than the 35 of a UUID text (8, 4, 4 and 16 digits with three
        // dashes), so leftovers would show at the end.
        std::wstring reused(64, L'z');
        EXPECT_EQ(KezAD::GetText(&holder, reused), expected);
        EXPECT_EQ(reused, expected) << "a longer text in the target is replaced";

        // Column 2 is missing here and adds nothing to the key text.
        CRowThing onlyId;
        onlyId.AddColumn<CUUID>(1, uuid);
        EXPECT_EQ(onlyId.GetKeyText(), expected);
        EXPECT_EQ(CRowThing(uuid, L"x").GetKeyText(), expected + L"x");
        // With the text in front, the UUID has to be appended to what is already there. The parts
        // are joined in key order without a separator.
        CRowThing partFirst;
        partFirst.AddColumn<std::wstring>(1, L"p");
        partFirst.AddColumn<CUUID>(2, uuid);
        EXPECT_EQ(partFirst.GetKeyText(), L"p" + expected);
    }
}

TEST(RowSpecialized, KeyTextAndKeyComparisons)
{
    CRowThing row;
    // Column 1 holds a text here, not the usual UUID: the key text follows the type a column
    // really has.
    row.AddColumn<std::wstring>(1, L"ab");
    row.AddColumn<std::wstring>(2, L"cd");
    EXPECT_EQ(row.GetKeyText(), L"abcd");
    row.SetOrAddColumn<CUUID>(1, kFirst);
    EXPECT_EQ(row.GetColumn<std::wstring>(1), L"ab") << "a value of another type does not replace a column";

    CRowThing typed(kFirst, L"x");
    std::wstring text;
    EXPECT_EQ(typed.GetKeyText(), KezAD::GetText(typed.FindValue(1), text) + L"x");

    // Column 3 is not part of the key, so the extra name affects neither comparison.
    CRowThing other(kFirst, L"x");
    other.AddName(L"different data");
    EXPECT_TRUE(typed.IsEqualInKey(other, typed.GetUniqueKey()));
    EXPECT_FALSE(typed.IsLessInKey(other, typed.GetUniqueKey()));
    // The ids are equal, so the second key column decides: "x" is less than "y".
    CRowThing later(kFirst, L"y");
    EXPECT_TRUE(typed.IsLessInKey(later, typed.GetUniqueKey()));
}

TEST(RowSpecialized, ReferenceColumnsToCachedNames)
{
    // The row will hold a pointer to cachedName, which in turn points to name. Both are declared
    // before the row and its clone and so outlive them.
    ADpMT<std::wstring> cachedName;
    std::wstring name = L"Alice";
    cachedName.Assign(ADp<std::wstring>(&name));
    CRowThing row(kFirst, L"k");
    EXPECT_TRUE(row.AddHolder(4, ADp<ADpMT<std::wstring>>(&cachedName)));
    const AD<std::wstring>* inner = row.GetColumnHolder<std::wstring>(4);
    ASSERT_NE(inner, nullptr) << "the getter looks through the reference";
    // The address is compared, not the text, which shows that no copy of the name was made.
    EXPECT_EQ(inner->Get(), &name);
    std::unique_ptr<CRow> clone(row.Clone());
    EXPECT_EQ(clone->GetColumnHolder<std::wstring>(4)->Get(), &name) << "copies refer to the same cache entry";
}

} // namespace
