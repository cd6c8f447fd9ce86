/*
 * Compares one object with its copies on the other connected servers. The first activation fills
 * the header, prepares the list and runs DoRefresh, which fetches the object's checksum and then
 * fills the list against it. Commands, double clicks and the context menu lead to the Do methods,
 * which look up the row and check its state again before acting. Direct copies go through a
 * replaceable interface, and user caches followed during the fill trigger repaints when a name
 * changes.
 */
#include "gui/properties/DlgPropPageAvailability.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropPageAvailabilityCopy.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/properties/RowAvailability.h"

#include <QCursor>

namespace {

std::wstring WindowText(const CWnd& wnd)
{
    std::wstring text;
    wnd.GetWindowText(text);
    return text;
}

// Used while nothing is installed, so GetAvailabilityDirectCopy can always answer a reference.
kez::properties::IAvailabilityDirectCopy g_defaultCopy;
kez::properties::IAvailabilityDirectCopy* g_installedCopy = nullptr;

} // namespace

namespace kez::properties {

// The fallback only informs the user and answers false; nothing is copied.
bool IAvailabilityDirectCopy::Copy(unsigned short, const std::vector<const CRowFiles*>&, unsigned short, CWnd*)
{
    AfxMessageBox(L"The direct copy between servers is not available yet.", MB_OK | MB_ICONINFORMATION);
    return false;
}

IAvailabilityDirectCopy* SetAvailabilityDirectCopy(IAvailabilityDirectCopy* p)
{
    IAvailabilityDirectCopy* previous = g_installedCopy;
    // Only the pointer is kept, so an installed object must outlive its use here; null brings the
    // fallback back.
    g_installedCopy = p;
    return previous;
}

IAvailabilityDirectCopy& GetAvailabilityDirectCopy()
{
    return g_installedCopy ? *g_installedCopy : g_defaultCopy;
}

CDlgPropertyPageBase* NewPropPageAvailability(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageAvailability(pSheet);
}

} // namespace kez::properties

BEGIN_MESSAGE_MAP(CDlgPropPageAvailability, CDlgPropertyPageBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CDlgPropPageAvailability::IDC_LC_AVAILABILITY, &CDlgPropPageAvailability::OnDblClkLcAvailability)
ON_NOTIFY(NM_RCLICK, CDlgPropPageAvailability::IDC_LC_AVAILABILITY, &CDlgPropPageAvailability::OnRclickLcAvailability)
ON_COMMAND(CDlgPropPageAvailability::ID_DDC_FROM, &CDlgPropPageAvailability::OnCmdDDCFrom)
ON_COMMAND(CDlgPropPageAvailability::ID_DDC_TO, &CDlgPropPageAvailability::OnCmdDDCTo)
ON_COMMAND(CDlgPropPageAvailability::ID_OPEN_IN_EXPLORER, &CDlgPropPageAvailability::OnCmdOpenInExplorer)
ON_COMMAND(CDlgPropPageAvailability::ID_PROPERTIES, &CDlgPropPageAvailability::OnCmdProperties)
ON_COMMAND(CDlgPropPageAvailability::IDC_PB_REFRESH, &CDlgPropPageAvailability::OnCmdRefresh)
END_MESSAGE_MAP()

CDlgPropPageAvailability::CDlgPropPageAvailability(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'V', IDD, L"A&vailability", kTreeIcon)
{
    kez::properties::RegisterAvailabilityMenu();
}

// A page destroyed without its window going first leaves the caches with its members.
CDlgPropPageAvailability::~CDlgPropPageAvailability() = default;

BOOL CDlgPropPageAvailability::OnInitDialog()
{
    CreateControlsPage(m_controls, m_controls.list);
    return TRUE;
}

BOOL CDlgPropPageAvailability::OnSetActive()
{
    // Read before the flag is set, because the one-time setup below depends on it.
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return result;
    ShowHeader(m_controls.header, first);
    if (!first)
        return TRUE;

    m_controls.ColourValueLabels();
    FillHeaderValues();
    m_controls.DefineColumns(L"M. by");
    m_controls.CreateImages();
    // Comes last, since the list needs its columns and images before rows are filled in.
    DoRefresh();
    return TRUE;
}

void CDlgPropPageAvailability::FillHeaderValues()
{
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return;
    // The modification date and the modifier are optional columns of the row; a label whose value
    // was not loaded is left untouched.
    if (row->HasDateModified()) {
        std::wstring text;
        kez::properties::AvailabilityDateTimeTexter().GetText(text, row->GetDateModified());
        m_controls.modified.SetWindowTextW(text.c_str());
    }
    if (row->HasModifiedBy()) {
        const unsigned short id = row->GetModifiedByID();
        // Names can be looked up only for a row with a server; otherwise the numeric user ID is
        // shown.
        const std::wstring text = row->GetKezDbServer() ? CVQZServersData::GetUserName(row->GetServerIndex(), id)
                                                        : KezUtilities::FormatNumber(std::uint64_t{id});
        m_controls.modifiedBy.SetWindowTextW(text.c_str());
    }
}

void CDlgPropPageAvailability::DoRefresh()
{
    CRowFiles* row = GetFirstRow();
    // A refresh can be asked for before the list window exists or when the sheet has no row; both
    // cases do nothing.
    if (!row || !m_controls.list.GetSafeHwnd())
        return;
    CWaitCursor wait;
    // Paired with EndRefresh below; no return may be added between the two.
    m_controls.BeginRefresh();
    {
        // Empty failure texts: an object server without a session shows nothing here.
        CVAcquireExecuteSession session(L"CDlgPropPageAvailability::DoRefresh: Get checksum of object",
                                        row->GetServerIndex(), nullptr, L"", L"");
        // With onlyMissing false the checksum is asked for again on each refresh, even when the
        // row already holds one.
        if (session.GetSession())
            row->FillColumns(session.GetSession(), CRowFiles::eWantChecksum, /*onlyMissing=*/false, nullptr);
    }
    if (row->HasChecksum())
        m_controls.checksum.SetWindowTextW(KezUtilities::CRC64ToString(row->GetChecksum()).c_str());
    // Must follow the checksum request, because the list compares the copies with that value.
    FillAvailability();
    m_controls.EndRefresh();
}

void CDlgPropPageAvailability::FillAvailability()
{
    const CRowFiles* row = GetFirstRow();
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!row || !servers)
        return;
    // Without a registered name of its own server the object cannot be told from its copies.
    if (!servers->GetServerName(row->GetServerIndex()))
        return;
    // Without a checksum of its own the object is compared with a default-constructed value.
    const CCRC64 reference = row->HasChecksum() ? row->GetChecksum() : CCRC64();
    std::map<std::uint16_t, std::wstring> others;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers()) {
        // Leaves out the object's own server: for an object on server 3 with 1, 3 and 5 connected,
        // the list covers 1 and 5.
        if (id != row->GetServerIndex() && server)
            others.emplace(id, CKezDbServerBase::GetDisplayName(server));
    }
    kez::properties::FillAvailabilityList(m_controls.list, L"CDlgPropPageAvailability::FillAvailability",
                                          row->GetUUID(), reference, others,
                                          [this](std::uint16_t serverId) { m_userCaches.Follow(serverId); });
}

std::vector<unsigned short> CDlgPropPageAvailability::GetRegisteredServers() const
{
    return m_userCaches.GetServers();
}

bool CDlgPropPageAvailability::WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&)
{
    // Accepts each change without checking whether that user appears in the list; the cost is only
    // a repaint.
    return true;
}

void CDlgPropPageAvailability::OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const std::wstring*)
{
    m_controls.RepaintList();
}

void CDlgPropPageAvailability::OnDestroy()
{
    CDlgPropertyPageBase::OnDestroy();
    // Leaves the caches as the window goes, so that a later name change does not repaint a
    // destroyed list.
    m_userCaches.LeaveAll();
}

CRowAvailability* CDlgPropPageAvailability::GetpRowAvailability(int index, bool bSingle)
{
    return m_controls.GetRow(index, bSingle);
}

bool CDlgPropPageAvailability::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(IDR_MENU_AVAILABILITY)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    const auto gray = [popup](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    // The copy, explorer and properties commands need exactly one row; with none or several
    // selected they are all grayed.
    CRowAvailability* row = m_controls.list.GetSelectedCount() == 1 ? GetpRowAvailability(-1, true) : nullptr;
    if (!row) {
        for (UINT id : {UINT(ID_DDC_FROM), UINT(ID_DDC_TO), UINT(ID_OPEN_IN_EXPLORER), UINT(ID_PROPERTIES)})
            gray(id);
        return true;
    }
    const std::wstring& server = row->GetServerName();
    // The texts are set before any graying, because ModifyMenu without MF_GRAYED would enable the
    // item again.
    popup->ModifyMenu(ID_DDC_FROM, MF_BYCOMMAND | MF_STRING, ID_DDC_FROM,
                      (L"DDC &from server '" + server + L"'...").c_str());
    popup->ModifyMenu(ID_DDC_TO, MF_BYCOMMAND | MF_STRING, ID_DDC_TO, (L"DDC &to server '" + server + L"'...").c_str());
    if (row->HasChecksum()) {
        // With a checksum on both sides, copying makes sense only when the contents differ; the
        // explorer and properties stay available.
        if (row->GetState() != CRowAvailability::eStateDifferent) {
            gray(ID_DDC_FROM);
            gray(ID_DDC_TO);
        }
        popup->SetDefaultItem(ID_PROPERTIES);
    } else {
        // No checksum means there is no copy on that server to open or fetch, so only the copy to
        // it remains.
        gray(ID_DDC_FROM);
        gray(ID_OPEN_IN_EXPLORER);
        gray(ID_PROPERTIES);
    }
    // Applied last, so it overrides what the row's state allowed.
    if (!kez::properties::GetAvailabilityDirectCopy().IsAvailable()) {
        gray(ID_DDC_FROM);
        gray(ID_DDC_TO);
    }
    return true;
}

void CDlgPropPageAvailability::DisplayContextMenu(CPoint point, bool bScreen)
{
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    // TrackPopupMenu expects screen coordinates, so a point relative to the list is converted
    // first.
    if (!bScreen)
        m_controls.list.ClientToScreen(&point);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgPropPageAvailability::OnDblClkLcAvailability(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click beside the rows reports item -1, which DoProperties would take as the
    // selected row.
    if (item && item->iItem >= 0)
        DoProperties(item->iItem);
    *pResult = 0;
}

void CDlgPropPageAvailability::OnRclickLcAvailability(NMHDR*, LRESULT* pResult)
{
    // Takes the current cursor position, which is already in screen coordinates, hence the true
    // below.
    const QPoint cursor = QCursor::pos();
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()), true);
    *pResult = 0;
}

void CDlgPropPageAvailability::OnCmdDDCFrom()
{
    // Menu commands carry no item index; -1 makes the action look up the single selected row.
    DoDDCFrom(-1);
}

void CDlgPropPageAvailability::OnCmdDDCTo()
{
    DoDDCTo(-1);
}

void CDlgPropPageAvailability::OnCmdOpenInExplorer()
{
    DoOpenInExplorer(-1);
}

void CDlgPropPageAvailability::OnCmdProperties()
{
    DoProperties(-1);
}

void CDlgPropPageAvailability::OnCmdRefresh()
{
    DoRefresh();
}

void CDlgPropPageAvailability::DoDDCFrom(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    // Repeats the menu's conditions, because the method is public and can be called without the
    // menu.
    if (!row || !object || !row->HasChecksum() || row->GetState() != CRowAvailability::eStateDifferent)
        return;
    // Describes the other server's copy under the same UUID, with the name from the list row. It
    // lives on the stack, so its pointer is valid only during the Copy call.
    const CRowFiles copy(row->GetServerId(), object->GetUUID(), row->GetName(), object->GetType(),
                         object->GetSizeAndType().m_ui64Size, false);
    // The source server comes first and the target last; DoDDCTo passes the same two servers the
    // other way round.
    kez::properties::GetAvailabilityDirectCopy().Copy(row->GetServerId(), {&copy}, object->GetServerIndex(),
                                                      AfxGetMainWnd());
}

void CDlgPropPageAvailability::DoDDCTo(int index)
{
    CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object)
        return;
    // A copy that is there already may only be overwritten when it differs.
    if (row->HasChecksum() && row->GetState() != CRowAvailability::eStateDifferent)
        return;
    kez::properties::GetAvailabilityDirectCopy().Copy(object->GetServerIndex(), {object}, row->GetServerId(),
                                                      AfxGetMainWnd());
}

void CDlgPropPageAvailability::DoOpenInExplorer(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !object->GetKezDbServer())
        return;
    kez::properties::OpenObjectInExplorer(row->GetServerId(), object->GetUUID());
}

void CDlgPropPageAvailability::DoProperties(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    // Without a checksum there is no copy on that server whose properties could be shown.
    if (!row || !object || !row->HasChecksum())
        return;
    // The new properties belong to the parent of this sheet, not to the sheet itself, or to no
    // window when there is no sheet.
    CWnd* parent = GetPropertySheet() ? GetPropertySheet()->GetParent() : nullptr;
    kez::properties::GetPropPageObjectNavigation().ShowProperties(parent, row->GetServerId(), object->GetUUID(),
                                                                  row->GetName(), object->GetType(),
                                                                  object->GetSizeAndType().m_ui64Size);
}

std::wstring CDlgPropPageAvailability::GetModifiedText() const
{
    // Reads the label itself, so the answer is what the user sees, empty when no date was loaded.
    return WindowText(m_controls.modified);
}

std::wstring CDlgPropPageAvailability::GetModifiedByText() const
{
    return WindowText(m_controls.modifiedBy);
}

std::wstring CDlgPropPageAvailability::GetChecksumText() const
{
    return WindowText(m_controls.checksum);
}

bool CDlgPropPageAvailability::IsRefreshEnabled() const
{
    return m_controls.refresh.IsWindowEnabled() != FALSE;
}
