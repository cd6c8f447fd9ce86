// The texts of the running tasks' states and types, their order and the composed status text.

#include "gui/taskviews/running/DeployTaskStates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a running task's state and type numbers become words, how the list sorts by them, and
// how state, pause reason and type make up one status text. This helper and TypeText run the
// column texters on a value holder, as a list cell would, and return the text. Each test walks
// through a table or a range of numbers that goes beyond the known values at both ends.
std::wstring StateText(const KezAD::ADBase* holder)
{
    std::wstring out;
    return ADTexter<int, ADTexterAndLesserDataDeployTaskState>().GetText(out, holder);
}

std::wstring TypeText(const KezAD::ADBase* holder)
{
    std::wstring out;
    return ADTexter<int, ADTexterAndLesserDataDeployTaskType>().GetText(out, holder);
}

TEST(DeployTaskStates, ColumnTexts)
{
    struct Case
    {
        int value;
        const wchar_t* state;
        const wchar_t* type;
    };
    // State and type are separate tables that share the numbers: 4 is "Deleting" as a state and
    // "Realtime" as a type. State 33 is known but has an empty text, unlike unknown numbers such
    // as 40 or -1, which give "Undefined!".
    const Case cases[] = {
        {0, L"Unknown!", L"Unknown!"},
        {1, L"Preparing", L"File based"},
        {2, L"Copying", L"Search based"},
        {3, L"Undefined!", L"Undefined!"},
        {4, L"Deleting", L"Realtime"},
        {5, L"Idle", L"Standby"},
        {6, L"Synchronizing", L"Undefined!"},
        {9, L"Standby", L"Undefined!"},
        {33, L"", L"Undefined!"},
        {39, L"Applying source folder creation dates", L"Undefined!"},
        {40, L"Undefined!", L"Undefined!"},
        {-1, L"Undefined!", L"Undefined!"},
    };
    for (const Case& c : cases) {
        AD<int> value(c.value);
        EXPECT_EQ(StateText(&value), c.state) << c.value;
        EXPECT_EQ(TypeText(&value), c.type) << c.value;
    }
    // A null value is state and type 0; a holder of another type has no text.
    AD<int> null;
    EXPECT_EQ(StateText(&null), L"Unknown!");
    // The number 2 would be "Copying" in an int holder; the texter goes by the holder's type and
    // does not convert.
    AD<short> other(static_cast<short>(2));
    EXPECT_EQ(StateText(&other), L"");
    EXPECT_EQ(TypeText(nullptr), L"");
}

TEST(DeployTaskStates, OrderFollowsTheTexts)
{
    ADLesser<int, ADTexterAndLesserDataDeployTaskState> state;
    // The numbers are picked so that text order and number order differ: "Deleting" (4) comes
    // before "Preparing" (1), and the empty text of 33 comes before them all.
    AD<int> copying(2), deleting(4), preparing(1), empty(33);
    EXPECT_TRUE(state.IsLess(&copying, &deleting));
    EXPECT_FALSE(state.IsLess(&deleting, &copying));
    EXPECT_TRUE(state.IsLess(&deleting, &preparing));
    EXPECT_TRUE(state.IsLess(&empty, &copying));
    // A holder of the wrong type has an empty text and therefore sorts to the front.
    AD<short> other(static_cast<short>(1));
    EXPECT_TRUE(state.IsLess(&other, &copying));

    ADLesser<int, ADTexterAndLesserDataDeployTaskType> type;
    // By text the types run "File based", "Realtime", "Search based", which is 1, 4, 2 by number.
    AD<int> fileBased(1), realtime(4), searchBased(2);
    EXPECT_TRUE(type.IsLess(&fileBased, &realtime));
    EXPECT_TRUE(type.IsLess(&realtime, &searchBased));
    EXPECT_FALSE(type.IsLess(&searchBased, &fileBased));
}

TEST(DeployTaskStates, StatesWithoutProgress)
{
    // Starts at -1 and ends at 40, so numbers outside the known states are covered and must count
    // as having progress.
    for (int state = -1; state <= 40; ++state)
        EXPECT_EQ(kez::taskviews::IsDeployTaskStateWithoutProgress(state), state == 4 || state == 5 || state == 9)
            << state;
}

TEST(DeployTaskStates, ComposedStatus)
{
    struct Case
    {
        int state, pause, type;
        bool mark;
        const wchar_t* text;
    };
    // The type can change the meaning of a state: 4 reads "Deleting" only for the realtime type 4
    // and "Preparing" for type 1, and 9 is "Standby" only for type 5. A pause reason other than 0
    // wraps the text in "Paused (...)", even an empty one, unless mark is false. State 0 reads
    // "Initializing" here but "Unknown!" in the column.
    const Case cases[] = {
        {2, 3, 1, true, L"Paused (Copying)"},
        {2, 3, 1, false, L"Copying"},
        {4, 0, 1, true, L"Preparing"},
        {4, 1, 4, true, L"Paused (Deleting)"},
        {9, 0, 4, true, L"Slave waiting (wrong state)"},
        {9, 0, 5, true, L"Standby"},
        {12, 1, 0, true, L"Paused (Very old Deploy Agent!)"},
        {12, 0, 0, true, L"Running (Very old Deploy Agent!)"},
        {0, 0, 1, true, L"Initializing"},
        {3, 0, 2, true, L"Unknown"},
        {33, 7, 1, true, L"Paused ()"},
        {8, 0, 3, true, L"Paused by deploy agent"},
        {41, 0, -1, true, L"Unknown"},
        {-2, 2, 6, true, L"Paused (Unknown)"},
    };
    for (const Case& c : cases) {
        // Starts with old content, so a text that was appended instead of replaced would be
        // noticed.
        std::wstring out = L"stale";
        EXPECT_EQ(kez::taskviews::FormatRunningTaskStatus(out, c.state, c.pause, c.type, c.mark), c.text)
            << c.state << "/" << c.pause << "/" << c.type;
    }
}

} // namespace
