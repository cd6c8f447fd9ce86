/*
 * Loads an archive to a requested level, closes its file again and remembers the level reached, so
 * that later jobs can reuse what is loaded. The job thread set on the object links it to the
 * running job: through it the load learns that it should stop, and start, progress and finish
 * messages reach the job's receiver. Without a job thread loading still works, but no messages are
 * sent. The file name is kept through failed loads and unloads, since LoadToLevel and
 * ReOpenArchive refuse to work without one.
 */
#include "base/archives/VDBArchiveForJobs.h"

#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/win/Clock.h"
#include "base/utilities/TextConversion.h"

#include <chrono>
#include <string>

namespace {

constexpr std::uint32_t kModeQuickInfo = CVDBArchive::eModeQuickInfo;

std::int64_t NowSeconds()
{
    const auto now = kez::win::CurrentClock().SystemNow();
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

} // namespace

CVDBArchiveForJobs::CVDBArchiveForJobs() = default;

CVDBArchiveForJobs::~CVDBArchiveForJobs() = default;

bool CVDBArchiveForJobs::ShouldStopRunningJob()
{
    return m_pJobThread != nullptr && m_pJobThread->ShouldStopJob();
}

void CVDBArchiveForJobs::PostToRunningJob(CVJobMessage* pMessage)
{
    // Ownership of the message passes to this method on every path, so callers must not touch it
    // afterwards.
    CVJobArchive* pJob = m_pJobThread != nullptr ? m_pJobThread->GetCurrentJob() : nullptr;
    if (pJob == nullptr) {
        delete pMessage;
        return;
    }
    pJob->PostMessage(m_pJobThread->GetMessageId(), pMessage);
}

bool CVDBArchiveForJobs::LoadToLevel(int level, bool force)
{
    if (level == 0 || GetFileName().empty())
        return false;
    if (force)
        m_iLoadLevel = 0;
    // An archive at level 3 also serves a request for level 2, without a reload and without any
    // message. With force the level was just set to 0, so this test cannot pass.
    if (m_iLoadLevel >= level)
        return true;

    std::uint32_t mode = 0;
    // Levels 1 and 2 load in the same mode; they differ in the tables that level 2 reads further
    // down.
    if (level == 1 || level == 2)
        mode = kModeHeader;
    else if (level == 3)
        mode = kModeContent;
    else
        return false;

    CVJobArchive* pJob = m_pJobThread != nullptr ? m_pJobThread->GetCurrentJob() : nullptr;
    if (level == 3 && pJob != nullptr)
        PostToRunningJob(new CVJobMessageArchiveGeneral(pJob->m_uiJobType, kMessageTypeLoadAllStarted, pJob->m_Archive,
                                                        pJob->m_pUserData));

    const std::string name = GetFileName();
    bool loaded = false;
    bool inUse = false;
    bool notFound = false;
    bool cancelled = false;
    // Only an exception leads to another round, and only while the mode has the quick-info bit.
    // The bit is cleared first, so a second exception ends the loop. A plain false from Load is
    // not retried.
    for (;;) {
        try {
            loaded = Load(name.c_str(), mode);
            if (!loaded) {
                // The stop request is tested first, so a load that was broken off is reported as
                // cancelled and not by the library's last error.
                if (ShouldStopRunningJob())
                    cancelled = true;
                else if (GetLastError() == eErrNotFound)
                    notFound = true;
                else if (GetLastError() == eErrInUse)
                    inUse = true;
            }
        } catch (...) {
            loaded = false;
            if ((mode & kModeQuickInfo) != 0) {
                mode &= ~kModeQuickInfo;
                continue;
            }
        }
        break;
    }

    if (IsOpen()) {
        // The tables are read while the file is still open. An exception here, or in closing, is
        // swallowed and does not turn a successful load into a failed one.
        try {
            if (level == 3) {
                (void)GetUserTable();
                if (!HasQuickInfo() && !HasExternalQuickInfo())
                    SaveQuickInfo(true);
            }
            (void)GetComment();
            if (level == 2) {
                (void)GetUserTable();
                (void)GetKeywordTable();
                (void)GetPathTable();
                (void)GetAddonTemplates();
            }
        } catch (...) {
        }
        try {
            CloseFile();
        } catch (...) {
        }
    }

    m_iLoadLevel = loaded ? level : 0;
    // The name is put back after a failure so that the same object can be loaded again.
    if (!loaded)
        SetFileName(name);
    // Successful loads below level 3 end silently; a failure is reported at any level.
    if (loaded && level < 3)
        return true;
    PostLoadAllFinished(loaded, inUse, notFound, cancelled);
    return loaded;
}

void CVDBArchiveForJobs::PostLoadAllFinished(bool loaded, bool inUse, bool notFound, bool cancelled)
{
    CVJobArchive* pJob = m_pJobThread != nullptr ? m_pJobThread->GetCurrentJob() : nullptr;
    if (pJob == nullptr)
        return;
    std::uint32_t result = CVJobMessageArchiveLoadAllFinished::eFailed;
    if (loaded)
        result = CVJobMessageArchiveLoadAllFinished::eLoaded;
    else if (inUse)
        result = CVJobMessageArchiveLoadAllFinished::eInUse;
    else if (notFound)
        result = CVJobMessageArchiveLoadAllFinished::eNotFound;
    else if (cancelled)
        result = CVJobMessageArchiveLoadAllFinished::eCancelled;
    auto* message =
        new CVJobMessageArchiveLoadAllFinished(pJob->m_uiJobType, pJob->m_Archive, pJob->m_pUserData, result);
    if (!loaded)
        message->m_strError = kez::utils::FromUtf8(GetLastErrorStr());
    PostToRunningJob(message);
}

bool CVDBArchiveForJobs::ReOpenArchive(std::uint32_t mode)
{
    if (GetFileName().empty())
        return false;
    try {
        if (IsOpen())
            return ReOpen(mode);
        return Open(GetFileName().c_str(), mode);
    } catch (...) {
        return false;
    }
}

bool CVDBArchiveForJobs::Unload()
{
    // Kept as a copy and set again below, so that the archive can be reloaded after Close or
    // Clear.
    const std::string name = GetFileName();
    bool ok = true;
    try {
        if (IsOpen())
            ok = Close(false);
        else
            Clear();
    } catch (...) {
        ok = false;
    }
    SetFileName(name);
    // A failed close leaves the level as it was, so the archive still counts as loaded.
    if (ok)
        m_iLoadLevel = 0;
    return ok;
}

bool CVDBArchiveForJobs::OnNotify(CAFileNameBase* entry, std::uint32_t flags)
{
    if (m_pJobThread == nullptr)
        return true;
    // The stop test comes before the once-a-second limit; otherwise an abort would have to wait
    // for the next message that is due.
    if (m_pJobThread->ShouldStopJob())
        return false;
    const std::int64_t now = NowSeconds();
    // Times are whole seconds: after a notice at 100, calls at 100 are passed over and the first
    // at 101 posts again. True lets the operation go on.
    if (now < m_llLastNotice + 1)
        return true;
    m_llLastNotice = now;
    CVJobArchive* pJob = m_pJobThread->GetCurrentJob();
    if (pJob == nullptr)
        return true;
    std::string name = entry != nullptr ? entry->Name() : std::string();
    PostToRunningJob(
        new CVJobMessageArchiveOnNotify(pJob->m_uiJobType, pJob->m_Archive, pJob->m_pUserData, std::move(name), flags));
    return true;
}
