/*
 * Compares one table on two sides: two threads read the rows and a third lists the results.
 * StartRetrieveThreads resets the run's state and starts one thread per side; each row goes
 * through OnRowRetrieved and ProcessRetrievedRow into the shared m_matcher, which hands back a
 * list row when a completed pair is to be shown. Those rows wait in m_pairRows until
 * CompareUnmatchedRows lists them, followed by the rows without a partner. PrepareCompareManager
 * must set the columns between the two phases, and OnRunFinished frees what remains.
 */
#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

#include "base/abstractdata/Row.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/BaseThread.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "gui/controls/VListCtrl.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

#include <new>
#include <string>

using namespace kez::serverdiff;
using namespace kez::serverdiff::tables;

IMPLEMENT_DYNAMIC(CServerDiffRQLTypeBaseFrame, "CServerDiffRQLTypeBaseFrame", CServerDiffTypeBaseFrame)

namespace {

constexpr const wchar_t* kLocation = L"ServerDiff\\ServerDiffRQLTypeBaseFrame";
constexpr std::uint64_t kProgressEvery = 100;

std::wstring OfText(std::uint64_t done, std::uint64_t count)
{
    return std::to_wstring(done) + L" of " + std::to_wstring(count);
}

// Progress positions are 32 bits wide, so larger counts stop at the maximum: 0x100000005 gives
// 0xFFFFFFFF, where a plain cast would give 5.
std::uint32_t Clamp(std::uint64_t value)
{
    return value > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(value);
}

// Prefers the session the engine works on; without an engine, as on an archive side, the manager's
// own session is taken. Callers test the result for null.
const CKezDbI* SessionOf(const CRetrieveRQLDataThreadManager& manager)
{
    const CVDBEngine* engine = manager.GetEngine();
    return engine != nullptr ? engine->Session() : manager.GetSession();
}

} // namespace

// ---- Retrieve manager ----

CRetrieveRQLDataThreadManager::CRetrieveRQLDataThreadManager() = default;
CRetrieveRQLDataThreadManager::~CRetrieveRQLDataThreadManager() = default;

bool CRetrieveRQLDataThreadManager::InitSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle,
                                             CKezDbServerBase* session, bool isLeft)
{
    // The old engine was built on the former session, so it goes first; a failure below then
    // leaves no engine behind.
    m_pEngine.reset();
    if (!CRetrieveDataThreadManager::InitSide(frame, handle, session, isLeft))
        return false;
    // An archive side has no statement engine; it is never compared by the table kinds.
    if (!IsServerSide(handle) || session == nullptr)
        return true;
    m_pEngine.reset(new (std::nothrow) CVDBEngine(session));
    return m_pEngine != nullptr;
}

// Null is normal for an archive side and goes unreported; for a server side it means InitSide
// built no engine. Callers must test for null in both cases.
CVDBEngine* CRetrieveRQLDataThreadManager::GetEngine() const
{
    if (!m_pEngine && IsServerSide(m_nSideHandle))
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"ServerDiff\\CRetrieveRQLDataThreadManager", true);
    return m_pEngine.get();
}

CServerDiffRQLTypeBaseFrame* CRetrieveRQLDataThreadManager::GetRQLFrame() const
{
    return dynamic_cast<CServerDiffRQLTypeBaseFrame*>(m_pFrame);
}

// ---- Frame ----

CServerDiffRQLTypeBaseFrame::CServerDiffRQLTypeBaseFrame(const wchar_t* kindKey) : CServerDiffTypeBaseFrame(kindKey) {}

CServerDiffRQLTypeBaseFrame::~CServerDiffRQLTypeBaseFrame()
{
    ClearMatchMap();
}

bool CServerDiffRQLTypeBaseFrame::IsComparisonSupported(CRetrieveRQLDataThreadManager* left,
                                                        CRetrieveRQLDataThreadManager* right)
{
    if (left == nullptr || right == nullptr || !IsServerSide(left->GetSideHandle()) ||
        !IsServerSide(right->GetSideHandle()))
        return false;
    const CKezDbI* leftSession = SessionOf(*left);
    const CKezDbI* rightSession = SessionOf(*right);
    return leftSession != nullptr && rightSession != nullptr && leftSession->IsDeployPartner(rightSession);
}

// An override must leave the key column last and keep its id: SetListColumns hides the last
// column, and PrepareCompareManager takes the key's id from there.
void CServerDiffRQLTypeBaseFrame::AdjustColumns(std::vector<SVListCtrlColumn>&, CRetrieveRQLDataThreadManager&) {}

// The last column is hidden by its position, whatever it holds. A single column, such as the
// information column, stays visible.
void CServerDiffRQLTypeBaseFrame::SetListColumns(CVListCtrl& list, const std::vector<SVListCtrlColumn>& columns)
{
    CVListCtrl::ColumnDefinitions definitions;
    definitions.reserve(columns.size());
    for (const SVListCtrlColumn& column : columns)
        definitions.emplace_back(column.m_iId, column);
    list.SetColumns(definitions);
    list.DisplayAllColumns();
    // The key column stays out of sight.
    if (columns.size() > 1)
        list.HideColumn(columns.back().m_iId);
}

void CServerDiffRQLTypeBaseFrame::StartRetrieveThreads()
{
    CRetrieveRQLDataThreadManager* left = GetLeftRQLRetrieveManager();
    CRetrieveRQLDataThreadManager* right = GetRightRQLRetrieveManager();
    if (left == nullptr || right == nullptr)
        return;

    ClearMatchMap();
    {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        // Resetting started makes the next row of each side count as its first, so result info,
        // columns and options are read anew.
        m_sides = {};
        for (CRowColorable* row : m_pairRows)
            delete row;
        m_pairRows.clear();
        m_options = {};
        m_options.showDifferences = GetShowDifferences();
        if (CServerDiffOptionsView* options = GetOptionsView())
            m_options.showOnlyMissing = options->GetShowOnlyMissing();
    }

    if (!IsComparisonSupported(left, right)) {
        const bool archive = !IsServerSide(left->GetSideHandle()) || !IsServerSide(right->GetSideHandle());
        ShowInformationRow(archive ? kNotSupportedArchives : kNotSupportedNoPair);
        return;
    }

    // Between servers that are no pair the user settings compare their users by name.
    const CKezDbI* leftSession = SessionOf(*left);
    const CKezDbI* rightSession = SessionOf(*right);
    // With the base check this is false at this point, since it already demands a deploy partner;
    // only a kind that overrides IsComparisonSupported gets here.
    if (leftSession == nullptr || rightSession == nullptr || !leftSession->IsDeployPartner(rightSession)) {
        const std::uint16_t leftHandle = left->GetSideHandle();
        const std::uint16_t rightHandle = right->GetSideHandle();
        // The stored row comes from the side opposite the current one, hence the swapped handles.
        // If id 12 on the left and id 31 on the right both have the name "admin", the result is
        // false, so they count as equal; a name that cannot be found gives nullopt and the ids
        // decide. The handles are captured by value because the function outlives this call and
        // runs on the retrieve threads.
        m_options.userIdDiffers = [leftHandle, rightHandle](const KezAD::ADBase& stored, const KezAD::ADBase& current,
                                                            bool currentIsRight) -> std::optional<bool> {
            const AD<short>* a = KezAD::ADCast<short>(&stored);
            const AD<short>* b = KezAD::ADCast<short>(&current);
            if (a == nullptr || b == nullptr || a->Get() == nullptr || b->Get() == nullptr)
                return std::nullopt;
            const std::wstring storedName = GetUserNameOnServer(currentIsRight ? leftHandle : rightHandle, *a->Get());
            const std::wstring currentName = GetUserNameOnServer(currentIsRight ? rightHandle : leftHandle, *b->Get());
            if (storedName.empty() || currentName.empty())
                return std::nullopt;
            return storedName != currentName;
        };
    }

    // Columns of the previous run go now; PrepareCompareManager sets new ones only if a side has
    // delivered a row.
    if (!HasNoResultColumns()) {
        if (CServerDiffTypeBaseView* view = GetLeftView())
            SetListColumns(view->GetList(), {});
        if (CServerDiffTypeBaseView* view = GetRightView())
            SetListColumns(view->GetList(), {});
    }
    // The manager travels as an integer, and RetrieveThreadProc must cast it back to this same
    // pointer type. The options must be complete by now, because each side copies them at its
    // first row.
    left->AddThread(&CServerDiffRQLTypeBaseFrame::RetrieveThreadProc, true, reinterpret_cast<DWORD_PTR>(left),
                    "ServerDiffRQLTypeRetrieveL-" + std::to_string(left->GetSideHandle()));
    right->AddThread(&CServerDiffRQLTypeBaseFrame::RetrieveThreadProc, true, reinterpret_cast<DWORD_PTR>(right),
                     "ServerDiffRQLTypeRetrieveR-" + std::to_string(right->GetSideHandle()));
}

void CServerDiffRQLTypeBaseFrame::ShowInformationRow(const std::wstring& text)
{
    const std::unique_ptr<CRowColorable> row(BuildInfoRow(text));
    for (CServerDiffTypeBaseView* view : {GetLeftView(), GetRightView()}) {
        if (view == nullptr)
            continue;
        CVListCtrl& list = view->GetList();
        if (!ShowsInfoColumnOnly() || view != GetLeftView())
            SetListColumns(list, BuildInfoColumns());
        list.DeleteAllRows();
    }
    // The right list shows the left list's rows when the run ends.
    if (CServerDiffTypeBaseView* view = GetLeftView())
        view->GetList().AddRowCopy(*row);
}

unsigned CServerDiffRQLTypeBaseFrame::RetrieveThreadProc(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (thread == nullptr)
        return 0;
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    auto* manager = reinterpret_cast<CRetrieveRQLDataThreadManager*>(thread->GetParam());
    CServerDiffRQLTypeBaseFrame* frame = manager != nullptr ? manager->GetRQLFrame() : nullptr;
    CVDBEngine* engine = manager != nullptr ? manager->GetEngine() : nullptr;
    if (frame == nullptr || engine == nullptr)
        return 0;
    std::string statement;
    // Both retrieve threads may call this at the same time, so an override must not change the
    // frame without a lock.
    frame->GetSelectStatement(statement);
    // A statement the server refuses leaves the side without rows.
    engine->ExecuteRQLStatementAndEnumDBRow(statement.c_str(), &CServerDiffRQLTypeBaseFrame::OnRowRetrieved, manager,
                                            10, 30000, nullptr, nullptr, false, false);
    return 0;
}

// Returning false ends the enumeration, as after a stop request; a row in another state than valid
// is skipped with true, so the rows after it still arrive.
bool CServerDiffRQLTypeBaseFrame::OnRowRetrieved(const CVDBRow* row, void* parameter)
{
    auto* manager = static_cast<CRetrieveRQLDataThreadManager*>(parameter);
    if (manager == nullptr || row == nullptr || manager->IsStopped())
        return false;
    if (row->GetEState() != CVDBRow::kStateValid)
        return true;
    CServerDiffRQLTypeBaseFrame* frame = manager->GetRQLFrame();
    return frame != nullptr && frame->ProcessRetrievedRow(*row, *manager);
}

bool CServerDiffRQLTypeBaseFrame::ProcessRetrievedRow(const CVDBRow& row, CRetrieveRQLDataThreadManager& manager)
{
    const bool left = manager.IsLeft();
    // Only this side's thread writes its state; the lock orders it with the UI thread's reads.
    SSideState& side = m_sides[left ? 0 : 1];
    // The result's columns are read at the first row, so a side without rows never fills its state
    // and PrepareCompareManager borrows the other side's columns.
    const bool first = !side.started;
    if (first) {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        if (CVDBEngine* engine = manager.GetEngine())
            side.info = engine->GetDBResultInfo();
        side.started = true;
    }
    const CVDBResultInfo& info = side.info;
    if (first) {
        if (info.GetIsJoin() || info.empty())
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, kLocation, true);
        manager.m_nTotal = info.GetNoOfDBRows();
        std::vector<SVListCtrlColumn> columns = BuildColumnDefinitions(info, left);
        AdjustColumns(columns, manager);
        {
            const std::lock_guard<std::mutex> lock(m_stateLock);
            side.columns = std::move(columns);
            side.options = m_options;
            // The key column follows the result columns: three of them have ids 1 to 3 on the left
            // or 201 to 203 on the right, and the key has id 4 on both.
            side.options.uuidColumnId = static_cast<std::uint32_t>(info.size() + 1);
        }
        PostProgressRange(manager.GetChannel(), L"Reading " + std::to_wstring(manager.m_nTotal) + L" items",
                          Clamp(manager.m_nTotal));
        if (auto* view = dynamic_cast<CServerDiffRQLTypeBaseView*>(left ? GetLeftView() : GetRightView()))
            view->SetResultInfo(info);
    }

    bool failed = false;
    // Both retrieve threads use the matcher, so it must lock. A null result is normal: the row
    // still waits for its partner, or its pair is not to be listed.
    CRowColorable* listed = m_matcher.Process(row, !left, info, side.options, true, failed);
    if (failed)
        return false;
    if (listed != nullptr) {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        m_pairRows.push_back(listed);
    }
    ++manager.m_nDone;
    if (manager.IsStopped())
        return false;
    // Counts rows read, listed or not; with 1250 rows the text changes at 100, 200 and so on up to
    // 1200.
    if (manager.m_nDone % kProgressEvery == 0)
        PostProgressPos(manager.GetChannel(), OfText(manager.m_nDone, manager.m_nTotal), Clamp(manager.m_nDone));
    return true;
}

CRowColorable* CServerDiffRQLTypeBaseFrame::CompareRowWithStored(const std::vector<CVDBField>& fields,
                                                                 const CRow* stored, bool thisIsRight)
{
    CVDBResultInfo info;
    {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        info = m_sides[0].info;
    }
    return ComparePair(fields, stored, info, thisIsRight, m_options.showDifferences, m_options.userIdDiffers,
                       static_cast<std::uint32_t>(info.size() + 1));
}

bool CServerDiffRQLTypeBaseFrame::PrepareCompareManager()
{
    if (!CServerDiffTypeBaseFrame::PrepareCompareManager())
        return false;
    // With two result columns and rows on the right side only, the ids 201, 202 and key 3 become
    // 1, 2 and 3 for the left list. If neither side has rows, both vectors stay empty and no
    // columns are set.
    std::vector<SVListCtrlColumn> leftColumns;
    std::vector<SVListCtrlColumn> rightColumns;
    {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        leftColumns = m_sides[0].columns;
        rightColumns = m_sides[1].columns;
    }
    // A side without rows shows the other side's columns.
    if (leftColumns.empty() && !rightColumns.empty())
        leftColumns = MoveColumnIds(rightColumns, -static_cast<std::int32_t>(kRightColumnOffset));
    else if (rightColumns.empty() && !leftColumns.empty())
        rightColumns = MoveColumnIds(leftColumns, static_cast<std::int32_t>(kRightColumnOffset));
    if (!leftColumns.empty()) {
        if (CServerDiffTypeBaseView* view = GetLeftView())
            SetListColumns(view->GetList(), leftColumns);
        if (CServerDiffTypeBaseView* view = GetRightView())
            SetListColumns(view->GetList(), rightColumns);
        const std::lock_guard<std::mutex> lock(m_stateLock);
        // CompareUnmatchedRows takes the key's column id from m_options, which
        // StartRetrieveThreads reset to 0, while the pairs used the id in their side's options.
        // Both must name the same column.
        m_options.uuidColumnId = static_cast<std::uint32_t>(leftColumns.back().m_iId);
    }
    return true;
}

void CServerDiffRQLTypeBaseFrame::StartCompareThread()
{
    if (CCompareDataThreadManager* manager = GetCompareManager())
        manager->AddThread(&CServerDiffRQLTypeBaseFrame::CompareThreadProc, true, reinterpret_cast<DWORD_PTR>(manager),
                           "ServerDiffRQLTypeCompare");
}

unsigned CServerDiffRQLTypeBaseFrame::CompareThreadProc(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (thread == nullptr)
        return 0;
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    auto* manager = reinterpret_cast<CCompareDataThreadManager*>(thread->GetParam());
    auto* frame = manager != nullptr ? dynamic_cast<CServerDiffRQLTypeBaseFrame*>(manager->GetFrame()) : nullptr;
    if (frame != nullptr)
        frame->CompareUnmatchedRows(*manager);
    return 0;
}

void CServerDiffRQLTypeBaseFrame::CompareUnmatchedRows(CCompareDataThreadManager& manager)
{
    CServerDiffTypeBaseView* leftView = GetLeftView();
    std::vector<CRowColorable*> pairs;
    {
        const std::lock_guard<std::mutex> lock(m_stateLock);
        // The swap takes over all collected rows in one step, so AppendResultRow runs without the
        // lock held and each row has one owner.
        pairs.swap(m_pairRows);
    }
    for (CRowColorable* row : pairs) {
        // AppendResultRow keeps the row when it returns true; otherwise it is still owned here and
        // must be freed.
        if (!AppendResultRow(row))
            delete row;
    }

    // Taken before TakeUnmatched empties the map, as the total for the progress texts.
    const std::size_t count = m_matcher.Size();
    PostProgressRange(kChannelCompare, L"Comparing " + std::to_wstring(count) + L" items", Clamp(count));
    std::size_t done = 0;
    const std::vector<CRowColorable*> rows = m_matcher.TakeUnmatched(
        m_options, [&manager] { return manager.IsStopped(); },
        [this, &done](std::size_t at, std::size_t total) {
            // Kept for the last progress text: a stop after 250 of 900 rows has posted 200 last,
            // and the final call then posts 250.
            done = at;
            if (at % kProgressEvery == 0)
                PostProgressPos(kChannelCompare, OfText(at, total), Clamp(at));
        });
    for (CRowColorable* row : rows) {
        if (leftView == nullptr || leftView->GetList().GetColumnCount() == 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, kLocation, true);
            delete row;
            continue;
        }
        if (!AppendResultRow(row))
            delete row;
    }
    PostProgressPos(kChannelCompare, OfText(done, count), Clamp(done));
}

void CServerDiffRQLTypeBaseFrame::OnRunFinished()
{
    if (!ShowsInfoColumnOnly()) {
        for (CServerDiffTypeBaseView* view : {GetLeftView(), GetRightView()}) {
            if (view != nullptr)
                view->GetList().AutoSizeColumns(-1, true, true);
        }
    }
    // A stopped run can leave rows waiting for a partner and pair rows that CompareUnmatchedRows
    // never took; both are freed here.
    ClearMatchMap();
    const std::lock_guard<std::mutex> lock(m_stateLock);
    for (CRowColorable* row : m_pairRows)
        delete row;
    m_pairRows.clear();
}

CRetrieveDataThreadManager* CServerDiffRQLTypeBaseFrame::CreateRetrieveManager()
{
    return new CRetrieveRQLDataThreadManager;
}

BOOL CServerDiffRQLTypeBaseFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CServerDiffTypeBaseFrame::PreCreateWindow(cs);
    // The kind's own GetViewRuntimeClass answers here, because the object is fully constructed by
    // the time its window is created; a call from the base constructor could not reach it.
    SetViewClass(GetViewRuntimeClass());
    return result;
}

void CServerDiffRQLTypeBaseFrame::ClearMatchMap()
{
    m_matcher.Clear();
}

bool CServerDiffRQLTypeBaseFrame::HasNoResultColumns()
{
    CServerDiffTypeBaseView* view = GetLeftView();
    return view != nullptr && view->GetList().GetColumnCount() == 0;
}

// Relies on the count alone: one column is taken for the information column. Without a left view
// the answer is false.
bool CServerDiffRQLTypeBaseFrame::ShowsInfoColumnOnly()
{
    CServerDiffTypeBaseView* view = GetLeftView();
    return view != nullptr && view->GetList().GetColumnCount() == 1;
}

CRetrieveRQLDataThreadManager* CServerDiffRQLTypeBaseFrame::GetLeftRQLRetrieveManager() const
{
    return dynamic_cast<CRetrieveRQLDataThreadManager*>(GetLeftRetrieveManager());
}

CRetrieveRQLDataThreadManager* CServerDiffRQLTypeBaseFrame::GetRightRQLRetrieveManager() const
{
    return dynamic_cast<CRetrieveRQLDataThreadManager*>(GetRightRetrieveManager());
}

std::size_t CServerDiffRQLTypeBaseFrame::GetWaitingRowCount()
{
    return m_matcher.Size();
}

std::wstring CServerDiffRQLTypeBaseFrame::GetUserNameOnServer(std::uint16_t handle, long userId)
{
    // User ids must fit 16 bits before the cast: 65536 would become 0 and -1 would become 65535,
    // both naming another user. The empty text returned makes the caller compare the ids instead.
    if (!IsServerSide(handle) || userId < 0 || userId > 0xFFFF)
        return {};
    return CVQZServersData::GetUserName(handle, static_cast<unsigned short>(userId));
}
