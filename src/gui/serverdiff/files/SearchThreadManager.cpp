/*
 * Prepares one side's retrieve run and holds what its threads read until they have ended. Prepare
 * drops the state of the previous run, then sets up either an archive path with its event or a
 * search on the server session. The destructor signals stop, waits for the threads and only then
 * releases the search and the event.
 */
#include "gui/serverdiff/files/SearchThreadManager.h"

#include "base/archives/KezArchives.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"

CSearchThreadManager::CSearchThreadManager() = default;

CSearchThreadManager::~CSearchThreadManager()
{
    // The threads read the search and the event: they end before either goes.
    ::SetEvent(GetStopEvent());
    // The synchronous wait, here on this thread: the asynchronous one would return at once.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the base's wait is the one meant
    RendezVous::CSyncRendezVous::WaitForAllThreads(INFINITE);
    m_pSearch.reset();
    CloseContentComplete();
}

void CSearchThreadManager::CloseContentComplete()
{
    // Both values mean that there is no event: INVALID_HANDLE_VALUE is the resting state, null is
    // what CreateEventW returns on failure.
    if (m_hContentComplete != INVALID_HANDLE_VALUE && m_hContentComplete != nullptr)
        ::CloseHandle(m_hContentComplete);
    m_hContentComplete = INVALID_HANDLE_VALUE;
}

bool CSearchThreadManager::Prepare(CServerDiffTypeBaseFrame* frame, std::uint16_t handle, CKezDbServerBase* session,
                                   std::uint32_t request, bool withKeywordCount, bool withKeywords, bool isLeft)
{
    if (kez::serverdiff::IsServerSide(handle) && session == nullptr)
        return false;
    if (!InitSide(frame, handle, session, isLeft))
        return false;
    // Threads of an earlier run must be done with the search and the event before this point.
    m_pSearch.reset();
    CloseContentComplete();
    m_nFound = 0;
    m_nKnownTotal = 0;
    m_nMatched = 0;
    m_bEnumStopped = false;

    m_bIsArchive = !kez::serverdiff::IsServerSide(handle);
    if (m_bIsArchive) {
        CKezArchives* archives = CKezArchives::GetInstance();
        const std::optional<SOpenArchiveEntry> archive =
            archives != nullptr ? archives->FindArchive(handle) : std::nullopt;
        if (!archive)
            return false;
        m_archivePath = archive->m_Archive;
        // Manual reset: once set, the event stays signalled for every thread that waits on it.
        m_hContentComplete = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    m_request.request = request;
    m_request.withKeywordCount = withKeywordCount;
    m_request.withKeywords = withKeywords;
    // An archive side has no search, so GetSearch reports an error and returns null for it.
    if (m_bIsArchive)
        return true;
    m_pSearch = std::make_unique<CVDBSearchEx>(static_cast<const CKezDbI*>(session));
    return m_pSearch != nullptr;
}

CVDBSearchEx* CSearchThreadManager::GetSearch() const
{
    if (!m_pSearch)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    return m_pSearch.get();
}

bool CSearchThreadManager::IsStopRequested() const
{
    // The zero timeout makes this a poll that does not block.
    return ::WaitForSingleObject(GetStopEvent(), 0) == WAIT_OBJECT_0;
}
