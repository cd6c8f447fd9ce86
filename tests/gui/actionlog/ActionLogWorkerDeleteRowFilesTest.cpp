#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/WorkerColumns.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace kez::actionlog::test {
namespace {

class ActionLogWorkerDeleteRowFilesTest : public kez::test::AppFixture
{
protected:
    kez::test::MessageBoxResponder m_boxes;
};

TEST_F(ActionLogWorkerDeleteRowFilesTest, ServerGoneOpensNoWindow)
{
    CRowFiles row(7, CUUID(42), L"scene.scn", 48, 100, false);
    for (const unsigned mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        m_boxes.Clear();
        EXPECT_EQ(CActionLogWorkerDeleteRowFiles::OpenActionLog(7, {&row}, nullptr, true, nullptr, mode), nullptr);
        EXPECT_EQ(m_boxes.Last().text, L"Sorry,\nthe server with server handle '7' is not available anymore!");
        std::vector<CDlgActionLog*> windows;
        EXPECT_EQ(CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CActionLogWorkerDeleteRowFiles(7)),
                                                  windows),
                  0u);
    }
}

TEST_F(ActionLogWorkerDeleteRowFilesTest, ClonesKeepServerAndMode)
{
    CActionLogWorkerDeleteRowFiles worker(7);
    worker.SetMode(eDeleteWithAllReferences);
    std::unique_ptr<CActionLogWorkerBase> clone(worker.Clone());
    auto* copy = dynamic_cast<CActionLogWorkerDeleteRowFiles*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMode(), eDeleteWithAllReferences);
    EXPECT_EQ(copy->GetSourceServerId(), 7);
    EXPECT_TRUE(worker.IsSameSource(copy));
    EXPECT_FALSE(worker.IsSameSource(std::make_unique<CActionLogWorkerDeleteRowFiles>(8).get()));
    CVListCtrl::ColumnSet hidden;
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    EXPECT_EQ(hidden, (CVListCtrl::ColumnSet{1, 25}));
}

TEST_F(ActionLogWorkerDeleteRowFilesTest, DefinesItsColumnsAfterTheBase)
{
    CActionLogWorkerDeleteRowFiles worker(7);
    const ColumnTable expected = {
        {2, L"File", 200}, {1, L"UUID", 230}, {4711, L"Path", 200}, {25, L"UUID of folder", 230}, {30, L"Mode", 100}};
    EXPECT_EQ(ColumnsOf(worker), expected);
}

} // namespace
} // namespace kez::actionlog::test
