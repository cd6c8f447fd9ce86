/*
 * Shows which connected servers hold the archived object and compares checksums with it. The first
 * activation prepares the list and runs DoRefresh, which fetches the object's checksum where it
 * can and then fills the list against it; the refresh button repeats this. Filling also subscribes
 * the page to the user caches of servers, whose name changes repaint the list until the window is
 * destroyed. Menu commands and double clicks act on a list row together with the page's first
 * object row.
 */
#include "gui/archiveprops/PropPageArchiveFileAvailability.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/RowFiles.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/RowAvailability.h"

#include <QCursor>

namespace {

using AvailabilityControls = kez::properties::SAvailabilityControls;

// Removes separators at the start, at the end and directly after another one.
void TidySeparators(CMenu& menu)
{
    // Starting with true makes a leading separator count as a repeated one.
    bool previousSeparator = true;
    for (int i = 0; i < menu.GetMenuItemCount();) {
        const bool separator = menu.GetMenuItemID(i) == 0;
        if (separator && previousSeparator) {
            // The index stays put after a deletion, since the next item moves into this place.
            // With separators written as "-", the items - A - - B - become A - B - in this loop
            // and A - B after the check below.
            menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        previousSeparator = separator;
        ++i;
    }
    const int count = menu.GetMenuItemCount();
    if (count > 0 && menu.GetMenuItemID(count - 1) == 0)
        menu.DeleteMenu(static_cast<UINT>(count - 1), MF_BYPOSITION);
}

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveFileAvailability, CVPropPageArchiveFileBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, AvailabilityControls::IDC_LC_AVAILABILITY, &CVPropPageArchiveFileAvailability::OnDblClkList)
ON_NOTIFY(NM_RCLICK, AvailabilityControls::IDC_LC_AVAILABILITY, &CVPropPageArchiveFileAvailability::OnRclickList)
ON_COMMAND(kez::properties::kIdAvailabilityOpenInExplorer, &CVPropPageArchiveFileAvailability::OnCmdOpenInExplorer)
ON_COMMAND(kez::properties::kIdAvailabilityProperties, &CVPropPageArchiveFileAvailability::OnCmdProperties)
ON_COMMAND(AvailabilityControls::IDC_PB_REFRESH, &CVPropPageArchiveFileAvailability::DoRefresh)
END_MESSAGE_MAP()

CVPropPageArchiveFileAvailability::CVPropPageArchiveFileAvailability(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'V', IDD, L"A&vailability", kTreeIcon)
{
    // BuildContextMenu later loads this menu by its ID.
    kez::properties::RegisterAvailabilityMenu();
}

// A page destroyed without its window going first leaves the caches with its members.
CVPropPageArchiveFileAvailability::~CVPropPageArchiveFileAvailability() = default;

BOOL CVPropPageArchiveFileAvailability::OnInitDialog()
{
    CreateControlsPage(m_controls, m_controls.list);
    return TRUE;
}

BOOL CVPropPageArchiveFileAvailability::OnSetActive()
{
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    BOOL result = TRUE;
    // On false, result already holds the base class's answer, and the page has nothing to fill.
    if (!ActivateWithHeader(m_controls.header, m_controls.list, first, result))
        return result;
    // Shown before the file properties arrived, the page fills them on a later activation.
    FillHeaderValues();
    if (!first)
        return result;
    m_controls.ColourValueLabels();
    // Columns and images are set up once, and before the refresh that puts rows into the list.
    m_controls.DefineColumns(L"Modified by");
    m_controls.CreateImages();
    DoRefresh();
    return result;
}

void CVPropPageArchiveFileAvailability::OnFileProperties()
{
    // The properties may arrive before the page has a window; OnSetActive then fills the values.
    if (GetSafeHwnd())
        FillHeaderValues();
}

void CVPropPageArchiveFileAvailability::FillHeaderValues()
{
    // The flag is set only after every condition holds, so a call that comes too early leaves the
    // work to a later one. Once filled, the values are not written again.
    if (m_bHeaderFilled || !m_sheet.GetPropertySheet().GetSafeHwnd() || !m_sheet.HasFileProp() ||
        !m_controls.modified.GetSafeHwnd())
        return;
    m_bHeaderFilled = true;
    const SArchiveFileProp& prop = m_sheet.GetFileProp();
    // The modifier's ID is looked up among the users stored with the archived file, not on a
    // connected server; an unknown ID shows "N/A".
    const CAUser* user = prop.m_Users.GetUser(prop.m_usModifiedBy);
    m_controls.modifiedBy.SetWindowTextW(user ? kez::utils::Utf8ToWide(user->Name()).c_str() : L"N/A");
    std::wstring modified;
    kez::properties::AvailabilityDateTimeTexter().GetText(modified, CTimeVQZA(prop.m_i64Modified));
    m_controls.modified.SetWindowTextW(modified.c_str());
}

void CVPropPageArchiveFileAvailability::DoRefresh()
{
    CRowFiles* row = GetFirstRow();
    // Must return before BeginRefresh, as nothing between it and EndRefresh may leave the method
    // early.
    if (!row || !m_controls.list.GetSafeHwnd())
        return;
    CWaitCursor wait;
    m_controls.BeginRefresh();
    {
        // Empty failure texts: an object of no server (an archive's) asks nothing here.
        CVAcquireExecuteSession session(L"CVPropPageArchiveFileAvailability::DoRefresh: Get checksum of object",
                                        row->GetServerIndex(), nullptr, L"", L"");
        // Asks for the checksum even if the row already has one, so the refresh button gets the
        // current value.
        if (session.GetSession())
            row->FillColumns(session.GetSession(), CRowFiles::eWantChecksum, /*onlyMissing=*/false, nullptr);
        // Without a usable checksum the label keeps its previous text.
        if (row->HasChecksum() && !row->GetChecksum().IsNull())
            m_controls.checksum.SetWindowTextW(KezUtilities::CRC64ToString(row->GetChecksum()).c_str());
        // Comes after the checksum was fetched, because the list is filled by comparison with the
        // row's checksum.
        FillAvailability();
    }
    m_controls.EndRefresh();
}

void CVPropPageArchiveFileAvailability::FillAvailability()
{
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return;
    // Keyed by server ID, so the servers are passed on in ascending order of ID; null entries are
    // left out.
    std::map<std::uint16_t, std::wstring> servers;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers())
        if (server)
            servers.emplace(id, CKezDbServerBase::GetDisplayName(server));
    kez::properties::FillAvailabilityList(m_controls.list, L"CVPropPageArchiveFileAvailability::FillAvailability",
                                          row->GetUUID(), row->GetChecksum(), servers,
                                          [this](std::uint16_t serverId) { m_userCaches.Follow(serverId); });
}

bool CVPropPageArchiveFileAvailability::WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&)
{
    // Accepts each change without checking whether the name occurs in the list; the cost is one
    // repaint.
    return true;
}

void CVPropPageArchiveFileAvailability::OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&,
                                                      const std::wstring*)
{
    // Repaints only, without searching the servers again.
    m_controls.RepaintList();
}

void CVPropPageArchiveFileAvailability::OnDestroy()
{
    CDlgPropertyPageBase::OnDestroy();
    // Ends the subscriptions made by FillAvailability, so that name changes no longer reach a page
    // without a window.
    m_userCaches.LeaveAll();
}

bool CVPropPageArchiveFileAvailability::BuildContextMenu(CMenu& menu)
{
    // The popup belongs to menu, so the caller must keep menu alive while the popup is shown.
    CMenu* popup = menu.LoadMenu(kez::properties::kIdrMenuAvailability) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    // No direct copy from an archive.
    popup->DeleteMenu(kez::properties::kIdAvailabilityDDCTo, MF_BYCOMMAND);
    popup->DeleteMenu(kez::properties::kIdAvailabilityDDCFrom, MF_BYCOMMAND);
    // Needed after the deletions, which can leave separators side by side or at an end.
    TidySeparators(*popup);
    // With no selection or several rows, row is null and the menu still appears with both commands
    // greyed. One selected item without a row gives no menu at all.
    const CRowAvailability* row = m_controls.list.GetSelectedCount() == 1 ? m_controls.GetRow(-1, true) : nullptr;
    if (m_controls.list.GetSelectedCount() == 1 && !row)
        return false;
    // The same condition guards OnProperties and OnOpenInExplorer, so an enabled command finds an
    // object to act on.
    if (row && row->HasChecksum()) {
        popup->SetDefaultItem(kez::properties::kIdAvailabilityProperties);
    } else {
        popup->EnableMenuItem(kez::properties::kIdAvailabilityOpenInExplorer, MF_BYCOMMAND | MF_GRAYED);
        popup->EnableMenuItem(kez::properties::kIdAvailabilityProperties, MF_BYCOMMAND | MF_GRAYED);
    }
    return true;
}

void CVPropPageArchiveFileAvailability::OnRclickList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    const QPoint cursor = QCursor::pos();
    // Passing this page as the owner brings the chosen command to its message map.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x(), cursor.y(), this);
}

void CVPropPageArchiveFileAvailability::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click beside the items has the index -1, which OnProperties would take to mean the
    // selected row.
    if (item && item->iItem >= 0)
        OnProperties(item->iItem);
    *pResult = 0;
}

void CVPropPageArchiveFileAvailability::OnCmdOpenInExplorer()
{
    OnOpenInExplorer(-1);
}

void CVPropPageArchiveFileAvailability::OnCmdProperties()
{
    OnProperties(-1);
}

void CVPropPageArchiveFileAvailability::OnProperties(int index)
{
    const CRowAvailability* row = m_controls.GetRow(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !row->HasChecksum())
        return;
    CWnd* sheet = GetPropertySheet();
    // The list row supplies the server and the name, the archived object its UUID, type and size.
    // The window passed is the parent of the sheet, or null without a sheet.
    kez::properties::GetPropPageObjectNavigation().ShowProperties(
        sheet ? sheet->GetParent() : nullptr, row->GetServerId(), object->GetUUID(), row->GetName(), object->GetType(),
        object->GetSizeAndType().m_ui64Size);
}

void CVPropPageArchiveFileAvailability::OnOpenInExplorer(int index)
{
    const CRowAvailability* row = m_controls.GetRow(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !row->HasChecksum())
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    // The server may have gone since the list was filled, so it is looked up again before the
    // explorer is opened.
    if (!servers || !servers->GetServer(row->GetServerId()))
        return;
    kez::properties::OpenObjectInExplorer(row->GetServerId(), object->GetUUID());
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageAvailability(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileAvailability(sheet);
}

} // namespace kez::archiveprops
