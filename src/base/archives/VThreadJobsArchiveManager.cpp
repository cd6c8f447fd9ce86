#include "base/archives/VThreadJobsArchiveManager.h"

#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobUserData.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/VDBArchiveForJobs.h"
#include "base/archives/VThreadJobsArchive.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/TextConversion.h"

#include <new>

namespace {

// Waits after pausing a running thread before its queue is changed or its state is judged.
constexpr DWORD kAddJobSettleMs = 50;
constexpr DWORD kInspectSettleMs = 200;

// Pauses a job thread: answers whether it now stands at a pause point, so that its queue may
// be changed and it will look at the queue again. False for a thread that has left its body.
bool PauseThread(CVThreadJobsArchive* pThread)
{
    pThread->Pause(nullptr, 1);
    return pThread->IsStandingAtPausePoint();
}

void ContinueThread(CVThreadJobsArchive* pThread)
{
    if (pThread->GetPauseCode() != 0)
        pThread->Continue(nullptr);
}

} // namespace

CVThreadJobsArchiveManager::CVThreadJobsArchiveManager() : CVWaitOnThreads(kThreadName) {}

CVThreadJobsArchiveManager::~CVThreadJobsArchiveManager()
{
    Stop();
    // After a stop that did not end the waiting thread the objects may still be in use.
    m_mapThreadEntries.clear();
    m_mapArchives.clear();
}

bool CVThreadJobsArchiveManager::AddJob(const CVJobArchive& job, bool keepUserData)
{
    CVJob* pClone = job.Clone();
    auto* pArchiveJob = dynamic_cast<CVJobArchive*>(pClone);
    if (pArchiveJob == nullptr) {
        delete pClone;
        if (!keepUserData && job.m_pUserData != nullptr && job.m_pUserData->m_bDeleteWithOwner)
            delete job.m_pUserData;
        m_dwResult = eResultCloneFailed;
        return false;
    }
    m_pJob = pArchiveJob;
    m_dwCommand = eCommandAddJob;
    const bool bDone = ExecuteCommand();
    // A job the command did not take: refused by the manager or never carried out.
    if (m_pJob != nullptr) {
        if (keepUserData)
            delete m_pJob;
        else
            CVThreadJobsBase::DeleteJobWithUserData(m_pJob);
        m_pJob = nullptr;
    }
    return bDone;
}

bool CVThreadJobsArchiveManager::RemoveJobsOfWindow(const SFilePathParts& archive, HWND hWnd)
{
    m_Archive = archive;
    m_hWnd = hWnd;
    m_dwCommand = eCommandRemoveJobsOfWindow;
    return ExecuteCommand();
}

bool CVThreadJobsArchiveManager::CloseArchive(const SFilePathParts& archive)
{
    m_Archive = archive;
    m_dwCommand = eCommandCloseArchive;
    return ExecuteCommand();
}

bool CVThreadJobsArchiveManager::IsArchiveBusy(const SFilePathParts& archive)
{
    m_Archive = archive;
    m_dwCommand = eCommandIsArchiveBusy;
    ExecuteCommand();
    return m_dwResult == eResultBusy;
}

void CVThreadJobsArchiveManager::OnCommand()
{
    switch (m_dwCommand) {
    case eCommandAddJob:
        DoAddJob();
        break;
    case eCommandRemoveJobsOfWindow:
        DoRemoveJobsOfWindow();
        break;
    case eCommandCloseArchive:
        DoCloseArchive();
        break;
    case eCommandIsArchiveBusy:
        DoIsArchiveBusy();
        break;
    default:
        break;
    }
}

void CVThreadJobsArchiveManager::DoAddJob()
{
    CVJobArchive* pJob = m_pJob;
    if (pJob == nullptr) {
        m_dwResult = eResultNoJob;
        return;
    }

    auto it = m_mapArchives.find(pJob->m_Archive);
    bool bNewEntry = false;
    bool bPaused = false;
    bool bStanding = false;
    if (it != m_mapArchives.end()) {
        if (it->second.pThread != nullptr && it->second.pThread->IsRunning()) {
            bStanding = PauseThread(it->second.pThread);
            bPaused = true;
            Sleep(kAddJobSettleMs);
        }
    } else {
        try {
            it = m_mapArchives.emplace(pJob->m_Archive, SEntry()).first;
        } catch (...) {
            m_dwResult = eResultEntryFailed;
            return;
        }
        bNewEntry = true;
        auto* pArchive = new (std::nothrow) CVDBArchiveForJobs();
        if (pArchive == nullptr) {
            m_mapArchives.erase(it);
            m_dwResult = eResultHandleFailed;
            return;
        }
        pArchive->SetFileName(kez::utils::ToUtf8(pJob->m_Archive.GetFullPath()));
        it->second.pArchive = pArchive;
    }
    SEntry& entry = it->second;

    if (pJob->m_bAbortable && IsContentListing(pJob->m_uiJobType))
        CancelOtherListings(it);

    // A thread that stands will look at its queue again when it goes on.
    if (bStanding && entry.pThread->IsRunning()) {
        entry.pThread->m_queJobs.push_back(pJob);
        m_pJob = nullptr;
        ContinueThread(entry.pThread);
        return;
    }
    // One that was paused on its way out ends without looking at its queue.
    if (bPaused)
        ContinueThread(entry.pThread);

    const auto fail = [&](DWORD dwResult) {
        if (bNewEntry) {
            delete entry.pArchive;
            m_mapArchives.erase(it);
        }
        m_dwResult = dwResult;
    };

    // The thread that ended is deleted by the wait list later, without reaching the handle.
    if (entry.pThread != nullptr) {
        entry.pThread->ForgetArchive();
        ForgetThread(entry);
    }
    auto* pThread = new (std::nothrow) CVThreadJobsArchive(*pJob, entry.pArchive);
    if (pThread == nullptr || !pThread->HasJobs()) {
        if (pThread != nullptr) {
            pThread->ForgetArchive();
            delete pThread;
        }
        fail(eResultThreadFailed);
        return;
    }
    // Paused before it starts, so it touches its queue only once it belongs to the wait list.
    pThread->Pause(nullptr, 1);
    if (!pThread->Start(nullptr)) {
        DiscardNewThread(pThread);
        fail(eResultStartFailed);
        return;
    }
    if (!AddThread(pThread)) {
        DiscardNewThread(pThread);
        fail(eResultThreadRefused);
        return;
    }
    m_mapThreadEntries[pThread->GetThreadHandle()] = it->first;
    entry.pThread = pThread;
    // The queued clone carries the user data on.
    delete pJob;
    m_pJob = nullptr;
    ContinueThread(pThread);
}

void CVThreadJobsArchiveManager::DiscardNewThread(CVThreadJobsArchive* pThread)
{
    // It stands at its first pause point at the latest, so its queue is the manager's.
    pThread->DropQueuedJobsKeepingUserData();
    if (pThread->IsRunning())
        pThread->Stop(nullptr, 1);
    pThread->ForgetArchive();
    delete pThread;
}

void CVThreadJobsArchiveManager::CancelOtherListings(const ArchiveMap::iterator& itExcept)
{
    for (auto it = m_mapArchives.begin(); it != m_mapArchives.end(); ++it) {
        if (it == itExcept || it->second.pThread == nullptr || !it->second.pThread->IsRunning())
            continue;
        std::uint32_t uiJobType = 0;
        if (it->second.pThread->GetCurrentJobType(uiJobType) && IsContentListing(uiJobType))
            it->second.pThread->m_bCancel = true;
    }
}

void CVThreadJobsArchiveManager::ForgetThread(SEntry& entry)
{
    if (entry.pThread == nullptr)
        return;
    m_mapThreadEntries.erase(entry.pThread->GetThreadHandle());
    entry.pThread = nullptr;
}

void CVThreadJobsArchiveManager::DoRemoveJobsOfWindow()
{
    const auto it = m_mapArchives.find(m_Archive);
    if (it == m_mapArchives.end() || it->second.pThread == nullptr)
        return;
    CVThreadJobsArchive* pThread = it->second.pThread;
    PauseThread(pThread);
    pThread->RemoveJobsOfWindow(m_hWnd);
    ContinueThread(pThread);
}

void CVThreadJobsArchiveManager::DoCloseArchive()
{
    const auto it = m_mapArchives.find(m_Archive);
    if (it == m_mapArchives.end())
        return;
    CVThreadJobsArchive* pThread = it->second.pThread;
    if (pThread != nullptr)
        PauseThread(pThread);
    Sleep(kInspectSettleMs);
    if (pThread != nullptr && pThread->IsRunning() && !pThread->IsStopRequested(nullptr))
        pThread->Stop(nullptr, 1);
    if (pThread == nullptr || !pThread->IsRunning()) {
        // The wait list deletes the thread object later; it must not reach the handle then.
        if (pThread != nullptr)
            pThread->ForgetArchive();
        delete it->second.pArchive;
    } else if (pThread->IsStandingAtPausePoint()) {
        // It outlived its stop: its handle stays alive for it.
        ContinueThread(pThread);
    }
    ForgetThread(it->second);
    m_mapArchives.erase(it);
}

void CVThreadJobsArchiveManager::DoIsArchiveBusy()
{
    const auto it = m_mapArchives.find(m_Archive);
    if (it == m_mapArchives.end() || it->second.pThread == nullptr)
        return;
    CVThreadJobsArchive* pThread = it->second.pThread;
    PauseThread(pThread);
    Sleep(kInspectSettleMs);
    if (pThread->IsRunning())
        m_dwResult = eResultBusy;
    ContinueThread(pThread);
}

void CVThreadJobsArchiveManager::OnThreadEnded(HANDLE hThread, CVThreadBase* pThread)
{
    const auto itThread = m_mapThreadEntries.find(hThread);
    if (itThread == m_mapThreadEntries.end())
        return;
    const auto it = m_mapArchives.find(itThread->second);
    if (it == m_mapArchives.end() || it->second.pThread != pThread)
        return;
    it->second.pThread = nullptr;
    m_mapThreadEntries.erase(itThread);
}

bool CVThreadJobsArchiveManager::OnStart()
{
    m_mapThreadEntries.clear();
    m_mapArchives.clear();
    return CVWaitOnThreads::OnStart();
}

void CVThreadJobsArchiveManager::OnStopped()
{
    CVWaitOnThreads::OnStopped();
    m_mapThreadEntries.clear();
    for (auto& [path, entry] : m_mapArchives) {
        // A thread that outlived its stop still serves its handle.
        if (entry.pArchive != nullptr && entry.pArchive->GetJobThread() == nullptr)
            delete entry.pArchive;
    }
    m_mapArchives.clear();
}
