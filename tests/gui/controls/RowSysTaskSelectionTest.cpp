/*
 * Tests how task rows are collected from a list's selection and how functions built on that
 * selection behave when it holds a foreign row. AddRows fills the list from pairs saying whether a
 * row is a task and whether it is selected. The collected pointers are turned back into row
 * positions, so results can be compared with plain numbers. Success needs at least one selected
 * row and no selected row of another class.
 */
#include "VListCtrlTestSupport.h"
#include "base/abstractdata/RowSysTask.h"
#include "gui/controls/VListCtrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace kez::controls::test {
namespace {

class RowSysTaskSelectionTest : public VListFixture
{
protected:
    // Rows of the kinds given (true: a task row), the ones marked selected.
    void AddRows(const std::vector<std::pair<bool, bool>>& rows)
    {
        // Set before the first insertion: the task rows are all built alike, and plain key mode
        // lets several of them in.
        list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The cast gives both branches a common type; the two row classes are unrelated
            // pointer types to the conditional operator.
            CRowForVListCtrl* row = rows[i].first ? static_cast<CRowForVListCtrl*>(new CRowSysTask())
                                                  : new CTestRow(L"other" + std::to_wstring(i));
            ASSERT_NE(list.InsertRow(row), nullptr);
            if (rows[i].second) {
                ASSERT_TRUE(list.SelectRowAt(i, false, false));
            }
        }
    }

    // Translates pointers into list positions. A pointer that is not in the list fails the test
    // but does not end the loop, and is recorded as 0.
    std::vector<std::size_t> IndicesOf(const std::vector<CRowSysTask*>& tasks) const
    {
        std::vector<std::size_t> indices;
        for (const CRowSysTask* task : tasks) {
            std::uint64_t index = 0;
            EXPECT_TRUE(list.FindRowIndexByPointer(task, index));
            indices.push_back(index);
        }
        return indices;
    }
};

TEST_F(RowSysTaskSelectionTest, CollectsSelectedTaskRowsInListOrder)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<bool, bool>> rows; // task row, selected
        bool result;
        std::vector<std::size_t> collected;
    };
    // A false result does not mean an empty vector. With tasks at 0 and 1 and a foreign row at 2,
    // the walk stops there: 0 and 1 stay collected, and the task at 3 is not reached. A foreign
    // row that is not selected does no harm.
    const std::vector<SCase> cases = {
        {"no rows", {}, false, {}},
        {"nothing selected", {{true, false}, {true, false}}, false, {}},
        {"tasks selected", {{true, true}, {true, false}, {true, true}, {true, true}}, true, {0, 2, 3}},
        {"non-task row first", {{false, true}, {true, true}}, false, {}},
        {"non-task row after tasks", {{true, true}, {true, true}, {false, true}, {true, true}}, false, {0, 1}},
        {"unselected non-task row", {{false, false}, {true, true}}, true, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the cases, so the rows of the previous one are removed first;
        // otherwise the positions would be shifted.
        list.DeleteAllRows();
        AddRows(c.rows);
        // A vector that is not empty shows the helper empties it first.
        CRowSysTask stale;
        std::vector<CRowSysTask*> tasks{&stale};
        EXPECT_EQ(CRowSysTask::FillVectorOfpRowSysTaskSelected(list, tasks), c.result);
        EXPECT_EQ(IndicesOf(tasks), c.collected);
    }
}

TEST_F(RowSysTaskSelectionTest, SelectionFormsLeaveOutArgumentsAloneOnFailure)
{
    // The task at 0 is selected along with the foreign row at 1, so the collection fails after one
    // task was already found.
    AddRows({{true, true}, {false, true}});
    std::wstring host = L"unchanged";
    unsigned short owner = 77;
    EXPECT_FALSE(CRowSysTask::AreAllTasksOnSameHostFromSelectedRowSysTasks(list, &host));
    EXPECT_FALSE(CRowSysTask::HaveAllTasksTheSameOwnerFromSelectedRowSysTasks(list, &owner));
    EXPECT_EQ(host, L"unchanged");
    EXPECT_EQ(owner, 77);
    // The refusal is silent: the caller sees only false, and no error report is raised.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReports().size(), 0u);
}

} // namespace
} // namespace kez::controls::test
