// The assigned add-ons view's display types: their frames and tabs, the current and the pending
// object, the reading of the current object's add-ons and their XML text, and the header of the
// current object.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeTextView.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeXMLView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/addons/VThreadAddObjects.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <memory>
#include <new>

namespace {

using View = CVAssignedAddOnsView;

// Serves twice: as the purpose given when the session is acquired and as the prefix of the error
// message if the read fails.
constexpr const wchar_t* kReadPurpose = L"CVAssignedAddOnsView::GetAddonsAssigned - GetAddons";
constexpr const wchar_t* kXmlPurpose = L"CVAssignedAddOnsView::GetAddonsXML - GetAddonsXML";
// Child, clipping siblings and children; shown when its display type becomes current.
constexpr DWORD kDisplayFrameStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// The server id of no server.
constexpr std::uint16_t kAnyServer = 255;

// Builds one frame as a child window of the view, which is also passed to the frame's constructor.
// Returns null both when the allocation fails and when the window cannot be created, so callers
// test only the pointer.
template <class Frame> Frame* CreateDisplayFrame(View* host)
{
    auto* frame = new (std::nothrow) Frame(host);
    if (!frame)
        return nullptr;
    // The 400 by 300 rectangle is provisional; PlaceDisplayTypeFrame gives the frame its real size
    // when its display type becomes current.
    if (!frame->Create(nullptr, kez::shell::kFrameWithinWndName, kDisplayFrameStyle, CRect(0, 0, 400, 300), host,
                       nullptr, 0, nullptr)) {
        // Deleted by hand because no window exists yet whose end would delete the frame.
        delete frame;
        return nullptr;
    }
    return frame;
}

// Gives an empty text while the control has no window, so the header getters can be called before
// the form exists.
std::wstring WindowText(const CWnd& wnd)
{
    std::wstring text;
    if (wnd.GetSafeHwnd())
        wnd.GetWindowText(text);
    return text;
}

} // namespace

// ---- Frames and tabs ----

std::wstring CVAssignedAddOnsView::GetDisplayTypeName(std::int32_t type)
{
    switch (type) {
    case eDisplayTypeText:
        return L"Text";
    case eDisplayTypeEdit:
        return L"Edit";
    case eDisplayTypeXML:
        return L"XML";
    default:
        return L"Unknown!";
    }
}

// Adds the tab at the end and the frame at the back of the vector, while GetDisplayTypeFrame looks
// frames up by type number. The types must therefore be added in the order Text, Edit, XML. An
// unknown type returns before a tab or a slot is added, which keeps both in step.
bool CVAssignedAddOnsView::AddDisplayType(std::int32_t type)
{
    CFrameWnd* frame = nullptr;
    switch (type) {
    case eDisplayTypeText:
        if (auto* text = CreateDisplayFrame<CVAssignedAddOnsDisplayTypeTextFrame>(this)) {
            // The view pointer stays null when its frame failed, which is why users of these
            // pointers test them before each use.
            m_pDisplayTypeTextView = text->GetViewTyped();
            frame = text;
        }
        break;
    case eDisplayTypeEdit:
        if (auto* edit = CreateDisplayFrame<CVAssignedAddOnsDisplayTypeEditFrame>(this)) {
            m_pDisplayTypeEditView = edit->GetViewTyped();
            frame = edit;
        }
        break;
    case eDisplayTypeXML:
        if (auto* xml = CreateDisplayFrame<CVAssignedAddOnsDisplayTypeXMLFrame>(this)) {
            m_pDisplayTypeXMLView = xml->GetViewTyped();
            frame = xml;
        }
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // The tab stays without a frame when the frame failed, so that tab index and type agree.
    const int count = m_tabDisplayTypes.GetItemCount();
    const std::wstring name = GetDisplayTypeName(type);
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    // The structure wants a writable pointer although inserting only reads the text. The local
    // string has to live until InsertItem has returned.
    item.pszText = const_cast<LPWSTR>(name.c_str());
    item.iImage = type;
    item.lParam = reinterpret_cast<LPARAM>(frame);
    if (m_tabDisplayTypes.InsertItem(count, &item) != count)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_vecDisplayTypeFrames.push_back(frame);
    return frame != nullptr;
}

void CVAssignedAddOnsView::CreateDisplayTypes()
{
    // The order of these calls fixes the tab indexes. In a text-only view the vector holds one
    // frame, so index 1 or 2 finds no frame and SwitchDisplayType refuses it.
    AddDisplayType(eDisplayTypeText);
    if (IsTextOnly())
        return;
    AddDisplayType(eDisplayTypeEdit);
    AddDisplayType(eDisplayTypeXML);
}

void CVAssignedAddOnsView::DestroyDisplayTypes()
{
    // Taken by reference so that each slot is emptied right after its window is destroyed; a
    // lookup made while a later frame goes down then gets null instead of a deleted frame.
    for (CFrameWnd*& frame : m_vecDisplayTypeFrames) {
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        frame = nullptr;
    }
    m_vecDisplayTypeFrames.clear();
    m_pDisplayTypeEditView = nullptr;
    m_pDisplayTypeTextView = nullptr;
    m_pDisplayTypeXMLView = nullptr;
}

CFrameWnd* CVAssignedAddOnsView::GetDisplayTypeFrame(std::int32_t type) const
{
    // Covers eDisplayTypeNone (-1), the state before the first switch, as well as types that were
    // not added. A valid index can still give null, when that frame could not be created.
    if (type < 0 || static_cast<std::size_t>(type) >= m_vecDisplayTypeFrames.size())
        return nullptr;
    return m_vecDisplayTypeFrames[static_cast<std::size_t>(type)];
}

CWnd* CVAssignedAddOnsView::GetCaptionWindow()
{
    // Climbs the parent chain and stops at the first dockable pane, even if that pane has no
    // window, in which case the result is null.
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent())
        if (auto* pane = dynamic_cast<CVAssignedAddOnsDockablePane*>(wnd))
            return pane->GetSafeHwnd() ? pane : nullptr;
    return nullptr;
}

void CVAssignedAddOnsView::PlaceDisplayTypeFrame()
{
    CFrameWnd* frame = GetDisplayTypeFrame(m_iCurrentDisplayType);
    if (!frame || !frame->GetSafeHwnd() || !m_tabDisplayTypes.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect area;
    m_tabDisplayTypes.GetWindowRect(&area);
    ScreenToClient(&area);
    // With FALSE the tab control's rectangle becomes its display area below the tabs. Only its top
    // edge is used: the frame takes the full client width and reaches down to the client's bottom.
    // With a client of 600 by 400 and a top of 120, the frame lands at (0, 120) and measures 600
    // by 280.
    m_tabDisplayTypes.AdjustRect(FALSE, &area);
    frame->SetWindowPos(&CWnd::wndTop, client.left, area.top, client.Width(), client.bottom - area.top, 0);
}

void CVAssignedAddOnsView::EnableDisplayTypes(bool enable)
{
    // Only the current frame is switched; the tabs go along with it so that the user cannot change
    // to a frame this call did not touch.
    if (CFrameWnd* frame = GetDisplayTypeFrame(m_iCurrentDisplayType))
        frame->EnableWindow(enable ? TRUE : FALSE);
    if (m_tabDisplayTypes.GetSafeHwnd())
        m_tabDisplayTypes.EnableWindow(enable ? TRUE : FALSE);
}

// Does not move the tab selection: callers select the tab first or pass the index the control
// reports. An index of -1, meaning no selected tab, is refused.
void CVAssignedAddOnsView::SwitchDisplayType(int index)
{
    if (index < 0 || index >= m_tabDisplayTypes.GetItemCount() ||
        static_cast<std::size_t>(index) >= m_vecDisplayTypeFrames.size()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CWaitCursor wait;
    if (CFrameWnd* previous = GetDisplayTypeFrame(m_iCurrentDisplayType)) {
        previous->ShowWindow(SW_HIDE);
        Invalidate();
    }
    // Must be set before the next two calls, since both placing and refreshing work on the current
    // type. The frame is shown last, when it already has its size and content.
    m_iCurrentDisplayType = index;
    PlaceDisplayTypeFrame();
    RefreshDisplayTypes(true, false);
    if (CFrameWnd* frame = GetDisplayTypeFrame(index))
        frame->ShowWindow(SW_SHOW);
    else
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

void CVAssignedAddOnsView::OnSelChangeTabs(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    SwitchDisplayType(m_tabDisplayTypes.GetCurSel());
}

// ---- Refreshing the display types ----

void CVAssignedAddOnsView::RefreshDisplayTypes(bool objectsChanged, bool reset)
{
    // The Edit display type works on the merged add-ons of the listed objects, so it is refilled
    // only when those may have changed. A mere change of selection passes false and leaves it
    // alone.
    if (m_iCurrentDisplayType == eDisplayTypeEdit && objectsChanged && m_pDisplayTypeEditView &&
        m_pDisplayTypeEditView->GetSafeHwnd())
        m_pDisplayTypeEditView->Display();
    // A reset also empties this view while another tab is current, but the text is built and
    // displayed only for the current one. The same holds for Text below, so add-ons are read when
    // a tab needs them.
    if ((m_iCurrentDisplayType == eDisplayTypeXML || reset) && m_pDisplayTypeXMLView &&
        m_pDisplayTypeXMLView->GetSafeHwnd()) {
        if (reset)
            m_pDisplayTypeXMLView->Init();
        if (m_iCurrentDisplayType == eDisplayTypeXML) {
            GetAddonsXML();
            m_pDisplayTypeXMLView->Display(m_uuidCurrentObject, m_strXML, m_strSearchText);
        }
    }
    if ((m_iCurrentDisplayType == eDisplayTypeText || reset) && m_pDisplayTypeTextView &&
        m_pDisplayTypeTextView->GetSafeHwnd()) {
        if (reset)
            m_pDisplayTypeTextView->Init();
        if (m_iCurrentDisplayType == eDisplayTypeText) {
            GetAddonsAssigned();
            m_pDisplayTypeTextView->Display(m_uuidCurrentObject, m_strSearchText);
        }
    }
}

void CVAssignedAddOnsView::ShowText(const std::wstring& text, const std::wstring& search)
{
    if (GetSafeHwnd() && m_pDisplayTypeTextView && m_pDisplayTypeTextView->GetSafeHwnd() &&
        m_iCurrentDisplayType == eDisplayTypeText)
        m_pDisplayTypeTextView->SetText(text, search);
}

// ---- The current object ----

void CVAssignedAddOnsView::OnItemChangedObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only state changes, which include selection, matter here; while closing or destroying, the
    // windows are left alone.
    if (m_bClosing || m_bDestroying || !change || (change->uChanged & LVIF_STATE) == 0)
        return;
    const CRowFiles* selected = nullptr;
    // Exactly one selected row makes a current object. With none or with two selected, the id
    // below becomes null, and the header and the add-ons are emptied.
    if (GetSelectedCount() == 1) {
        const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
        selected = index >= 0 ? dynamic_cast<const CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index)))
                              : nullptr;
    }
    const CUUID current = selected ? CUUID(selected->GetUUID()) : CUUID();
    // One click can raise several notifications, for the row losing and the row gaining the
    // selection. Comparing ids keeps the same object from being read again.
    if (current != m_uuidCurrentObject) {
        m_uuidCurrentObject = current;
        // The sets, texts and both flags belong together: a flag left true would make the getters
        // keep the former object's data under the new id.
        m_setCurrentAddOns.clear();
        m_bCurrentAddOnsRead = false;
        m_strXML.clear();
        m_bXMLBuilt = false;
        ShowObjectDetails(selected);
        RefreshDisplayTypes(false, false);
    }
    if (!m_bRemoving && !IsFillRunning())
        UpdateStatusText();
}

void CVAssignedAddOnsView::ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption)
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsView::ShowObject");
    const std::uint16_t serverId = row.GetServerIndex();
    const CUUID uuid(row.GetUUID());
    // The view is left unchanged in these cases. Server ids 0 and 255 both stand for no server.
    if (m_mapObjects.size() > 1 || IsEditBusy() || IsFillRunning() || serverId == 0 || serverId == kAnyServer ||
        uuid.IsNull())
        return;
    CVAssignedAddOnsFrame* frame = GetFrame();
    if (!frame || !frame->IsShowAtOnce()) {
        // Keeps a copy, since the row belongs to the caller. A later object replaces an earlier
        // pending one. The search text and the caption window are not kept; ShowPendingObject
        // passes an empty search and looks the caption window up itself.
        m_pPendingObject.reset(new (std::nothrow) CRowFiles(row));
        return;
    }
    if (!IsServerUsable(serverId))
        return;
    if (serverId == m_usServerId && uuid == m_uuidCurrentObject)
        return;
    if (!m_pDisplayTypeEditView || !m_pDisplayTypeEditView->GetSafeHwnd())
        return;
    m_pDisplayTypeEditView->Init();
    m_strSearchText = search;

    if (serverId != m_usServerId) {
        // What the view holds belongs to the other server.
        if (!m_mapObjects.empty())
            ClearObjects(false);
        m_usServerId = serverId;
        // Nulling the id makes the comparison below differ for certain, so the object is read from
        // the new server even if its id equals the former one.
        m_uuidCurrentObject = CUUID();
        if (caption && caption->GetSafeHwnd()) {
            const std::wstring* name = CKezDbServers::Instance()->GetServerName(serverId);
            caption->SetWindowTextW((L"Add-ons '" + (name ? *name : std::wstring()) + L"'").c_str());
        }
    }

    if (uuid != m_uuidCurrentObject) {
        m_setCurrentAddOns.clear();
        m_bCurrentAddOnsRead = false;
        m_AssignedAddOns.Clear();
        m_strXML.clear();
        m_bXMLBuilt = false;
        // The one object listed goes, current or not: the view then holds exactly the new one.
        for (const auto& [listed, templates] : m_mapObjects)
            m_lcObjects.DeleteMatchingRow(CRowFilesPrimaryKey(listed));
        m_mapObjects.clear();
        m_mapObjectAddOns.clear();
        // Set after the old rows are gone and before the new row is selected. A selection change
        // raised by the deletion would otherwise null it in OnItemChangedObjects, while one raised
        // by the selection now finds the same id and keeps the add-ons just read.
        m_uuidCurrentObject = uuid;
        // One read serves the current add-ons and the merged ones of the Edit display type.
        m_bCurrentAddOnsRead = true;
        const NVQZAddons::EVErrorCode code = PrepareShownObject(uuid);
        if (code != NVQZAddons::eErrorSuccess && code != NVQZAddons::eErrorNotFound)
            m_setCurrentAddOns.clear();
        AddObjectRow(row, true);
        // The shown object is the list's selected row, as the status line counts it.
        if (m_lcObjects.GetRowCount() > 0)
            m_lcObjects.SelectRowAt(m_lcObjects.GetRowCount() - 1, true, true);
        // Called directly, because OnItemChangedObjects skips the header when the id has not
        // changed.
        ShowObjectDetails(&row);
        UpdateStatusText();
    }

    // From Edit the view moves to Text, and SwitchDisplayType does the refresh; Text and XML stay
    // current and are refreshed in place.
    if (m_iCurrentDisplayType == eDisplayTypeEdit) {
        m_tabDisplayTypes.SetCurSel(eDisplayTypeText);
        SwitchDisplayType(eDisplayTypeText);
    } else {
        RefreshDisplayTypes(true, false);
    }
}

void CVAssignedAddOnsView::ShowPendingObject()
{
    if (!m_pPendingObject)
        return;
    // Taken first: a view that may still not show keeps it pending again.
    const std::unique_ptr<CRowFiles> pending = std::move(m_pPendingObject);
    // Of the refusals in ShowObject, only a frame that may not show yet stores the row again;
    // after the others it is dropped.
    ShowObject(*pending, std::wstring(), GetCaptionWindow());
}

void CVAssignedAddOnsView::GetTemplates(std::uint16_t serverId, std::int32_t stage, std::set<CVQZTemplate>& templates)
{
    CVQZServersData::GetAddOnTemplates(serverId, &templates, &stage);
}

// Works on m_usServerId, not on the row's server, so ShowObject has to set the server first. The
// current set, the merged add-ons and the objects map are all handed to the same call.
NVQZAddons::EVErrorCode CVAssignedAddOnsView::PrepareShownObject(const CUUID& objectId)
{
    std::set<CVQZTemplate> templates;
    GetTemplates(m_usServerId, NVQZAddons::eStagePublished, templates);
    CVAcquireExecuteSession acquirer;
    return CVThreadAddObjects::PrepareAddonAssignment(acquirer, m_usServerId, m_setCurrentAddOns, templates,
                                                      m_AssignedAddOns, objectId, m_mapObjects);
}

bool CVAssignedAddOnsView::GetAddonsAssigned()
{
    if (m_usServerId == 0 || m_uuidCurrentObject.IsNull() || m_bCurrentAddOnsRead)
        return true;
    // Set before the read, so a failed read is not repeated at each refresh of the same object.
    // Only the call that made the read can return false; later ones return true with whatever the
    // set holds.
    m_bCurrentAddOnsRead = true;
    return ReadCurrentAddOns();
}

bool CVAssignedAddOnsView::ReadCurrentAddOns()
{
    CVAcquireExecuteSession acquirer(kReadPurpose, m_usServerId, nullptr, L"", L"");
    const CKezDbServerBase* session = acquirer.GetSession();
    if (!session)
        return false;
    std::set<CVQZTemplate> templates;
    GetTemplates(m_usServerId, NVQZAddons::eStagePublished, templates);
    CVDBConstants::DBERROR error;
    const NVQZAddons::EVErrorCode code =
        NVQZAddons::GetAddons(session, m_uuidCurrentObject, m_setCurrentAddOns, error, &templates);
    // The session goes back before the result is handled; the session pointer must not be used
    // from here on.
    acquirer.Release();
    // Not found is an ordinary result, an object without add-ons. Other errors empty the set, so
    // that a partly read one is never shown.
    if (code != NVQZAddons::eErrorSuccess && code != NVQZAddons::eErrorNotFound) {
        m_setCurrentAddOns.clear();
        ShowAddOnError(kReadPurpose, code, error);
    }
    return true;
}

bool CVAssignedAddOnsView::GetAddonsXML()
{
    if (m_uuidCurrentObject.IsNull() || m_bXMLBuilt)
        return true;
    // The text is made from the current add-ons, so they are read first; after ShowObject they are
    // already there and this returns at once.
    GetAddonsAssigned();
    // Set before the text is built: a failure shows its message once and leaves an empty text
    // until the current object changes.
    m_bXMLBuilt = true;
    m_strXML.clear();
    if (m_setCurrentAddOns.empty())
        return true;
    std::string xml;
    const NVQZAddons::EVErrorCode code = NVQZAddons::GetAddonsXML(m_setCurrentAddOns, xml, true);
    if (code != NVQZAddons::eErrorSuccess) {
        ShowAddOnError(kXmlPurpose, code, CVDBConstants::DBERROR());
        return false;
    }
    m_strXML = kez::utils::Utf8ToWide(xml);
    return true;
}

// ---- The header ----

std::wstring CVAssignedAddOnsView::GetTypeName(const CRowFiles& row)
{
    return CVQZServersData::GetTypeName(row.GetServerIndex(), row.GetType());
}

void CVAssignedAddOnsView::ShowObjectDetails(const CRowFiles* row)
{
    if (!HasObjectList())
        return;
    // The control lets go of the picture before the bitmap is deleted, since it only borrows the
    // handle. For the same reason the bitmap is a member and not a local.
    m_stIcon.SetBitmap(nullptr);
    m_bmpIcon.DeleteObject();
    if (!row || m_usServerId == 0) {
        m_stName.SetWindowTextW(L"");
        m_stType.SetWindowTextW(L"");
        m_edUUID.SetWindowTextW(L"");
        return;
    }
    m_stName.SetWindowTextW(row->GetName().GetText().c_str());
    m_stType.SetWindowTextW(GetTypeName(*row).c_str());
    // The form the property sheets show, 8-4-4-4-12.
    m_edUUID.SetWindowTextW(kez::utils::Utf8ToWide(CUUID(row->GetUUID()).ToString_8_4_4_4_12()).c_str());
    if (row->GetType() == CRowFiles::kTypeFolder || row->GetType() == CRowFiles::kTypeProject) {
        // A container's picture is the list's large folder or project image.
        m_bmpIcon.CreateFromPixmap(
            m_ilObjects.GetImage(row->GetType() == CRowFiles::kTypeFolder ? kImageFolder : kImageProject));
    } else {
        // Works on a copy because the row passed in is const.
        CRowFiles copy(*row);
        copy.GetSmallImage(&m_bmpIcon);
    }
    // Without a picture the control stays empty, as cleared above, and GetHeaderIcon gives null.
    if (m_bmpIcon.IsCreated())
        m_stIcon.SetBitmap(static_cast<HBITMAP>(m_bmpIcon));
}

HBITMAP CVAssignedAddOnsView::GetHeaderIcon() const
{
    return m_stIcon.GetBitmap();
}

std::wstring CVAssignedAddOnsView::GetHeaderName() const
{
    return WindowText(m_stName);
}

std::wstring CVAssignedAddOnsView::GetHeaderType() const
{
    return WindowText(m_stType);
}

std::wstring CVAssignedAddOnsView::GetHeaderUUID() const
{
    return WindowText(m_edUUID);
}
