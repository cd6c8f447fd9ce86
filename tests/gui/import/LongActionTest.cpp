#include "LongActionFixture.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImportIds.h"
#include "gui/platform/ui/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kez::import::test {
namespace {

namespace ids = kez::import::ids;
using Clock = std::chrono::steady_clock;

// A long action whose work is the test's: the base's whole life cycle around it.
class CTestLongAction : public CDlgCancelLongAction
{
public:
    CTestLongAction(CWnd* parent, std::uint64_t code, std::function<void(CTestLongAction&)> body, UINT periodMs = 400)
        : CDlgCancelLongAction(parent, code), m_body(std::move(body)), m_periodMs(periodMs)
    {
        CreateLongActionWindow();
    }
    ~CTestLongAction() override { StopWorker(); }
    bool WorkerRunning() const { return m_pWorker.load() != nullptr; }

protected:
    BOOL OnInitDialog() override
    {
        return StartLongAction(L"Test step", L"Working... Please standby.", m_periodMs, &Work);
    }

private:
    static UINT Work(LPVOID pDlg)
    {
        auto* dialog = static_cast<CTestLongAction*>(pDlg);
        dialog->m_body(*dialog);
        dialog->WorkEnded();
        return 0;
    }
    std::function<void(CTestLongAction&)> m_body;
    UINT m_periodMs;
};

std::wstring TextOf(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

// A worker that says when it is busy and waits to be let go.
struct SGate
{
    std::atomic<bool> busy{false};
    std::atomic<bool> release{false};
    void Hold()
    {
        busy = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class LongActionBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override { EXPECT_EQ(ReportCount(), expectedReports); }
    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }

    CLongActionOwner owner;
    std::size_t expectedReports = 0;
};

// The worker's end wakes the window, which closes without waiting for its timer (an hour
// here).
TEST_F(LongActionBaseTest, WorkerThatEndsAtOnceClosesWithOk)
{
    auto dialog = std::make_unique<CTestLongAction>(
        &owner, eLongActionCreateTree, [](CTestLongAction&) {}, 3600 * 1000);
    // Started and shown by the constructor, with the texts of the start.
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(TextOf(*dialog), L"Test step");
    EXPECT_EQ(TextOf(dialog->m_stMain), L"Working... Please standby.");
    for (const CStatic* cleared : {&dialog->m_stSecond, &dialog->m_stStatus, &dialog->m_stHeader, &dialog->m_stFramed})
        EXPECT_EQ(TextOf(*cleared), L"");
    EXPECT_NE(dialog->GetDlgItem(ids::IDC_LA_CANCEL), nullptr);

    ASSERT_TRUE(owner.WaitForResult());
    ASSERT_EQ(owner.posted.size(), 1u);
    EXPECT_FALSE(owner.posted[0].canceled);
    EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionCreateTree));
    EXPECT_EQ(owner.posted[0].lParam, 0);
    // The window is gone before the message arrives; the owner deletes the object.
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dialog->WorkerRunning());
}

// The Cancel button and Escape (IDCANCEL) only set the flag; the window stays until the
// worker has looked at it and ended.
TEST_F(LongActionBaseTest, CancelWhileBusyWaitsForTheWorker)
{
    for (const UINT command : {static_cast<UINT>(ids::IDC_LA_CANCEL), static_cast<UINT>(IDCANCEL)}) {
        SCOPED_TRACE(command);
        owner.posted.clear();
        SGate gate;
        std::atomic<bool> sawCancel{false};
        auto dialog =
            std::make_unique<CTestLongAction>(&owner, eLongActionExtractFilesToAnalyze, [&](CTestLongAction& self) {
                gate.Hold();
                sawCancel = self.IsCancelRequested();
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.busy.load(); }, 10000));
        dialog->SendMessage(WM_COMMAND, command, 0);
        EXPECT_TRUE(dialog->IsCancelRequested());
        // Several ticks pass while the worker is busy: nothing is posted, the window stays.
        EXPECT_FALSE(owner.WaitForResult(1300));
        EXPECT_NE(dialog->GetSafeHwnd(), nullptr);

        gate.release = true;
        ASSERT_TRUE(owner.WaitForResult());
        EXPECT_TRUE(sawCancel);
        ASSERT_EQ(owner.posted.size(), 1u);
        EXPECT_TRUE(owner.posted[0].canceled);
        EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionExtractFilesToAnalyze));
        EXPECT_EQ(owner.posted[0].lParam, 0);
        EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    }
}

TEST_F(LongActionBaseTest, CancelAfterTheWorkEndedStillReportsCanceled)
{
    std::atomic<int> entries{0};
    auto dialog = std::make_unique<CTestLongAction>(&owner, eLongActionLoadSelectedFiles, [&](CTestLongAction&) {
        for (int entry = 0; entry < 3; ++entry)
            ++entries;
    });
    // No events run here, so no tick can come between the worker's end and the cancel.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (dialog->WorkerRunning() && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(dialog->WorkerRunning());
    EXPECT_EQ(entries, 3);
    dialog->DoCancelStuff();
    ASSERT_TRUE(owner.WaitForResult());
    ASSERT_EQ(owner.posted.size(), 1u);
    EXPECT_TRUE(owner.posted[0].canceled);
    EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionLoadSelectedFiles));
}

TEST_F(LongActionBaseTest, TimerOfAnotherIdIsAnInternalError)
{
    SGate gate;
    auto dialog =
        std::make_unique<CTestLongAction>(&owner, eLongActionCreateTree, [&](CTestLongAction&) { gate.Hold(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.busy.load(); }, 10000));
    dialog->DoTimerStuff(dialog->m_nTimer + 5);
    expectedReports = 1;
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedAssertion);
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
    gate.release = true;
    ASSERT_TRUE(owner.WaitForResult());
    EXPECT_FALSE(owner.posted[0].canceled);
}

// Deleted while its worker runs (the owner going away): the worker is told to stop and has
// ended when the object is gone; nothing is posted any more.
TEST_F(LongActionBaseTest, DeletingWhileBusyStopsTheWorkerFirst)
{
    std::atomic<bool> busy{false};
    std::atomic<bool> ended{false};
    auto dialog = std::make_unique<CTestLongAction>(&owner, eLongActionCreateTree, [&](CTestLongAction& self) {
        busy = true;
        while (!self.IsCancelRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still touches the dialog after it saw the flag.
        self.m_stStatus.SetWindowTextW(L"stopping");
        ended = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.load(); }, 10000));
    dialog.reset();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(owner.WaitForResult(900));
}

} // namespace
} // namespace kez::import::test
