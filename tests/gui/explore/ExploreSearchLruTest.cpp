/*
 * Checks the search history that is kept per kind, in memory and in the user's registry. Two
 * helpers write and read a kind's key directly, so that loading meets keys no save has produced
 * and saving is judged by the raw values it leaves. The registry outlives the list object of a
 * test, so the fixture deletes the keys of both valid kinds before each test. The position in a
 * list is also the value name in the key, with 0 for the most recent text.
 */
#include "gui/explore/search/ExploreSearchLru.h"

#include "base/platform/win/RegistryTransaction.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::deque<std::wstring>;

Strings StringsOf(const CVExploreSearchLru& lru, std::uint32_t kind)
{
    // The stale entry shows that GetSearchStrings replaces the caller's list; if it appended, each
    // comparison would fail on this extra text.
    Strings strings{L"stale"};
    EXPECT_TRUE(lru.GetSearchStrings(kind, strings));
    return strings;
}

// Replaces the kind's key by the values given.
void WriteKey(std::uint32_t kind, const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    CRegistryUtilityCU key(CVExploreSearchLru::GetRegistryKey(kind));
    key.DeleteSubKey(false, false);
    // A failed ASSERT returns from this function, so Commit is reached only when all values were
    // written.
    for (const auto& [name, value] : values)
        ASSERT_TRUE(key.WriteString(name, value, false, false));
    transaction.Commit();
}

std::vector<std::pair<std::wstring, std::wstring>> ReadKey(std::uint32_t kind)
{
    CRegistryUtilityCU key(CVExploreSearchLru::GetRegistryKey(kind));
    std::vector<std::wstring> names;
    key.GetSubValues(names, false, false);
    std::vector<std::pair<std::wstring, std::wstring>> values;
    // The pairs keep the order in which the key reports its names, and the comparisons in the save
    // test depend on it.
    for (const std::wstring& name : names)
        values.emplace_back(name, key.GetString(name, L"", false, false, false));
    return values;
}

class ExploreSearchLruTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (std::uint32_t kind = 0; kind < 2; ++kind)
            CRegistryUtilityCU(CVExploreSearchLru::GetRegistryKey(kind)).DeleteSubKey(false, false);
    }
    CVExploreSearchLru lru;
};

TEST_F(ExploreSearchLruTest, AddingMovesTheTextToTheFrontInItsNewSpelling)
{
    for (const wchar_t* text : {L"alpha", L"Beta", L"gamma"})
        ASSERT_TRUE(lru.AddSearchString(1, text));
    // "BETA" matches the stored "Beta" without regard to case: gamma, Beta, alpha becomes BETA,
    // gamma, alpha, still three entries.
    ASSERT_TRUE(lru.AddSearchString(1, L"BETA"));
    EXPECT_EQ(StringsOf(lru, 1), (Strings{L"BETA", L"gamma", L"alpha"}));
    EXPECT_EQ(StringsOf(lru, 0), Strings{});
    std::wstring last;
    ASSERT_TRUE(lru.GetLastSearchString(1, last));
    EXPECT_EQ(last, L"BETA");
}

TEST_F(ExploreSearchLruTest, TheEleventhStringPushesOutTheOldest)
{
    // Eleven texts s0 to s10 go into a list of ten, so s0 drops out and s1 is the oldest left.
    for (int i = 0; i < 11; ++i)
        lru.AddSearchString(0, L"s" + std::to_wstring(i));
    const Strings strings = StringsOf(lru, 0);
    ASSERT_EQ(strings.size(), CVExploreSearchLru::kMaxStrings);
    EXPECT_EQ(strings.front(), L"s10");
    EXPECT_EQ(strings.back(), L"s1");
}

TEST_F(ExploreSearchLruTest, AnEmptyTextChangesOnlyTheLastString)
{
    lru.AddSearchString(0, L"kept");
    ASSERT_TRUE(lru.AddSearchString(0, L""));
    EXPECT_EQ(StringsOf(lru, 0), (Strings{L"kept"}));
    // Starts non-empty, so the check below proves that the empty text was really handed out.
    std::wstring last = L"x";
    ASSERT_TRUE(lru.GetLastSearchString(0, last));
    EXPECT_EQ(last, L"");
}

TEST_F(ExploreSearchLruTest, EveryOperationRefusesAnInvalidKind)
{
    // 2 is the first value past the valid kinds, and 0xFFFFFFFF is what -1 becomes as an unsigned
    // kind.
    for (std::uint32_t kind : {2u, 7u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(CVExploreSearchLru::IsValidKind(kind));
        EXPECT_FALSE(lru.AddSearchString(kind, L"x"));
        std::wstring last = L"x";
        EXPECT_FALSE(lru.GetLastSearchString(kind, last));
        // A refused call still clears its output, so a caller that ignores the result sees no old
        // text.
        EXPECT_EQ(last, L"");
        Strings strings{L"x"};
        EXPECT_FALSE(lru.GetSearchStrings(kind, strings));
        EXPECT_TRUE(strings.empty());
        EXPECT_EQ(CVExploreSearchLru::GetRegistryKey(kind), L"");
    }
}

// One content of the key and the list that Load must make of it; the name is printed when the case
// fails.
struct SLoadCase
{
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> values;
    Strings expected;
};

TEST_F(ExploreSearchLruTest, LoadReadsThePositionsInOrder)
{
    // Names count as numbers: "0007", "3" and "0" sort as 0, 3, 7 and give A, B, C. Gaps close up,
    // and names that are no valid position are passed over, as are empty texts. Of texts that
    // differ only in case, the one at the lower position stays.
    const SLoadCase cases[] = {
        {"saved order", {{L"0", L"A"}, {L"1", L"B"}, {L"2", L"C"}}, {L"A", L"B", L"C"}},
        {"written backwards", {{L"2", L"C"}, {L"1", L"B"}, {L"0", L"A"}}, {L"A", L"B", L"C"}},
        {"gaps and padded names", {{L"0007", L"C"}, {L"3", L"B"}, {L"0", L"A"}}, {L"A", L"B", L"C"}},
        {"missing, empty and foreign values",
         {{L"0", L""}, {L"1", L"A"}, {L"x", L"no"}, {L"-2", L"no"}, {L"12345678901", L"no"}, {L"4", L"B"}},
         {L"A", L"B"}},
        {"repeats in other letter case", {{L"0", L"abc"}, {L"1", L"ABC"}, {L"2", L"d"}}, {L"abc", L"d"}},
        {"empty key", {}, {}},
    };
    for (const SLoadCase& c : cases) {
        // All cases share one list object, so each load must also remove what the case before it
        // left; the empty key comes last for that reason.
        WriteKey(1, c.values);
        lru.Load();
        EXPECT_EQ(StringsOf(lru, 1), c.expected) << c.name;
    }
}

TEST_F(ExploreSearchLruTest, LoadTakesTheTenMostRecentOfAHugeKey)
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    // The most recent text, position 0, is written last, so a load that took the first ten values
    // written would return the wrong ones.
    for (int i = 9999; i >= 0; --i) {
        wchar_t name[8];
        std::swprintf(name, 8, L"%04d", i);
        values.emplace_back(name, L"text " + std::to_wstring(i));
    }
    WriteKey(0, values);
    lru.Load();
    const Strings strings = StringsOf(lru, 0);
    ASSERT_EQ(strings.size(), CVExploreSearchLru::kMaxStrings);
    EXPECT_EQ(strings.front(), L"text 0");
    EXPECT_EQ(strings.back(), L"text 9");

    // Saving after the load shrinks the key from ten thousand values to ten.
    lru.Save();
    EXPECT_EQ(ReadKey(0).size(), CVExploreSearchLru::kMaxStrings);
}

TEST_F(ExploreSearchLruTest, LoadEmptiesBothListsAndKeepsTheLastStrings)
{
    lru.AddSearchString(0, L"name");
    lru.AddSearchString(1, L"free");
    lru.Load();
    EXPECT_EQ(StringsOf(lru, 0), Strings{});
    EXPECT_EQ(StringsOf(lru, 1), Strings{});
    std::wstring last;
    lru.GetLastSearchString(1, last);
    EXPECT_EQ(last, L"free");
}

TEST_F(ExploreSearchLruTest, SaveReplacesWhatAnEarlierSaveLeft)
{
    // Saving two texts overwrites only 0 and 1, so "7" and "other" show whether the rest of the
    // key is cleared.
    WriteKey(0, {{L"0", L"old"}, {L"1", L"older"}, {L"7", L"oldest"}, {L"other", L"junk"}});
    lru.AddSearchString(0, L"second");
    lru.AddSearchString(0, L"first");
    lru.AddSearchString(1, L"free");
    lru.Save();
    EXPECT_EQ(ReadKey(0), (std::vector<std::pair<std::wstring, std::wstring>>{{L"0", L"first"}, {L"1", L"second"}}));
    EXPECT_EQ(ReadKey(1), (std::vector<std::pair<std::wstring, std::wstring>>{{L"0", L"free"}}));

    // A new object holds no texts of its own, so what it lists must come from the registry.
    CVExploreSearchLru loaded;
    loaded.Load();
    EXPECT_EQ(StringsOf(loaded, 0), (Strings{L"first", L"second"}));
    EXPECT_EQ(StringsOf(loaded, 1), (Strings{L"free"}));
}

} // namespace
