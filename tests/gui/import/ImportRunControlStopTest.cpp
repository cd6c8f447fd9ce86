// A stop request ends the load balancer only once no import thread holds a job whose round
// trip with the dialog is still open: the dialog shows such a job while the balancer waits
// for its engines and reads it from the thread, so the thread must outlive it. Analysis
// reports are dropped by the dialog once it has asked for the stop.

#include "BalancerFixture.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/import/DlgImportIds.h"
#include "gui/platform/ui/WinThread.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace kez::import::test {
namespace {

struct SStopCheckCase
{
    const char* name;
    bool analysisJob;
    unsigned importThreads;
    // The first import thread holds a job (its available event reset, no engine process).
    bool importJob;
    bool waitForEngines;
    bool quits;
};

class ImportRunControlStop : public BalancerFixture, public ::testing::WithParamInterface<SStopCheckCase>
{
protected:
    void TearDown() override
    {
        if (m_balancer.m_pAnalyzeThread != nullptr) {
            delete m_balancer.m_pAnalyzeThread->m_pFileToAnalyze;
            m_balancer.m_pAnalyzeThread->m_pFileToAnalyze = nullptr;
            m_balancer.m_pAnalyzeThread = nullptr;
        }
        BalancerFixture::TearDown();
    }

    // Whether CheckForExit ends the balancer's loop, asked on a thread of its own whose
    // thread messages are recorded.
    bool QuitsOnCheck()
    {
        bool quit = false;
        std::thread([this, &quit] {
            auto target = std::make_shared<kez::test::RecordingWindowTarget>();
            ASSERT_TRUE(kez::win::RegisterThreadMessageTarget(target));
            EXPECT_TRUE(m_balancer.CheckForExit());
            for (const MSG& msg : target->Pending())
                quit = quit || msg.message == WM_QUIT;
            kez::win::UnregisterThreadMessageTarget();
        }).join();
        return quit;
    }
};

TEST_P(ImportRunControlStop, QuitsOnlyWithoutAnImportJobInHand)
{
    const SStopCheckCase& c = GetParam();
    AddThreads(c.importThreads);
    for (CImportThread* thread : m_threads)
        thread->m_hThread = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (c.importJob) {
        m_threads.front()->m_pFileToImport = new SFileToImport;
        m_threads.front()->m_pEventAvailable->ResetEvent();
    }
    if (c.analysisJob) {
        m_owned.push_back(std::make_unique<CImportThread>());
        m_balancer.m_pAnalyzeThread = m_owned.back().get();
        m_balancer.m_pAnalyzeThread->m_pFileToAnalyze = new SFileToAnalyze;
    }
    m_balancer.m_bWaitForEnginesOnStop = c.waitForEngines;
    m_balancer.m_bStopRequested = true;
    m_balancer.m_nExitCode = eImportStopCanceled;
    EXPECT_EQ(QuitsOnCheck(), c.quits) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ImportRunControl, ImportRunControlStop,
    ::testing::Values(SStopCheckCase{"nothing in hand, no import engines", false, 0, false, true, true},
                      SStopCheckCase{"nothing in hand", false, 2, false, true, true},
                      SStopCheckCase{"an analysis shown, no import engines", true, 0, false, true, true},
                      SStopCheckCase{"an analysis shown", true, 2, false, true, true},
                      SStopCheckCase{"an import shown by a thread without engine", false, 2, true, true, false},
                      SStopCheckCase{"not waiting for engines", true, 2, true, false, true}),
    [](const ::testing::TestParamInfo<SStopCheckCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace kez::import::test
