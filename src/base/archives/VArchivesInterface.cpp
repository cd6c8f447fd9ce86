/*
 * Passes archive jobs from windows to a job manager that is created and started by the first job.
 * Each accepted request first notes the archive under its window, and the later queries,
 * withdrawals and ForgetArchive work from that map. Public methods take m_lock and then call the
 * unlocked helpers, which must not take it again. Shutdown drops the manager and the map, after
 * which a new job can start over.
 */
#include "base/archives/VArchivesInterface.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobArchive.h"
#include "base/archives/VThreadJobsArchiveManager.h"
#include "base/platform/win/Messages.h"

#include <new>

UINT CVArchivesInterface::m_stcuiMessage = KezAD::GetArchiveJobMessage();

CVArchivesInterface::CVArchivesInterface() = default;

CVArchivesInterface::~CVArchivesInterface()
{
    CVLightLockGuard guard(m_lock);
    ShutdownUnlocked();
}

bool CVArchivesInterface::AddJob(const CVJobArchive* pJob)
{
    if (pJob == nullptr || pJob->m_hWndReceiver == nullptr)
        return false;
    CVLightLockGuard guard(m_lock);
    return AddJobUnlocked(*pJob, false);
}

bool CVArchivesInterface::AddJobUnlocked(const CVJobArchive& job, bool keepUserData)
{
    if (job.m_hWndReceiver == nullptr || !EnsureManager())
        return false;
    // The window is recorded before the job is queued, because ForgetArchive withdraws jobs only
    // for windows it finds in the map.
    if (!IsArchiveOfWindowUnlocked(job.m_Archive, job.m_hWndReceiver) &&
        !RecordArchiveOfWindow(job.m_Archive, job.m_hWndReceiver))
        return false;
    return m_pManager->AddJob(job, keepUserData);
}

bool CVArchivesInterface::EnsureManager()
{
    // After one failure each further job is refused at once, without another attempt to create
    // threads, until ShutdownUnlocked clears the flag.
    if (m_bManagerFailed)
        return false;
    if (m_pManager == nullptr) {
        m_pManager = new (std::nothrow) CVThreadJobsArchiveManager();
        if (m_pManager == nullptr) {
            m_bManagerFailed = true;
            return false;
        }
    }
    // Start fails too when the manager's events or waiting thread could not be made.
    if (!m_pManager->IsRunning() && !m_pManager->Start()) {
        // A manager that did not start is removed, so m_pManager is never left pointing to one
        // that failed here.
        delete m_pManager;
        m_pManager = nullptr;
        m_bManagerFailed = true;
        return false;
    }
    return true;
}

bool CVArchivesInterface::RecordArchiveOfWindow(const SFilePathParts& archive, HWND hWnd)
{
    // Inserting can throw when memory runs out. That becomes false, and the job is refused rather
    // than queued without a record of its window.
    try {
        m_mapWindows[hWnd].insert(archive);
        return true;
    } catch (...) {
        return false;
    }
}

bool CVArchivesInterface::IsManagerRunning() const
{
    return m_pManager != nullptr && m_pManager->IsRunning();
}

bool CVArchivesInterface::RemoveJobsOfWindow(const SFilePathParts& archive, HWND hWnd)
{
    CVLightLockGuard guard(m_lock);
    if (!IsManagerRunning())
        return false;
    return m_pManager->RemoveJobsOfWindow(archive, hWnd);
}

bool CVArchivesInterface::IsArchiveOfWindow(const SFilePathParts& archive, HWND hWnd)
{
    CVLightLockGuard guard(m_lock);
    return IsArchiveOfWindowUnlocked(archive, hWnd);
}

bool CVArchivesInterface::IsArchiveOfWindowUnlocked(const SFilePathParts& archive, HWND hWnd) const
{
    const auto it = m_mapWindows.find(hWnd);
    return it != m_mapWindows.end() && it->second.count(archive) != 0;
}

bool CVArchivesInterface::IsArchiveInUse(const SFilePathParts& archive)
{
    CVLightLockGuard guard(m_lock);
    return IsArchiveInUseUnlocked(archive);
}

bool CVArchivesInterface::IsArchiveInUseUnlocked(const SFilePathParts& archive) const
{
    for (const auto& [hWnd, archives] : m_mapWindows)
        if (archives.count(archive) != 0)
            return true;
    return false;
}

bool CVArchivesInterface::IsArchiveBusy(const SFilePathParts& archive)
{
    CVLightLockGuard guard(m_lock);
    // An archive that no window asked for is not busy, whatever the manager is doing, and without
    // a running manager nothing is.
    if (!IsArchiveInUseUnlocked(archive) || !IsManagerRunning())
        return false;
    return m_pManager->IsArchiveBusy(archive);
}

bool CVArchivesInterface::ForgetArchive(const SFilePathParts& archive)
{
    CVLightLockGuard guard(m_lock);
    bool bKnown = false;
    for (auto it = m_mapWindows.begin(); it != m_mapWindows.end();) {
        if (it->second.erase(archive) != 0) {
            bKnown = true;
            if (IsManagerRunning())
                m_pManager->RemoveJobsOfWindow(archive, it->first);
        }
        // The iterator returned by erase keeps the loop valid while entries go. With window A
        // holding {x} and B holding {x, y}, forgetting x drops A altogether and leaves B with {y}.
        it = it->second.empty() ? m_mapWindows.erase(it) : std::next(it);
    }
    // Once every window's jobs are gone, so no window hears of the stopped one.
    if (bKnown && IsManagerRunning())
        m_pManager->CloseArchive(archive);
    // The result is true for an unknown archive as well, so it does not tell whether anything was
    // forgotten.
    return true;
}

bool CVArchivesInterface::Shutdown()
{
    CVLightLockGuard guard(m_lock);
    return ShutdownUnlocked();
}

bool CVArchivesInterface::ShutdownUnlocked()
{
    if (m_pManager != nullptr) {
        // A manager whose waiting thread does not stop is left to it.
        if (m_pManager->Stop())
            delete m_pManager;
        // The pointer is cleared whether or not Stop succeeded, so the next job creates a fresh
        // manager.
        m_pManager = nullptr;
    }
    m_bManagerFailed = false;
    m_mapWindows.clear();
    return true;
}

std::vector<HWND> CVArchivesInterface::GetWindows()
{
    // The handles are copied under the lock, so the caller can walk the list after it is released.
    CVLightLockGuard guard(m_lock);
    std::vector<HWND> windows;
    windows.reserve(m_mapWindows.size());
    for (const auto& [hWnd, archives] : m_mapWindows)
        windows.push_back(hWnd);
    return windows;
}

void CVArchivesInterface::DiscardPendingMessages(HWND hWnd)
{
    // Each removed message is deleted with the rows it carries.
    if (hWnd != nullptr)
        kez::win::RemovePostedMessages(hWnd, m_stcuiMessage);
}
