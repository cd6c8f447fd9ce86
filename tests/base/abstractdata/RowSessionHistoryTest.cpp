#include "base/abstractdata/RowSessionHistory.h"

#include "base/abstractdata/VListCtrlColor.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(RowSessionHistory, Durations)
{
    struct Case
    {
        const char* name;
        std::uint64_t locked;
        std::uint64_t released;
        std::int64_t frequency;
        double ms;
        std::uint64_t us;
    };
    const std::vector<Case> cases = {
        {"three milliseconds", 1000, 4000, 1000000, 3.0, 3000},
        {"not released", 1000, 0, 1000000, 0.0, 0},
        {"released before locked", 5000, 4000, 1000000, 0.0, 0},
        {"fractions truncate", 0, 1, 3, 1000.0 / 3.0, 333333},
        {"ten seconds at 10 MHz", 10, 100000010, 10000000, 10000.0, 10000000},
        {"beyond 64 bits of microseconds", 1, std::numeric_limits<std::uint64_t>::max(), 1,
         static_cast<double>(std::numeric_limits<std::uint64_t>::max() - 1) * 1000.0,
         std::numeric_limits<std::uint64_t>::max()},
    };
    const std::wstring name = L"Kez execute 1";
    const std::wstring action = L"Acquire";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRowSessionHistory row(7, name, c.locked, c.released, action, 99, true, c.frequency);
        EXPECT_EQ(row.GetSessionId(), 7);
        EXPECT_DOUBLE_EQ(row.GetDurationMs(), c.ms);
        EXPECT_EQ(row.GetDurationUs(), c.us);
        EXPECT_EQ(row.GetColumn<std::uint64_t>(CRowSessionHistory::eColLocked), c.locked);
        EXPECT_EQ(row.GetColumn<std::uint64_t>(CRowSessionHistory::eColReleased), c.released);
        EXPECT_EQ(row.GetColumn<unsigned int>(CRowSessionHistory::eColThreadId), 99u);
        EXPECT_TRUE(row.GetColumn<bool>(CRowSessionHistory::eColForced));
        EXPECT_EQ(row.GetColumnCount(), 9u);
    }
}

TEST(RowSessionHistory, RowsShareThePooledTexts)
{
    std::set<std::wstring> names;
    std::set<std::wstring> actions;
    const std::wstring& name = *names.insert(L"Kez work 2").first;
    const std::wstring& acquire = *actions.insert(L"Acquire").first;
    const std::wstring& release = *actions.insert(L"Release").first;
    const CRowSessionHistory first(2, name, 10, 20, acquire, 1, false, 1000);
    const CRowSessionHistory second(2, name, 30, 0, release, 1, false, 1000);
    EXPECT_EQ(first.GetSessionName(), &name);
    EXPECT_EQ(second.GetSessionName(), &name);
    EXPECT_EQ(first.GetAction(), &acquire);
    EXPECT_EQ(second.GetAction(), &release);
    // A clone refers to the same texts.
    std::unique_ptr<CRow> clone(first.Clone());
    auto* copy = dynamic_cast<CRowSessionHistory*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSessionName(), &name);
    EXPECT_EQ(copy->GetAction(), &acquire);
    EXPECT_TRUE(first.GetUniqueKey().GetKeyIds().empty());
}

TEST(RowSessionHistory, ColoursGoToTheColourablePart)
{
    const std::wstring text = L"x";
    CRowSessionHistory row(1, text, 0, 0, text, 0, false, 1);
    CRowForVListCtrl& asListRow = row;
    asListRow.SetColor(CVListCtrlColor(0x0000FF, true), 0, 1);
    EXPECT_EQ(row.GetColors().size(), 1u);
    CVListCtrlColor colour;
    EXPECT_TRUE(asListRow.GetColor(colour, 5, 1, false));
    EXPECT_EQ(colour.GetColor(), 0x0000FFul);
}

} // namespace
