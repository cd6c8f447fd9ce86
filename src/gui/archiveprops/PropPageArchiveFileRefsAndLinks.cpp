/*
 * Builds a tree of an object's references, folder links and file links, loading one object's
 * branch at a time. The root is inserted on the first activation, and its links are requested once
 * the properties record is there too. ExpandLinks asks the sheet for an object's links the first
 * time, and OnFileLinksAndRef turns the answer into groups, type items and object items; a later
 * item of the same object gets a copy of that branch. m_mapObjectItems ties items to UUIDs, and
 * the menu and double-click commands rely on it to tell objects and folder links from mere
 * headings.
 */
#include "gui/archiveprops/PropPageArchiveFileRefsAndLinks.h"

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

namespace {

using LinksControls = kez::properties::SLinksPageControls;
using kez::properties::CountedText;
using kez::properties::InsertLinksTreeItem;

// The text of an item is read for a copy through a buffer of this size.
constexpr std::size_t kCopyTextLength = 256;

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveFileRefsAndLinks, CVPropPageArchiveFileBase)
ON_NOTIFY(TVN_ITEMEXPANDING, LinksControls::IDC_TC_LINKS, &CVPropPageArchiveFileRefsAndLinks::OnItemExpandingTree)
ON_NOTIFY(NM_RCLICK, LinksControls::IDC_TC_LINKS, &CVPropPageArchiveFileRefsAndLinks::OnRclickTree)
ON_NOTIFY(NM_DBLCLK, LinksControls::IDC_TC_LINKS, &CVPropPageArchiveFileRefsAndLinks::OnDblclkTree)
ON_COMMAND(kez::properties::kIdPopupProperties, &CVPropPageArchiveFileRefsAndLinks::OnProperties)
ON_COMMAND(kez::properties::kIdPopupOpenInExplorer, &CVPropPageArchiveFileRefsAndLinks::OnSelectInArchivesView)
END_MESSAGE_MAP()

CVPropPageArchiveFileRefsAndLinks::CVPropPageArchiveFileRefsAndLinks(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'R', IDD, L"&References and links", kTreeIcon)
{
}

CVPropPageArchiveFileRefsAndLinks::~CVPropPageArchiveFileRefsAndLinks() = default;

BOOL CVPropPageArchiveFileRefsAndLinks::OnInitDialog()
{
    if (!CreateControlsPage(m_controls, m_controls.tree))
        return TRUE;
    SetFontColorForHeaderDescriptors(&m_controls.header.stNameLabel, &m_controls.header.stTypeLabel,
                                     &m_controls.header.stUUIDLabel);
    return TRUE;
}

BOOL CVPropPageArchiveFileRefsAndLinks::OnSetActive()
{
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    BOOL result = TRUE;
    if (!ActivateWithHeader(m_controls.header, m_controls.tree, first, result))
        return result;
    if (!first)
        return result;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_controls.tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return result;
    // OnFileProperties does nothing while m_hRoot is null, so the root has to exist before the
    // call below.
    m_hRoot = InsertLinksTreeItem(m_controls.tree, row->GetName().GetText(),
                                  kez::explore::GetImageIndexForObjectType(row->GetType()), TVI_ROOT, TVI_LAST, false);
    m_mapObjectItems[m_hRoot] = row->GetUUID();
    OnFileProperties();
    return result;
}

void CVPropPageArchiveFileRefsAndLinks::OnFileProperties()
{
    // Once both the page was shown and the properties arrived, whichever comes last.
    if (!GetSafeHwnd() || !m_hRoot || !m_sheet.GetPropertySheet().GetSafeHwnd() || !m_sheet.HasFileProp())
        return;
    const CUUID uuid = m_sheet.GetFileProp().m_Uuid;
    // The request map doubles as a guard: the first activation and the sheet can both get here,
    // and the root's links are asked for once.
    if (m_mapLinksRequests.count(uuid))
        return;
    ExpandLinks(uuid, m_hRoot);
}

CUUID CVPropPageArchiveFileRefsAndLinks::FirstRowUuid() const
{
    const CRowFiles* row = GetFirstRow();
    return row ? row->GetUUID() : CUUID();
}

// Gives null for no item and for group and type items, which have no entry in m_mapObjectItems.
// The pointer leads into that map, so it holds only as long as the entry does.
const CUUID* CVPropPageArchiveFileRefsAndLinks::UuidOf(HTREEITEM hItem) const
{
    const auto found = hItem ? m_mapObjectItems.find(hItem) : m_mapObjectItems.end();
    return found == m_mapObjectItems.end() ? nullptr : &found->second;
}

// Folder links are inserted without the children flag, so this is how the commands tell them from
// objects that can be opened. ItemHasChildren reads that flag, which can be set before a child
// item exists.
bool CVPropPageArchiveFileRefsAndLinks::IsLeafObjectItem(HTREEITEM hItem) const
{
    return UuidOf(hItem) && !m_controls.tree.ItemHasChildren(hItem);
}

std::set<CUUID> CVPropPageArchiveFileRefsAndLinks::GetRequestedObjects() const
{
    std::set<CUUID> objects;
    for (const auto& [uuid, item] : m_mapLinksRequests)
        objects.insert(uuid);
    return objects;
}

void CVPropPageArchiveFileRefsAndLinks::ExpandLinks(const CUUID& uuid, HTREEITEM hItem)
{
    if (!GetSafeHwnd() || !hItem)
        return;
    const auto requested = m_mapLinksRequests.find(uuid);
    if (requested == m_mapLinksRequests.end()) {
        // The item is noted before the request goes out, so the answer finds its place even if it
        // comes during the call.
        m_mapLinksRequests[uuid] = hItem;
        m_sheet.RequestFileLinksAndRef(uuid);
        return;
    }
    const HTREEITEM source = requested->second;
    if (source == hItem)
        return;
    // Groups, type items and objects; the objects' own branches are copied when they open.
    CopyChildren(source, hItem, 2);
    // AddFolderLinks skips the root, so a branch copied from the root has no folder links group
    // yet and gets it from the properties record.
    if (!m_controls.tree.GetParentItem(source))
        AddRootFolderLinks(hItem);
    m_controls.tree.Expand(hItem, TVE_EXPAND);
}

void CVPropPageArchiveFileRefsAndLinks::OnFileLinksAndRef(const CVJobMessageArchiveGotFileLinksAndRef& message)
{
    if (!GetSafeHwnd())
        return;
    // One answer per object fills its item; a repeated one would add its groups twice.
    if (!m_setAnswered.insert(message.m_FileUuid).second)
        return;
    // The item that asked is preferred; the selected item and then the root stand in when no
    // request is on record for this UUID.
    HTREEITEM target = nullptr;
    if (const auto requested = m_mapLinksRequests.find(message.m_FileUuid); requested != m_mapLinksRequests.end())
        target = requested->second;
    if (!target)
        target = m_controls.tree.GetSelectedItem();
    if (!target)
        target = m_controls.tree.GetRootItem();
    if (!target)
        return;
    // The order of these calls gives the order in the tree: references go in first place, then
    // folder links and file links each go to the end.
    AddReferences(message.m_vecReferences, target);
    AddFolderLinks(message.m_vecNames, target);
    AddFileLinks(message.m_vecLinkTargets, target);
    m_controls.tree.Expand(target, TVE_EXPAND);
}

// Finds or makes the heading for a type inside the current group and returns its plain name
// without the count. The name comes from the record's type table, so without a record or an entry
// the type counts as unnamed. The lookup in m_mapTypeItems ignores hParent, which works because
// the group methods clear the maps when they finish.
std::wstring CVPropPageArchiveFileRefsAndLinks::GetTypeItem(std::uint16_t type, HTREEITEM hParent, HTREEITEM& hTypeItem)
{
    std::wstring name;
    if (m_sheet.HasFileProp()) {
        const auto& types = m_sheet.GetFileProp().m_mapFileTypes;
        if (const auto found = types.find(type); found != types.end())
            name = kez::utils::Utf8ToWide(found->second);
    }
    if (name.empty()) {
        // Each object of an unnamed type gets a group of its own.
        hTypeItem = InsertLinksTreeItem(m_controls.tree, L"MISSING", 0, hParent, TVI_SORT, false);
        m_mapTypeItems[0] = hTypeItem;
        return L"MISSING";
    }
    if (const auto found = m_mapTypeItems.find(type); found != m_mapTypeItems.end()) {
        hTypeItem = found->second;
        return name;
    }
    hTypeItem = InsertLinksTreeItem(m_controls.tree, name, kez::explore::GetImageIndexForObjectType(type), hParent,
                                    TVI_SORT, false);
    m_mapTypeItems[type] = hTypeItem;
    m_mapTypeCounts[hTypeItem] = 0;
    return name;
}

void CVPropPageArchiveFileRefsAndLinks::AddObject(HTREEITEM hGroup, std::uint16_t type, const std::wstring& name,
                                                  int image, bool children, const CUUID& uuid)
{
    HTREEITEM typeItem = nullptr;
    const std::wstring typeName = GetTypeItem(type, hGroup, typeItem);
    const HTREEITEM item = InsertLinksTreeItem(m_controls.tree, name, image, typeItem, TVI_SORT, children);
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
        return;
    }
    m_mapObjectItems[item] = uuid;
    // The type item's text is rebuilt from the plain name each time: the third object of a type
    // raises its count from 2 to 3 and the heading is written anew with 3. An item that failed to
    // insert is not counted.
    m_controls.tree.SetItemText(typeItem, CountedText(typeName, ++m_mapTypeCounts[typeItem]).c_str());
}

void CVPropPageArchiveFileRefsAndLinks::AddReferences(const std::vector<SArchiveReference>& references,
                                                      HTREEITEM hParent)
{
    const HTREEITEM group =
        InsertLinksTreeItem(m_controls.tree, CountedText(L"References", static_cast<long long>(references.size())),
                            kez::properties::kLinksImageReferences, hParent, TVI_FIRST, false);
    const CUUID self = FirstRowUuid();
    for (const SArchiveReference& reference : references) {
        // An object without a name shows as missing and gets no children flag, so it cannot be
        // opened. The self image is checked first, so it wins even for an unnamed reference to the
        // page's own object.
        const bool named = !reference.m_vecNames.empty();
        const std::wstring name = named ? kez::utils::Utf8ToWide(reference.m_vecNames.front()) : L"<missing>";
        const int image = reference.m_Uuid == self ? kez::properties::kLinksImageSelf
                          : named                  ? kez::properties::kLinksImageFileLinks
                                                   : kImageMissing;
        AddObject(group, reference.m_usType, name, image, named, reference.m_Uuid);
    }
    // The next group needs type items of its own; with the old entries its objects would land
    // under this group's headings.
    m_mapTypeItems.clear();
    m_mapTypeCounts.clear();
}

void CVPropPageArchiveFileRefsAndLinks::AddFileLinks(const std::vector<CAFileHeader>& headers, HTREEITEM hParent)
{
    const HTREEITEM group =
        InsertLinksTreeItem(m_controls.tree, CountedText(L"File links", static_cast<long long>(headers.size())),
                            kez::properties::kLinksImageFileLinks, hParent, TVI_LAST, false);
    const CUUID self = FirstRowUuid();
    for (const CAFileHeader& header : headers) {
        const CAFileName* first = header.GetPathNameEntry(0);
        const std::wstring name = first ? kez::utils::Utf8ToWide(first->Name()) : L"<missing>";
        // The image depends only on whether the link leads back to the page's own object; a header
        // without a path name differs by its text and by having no children flag.
        const int image =
            header.GetUuid() == self ? kez::properties::kLinksImageSelf : kez::properties::kLinksImageFileLinks;
        AddObject(group, header.GetType(), name, image, first != nullptr, header.GetUuid());
    }
    m_mapTypeItems.clear();
    m_mapTypeCounts.clear();
}

void CVPropPageArchiveFileRefsAndLinks::AddFolderLinks(const std::vector<SArchiveFileNameEntry>& names,
                                                       HTREEITEM hParent)
{
    // The file's own folders come from the file properties (AddRootFolderLinks).
    if (!m_controls.tree.GetParentItem(hParent))
        return;
    const HTREEITEM group =
        InsertLinksTreeItem(m_controls.tree, CountedText(L"Folder links", static_cast<long long>(names.size())),
                            kez::properties::kLinksImageFolderLinks, hParent, TVI_LAST, false);
    std::wstring prefix;
    // Root and path join with one slash: with root "proj", both "/a/b" and "a/b" become
    // "proj/a/b", which the split below turns into "proj/a (b)".
    if (m_sheet.HasFileProp() && !m_sheet.GetFileProp().m_Root.empty())
        prefix = m_sheet.GetFileProp().m_Root + L"/";
    for (const SArchiveFileNameEntry& name : names) {
        const std::wstring path = kez::utils::Utf8ToWide(name.m_strPathName);
        // Archive paths begin with their own slash.
        std::wstring text =
            (!path.empty() && path.front() == L'/' && !prefix.empty() ? m_sheet.GetFileProp().m_Root : prefix) + path;
        if (const std::size_t slash = text.rfind(L'/'); slash != std::wstring::npos)
            text = text.substr(0, slash) + L" (" + text.substr(slash + 1) + L")";
        const HTREEITEM item =
            InsertLinksTreeItem(m_controls.tree, text, kez::properties::kLinksImageFolderLinks, group, TVI_SORT, false);
        if (!item) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
            continue;
        }
        // OnProperties reads this value back to name the type; whatever is not a project counts as
        // a folder.
        m_controls.tree.SetItemData(item, name.m_usFolderType == kProject ? kProject : kFolder);
        m_mapObjectItems[item] = name.m_Folder;
    }
    m_mapTypeItems.clear();
    m_mapTypeCounts.clear();
}

void CVPropPageArchiveFileRefsAndLinks::AddRootFolderLinks(HTREEITEM hItem)
{
    if (!GetSafeHwnd() || !m_sheet.GetPropertySheet().GetSafeHwnd() || !m_sheet.HasFileProp())
        return;
    CVTreeCtrlEx& tree = m_controls.tree;
    const SArchiveFileProp& prop = m_sheet.GetFileProp();
    // Between the references group and the file-links group.
    const HTREEITEM first = tree.GetChildItem(hItem);
    // The first letter tells the groups apart: a first child starting with "F" is the file links
    // group, so folder links go before it. With "References" first, they go right after it, and in
    // an empty branch they simply come first.
    const bool before = first && tree.GetItemText(first).rfind(L"F", 0) == 0;
    const HTREEITEM group = InsertLinksTreeItem(
        tree, CountedText(L"Folder links", static_cast<long long>(prop.m_vecPaths.size())),
        kez::properties::kLinksImageFolderLinks, hItem, before || !first ? TVI_FIRST : first, false);
    for (const SArchiveFilePathEntry& path : prop.m_vecPaths) {
        const std::wstring full = prop.m_Root + path.m_Path;
        const std::size_t slash = full.rfind(L'/');
        if (slash == std::wstring::npos)
            continue;
        // The slash stays on the folder here: "proj/a/b" gives "proj/a/ (b)", and FolderName takes
        // it off again.
        const std::wstring folder = full.substr(0, slash) + L"/";
        const std::wstring name = full.substr(slash + 1);
        // A path that ends with a slash names no file: its folder alone is shown.
        const std::wstring text = name.empty() ? folder : folder + L" (" + name + L")";
        const HTREEITEM item =
            InsertLinksTreeItem(tree, text, kez::properties::kLinksImageFolderLinks, group, TVI_SORT, false);
        if (item)
            m_mapObjectItems[item] = path.m_Folder;
    }
}

// Copies the items below hSource to hTarget and goes depth levels further down: 2 covers groups,
// type items and objects. The limit also ends the copy when hTarget lies inside the source branch,
// as when an object appears among its own links; its new children are then below the last level
// visited.
void CVPropPageArchiveFileRefsAndLinks::CopyChildren(HTREEITEM hSource, HTREEITEM hTarget, int depth)
{
    CVTreeCtrlEx& tree = m_controls.tree;
    if (!tree.ItemHasChildren(hSource))
        return;
    for (HTREEITEM child = tree.GetChildItem(hSource); child; child = tree.GetNextSiblingItem(child)) {
        std::wstring text = tree.GetItemText(child);
        if (text.size() > kCopyTextLength)
            text.resize(kCopyTextLength);
        int image = 0;
        int selected = 0;
        tree.GetItemImage(child, image, selected);
        TVINSERTSTRUCTW insert{};
        insert.hParent = hTarget;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
        insert.item.pszText = text.data();
        insert.item.iImage = image;
        insert.item.iSelectedImage = selected;
        // The children flag is copied even where the children are not, so the copy keeps its
        // expand button and OnItemExpandingTree loads its branch on opening.
        insert.item.cChildren = tree.ItemHasChildren(child) ? 1 : 0;
        const HTREEITEM copy = tree.InsertItem(&insert);
        if (!copy)
            continue;
        // Group and type items have no UUID and stay out of the map in the copy as well.
        if (const CUUID* uuid = UuidOf(child))
            m_mapObjectItems[copy] = *uuid;
        if (depth != 0)
            CopyChildren(child, copy, depth - 1);
    }
}

void CVPropPageArchiveFileRefsAndLinks::OnItemExpandingTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CVTreeCtrlEx& tree = m_controls.tree;
    const HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
    if (!item)
        return;
    // Only an item that shows an expand button but holds no child yet needs loading. The root and
    // branches already filled are just selected.
    if (!tree.GetParentItem(item) || !tree.ItemHasChildren(item) || tree.GetChildItem(item)) {
        tree.SelectItem(item);
        return;
    }
    const CUUID* uuid = UuidOf(item);
    if (!uuid || uuid->IsNull()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const CUUID object = *uuid;
    ExpandLinks(object, item);
}

void CVPropPageArchiveFileRefsAndLinks::OnDblclkTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Items that can be expanded are left to the tree's own double-click handling, and the root is
    // left out.
    const HTREEITEM item = m_controls.tree.GetSelectedItem();
    if (item && m_controls.tree.GetParentItem(item) && IsLeafObjectItem(item))
        OnSelectInArchivesView();
}

std::wstring CVPropPageArchiveFileRefsAndLinks::FolderName(const std::wstring& text)
{
    // A folder link made from the file properties ends its folder with a slash.
    std::wstring folder = text;
    // "proj/a/ (b)" becomes "proj/a (b)", the form AddFolderLinks writes, so both kinds of item
    // can be read the same way. A slash elsewhere, or a text without " (", is left alone.
    if (const std::size_t open = folder.rfind(L" (");
        open != std::wstring::npos && open > 0 && folder[open - 1] == L'/')
        folder.erase(open - 1, 1);
    std::wstring name;
    ExtractNameFromLinkItemText(folder, name);
    return name;
}

bool CVPropPageArchiveFileRefsAndLinks::BuildContextMenu(CMenu& menu, HTREEITEM hItem)
{
    // The root, group and type items get no menu.
    if (!hItem || !m_controls.tree.GetParentItem(hItem) || !UuidOf(hItem))
        return false;
    kez::properties::RegisterObjectLinksMenu();
    CMenu* popup = menu.LoadMenu(kez::properties::kIdrMenuObjectLinks) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    popup->ModifyMenu(kez::properties::kIdPopupOpenInExplorer, MF_BYCOMMAND | MF_STRING,
                      kez::properties::kIdPopupOpenInExplorer, L"Select in &archives view");
    if (!IsLeafObjectItem(hItem))
        return true;
    // The default entry matches what a double-click on such an item does.
    popup->SetDefaultItem(kez::properties::kIdPopupOpenInExplorer);
    const std::wstring text = m_controls.tree.GetItemText(hItem);
    if (text.find(L" (") != std::wstring::npos) {
        const std::wstring label = L"&Properties of folder/project '" + FolderName(text) + L"'...";
        popup->ModifyMenu(kez::properties::kIdPopupProperties, MF_BYCOMMAND | MF_STRING,
                          kez::properties::kIdPopupProperties, label.c_str());
    }
    return true;
}

void CVPropPageArchiveFileRefsAndLinks::OnRclickTree(NMHDR*, LRESULT* pResult)
{
    kez::properties::TrackTreeContextMenu(m_controls.tree, *this,
                                          [this](CMenu& menu, HTREEITEM item) { return BuildContextMenu(menu, item); });
    *pResult = 0;
}

void CVPropPageArchiveFileRefsAndLinks::OnSelectInArchivesView()
{
    const HTREEITEM item = m_controls.tree.GetSelectedItem();
    const CUUID* uuid = UuidOf(item);
    if (!uuid)
        return;
    if (!IsLeafObjectItem(item)) {
        m_sheet.SelectInArchivesView(*uuid, CUUID());
        return;
    }
    // A folder link: the object whose links are shown, inside that folder.
    const HTREEITEM group = m_controls.tree.GetParentItem(item);
    // Folder links sit directly in their group with no type item between, so the owner is two
    // levels up: object, group, folder link.
    const CUUID* owner = UuidOf(group ? m_controls.tree.GetParentItem(group) : nullptr);
    if (owner)
        m_sheet.SelectInArchivesView(*owner, *uuid);
}

void CVPropPageArchiveFileRefsAndLinks::OnProperties()
{
    const HTREEITEM item = m_controls.tree.GetSelectedItem();
    const CUUID* uuid = UuidOf(item);
    if (!uuid)
        return;
    std::wstring name;
    std::wstring typeName;
    std::uint16_t type = 0;
    if (IsLeafObjectItem(item)) {
        name = FolderName(m_controls.tree.GetItemText(item));
        // Folders and projects share one type value here; only the type name below tells them
        // apart.
        type = CRowFiles::kTypeFolder;
        const DWORD_PTR kind = m_controls.tree.GetItemData(item);
        typeName = kind == kFolder ? L"Folder" : kind == kProject ? L"Project" : L"";
    } else {
        name = m_controls.tree.GetItemText(item);
        if (const HTREEITEM parent = m_controls.tree.GetParentItem(item)) {
            typeName = m_controls.tree.GetItemText(parent);
            // Cuts the count off the heading, so "Scene (3)" gives "Scene". Without " (" rfind
            // gives npos, and the limit to the text's size turns the erase into a no-op instead of
            // an out-of-range exception.
            typeName.erase(std::min(typeName.rfind(L" ("), typeName.size()));
        }
    }
    CRowFiles row(0, *uuid, name, type, 0, false);
    row.AddTypeNameText(typeName.empty() ? L"Unknown" : typeName);
    const SFilePathParts& archive = m_sheet.GetArchivePath();
    const std::wstring title = L"Properties for '" + name + L"' in archive '" + archive.GetFullPath() + L"'";
    // The row is a local, so its address is good only until this method returns.
    kez::shell::GetArchiveFileProperties().Display(archive, {&row}, title, AfxGetMainWnd());
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageRefsAndLinks(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileRefsAndLinks(sheet);
}

} // namespace kez::archiveprops
