/*
 * Lists the objects that have the same checksum as the shown one, grouped by type, and opens a
 * chosen one in its own property window or in the explorer. The first activation loads the type
 * names and then builds the tree from them. m_mapItems ties each duplicate's tree item to its id;
 * the menu, double-click and command handlers look items up there, which also tells duplicates
 * from the root and type nodes. A double click ends in a short timer that brings the newly opened
 * window to the front.
 */
#include "gui/properties/DlgPropPageDuplicates.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"

namespace {

} // namespace

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageDuplicates(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageDuplicates(pSheet);
}

// Lets a caller that has just a row ask the question without creating the page.
bool DoesAtLeastOneDuplicateExist(const CRowFiles& row)
{
    return CDlgPropPageDuplicates::DoesAtLeastOneDuplicateExist(row.GetKezDbServer(), row.GetUUID());
}

} // namespace kez::properties

BEGIN_MESSAGE_MAP(CDlgPropPageDuplicates, CDlgPropertyPageBase)
ON_WM_TIMER()
ON_NOTIFY(NM_RCLICK, CDlgPropPageDuplicates::IDC_TC_DUPLICATES, &CDlgPropPageDuplicates::OnRclickTcDuplicates)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageDuplicates::IDC_TC_DUPLICATES, &CDlgPropPageDuplicates::OnDblclkTcDuplicates)
ON_COMMAND(kez::properties::kIdPopupProperties, &CDlgPropPageDuplicates::OnPopupProperties)
ON_COMMAND(kez::properties::kIdPopupOpenInExplorer, &CDlgPropPageDuplicates::OnPopupOpenInExplorer)
END_MESSAGE_MAP()

CDlgPropPageDuplicates::CDlgPropPageDuplicates(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'D', IDD, L"&Duplicates", kTreeIcon)
{
    CVTreeCtrl::InitExplorerStyleDefaults();
    kez::properties::RegisterObjectLinksMenu();
}

CDlgPropPageDuplicates::~CDlgPropPageDuplicates() = default;

// Stops at the first hit, so the cost does not grow with the number of duplicates. An empty cursor
// starts the search at the beginning, and a null database counts as no duplicate.
bool CDlgPropPageDuplicates::DoesAtLeastOneDuplicateExist(const CKezDbI* db, const CUUID& uuid)
{
    if (!db)
        return false;
    CVDBFile file(db);
    CUUID cursor;
    return file.GetNextDuplicate(uuid, cursor, false);
}

void CDlgPropPageDuplicates::CreateControls()
{
    m_header.Create(*this);
    CreateAt(m_stSeparator, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 42, 286, 1);
    CreateAt(m_tree, *this, L"SysTreeView32", L"",
             WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
             IDC_TC_DUPLICATES, 7, 48, 286, 195);
    kez::properties::ReachPageBottom(m_tree, *this);
}

BOOL CDlgPropPageDuplicates::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    // The controls must exist before the anchors are added, since those refer to them by control
    // id.
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(IDC_ST_SEPARATOR, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_TC_DUPLICATES, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = &m_tree;
    return TRUE;
}

BOOL CDlgPropPageDuplicates::OnSetActive()
{
    // Set before the checks below, so the list is loaded on the first activation and not retried
    // on later ones.
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return result;
    ShowHeader(m_header, first);
    if (!first)
        return TRUE;
    if (!GetConnectedServer())
        return TRUE;
    // The items inserted by LoadDuplicates carry indexes into this image list.
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        m_tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    // LoadDuplicates walks the types found here, so this order matters: with an empty map no type
    // node would appear.
    GetTypes();
    LoadDuplicates();
    return TRUE;
}

void CDlgPropPageDuplicates::GetTypes()
{
    const CRowFiles* row = GetFirstRow();
    m_mapTypes.clear();
    if (!row)
        return;
    CVQZServersData::GetTypeNames(row->GetServerIndex(), &m_mapTypes);
    // Folders and projects are taken out, so they are not searched and get no type node.
    m_mapTypes.erase(CRowFiles::kTypeFolder);
    m_mapTypes.erase(CRowFiles::kTypeProject);
}

// Builds three levels: the object itself, its types with a count, and the duplicates. Without a
// server or a row the tree stays empty.
void CDlgPropPageDuplicates::LoadDuplicates()
{
    CKezDbServer* server = GetConnectedServer(true);
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return;
    CWaitCursor wait;
    const CUUID uuid = row->GetUUID();
    CVDBFile file(server);
    CUUID cursor;
    // A quick check by id; when it finds nothing, not even the root is inserted.
    if (!file.GetNextDuplicate(uuid, cursor, false))
        return;
    HTREEITEM root =
        m_tree.InsertItem(server->GetName(uuid).c_str(), kez::explore::GetImageIndexForObjectType(row->GetType()),
                          kez::explore::GetImageIndexForObjectType(row->GetType()), TVI_ROOT, TVI_LAST);
    const CCRC64 checksum = server->GetCheckSum(uuid);
    for (const auto& [type, typeName] : m_mapTypes) {
        HTREEITEM node = nullptr;
        unsigned count = 0;
        // Each call moves the cursor on to the next match, so it has to start empty again for
        // every type.
        cursor = CUUID();
        while (file.GetNextDuplicate(checksum, type, cursor)) {
            // The object matches its own checksum and must not be listed as its own duplicate.
            if (cursor == uuid)
                continue;
            const int image = kez::explore::GetImageIndexForObjectType(type);
            // The type node is made at the first real match, so types without duplicates do not
            // show up.
            if (!node)
                node = m_tree.InsertItem(typeName.c_str(), image, image, root, TVI_LAST);
            HTREEITEM item =
                m_tree.InsertItem(server->GetName(cursor).c_str(), kImageDuplicate, kImageDuplicate, node, TVI_LAST);
            if (item)
                m_mapItems[item] = cursor;
            ++count;
            // The label is rewritten with each match: after the third duplicate it reads as the
            // type name followed by "(3)".
            m_tree.SetItemText(node, (typeName + L"(" + std::to_wstring(count) + L")").c_str());
        }
    }
    m_tree.Expand(root, TVE_EXPAND);
}

// The pointer leads into m_mapItems and is not the caller's to free. The root and the type nodes
// give null.
const CUUID* CDlgPropPageDuplicates::GetDuplicateOf(HTREEITEM hItem) const
{
    const auto found = m_mapItems.find(hItem);
    return found == m_mapItems.end() ? nullptr : &found->second;
}

// False means that no menu is to be shown, which is the normal answer for the root and type nodes.
// A menu that cannot be loaded is reported as an error.
bool CDlgPropPageDuplicates::BuildContextMenu(CMenu& menu, HTREEITEM hItem)
{
    if (!GetDuplicateOf(hItem))
        return false;
    CMenu* popup = menu.LoadMenu(kez::properties::kIdrMenuObjectLinks) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    // The default item is the command that a double click runs.
    popup->SetDefaultItem(kez::properties::kIdPopupProperties);
    return true;
}

void CDlgPropPageDuplicates::OnRclickTcDuplicates(NMHDR*, LRESULT* pResult)
{
    kez::properties::TrackTreeContextMenu(m_tree, *this,
                                          [this](CMenu& menu, HTREEITEM item) { return BuildContextMenu(menu, item); });
    *pResult = 0;
}

void CDlgPropPageDuplicates::OnDblclkTcDuplicates(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    // Other nodes, or a lost connection, leave the result at 0, so the tree handles the double
    // click in its usual way.
    if (!GetConnectedServer(true) || !item || !m_tree.GetParentItem(item) || m_tree.ItemHasChildren(item) ||
        !GetDuplicateOf(item))
        return;
    // Handled: the tree neither expands nor collapses.
    *pResult = 1;
    OnPopupProperties();
    // Raising the window waits for a timer message, so it happens after this notification has
    // returned to the tree.
    SetTimer(kTimerBringToTop, 0);
}

void CDlgPropPageDuplicates::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerBringToTop)
        return;
    // A window timer repeats until it is killed, and this one is meant to fire once. The handle is
    // cleared after use so that it does not serve a second time.
    KillTimer(kTimerBringToTop);
    kez::properties::BringSheetToTop(m_hWndToTop);
    m_hWndToTop = nullptr;
}

// Reached from the menu and from the double click; both rely on the selected item. A selection
// that is not a duplicate is reported as an error, since neither way should lead here with one.
void CDlgPropPageDuplicates::OnPopupProperties()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    const CUUID* duplicate = item ? GetDuplicateOf(item) : nullptr;
    if (!duplicate) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const CRowFiles* row = GetFirstRow();
    if (!GetConnectedServer() || !row)
        return;
    // The new window gets the parent of this sheet, not the sheet itself; without a sheet it gets
    // null.
    CWnd* parent = m_pSheet ? m_pSheet->GetParent() : nullptr;
    // Duplicates share the object's type and size: those of the object are passed.
    m_hWndToTop = kez::properties::GetPropPageObjectNavigation().ShowProperties(
        parent, row->GetServerIndex(), *duplicate, m_tree.GetItemText(item), row->GetType(),
        row->GetSizeAndType().m_ui64Size);
}

void CDlgPropPageDuplicates::OnPopupOpenInExplorer()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    const CUUID* duplicate = item ? GetDuplicateOf(item) : nullptr;
    if (!duplicate) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const CRowFiles* row = GetFirstRow();
    if (!GetConnectedServer() || !row)
        return;
    // The duplicate was found on the server of the shown object, so that row's server index
    // applies to it as well.
    kez::properties::OpenObjectInExplorer(row->GetServerIndex(), *duplicate);
}
