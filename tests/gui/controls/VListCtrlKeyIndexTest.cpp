#include "VListCtrlTestSupport.h"

#include "gui/controls/VListCtrlKeyIndex.h"

#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kez::controls::test;

namespace {

// Hashes that make texts collide: all on one slot, on the last and the first slot (so
// runs wrap around the end of the table over entries at home there), a few groups.
std::uint64_t SameHash(const std::wstring&)
{
    return 0;
}
std::uint64_t EndsHash(const std::wstring& key)
{
    return key.size() % 2 != 0 ? ~std::uint64_t{0} : 0;
}
std::uint64_t FewHashes(const std::wstring& key)
{
    return key.empty() ? 1 : static_cast<std::uint64_t>(key.back()) % 5 * 7;
}

struct SHash
{
    const char* label;
    CVListCtrlKeyIndex::HashFunction hash;
};
const SHash kHashes[] = {
    {"text hash", &CVListCtrlKeyIndex::HashOf},
    {"one slot", &SameHash},
    {"table ends", &EndsHash},
    {"few hashes", &FewHashes},
};

// The index against a map of the texts, as the list kept its keys before.
class CKeyIndexChecker
{
public:
    explicit CKeyIndexChecker(CVListCtrlKeyIndex::HashFunction hash) : index(hash) {}

    CTestRow* Make(const std::wstring& name)
    {
        rows.push_back(std::make_unique<CTestRow>(name));
        return rows.back().get();
    }
    void Insert(CTestRow* row)
    {
        EXPECT_EQ(index.Insert(row), reference.emplace(row->Name(), row).second) << ToNarrow(row->Name());
    }
    void Erase(CTestRow* row)
    {
        const auto found = reference.find(row->Name());
        const bool entered = found != reference.end() && found->second == row;
        if (entered)
            reference.erase(found);
        EXPECT_EQ(index.Erase(row), entered) << ToNarrow(row->Name());
    }
    void Check(const std::vector<std::wstring>& names) const
    {
        ASSERT_EQ(index.size(), reference.size());
        EXPECT_EQ(index.empty(), reference.empty());
        for (const std::wstring& name : names) {
            const auto found = reference.find(name);
            EXPECT_EQ(index.Find(name), found == reference.end() ? nullptr : found->second) << ToNarrow(name);
        }
    }
    static std::string ToNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    CVListCtrlKeyIndex index;
    std::map<std::wstring, CRowForVListCtrl*> reference;
    std::vector<std::unique_ptr<CTestRow>> rows;
};

} // namespace

// Random inserts, sets and removals of a small pool of texts, so that texts repeat, the
// table grows and entries move back over the holes removals leave.
TEST(VListCtrlKeyIndexTest, KeepsTheRowsOfAMapOfTheirTexts)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 60; ++i)
        names.push_back((i % 3 ? L"key" : L"k") + std::to_wstring(i));
    names.push_back(L"");
    for (const SHash& h : kHashes) {
        SCOPED_TRACE(h.label);
        CKeyIndexChecker checker(h.hash);
        std::mt19937 random(7);
        std::vector<CTestRow*> live;
        for (int step = 0; step < 1500; ++step) {
            const std::wstring& name = names[random() % names.size()];
            switch (random() % 4) {
            case 0:
            case 1: {
                CTestRow* row = checker.Make(name);
                checker.Insert(row);
                live.push_back(row);
                break;
            }
            case 2:
                // Mostly an entered row, else any row, which may be refused or gone.
                if (!checker.reference.empty() && random() % 4 != 0) {
                    auto entry = checker.reference.begin();
                    std::advance(entry, static_cast<std::ptrdiff_t>(random() % checker.reference.size()));
                    checker.Erase(static_cast<CTestRow*>(entry->second));
                } else if (!live.empty()) {
                    checker.Erase(live[random() % live.size()]);
                }
                break;
            default: {
                std::vector<CRowForVListCtrl*> set;
                for (int n = 0; n < 5; ++n)
                    set.push_back(n == 2 ? nullptr : checker.Make(names[random() % names.size()]));
                const std::vector<std::uint8_t> entered = checker.index.InsertAll(set);
                ASSERT_EQ(entered.size(), set.size());
                for (std::size_t n = 0; n < set.size(); ++n) {
                    const bool expected =
                        set[n] && checker.reference.emplace(static_cast<CTestRow*>(set[n])->Name(), set[n]).second;
                    EXPECT_EQ(entered[n] != 0, expected) << step << " " << n;
                    if (set[n])
                        live.push_back(static_cast<CTestRow*>(set[n]));
                }
            }
            }
            if (step % 50 == 0)
                checker.Check(names);
        }
        checker.Check(names);
        checker.index.clear();
        checker.reference.clear();
        checker.Check(names);
        // The index is usable again after clear.
        checker.Insert(checker.Make(L"again"));
        checker.Check({L"again"});
    }
}

// Homes 256 slots apart, so entries go in long runs.
std::uint64_t ClusteredHash(const std::wstring& key)
{
    return CVListCtrlKeyIndex::HashOf(key) << 8;
}

// A set large enough to be hashed on several threads: each text goes to its earliest
// row, wherever the rows of one text lie in the set.
TEST(VListCtrlKeyIndexTest, LargeSetsEnterTheEarliestRowOfEachText)
{
    constexpr std::size_t kRows = 100000;
    const SHash hashes[] = {{"text hash", &CVListCtrlKeyIndex::HashOf}, {"clustered", &ClusteredHash}};
    for (const SHash& h : hashes) {
        SCOPED_TRACE(h.label);
        CKeyIndexChecker checker(h.hash);
        checker.Insert(checker.Make(L"present"));
        std::vector<CRowForVListCtrl*> set;
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < kRows; ++i) {
            std::wstring name;
            if (i % 1000 == 999)
                name = L"row" + std::to_wstring(i * 7 % kRows); // often a text of a row before or after
            else if (i == kRows - 1)
                name = L"present";
            else
                name = L"row" + std::to_wstring(i);
            set.push_back(i % 4096 == 17 ? nullptr : checker.Make(name));
            names.push_back(name);
        }
        const std::vector<std::uint8_t> entered = checker.index.InsertAll(set);
        ASSERT_EQ(entered.size(), set.size());
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < set.size(); ++i) {
            const bool expected = set[i] && checker.reference.emplace(names[i], set[i]).second;
            mismatches += (entered[i] != 0) != expected ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0u);
        checker.Check(names);
    }
}

// Removing an entry moves each later one of its run back only when the move keeps it
// reachable from its home slot, also where the run wraps around the end of the table.
TEST(VListCtrlKeyIndexTest, RemovalKeepsTheRestOfAWrappedRunReachable)
{
    // Odd lengths hash to the last slot, even ones to slot 0.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"a", L"bb", L"c"}, {L"a", L"c", L"bb"}, {L"a", L"bb", L"dd", L"c"}, {L"bb", L"a", L"c", L"dd"}};
    for (const auto& names : cases) {
        for (std::size_t erased = 0; erased < names.size(); ++erased) {
            SCOPED_TRACE(CKeyIndexChecker::ToNarrow(names[erased]));
            CKeyIndexChecker checker(&EndsHash);
            std::vector<CTestRow*> rows;
            for (const std::wstring& name : names) {
                rows.push_back(checker.Make(name));
                checker.Insert(rows.back());
            }
            checker.Erase(rows[erased]);
            checker.Check(names);
        }
    }
}
