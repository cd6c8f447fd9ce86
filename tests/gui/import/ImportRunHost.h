#pragma once

// A scripted import dialog for whole runs: a message-only window on the GUI thread that
// answers every display request of the load balancer at once with its "Done" message,
// keeps what it was shown (each analysis and import with its result, the engine reports,
// the phase ends), deletes the engine threads the balancer hands over, and lets the test
// act at chosen moments. The balancer is started as the dialog starts it.

#include "base/platform/win/Messages.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kez::import::test {

class CImportRunHost : public CWnd
{
public:
    struct SImported
    {
        std::wstring file;
        std::int32_t result = 0;
        std::uint8_t level = 0;
        std::uint16_t port = 0;
        std::wstring uuid;
        // Imports that had ended before this one began.
        std::size_t endedBefore = 0;
    };
    struct SAnalysed
    {
        std::wstring file;
        std::int32_t result = 0;
    };
    struct SReport
    {
        UINT message = 0;
        std::uint16_t port = 0;
        LPARAM code = 0;
    };

    CImportRunHost() { CreateMessageOnly(L"Import run host"); }
    ~CImportRunHost() override { DestroyWindow(); }

    // The balancer's thread, running and with the dialog set; it deletes itself at its end.
    CLoadBalanceImportThread* MakeBalancer()
    {
        auto* balancer = new CLoadBalanceImportThread;
        balancer->m_pDlgImport = this;
        if (!AfxBeginThread(balancer, 0, 0, 0))
            return nullptr;
        m_balancerThreadId = balancer->m_nThreadID;
        return balancer;
    }
    void Start() { PostToBalancer(GetLoadBalancerMessages().uiStartAnalyzeAndImport, 0, 0); }
    // The dialog's stop request.
    void Stop(std::uint64_t reason) { PostToBalancer(WM_DESTROY, static_cast<WPARAM>(reason), 0); }
    BOOL PostToBalancer(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::PostThreadMessageW(m_balancerThreadId, message, wParam, lParam);
    }

    // Runs the GUI thread's events until done() holds or the time passes.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
    }
    bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return WaitFor([this] { return exited; }, timeout);
    }

    // Called on the GUI thread when the start or the end of an import is shown, before it is
    // answered, and when the balancer has ended.
    std::function<void(CImportThread* thread)> onImportStart;
    std::function<void(CImportThread* thread, const SFileToImport& job)> onImportEnd;
    std::function<void()> onExit;
    // Stops the run with reason 16 when the import is done (as the dialog does).
    bool stopWhenDone = true;

    std::vector<SAnalysed> analysed;
    std::vector<SImported> imported;
    // Imports handed out, and those not yet ended.
    std::size_t started = 0;
    std::size_t busy = 0;
    std::vector<SReport> reports;
    bool analyzeDone = false;
    bool importDone = false;
    bool exited = false;
    WPARAM exitCode = 0;
    std::int64_t startupError = 0;
    bool startupFailed = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const SLoadBalancerMessages& m = GetLoadBalancerMessages();
        auto* thread = reinterpret_cast<CImportThread*>(wParam);
        if (message == m.uiDisplayStartOfAnalyzeOfOneFile) {
            PostToBalancer(m.uiDisplayStartOfAnalyzeOfOneFileDone, wParam, 0);
        } else if (message == m.uiDisplayEndOfAnalyzeOfOneFile) {
            analysed.push_back({AnalysedFile(thread), thread->m_pFileToAnalyze->iResult});
            PostToBalancer(m.uiDisplayEndOfAnalyzeOfOneFileDone, wParam, 0);
        } else if (message == m.uiDisplayStartOfImportOfOneFile) {
            ++started;
            ++busy;
            m_endedAtStart[thread] = imported.size();
            if (onImportStart)
                onImportStart(thread);
            PostToBalancer(m.uiDisplayStartOfImportOfOneFileDone, wParam, 0);
        } else if (message == m.uiDisplayEndOfImportOfOneFile) {
            const SFileToImport& job = *thread->m_pFileToImport;
            imported.push_back(
                {job.strFile, job.iResult, job.ucLevel, thread->GetPort(), job.strUUID, m_endedAtStart[thread]});
            --busy;
            if (onImportEnd)
                onImportEnd(thread, job);
            PostToBalancer(m.uiDisplayEndOfImportOfOneFileDone, wParam, 0);
        } else if (message == m.uiAnalyzeDone) {
            analyzeDone = true;
        } else if (message == m.uiImportDone) {
            importDone = true;
            if (stopWhenDone)
                Stop(wParam);
        } else if (message == m.uiExitDone) {
            exitCode = wParam;
            if (onExit)
                onExit();
            exited = true;
        } else if (message == m.uiDisplayKezEngineStartupError) {
            startupFailed = true;
            startupError = static_cast<std::int64_t>(static_cast<std::intptr_t>(wParam));
        } else if (message == m.uiDisplayKezEngineStartUnsuccessful ||
                   message == m.uiDisplayKezEngineIncreaseSuccessful || message == m.uiDisplayKezEngineDecreaseForced) {
            reports.push_back({message, thread->GetPort(), lParam});
        } else if (message == m.uiDisplayKezEngineIncreaseUnsuccessful ||
                   message == m.uiDisplayKezEngineDecreaseSuccessful) {
            reports.push_back({message, thread->GetPort(), lParam});
            // The balancer hands the object over; its thread has ended.
            delete thread;
        } else {
            return CWnd::WindowProc(message, wParam, lParam);
        }
        return 0;
    }

private:
    std::wstring AnalysedFile(CImportThread* thread) const
    {
        CLoadBalanceImportThread* balancer = thread->m_pLoadBalancer;
        return balancer->m_FileManagerOfFilesToAnalyze.GetFullPath(thread->m_pFileToAnalyze->pFile, true);
    }

    DWORD m_balancerThreadId = 0;
    std::map<CImportThread*, std::size_t> m_endedAtStart;
};

inline std::size_t CountReports(const CImportRunHost& host, UINT message)
{
    std::size_t count = 0;
    for (const CImportRunHost::SReport& report : host.reports)
        count += report.message == message ? 1 : 0;
    return count;
}

} // namespace kez::import::test
