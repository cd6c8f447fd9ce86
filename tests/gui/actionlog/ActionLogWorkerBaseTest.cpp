#include "base/platform/win/Messages.h"
#include "gui/actionlog/TestActionLogWorker.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/RecordingWindowTarget.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace kez::actionlog::test {
namespace {

// A worker that prepares its items, modally, with the root's default preparation.
class CPreparingWorker : public CTestWorker
{
public:
    using CTestWorker::CTestWorker;
    bool HasToBePrepared(const std::vector<CRow*>&) override { return true; }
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
    EXPECT_FALSE(CTestWorker(2, m_control).IsSameWorkerType(&worker));
    EXPECT_FALSE(CPreparingWorker(1, m_control).IsSameWorkerType(&worker));
    EXPECT_EQ(clone->GetDropTarget().GetWorker(), clone.get());
    EXPECT_EQ(worker.GetDropTarget().GetWorker(), &worker);
    unsigned command = 3;
    worker.ExecuteContextMenuCommand(&command, nullptr);
    EXPECT_TRUE(worker.GetPendingRows().empty());
}

TEST_F(ActionLogWorkerBaseTest, ADragLeavingDropsThePendingRowsOfARightButtonDragOnly)
{
    for (const bool right : {false, true}) {
        CTestWorker worker(1, m_control);
        worker.GetPendingRows().push_back(new CRowTestItem(1, L"a"));
        worker.GetDropTarget().GetDropState().m_bRightButtonDrag = right;
        worker.GetDropTarget().OnDragLeave(nullptr);
        EXPECT_EQ(worker.GetPendingRows().empty(), right);
        // Without a window nothing may be dropped.
        EXPECT_EQ(worker.GetDropTarget().OnDragOver(nullptr, nullptr, 0, CPoint()), DROPEFFECT_NONE);
    }
    CActionLogWorkerBase::CDropTargetWrapper orphan(nullptr, 1);
    EXPECT_EQ(orphan.OnDragOver(nullptr, nullptr, 0, CPoint()), DROPEFFECT_NONE);
    EXPECT_EQ(orphan.OnDropEx(nullptr, nullptr, 0, 0, CPoint()), DROPEFFECT_NONE);
}

} // namespace
} // namespace kez::actionlog::test

namespace kez::actionlog::test {
namespace {

// A worker whose items are prepared by a modeless dialog that the test plays: the
// preparation keeps clones until the window's message says it is complete.
class CModelessWorker : public CTestWorker
{
public:
    CModelessWorker(std::uint16_t serverId, std::shared_ptr<SWorkerControl> control, int startResult)
        : CTestWorker(serverId, std::move(control)), m_startResult(startResult)
    {
    }
    CModelessWorker(const CModelessWorker& other) : CTestWorker(other), m_startResult(other.m_startResult) {}
    ~CModelessWorker() override { ClearModelessPreparation(); }

    static UINT FinishedMessage()
    {
        static const UINT id =
            ::RegisterWindowMessageW(L"CModelessWorker::m_stcuiMessageIdModelessPreparationFinished");
        return id;
    }

    bool HasToBePrepared(const std::vector<CRow*>&) override { return true; }
    bool IsPreparationModeless() override { return true; }
    CActionLogWorkerBase* Clone() const override { return new CModelessWorker(*this); }
    UINT GetMessageIdModelessPreparationFinished() override { return FinishedMessage(); }
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override
    {
        for (const CRow* item : items)
            m_prepared.push_back(item->Clone());
        return m_startResult;
    }
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override
    {
        if (!items.empty())
            return CTestWorker::PrepareAddToActionLog(items);
        GetWindow()->AddEntries(std::move(m_prepared));
        m_prepared.clear();
        return eAdded;
    }
    void ClearModelessPreparation() override
    {
        ++clears;
        for (CRow* row : m_prepared)
            delete row;
        m_prepared.clear();
    }

    int clears = 0;

private:
    int m_startResult;
    std::vector<CRow*> m_prepared;
};

class ModelessPreparationTest : public kez::test::AppFixture
{
protected:
    void TearDown() override
    {
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CModelessWorker(1, m_control, 0)), windows);
        for (CDlgActionLog* window : windows)
            window->DestroyWindow();
        CDlgActionLog::RemoveNotifyWindow(m_notify);
        kez::win::DestroyWindowHandle(m_notify);
        AppFixture::TearDown();
    }

    std::shared_ptr<SWorkerControl> m_control = std::make_shared<SWorkerControl>();
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target = std::make_shared<kez::test::RecordingWindowTarget>();
    HWND m_notify = kez::win::CreateWindowHandle(m_target);
};

TEST_F(ModelessPreparationTest, TheWindowWaitsForThePreparationToReportBack)
{
    struct Case
    {
        const char* name;
        int startResult;    // of the preparation's start
        WPARAM dialogParam; // what the dialog posts when it is done; unused when it did not start
        std::size_t entries;
        WPARAM notified;
        bool windowStays;
    };
    const Case cases[] = {
        {"completed", CActionLogWorkerBase::eAdded, 1, 1, 0, true},
        {"never started", CActionLogWorkerBase::eNotPrepared, 0, 0, 1, false},
    };
    std::uint16_t server = 40;
    for (const Case& c : cases) {
        SActionLogParams params(L"Prepared...", L"Prepared", L"&Go", 0, true, false, false, false, true, true, false,
                                false, false, false, true, false, false, true, false, false, true);
        const CModelessWorker prototype(server++, m_control, c.startResult);
        CDlgActionLog* window = CDlgActionLog::Open(params, prototype, nullptr, true, m_notify);
        ASSERT_NE(window, nullptr) << c.name;
        auto* worker = dynamic_cast<CModelessWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        CRowTestItem item(1, L"a");
        EXPECT_EQ(worker->AddToActionLog({&item}), c.startResult) << c.name;
        // Until the window's message arrives, also when the preparation could not start.
        EXPECT_TRUE(worker->IsPreparing()) << c.name;
        if (c.startResult == CActionLogWorkerBase::eAdded) {
            // A preparation still open keeps the window.
            window->OnClose();
            EXPECT_EQ(window->GetWorker(), worker) << c.name;
            window->PostMessage(CDlgActionLog::GetMessageIdModelessPreparationFinished(), c.dialogParam, 0);
        }
        const auto finished = [&] {
            for (const MSG& msg : m_target->Pending()) {
                if (msg.message == CModelessWorker::FinishedMessage())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(finished)) << c.name;
        const MSG msg = m_target->Pending().front();
        EXPECT_EQ(msg.wParam, c.notified) << c.name;
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(prototype), windows);
        const bool stays = std::find(windows.begin(), windows.end(), window) != windows.end();
        EXPECT_EQ(stays, c.windowStays) << c.name;
        if (stays) {
            EXPECT_EQ(window->GetEntryCount(), c.entries) << c.name;
            EXPECT_FALSE(worker->IsPreparing()) << c.name;
            EXPECT_TRUE(window->IsWindowVisible()) << c.name;
            window->DestroyWindow();
        }
        m_target->DeliverAll();
    }
}

} // namespace
} // namespace kez::actionlog::test
