/*
 * Checks the rules the worker base class keeps without a server: what adding items returns and
 * reports, what a worker without a window shows, and what a clone takes over. The workers are
 * built directly on the fixture's shared control block, and reports are read from the fixture's
 * collector, which has to be reset between cases.
 */
#include "actionlog/TestActionLogWorker.h"
#include "controls/TestKezDbManagerApp.h"

#include <gtest/gtest.h>

namespace kez::actionlog::test {
namespace {

// A worker that prepares its items, modally, with the root's default preparation.
class CPreparingWorker : public CTestWorker
{
public:
    using CTestWorker::CTestWorker;
    bool HasToBePrepared(const std::vector<CRow*>&) override { return true; }
    // Copies with the derived type, so that a clone still asks for preparation.
    CActionLogWorkerBase* Clone() const override { return new CPreparingWorker(*this); }
};

class ActionLogWorkerBaseTest : public kez::test::AppFixture
{
protected:
    std::shared_ptr<SWorkerControl> m_control = std::make_shared<SWorkerControl>();
};

TEST_F(ActionLogWorkerBaseTest, AddingChecksTheItemsAndThePreparation)
{
    CRowTestItem item(1, L"a");
    struct Case
    {
        const char* name;
        bool preparing;
        std::vector<CRow*> items;
        int result;
        std::size_t reports;
    };
    // Both cases return the same code, so the report count tells them apart: an empty list is
    // turned down silently, while one item gets as far as the default preparation, which reports
    // once.
    const Case cases[] = {
        {"empty list", true, {}, CActionLogWorkerBase::eNothingToAdd, 0},
        {"default preparation", true, {&item}, CActionLogWorkerBase::eNothingToAdd, 1},
    };
    for (const Case& c : cases) {
        Reports().Reset();
        CPreparingWorker worker(1, m_control);
        EXPECT_EQ(worker.AddToActionLog(c.items), c.result) << c.name;
        EXPECT_EQ(Reports().GetReportCount(), c.reports) << c.name;
        EXPECT_FALSE(worker.IsPreparing()) << c.name;
        EXPECT_FALSE(worker.IsPrepared()) << c.name;
    }
    // Still the report of the last case, since the reset stands at the start of the loop body.
    EXPECT_EQ(Reports().GetLastReport().report.message,
              L"You must override this method, if you did not overload 'HasToBePrepared' to return false!");
    Reports().Reset();
}

TEST_F(ActionLogWorkerBaseTest, AWorkerWithoutWindowHasTheDefaultCaptionAndNoProgress)
{
    CTestWorker worker(1, m_control);
    std::wstring caption;
    worker.GetCaption(caption);
    EXPECT_EQ(caption, L"Progress");
    EXPECT_FALSE(worker.ShowProgress(L"x", 3));
    EXPECT_FALSE(worker.IsProgressShown());
    EXPECT_EQ(worker.GetLogSubFolder(), L"server\\TestItems\\user");
}

TEST_F(ActionLogWorkerBaseTest, ClonesStartWithoutPendingRows)
{
    CTestWorker worker(1, m_control);
    worker.GetPendingRows().push_back(new CRowTestItem(1, L"a"));
    std::unique_ptr<CActionLogWorkerBase> clone(worker.Clone());
    EXPECT_TRUE(clone->GetPendingRows().empty());
    EXPECT_TRUE(clone->IsSameWorkerType(&worker));
    // A worker is of the same type only if class and id both match: id 2 against 1 fails, and so
    // does the subclass with id 1.
    EXPECT_FALSE(CTestWorker(2, m_control).IsSameWorkerType(&worker));
    EXPECT_FALSE(CPreparingWorker(1, m_control).IsSameWorkerType(&worker));
    // Command 3 is expected to empty the list that got one row above.
    unsigned command = 3;
    worker.ExecuteContextMenuCommand(&command, nullptr);
    EXPECT_TRUE(worker.GetPendingRows().empty());
}

} // namespace
} // namespace kez::actionlog::test
