/*
 * Runs a server check as a chain of two child threads on one borrowed worker session: an optional
 * search that finds the objects, then the checks themselves. During the search phase objects are
 * added to a list, and the coordinator goes on only when told that all are there or when a stop
 * comes. For each kind of check the list is filtered into a queue, from which entries are taken
 * one by one. Progress and the end go to the window as posted records. Pause, continue and stop
 * are passed on to the current child under the child lock, while a second lock guards the object
 * list.
 */
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"

#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr std::uint32_t kSearchRequest = 0xC006C6;

bool Has(std::uint32_t options, std::uint32_t bits)
{
    // All the given bits must be set, so a combined mask means that an option counts only together
    // with file integrity.
    return (options & bits) == bits;
}

} // namespace

CVThreadCheckServerCoordinator::CQueueEntry::CQueueEntry(const CUUID* uuid, std::uint16_t type)
    : m_pUUID(uuid), m_usType(type)
{
    if (uuid == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CQueueEntry: null UUID", true);
}

// Returns a reference, so an entry without a UUID answers with a static null one that outlives the
// call.
const CUUID& CVThreadCheckServerCoordinator::CQueueEntry::GetUUID() const noexcept
{
    static const CUUID s_null;
    return m_pUUID != nullptr ? *m_pUUID : s_null;
}

CVThreadCheckServerCoordinator::CVThreadCheckServerCoordinator(std::uint16_t serverId, ICheckServerDialog* dialog,
                                                               std::uint32_t options)
    : CVThread(nullptr, CVThreadBase::kNormalPriorityLevel, 0, "CheckServerCoord-" + std::to_string(serverId), false,
               false),
      m_usServerId(serverId), m_pDialog(dialog), m_bFileIntegrity(Has(options, eOptionFileIntegrity)),
      m_bFolderLinks(Has(options, eOptionFileIntegrity | eOptionFolderLinks)),
      m_bFileLinks(Has(options, eOptionFileIntegrity | eOptionFileLinks)),
      m_bReferences(Has(options, eOptionFileIntegrity | eOptionReferences)),
      m_bFolders(Has(options, eOptionFileIntegrity | eOptionFolders)), m_bTavikTables(Has(options, eOptionTavikTables)),
      m_bTryFileOpen(Has(options, eOptionFileIntegrity | eOptionTryFileOpen)),
      m_bVerifyChecksum(Has(options, eOptionFileIntegrity | eOptionVerifyChecksum)),
      m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hAllAdded(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// Asks for a stop and waits up to 300000 ms, five minutes, for the thread to end. The events are
// closed last because the thread may be waiting on them.
CVThreadCheckServerCoordinator::~CVThreadCheckServerCoordinator()
{
    // The body uses the members below: end it before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    if (m_hStopEvent != nullptr)
        CloseHandle(m_hStopEvent);
    if (m_hAllAdded != nullptr)
        CloseHandle(m_hAllAdded);
}

// Builds a coordinator that is never started, just to apply the constructor's option rules.
// Opening files and verifying checksums share one phase: file integrity, folder links and both of
// these give 1 + 1 + 1 = 3. The result is at least 1, even when no option takes effect.
int CVThreadCheckServerCoordinator::CountPhases(std::uint32_t options)
{
    const CVThreadCheckServerCoordinator probe(0, nullptr, options);
    int phases = 0;
    for (bool flag : {probe.m_bFileIntegrity, probe.m_bFolderLinks, probe.m_bFileLinks, probe.m_bReferences,
                      probe.m_bFolders, probe.m_bTavikTables})
        phases += flag ? 1 : 0;
    if (probe.m_bTryFileOpen || probe.m_bVerifyChecksum)
        ++phases;
    return phases == 0 ? 1 : phases;
}

bool CVThreadCheckServerCoordinator::CanStart()
{
    // The queue goes first because its entries point into the list that is emptied next. Objects
    // added, or the all-added event set, before this call are lost.
    m_queue.Clear();
    {
        std::lock_guard<std::mutex> lock(m_setLock);
        std::vector<SUUIDToCheck>().swap(m_setUUIDs);
        m_bUUIDsSettled = true;
    }
    if (m_hStopEvent == nullptr || m_hAllAdded == nullptr)
        return false;
    ResetEvent(m_hStopEvent);
    ResetEvent(m_hAllAdded);
    return true;
}

// Duplicates are accepted here and dropped when the list is next settled, which keeps adding cheap
// during a long search.
void CVThreadCheckServerCoordinator::AddUUIDToCheck(const CUUID& uuid, std::uint16_t type)
{
    std::lock_guard<std::mutex> lock(m_setLock);
    m_setUUIDs.push_back(SUUIDToCheck{uuid, type});
    m_bUUIDsSettled = false;
}

// The caller must hold m_setLock. Sorting is put off until someone reads the list, and the flag
// saves repeating it.
void CVThreadCheckServerCoordinator::SettleUUIDs() const
{
    if (m_bUUIDsSettled)
        return;
    // Stable, so that of an object listed twice the first type stays.
    std::stable_sort(m_setUUIDs.begin(), m_setUUIDs.end());
    // std::unique drops only neighbours, so it relies on the sort: A with type 5, B with 48 and A
    // with 7 become A with 5 and B with 48.
    m_setUUIDs.erase(std::unique(m_setUUIDs.begin(), m_setUUIDs.end(),
                                 [](const SUUIDToCheck& a, const SUUIDToCheck& b) { return a.uuid == b.uuid; }),
                     m_setUUIDs.end());
    m_bUUIDsSettled = true;
}

void CVThreadCheckServerCoordinator::SetAllUUIDsAdded()
{
    if (m_hAllAdded != nullptr)
        SetEvent(m_hAllAdded);
}

std::size_t CVThreadCheckServerCoordinator::GetSetCount() const
{
    std::lock_guard<std::mutex> lock(m_setLock);
    SettleUUIDs();
    return m_setUUIDs.size();
}

// Appends the objects that a kind of check applies to; kinds outside the range and the Tavik kind
// add nothing. Three kinds take only types 1 and 2, the others only the remaining types. For
// eKindFileLink, objects of types 1, 48 and 50 leave just the one of type 50.
void CVThreadCheckServerCoordinator::PrepareUUIDsToCheck(int kind)
{
    if (kind < eKindFolderLink || kind > eKindChecksumMismatch || kind == eKindTavik)
        return;
    const bool containers = kind == eKindFolderChild || kind == eKindFolderFile || kind == eKindFolderLinkMissing;
    std::lock_guard<std::mutex> lock(m_setLock);
    SettleUUIDs();
    for (const SUUIDToCheck& entry : m_setUUIDs) {
        const std::uint16_t type = entry.usType;
        if (type == 0)
            continue;
        const bool container = type == 1 || type == 2;
        if (container != containers)
            continue;
        if (kind == eKindFileLink && type == 48)
            continue;
        if (kind == eKindReference &&
            (type == 47 || type == 49 || type == 148 || type == 167 || type == 195 || type == 212 || type == 256))
            continue;
        // The entry holds a pointer into m_setUUIDs, not a copy. The list must not grow or be
        // sorted again until the queue is drained, as either can move the elements.
        m_queue.Write(CQueueEntry(&entry.uuid, type));
    }
}

void CVThreadCheckServerCoordinator::GetNextUUIDToCheck(CUUID& uuid, std::uint16_t& type)
{
    // A null UUID with type 0 marks the end. It can't be mistaken for an object, since entries of
    // type 0 are never queued.
    if (m_queue.Count() == 0) {
        uuid = CUUID();
        type = 0;
        return;
    }
    const CQueueEntry entry = m_queue.Read();
    uuid = entry.GetUUID();
    type = entry.GetType();
}

bool CVThreadCheckServerCoordinator::PostEvent(WPARAM kind, std::uint64_t value)
{
    if (m_hWnd == nullptr)
        return false;
    auto event = std::make_unique<SCheckServerEvent>();
    event->ullValue = value;
    // Ownership passes only when posting succeeds; otherwise the unique_ptr deletes the record.
    // After success the window may already have deleted it, so it must not be touched again.
    if (PostMessageW(m_hWnd, m_stcuiEventMessage, kind, reinterpret_cast<LPARAM>(event.get())) == FALSE)
        return false;
    static_cast<void>(event.release()); // the window owns it now
    return true;
}

// Callers hold m_childLock, so that the child can't be deleted while they use it.
CVThreadBase* CVThreadCheckServerCoordinator::GetRunningChild() const
{
    if (m_pChecksThread != nullptr)
        return m_pChecksThread;
    return m_pSearchThread;
}

CVThreadDBSearchEx* CVThreadCheckServerCoordinator::CreateSearchThread(CKezDbServerBase& session)
{
    CVDBSearchEx::FILTER filter;
    if (m_bFolders)
        filter.searchText = "$freetext$TreeViewOnly$*";
    return new (std::nothrow) CVThreadDBSearchEx(nullptr, m_hWnd, m_usServerId, nullptr, -1, kSearchRequest, false,
                                                 false, false, filter, CUUID(), true, nullptr, &session, false);
}

CVThreadServerChecks* CVThreadCheckServerCoordinator::CreateChecksThread(CKezDbServerBase& session)
{
    return new (std::nothrow) CVThreadServerChecks(this, &session);
}

// Takes over the child, which must already be stored in its member so that the hooks can reach it.
// Starts it, waits for its end and deletes it; a child that fails to start is deleted at once.
void CVThreadCheckServerCoordinator::RunChild(CVThreadBase* child)
{
    int result = 0;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_childLock);
        started = child->Start(&result);
        // A pause of the coordinator reaches a child that starts meanwhile too.
        if (started && GetPauseCode() != 0)
            child->Pause(nullptr, 1);
    }
    // A stop requested before the child was known to the stop hook.
    if (started && IsStopRequested(nullptr))
        child->Stop(nullptr, 1);
    // Waits without m_childLock, which the pause and stop hooks need to reach the running child.
    if (started)
        WaitForSingleObject(child->GetThreadHandle(), INFINITE);
    // The member is cleared and the child deleted under one lock, so no hook finds a pointer to a
    // deleted thread.
    std::lock_guard<std::mutex> lock(m_childLock);
    if (child == m_pSearchThread)
        m_pSearchThread = nullptr;
    if (child == m_pChecksThread)
        m_pChecksThread = nullptr;
    delete child;
}

DWORD CVThreadCheckServerCoordinator::DoProcessing()
{
    // Lives until the function returns. Both children work on this session, and RunChild waits for
    // each of them, so neither outlasts it.
    CVAcquireWorkerSession borrowed(L"CVThreadCheckServerCoordinator::DoProcessing: DBSearchEx", m_usServerId, nullptr,
                                    L"Sorry,\nchecking cannot be done!\n\nReason:\nThe Kez QZ server is not available "
                                    L"anymore!",
                                    L"Sorry,\nchecking cannot be done right now!\n\nReason:\nNo worker session could "
                                    L"be acquired.\nPlease wait until another job is done and then try again.");
    CKezDbServerBase* session = borrowed.GetSession();
    if (session == nullptr) {
        PostEvent(eEventNoSession, IsStopRequested(nullptr) ? 1 : 0);
        return kResultNoSession;
    }

    if (m_bFileIntegrity) {
        CVThreadDBSearchEx* search = CreateSearchThread(*session);
        if (search == nullptr) {
            PostEvent(eEventRunOver, IsStopRequested(nullptr) ? 1 : 0);
            return kResultNoSearch;
        }
        {
            std::lock_guard<std::mutex> lock(m_childLock);
            m_pSearchThread = search;
        }
        RunChild(search);
        // The search posts its rows; the window hands over the last of them before it takes
        // the search's end, and tells so.
        if (!IsStopRequested(nullptr)) {
            // Either event ends the wait. Without the stop event, a window that never reports the
            // last rows would block the thread for good.
            const HANDLE objects[2] = {m_hStopEvent, m_hAllAdded};
            WaitForMultipleObjects(2, objects, FALSE, INFINITE);
        }
        // Asks the stop flag rather than the wait's result, which also covers a stop during the
        // search, when the wait is skipped.
        if (IsStopRequested(nullptr)) {
            PostEvent(eEventRunOver, 1);
            return kResultDone;
        }
    } else if (m_hWnd != nullptr) {
        // No search runs, so its done message is posted from here, with a zero lParam that the
        // receiver has to accept.
        PostMessageW(m_hWnd, SDBSearchExMessages::m_stcuiDone, 0, 0);
    }

    PostEvent(eEventSearchOver, static_cast<std::uint64_t>(CountPhases(MakeOptions())));

    CVThreadServerChecks* checks = CreateChecksThread(*session);
    if (checks == nullptr) {
        PostEvent(eEventRunOver, IsStopRequested(nullptr) ? 1 : 0);
        return kResultNoChecks;
    }
    {
        std::lock_guard<std::mutex> lock(m_childLock);
        m_pChecksThread = checks;
    }
    RunChild(checks);
    // Posted after RunChild has deleted the checks thread, so the end comes after whatever that
    // thread posted to the same window.
    PostEvent(eEventRunOver, IsStopRequested(nullptr) ? 1 : 0);
    return kResultDone;
}

// Turns the flags back into option bits. A bit that needed file integrity but came without it is
// already gone: folder links alone give 0 here, and CountPhases then answers 1.
std::uint32_t CVThreadCheckServerCoordinator::MakeOptions() const
{
    std::uint32_t options = 0;
    if (m_bFileIntegrity)
        options |= eOptionFileIntegrity;
    if (m_bFolderLinks)
        options |= eOptionFolderLinks;
    if (m_bFileLinks)
        options |= eOptionFileLinks;
    if (m_bReferences)
        options |= eOptionReferences;
    if (m_bFolders)
        options |= eOptionFolders;
    if (m_bTavikTables)
        options |= eOptionTavikTables;
    if (m_bTryFileOpen)
        options |= eOptionTryFileOpen;
    if (m_bVerifyChecksum)
        options |= eOptionVerifyChecksum;
    return options;
}

void CVThreadCheckServerCoordinator::OnPaused(BYTE)
{
    std::lock_guard<std::mutex> lock(m_childLock);
    CVThreadBase* child = GetRunningChild();
    // RunChild may have paused the child already; the test keeps it from being paused twice.
    if (child != nullptr && child->GetPauseCode() == 0)
        child->Pause(nullptr, 1);
}

void CVThreadCheckServerCoordinator::OnContinued()
{
    std::lock_guard<std::mutex> lock(m_childLock);
    CVThreadBase* child = GetRunningChild();
    if (child != nullptr && child->GetPauseCode() != 0)
        child->Continue(nullptr);
}

void CVThreadCheckServerCoordinator::OnStopRequested()
{
    // Set before the lock is taken, so a coordinator waiting for the last objects wakes even while
    // the lock is held elsewhere.
    if (m_hStopEvent != nullptr)
        SetEvent(m_hStopEvent);
    std::lock_guard<std::mutex> lock(m_childLock);
    if (CVThreadBase* child = GetRunningChild())
        child->Stop(nullptr, 1);
}
