// The assigned add-ons view's object list: adding objects by drop or call, the fill thread's
// batches and end, removals, the context menu and keys, and the stops the shell asks for.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/win/Kernel.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/addons/VThreadAddObjects.h"
#include "gui/controls/ContextMenu.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <algorithm>
#include <new>

namespace {

// The progress bar and its "n of m" text move once per 50 objects. With 120 objects the bar steps
// at 50 and 100; the last 20 do not move it, and the end of the fill hides it.
constexpr int kProgressStep = 50;
// During a fill the status line is rewritten when the list reaches a multiple of 100 rows, not for
// each row.
constexpr std::size_t kStatusRefreshEvery = 100;

// Formats a count through the default data texter, so that the status line and the progress text
// show numbers the same way.
std::wstring Grouped(std::uint64_t value)
{
    std::wstring text;
    KezAD::ADTexterDataDefault().GetText(text, static_cast<unsigned long>(value));
    return text;
}

} // namespace

// ---- The session pool's view of the fill ----

CVAssignedAddOnsView::IVExecuteSessionThreadAddObjects::IVExecuteSessionThreadAddObjects(CVAssignedAddOnsView* view)
    : m_pView(view)
{
    // A null view is reported but the object still comes into being, which is why the methods
    // below test m_pView again.
    if (!view)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// This call just asks for the stop and returns at once; waiting for the end is the separate
// WaitForThreadEnd.
void CVAssignedAddOnsView::IVExecuteSessionThreadAddObjects::DoStopThread()
{
    if (m_pView)
        m_pView->StopAddObjectsThread(false);
}

void CVAssignedAddOnsView::IVExecuteSessionThreadAddObjects::WaitForThreadEnd()
{
    // Returns at once when no fill exists or its thread has no handle. The wait does not delete
    // the thread object, which stays until OnEndFillList runs in the view.
    if (m_pView && m_pView->m_pThreadAddObjects && m_pView->m_pThreadAddObjects->GetThreadHandle())
        WaitForSingleObject(m_pView->m_pThreadAddObjects->GetThreadHandle(), INFINITE);
}

// ---- Rules ----

bool CVAssignedAddOnsView::IsItemCountRefreshPoint(std::size_t listed)
{
    // Counts at which an inserted row also updates the list's item count, so that the first rows
    // show early. Other rows become part of the count at the next such point or in OnEndFillList.
    return listed == 5 || listed == 10 || listed == 20 || listed == 50 || listed == 100;
}

bool CVAssignedAddOnsView::IsServerUsable(std::uint16_t serverId)
{
    // The server must be known, valid and support add-ons. A deploy replication server passes only
    // with a session priority of exactly 2048; other servers pass whatever their priority.
    const CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server || !server->IsValid() || !server->Supports(CVDBConstants::eFeatureAddons))
        return false;
    return !server->IsDeployReplicationServer() || server->GetSessionPriority() == 2048;
}

bool CVAssignedAddOnsView::IsEditBusy()
{
    // Busy blocks adding, dropping and the user's removals. Without an Edit view nothing can be
    // busy, so a null pointer gives false.
    return m_pDisplayTypeEditView && m_pDisplayTypeEditView->IsBusy();
}

bool CVAssignedAddOnsView::IsAssigning() const
{
    // Narrower question than IsEditBusy: RemoveObject asks it because a removal that comes from
    // outside needs to hold back just while an assignment is applied.
    return m_pDisplayTypeEditView && m_pDisplayTypeEditView->IsApplying();
}

void CVAssignedAddOnsView::StopAssignment()
{
    if (m_pDisplayTypeEditView)
        m_pDisplayTypeEditView->DoStopThread(false, false);
}

void CVAssignedAddOnsView::SetClosing(bool closing)
{
    // The flag is kept here as well as passed on, because OnEndFillList reads it to leave the
    // display types alone while the view closes.
    m_bClosing = closing;
    if (m_pDisplayTypeEditView)
        m_pDisplayTypeEditView->SetClosing(closing);
}

// ---- Adding objects ----

void CVAssignedAddOnsView::AddObjects(std::vector<CRowFiles*>& rows, CWnd* caption)
{
    // Takes over the rows it handles: each is deleted and popped from the vector. On an early
    // return the remaining rows stay in the vector and still belong to the caller, as OnDropEx
    // relies on.
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsView::AddObjects");
    if (rows.empty() || IsEditBusy() || IsFillRunning() || !rows.front())
        return;
    // The first row decides the server of the whole fill, and the view lists objects of one server
    // at a time.
    const std::uint16_t serverId = rows.front()->GetServerIndex();
    if (!IsServerUsable(serverId))
        return;
    // Objects of another server replace the listed ones. ClearObjects sets m_usServerId to 0, so
    // the block below then adopts the new server and rewrites the caption.
    if (m_usServerId != 0 && m_usServerId != serverId)
        ClearObjects(false);
    if (!m_pDisplayTypeEditView || !m_pDisplayTypeEditView->GetSafeHwnd())
        return;
    m_pDisplayTypeEditView->Init();
    m_strSearchText.clear();
    if (m_usServerId == 0) {
        m_usServerId = serverId;
        if (caption && caption->GetSafeHwnd()) {
            const std::wstring* name = CKezDbServers::Instance()->GetServerName(serverId);
            caption->SetWindowTextW((L"Add-ons '" + (name ? *name : std::wstring()) + L"'").c_str());
        }
    }

    std::set<CVQZTemplate> templates;
    const std::int32_t published = NVQZAddons::eStagePublished;
    CVQZServersData::GetAddOnTemplates(m_usServerId, &templates, &published);
    // The thread's constructor throws on a missing window or server number. At this point no row
    // has been touched, so returning leaves the whole vector to the caller.
    std::unique_ptr<CVThreadAddObjects> thread;
    try {
        thread = std::make_unique<CVThreadAddObjects>(GetSafeHwnd(), &m_ExecuteSessionThread, m_usServerId,
                                                      std::move(templates));
    } catch (const std::exception&) {
        return;
    }

    std::uint32_t queued = 0;
    // Catches duplicates within this call. m_mapObjects cannot do so, since it learns of an object
    // when its batch arrives. With A, A and B given and B already listed, one object is queued.
    std::set<CUUID> taken;
    while (!rows.empty()) {
        CRowFiles* row = rows.back();
        if (!row) {
            rows.pop_back();
            continue;
        }
        const CUUID uuid(row->GetUUID());
        // Rows of another server than the first one's do not belong to this fill.
        if (row->GetServerIndex() != m_usServerId || m_mapObjects.contains(uuid) || !taken.insert(uuid).second) {
            delete row;
            rows.pop_back();
            continue;
        }
        // The thread gets its own copy. The original is deleted after the copy is queued, so a
        // failed allocation leaves the current row in the vector for the caller.
        std::unique_ptr<CRowFiles> copy(new (std::nothrow) CRowFiles(*row));
        if (!copy)
            return;
        thread->QueueObject(std::move(copy));
        ++queued;
        delete row;
        rows.pop_back();
    }
    // Nothing new to read: the thread object, never started, goes with its unique_ptr, and the
    // progress controls have not been shown yet.
    if (queued == 0)
        return;

    // The list has no delete command while the fill runs; OnEndFillList, or ClearServer when it
    // ends the fill itself, puts kCmdRemoveSelected back.
    SetDeleteCommand(0);
    m_uiObjectsToAdd = queued;
    m_uiObjectsAdded = 0;
    m_bStopAsked = false;
    LayoutStatusLine(true);
    m_pbProgress.SetRange32(0, static_cast<int>(queued));
    m_pbProgress.SetPos(0);
    m_pbProgress.SetStep(kProgressStep);
    m_pbProgress.SetWindowTextW((L"0 of " + Grouped(queued)).c_str());
    m_pbProgress.ShowWindow(SW_SHOW);
    m_pbCancel.ShowWindow(SW_SHOW);
    m_pbCancel.EnableWindow(TRUE);
    EnableDisplayTypes(false);
    // The id must be set before the start, because the thread sends it with its messages. A new
    // number for each fill lets the handlers drop late messages of an earlier one.
    thread->SetFillId(++m_lFillId);
    // From here the view owns the thread through a raw pointer, and OnEndFillList deletes it. A
    // failed start goes through that same handler, so controls, counters and pointer are reset in
    // one place.
    m_pThreadAddObjects = thread.release();
    if (!m_pThreadAddObjects->Start(nullptr))
        OnEndFillList(CVThreadAddObjects::eResultOutOfMemory, m_lFillId);
}

void CVAssignedAddOnsView::AddObjectRow(const CRowFiles& row, bool updateCount)
{
    // The list gets a row object of its own, made from the thread's row, which the caller deletes
    // with its entry.
    auto* listed = new (std::nothrow) CRowFilesForVListCtrlI(row);
    if (!listed)
        return;
    // A file's picture is left undetermined: the list draws it as the explorer does, from the
    // object's stored icon or its type, into the list's images.
    if (row.GetType() == CRowFiles::kTypeFolder)
        listed->SetImage(kImageFolder);
    else if (row.GetType() == CRowFiles::kTypeProject)
        listed->SetImage(kImageProject);
    else
        listed->SetImage(-1);
    // A refused insert leaves the row with this method, which must delete it; after a successful
    // one the list holds it.
    if (!m_lcObjects.InsertRow(listed, updateCount))
        delete listed;
}

LRESULT CVAssignedAddOnsView::OnAddEntriesToList(WPARAM wParam, LPARAM lParam)
{
    // The message arrives as a raw pointer and is owned from the first line on, so each return
    // below frees it together with the entries still in it.
    std::unique_ptr<CDynamicCastEnabler> owned(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    auto* message = dynamic_cast<CVThreadAddObjects::CVMessageAddEntriesToList*>(owned.get());
    if (!message || message->m_deqEntries.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    // A batch of a fill that was stopped and ended already (the view emptied since).
    if (!m_pThreadAddObjects || lParam != m_lFillId)
        return 0;
    while (!message->m_deqEntries.empty()) {
        // The entry leaves the deque as soon as it has an owner here; otherwise the message's
        // destructor would delete it a second time.
        std::unique_ptr<CVThreadAddObjects::SEntry> entry(message->m_deqEntries.front());
        message->m_deqEntries.pop_front();
        if (!entry || !entry->m_pRow)
            continue;
        const CUUID uuid(entry->m_pRow->GetUUID());
        // The index operator creates the record even for an object without add-ons. AddObjects and
        // RemoveObject rely on it to tell that the object is listed.
        std::set<CUUID>& templateIds = m_mapObjects[uuid];
        std::map<CUUID, const CVAssignedAddOn*>& brought = m_mapObjectAddOns[uuid];
        for (auto& [templateId, addOn] : entry->m_mapAddOns) {
            // Ownership passes to m_AssignedAddOns only when Add accepts the add-on; a refused one
            // is deleted with the entry. The pointer kept in brought owns nothing and lets
            // ForgetObject take out exactly what this object added.
            if (m_AssignedAddOns.Add(templateId, addOn.get())) {
                brought[templateId] = addOn.release();
                templateIds.insert(templateId);
            }
        }
        // The count the list will have after this insert: with 4 rows present it is 5, a refresh
        // point, so the item count is updated with the row.
        const std::size_t listed = m_lcObjects.GetRowCount() + 1;
        AddObjectRow(*entry->m_pRow, IsItemCountRefreshPoint(listed));
        if (listed % kStatusRefreshEvery == 0)
            UpdateStatusText(true);
        ++m_uiObjectsAdded;
        if (m_uiObjectsAdded % kProgressStep == 0) {
            m_pbProgress.StepIt();
            m_pbProgress.SetWindowTextW((Grouped(m_uiObjectsAdded) + L" of " + Grouped(m_uiObjectsToAdd)).c_str());
        }
    }
    return 0;
}

LRESULT CVAssignedAddOnsView::OnEndFillList(WPARAM wParam, LPARAM lParam)
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsView::OnEndFillList");
    // A fill that ClearServer has already ended leaves its end message in the queue. By then the
    // pointer is null, or a newer fill has another id, and the message is dropped.
    if (!m_pThreadAddObjects || lParam != m_lFillId)
        return 0;
    const auto result = static_cast<DWORD>(wParam);
    // Most rows were inserted without updating the item count, so the list learns its full length
    // here.
    m_lcObjects.SetItemCountEx(static_cast<int>(m_lcObjects.GetRowCount()), LVSICF_NOINVALIDATEALL);
    // Selecting comes before the final text, which reads the selection: three objects read without
    // a prior selection give "3 objects / 1 selected".
    if (m_lcObjects.GetRowCount() > 0 && m_lcObjects.GetSelectedCount() == 0)
        m_lcObjects.SelectRowAt(0, true, true);
    m_pbProgress.ShowWindow(SW_HIDE);
    m_pbCancel.ShowWindow(SW_HIDE);
    LayoutStatusLine(false);
    ShowFinalStatusText(result);
    m_lcObjects.Invalidate();
    // The end message is posted from inside the thread's body, which may still be returning.
    // Deleting the object before the thread has ended would pull its members away from under it.
    if (m_pThreadAddObjects->GetThreadHandle())
        WaitForSingleObject(m_pThreadAddObjects->GetThreadHandle(), INFINITE);
    delete m_pThreadAddObjects;
    m_pThreadAddObjects = nullptr;
    m_uiObjectsToAdd = 0;
    m_uiObjectsAdded = 0;
    m_bStopAsked = false;
    // The fill's state is fully reset by now; a closing view just skips the work on display types,
    // the delete command and the sound.
    if (m_bClosing)
        return 0;
    EnableDisplayTypes(true);
    if (m_iCurrentDisplayType == eDisplayTypeEdit) {
        RefreshDisplayTypes(true, false);
    } else {
        m_tabDisplayTypes.SetCurSel(eDisplayTypeEdit);
        SwitchDisplayType(eDisplayTypeEdit);
    }
    SetDeleteCommand(kCmdRemoveSelected);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

void CVAssignedAddOnsView::StopAddObjectsThread(bool wait)
{
    // A second request returns at once, even with wait set. A caller that must wait although a
    // stop was already asked clears m_bStopAsked first, as ClearServer does.
    if (!m_pThreadAddObjects || m_bStopAsked)
        return;
    m_bStopAsked = true;
    if (m_pbCancel.GetSafeHwnd())
        m_pbCancel.EnableWindow(FALSE);
    m_pThreadAddObjects->RequestStop();
    // After this wait the thread has ended, but its object and its queued end message remain;
    // OnEndFillList still has to clean up.
    if (wait)
        WaitForSingleObject(m_pThreadAddObjects->GetThreadHandle(), INFINITE);
}

void CVAssignedAddOnsView::OnBnClickedPbCancel()
{
    StopAddObjectsThread(false);
}

// ---- Status line ----

std::wstring CVAssignedAddOnsView::FormatObjectCount(std::uint64_t count)
{
    return Grouped(count) + (count == 1 ? L" object" : L" objects");
}

std::wstring CVAssignedAddOnsView::FormatFinalStatus(std::uint64_t count, std::uint64_t selected, bool hasServer,
                                                     DWORD result)
{
    // The result is spelled out only when the view has a server. Three objects with one selected
    // give "3 objects / 1 selected" when done and "3 objects (Canceled!)" after a cancel; an empty
    // finished fill gives "0 objects".
    std::wstring text = FormatObjectCount(count);
    if (!hasServer)
        return text;
    switch (result) {
    case CVThreadAddObjects::eResultDone:
        if (count > 0)
            text += L" / " + Grouped(selected) + L" selected";
        break;
    case CVThreadAddObjects::eResultCanceled:
        text += L" (Canceled!)";
        break;
    case CVThreadAddObjects::eResultNoSession:
        text += L" (Failed to acquire session!)";
        break;
    case CVThreadAddObjects::eResultOutOfMemory:
        text += L" (Out of memory!)";
        break;
    default:
        text += L" (Unknown errror!)";
        break;
    }
    return text;
}

std::uint64_t CVAssignedAddOnsView::GetSelectedCount() const
{
    return m_lcObjects.GetSafeHwnd() ? m_lcObjects.GetSelectedCount() : 0;
}

void CVAssignedAddOnsView::UpdateStatusText(bool duringFill)
{
    if (!m_stStatus.GetSafeHwnd())
        return;
    const std::uint64_t count = m_lcObjects.GetRowCount();
    std::wstring text = FormatObjectCount(count);
    // The selection is left out while a fill runs and for an empty list, so the line then shows
    // the bare count.
    if (!duringFill && !IsFillRunning() && count > 0)
        text += L" / " + Grouped(GetSelectedCount()) + L" selected";
    m_stStatus.SetWindowTextW(text.c_str());
}

void CVAssignedAddOnsView::ShowFinalStatusText(DWORD result)
{
    if (m_stStatus.GetSafeHwnd())
        m_stStatus.SetWindowTextW(
            FormatFinalStatus(m_lcObjects.GetRowCount(), GetSelectedCount(), m_usServerId != 0, result).c_str());
}

std::wstring CVAssignedAddOnsView::GetStatusText() const
{
    std::wstring text;
    if (m_stStatus.GetSafeHwnd())
        m_stStatus.GetWindowText(text);
    return text;
}

std::wstring CVAssignedAddOnsView::GetProgressText() const
{
    std::wstring text;
    if (m_pbProgress.GetSafeHwnd())
        m_pbProgress.GetWindowText(text);
    return text;
}

void CVAssignedAddOnsView::LayoutStatusLine(bool filling)
{
    if (!m_stStatus.GetSafeHwnd())
        return;
    // The status text shares its line with the progress controls. While filling it ends 4 pixels
    // before the progress bar; otherwise it reaches the right edge of the hidden Cancel button.
    // With a left edge of 10 and a bar at 300 the width is 286, and it never drops below 1.
    CRect status;
    CRect end;
    m_stStatus.GetWindowRect(&status);
    (filling ? static_cast<CWnd&>(m_pbProgress) : static_cast<CWnd&>(m_pbCancel)).GetWindowRect(&end);
    ScreenToClient(&status);
    ScreenToClient(&end);
    const int right = filling ? end.left - 4 : end.right;
    m_stStatus.SetWindowPos(nullptr, 0, 0, std::max(1, right - static_cast<int>(status.left)), status.Height(),
                            SWP_NOMOVE | SWP_NOZORDER);
}

// ---- Removing objects ----

bool CVAssignedAddOnsView::ForgetObject(const CUUID& uuid)
{
    // Takes back the add-on pointers this object brought, so that add-ons other objects brought
    // for the same template stay. The result tells whether the object was known.
    if (const auto brought = m_mapObjectAddOns.find(uuid); brought != m_mapObjectAddOns.end()) {
        for (const auto& [templateId, addOn] : brought->second)
            m_AssignedAddOns.Remove(templateId, addOn);
        m_mapObjectAddOns.erase(brought);
    }
    return m_mapObjects.erase(uuid) == 1;
}

bool CVAssignedAddOnsView::CanRemoveSelected()
{
    return m_lcObjects.GetRowCount() > 0 && GetSelectedCount() > 0 && !IsEditBusy() && !IsFillRunning();
}

bool CVAssignedAddOnsView::CanRemoveAll()
{
    return m_lcObjects.GetRowCount() > 0 && !IsEditBusy() && !IsFillRunning();
}

void CVAssignedAddOnsView::RemoveObjects(bool selectedOnly)
{
    // The command handlers and the key shortcuts come here without a check of their own, so the
    // rule is enforced at this place and not just by greyed menu items.
    if (!(selectedOnly ? CanRemoveSelected() : CanRemoveAll()))
        return;
    m_bRemoving = true;
    if (selectedOnly) {
        m_lcObjects.SetRedraw(FALSE);
        // Runs from the last row to the first, because a deletion moves the rows behind it. With
        // rows 1 and 3 selected, 3 goes first and 1 keeps its index.
        for (std::uint64_t index = m_lcObjects.GetRowCount(); index-- > 0;) {
            if ((m_lcObjects.GetItemState(static_cast<int>(index), LVIS_SELECTED) & LVIS_SELECTED) == 0)
                continue;
            const auto* row = dynamic_cast<const CRowFiles*>(m_lcObjects.GetRowAt(index));
            if (!row || !ForgetObject(CUUID(row->GetUUID())))
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            m_lcObjects.DeleteRowAt(index, false, false, false);
        }
        // The item count is set once after the loop, while redrawing is still off, and the list is
        // then painted a single time.
        m_lcObjects.SetItemCountEx(static_cast<int>(m_lcObjects.GetRowCount()), LVSICF_NOINVALIDATEALL);
        m_lcObjects.SetRedraw(TRUE);
        m_lcObjects.Invalidate();
    } else {
        // The merged add-ons are not cleared in this branch; OnObjectsRemoved does it when it
        // finds the list empty.
        m_lcObjects.DeleteAllRows();
        m_mapObjects.clear();
        m_mapObjectAddOns.clear();
    }
    OnObjectsRemoved();
    m_bRemoving = false;
}

void CVAssignedAddOnsView::OnObjectsRemoved()
{
    // An emptied list drops the cached details and XML of the current object but keeps
    // m_usServerId. More objects of the same server can follow directly, while another server's
    // objects make AddObjects call ClearObjects.
    if (m_lcObjects.GetRowCount() == 0) {
        m_uuidCurrentObject = CUUID();
        m_setCurrentAddOns.clear();
        m_bCurrentAddOnsRead = false;
        m_strXML.clear();
        m_bXMLBuilt = false;
        m_AssignedAddOns.Clear();
        m_mapObjectAddOns.clear();
        if (m_pDisplayTypeEditView && m_pDisplayTypeEditView->GetSafeHwnd()) {
            m_pDisplayTypeEditView->Init();
            ShowObjectDetails(nullptr);
            RefreshDisplayTypes(true, true);
        }
    } else {
        if (GetSelectedCount() == 0)
            m_lcObjects.SelectRowAt(0, true, true);
        // The merged add-ons no longer match the objects: the Edit display type refills.
        if (m_pDisplayTypeEditView && m_pDisplayTypeEditView->GetSafeHwnd()) {
            m_pDisplayTypeEditView->Init();
            RefreshDisplayTypes(true, false);
        }
    }
    UpdateStatusText();
}

void CVAssignedAddOnsView::ClearObjects(bool reset)
{
    // Expects that no fill is running: AddObjects refuses to start during one and ClearServer ends
    // it first. A batch with the current fill id would otherwise list its objects again.
    m_setCurrentAddOns.clear();
    m_bCurrentAddOnsRead = false;
    m_AssignedAddOns.Clear();
    m_strXML.clear();
    m_bXMLBuilt = false;
    m_uuidCurrentObject = CUUID();
    m_mapObjects.clear();
    m_mapObjectAddOns.clear();
    if (m_lcObjects.GetSafeHwnd())
        m_lcObjects.DeleteAllRows();
    UpdateStatusText();
    // With the server back at 0, the next AddObjects adopts the server of its first row.
    m_usServerId = 0;
    ShowObjectDetails(nullptr);
    RefreshDisplayTypes(true, reset);
}

void CVAssignedAddOnsView::ClearServer(std::uint16_t serverId)
{
    // Calls for a server the view does not show are ignored, as is 0, which stands for a view
    // without a server.
    if (serverId != m_usServerId || serverId == 0 || !m_pDisplayTypeEditView)
        return;
    if (m_pThreadAddObjects) {
        // If the user has already pressed Cancel, the flag would make the stop return without
        // waiting, so it is reset first.
        m_bStopAsked = false;
        StopAddObjectsThread(true);
        // The end message is still queued: the fill ends here, now, without showing the
        // display types of a server that goes.
        const bool closing = m_bClosing;
        // Posing as closing makes OnEndFillList return before it touches the display types. The
        // two steps still needed from its skipped part are done right after the real flag is
        // restored.
        m_bClosing = true;
        OnEndFillList(CVThreadAddObjects::eResultCanceled, m_lFillId);
        m_bClosing = closing;
        EnableDisplayTypes(true);
        SetDeleteCommand(kCmdRemoveSelected);
    }
    m_pDisplayTypeEditView->DoStopThread(false, true);
    m_pDisplayTypeEditView->Init();
    ClearObjects(true);
}

void CVAssignedAddOnsView::RemoveObject(std::uint16_t serverId, const CUUID& uuid)
{
    if (serverId != m_usServerId || !m_mapObjects.contains(uuid))
        return;
    // The assignment reads the objects while it runs; its end leaves the stale object, which
    // the server then no longer knows and which the next assignment skips.
    if (IsAssigning())
        return;
    // The records go first, then the row; OnObjectsRemoved comes last because it decides by the
    // remaining row count.
    ForgetObject(uuid);
    m_lcObjects.DeleteMatchingRow(CRowFilesPrimaryKey(uuid));
    OnObjectsRemoved();
}

// ---- Commands ----

void CVAssignedAddOnsView::PrepareContextMenu(CMenu& popup)
{
    const auto enable = [&popup](UINT id, bool on) { popup.EnableMenuItem(id, on ? MF_ENABLED : MF_GRAYED); };
    // Removal follows the same tests RemoveObjects applies, and Properties needs exactly one
    // selected row.
    enable(kCmdRemoveSelected, CanRemoveSelected());
    enable(kCmdRemoveAll, CanRemoveAll());
    enable(kCmdProperties, GetSelectedCount() == 1);
    popup.SetDefaultItem(kCmdProperties);
}

void CVAssignedAddOnsView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!HasObjectList() || !ContextMenuPointInControl(m_lcObjects, pWnd, point))
        return;
    TrackContextMenu(*this, kMenuResource, point, [this](CMenu& popup) { PrepareContextMenu(popup); });
}

BOOL CVAssignedAddOnsView::PreTranslateMessage(MSG* pMsg)
{
    // The high bit of GetKeyState means the key is down. Alt must be up, which also leaves out
    // AltGr, since Windows reports that as Ctrl plus Alt. The key is consumed even when
    // RemoveObjects declines.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == 'A' || pMsg->wParam == 'a') &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0 && (GetKeyState(VK_SHIFT) & 0x8000) != 0 &&
        (GetKeyState(VK_MENU) & 0x8000) == 0) {
        RemoveObjects(false);
        return TRUE;
    }
    return CResizableFormView::PreTranslateMessage(pMsg);
}

void CVAssignedAddOnsView::OnCommandRemoveSelected()
{
    RemoveObjects(true);
}

void CVAssignedAddOnsView::OnCommandRemoveAll()
{
    RemoveObjects(false);
}

void CVAssignedAddOnsView::OnDeleteKeyLcObjects(NMHDR*, LRESULT* pResult)
{
    RemoveObjects(true);
    if (pResult)
        *pResult = 0;
}

void CVAssignedAddOnsView::ShowPropertiesOfRow(const CRowFiles& row)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main)
        return;
    // The main frame gets a modifiable copy and not the list's own row; the copy ends with this
    // call.
    CRowFiles copy(row);
    main->ShowPropertiesOfRow(this, &copy);
}

void CVAssignedAddOnsView::OnCommandProperties()
{
    // Double clicks arrive here too, so one with no row or several rows selected does nothing.
    if (GetSelectedCount() != 1)
        return;
    const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
    if (const auto* row = dynamic_cast<const CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index))))
        ShowPropertiesOfRow(*row);
}

void CVAssignedAddOnsView::OnDblclkLcObjects(NMHDR*, LRESULT* pResult)
{
    OnCommandProperties();
    if (pResult)
        *pResult = 0;
}

// ---- Drops ----

CVAssignedAddOnsView* CVAssignedAddOnsView::CKezDropTargetLcObjects::GetView(CWnd* wnd) const
{
    // The drop target sits on the list, so the view is found as the list's parent, and the list
    // must be that view's own object list.
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    auto* view = list ? dynamic_cast<CVAssignedAddOnsView*>(list->GetParent()) : nullptr;
    if (!view || list != &view->GetObjectList()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return nullptr;
    }
    return view;
}

DROPEFFECT CVAssignedAddOnsView::CKezDropTargetLcObjects::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD,
                                                                     CPoint)
{
    CVAssignedAddOnsView* view = GetView(wnd);
    // The checks run from the cheapest on, and the server id is read only after HasServer has
    // confirmed that there is one. The link effect tells the user that objects are referenced, not
    // moved.
    if (!view || view->IsEditBusy() || view->IsFillRunning())
        return DROPEFFECT_NONE;
    if (m_files.GetCount(dataObject) == 0 || !m_files.HasServer(dataObject))
        return DROPEFFECT_NONE;
    return view->IsServerUsable(m_files.GetSourceServerId()) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

DROPEFFECT CVAssignedAddOnsView::CKezDropTargetLcObjects::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT,
                                                                   DROPEFFECT, CPoint)
{
    // The destructor resets the target's cache on every way out, so data of this drop does not
    // reach the next drag.
    struct SReset
    {
        CKezDropTargetLcObjects& target;
        ~SReset() { target.ResetCache(); }
    } reset{*this};
    CVAssignedAddOnsView* view = GetView(wnd);
    // Asked again although OnDragOver did, since a fill or an edit may have begun in the meantime.
    if (!view || view->IsEditBusy() || view->IsFillRunning())
        return DROPEFFECT_NONE;
    std::vector<CRowFiles*> rows;
    // Dragged rows that are not files rows are passed over. The others are copied, because
    // AddObjects deletes the rows it takes.
    for (const CRow* dragged : m_files.LoadAll(dataObject)) {
        if (const auto* file = dynamic_cast<const CRowFiles*>(dragged))
            rows.push_back(new CRowFiles(*file));
    }
    if (rows.empty())
        return DROPEFFECT_NONE;
    view->AddObjects(rows, view->GetCaptionWindow());
    // AddObjects has popped what it consumed, so this deletes just the rows it left behind, for
    // instance after an early return.
    for (CRowFiles* left : rows)
        delete left;
    view->SetFocus();
    return DROPEFFECT_LINK;
}
