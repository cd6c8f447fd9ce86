/*
 * Shows the references, file links and folder links of an object as a tree that is loaded one
 * level at a time: the root's level on the first activation, deeper levels when the user expands
 * an object. LoadLevel runs the enumerations, whose static callbacks get back to the page through
 * m_enumContext and add the rows. m_mapItemUuids ties rows to object ids, and the context menu and
 * its commands work on the selected row through it. What kind a row is gets derived from its id,
 * its children flag and its icon, so these three must stay consistent.
 */
#include "gui/properties/DlgPropPageRefsAndLinks.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

#include <QCursor>

#include <utility>
#include <vector>

namespace {

// What the three enumerations ask of each object, passed as the library expects them.
constexpr std::uint32_t kRequestObjects = 0x80000006;
constexpr std::uint32_t kRequestFolderLinks = 0x80000;
constexpr COLORREF kCircularColor = RGB(255, 0, 0);
constexpr std::uint16_t kTypeProject = 2;

HTREEITEM InsertItem(CTreeCtrl& tree, const std::wstring& text, int image, HTREEITEM parent, HTREEITEM after,
                     bool children)
{
    return kez::properties::InsertLinksTreeItem(tree, text, image, parent, after, children);
}

std::wstring Counted(const wchar_t* text, long long count)
{
    return kez::properties::CountedText(text, count);
}

// Gives -1 when the tree has no image for the item. The selected image is read only because
// GetItemImage hands out both.
int ImageOf(const CTreeCtrl& tree, HTREEITEM item)
{
    int image = -1;
    int selected = -1;
    return tree.GetItemImage(item, image, selected) ? image : -1;
}

// Null when the main window is no CMainFrame, there is no explorer frame, or its view has another
// type. The callers then do nothing.
CVExploreViewServersAndFolders* ExplorerTree()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    return explore ? dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore))
                   : nullptr;
}

void SayServerGone()
{
    ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPropPageRefsAndLinks, CDlgPropertyPageBase)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgPropPageRefsAndLinks::IDC_TC_LINKS, &CDlgPropPageRefsAndLinks::OnItemexpandingTcLinks)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageRefsAndLinks::IDC_TC_LINKS, &CDlgPropPageRefsAndLinks::OnDblclkTcLinks)
ON_NOTIFY(NM_RCLICK, CDlgPropPageRefsAndLinks::IDC_TC_LINKS, &CDlgPropPageRefsAndLinks::OnRclickTcLinks)
ON_COMMAND(CDlgPropPageRefsAndLinks::ID_POPUP_OPEN_IN_EXPLORER, &CDlgPropPageRefsAndLinks::OnPopupOpenInExplorer)
ON_COMMAND(CDlgPropPageRefsAndLinks::ID_POPUP_PROPERTIES, &CDlgPropPageRefsAndLinks::OnPopupProperties)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgPropPageRefsAndLinks::CDlgPropPageRefsAndLinks(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'R', IDD, L"&References and links", IDI_TREE)
{
}

CDlgPropPageRefsAndLinks::~CDlgPropPageRefsAndLinks() = default;

BOOL CDlgPropPageRefsAndLinks::OnInitDialog()
{
    // OnSetActive makes the same check, so a page whose load failed gets neither controls nor tree
    // content.
    if (IsLoadFailed())
        return TRUE;
    m_controls.Create(*this);
    CDlgPropertyPageBase::OnInitDialog();
    m_controls.AddAnchors(*this);
    m_pWndLastFocus = &m_TcLinks;
    return TRUE;
}

// Refills the header on every activation that has a tree control, but builds the tree at most
// once. The flag is cleared before the checks, so if the first activation ends early, a later one
// does not build the tree.
BOOL CDlgPropPageRefsAndLinks::OnSetActive()
{
    const bool first = m_bFirstSetActive;
    m_bFirstSetActive = false;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed() || !m_TcLinks.GetSafeHwnd())
        return result;
    FillHeader(m_header);
    if (!first)
        return result;

    if (auto* app = GetKezDbManagerApp())
        m_TcLinks.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return result;
    if (!GetConnectedServer(true))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    HTREEITEM root = InsertItem(m_TcLinks, row->GetName().GetText(),
                                kez::explore::GetImageIndexForObjectType(row->GetType()), TVI_ROOT, TVI_LAST, false);
    m_mapItemUuids[root] = row->GetUUID();
    CWaitCursor wait;
    // The level is loaded before Expand, so the root already has its categories when it opens.
    // OnItemexpandingTcLinks does not load the root, as it skips items without a parent.
    LoadLevel(row->GetUUID(), root);
    m_TcLinks.Expand(root, TVE_EXPAND);
    return result;
}

// For places where a connection is expected: a missing one is reported as a failed assertion, and
// the caller must still handle null. The commands the user starts show the SayServerGone message
// instead.
CKezDbServer* CDlgPropPageRefsAndLinks::GetServerOrReport() const
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return server;
}

// Null for a null item and for category and type rows, which get no entry in m_mapItemUuids. The
// result points into that map, so copy the id before doing anything that may change the map.
const CUUID* CDlgPropPageRefsAndLinks::UuidOf(HTREEITEM hItem) const
{
    const auto found = hItem ? m_mapItemUuids.find(hItem) : m_mapItemUuids.end();
    return found == m_mapItemUuids.end() ? nullptr : &found->second;
}

// Adds the categories of one object below hParent, running one enumeration for each. A category
// row is inserted first with a plain label, filled by the callbacks while the enumeration runs,
// and relabelled once the count is known. Without a server nothing is added, so the item stays
// childless and expanding it again makes another attempt.
void CDlgPropPageRefsAndLinks::LoadLevel(const CUUID& uuid, HTREEITEM hParent)
{
    CKezDbServer* server = GetServerOrReport();
    if (!server)
        return;
    ++m_nLevelsLoaded;
    HTREEITEM category = nullptr;
    // The context holds the address of the local category, not its value, so assigning category
    // below redirects the callbacks to the new row. It also points at the caller's uuid, which
    // must stay alive until this method ends.
    m_enumContext = SEnumContext{this, &category, &uuid};
    const CVDBFile file(server);

    category = InsertItem(m_TcLinks, L"References", kImageReferences, hParent, TVI_LAST, false);
    // The number an enumeration listed, without the targets that do not exist.
    const auto shown = [this](int listed) {
        // Reads and resets the counter in one step, so each category starts from zero. With 7
        // listed and 2 missing the label gets 5; a result of -1 is passed on unchanged rather than
        // reduced.
        const int missing = std::exchange(m_enumContext.missing, 0);
        return listed == -1 ? listed : listed - missing;
    };
    const int references = file.EnumReferences(uuid, &EnumReferencesCB, &m_enumContext, kRequestObjects, 0);
    m_TcLinks.SetItemText(category, Counted(L"References", shown(references)).c_str());
    // Type rows belong to one category. If the map were kept, a file link of a type already seen
    // under References would land in the References group.
    m_mapTypeNodes.clear();
    m_mapTypeNodeCounts.clear();

    // The root has no parent and so gets no "Folder links" row; objects deeper in the tree do.
    if (m_TcLinks.GetParentItem(hParent)) {
        category = InsertItem(m_TcLinks, L"Folder links", kImageFolderLinks, hParent, TVI_LAST, false);
        const int folders = file.EnumFolderLinks(uuid, &EnumFolderLinksCB, &m_enumContext, kRequestFolderLinks);
        m_TcLinks.SetItemText(category, Counted(L"Folder links", shown(folders)).c_str());
    }

    category = InsertItem(m_TcLinks, L"File links", kImageFileLinks, hParent, TVI_LAST, false);
    const int links = file.EnumFileLinks(uuid, &EnumFileLinksCB, &m_enumContext, kRequestObjects, 0);
    m_TcLinks.SetItemText(category, Counted(L"File links", shown(links)).c_str());
    m_mapTypeNodes.clear();
    m_mapTypeNodeCounts.clear();
    // Drops the pointers to the local category and to the caller's uuid before they go out of
    // scope. A late callback would find no page and return false.
    m_enumContext = SEnumContext{};
}

// Finds or creates the row that groups objects of one type under the current category and returns
// it in hGroup. The plain type name is returned in both cases, because the caller rebuilds the
// label from it with the new count. Types without a known name share the text "UNKNOWN" but keep
// separate rows, as the map is keyed by type id.
std::wstring CDlgPropPageRefsAndLinks::TypeNodeExists(unsigned short typeId, HTREEITEM& hGroup, HTREEITEM hCategory)
{
    const CRowFiles* row = GetFirstRow();
    std::wstring name = row ? CVQZServersData::GetTypeName(row->GetServerIndex(), typeId) : std::wstring();
    if (name.empty())
        name = L"UNKNOWN";
    const auto found = m_mapTypeNodes.find(typeId);
    if (found != m_mapTypeNodes.end()) {
        hGroup = found->second;
        return name;
    }
    hGroup = InsertItem(m_TcLinks, name, kez::explore::GetImageIndexForObjectType(typeId), hCategory, TVI_SORT, false);
    m_mapTypeNodes[typeId] = hGroup;
    m_mapTypeNodeCounts[hGroup] = 0;
    return name;
}

// Adds one object below its type row and raises the count of that row. Returns false only when the
// page has no row or no category is being filled; a failed insertion is reported and still gives
// true.
bool CDlgPropPageRefsAndLinks::InsertObjectEntry(const VDBFD& record, int image, bool markCircular)
{
    const CRowFiles* row = GetFirstRow();
    HTREEITEM category = m_enumContext.category ? *m_enumContext.category : nullptr;
    if (!row || !category)
        return false;
    // Compares with the object the page describes, not with the one being expanded.
    const bool self = record.uuid == row->GetUUID();
    HTREEITEM group = nullptr;
    const std::wstring typeName = TypeNodeExists(record.type, group, category);
    std::wstring text = kez::utils::NarrowToWide(record.name);
    // If the page shows A and A refers to B, which refers back to A, the inner A is marked. If A
    // is reached through a file link on the way, as in A, file link C, reference A, it gets the
    // self icon but no mark.
    const bool circular = markCircular && self && IsReferencePathOnly(category);
    if (circular)
        text += L" (circular referenced)";
    // The children flag is set although nothing is below the entry yet. It lets the user expand
    // the entry, which triggers the loading, and it tells the entry from a folder link row.
    HTREEITEM entry = InsertItem(m_TcLinks, text, self ? kImageSelf : image, group, TVI_SORT, true);
    if (!entry) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
        return true;
    }
    // Counted only after the row was inserted, so the number in the label matches the rows below
    // it. The third object of a type turns the count from 2 to 3.
    const std::uint32_t count = ++m_mapTypeNodeCounts[group];
    m_mapItemUuids[entry] = record.uuid;
    m_TcLinks.SetItemText(group, Counted(typeName.c_str(), count).c_str());
    if (circular)
        m_TcLinks.SetItemColor(entry, kCircularColor);
    return true;
}

bool CDlgPropPageRefsAndLinks::EnumReferencesCB(const char*, const VDBFD* record, void* context)
{
    auto* enumContext = static_cast<SEnumContext*>(context);
    if (!record || !enumContext || !enumContext->page)
        return false;
    // A missing target gets no row but is counted, so that LoadLevel can take it off the total.
    if (record->IsMissing()) {
        ++enumContext->missing;
        return true;
    }
    enumContext->page->InsertObjectEntry(*record, kImageReferences, true);
    return true;
}

bool CDlgPropPageRefsAndLinks::EnumFileLinksCB(const char*, const VDBFD* record, void* context)
{
    auto* enumContext = static_cast<SEnumContext*>(context);
    if (!record || !enumContext || !enumContext->page)
        return false;
    if (record->IsMissing()) {
        ++enumContext->missing;
        return true;
    }
    // Passes false for markCircular: coming back to the page's object over a file link is not a
    // circular reference.
    enumContext->page->InsertObjectEntry(*record, kImageFileLinks, false);
    return true;
}

// Unlike the other two callbacks, adds its rows directly below the category, without type rows.
// The text parameter, unused there, supplies the folder path here.
bool CDlgPropPageRefsAndLinks::EnumFolderLinksCB(const char* text, const VDBFD* record, void* context)
{
    auto* enumContext = static_cast<SEnumContext*>(context);
    CDlgPropPageRefsAndLinks* page = enumContext ? enumContext->page : nullptr;
    if (!record || !page || !enumContext->category || !enumContext->uuid)
        return false;
    if (record->IsMissing()) {
        ++enumContext->missing;
        return true;
    }
    CKezDbServer* server = page->GetConnectedServer(true);
    const CRowFiles* row = page->GetFirstRow();
    if (!server || !row)
        return false;
    if (record->uuid == row->GetUUID() || !text) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // The first character of the path is dropped whatever it is; the check for an empty path keeps
    // erase within range.
    std::wstring path = kez::utils::FromUtf8(text);
    if (!path.empty())
        path.erase(0, 1);
    // Path "Docs" and name "Plans" give "Docs (Plans)". The menu and the properties command take
    // the name back out with ExtractNameFromLinkItemText, so this format must change together with
    // that function.
    const std::wstring entryText = path + L" (" + server->GetName(record->uuid, *enumContext->uuid) + L")";
    // Inserted without the children flag, which is what IsFolderLinkItem recognises.
    HTREEITEM entry =
        InsertItem(page->m_TcLinks, entryText, kImageFolderLinks, *enumContext->category, TVI_SORT, false);
    if (entry)
        page->m_mapItemUuids[entry] = record->uuid;
    return true;
}

// Object entries also have an id but carry the children flag, while category and type rows have no
// id. Giving folder rows children would make them count as objects.
bool CDlgPropPageRefsAndLinks::IsFolderLinkItem(HTREEITEM hItem) const
{
    return UuidOf(hItem) && !m_TcLinks.ItemHasChildren(hItem);
}

// Walks from the item up to the root and fails at the first folder link or file link icon. The
// icons serve as the category marks here, so giving a category another icon changes which entries
// are shown as circular.
bool CDlgPropPageRefsAndLinks::IsReferencePathOnly(HTREEITEM hItem) const
{
    for (HTREEITEM item = hItem; item; item = m_TcLinks.GetParentItem(item)) {
        const int image = ImageOf(m_TcLinks, item);
        if (image == kImageFolderLinks || image == kImageFileLinks)
            return false;
    }
    return true;
}

void CDlgPropPageRefsAndLinks::OnItemexpandingTcLinks(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
    if (!item)
        return;
    // Loads an object entry on its first expansion: it claims children but has none yet. Once
    // loaded, it has its category rows and is not loaded again. All other items, and collapsing,
    // go on to the selection below.
    if (m_TcLinks.GetParentItem(item) && m_TcLinks.ItemHasChildren(item) && !m_TcLinks.GetChildItem(item)) {
        const CRowFiles* row = GetFirstRow();
        if (!row || !row->GetKezDbServer()) {
            SayServerGone();
            return;
        }
        const CUUID* uuid = UuidOf(item);
        if (!uuid || uuid->IsNull()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        // LoadLevel adds to m_mapItemUuids while it still uses the id, so it gets a copy instead
        // of a pointer into that map.
        const CUUID object = *uuid;
        CWaitCursor wait;
        LoadLevel(object, item);
        return;
    }
    m_TcLinks.SelectItem(item);
}

void CDlgPropPageRefsAndLinks::OnDblclkTcLinks(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_TcLinks.GetSelectedItem();
    // Other rows keep the tree's own double click behaviour, since the result stays 0 for them.
    if (item && m_TcLinks.GetParentItem(item) && IsFolderLinkItem(item)) {
        OnPopupOpenInExplorer();
        *pResult = 1;
    }
}

// Builds the menu without showing it. The root, category rows and type rows get none. pPopup
// belongs to menu, so menu must outlive its use.
bool CDlgPropPageRefsAndLinks::PrepareContextMenu(HTREEITEM hItem, CMenu& menu, CMenu*& pPopup)
{
    pPopup = nullptr;
    if (!hItem || !m_TcLinks.GetParentItem(hItem) || !UuidOf(hItem))
        return false;
    kez::properties::RegisterObjectLinksMenu();
    if (!menu.LoadMenu(IDR_MENU_LINKS) || !(pPopup = menu.GetSubMenu(0))) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    if (!IsFolderLinkItem(hItem))
        return true;
    pPopup->SetDefaultItem(ID_POPUP_OPEN_IN_EXPLORER);
    std::wstring name;
    if (ExtractNameFromLinkItemText(m_TcLinks.GetItemText(hItem), name)) {
        const CRowFiles* row = GetFirstRow();
        CKezDbI* db = row ? row->GetKezDbServer() : nullptr;
        const unsigned kind = db ? db->GetType(*UuidOf(hItem)) : 0;
        // Kind 0 or a missing connection gives the neutral "folder/project"; 2 gives "project" and
        // any other value "folder".
        const wchar_t* kindText = !db || kind == 0 ? L"folder/project" : kind == kTypeProject ? L"project" : L"folder";
        const std::wstring text = L"&Properties of " + std::wstring(kindText) + L" '" + name + L"'...";
        pPopup->ModifyMenu(ID_POPUP_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_POPUP_PROPERTIES, text.c_str());
    }
    return true;
}

void CDlgPropPageRefsAndLinks::OnRclickTcLinks(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const QPoint cursor = QCursor::pos();
    // A highlighted item takes precedence over the one under the cursor. If neither exists, the
    // current selection is used.
    HTREEITEM item = m_TcLinks.GetDropHilightItem();
    if (!item) {
        CPoint client(cursor.x(), cursor.y());
        m_TcLinks.ScreenToClient(&client);
        item = m_TcLinks.HitTest(client);
    }
    if (item)
        m_TcLinks.SelectItem(item);
    else
        item = m_TcLinks.GetSelectedItem();
    CMenu menu;
    CMenu* popup = nullptr;
    if (!PrepareContextMenu(item, menu, popup))
        return;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x(), cursor.y(), this);
    menu.DestroyMenu();
}

// A folder link row opens that very folder and selects the object the row was listed for. For an
// object entry the folders are asked from the server data, and the first one found is opened with
// the object selected in it.
void CDlgPropPageRefsAndLinks::OnPopupOpenInExplorer()
{
    HTREEITEM item = m_TcLinks.GetSelectedItem();
    const CUUID* uuid = UuidOf(item);
    if (!uuid)
        return;
    const CRowFiles* row = GetFirstRow();
    if (!row || !row->GetKezDbServer()) {
        SayServerGone();
        return;
    }
    const unsigned short serverId = row->GetServerIndex();
    if (IsFolderLinkItem(item)) {
        // The row's parent is the "Folder links" category, and the parent of that is the object
        // whose folders are listed.
        HTREEITEM category = m_TcLinks.GetParentItem(item);
        HTREEITEM owner = category ? m_TcLinks.GetParentItem(category) : nullptr;
        const CUUID* object = UuidOf(owner);
        if (!object) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        if (CVExploreViewServersAndFolders* tree = ExplorerTree())
            tree->SelectFolderOrProject(serverId, *uuid, nullptr, *object);
        return;
    }
    std::vector<CRowFiles> folders;
    CRowFiles::SFolderLinksOptions options;
    CRowFiles::GetFolderLinks(serverId, *uuid, folders, options);
    if (folders.empty())
        return;
    if (CVExploreViewServersAndFolders* tree = ExplorerTree())
        tree->SelectFolderOrProject(serverId, folders.front().GetUUID(), nullptr, *uuid);
}

void CDlgPropPageRefsAndLinks::OnPopupProperties()
{
    HTREEITEM item = m_TcLinks.GetSelectedItem();
    const CUUID* found = UuidOf(item);
    if (!found)
        return;
    // Copied so that the id no longer depends on the map entry while the new sheet is created.
    const CUUID uuid = *found;
    CKezDbServer* server = GetConnectedServer(true);
    const CRowFiles* row = GetFirstRow();
    if (!server || !row) {
        SayServerGone();
        return;
    }
    std::wstring name = m_TcLinks.GetItemText(item);
    // A folder row's text also holds the path, so the bare name is taken out of it; an object
    // entry's text is used as it stands.
    if (IsFolderLinkItem(item))
        ExtractNameFromLinkItemText(m_TcLinks.GetItemText(item), name);
    const std::uint16_t type = server->GetTypeEx(uuid);
    const std::uint64_t size = server->GetFileSize(uuid);
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main)
        return;
    CWnd* holder = GetParent();
    IPropertySheetWindow* opened =
        main->ShowProperties(holder ? holder->GetParent() : nullptr, uuid, name, type, row->GetServerIndex(), size);
    CWnd* window = opened ? opened->GetWnd() : nullptr;
    m_hWndOpenedSheet = window ? window->GetSafeHwnd() : nullptr;
    // Raising is left to the timer, so it happens after this command handler has returned to the
    // message loop.
    if (m_hWndOpenedSheet)
        SetTimer(kTimerRaiseSheet, 0);
}

void CDlgPropPageRefsAndLinks::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerRaiseSheet)
        return;
    // Makes the timer fire once; otherwise it would keep repeating.
    KillTimer(kTimerRaiseSheet);
    // The sheet may have gone meanwhile; only a window that still exists is raised.
    CWnd* window = m_hWndOpenedSheet ? CWnd::FromHandlePermanent(m_hWndOpenedSheet) : nullptr;
    // Cleared before raising, so the handle is used for one attempt only.
    m_hWndOpenedSheet = nullptr;
    if (window)
        window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

CDlgPropertyPageBase* kez::properties::NewPropPageRefsAndLinks(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageRefsAndLinks(pSheet);
}
