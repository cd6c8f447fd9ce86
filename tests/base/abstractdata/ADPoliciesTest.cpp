/*
 * Checks how texters turn holder values into text and how lessers order them, first on their own
 * and then combined in a column definition. Type and user names come from a fake name source that
 * a fixture installs globally; a policy built with server 1 finds them there, and otherwise falls
 * back to the id. Null values are handled by separate null policies, passed next to the typed
 * ones. The last tests run under chosen locale records, so that their expected texts can be
 * written out in full.
 */
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTextWithUShort.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/ProcessorFrequency.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The caches' names for server 1; every other server is unknown.
class CFakeServerDataNames : public KezAD::IServerDataNames
{
public:
    // Keyed by id alone, because Find turns down a server other than 1 by itself.
    std::map<unsigned short, std::wstring> types;
    std::map<unsigned short, std::wstring> users;

    bool FindTypeName(unsigned short server, unsigned short id, std::wstring& name) const override
    {
        return Find(types, server, id, name);
    }
    bool FindUserName(unsigned short server, unsigned short id, std::wstring& name) const override
    {
        return Find(users, server, id, name);
    }
    bool FindKeywordName(unsigned short, unsigned short, std::wstring&) const override { return false; }
    // The pointer lookups report nothing, so names reach the policies through FindTypeName and
    // FindUserName.
    const ADpMT<std::wstring>* GetpTypeName(unsigned short, unsigned short) const override { return nullptr; }
    const ADpMT<std::wstring>* GetpUserName(unsigned short, unsigned short) const override { return nullptr; }
    const ADpMT<std::wstring>* GetpKeywordName(unsigned short, unsigned short) const override { return nullptr; }

private:
    // Leaves name untouched when it returns false. An entry with an empty text counts as found: id
    // 12 on server 1 returns true with L"", and the caller has to deal with the empty name.
    static bool Find(const std::map<unsigned short, std::wstring>& map, unsigned short server, unsigned short id,
                     std::wstring& name)
    {
        auto found = map.find(id);
        if (server != 1 || found == map.end())
            return false;
        name = found->second;
        return true;
    }
};

// Installs m_names for the length of one test. The global keeps a raw pointer to this member, so
// TearDown resets it to null before the fixture and its maps are destroyed.
class ADPoliciesWithNames : public testing::Test
{
protected:
    void SetUp() override
    {
        // The ids run against the names on purpose: L"zeta" is 10 and L"Alpha" is 11, L"bob" is 5
        // and L"Alice" is 6, so a sort by id would show. Ids 12 and 7 have empty names to reach
        // the fallback text.
        m_names.types = {{1, L"Folder"}, {2, L"Project"}, {10, L"zeta"}, {11, L"Alpha"}, {12, L""}};
        m_names.users = {{5, L"bob"}, {6, L"Alice"}, {7, L""}};
        KezAD::SetServerDataNames(&m_names);
    }
    void TearDown() override { KezAD::SetServerDataNames(nullptr); }

    CFakeServerDataNames m_names;
};

// Returns the text by value, so that it outlives the local buffer out which GetText is given.
template <class Texter> std::wstring TextOf(const Texter& texter, const KezAD::ADBase& holder)
{
    std::wstring out;
    return KezAD::GetText(&holder, out, texter, KezAD::GetGlobalDefaultNullTexter());
}

// Takes the expected digits from FormatNumber instead of a literal, so the checks do not depend on
// the group separator in force.
std::wstring Grouped(std::uint64_t n)
{
    return KezUtilities::FormatNumber(n);
}

TEST(ADPolicies, PlainTexterUsesTheValueAndTypedTextersCheckTheType)
{
    AD<std::wstring> text(L"name");
    EXPECT_EQ(TextOf(KezAD::GetPlainTexter(), text), L"name");
    // A texter typed for unsigned short meets a text holder here and gives an empty text instead
    // of reading the value as an id.
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataUserNameFromId>(), text), L"");
    EXPECT_EQ(TextOf(ADTexter<std::wstring, KezAD::ADTexterDataDefault>(), text), L"name");
    std::wstring out;
    // The literal has to match the base class's text letter for letter.
    EXPECT_EQ(KezAD::ADTexterBase().GetText(out, &text), L"This method MUST be oberloaded by derived class");
}

TEST(ADPolicies, NullValuesUseTheNullTexterAndSortFirst)
{
    // Null and 0 are two different cases: the null holder goes to the null policies and sorts
    // before 0, although 0 is the smallest unsigned short.
    AD<unsigned short> null;
    AD<unsigned short> zero(0);
    std::wstring out;
    EXPECT_EQ(
        KezAD::GetText(&null, out, ADTexter<unsigned short, ADTexterDataAccess>(), KezAD::GetGlobalDefaultNullTexter()),
        L"");
    EXPECT_EQ(KezAD::GetText(&null, out, KezAD::ADTexterNull(L"N/A")), L"N/A");
    // The null texter serves a holder that exists but has no value. Without a holder even L"N/A"
    // is not used and the text is empty.
    EXPECT_EQ(KezAD::GetText(nullptr, out, KezAD::ADTexterNull(L"N/A")), L"") << "no holder at all";
    ADLesser<unsigned short, ADLesserDataAccess> lesser;
    EXPECT_TRUE(KezAD::IsLess(&null, &zero, lesser, KezAD::GetGlobalDefaultNullLesser()));
    EXPECT_FALSE(KezAD::IsLess(&zero, &null, lesser, KezAD::GetGlobalDefaultNullLesser()));
}

TEST(ADPolicies, TypedLesserIsTrueForHoldersOfAnotherType)
{
    AD<std::wstring> text(L"x");
    AD<unsigned short> number(1);
    ADLesser<unsigned short, ADLesserDataAccess> lesser;
    // The answer is true in both directions, so a typed lesser is no strict order over holders of
    // mixed types, which std::sort would need.
    EXPECT_TRUE(lesser.IsLess(&text, &number));
    EXPECT_TRUE(lesser.IsLess(&number, &text));
}

TEST(ADPolicies, AccessRights)
{
    // Each of the three lower hex digits gives one place, starting with the lowest, and its 2 bit
    // gives the W: 0x0002 is L"W - -" and 0x0020 is L"- W -". In 0x0DDD the digits have their
    // other bits set but not that one, so no W appears.
    const std::vector<std::pair<unsigned short, const wchar_t*>> texts = {
        {0x0222, L"W W W"}, {0x0002, L"W - -"}, {0x0000, L"- - -"}, {0x0020, L"- W -"}, {0x0DDD, L"- - -"}};
    for (const auto& [rights, text] : texts) {
        SCOPED_TRACE(rights);
        EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataAccess>(), AD<unsigned short>(rights)), text);
    }
    // By reach of write access; equal reach is equivalent.
    const ADLesserDataAccess lesser;
    // The order is not numeric: 0x0020 ranks below 0x0002 although it is the larger number.
    const std::vector<unsigned short> ascending = {0x0020, 0x0002, 0x0022, 0x0222};
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_TRUE(lesser.IsLess(ascending[i], ascending[i + 1]));
        EXPECT_FALSE(lesser.IsLess(ascending[i + 1], ascending[i]));
    }
    // Write access in the second place counts only once the first place has it. 0x0020 therefore
    // ranks with 0x0000, while 0x0022 ranks above 0x0002.
    EXPECT_FALSE(lesser.IsLess(0x0020, 0x0000));
    EXPECT_FALSE(lesser.IsLess(0x0000, 0x0020));
}

TEST(ADPolicies, NamesWithoutAServer)
{
    const AD<unsigned short> id(1234);
    const AD<unsigned short> zero(0);
    // Without a server the two texters differ: 1234 is shown as the bare number for a user but in
    // angle brackets for a type. Id 0 gives an empty text in both.
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataUserNameFromId>(), id), Grouped(1234));
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataTypeNameFromId>(), id), L"<" + Grouped(1234) + L">");
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataUserNameFromId>(), zero), L"");
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataTypeNameFromId>(), zero), L"");
    const ADLesserDataUserNameFromId users(0);
    // With no names to compare, 5 and 6 are equivalent, yet 0 still comes before a real id.
    EXPECT_FALSE(users.IsLess(5, 6));
    EXPECT_FALSE(users.IsLess(6, 5));
    EXPECT_TRUE(users.IsLess(0, 5));
}

TEST_F(ADPoliciesWithNames, TypeAndUserNamesFromTheCache)
{
    struct Case
    {
        bool user;
        unsigned short id;
        const wchar_t* expect;
    };
    // With a server set, an unresolved user id gets angle brackets too, unlike the bare number
    // without a server. Ids 12 and 7 are found but have empty names, so a successful lookup is not
    // enough to use the name.
    const std::vector<Case> cases = {
        {false, 10, L"zeta"}, {false, 99, L"<99>"}, {false, 12, L"<12>"},
        {true, 5, L"bob"},    {true, 7, L"<7>"},    {true, 99, L"<99>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const AD<unsigned short> id(c.id);
        if (c.user) {
            EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataUserNameFromId>(ADTexterDataUserNameFromId(1)), id),
                      c.expect);
        } else {
            EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(1)), id),
                      c.expect);
        }
    }
    // A server the caches do not know resolves nothing.
    EXPECT_EQ(TextOf(ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(2)),
                     AD<unsigned short>(10)),
              L"<10>");
}

TEST_F(ADPoliciesWithNames, TypeIdsSortZeroProjectsFoldersThenByName)
{
    // By number this would end as 0, 1, 2, 10, 11. The expected result swaps both pairs: 2 goes
    // before 1, and 11 (L"Alpha") before 10 (L"zeta").
    std::vector<unsigned short> ids = {10, 1, 11, 0, 2};
    const ADLesserDataTypeNameFromId lesser(1);
    std::sort(ids.begin(), ids.end(), [&](unsigned short a, unsigned short b) { return lesser.IsLess(a, b); });
    EXPECT_EQ(ids, (std::vector<unsigned short>{0, 2, 1, 11, 10}));
    // Server 0 gives no names, so 10 and 11 become equivalent. Type 2 still goes before type 1,
    // because that rule rests on the ids themselves.
    const ADLesserDataTypeNameFromId noServer(0);
    EXPECT_TRUE(noServer.IsLess(2, 1));
    EXPECT_FALSE(noServer.IsLess(10, 11));
    EXPECT_FALSE(noServer.IsLess(11, 10));
    // The special rank of 0 must not make it less than itself, as std::sort relies on an
    // irreflexive comparison.
    EXPECT_FALSE(lesser.IsLess(0, 0));
}

TEST_F(ADPoliciesWithNames, UsersSortByNameWithoutRegardToCase)
{
    const ADLesserDataUserNameFromId lesser(1);
    EXPECT_TRUE(lesser.IsLess(6, 5)) << "Alice before bob";
    EXPECT_FALSE(lesser.IsLess(5, 6));
    // Id 0 has no entry among the users and still sorts ahead of a named one.
    EXPECT_TRUE(lesser.IsLess(0, 6));
    EXPECT_FALSE(lesser.IsLess(6, 0));
}

TEST(ADPolicies, TypeNamesSortEmptyProjectFolderThenAlphabetically)
{
    // Here the lesser gets names and no ids, so L"Project" and L"Folder" have to be recognised by
    // their text. Both precede L"Alpha", which plain alphabetical order would put first.
    std::vector<std::wstring> names = {L"beta", L"Folder", L"", L"Alpha", L"Project"};
    const ADLesserDataTypeName lesser(true);
    std::sort(names.begin(), names.end(),
              [&](const std::wstring& a, const std::wstring& b) { return lesser.IsLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"Project", L"Folder", L"Alpha", L"beta"}));
    EXPECT_FALSE(lesser.IsLess(L"", L""));
}

TEST(ADPolicies, CaseRegarding)
{
    // The constructor flag means "ignore case", which the class name does not suggest. With true
    // neither of L"word" and L"WORD" is less; with false the capitals come first.
    const ADLesserDataCaseRegarding ignoring(true);
    const ADLesserDataCaseRegarding regarding(false);
    EXPECT_FALSE(ignoring.IsLess(L"word", L"WORD"));
    EXPECT_FALSE(ignoring.IsLess(L"WORD", L"word"));
    EXPECT_FALSE(ignoring.IsLess(L"\u00C9t\u00E9", L"\u00E9T\u00C9")) << "one case fold for every letter";
    EXPECT_TRUE(regarding.IsLess(L"WORD", L"word"));
    EXPECT_TRUE(regarding.IsLess(L"ab", L"abc")) << "a proper prefix first keeps the order strict";
    EXPECT_FALSE(regarding.IsLess(L"abc", L"ab"));
}

TEST(ADPolicies, NamesWithTypeTagsSortProjectsFoldersObjects)
{
    // The number is compared before the text: tag 2 gives L"y", tag 1 gives L"c" and L"z", tag 100
    // gives L"a" and L"B". In the last pair L"a" comes first because case is ignored; by character
    // code L"B" would.
    std::vector<CTextWithUShort> names = {{100, L"a"}, {1, L"z"}, {2, L"y"}, {100, L"B"}, {1, L"c"}};
    const ADLesserDataCaseRegarding lesser(true);
    std::sort(names.begin(), names.end(),
              [&](const CTextWithUShort& a, const CTextWithUShort& b) { return lesser.IsLess(a, b); });
    std::vector<std::wstring> texts;
    for (const auto& n : names)
        texts.push_back(n.GetText());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"y", L"c", L"z", L"a", L"B"}));
}

TEST(ADPolicies, SmallTexters)
{
    std::wstring out;
    const ADTexterDataDurationInSecondsFromTicks duration;
    // Two tick counts are no durations: 0 and the largest 64-bit value have fixed texts. An
    // ordinary count such as 1000 is converted, and just its ending is checked because the number
    // depends on the machine's tick frequency.
    EXPECT_EQ(duration.GetText(out, 0), L"Not measurable on this machine");
    EXPECT_EQ(duration.GetText(out, ~std::uint64_t(0)), L"Determining...");
    EXPECT_NE(duration.GetText(out, 1000).find(L" seconds"), std::wstring::npos);
    EXPECT_EQ(ADTexterDataUsesOriginalDDCBehavior().GetText(out, true), L"Original DDC");
    EXPECT_EQ(ADTexterDataUsesOriginalDDCBehavior().GetText(out, false), L"Standard");
    EXPECT_EQ(ADTexterDataUnformatted().GetText(out, 1234567), L"1234567");
    // The cast makes the argument an unsigned short, since a bare 65535 is an int.
    EXPECT_EQ(ADTexterDataUnformatted().GetText(out, static_cast<unsigned short>(65535)), L"65535");
    EXPECT_EQ(ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes().GetText(out, 2048), KezUtilities::FormatByteSize(2048));
}

TEST(ADPolicies, DateTimeOfAnUnsetTimeIsTheZeroText)
{
    const ADTexterDataLocaleDateTime texter(true, true, false, L" ", L"", L"N/A", true, false, false);
    std::wstring out;
    EXPECT_EQ(texter.GetText(out, CTimeVQZA(0)), L"N/A");
    // A real time is checked for being non-empty alone, as its text depends on the locale in
    // force. The locale tests further down compare whole texts.
    EXPECT_FALSE(texter.GetText(out, CTimeVQZA(86400 * 365)).empty());
    const ADTexterDataLocaleDate date(false, L"none", true);
    EXPECT_EQ(date.GetText(out, CTimeVQZA(0)), L"none");
}

TEST(ADPolicies, ClonesKeepTheirSettings)
{
    // The server id 7 is a setting inside the texter, and it has to survive a Clone that returns a
    // base pointer. The dynamic_cast shows that the derived type survived as well.
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> texter(ADTexterDataTypeNameFromId(7));
    std::unique_ptr<KezAD::ADTexterBase> clone(texter.Clone());
    auto* typed = dynamic_cast<ADTexter<unsigned short, ADTexterDataTypeNameFromId>*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetData().GetServerId(), 7);

    const KezAD::ADTexterNull null(L"N/A");
    std::unique_ptr<KezAD::ADTexterNullBase> nullClone(null.Clone());
    std::wstring out;
    EXPECT_EQ(nullClone->GetText(out), L"N/A");

    std::unique_ptr<KezAD::ADLesserBase> plain(KezAD::GetPlainLesser().Clone());
    // typeid of the dereferenced pointer gives the dynamic type, so this demands exactly
    // ADLesserBase and would reject a class derived from it.
    EXPECT_EQ(typeid(*plain), typeid(KezAD::ADLesserBase)) << "a plain clone still means the value's own order";
    std::unique_ptr<KezAD::ADLesserNullBase> nullLesser(KezAD::GetGlobalDefaultNullLesser().Clone());
    EXPECT_TRUE(nullLesser->IsNullLess());
}

TEST(ADPolicies, ColumnDefinitionCopiesClonePolicies)
{
    // The texters passed in are temporaries that end with this statement, so the column info must
    // hold copies of its own for the later calls to work. The same goes for the lessers in order.
    const SVListCtrlColumnADInfo text(ADTexter<unsigned short, ADTexterDataAccess>(), KezAD::ADTexterNull(L"-"),
                                      L"N/A");
    const SVListCtrlColumnNullInfo order{ADLesser<unsigned short, ADLesserDataAccess>(),
                                         KezAD::ADLesserNullGlobalDefault()};
    SVListCtrlColumn column(17, L"Rights", 60, SVListCtrlColumn::kAlignLeft, false, text, order, false, 0, false,
                            0xF7F7F7, true, true, true);
    SVListCtrlColumn copy = column;
    // Different addresses show that the copied column got its own texter; the texts below show
    // that it kept the behaviour.
    EXPECT_NE(copy.m_ValueText.m_pTexter.get(), column.m_ValueText.m_pTexter.get());
    std::wstring out;
    const AD<unsigned short> rights(0x0002);
    const AD<unsigned short> null{};
    // The three calls take the three routes: a value goes to the texter, a null value to the null
    // texter (L"-"), and a missing holder gives the third constructor text (L"N/A").
    EXPECT_EQ(copy.m_ValueText.GetText(out, &rights, true), L"W - -");
    EXPECT_EQ(copy.m_ValueText.GetText(out, &null, true), L"-");
    EXPECT_EQ(copy.m_ValueText.GetText(out, nullptr, false), L"N/A");
    EXPECT_TRUE(copy.m_ValueOrder.IsLess(&null, &rights));
    EXPECT_EQ(copy.m_iId, 17);
    EXPECT_TRUE(copy.m_bSortable);
}

// ---- Texters that go through the locale formatters ----

class ADPoliciesLocaleTexts : public kez::test::TimeZoneFixture
{
protected:
    static constexpr __int64 kNov14 = 1700000000; // Tuesday 2023-11-14 22:13:20 UTC

    // The user's patterns (the locale-information singleton) come from one record and
    // the Windows formats from another, so each text shows which of them it used.
    static void UserPatternsGermanWindowsFormatsEnglish()
    {
        // The order of these three steps matters. The singleton is called up while the German
        // record is in force, and the default record replaces it afterwards for the Windows
        // formats. With the steps swapped, both kinds of pattern would come from the same record.
        UseLocale(German());
        CLocaleInfo::Instance();
        kez::win::SetLocaleRecord(kez::win::LocaleRecord{});
    }
};

TEST_F(ADPoliciesLocaleTexts, DurationIsTheSecondsWithSixDecimalsInTheUsersNumberFormat)
{
    // The cases multiply the machine's own frequency so that their seconds are known: frequency *
    // 3 / 2 ticks are 1.5 seconds. A frequency of 0 would turn those products into 0 ticks, the
    // "not measurable" case, so it is ruled out first.
    const auto frequency = static_cast<std::uint64_t>(CProcessorFrequency::GetFrequency());
    ASSERT_GT(frequency, 0u);
    struct Case
    {
        const char* name;
        bool german;
        std::uint64_t ticks;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"one and a half seconds", false, frequency * 3 / 2, L"1.500000 seconds"},
        {"grouped", false, frequency * 1234, L"1,234.000000 seconds"},
        {"German separators", true, frequency * 1234 + frequency / 4, L"1.234,250000 seconds"},
        {"not measurable", false, 0, L"Not measurable on this machine"},
        {"still running", false, ~std::uint64_t(0), L"Determining..."},
    };
    const ADTexterDataDurationInSecondsFromTicks duration;
    for (const Case& c : cases) {
        // Set anew for each case, so that the German record of one row does not carry over into
        // the next.
        UseLocale(c.german ? German() : kez::win::LocaleRecord{});
        std::wstring out;
        EXPECT_EQ(duration.GetText(out, c.ticks), c.text) << c.name;
    }
}

TEST_F(ADPoliciesLocaleTexts, DateUsesTheUsersLongOrShortPatternOrTheWindowsFormat)
{
    UserPatternsGermanWindowsFormatsEnglish();
    struct Case
    {
        const char* name;
        bool useUserPattern;
        bool dateForm;
        __int64 time;
        const wchar_t* text;
    };
    // The date form flag works in opposite senses: with the user's pattern a set flag means the
    // long date, with the Windows format it means the short one.
    const Case cases[] = {
        {"user pattern, date form set: the long one", true, true, kNov14, L"Tuesday, 14. November 2023"},
        {"user pattern, date form clear: the short one", true, false, kNov14, L"14.11.2023"},
        {"no pattern, date form set: Windows short date", false, true, kNov14, L"11/14/2023"},
        {"no pattern, date form clear: Windows long date", false, false, kNov14, L"Tuesday, November 14, 2023"},
        {"unset time", true, true, 0, L"none"},
    };
    for (const Case& c : cases) {
        const ADTexterDataLocaleDate texter(c.useUserPattern, L"none", c.dateForm);
        std::wstring out;
        EXPECT_EQ(texter.GetText(out, CTimeVQZA(c.time)), c.text) << c.name;
    }
}

TEST_F(ADPoliciesLocaleTexts, DateTimeJoinsTheChosenPatternsWithItsTexts)
{
    UserPatternsGermanWindowsFormatsEnglish();
    struct Case
    {
        const char* name;
        ADTexterDataLocaleDateTime texter;
        __int64 time;
        const wchar_t* text;
    };
    // Compared with each other, the rows show what the arguments do. The first flag adds the
    // seconds, the second picks the date form in the same two senses as for
    // ADTexterDataLocaleDate, and the third puts the time first. The texts go between the parts,
    // after them, and in place of an unset time. The last two flags choose the user's pattern for
    // the date and for the time; the flag before them is true in each row.
    const Case cases[] = {
        {"user-table columns: Windows short date and time",
         {true, true, false, L" ", L"", L"N/A", true, false, false},
         kNov14,
         L"11/14/2023 10:13:20 PM"},
        {"without seconds",
         {false, true, false, L" ", L"", L"N/A", true, false, false},
         kNov14,
         L"11/14/2023 10:13 PM"},
        {"Windows long date, time first, texts between and after",
         {true, false, true, L" on ", L".", L"N/A", true, false, false},
         kNov14,
         L"10:13:20 PM on Tuesday, November 14, 2023."},
        {"user's long date and time patterns",
         {true, true, false, L", ", L"", L"N/A", true, true, true},
         kNov14,
         L"Tuesday, 14. November 2023, 22:13:20"},
        {"user's short date pattern, Windows time",
         {true, false, false, L" ", L"", L"N/A", true, true, false},
         kNov14,
         L"14.11.2023 10:13:20 PM"},
        {"unset time", {true, true, false, L" ", L"", L"N/A", true, false, false}, 0, L"N/A"},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(c.texter.GetText(out, CTimeVQZA(c.time)), c.text) << c.name;
    }
}

} // namespace
