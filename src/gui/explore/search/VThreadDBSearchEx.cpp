/*
 * Runs a search on one database server in a worker thread and passes the results to a window as
 * posted messages. DoProcessing obtains a session, RunSearch starts and polls the search, and
 * OnFoundObject receives the records, which become list rows collected in m_pPendingRows until a
 * batch is full. Rows and progress objects are allocated here; a successful post gives them to the
 * window, otherwise they are deleted here. The manager maps each server to its search thread and
 * to a session holder, and detaches the window before it stops the threads.
 */
#include "gui/explore/search/VThreadDBSearchEx.h"

#include "base/abstractdata/ADNameReferenceList.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/SeamSlot.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/tree/ObjectTypeImages.h"

#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace kez::search {

namespace {

class CSessionFeatures : public ISearchServerFeatures
{
public:
    bool Supports(const CKezDbI& session, CVDBConstants::EFeature feature) override
    {
        return session.Supports(feature);
    }
};

TSeamSlot<ISearchServerFeatures, CSessionFeatures> g_features;

// Searches on different servers run in threads of their own and may report a failed start at the
// same time.
std::mutex g_startErrorsMutex;
// The text of the latest failed start for each server id; a newer failure replaces the older text.
std::map<std::uint16_t, std::string> g_startErrors;

} // namespace

ISearchServerFeatures* SetSearchServerFeatures(ISearchServerFeatures* features)
{
    return g_features.Set(features);
}

ISearchServerFeatures& GetSearchServerFeatures()
{
    return g_features.Get();
}

void KeepSearchStartError(std::uint16_t serverId, const std::string& text)
{
    std::lock_guard lock(g_startErrorsMutex);
    g_startErrors[serverId] = text;
}

std::string TakeSearchStartError(std::uint16_t serverId)
{
    std::lock_guard lock(g_startErrorsMutex);
    const auto found = g_startErrors.find(serverId);
    // Nothing is kept for this server. Since taking a text removes it, a second call also ends
    // here unless another start has failed in between.
    if (found == g_startErrors.end())
        return {};
    // The text is moved out first, because erase destroys the map's string.
    std::string text = std::move(found->second);
    g_startErrors.erase(found);
    return text;
}

} // namespace kez::search

namespace {

// The highest type number that DoProcessing turns into 0 when it searches type by type.
constexpr std::uint16_t kLastPseudoType = 7;
// Keeps the low 28 bits, so an error of -1 becomes 0x0FFFFFFF and the top four bits are clear in
// the value given to MakeSearchFinishedCode.
constexpr std::uint32_t kErrorBits = 0x0FFFFFFFu;

bool Asked(std::uint32_t request, std::uint32_t bit)
{
    return (request & bit) != 0;
}

std::uint32_t LibraryError(const CVDBSearchEx& search)
{
    return static_cast<std::uint32_t>(search.GetLastError()) & kErrorBits;
}

} // namespace

// ---- CVThreadDBSearchEx ----

CVThreadDBSearchEx::CVThreadDBSearchEx(CVThreadManager* manager, HWND target, std::uint16_t serverId,
                                       const std::wstring* serverDisplayName, std::int32_t rowColour,
                                       std::uint32_t requestFlags, bool keywordCountWanted, bool keywordNamesWanted,
                                       bool parentFolderWanted, const CVDBSearchEx::FILTER& filter,
                                       const CUUID& startFolder, bool recursive, IVExecuteSessionThread* sessionHolder,
                                       const CKezDbI* givenSession, bool reportProgress)
    : CVThread(manager, CVThreadBase::kNormalPriorityLevel, 0, "DBSearchEx-" + std::to_string(serverId), false, false),
      m_pSessionHolder(sessionHolder), m_pGivenSession(givenSession), m_hTarget(target), m_iRowColour(rowColour),
      m_uiRequestFlags(requestFlags), m_bKeywordCountWanted(keywordCountWanted),
      m_bKeywordNamesWanted(keywordNamesWanted), m_bParentFolderWanted(parentFolderWanted), m_filter(filter),
      m_uuidStartFolder(startFolder), m_bRecursive(recursive), m_bReportProgress(reportProgress)
{
    KEZ_FUNCTION_TRACE(L"CVThreadDBSearchEx::CVThreadDBSearchEx");
    m_data.usServerId = serverId;
    // Only the pointer is kept, and MakeRow passes it on to the rows, so the string must stay
    // valid while rows are made.
    m_data.pServerDisplayName = serverDisplayName;
    // A server that cannot exclude types itself has them dropped here.
    if (m_filter.excludedTypes.empty())
        return;
    const CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    // For an unknown server or one that excludes types itself the set stays empty, and
    // AddFoundObject drops nothing.
    if (server == nullptr ||
        kez::search::GetSearchServerFeatures().Supports(*server, CVDBConstants::eFeatureServerTypeExclusion))
        return;
    // Type 0 is left out: the excluded types {0, 5} put just 5 into the set.
    for (std::uint16_t type : m_filter.excludedTypes)
        if (type != 0)
            m_setExcludedTypes.insert(type);
}

CVThreadDBSearchEx::~CVThreadDBSearchEx()
{
    // The body uses this object's members: it ends before they go.
    if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
        Sleep(0);
        if (!IsStopRequested(nullptr))
            Stop(nullptr, 1);
        // Waits up to 300000 ms, that is five minutes, for the body to return.
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    // Rows still pending were never posted, so they still belong to this object.
    if (m_pPendingRows != nullptr) {
        m_pPendingRows->DeleteRows();
        delete m_pPendingRows;
    }
}

void CVThreadDBSearchEx::SetTargetWindow(HWND target)
{
    // The target can be changed from another thread while the search is posting, as
    // DetachWindowAndStopAll does; the lock covers both sides.
    CVLightLockGuard guard(m_targetLock);
    m_hTarget = target;
}

HWND CVThreadDBSearchEx::GetTargetWindow()
{
    CVLightLockGuard guard(m_targetLock);
    return m_hTarget;
}

// The server id travels as wParam, so a window with searches on several servers can tell their
// messages apart. False means that there is no target or that posting failed; the caller then
// still owns what lParam points to and must free it.
bool CVThreadDBSearchEx::Post(UINT message, LPARAM lParam)
{
    const HWND target = GetTargetWindow();
    return target != nullptr && PostMessageW(target, message, m_data.usServerId, lParam) != FALSE;
}

void CVThreadDBSearchEx::PostProgressInfo(UINT message, std::int32_t value)
{
    auto* info = new (std::nothrow) CVMessageDBSearchExProgressInfo(value);
    // Running out of memory ends the search instead of letting it go on without its messages.
    if (info == nullptr) {
        RequestStop();
        return;
    }
    // After a successful post the receiver owns info, so it must not be touched here any more.
    if (!Post(message, reinterpret_cast<LPARAM>(info)))
        delete info;
}

void CVThreadDBSearchEx::PostFinished(std::uint32_t code)
{
    // The code is a plain number inside lParam, so a failed post leaves nothing to free.
    Post(SDBSearchExMessages::m_stcuiFinished, static_cast<LPARAM>(code));
}

void CVThreadDBSearchEx::PostPendingRows(bool stopped)
{
    CVMessageDBSearchExRowFiles* rows = m_pPendingRows;
    // The member is cleared before posting: from then on the window may delete the rows at any
    // moment, and the next record has to start a new batch.
    m_pPendingRows = nullptr;
    if (rows == nullptr)
        return;
    if (!stopped && Post(SDBSearchExMessages::m_stcuiAddRowFiles, reinterpret_cast<LPARAM>(rows)))
        return;
    // Reached after a stop or a failed post, when the rows are still owned here.
    rows->DeleteRows();
    delete rows;
}

void CVThreadDBSearchEx::HonourPause()
{
    PausePoint();
}

DWORD CVThreadDBSearchEx::DoProcessing()
{
    // Declared outside the branch below because session points to what it holds until the function
    // returns.
    CVAcquireExecuteSession borrowed;
    // A session given to the constructor is used as it is, and none is borrowed.
    const CKezDbI* session = m_pGivenSession;
    if (session == nullptr) {
        if (!borrowed.Acquire(L"CVThreadDBSearchEx::DoProcessing: DBSearchEx", m_data.usServerId, m_pSessionHolder,
                              std::wstring(), std::wstring(), false, nullptr)) {
            PostFinished(MakeSearchFinishedCode(eSearchFinishedNoSession, 0));
            return kExitNoSession;
        }
        session = borrowed.GetSession();
        if (session == nullptr) {
            PostFinished(MakeSearchFinishedCode(eSearchFinishedNoSessionGiven, 0));
            return kExitNoSessionGiven;
        }
    }

    // Counts the found objects across all searches of this run; RunSearch adds to it by reference.
    std::int32_t running = 0;
    const std::vector<std::uint16_t>& included = m_filter.includedTypes;
    // A server that cannot search several types at once gets one search per type. With no type or
    // a single one there is nothing to split.
    if (included.size() >= 2 &&
        !kez::search::GetSearchServerFeatures().Supports(*session, CVDBConstants::eFeatureMultiTypeSearch)) {
        for (std::uint16_t type : included) {
            CVDBSearchEx::FILTER single = m_filter;
            // Types 0 to 7 are all asked for as 0: {3, 12} leads to one search with type 0 and one
            // with type 12.
            single.includedTypes = {type <= kLastPseudoType ? std::uint16_t(0) : type};
            // Each type gets a search object of its own, but the rows go into the same
            // m_pPendingRows, so one batch can hold rows of two searches.
            CVDBSearchEx search(*session);
            search.SetFilter(single);
            if (RunSearch(search, running) == kSearchStopped || IsStopSet())
                break;
        }
    } else {
        CVDBSearchEx search(*session);
        search.SetFilter(m_filter);
        RunSearch(search, running);
    }

    if (!IsStopSet())
        PostProgressInfo(SDBSearchExMessages::m_stcuiDone, running);
    // Read again after the progress message, which may itself have requested a stop for lack of
    // memory. The value is kept so that the rows, the finished code and the exit code agree.
    const bool stopped = IsStopSet();
    if (!stopped)
        Sleep(0);
    // Sends what is left below a full batch. It goes before the finished message because posted
    // messages arrive in order, so the window has the last rows when it learns of the end.
    PostPendingRows(stopped);
    PostFinished(MakeSearchFinishedCode(stopped ? eSearchFinishedStopped : eSearchFinishedNormally, 0));
    return stopped ? kExitStopped : kExitNormal;
}

DWORD CVThreadDBSearchEx::RunSearch(CVDBSearchEx& search, std::int32_t& running)
{
    bool started = false;
    for (int attempt = 1; attempt <= kMaxStartAttempts && !IsStopSet(); ++attempt) {
        started = m_uuidStartFolder.IsNull() ? search.Start() : search.Start(m_uuidStartFolder, m_bRecursive);
        // Another attempt is made only when the start failed without an error code; a reported
        // error ends the attempts at once.
        if (started || search.GetLastError() != 0 || IsStopSet())
            break;
        if (attempt < kMaxStartAttempts)
            Sleep(kStartRetryMs);
    }
    if (IsStopSet()) {
        search.Cancel();
        PostFinished(MakeSearchFinishedCode(eSearchFinishedStopped, LibraryError(search)));
        return kExitStopped;
    }
    if (!started) {
        // The finished code has room for a number only, so the text is put aside for
        // TakeSearchStartError. This comes before the post, since the window may handle the
        // message immediately.
        kez::search::KeepSearchStartError(m_data.usServerId, search.ErrorToString());
        PostFinished(MakeSearchFinishedCode(eSearchFinishedStartFailed, LibraryError(search)));
        return eSearchFinishedStartFailed;
    }

    // The records carry what the rows always show besides what the caller asked for.
    std::uint32_t request = m_uiRequestFlags | eRequestName | eRequestType | eRequestFolderLinks;
    // The count and the names are both worked out from the record's keyword ids, so either wish
    // needs the keywords.
    if (m_bKeywordCountWanted || m_bKeywordNamesWanted)
        request |= eRequestKeywords;
    // Reset for each search, or a hand-over that ended in one search of DoProcessing's loop would
    // hold back the rows of the next.
    m_bHandOverEnded = false;

    int lastProgress = 0;
    // The search's end is seen within a short poll; its progress is posted at most once a
    // kPollMs, so the window is not flooded.
    DWORD sincePosted = 0;
    while (!search.IsDone()) {
        HonourPause();
        if (IsStopSet()) {
            search.Cancel();
            return kSearchStopped;
        }
        Sleep(kDonePollMs);
        sincePosted += kDonePollMs;
        int progress = 0;
        const int found = search.Status(&progress);
        // A negative status becomes a stop request, and the next turn of the loop cancels the
        // search on the same path as a stop from outside.
        if (found < 0) {
            RequestStop();
            continue;
        }
        // Each status counts what was found since the one before: 5, 0 and 7 add up to 12.
        running += found;
        // Without progress reports, rows posted while the server still searches reach the
        // window as the same messages in the same order as rows posted after its end; they
        // are made meanwhile.
        if (!m_bReportProgress) {
            // Once a hand-over has ended, no further rows are asked for, but the polling goes on
            // until the search is done or stopped.
            if (found > 0 && !m_bHandOverEnded)
                search.EnumResult(&CVThreadDBSearchEx::OnFoundObject, this, request);
            continue;
        }
        // Both conditions must hold. lastProgress moves only when a value is posted, so an advance
        // that comes too early is still reported by a later poll: after 40, a 45 held back by the
        // time limit can go out next time.
        if (progress > lastProgress && sincePosted >= kPollMs) {
            lastProgress = progress;
            sincePosted = 0;
            PostProgressInfo(SDBSearchExMessages::m_stcuiProgress, progress);
        }
    }
    if (IsStopSet())
        return static_cast<DWORD>(lastProgress);
    // What the search found after the last poll.
    const int rest = search.Status(nullptr);
    if (rest > 0)
        running += rest;
    Sleep(0);
    if (m_bHandOverEnded || !search.IsResultAvailable())
        return static_cast<DWORD>(lastProgress);
    // With progress reports this is the first hand-over of the search; without them it follows
    // those made during the loop.
    search.EnumResult(&CVThreadDBSearchEx::OnFoundObject, this, request);
    return static_cast<DWORD>(lastProgress);
}

bool CVThreadDBSearchEx::OnFoundObject(const char*, const VDBFD* record, void* userData)
{
    // userData is the thread object that RunSearch passed to EnumResult as this.
    auto* thread = static_cast<CVThreadDBSearchEx*>(userData);
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVThreadDBSearchEx::OnFoundObject: no thread", true);
        return false;
    }
    // The pause comes before the stop test, so a stop requested during the pause is noticed before
    // another row is made.
    thread->HonourPause();
    if (thread->IsStopSet())
        return thread->EndHandOver();
    // Other threads get their turn now and then, not at each of a million records.
    if (++thread->m_nFoundSinceYield % kRecordsPerYield == 0)
        Sleep(0);
    if (record == nullptr || !thread->AddFoundObject(*record))
        return thread->EndHandOver();
    return true;
}

bool CVThreadDBSearchEx::AddFoundObject(const VDBFD& record)
{
    // An excluded record counts as handled, and true keeps the hand-over going. The totals come
    // from Status and are not lowered for it.
    if (m_setExcludedTypes.count(record.type) != 0)
        return true;
    CRowFilesForVListCtrlIIS* row = MakeRow(record);
    if (row == nullptr)
        return false;
    if (m_pPendingRows == nullptr) {
        m_pPendingRows = new (std::nothrow) CVMessageDBSearchExRowFiles;
        if (m_pPendingRows == nullptr) {
            // The row is in no batch yet, so nobody else would free it.
            delete row;
            RequestStop();
            return false;
        }
    }
    m_pPendingRows->m_vecRows.push_back(row);
    // A full batch leaves at once, and the next record allocates a new one. False is passed
    // because OnFoundObject has just tested for a stop.
    if (m_pPendingRows->m_vecRows.size() >= CVMessageDBSearchExRowFiles::kBatchSize)
        PostPendingRows(false);
    return true;
}

CRowFilesForVListCtrlIIS* CVThreadDBSearchEx::MakeRow(const VDBFD& record) const
{
    const std::uint16_t type = record.type;
    auto* row = new (std::nothrow) CRowFilesForVListCtrlIIS(
        m_data.usServerId, record.uuid, kez::utils::NarrowToWide(record.name), type, record.size, false);
    if (row == nullptr)
        return nullptr;
    if (m_data.pServerDisplayName != nullptr)
        row->SetPathReference(m_data.pServerDisplayName);
    // A colour of -1 means that the row gets no text colour of its own.
    if (m_iRowColour != -1)
        row->SetColor(CVListCtrlColor(static_cast<unsigned long>(m_iRowColour), true), 0,
                      CVListCtrlColorInfo::kTextColor);

    // Folders and projects have no value in several columns. They get an empty cell there, so a
    // requested column exists in their rows too.
    const bool container = type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
    // These are the caller's flags, not the wider request built in RunSearch, so a field fetched
    // additionally does not by itself become a column.
    const std::uint32_t request = m_uiRequestFlags;
    const auto user = [](std::uint32_t id) { return static_cast<unsigned short>(id); };
    if (Asked(request, eRequestDateModified)) {
        if (container)
            row->AddDateModified();
        else
            row->AddDateModified(CTimeVQZA(record.dateModified));
    }
    if (Asked(request, eRequestModifiedBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColModifiedBy);
        else
            row->AddModifiedBy(user(record.modifiedBy), true);
    }
    if (Asked(request, eRequestDateCreated))
        row->AddDateCreated(CTimeVQZA(record.dateCreated));
    if (Asked(request, eRequestDateExpiration))
        row->AddExpirationDate(CTimeVQZA(record.dateExpiration));
    if (Asked(request, eRequestOwner))
        row->AddOwnedBy(user(record.owner), true);
    if (Asked(request, eRequestCheckedOutBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColCheckedOutBy);
        else
            row->SetOrAddCheckedOutBy(user(record.checkedOutBy), true);
    }
    if (Asked(request, eRequestLockedBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
        else
            row->SetOrAddLockedBy(user(record.lockedBy), true);
    }
    if (Asked(request, eRequestAccessRights))
        row->AddAccessRights(record.accessRights);
    // One list of ids serves both the count and the names, so the two columns agree; for a
    // container no ids are read.
    const std::vector<std::uint16_t> keywordIds = container ? std::vector<std::uint16_t>() : record.GetKeywordIds();
    if (m_bKeywordCountWanted) {
        if (container)
            row->AddKeywordCount();
        else
            row->AddKeywordCount(static_cast<unsigned int>(keywordIds.size()));
    }
    if (m_bKeywordNamesWanted) {
        if (container)
            row->AddNullColumn<CNameReferenceList>(CRowFiles::eColKeywords);
        else
            row->SetOrAddKeywords(keywordIds);
    }
    // Added without testing a flag, because RunSearch requests the folder links for all searches.
    if (container)
        row->AddFolderLinks();
    else
        row->AddFolderLinks(record.folderLinks);
    if (Asked(request, eRequestFileLinks)) {
        if (container)
            row->AddFileLinks();
        else
            row->AddFileLinks(record.fileLinks);
    }
    if (Asked(request, eRequestReferences)) {
        if (container)
            row->AddReferences();
        else
            row->AddReferences(record.references);
    }
    if (Asked(request, eRequestChecksum)) {
        if (container)
            row->AddChecksum();
        else
            row->AddChecksum(record.checksum);
    }
    if (Asked(request, eRequestOriginalChecksum)) {
        if (container)
            row->AddOriginalFileChecksum();
        else
            row->AddOriginalFileChecksum(record.GetOriginalFileCheckSum());
    }

    if (container) {
        // Size and expiration count only if the caller asked for them: a folder whose size was not
        // requested gets the same image as one of size 0.
        const bool notEmpty = Asked(request, eRequestSize) && record.size != 0;
        const bool expiring = Asked(request, eRequestDateExpiration) && record.dateExpiration > 0;
        row->SetImage(kez::explore::GetLargeImageOfContainer(type, notEmpty, expiring));
        row->SetImageSmall(kez::explore::GetSmallImageOfObject(type, notEmpty, false, false, expiring));
    } else {
        // A lock or a check-out is enough: lockedBy 7 with checkedOutBy 0 counts as held.
        const bool held = record.lockedBy != 0 || record.checkedOutBy != 0;
        row->SetImageSmall(
            kez::explore::GetSmallImageOfObject(type, false, record.folderLinks > 1, held, record.dateExpiration != 0));
    }

    // A file with two or more folder links has no single parent, so it is not looked up. For the
    // others this is one more query per row. The folder is set only if exactly one comes back;
    // otherwise the row stays without it.
    if (m_bParentFolderWanted && (container || record.folderLinks < 2)) {
        std::vector<CRowFiles> folders;
        CRowFiles::SFolderLinksOptions options;
        options.parentOnly = container;
        if (CRowFiles::GetFolderLinks(m_data.usServerId, record.uuid, folders, options) == 1)
            row->AddFolderUUID(folders.front().GetUUID());
    }
    // The row belongs to the caller, which puts it into a batch or deletes it.
    return row;
}

// ---- CVThreadDBSearchIntegratedSearch ----

CVThreadDBSearchIntegratedSearch::CVThreadDBSearchIntegratedSearch(
    CVThreadManager* manager, HWND target, std::uint16_t serverId, const std::wstring* serverDisplayName,
    std::int32_t rowColour, std::uint32_t requestFlags, bool keywordCountWanted, bool keywordNamesWanted,
    bool parentFolderWanted, const CVDBSearchEx::FILTER& filter, const CUUID& startFolder, bool recursive,
    IVExecuteSessionThread* sessionHolder, const CKezDbI* givenSession, bool reportProgress)
    : CVThreadDBSearchEx(manager, target, serverId, serverDisplayName, rowColour, requestFlags, keywordCountWanted,
                         keywordNamesWanted, parentFolderWanted, filter, startFolder, recursive, sessionHolder,
                         givenSession, reportProgress)
{
    // The session holder is chosen in three steps: the one passed in, else the manager's holder
    // for this server, else the thread itself. After the constructor the pointer is therefore not
    // null.
    if (m_pSessionHolder == nullptr)
        if (auto* searches = dynamic_cast<CVThreadManagerServerSearches*>(manager))
            m_pSessionHolder = searches->GetSessionHolder(serverId);
    if (m_pSessionHolder == nullptr)
        m_pSessionHolder = this;
}

void CVThreadDBSearchIntegratedSearch::WaitForThreadEnd()
{
    // A thread that waited for itself would never return, so a call from the search thread goes
    // straight through, as does one without a thread handle.
    if (HANDLE thread = GetThreadHandle(); thread != nullptr && GetThreadIdValue() != GetCurrentThreadId())
        WaitForSingleObject(thread, INFINITE);
}

// ---- CVThreadManagerServerSearches ----

CVThreadManagerServerSearches::~CVThreadManagerServerSearches()
{
    // Threads that outlive the stop time-out are let go and no longer call the manager.
    DeleteAllThreads();
    // Taking the mutex waits for whoever is holding it, so the pointer is not cleared while it is
    // in use under that lock.
    std::unique_lock lock(GetLink()->mutex);
    GetLink()->manager = nullptr;
}

void CVThreadManagerServerSearches::OnThreadStarted(CVThreadBase* pThread)
{
    auto* thread = dynamic_cast<CVThreadDBSearchEx*>(pThread);
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"CVThreadManagerServerSearches::OnThreadStarted: no search thread", true);
        return;
    }
    CVLightLockGuard guard(m_mapLock);
    // The entry names the thread started last for the server; StopSearchOnServer and the session
    // holder find the search through it.
    m_mapServerThreads[thread->GetServerId()] = thread->GetThreadIdValue();
}

void CVThreadManagerServerSearches::OnThreadFinished(CVThreadBase* pThread)
{
    auto* thread = dynamic_cast<CVThreadDBSearchEx*>(pThread);
    if (thread == nullptr)
        return;
    CVLightLockGuard guard(m_mapLock);
    m_mapServerThreads.erase(thread->GetServerId());
}

bool CVThreadManagerServerSearches::GetThreadIdForServer(std::uint16_t serverId, DWORD* threadId)
{
    CVLightLockGuard guard(m_mapLock);
    const auto found = m_mapServerThreads.find(serverId);
    if (found == m_mapServerThreads.end())
        return false;
    // threadId may be null when the caller only wants to know whether a search is running. When
    // the answer is false, it is left unchanged.
    if (threadId != nullptr)
        *threadId = found->second;
    return true;
}

bool CVThreadManagerServerSearches::StopSearchOnServer(std::uint16_t serverId, bool wait)
{
    DWORD threadId = 0;
    // No search on the server counts as stopped, so the answer is true.
    if (!GetThreadIdForServer(serverId, &threadId))
        return true;
    // The map's lock is already released here. OnThreadFinished takes the same lock, so waiting
    // with it held could block the thread that is ending.
    return StopThread(threadId, nullptr, 1, wait);
}

IVExecuteSessionThread* CVThreadManagerServerSearches::GetSessionHolder(std::uint16_t serverId)
{
    CVLightLockGuard guard(m_mapLock);
    // The holder is made at the first request and reused for later searches on the server. The map
    // owns it through a unique_ptr, so the address stays the same when further servers are added.
    std::unique_ptr<CServerSessionHolder>& holder = m_mapHolders[serverId];
    if (!holder)
        holder = std::make_unique<CServerSessionHolder>(*this, serverId);
    return holder.get();
}

void CVThreadManagerServerSearches::CServerSessionHolder::WaitForThreadEnd()
{
    // The search gives its session back before it leaves the map.
    DWORD threadId = 0;
    // Without an entry there is no search to wait for. The second test keeps a search thread from
    // waiting for itself.
    if (m_manager.GetThreadIdForServer(m_usServerId, &threadId) && threadId != GetCurrentThreadId())
        m_manager.WaitForThread(threadId);
}

void CVThreadManagerServerSearches::DetachWindowAndStopAll()
{
    {
        // The windows are detached before the stop: Post then finds no target and returns false,
        // so the threads free their rows and progress objects themselves. The inner block releases
        // the lock before StopAllThreads, so it is not held while the threads end.
        CVLightLockGuard guard(GetLock());
        // The cast is unchecked, so the threads run by this manager must be of class
        // CVThreadDBSearchEx or derived from it.
        for (CVThreadBase* pThread : m_setThreads)
            static_cast<CVThreadDBSearchEx*>(pThread)->SetTargetWindow(nullptr);
    }
    StopAllThreads(1);
    CVLightLockGuard guard(m_mapLock);
    // From here on no server counts as being searched, even if a thread has not yet reported its
    // end.
    m_mapServerThreads.clear();
}
