/*
 * Collects the files of two sides on background threads, pairs them by UUID and fills the left
 * list with the resulting rows. PrepareRetrieveManagers must run first: it empties the match map,
 * fixes the options of the run and starts the server searches on which the side threads then work.
 * Server records arrive through SearchResultsThreadProc, archive rows through window messages, and
 * both end in MatchEntry, which works on the shared map and the finished pair rows under
 * m_matchLock. When the sides have delivered, CompareUnmatched hands over the pairs and then makes
 * rows of the entries still waiting. OnRunFinished drops what remains and ties the id columns to
 * the servers just read.
 */
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"

#include "base/abstractdata/ADArchiveKeywordList.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/VJobMessageArchiveGetContentFinished.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/archives/KezArchives.h"
#include "base/archives/KezArchivesOpenTables.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VListCtrl.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/files/ADKeywordIds.h"
#include "gui/serverdiff/files/ServerDiffFilesView.h"

#include <map>
#include <string>

using kez::serverdiff::CServerDiffFilesComparer;
using kez::serverdiff::CServerDiffFilesMatchMap;

IMPLEMENT_DYNCREATE(CServerDiffFilesFrame, "CServerDiffFilesFrame", CServerDiffTypeBaseFrame)

BEGIN_MESSAGE_MAP(CServerDiffFilesFrame, CServerDiffTypeBaseFrame)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CServerDiffFilesFrame::OnArchiveJobMessage)
END_MESSAGE_MAP()

namespace {

// Used as a timeout on the stop event, so a stop ends the pause at once instead of after it.
constexpr DWORD kPollMs = 250;
// The longest time a stop can go unnoticed while the results thread waits for an archive's
// completion event.
constexpr DWORD kArchiveWaitMs = 1000;
constexpr DWORD kEnumWaitMs = 10;
// Progress is posted only at multiples of these counts, which keeps the window from being flooded
// with messages.
constexpr std::uint64_t kServerReportEvery = 100;
constexpr std::uint64_t kCompareReportEvery = 1000;
// What an archive side delivers; its files have no hold, expiration or original-file checksum.
constexpr std::uint32_t kArchiveColumns =
    CVJobArchiveGetRowsBase::eColSize | CVJobArchiveGetRowsBase::eColName | CVJobArchiveGetRowsBase::eColChecksum |
    CVJobArchiveGetRowsBase::eColRights | CVJobArchiveGetRowsBase::eColOwner |
    CVJobArchiveGetRowsBase::eColKeywordCount | CVJobArchiveGetRowsBase::eColCreated |
    CVJobArchiveGetRowsBase::eColModified | CVJobArchiveGetRowsBase::eColReferences |
    CVJobArchiveGetRowsBase::eColFileLinks | CVJobArchiveGetRowsBase::eColFolderLinks |
    CVJobArchiveGetRowsBase::eColModifiedBy;

// The counters have 64 bits, the progress positions 32. A plain cast would wrap, turning
// 0x100000005 into 5; here it stays at 0xFFFFFFFF.
std::uint32_t Clamp32(std::uint64_t value)
{
    return value > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(value);
}

// A timeout of zero makes this a look at the event, not a wait.
bool IsStopped(HANDLE stopEvent)
{
    return ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
}

// The manager of a thread record, of the class the body expects.
template <class Manager> Manager* ManagerOf(void* record, RendezVous::CBaseThread** thread)
{
    auto* base = static_cast<RendezVous::CBaseThread*>(record);
    *thread = base;
    // A null record leaves the caller's thread pointer null as well, and the body ends without
    // work.
    if (!base)
        return nullptr;
    kez::utils::SetThreadName(base->GetThreadIdValue(), base->GetName());
    // The parameter was stored as a CCompareDataThreadManager pointer and has to be read back as
    // exactly that type; only then can the dynamic cast find the derived manager. A manager of
    // another class gives null.
    return dynamic_cast<Manager*>(reinterpret_cast<CCompareDataThreadManager*>(base->GetParam()));
}

std::wstring ReadingText(std::uint64_t count)
{
    return L"Reading " + std::to_wstring(count) + L" items";
}

} // namespace

CServerDiffFilesFrame::CServerDiffFilesFrame() : CServerDiffTypeBaseFrame(L"files") {}

CServerDiffFilesFrame::~CServerDiffFilesFrame()
{
    ClearMatchMap();
}

BOOL CServerDiffFilesFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CServerDiffTypeBaseFrame::PreCreateWindow(cs);
    SetViewClass(RUNTIME_CLASS(CServerDiffFilesView));
    return result;
}

CRetrieveDataThreadManager* CServerDiffFilesFrame::CreateRetrieveManager()
{
    // GetSideManager and the side threads cast the managers back to this class. With another class
    // here they would get null, and PrepareRetrieveManagers would refuse the run.
    return new CSearchThreadManager();
}

CSearchThreadManager* CServerDiffFilesFrame::GetSideManager(bool left) const
{
    // Null both when the side has no manager and when its manager is of another class.
    return dynamic_cast<CSearchThreadManager*>(left ? GetLeftRetrieveManager() : GetRightRetrieveManager());
}

std::wstring CServerDiffFilesFrame::CountText(std::uint64_t done, std::uint64_t total)
{
    return std::to_wstring(done) + L" of " + std::to_wstring(total);
}

std::size_t CServerDiffFilesFrame::GetWaitingCount()
{
    // The side threads insert and remove entries during a run, so even the size is read under the
    // lock.
    CVLightLockGuard lock(m_matchLock);
    return m_matchMap.GetCount();
}

void CServerDiffFilesFrame::ClearMatchMap()
{
    // Both containers are emptied under one hold of the lock, so no other thread finds the map
    // cleared while old pair rows still wait.
    CVLightLockGuard lock(m_matchLock);
    m_matchMap.Clear();
    m_pairRows.clear();
}

bool CServerDiffFilesFrame::PrepareRetrieveManagers()
{
    // Entries left from an earlier run would otherwise be paired by UUID with files of this one.
    ClearMatchMap();
    CServerDiffOptionsView* options = GetOptionsView();
    CSearchThreadManager* left = GetSideManager(true);
    CSearchThreadManager* right = GetSideManager(false);
    if (!options || !left || !right || !GetLeftView())
        return false;

    bool withKeywordCount = false;
    bool withKeywords = false;
    // The columns shown in the left list decide what is fetched for both sides, so a column is
    // never compared with data that only one side was asked for.
    const std::uint32_t request = CRowFilesForVListCtrlHelper::GetFilePoolRequestFromShownColumns(
        GetLeftView()->GetList(), nullptr, &withKeywordCount, &withKeywords);

    const SServerDiffSide leftSide = options->GetLeftSide();
    const SServerDiffSide rightSide = options->GetRightSide();
    if (!left->Prepare(this, leftSide.handle, leftSide.session, request, withKeywordCount, withKeywords, true) ||
        !right->Prepare(this, rightSide.handle, rightSide.session, request, withKeywordCount, withKeywords, false))
        return false;

    // The run works on these copies. A change in the options pane while the threads are matching
    // does not reach them.
    m_options.showDifferences = options->GetShowDifferences();
    // Showing only missing files has a meaning only while differences are shown; with differences
    // off it is forced to false, whatever the pane says.
    m_options.showOnlyMissing = m_options.showDifferences && options->GetShowOnlyMissing();
    m_options.ignoreHistorySize = options->GetIgnoreHistorySize();
    m_nType = options->GetType();
    // Only a server side has a search to filter. For an archive, OnArchiveContent applies m_nType
    // to the rows as they arrive.
    for (CSearchThreadManager* side : {left, right})
        if (!side->IsArchive())
            side->GetSearch()->SetType(m_nType);

    // The folder limit needs a folder on both sides. If one is null, the server searches run
    // without a folder, so that a limited side is not compared with an unlimited one.
    const bool withinFolders =
        options->IsCompareWithinFolders() && !leftSide.folder.IsNull() && !rightSide.folder.IsNull();
    const bool recursive = options->IsCompareSubfolders();
    // An archive side counts as started here, because its content job is queued later by
    // SearchStatusThreadProc.
    const auto start = [&](CSearchThreadManager& side, const SServerDiffSide& sideOptions) {
        if (side.IsArchive())
            return true;
        CVDBSearchEx* search = side.GetSearch();
        return withinFolders ? search->Start(sideOptions.folder, recursive) : search->Start();
    };
    if (!start(*left, leftSide)) {
        const std::wstring text = L"The left server is not available anymore!\nThe error code = " +
                                  CKezDbServerBase::GetErrorStringFromLastDBERROR(leftSide.session, false);
        AfxMessageBox(text.c_str(), MB_OK);
        left->GetSearch()->Cancel();
        return false;
    }
    if (!start(*right, rightSide)) {
        const std::wstring text = L"The right server is not available anymore!\nThe error code = " +
                                  CKezDbServerBase::GetErrorStringFromLastDBERROR(rightSide.session, false);
        AfxMessageBox(text.c_str(), MB_OK);
        right->GetSearch()->Cancel();
        return false;
    }
    return true;
}

void CServerDiffFilesFrame::StartRetrieveThreads()
{
    struct SThreads
    {
        CRetrieveDataThreadManager* manager;
        const char* statusPrefix;
        const char* resultsPrefix;
    };
    for (const SThreads& side :
         {SThreads{GetLeftRetrieveManager(), "ServerDiffFilesRetrieveSRLL-", "ServerDiffFilesRetrieveFSRL-"},
          SThreads{GetRightRetrieveManager(), "ServerDiffFilesRetrieveSRLR-", "ServerDiffFilesRetrieveFSRR-"}}) {
        if (!side.manager)
            continue;
        const std::string handle = std::to_string(side.manager->GetSideHandle());
        // The cast to CCompareDataThreadManager comes before the conversion to an integer because
        // ManagerOf converts back to that type. Storing the derived pointer directly could give a
        // wrong address if the base does not lie at its start.
        const auto param = reinterpret_cast<DWORD_PTR>(static_cast<CCompareDataThreadManager*>(side.manager));
        side.manager->AddThread(&CServerDiffFilesFrame::SearchStatusThreadProc, true, param,
                                side.statusPrefix + handle);
        side.manager->AddThread(&CServerDiffFilesFrame::SearchResultsThreadProc, true, param,
                                side.resultsPrefix + handle);
    }
}

void CServerDiffFilesFrame::StartCompareThread()
{
    if (GetCompareManager())
        GetCompareManager()->AddThread(&CServerDiffFilesFrame::CompareThreadProc, true,
                                       reinterpret_cast<DWORD_PTR>(GetCompareManager()), "ServerDiffFilesCompare");
}

// For an archive this thread only queues the content job and ends. For a server it polls the
// search, adds up the files found and shows them until the search reports its end, fails or is
// stopped.
unsigned CServerDiffFilesFrame::SearchStatusThreadProc(void* record)
{
    RendezVous::CBaseThread* thread = nullptr;
    auto* manager = ManagerOf<CSearchThreadManager>(record, &thread);
    if (!manager)
        return 0;
    auto* frame = static_cast<CServerDiffFilesFrame*>(manager->GetFrame());
    if (!frame)
        return 0;
    if (manager->IsArchive()) {
        frame->StartArchiveContentJob(*manager);
        return 0;
    }
    CVDBSearchEx* search = manager->GetSearch();
    if (!search || manager->IsStopRequested())
        return 0;
    const unsigned channel = manager->GetChannel();
    for (;;) {
        int progress = 0;
        const int added = search->Status(&progress);
        if (added < 0)
            return 0;
        // Status returns the files added by this call, so the sum is kept in the manager: calls
        // returning 40 and then 60 give 40 and then 100 here.
        const std::uint64_t found = manager->m_nFound += static_cast<std::uint64_t>(added);
        // A progress of -1 is taken as the end of the search, when the sum found so far can serve
        // as the total.
        if (progress == -1) {
            // The results thread may also set the total when it sees the search done. A total that
            // is no longer zero is left alone, and the range is not posted again.
            if (manager->m_nKnownTotal == 0 && found != 0) {
                manager->m_nKnownTotal = found;
                frame->PostProgressRange(channel, ReadingText(found), Clamp32(found));
            }
            return 0;
        }
        frame->PostProgressText(channel, L"F: " + std::to_wstring(found) + L" : P: " + std::to_wstring(progress));
        if (::WaitForSingleObject(manager->GetStopEvent(), kPollMs) == WAIT_OBJECT_0)
            return 0;
    }
}

// For a server this thread fetches the records and matches them through OnSearchResultEntry. For
// an archive it enumerates nothing and only stays alive until the messages have delivered the
// content.
unsigned CServerDiffFilesFrame::SearchResultsThreadProc(void* record)
{
    RendezVous::CBaseThread* thread = nullptr;
    auto* manager = ManagerOf<CSearchThreadManager>(record, &thread);
    if (!manager)
        return 0;
    auto* frame = static_cast<CServerDiffFilesFrame*>(manager->GetFrame());
    if (!frame)
        return 0;
    const HANDLE stop = manager->GetStopEvent();

    if (manager->IsArchive()) {
        if (IsStopped(stop))
            return 0;
        for (;;) {
            // The event is set when the job's finishing message is handled. The timeout brings the
            // loop round regularly to look at the stop event, since only one handle is waited on.
            const DWORD wait = ::WaitForSingleObject(manager->GetContentComplete(), kArchiveWaitMs);
            if (wait == WAIT_OBJECT_0)
                break;
            // Anything but a signal or a timeout, such as a failed wait on an invalid handle,
            // would repeat at once and spin, so the thread ends.
            if (wait != WAIT_TIMEOUT)
                return 0;
            if (IsStopped(stop))
                return 0;
        }
        return 0;
    }

    CVDBSearchEx* search = manager->GetSearch();
    if (!search)
        return 0;
    while (!IsStopped(stop)) {
        // Results are asked for before the end is, because a search can be done and still hold
        // records. The other order would discard them as an empty search.
        if (search->IsResultAvailable())
            break;
        if (search->IsDone()) {
            // Nothing found.
            search->Cancel();
            SetSideCounts(*manager);
            return 0;
        }
        if (::WaitForSingleObject(stop, kPollMs) == WAIT_OBJECT_0)
            break;
    }
    if (!IsStopped(stop)) {
        // The search hands over what it found so far; the rest is fetched until it is done and
        // nothing waits any more.
        for (;;) {
            // This has to be read before EnumResult. If the search ends during an empty
            // enumeration, wasDone is still false and one more pass fetches the last records;
            // reading it afterwards could end the loop with records left behind.
            const bool wasDone = search->IsDone();
            // The status thread may not have seen the end yet, so the files it has not counted are
            // collected here and the total is fixed for the progress display.
            if (wasDone && manager->m_nKnownTotal == 0) {
                const int added = search->Status(nullptr);
                // A negative status counts as zero; cast to an unsigned type it would become a
                // huge number.
                const std::uint64_t found = manager->m_nFound += static_cast<std::uint64_t>(added > 0 ? added : 0);
                manager->m_nKnownTotal = found;
                frame->PostProgressRange(manager->GetChannel(), ReadingText(found), Clamp32(found));
            }
            // The manager travels as user data, from which the callback gets the side and the
            // frame.
            const int handed = search->EnumResult(&CServerDiffFilesFrame::OnSearchResultEntry,
                                                  static_cast<void*>(manager), manager->GetRequest().request);
            // Ends on an error, on a callback that refused a record and on a stop. The flag is
            // needed because the count returned does not tell a refusal from a normal pass.
            if (handed < 0 || manager->m_bEnumStopped || IsStopped(stop))
                break;
            // Nothing handed over means the end only if the search was done before the call.
            // Otherwise the thread pauses briefly instead of spinning, while a pass that did
            // deliver is followed by the next at once.
            if (handed == 0) {
                if (wasDone)
                    break;
                if (::WaitForSingleObject(stop, kEnumWaitMs) == WAIT_OBJECT_0)
                    break;
            }
        }
        if (!IsStopped(stop))
            frame->ReportSideCount(*manager);
    }
    // Reached after a stop as well as after a full read, so the search is cancelled and the counts
    // are set in either case.
    search->Cancel();
    SetSideCounts(*manager);
    return 0;
}

void CServerDiffFilesFrame::SetSideCounts(CSearchThreadManager& manager)
{
    // The working counters are copied only when the side has ended. After a stop the done count
    // can be smaller than the total.
    manager.m_nTotal = manager.m_nKnownTotal;
    manager.m_nDone = manager.m_nMatched;
}

void CServerDiffFilesFrame::ReportSideCount(CSearchThreadManager& manager)
{
    // Read once, so the text and the position of the bar show the same number.
    const std::uint64_t done = manager.m_nMatched;
    PostProgressPos(manager.GetChannel(), CountText(done, manager.m_nKnownTotal), Clamp32(done));
}

bool CServerDiffFilesFrame::OnSearchResultEntry(const char* /*path*/, const VDBFD* record, void* userData)
{
    auto* manager = static_cast<CSearchThreadManager*>(userData);
    if (!record || !manager) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    auto* frame = static_cast<CServerDiffFilesFrame*>(manager->GetFrame());
    if (!frame || manager->IsStopRequested()) {
        // Returning false ends only the current enumeration. The flag keeps
        // SearchResultsThreadProc from starting the next one.
        manager->m_bEnumStopped = true;
        return false;
    }
    if (!frame->MatchEntry(*record, *manager)) {
        manager->m_bEnumStopped = true;
        return false;
    }
    return true;
}

// Called by the results threads of server sides and, for archive rows, from the message handler.
// False means that no further record of this side is wanted.
bool CServerDiffFilesFrame::MatchEntry(const VDBFD& record, CSearchThreadManager& manager)
{
    if (manager.IsStopRequested())
        return false;
    std::unique_ptr<CRowColorableImageableSmall> result;
    {
        // One hold of the lock covers the lookup and the storing of the row. Two files with the
        // same UUID arriving from both sides at once therefore meet in one entry, and the pair
        // rows keep the order of comparison.
        CVLightLockGuard lock(m_matchLock);
        const CServerDiffFilesMatchMap::EMatch match =
            m_matchMap.Match(record, !manager.IsLeft(), manager.GetRequest(), m_options, result);
        // Only a lack of memory ends the side. A UUID that comes twice on one side is reported as
        // eBadEntry, and the run goes on.
        if (match == CServerDiffFilesMatchMap::eNoMemory)
            return false;
        // Empty when the file still waits for its partner, and also when the pair was compared but
        // the options do not show it.
        if (result)
            m_pairRows.push_back(std::move(result));
    }
    // Counts the files taken from this side, whether paired or waiting, so a file present on both
    // sides raises the count of each side by one.
    const std::uint64_t matched = ++manager.m_nMatched;
    if (manager.IsStopRequested())
        return false;
    // An archive side has no search to ask below; OnArchiveContent posts its progress.
    if (manager.IsArchive())
        return true;
    // While the search runs, the status thread writes its own text to this channel. Counts are
    // posted only after the search is done, and then at every hundredth file: at 200, but not at
    // 201.
    if (matched % kServerReportEvery == 0 && manager.GetSearch()->IsDone())
        ReportSideCount(manager);
    return true;
}

unsigned CServerDiffFilesFrame::CompareThreadProc(void* record)
{
    RendezVous::CBaseThread* thread = nullptr;
    auto* manager = ManagerOf<CCompareDataThreadManager>(record, &thread);
    if (!manager)
        return 0;
    if (auto* frame = dynamic_cast<CServerDiffFilesFrame*>(manager->GetFrame()))
        frame->CompareUnmatched(*manager);
    return 0;
}

void CServerDiffFilesFrame::CompareUnmatched(CCompareDataThreadManager& manager)
{
    constexpr unsigned channel = kChannelCompare;
    // Held until the end, so a thread that calls MatchEntry or GetWaitingCount meanwhile waits for
    // the whole pass.
    CVLightLockGuard lock(m_matchLock);
    CServerDiffFilesMatchMap::Map& map = m_matchMap.GetMap();
    // Taken before the loop, because the map shrinks with each entry handled and its size could
    // not serve as the total later.
    const std::uint64_t count = map.size();
    PostProgressRange(channel, L"Comparing " + std::to_wstring(count) + L" items", Clamp32(count));
    const bool showDifferences = m_options.showDifferences;
    CVListCtrl* list = GetLeftView() ? &GetLeftView()->GetList() : nullptr;

    // The shown pairs first, in the order they were compared.
    for (std::unique_ptr<CRowColorableImageableSmall>& row : m_pairRows) {
        // The list owns a row it took.
        if (list && list->AddRow(row.get(), false))
            static_cast<void>(row.release());
    }
    // Rows the list did not take are still owned here and are deleted now.
    m_pairRows.clear();

    std::uint64_t handled = 0;
    // Erasing in the loop step frees a waiting side row as soon as it is handled. The result row
    // holds copies of the values, so it does not depend on the erased entry.
    for (auto it = map.begin(); it != map.end(); it = map.erase(it)) {
        // The entries not yet handled stay in the map until ClearMatchMap deletes them.
        if (manager.IsStopped())
            return;
        CServerDiffFilesMatchMap::SEntry& entry = it->second;
        // A waiting entry holds exactly one side, since a completed pair leaves the map. An entry
        // with both or neither ends the pass; the test also ensures that the row dereferenced
        // below exists.
        if (static_cast<bool>(entry.left) == static_cast<bool>(entry.right))
            return;
        // With differences hidden, the entries are still counted and removed, but no rows are
        // made.
        if (showDifferences && list) {
            const bool leftPresent = static_cast<bool>(entry.left);
            std::unique_ptr<CRowColorableImageableSmall> row = CServerDiffFilesComparer::CreateMissingRow(
                it->first, leftPresent ? *entry.left : *entry.right, leftPresent);
            if (row && list->AddRow(row.get(), false))
                static_cast<void>(row.release());
        }
        ++handled;
        if (handled % kCompareReportEvery == 0)
            PostProgressPos(channel, CountText(handled, count), Clamp32(handled));
    }
    // Brings the display to the final count, which is seldom a multiple of the interval: 2500
    // entries are reported at 1000 and 2000 and finally here.
    PostProgressPos(channel, CountText(handled, count), Clamp32(handled));
}

void CServerDiffFilesFrame::OnRunFinished()
{
    ++m_nFinishedRuns;
    // After a stopped run this deletes the files that never met a partner and the pair rows the
    // list did not receive.
    ClearMatchMap();
    if (GetLeftView() && GetLeftRetrieveManager())
        SetColumnServer(GetLeftRetrieveManager()->GetSideHandle(), GetLeftView()->GetList());
    if (GetRightView() && GetRightRetrieveManager())
        SetColumnServer(GetRightRetrieveManager()->GetSideHandle(), GetRightView()->GetList());
}

namespace {

template <class T, class Texter, class Lesser>
void SetColumnHandle(CVListCtrl& list, std::uint32_t id, std::uint16_t handle, Texter makeTexter, Lesser makeLesser)
{
    SVListCtrlColumn* column = list.GetColumn(static_cast<std::int32_t>(id));
    if (!column) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // The calls inside decltype are not executed and only name the types. The casts check that the
    // column already shows and sorts values of this kind, so a column of another kind is reported
    // and left as it is.
    auto* texter = dynamic_cast<decltype(makeTexter(0))*>(column->m_ValueText.m_pTexter.get());
    auto* lesser = dynamic_cast<decltype(makeLesser(0))*>(column->m_ValueOrder.m_pLesser.get());
    if (!texter || !lesser) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Text and order are replaced together, after both checks have passed. Otherwise a column
    // could show the names of one server and sort by those of another.
    column->m_ValueText.m_pTexter = std::make_unique<decltype(makeTexter(0))>(makeTexter(handle));
    column->m_ValueOrder.m_pLesser = std::make_unique<decltype(makeLesser(0))>(makeLesser(handle));
}

} // namespace

// Types, users and keywords are stored in the rows as ids, whose names depend on the server. The
// columns therefore get texters and lessers that carry the server's handle.
void CServerDiffFilesFrame::SetColumnServer(std::uint16_t handle, CVListCtrl& list)
{
    if (handle == CRowFiles::kNoServer)
        return;
    using TypeTexter = ADTexter<unsigned short, ADTexterDataTypeNameFromId>;
    using TypeLesser = ADLesser<unsigned short, ADLesserDataTypeNameFromId>;
    using UserTexter = ADTexter<unsigned short, ADTexterDataUserNameFromId>;
    using UserLesser = ADLesser<unsigned short, ADLesserDataUserNameFromId>;
    using KeywordTexter = ADTexter<std::vector<short>, ADTexterDataKeywordsFromVectorOfShorts>;
    using KeywordLesser = ADLesser<std::vector<short>, ADLesserDataKeywordsFromVectorOfShorts>;

    // The left list defines its columns under the ids, the right one under the ids plus 200.
    const std::uint32_t offset =
        list.GetColumn(CRowFiles::eColName) != nullptr ? 0 : kez::serverdiff::kRightColumnOffset;
    // The type column stands for all six: if its texter already carries this handle, the columns
    // are left alone. A missing type column goes on to SetColumnHandle, which reports it.
    SVListCtrlColumn* typeColumn = list.GetColumn(static_cast<std::int32_t>(offset + CRowFiles::eColType));
    if (typeColumn) {
        if (const auto* texter = dynamic_cast<const TypeTexter*>(typeColumn->m_ValueText.m_pTexter.get());
            texter && texter->GetData().GetServerId() == handle)
            return;
    }
    SetColumnHandle<unsigned short>(
        list, offset + CRowFiles::eColType, handle,
        [](std::uint16_t h) { return TypeTexter(ADTexterDataTypeNameFromId(h)); },
        [](std::uint16_t h) { return TypeLesser(ADLesserDataTypeNameFromId(h)); });
    for (std::uint32_t id :
         {CRowFiles::eColModifiedBy, CRowFiles::eColOwner, CRowFiles::eColCheckedOutBy, CRowFiles::eColLockedBy})
        SetColumnHandle<unsigned short>(
            list, offset + id, handle, [](std::uint16_t h) { return UserTexter(ADTexterDataUserNameFromId(h)); },
            [](std::uint16_t h) { return UserLesser(ADLesserDataUserNameFromId(h)); });
    SetColumnHandle<std::vector<short>>(
        list, offset + CRowFiles::eColKeywords, handle,
        [](std::uint16_t h) { return KeywordTexter(ADTexterDataKeywordsFromVectorOfShorts(h)); },
        [](std::uint16_t h) { return KeywordLesser(ADLesserDataKeywordsFromVectorOfShorts(true, h)); });
}

// ---- Archive side ----

void CServerDiffFilesFrame::StartArchiveContentJob(CSearchThreadManager& manager)
{
    CKezArchives* archives = CKezArchives::GetInstance();
    if (!archives)
        return;
    // OnArchiveContent adds to these sets, so files of an earlier run under the same handle have
    // to go before the job is queued.
    if (CServerDiffOptionsView* options = GetOptionsView())
        options->EraseArchiveKeywords(manager.GetSideHandle());
    CVArchivesInterface* jobs = CVArchivesInterface::GetInstance();
    if (!jobs)
        return;
    // The job reports to this window, and its user data carries the manager by which
    // OnArchiveJobMessage recognises the side.
    const CVJobArchiveGetContent job(manager.GetArchivePath(), CVJobArchiveGetContent::eModeAll, GetSafeHwnd(),
                                     new CServerDiffJobData(&manager), true, std::vector<CUUID>{CUUID()}, 0, false,
                                     kArchiveColumns, true, false, std::wstring());
    jobs->AddJob(&job);
}

LRESULT CServerDiffFilesFrame::OnArchiveJobMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    // The message arrives as a bare pointer, and this handler owns it from here on, so it is
    // deleted on each way out.
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get());
    auto* data = dynamic_cast<CServerDiffJobData*>(message->m_pUserData);
    // Until it equals one of the current managers, this pointer is only compared and never
    // followed, because a late message can belong to a manager of an earlier run.
    CSearchThreadManager* manager = data ? data->m_pManager : nullptr;
    // Only a manager of this frame's current run is touched.
    if (manager != GetSideManager(true) && manager != GetSideManager(false))
        manager = nullptr;
    if (!manager || message->m_uiMessageType == 0) {
        if (rows)
            rows->ClearRows();
        return 0;
    }
    switch (message->m_uiMessageType) {
    case CVJobMessageArchiveGotHeader::kMessageType:
        if (const auto* header = dynamic_cast<const CVJobMessageArchiveGotHeader*>(message.get())) {
            // The header gives the total before any row is counted. Rows of another type are
            // dropped later without being matched, so with a type filter the done count can stay
            // below it.
            manager->m_nKnownTotal = header->m_Properties.m_uiEntryCount;
            manager->m_nTotal = header->m_Properties.m_uiEntryCount;
            if (CVQZServersData* servers = KezServerData::GetServersData())
                servers->AddServer(manager->GetSideHandle(), header->m_Properties, 0);
            if (CServerDiffOptionsView* options = GetOptionsView())
                options->FillCbType();
        }
        break;
    case CVJobMessageArchiveGotContent::kMessageType:
        if (auto* content = dynamic_cast<CVJobMessageArchiveGotContent*>(message.get()))
            OnArchiveContent(*content, *manager);
        break;
    case CVJobMessageArchiveGetContentFinished::kMessageType:
        // Set before the event, because the event lets the results thread end, and by then the
        // count has to be final.
        manager->m_nDone = manager->m_nMatched;
        if (manager->GetContentComplete() != INVALID_HANDLE_VALUE)
            ::SetEvent(manager->GetContentComplete());
        break;
    default:
        break;
    }
    if (rows)
        rows->ClearRows();
    return 0;
}

// Turns an archive row into the same kind of record a server search delivers, so MatchEntry need
// not know where a file comes from.
VDBFD CServerDiffFilesFrame::RecordFromArchiveRow(const CRowFiles& row)
{
    VDBFD record;
    record.uuid = row.GetUUID();
    record.type = row.GetType();
    record.name = kez::utils::WideToUtf8(row.GetName().GetText());
    record.size = row.GetSizeAndType().m_ui64Size;
    record.checksum = row.GetChecksum();
    record.dateCreated = row.GetDateCreated();
    record.dateModified = row.GetDateModified();
    record.modifiedBy = row.GetModifiedByID();
    record.owner = row.GetOwnerID();
    record.accessRights = row.GetAccessRights();
    // The names differ between the two: the record's file links are the row's count of files that
    // refer to it, while its references are the row's own reference count.
    record.fileLinks = row.GetReferencedByCount();
    record.folderLinks = row.GetFolderLinkCount();
    record.references = row.GetReferenceCount();
    // The mask names exactly the fields filled above. Keywords are not among them;
    // OnArchiveContent adds them one by one.
    record.mask = VDBFD::ePresentUuid | VDBFD::ePresentType | VDBFD::ePresentName | VDBFD::ePresentSize |
                  VDBFD::ePresentChecksum | VDBFD::ePresentDateCreated | VDBFD::ePresentDateModified |
                  VDBFD::ePresentModifiedBy | VDBFD::ePresentOwner | VDBFD::ePresentAccessRights |
                  VDBFD::ePresentFileLinks | VDBFD::ePresentFolderLinks | VDBFD::ePresentReferences;
    return record;
}

void CServerDiffFilesFrame::OnArchiveContent(CVJobMessageArchiveGotContent& message, CSearchThreadManager& manager)
{
    const std::uint16_t handle = manager.GetSideHandle();
    // The archive's keyword names to their first ids, while it is open.
    SOpenArchiveTables tables;
    const bool open = CKezArchivesOpenTables().FindArchive(handle, tables);
    std::map<std::wstring, std::uint16_t> keywordIds;
    // If two ids share a name, emplace keeps the one met first: with 4 before 9 for the same name,
    // files with that keyword get 4.
    if (open)
        for (const auto& [id, name] : tables.m_mapKeywords)
            keywordIds.emplace(kez::utils::FromUtf8(name), id);
    CServerDiffOptionsView* options = GetOptionsView();

    for (CRowFiles*& row : message.m_vecRows) {
        // The row is owned here and its slot is emptied, so the ClearRows call after this method
        // finds no pointer to a row that is already deleted.
        std::unique_ptr<CRowFiles> owned(row);
        row = nullptr;
        if (!owned)
            continue;
        // A type of zero lets all files through. A row that does not fit is deleted as the loop
        // moves on.
        if (m_nType != 0 && owned->GetType() != m_nType)
            continue;
        VDBFD record = RecordFromArchiveRow(*owned);
        // Without the archive's open tables the names cannot be turned into ids, so the record
        // then goes on without keywords.
        if (open && owned->GetColumn<unsigned int>(CRowFiles::eColKeywordCount) != 0) {
            const auto& keywords = owned->GetColumn<CArchiveKeywordList>(CRowFiles::eColKeywords);
            for (const ADpMT<std::wstring>* keyword : keywords) {
                if (!keyword)
                    continue;
                std::wstring name;
                KezAD::GetText(keyword, name);
                // The row lists its keywords as text while the record takes ids. A name that the
                // archive's table does not hold is skipped.
                const auto found = keywordIds.find(name);
                if (found == keywordIds.end())
                    continue;
                // Also notes the file under its keyword in the options pane, which keeps these
                // sets per side handle.
                if (options)
                    options->GetArchiveKeywords(handle)[found->second].insert(record.uuid);
                record.AddKeyword(found->second);
            }
        }
        // The result is not needed: after a stop MatchEntry refuses the remaining records at once,
        // and the loop still goes on to free their rows.
        MatchEntry(record, manager);
        const std::uint64_t done = manager.m_nMatched;
        PostProgressPos(manager.GetChannel(), CountText(done, manager.m_nKnownTotal), Clamp32(done));
    }
}
