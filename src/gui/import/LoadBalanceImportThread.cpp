/*
 * Runs an import on a worker thread that drives one analysis engine thread and a set of import
 * engine threads through messages. A file's job is hung on an engine thread and announced to the
 * dialog; the dialog's reply makes the engine work, the engine's report goes to the dialog again,
 * and the second reply frees the job and hands out more work. Analysis and import overlap, because
 * analysed files feed the import levels while later files are still waiting. The import queue and
 * the resume marks are shared under m_csFilesToImport. The run settings must be in place before
 * the start message, and a stop leads through CheckForExit to ExitInstance, which ends the engines
 * before it drops the queues.
 */
#include "gui/import/LoadBalanceImportThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProcessUtilities.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceChecks.h"
#include "gui/platform/ui/ThreadTimer.h"
#include "gui/platform/ui/Wnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Start is refused when the base port plus this value exceeds 65535, so with 4 the highest
// accepted base port is 65531.
std::atomic<unsigned> g_uiMaxImportEngines{4};

namespace {

// The id that counts is the one SetTimer returns, kept in m_nTimerId; ticks are compared with that
// and not with this constant.
constexpr UINT_PTR kLoadBalanceTimerId = 1224;
constexpr UINT kTimerPeriodMs = 2000;
// One budget shared by all import engines at start, not a wait for each.
constexpr DWORD kStartupWaitMs = 66000;

// Every balancer that exists, for the abort hook.
std::mutex& LiveBalancersLock()
{
    static std::mutex lock;
    return lock;
}
// Plain pointers without ownership: the constructor enters a balancer and the destructor takes it
// out, both under LiveBalancersLock.
std::set<CLoadBalanceImportThread*>& LiveBalancers()
{
    static std::set<CLoadBalanceImportThread*> balancers;
    return balancers;
}

// The zero timeout makes this a poll that does not block; a null event counts as not signalled.
bool IsSignalled(CEvent* event)
{
    return event && event->Lock(0);
}

// An engine thread travels through the messages as its bare address, so the object has to outlive
// every message that still names it.
CImportThread* ThreadOf(WPARAM wParam)
{
    return reinterpret_cast<CImportThread*>(wParam);
}

WPARAM ParamOf(CImportThread* thread)
{
    return reinterpret_cast<WPARAM>(thread);
}

} // namespace

// The initialisers are matched to the members of SLoadBalancerMessages by position, so a new
// message must be put at the same place in both lists.
const SLoadBalancerMessages& GetLoadBalancerMessages()
{
    // A function-local static: registered once, safe against concurrent first calls.
    static const SLoadBalancerMessages messages = {
        ::RegisterWindowMessageW(L"KezImportStartAnalyzeAndImport"),
        ::RegisterWindowMessageW(L"KezImportDisplayStartOfAnalyzeOfOneFileDone"),
        ::RegisterWindowMessageW(L"KezImportDisplayEndOfAnalyzeOfOneFileDone"),
        ::RegisterWindowMessageW(L"KezImportDisplayStartOfImportOfOneFileDone"),
        ::RegisterWindowMessageW(L"KezImportDisplayEndOfImportOfOneFileDone"),
        ::RegisterWindowMessageW(L"KezImportDisplayStartOfAnalyzeOfOneFile"),
        ::RegisterWindowMessageW(L"KezImportDisplayEndOfAnalyzeOfOneFile"),
        ::RegisterWindowMessageW(L"KezImportDisplayStartOfImportOfOneFile"),
        ::RegisterWindowMessageW(L"KezImportDisplayEndOfImportOfOneFile"),
        ::RegisterWindowMessageW(L"KezImportAnalyzeDone"),
        ::RegisterWindowMessageW(L"KezImportImportDone"),
        ::RegisterWindowMessageW(L"KezImportExitDone"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineStartupError"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineStartUnsuccessful"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineIncreaseSuccessful"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineIncreaseUnsuccessful"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineDecreaseForced"),
        ::RegisterWindowMessageW(L"KezImportDisplayKezEngineDecreaseSuccessful"),
    };
    return messages;
}

// WM_TIMER and the stop request are missing from this map because PreTranslateMessage handles them
// before the map is consulted.
BEGIN_MESSAGE_MAP(CLoadBalanceImportThread, CWinThread)
ON_REGISTERED_THREAD_MESSAGE(GetLoadBalancerMessages().uiStartAnalyzeAndImport,
                             &CLoadBalanceImportThread::OnStartAnalyzeAndImport)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiStartSuccessful,
                             &CLoadBalanceImportThread::OnKezEngineStartSuccessful)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiStartUnsuccessful,
                             &CLoadBalanceImportThread::OnKezEngineStartUnsuccessful)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiRealAnalyzeOfOneFileDone,
                             &CLoadBalanceImportThread::OnRealAnalyzeOfOneFileDone)
ON_REGISTERED_THREAD_MESSAGE(GetImportMessages().uiRealImportOfOneFileDone,
                             &CLoadBalanceImportThread::OnRealImportOfOneFileDone)
ON_REGISTERED_THREAD_MESSAGE(GetLoadBalancerMessages().uiDisplayStartOfAnalyzeOfOneFileDone,
                             &CLoadBalanceImportThread::OnDisplayStartOfAnalyzeOfOneFileDone)
ON_REGISTERED_THREAD_MESSAGE(GetLoadBalancerMessages().uiDisplayEndOfAnalyzeOfOneFileDone,
                             &CLoadBalanceImportThread::OnDisplayEndOfAnalyzeOfOneFileDone)
ON_REGISTERED_THREAD_MESSAGE(GetLoadBalancerMessages().uiDisplayStartOfImportOfOneFileDone,
                             &CLoadBalanceImportThread::OnDisplayStartOfImportOfOneFileDone)
ON_REGISTERED_THREAD_MESSAGE(GetLoadBalancerMessages().uiDisplayEndOfImportOfOneFileDone,
                             &CLoadBalanceImportThread::OnDisplayEndOfImportOfOneFileDone)
END_MESSAGE_MAP()

CLoadBalanceImportThread::CLoadBalanceImportThread()
{
    SetThreadName("Import balancer");
    GetLoadBalancerMessages();
    GetImportMessages();
    // From here on another thread can reach this object through StopWaitingForEnginesOfAll, which
    // touches just the atomic wait flag, already initialised at this point.
    std::lock_guard lock(LiveBalancersLock());
    LiveBalancers().insert(this);
}

CLoadBalanceImportThread::~CLoadBalanceImportThread()
{
    {
        // Leaves the set before anything is torn down; StopWaitingForEnginesOfAll holds the same
        // lock while it walks, so it cannot meet a half-destroyed balancer.
        std::lock_guard lock(LiveBalancersLock());
        LiveBalancers().erase(this);
    }
    {
        std::lock_guard lock(m_debugLogLock);
        if (m_iDebugLog >= 0) {
            ::fdatasync(m_iDebugLog);
            ::close(m_iDebugLog);
            m_iDebugLog = -1;
        }
    }
    // These containers hold pointers to entries of the two file managers and are emptied while the
    // managers still exist.
    m_mapMarkPositions.clear();
    m_vecLevels.clear();
    m_vecFilesToAnalyze.clear();
}

// Clears a flag and posts nothing, so a balancer acts on it the next time its own CheckForExit
// runs.
void CLoadBalanceImportThread::StopWaitingForEnginesOfAll()
{
    std::lock_guard lock(LiveBalancersLock());
    for (CLoadBalanceImportThread* balancer : LiveBalancers())
        balancer->m_bWaitForEnginesOnStop = false;
}

// Posting keeps the balancer from blocking on the dialog. Without a dialog the result is FALSE and
// no reply will come to carry the file further.
BOOL CLoadBalanceImportThread::PostToDialog(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_pDlgImport)
        return FALSE;
    return ::PostMessageW(m_pDlgImport->GetSafeHwnd(), message, wParam, lParam);
}

// Returns true for a null thread or one without a handle, as there is nothing to wait for. False
// means the end was not confirmed, and the thread may still be running.
bool CLoadBalanceImportThread::EndEngineThread(CImportThread* thread, DWORD waitMs)
{
    if (!thread || !thread->m_hThread)
        return true;
    // A thread that deletes itself closes its handle: wait on a handle of our own.
    HANDLE handle = kez::win::DuplicateObjectHandle(thread->m_hThread);
    // Nothing may be read from the thread object after this post, because a thread that deletes
    // itself can be gone at once.
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    if (!handle)
        return false;
    const bool ended = ::WaitForSingleObject(handle, waitMs) == WAIT_OBJECT_0;
    ::CloseHandle(handle);
    return ended;
}

BOOL CLoadBalanceImportThread::InitInstance()
{
    // The socket layer needs no start-up here; the engine threads open their connections.
    CWinThread::InitInstance();
    // A second call keeps the existing timer and event instead of creating and losing another
    // pair.
    if (m_nTimerId != 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return TRUE;
    }
    // With no window the ticks arrive as thread messages whose hwnd is null, which is what
    // PreTranslateMessage looks for.
    m_nTimerId = ::SetTimer(nullptr, kLoadBalanceTimerId, kTimerPeriodMs, nullptr);
    if (m_nTimerId == 0)
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
    m_pEventEngineStartup = new (std::nothrow) CEvent(TRUE, FALSE);
    if (!m_pEventEngineStartup)
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eOutOfMemory);
    // A failed timer does not end the thread here; OnStartAnalyzeAndImport refuses to start while
    // m_nTimerId is 0.
    return TRUE;
}

// The order matters: first the timer, so that no tick hands out work, then the engines, then the
// queues, and the report to the dialog last.
int CLoadBalanceImportThread::ExitInstance()
{
    if (m_nTimerId != 0) {
        ::KillTimer(nullptr, m_nTimerId);
        m_nTimerId = 0;
    }
    if (m_pAnalyzeThread) {
        // The job pointer is fetched first because the thread object may delete itself on
        // quitting. The job is deleted after the wait, since the engine may use it until it ends.
        SFileToAnalyze* job = m_pAnalyzeThread->m_pFileToAnalyze;
        EndEngineThread(m_pAnalyzeThread, INFINITE);
        delete job;
        m_pAnalyzeThread = nullptr;
    }
    for (CImportThread* thread : m_setImportThreads) {
        SFileToImport* job = thread->m_pFileToImport;
        EndEngineThread(thread, INFINITE);
        delete job;
    }
    // The pointers may be dangling after the loop, so the set is emptied without touching them.
    m_setImportThreads.clear();
    m_uiNumberOfImportThreads = 0;
    if (m_pEventEngineStartup) {
        delete m_pEventEngineStartup;
        m_pEventEngineStartup = nullptr;
    } else {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
    }
    {
        CSingleLock lock(&m_csFilesToImport, TRUE);
        m_mapMarkPositions.clear();
        m_vecLevels.clear();
        m_FileManagerOfFilesToImport.Clear();
    }
    m_vecFilesToAnalyze.clear();
    m_FileManagerOfFilesToAnalyze.Clear();
    CWinThread::ExitInstance();
    // Posted when the engines have ended and the queues are empty; WPARAM carries the stop reason.
    PostToDialog(GetLoadBalancerMessages().uiExitDone, static_cast<WPARAM>(m_nExitCode), 0);
    return static_cast<int>(m_nExitCode);
}

BOOL CLoadBalanceImportThread::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_TIMER && pMsg->hwnd == nullptr) {
        if (pMsg->wParam != m_nTimerId || m_nTimerId == 0) {
            // A tick of a timer already stopped may still be queued.
            if (m_nTimerId != 0)
                KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidResult);
            return TRUE;
        }
        OnTimer();
        return TRUE;
    }
    // On this thread WM_DESTROY is the stop request, and its WPARAM is the reason that becomes the
    // exit code.
    if (pMsg->message == WM_DESTROY) {
        OnStopRequested(static_cast<std::uint64_t>(pMsg->wParam));
        return TRUE;
    }
    return CWinThread::PreTranslateMessage(pMsg);
}

// Checks the settings, starts the engines, waits for the import engines and then begins the
// analysis. On a startup error no file is handed out and the state flags stay as they were.
void CLoadBalanceImportThread::OnStartAnalyzeAndImport(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0 || lParam != 0) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    // fcntl gives -1 for a bad descriptor, so one value covers both a list file that was not set
    // and one that is not open.
    const int listFlags = m_iFileFilesToImport >= 0 ? ::fcntl(m_iFileFilesToImport, F_GETFL) : -1;
    bool somethingToDo = false;
    {
        CSingleLock lock(&m_csFilesToImport, TRUE);
        // Files in the import levels alone are enough: DoInvokeNewAnalyze then finds nothing to
        // analyse and goes straight on to the import.
        somethingToDo = !m_vecFilesToAnalyze.empty() || !m_vecLevels.empty();
    }
    // The marks are written at their offsets, so the list file must not append every write.
    if (!m_pDlgImport || m_uiNumberOfImportThreads == 0 || m_usBasePort == 0 || listFlags == -1 ||
        (listFlags & O_APPEND) != 0 || m_usServerId == 0 || m_strFontRefTransLog.empty() || !somethingToDo ||
        m_nTimerId == 0 || static_cast<std::uint64_t>(m_usBasePort) + g_uiMaxImportEngines.load() > 65535) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return;
    }
    if (m_pAnalyzeThread || !m_setImportThreads.empty()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }

    // The thread is created suspended so that its balancer and port are set before its own code
    // runs; the caller resumes it.
    auto makeThread = [this](std::uint16_t port) -> CImportThread* {
        auto* thread = new (std::nothrow) CImportThread;
        if (!thread || !AfxBeginThread(thread, kez::utils::THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eOutOfMemory);
            return nullptr;
        }
        thread->m_pLoadBalancer = this;
        thread->m_Socket.SetPort(port);
        return thread;
    };

    // The analysis engine takes the base port and the import engines the ports above it: base 5000
    // with three import engines uses 5000 and 5001 to 5003.
    m_pAnalyzeThread = makeThread(m_usBasePort);
    if (!m_pAnalyzeThread)
        return;
    m_pAnalyzeThread->ResumeThread();

    const std::uint32_t count = m_uiNumberOfImportThreads;
    for (std::uint32_t i = 1; i <= count; ++i) {
        CImportThread* thread = makeThread(static_cast<std::uint16_t>(m_usBasePort + i));
        if (!thread)
            return;
        m_setImportThreads.insert(thread);
        thread->ResumeThread();
    }

    // A fixed deadline shares the budget: if the first engine takes 60000 ms, about 6000 ms remain
    // for the others together. The analysis engine is not waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartupWaitMs);
    for (CImportThread* thread : m_setImportThreads) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed the wait becomes a poll. Without the clamp, -5 ms would
        // turn into a DWORD of 4294967291, a wait of weeks.
        thread->m_pEventAvailableAfterStartup->Lock(static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
    }

    bool failed = false;
    std::int32_t code = 0;
    for (CImportThread* thread : m_setImportThreads) {
        if (thread->m_eError == eImportEngineErrorNone)
            continue;
        // Marks the failed engine as not busy, because CheckForExit holds back the quit for a
        // running engine whose event is not signalled.
        thread->m_pEventAvailable->SetEvent();
        // Equal errors are reported as they are and differing ones as -1: codes 3 and 3 give 3,
        // codes 3 and 5 give -1.
        if (!failed)
            code = thread->m_eError;
        else if (code != thread->m_eError)
            code = -1;
        failed = true;
    }
    if (failed) {
        PostToDialog(GetLoadBalancerMessages().uiDisplayKezEngineStartupError,
                     static_cast<WPARAM>(static_cast<std::intptr_t>(code)), 0);
        return;
    }

    // Stays true until the first file goes to the analysis engine, which is how DoInvokeNewAnalyze
    // later knows that there was nothing to analyse.
    m_bFirstAnalyze = true;
    m_bAnalyzing = true;
    m_bImporting = false;
    m_bBigFileInProgress = false;
    m_bMediumFileInProgress = false;
    m_bFontInProgress = false;
    m_uiCurrentLevel = 0;
    DoInvokeNewAnalyze();
}

void CLoadBalanceImportThread::OnTimer()
{
    if (m_bImporting) {
        // Each tick also runs the increase and restart steps, so a change in the engine count does
        // not have to wait for a file to end.
        DoInvokeNewImport(true);
    } else if (m_bAnalyzing) {
        // The analysis alone hands out its files as they end.
    } else if (m_bStopRequested) {
        if (m_nTimerId == 0) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidResult);
            return;
        }
        ::KillTimer(nullptr, m_nTimerId);
        m_nTimerId = 0;
        CheckForExit();
    }
}

void CLoadBalanceImportThread::OnStopRequested(std::uint64_t reason)
{
    m_bStopRequested = true;
    m_nExitCode = reason;
    CheckForExit();
}

// False means no stop was requested and the caller may go on. True means a stop is pending and no
// new work may be handed out, whether or not the quit has been posted yet.
bool CLoadBalanceImportThread::CheckForExit()
{
    if (!m_bStopRequested)
        return false;
    if (m_nTimerId != 0) {
        ::KillTimer(nullptr, m_nTimerId);
        m_nTimerId = 0;
    }
    // With waiting switched off the quit is posted at once, but ExitInstance still waits for each
    // engine thread to end.
    if (!m_bWaitForEnginesOnStop || m_setImportThreads.empty()) {
        ::PostQuitMessage(static_cast<int>(m_nExitCode));
        return true;
    }
    if (m_uiNumberOfImportThreads != m_setImportThreads.size()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return true;
    }
    // An import job still hanging on a thread may be on its way to the dialog, which shows
    // it while the balancer waits for its engines and reads it from the thread: the thread
    // must outlive that round trip. (The dialog drops analysis reports once it has asked
    // for the stop, so the analysis thread is not waited for.)
    bool allFree = true;
    for (CImportThread* thread : m_setImportThreads) {
        if (!thread->m_hThread) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return true;
        }
        // A thread is busy while its engine process runs without the event being signalled, or
        // while a job hangs on it, even if the event is already set.
        if ((thread->m_hProcess && !IsSignalled(thread->m_pEventAvailable)) || thread->m_pFileToImport != nullptr)
            allFree = false;
    }
    // With a busy thread nothing is posted; the balancer stays in its message loop and the next
    // call looks again.
    if (allFree)
        ::PostQuitMessage(static_cast<int>(m_nExitCode));
    return true;
}

// Hands out one file, or ends the analysis when the queue is empty. The analysis engine holds one
// job at a time, so the previous one must have been cleared.
void CLoadBalanceImportThread::DoInvokeNewAnalyze()
{
    if (!m_bAnalyzing) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return;
    }
    if (CheckForExit())
        return;
    if (!m_vecFilesToAnalyze.empty()) {
        if (!m_pAnalyzeThread || m_pAnalyzeThread->m_pFileToAnalyze) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        m_bFirstAnalyze = false;
        auto* job = new (std::nothrow) SFileToAnalyze;
        if (!job) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eOutOfMemory);
            return;
        }
        // A reference into the vector, so the fields are copied before pop_back destroys the
        // element. Taking from the back means that files queued as a, b, c are analysed as c, b,
        // a.
        const SQueuedFile& file = m_vecFilesToAnalyze.back();
        job->pFile = file.pFile;
        job->eType = file.eType;
        job->uiSize = file.uiSize;
        m_vecFilesToAnalyze.pop_back();
        // The job must hang on the thread before the dialog is told, because the handler of its
        // reply rejects a thread without one.
        m_pAnalyzeThread->m_pFileToAnalyze = job;
        PostToDialog(GetLoadBalancerMessages().uiDisplayStartOfAnalyzeOfOneFile, ParamOf(m_pAnalyzeThread), 0);
        return;
    }

    // Some file was analysed and the engine is not free yet, so the analysis stays open.
    if (!m_bFirstAnalyze && m_pAnalyzeThread && !IsSignalled(m_pAnalyzeThread->m_pEventAvailable))
        return;
    m_bAnalyzing = false;
    std::fill(std::begin(m_auiNumberOfFilesToAnalyze), std::end(m_auiNumberOfFilesToAnalyze), 0u);
    // Each file is removed from the manager when its analysis ends, so an entry left over here
    // means the bookkeeping went wrong.
    if (m_FileManagerOfFilesToAnalyze.GetFileCount() != 0)
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
    if (m_pAnalyzeThread) {
        EndEngineThread(m_pAnalyzeThread, INFINITE);
        m_pAnalyzeThread = nullptr;
    }
    m_vecFilesToAnalyze.clear();
    PostToDialog(GetLoadBalancerMessages().uiAnalyzeDone, 0, 0);
    // Still true when no file was analysed. OnDisplayEndOfAnalyzeOfOneFileDone, which otherwise
    // switches the import on, has then not run.
    if (m_bFirstAnalyze) {
        m_bFirstAnalyze = false;
        m_bImporting = true;
    }
    DoInvokeNewImport(true);
}

void CLoadBalanceImportThread::OnDisplayStartOfAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (lParam != 0 || !thread || thread != m_pAnalyzeThread || !thread->m_pFileToAnalyze) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    SFileToAnalyze& job = *thread->m_pFileToAnalyze;
    // These types skip the engine: the file itself goes into the import queue at level 0, and the
    // end of its analysis is reported by a direct call as if the engine had done it.
    if (job.eType == eImportFileTypeImage || job.eType == eImportFileTypeMaterial || job.eType == eImportFileTypeFont) {
        m_bRestartAnalyzeEngine = true;
        SFileToImport file;
        if (!m_FileManagerOfFilesToAnalyze.GetFullPath(job.pFile, file.strFile, true)) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        file.uiSize = job.uiSize;
        file.eType = job.eType;
        file.ucLevel = 0;
        // The job's counters grow when the import queue accepts the file, so a refused one is not
        // counted.
        if (AddToListOfFilesToImport(file, false)) {
            if (job.eType == eImportFileTypeImage)
                ++job.uiImages;
            else if (job.eType == eImportFileTypeMaterial)
                ++job.uiMaterials;
            else
                ++job.uiFonts;
            ++job.uiAll;
        }
        OnRealAnalyzeOfOneFileDone(wParam, 0);
        return;
    }
    const SImportMessages& messages = GetImportMessages();
    // After at least one file that skipped the engine, the next file that needs it causes a
    // restart instead of an analyse message. The job stays on the thread meanwhile.
    if (m_bRestartAnalyzeEngine) {
        m_bRestartAnalyzeEngine = false;
        thread->PostThreadMessage(messages.uiRestartKezEngine, 0, 0);
    } else if (IsSignalled(thread->m_pEventAvailableAfterStartup) && thread->m_eError == eImportEngineErrorNone) {
        // The analyse message goes out directly when the engine has come up without an error;
        // otherwise a restart is posted.
        thread->PostThreadMessage(messages.uiAnalyzeAFile, 0, 0);
    } else {
        thread->PostThreadMessage(messages.uiRestartKezEngine, 0, 0);
    }
}

void CLoadBalanceImportThread::OnRealAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0 || !ThreadOf(wParam)) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    PostToDialog(GetLoadBalancerMessages().uiDisplayEndOfAnalyzeOfOneFile, wParam, 0);
}

void CLoadBalanceImportThread::OnDisplayEndOfAnalyzeOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (lParam != 0 || !thread || thread != m_pAnalyzeThread || !thread->m_pFileToAnalyze) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    SFileToAnalyze* job = thread->m_pFileToAnalyze;
    // Uses the job's entry pointer, so it has to come before the job is deleted.
    m_FileManagerOfFilesToAnalyze.RemoveFile(job->pFile);
    delete job;
    thread->m_pFileToAnalyze = nullptr;
    thread->m_pEventAvailable->SetEvent();
    // The import begins after the first analysed file, and idle engines are served before the next
    // analysis is started.
    m_bImporting = true;
    DoInvokeNewImport(true);
    if (m_bRestartAnalyzeEngine)
        std::this_thread::yield();
    DoInvokeNewAnalyze();
}

// With bDispatchAll files go out until none is possible or no thread is free; without it at most
// one goes out.
void CLoadBalanceImportThread::DoInvokeNewImport(bool bDispatchAll)
{
    DoIncreaseOfImportThreads();
    DoRestartOfCrashedThreads();
    CSingleLock lock(&m_csFilesToImport);
    if (!lock.Lock()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    bool bWaitForAllThreads = false;
    // IsImportPossible sets bWaitForAllThreads and GetFreeImporterThread obeys it. The lock spans
    // the loop because the returned position points into a level and must stay valid until
    // StartImportOfOneFile has used it.
    while (IsImportPossible(bWaitForAllThreads)) {
        LevelSet::iterator position;
        CImportThread* thread = GetFreeImporterThread(bWaitForAllThreads, &position);
        if (!thread)
            break;
        StartImportOfOneFile(thread, position);
        if (!bDispatchAll)
            break;
    }
}

void CLoadBalanceImportThread::OnDisplayStartOfImportOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (lParam != 0 || !thread || !thread->m_pFileToImport) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    // The engine starts on the file here, once the dialog has shown the start.
    thread->PostThreadMessage(GetImportMessages().uiImportAFile, 0, 0);
}

// Marks a successful file in the resume list and passes the report on to the dialog. The job stays
// on the thread until the dialog has answered.
void CLoadBalanceImportThread::OnRealImportOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (lParam != 0 || !thread || !thread->m_pFileToImport) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    {
        CSingleLock lock(&m_csFilesToImport);
        if (!lock.Lock()) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        const SFileToImport& job = *thread->m_pFileToImport;
        const CFileManagerFile* entry = m_FileManagerOfFilesToImport.FindFile(job.strFile);
        const auto mark = entry ? m_mapMarkPositions.find(entry) : m_mapMarkPositions.end();
        if (!entry || mark == m_mapMarkPositions.end()) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return;
        }
        // A failed import leaves its line in the list unmarked.
        if (job.iResult == 0) {
            // One byte is overwritten in place: with a stored offset of 120, byte 120 becomes the
            // asterisk. The seek and the write rely on the shared file position, so nothing may
            // move it in between.
            if (::lseek(m_iFileFilesToImport, static_cast<off_t>(mark->second), SEEK_SET) < 0) {
                KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
                return;
            }
            if (::write(m_iFileFilesToImport, "*", 1) != 1 || ::fdatasync(m_iFileFilesToImport) != 0)
                KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidResult);
        }
        // Dropped for failed files too, so a second report for the same file fails the lookup
        // above.
        m_mapMarkPositions.erase(mark);
    }
    PostToDialog(GetLoadBalancerMessages().uiDisplayEndOfImportOfOneFile, wParam, 0);
}

void CLoadBalanceImportThread::OnDisplayEndOfImportOfOneFileDone(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = ThreadOf(wParam);
    if (lParam != 0 || !thread || !thread->m_pFileToImport) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    SFileToImport* job = thread->m_pFileToImport;
    // Both answers are taken while the job and the thread's state are still intact, since the job
    // is deleted below.
    const bool engineLost = job->iResult == g_iResultEngineGone || job->iResult == g_iResultTimedOut;
    const bool restart = thread->IsRestartNeeded();
    // While the analysis is still running the entry stays in the manager.
    if (!m_bAnalyzing) {
        CSingleLock lock(&m_csFilesToImport, TRUE);
        if (const CFileManagerFile* entry = m_FileManagerOfFilesToImport.FindFile(job->strFile))
            m_FileManagerOfFilesToImport.RemoveFile(entry);
    }
    delete job;
    thread->m_pFileToImport = nullptr;

    // The mark lasts for one further file. Clearing comes before setting, so two big files in a
    // row leave it set after the second.
    if (thread->m_bJustFinishedBigFile)
        thread->m_bJustFinishedBigFile = false;
    if (thread->m_bBigFile) {
        thread->m_bBigFile = false;
        thread->m_bJustFinishedBigFile = true;
        // The balancer-wide flag is released by the thread that carried the file; the medium and
        // font flags below work the same way.
        m_bBigFileInProgress = false;
    }
    if (thread->m_bMediumFile) {
        thread->m_bMediumFile = false;
        m_bMediumFileInProgress = false;
    }
    if (thread->m_bFont) {
        thread->m_bFont = false;
        m_bFontInProgress = false;
    }

    // A negative value means engines are to be taken away, and the thread that just finished is
    // handed to the decrease step instead of getting new work.
    if (m_iInDecreaseOfImportThreads >= 0) {
        if (restart) {
            // WPARAM is 0 when the engine was gone or timed out and 1 otherwise. No file is handed
            // out on this path.
            thread->PostThreadMessage(GetImportMessages().uiRestartKezEngine, engineLost ? 0 : 1, 0);
        } else {
            // The thread is marked free before the dispatch, which hands out at most one file
            // because one thread has become free.
            thread->m_pEventAvailable->SetEvent();
            DoInvokeNewImport(false);
        }
    } else {
        DoDecreaseOfImportThread(thread);
    }
}
