#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceChecks.h"
#include "gui/import/LoadBalanceImportThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// After the engine process of a thread that did not end has been terminated.
constexpr DWORD kForcedEndWaitMs = 60000;

std::wstring WithPort(const wchar_t* format, const CImportThread* thread)
{
    wchar_t text[512];
    std::swprintf(text, sizeof text / sizeof text[0], format, static_cast<int>(thread->GetPort()));
    return text;
}

// The wait for a thread that is to end: one import's time-out plus a minute, bounded to
// the largest finite wait.
DWORD DecreaseWaitMs(std::uint32_t timeoutSeconds)
{
    const std::uint64_t ms = static_cast<std::uint64_t>(timeoutSeconds) * 1000u + 60000u;
    return static_cast<DWORD>(std::min<std::uint64_t>(ms, INFINITE - 1));
}

} // namespace

void CLoadBalanceImportThread::SetInDecreaseOfImportThreads(const std::int32_t& change)
{
    if (change == 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    // The set belongs to the balancer's thread; its steps check the count against it.
    const std::int64_t sum = static_cast<std::int64_t>(m_uiNumberOfImportThreads.load()) + change;
    if (sum > static_cast<std::int64_t>(g_uiMaxImportEngines.load()) || sum < 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    if (sum == 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    m_iInDecreaseOfImportThreads = change;
}

void CLoadBalanceImportThread::DoIncreaseOfImportThreads()
{
    if (m_iInDecreaseOfImportThreads < 1 || !m_bImporting || m_bStopRequested)
        return;
    const auto limitsHold = [this] {
        const std::int64_t sum =
            static_cast<std::int64_t>(m_uiNumberOfImportThreads.load()) + m_iInDecreaseOfImportThreads.load();
        return sum <= static_cast<std::int64_t>(g_uiMaxImportEngines.load()) &&
               m_uiNumberOfImportThreads == m_setImportThreads.size();
    };
    if (m_uiNumberOfImportThreads < g_uiMinImportEngines || !limitsHold()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    const std::int32_t attempts = m_iInDecreaseOfImportThreads;
    for (std::int32_t attempt = 0; attempt < attempts; ++attempt) {
        auto* thread = new (std::nothrow) CImportThread;
        if (!thread || !AfxBeginThread(thread, kez::utils::THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eOutOfMemory);
            return;
        }
        thread->m_pLoadBalancer = this;

        const unsigned maxEngines = g_uiMaxImportEngines;
        std::vector<bool> used(maxEngines + 1, false);
        for (CImportThread* running : m_setImportThreads) {
            const unsigned offset = running ? running->GetPort() - m_usBasePort : 0;
            if (!running || running->GetPort() <= m_usBasePort || offset > maxEngines) {
                KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
                return;
            }
            used[offset] = true;
        }
        const auto free = std::find(used.begin() + 1, used.end(), false);
        if (free == used.end()) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        thread->m_Socket.SetPort(static_cast<std::uint16_t>(m_usBasePort + (free - used.begin())));

        thread->m_bAutoDelete = FALSE;
        if (thread->ResumeThread() == static_cast<DWORD>(-1)) {
            KEZ_IMPORT_DEBUG(
                this, WithPort(L"Thread with port [%d]: Resume failed in 'CLoadBalanceImportThread::DoInvokeNewImport' "
                               L"Increase-Loop!",
                               thread));
            // It can never start: reported as a failed start, the change stays pending.
            thread->m_eError = eImportEngineErrorProcessNotCreated;
            OnKezEngineStartFailedInIncrease(thread);
            continue;
        }
        KEZ_IMPORT_DEBUG(this, WithPort(L"Thread with port [%d]: Now waiting infinite for EventAvailableAfterStartup "
                                        L"to get signaled in 'CLoadBalanceImportThread::DoInvokeNewImport' "
                                        L"Increase-Loop!",
                                        thread));
        if (!thread->m_pEventAvailableAfterStartup->Lock(INFINITE)) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        KEZ_IMPORT_DEBUG(this, WithPort(L"Thread with port [%d]: Now finished infinite waiting for "
                                        L"EventAvailableAfterStartup to get signaled in "
                                        L"'CLoadBalanceImportThread::DoInvokeNewImport' Increase-Loop!",
                                        thread));
        if (thread->m_eError != eImportEngineErrorNone) {
            KEZ_IMPORT_DEBUG(this, WithPort(L"Thread with port [%d]: Startup failed in "
                                            L"'CLoadBalanceImportThread::DoInvokeNewImport' Increase-Loop!",
                                            thread));
            OnKezEngineStartFailedInIncrease(thread);
            continue;
        }
        thread->m_bAutoDelete = TRUE;
        m_setImportThreads.insert(thread);
        ++m_uiNumberOfImportThreads;
        --m_iInDecreaseOfImportThreads;
        if (!limitsHold()) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineIncreaseSuccessful, reinterpret_cast<WPARAM>(thread),
                     0);
    }
}

void CLoadBalanceImportThread::OnKezEngineStartFailedInIncrease(CImportThread* thread)
{
    thread->m_pEventAvailable->SetEvent();
    // The dialog deletes the object when it has the report: its thread ends first (which
    // clears the code).
    const EImportEngineError code = thread->m_eError;
    if (thread->m_hThread && thread->ResumeThread() != static_cast<DWORD>(-1)) {
        m_setStartReportsToDrop.insert(thread);
        EndEngineThread(thread, DecreaseWaitMs(m_uiTimeoutSeconds));
    }
    thread->m_eError = code;
    PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineIncreaseUnsuccessful, reinterpret_cast<WPARAM>(thread),
                 static_cast<LPARAM>(code));
}

void CLoadBalanceImportThread::DoRestartOfCrashedThreads()
{
    if (m_bStopRequested)
        return;
    for (CImportThread* thread : m_setImportThreads) {
        if (thread->m_pFileToImport || !thread->IsRestartNeeded())
            continue;
        KEZ_IMPORT_DEBUG(this, WithPort(L"Thread with port [%d]: Now posting 'restart command' to this thread, "
                                        L"because it seems to have crashed during startup in "
                                        L"'CLoadBalanceImportThread::DoInvokeNewImport' Restart-Crashed-Loop!",
                                        thread));
        thread->PostThreadMessage(GetImportMessages().uiRestartKezEngine, 0, 0);
    }
}

void CLoadBalanceImportThread::DoDecreaseOfImportThread(CImportThread* thread)
{
    const auto countsHold = [this] {
        return static_cast<std::int64_t>(m_uiNumberOfImportThreads.load()) + m_iInDecreaseOfImportThreads.load() != 0 &&
               m_uiNumberOfImportThreads == m_setImportThreads.size();
    };
    if (m_uiNumberOfImportThreads > g_uiMaxImportEngines || !countsHold() || !m_setImportThreads.contains(thread)) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    m_setImportThreads.erase(thread);
    --m_uiNumberOfImportThreads;
    ++m_iInDecreaseOfImportThreads;
    if (!countsHold()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    if (thread->m_hThread) {
        thread->m_bAutoDelete = FALSE;
        if (!EndEngineThread(thread, DecreaseWaitMs(m_uiTimeoutSeconds))) {
            // No thread is terminated here: ending its engine ends the exchange it blocks in.
            if (HANDLE process = thread->m_hProcess)
                ::TerminateProcess(process, 100);
            ::WaitForSingleObject(thread->m_hThread, kForcedEndWaitMs);
            PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineDecreaseForced, reinterpret_cast<WPARAM>(thread),
                         0);
        }
    }
    PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineDecreaseSuccessful, reinterpret_cast<WPARAM>(thread), 0);
    DoInvokeNewImport(false);
}

void CLoadBalanceImportThread::OnKezEngineStartSuccessful(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || lParam != 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    if (m_bImporting)
        DoInvokeNewImport(false);
}

void CLoadBalanceImportThread::OnKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam)
{
    if (!wParam || lParam == 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    if (const auto handedOver = m_setStartReportsToDrop.find(reinterpret_cast<CImportThread*>(wParam));
        handedOver != m_setStartReportsToDrop.end()) {
        m_setStartReportsToDrop.erase(handedOver);
        return;
    }
    if (m_bImporting)
        DoInvokeNewImport(false);
    PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineStartUnsuccessful, wParam, lParam);
    // The analysis engine starts for a file in hand: without an engine that file is not
    // analysed, and the next file that needs one starts it again.
    auto* thread = reinterpret_cast<CImportThread*>(wParam);
    if (thread == m_pAnalyzeThread && thread->m_pFileToAnalyze) {
        thread->m_pFileToAnalyze->iResult = g_iAnalysisNotAnalysed;
        OnRealAnalyzeOfOneFileDone(wParam, 0);
    }
}

void CLoadBalanceImportThread::DoDebug(const std::wstring& text, const char* file, int line)
{
    std::lock_guard lock(m_debugLogLock);
    if (m_strDebugLogPath.empty()) {
        if (m_strLogFolder.empty()) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
            return;
        }
        m_strDebugLogPath = m_strLogFolder + L"/Debug.log";
    }
    if (m_iDebugLog < 0) {
        m_iDebugLog = ::open(kez::utils::WideToUtf8(m_strDebugLogPath).c_str(),
                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_iDebugLog < 0)
            return;
        ::fchmod(m_iDebugLog, 0600);
    }

    std::string bytes;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    tm local{};
    char stamp[64];
    const time_t seconds = now.tv_sec;
    if (::localtime_r(&seconds, &local) && std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local) > 0) {
        char millis[16];
        std::snprintf(millis, sizeof millis, ":%03lu: ", static_cast<unsigned long>(now.tv_usec / 1000));
        bytes += stamp;
        bytes += millis;
    }
    // The file's name without the build's folders.
    const std::string_view source = file ? file : "";
    const std::size_t slash = source.find_last_of("/\\");
    bytes += slash == std::string_view::npos ? source : source.substr(slash + 1);
    bytes += " - ";
    bytes += std::to_string(line);
    bytes += ": ";
    bytes += kez::utils::WideToUtf8(text);
    bytes += '\n';
    WriteAll(m_iDebugLog, bytes);
}
