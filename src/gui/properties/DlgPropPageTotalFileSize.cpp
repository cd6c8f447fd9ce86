#include "gui/properties/DlgPropPageTotalFileSize.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"

#include <algorithm>
#include <map>

namespace {

using Page = CDlgPropPageTotalFileSize;

bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y, int cx,
              int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

void AddItem(CComboBox& combo, const wchar_t* text, DWORD_PTR data)
{
    const int index = combo.AddString(text);
    if (index >= 0)
        combo.SetItemData(index, data);
}

DWORD_PTR SelectedData(const CComboBox& combo)
{
    const int index = combo.GetCurSel();
    return index >= 0 ? combo.GetItemData(index) : static_cast<DWORD_PTR>(-1);
}

} // namespace

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageTotalFileSize(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageTotalFileSize(pSheet);
}

} // namespace kez::properties

BEGIN_MESSAGE_MAP(CDlgPropPageTotalFileSize, CDlgPropertyPageBase)
ON_WM_TIMER()
ON_CONTROL(CBN_SELCHANGE, CDlgPropPageTotalFileSize::IDC_CB_VIEW_BY, &CDlgPropPageTotalFileSize::OnCbnSelchangeCbViewBy)
ON_CONTROL(CBN_SELCHANGE, CDlgPropPageTotalFileSize::IDC_CB_SORT_BY, &CDlgPropPageTotalFileSize::OnCbnSelchangeCbSortBy)
ON_NOTIFY(NM_RCLICK, CDlgPropPageTotalFileSize::IDC_TC_LINKS, &CDlgPropPageTotalFileSize::OnRclickTcLinks)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageTotalFileSize::IDC_TC_LINKS, &CDlgPropPageTotalFileSize::OnDblclkTcLinks)
ON_COMMAND(kez::properties::kIdPopupProperties, &CDlgPropPageTotalFileSize::OnPopupProperties)
ON_COMMAND(kez::properties::kIdPopupOpenInExplorer, &CDlgPropPageTotalFileSize::OnPopupOpenInExplorer)
END_MESSAGE_MAP()

CDlgPropPageTotalFileSize::CDlgPropPageTotalFileSize(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'T', IDD, L"&Total size", kTreeIcon)
{
    kez::properties::RegisterObjectLinksMenu();
}

CDlgPropPageTotalFileSize::~CDlgPropPageTotalFileSize() = default;

void CDlgPropPageTotalFileSize::CreateControls()
{
    m_header.Create(*this);
    CreateAt(m_stSeparator, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 42, 286, 1);
    CreateAt(m_stTotalLabel, *this, L"Static", L"Total size: ", SS_LEFT, IDC_ST_TOTAL_LABEL, 7, 49, 42, 8);
    CreateAt(m_stTotal, *this, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_TOTAL, 50, 49, 140, 8);
    CreateAt(m_cbViewBy, *this, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, IDC_CB_VIEW_BY,
             153, 47, 68, 60);
    CreateAt(m_cbSortBy, *this, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, IDC_CB_SORT_BY,
             225, 47, 68, 60);
    CreateAt(m_tree, *this, L"SysTreeView32", L"",
             WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, IDC_TC_LINKS,
             7, 64, 286, 179);
}

BOOL CDlgPropPageTotalFileSize::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    for (UINT id : std::initializer_list<UINT>{SPropPageHeader::IDC_ST_NAME_LABEL, SPropPageHeader::IDC_ST_TYPE_LABEL,
                                               SPropPageHeader::IDC_ST_UUID_LABEL, IDC_ST_TOTAL_LABEL})
        AddAnchor(id, TOP_LEFT);
    for (UINT id : std::initializer_list<UINT>{SPropPageHeader::IDC_ST_NAME, SPropPageHeader::IDC_ST_TYPE,
                                               SPropPageHeader::IDC_ED_UUID, IDC_ST_SEPARATOR})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(SPropPageHeader::IDC_ST_ICON, TOP_LEFT);
    AddAnchor(IDC_ST_TOTAL, TOP_LEFT, TOP_CENTER);
    AddAnchor(IDC_CB_VIEW_BY, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_CB_SORT_BY, TOP_CENTER, TOP_RIGHT);
    AddAnchor(IDC_TC_LINKS, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = &m_tree;
    return TRUE;
}

void CDlgPropPageTotalFileSize::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
}

BOOL CDlgPropPageTotalFileSize::OnSetActive()
{
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return result;
    ShowHeader(m_header, first);
    if (!first)
        return TRUE;

    m_stTotalLabel.SetTextColor(kPropLabelColor, TRUE);
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        m_tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    AddItem(m_cbViewBy, L"View by references", 1);
    AddItem(m_cbViewBy, L"View by size", 0);
    AddItem(m_cbSortBy, L"Sort by name", eSortByName);
    AddItem(m_cbSortBy, L"Sort by type and name", eSortByTypeAndName);
    AddItem(m_cbSortBy, L"Sort by type and size", eSortByTypeAndSize);
    AddItem(m_cbSortBy, L"Sort by size", eSortBySize);
    m_cbViewBy.SetCurSel(0);
    m_cbSortBy.SetCurSel(0);

    CKezDbServer* server = GetConnectedServer();
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return TRUE;
    if (row->GetUUID().IsNull()) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    LoadReferences(*server);
    if (m_pRoot)
        OnCbnSelchangeCbSortBy();
    m_bTotalComputed = true;
    ShowTotal();
    return TRUE;
}

void CDlgPropPageTotalFileSize::LoadReferences(CKezDbServer& server)
{
    const CRowFiles* row = GetFirstRow();
    m_usServerId = row->GetServerIndex();
    CWaitCursor wait;
    CVDBFile file(&server);
    const CUUID uuid = row->GetUUID();
    if (file.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0) != 0)
        return;
    m_pRoot = std::make_unique<SReferenceEntry>();
    m_pRoot->uuid = uuid;
    m_pRoot->typeName = CVQZServersData::GetTypeName(m_usServerId, file.GetType());
    m_pRoot->name = kez::utils::NarrowToWide(file.GetName());
    m_pRoot->size = file.GetFileSize();
    file.Close(uuid, false);
    m_nEntries = 1;

    const bool progress = m_pSheet && m_pSheet->ShowProgress(L"Reading the references of '" + m_pRoot->name + L"'");
    // Depth first with a stack of its own, so a long reference chain cannot exhaust the
    // thread's stack; each entry's parent is kept to find a reference back onto its path.
    std::map<const SReferenceEntry*, const SReferenceEntry*> parents;
    std::vector<SReferenceEntry*> pending{m_pRoot.get()};
    while (!pending.empty() && !m_bTruncated) {
        SReferenceEntry* entry = pending.back();
        pending.pop_back();
        m_pCollecting = &entry->children;
        file.EnumReferences(entry->uuid, &CDlgPropPageTotalFileSize::EnumReferencesCallback, this, kEnumRequest, 0);
        m_pCollecting = nullptr;
        for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) {
            SReferenceEntry* child = it->get();
            parents[child] = entry;
            for (const SReferenceEntry* up = entry; up && !child->circular;) {
                child->circular = up->uuid == child->uuid;
                const auto found = parents.find(up);
                up = found == parents.end() ? nullptr : found->second;
            }
            if (!child->circular)
                pending.push_back(child);
        }
    }
    if (progress)
        m_pSheet->HideProgress();
}

namespace {

std::size_t g_entryLimit = CDlgPropPageTotalFileSize::kMaxEntries;

} // namespace

std::size_t CDlgPropPageTotalFileSize::SetEntryLimit(std::size_t limit)
{
    const std::size_t previous = g_entryLimit;
    g_entryLimit = limit;
    return previous;
}

bool CDlgPropPageTotalFileSize::EnumReferencesCallback(const char*, const VDBFD* record, void* userData)
{
    auto* page = static_cast<CDlgPropPageTotalFileSize*>(userData);
    if (!page || !page->m_pCollecting || !record) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    if (page->m_nEntries >= g_entryLimit) {
        page->m_bTruncated = true;
        return false;
    }
    auto entry = std::make_unique<SReferenceEntry>();
    entry->uuid = record->uuid;
    entry->typeName = CVQZServersData::GetTypeName(page->m_usServerId, record->type);
    entry->name = kez::utils::FromUtf8(record->name, false);
    entry->size = record->size;
    page->m_pCollecting->push_back(std::move(entry));
    ++page->m_nEntries;
    return true;
}

bool CDlgPropPageTotalFileSize::IsBefore(int mode, const SReferenceEntry& a, const SReferenceEntry& b)
{
    switch (mode) {
    case eSortByName:
        return a.name < b.name;
    case eSortBySize:
        return a.size > b.size;
    case eSortByTypeAndName:
        return a.typeName != b.typeName ? a.typeName < b.typeName : a.name < b.name;
    case eSortByTypeAndSize:
        return a.typeName != b.typeName ? a.typeName < b.typeName : a.size > b.size;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
}

HTREEITEM CDlgPropPageTotalFileSize::InsertTreeEntry(HTREEITEM hParent, const SReferenceEntry& entry, int image,
                                                     bool rootOfFlatView, bool flatView)
{
    const bool first = m_setShown.insert(entry.uuid).second;
    if (first && !m_bTotalComputed)
        m_ui64TotalSize += entry.size;
    if (!first) {
        if (rootOfFlatView)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (rootOfFlatView || flatView)
            return nullptr;
    }
    std::wstring text = entry.name + L" (" + entry.typeName;
    if (first)
        text += L" - " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(entry.size));
    text += L")";
    if (entry.circular)
        text += L" - circular reference";
    HTREEITEM item = m_tree.InsertItem(text.c_str(), image, image, hParent, TVI_LAST);
    if (!item)
        return nullptr;
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&entry));
    if (!first)
        m_tree.SetItemColor(item, kPropChangedColor);
    return item;
}

void CDlgPropPageTotalFileSize::FillTreeForViewByReference(const SReferenceEntry& entry, HTREEITEM hParent, bool top)
{
    const CRowFiles* row = GetFirstRow();
    const int image = top && row ? kez::explore::GetImageIndexForObjectType(row->GetType()) : kImageReference;
    HTREEITEM item = InsertTreeEntry(hParent, entry, image, false, false);
    if (!item)
        return;
    if (!entry.circular) {
        std::vector<const SReferenceEntry*> children;
        for (const auto& child : entry.children)
            children.push_back(child.get());
        const int mode = m_nSortMode;
        std::stable_sort(children.begin(), children.end(),
                         [mode](const SReferenceEntry* a, const SReferenceEntry* b) { return IsBefore(mode, *a, *b); });
        for (const SReferenceEntry* child : children)
            FillTreeForViewByReference(*child, item, false);
    }
    m_tree.Expand(item, TVE_EXPAND);
}

void CDlgPropPageTotalFileSize::FillTreeForViewBySizeRecursive(const SReferenceEntry& entry,
                                                               std::vector<const SReferenceEntry*>& all)
{
    // Loaded entries form a tree (circular ones have no children), so the walk ends.
    std::vector<const SReferenceEntry*> pending{&entry};
    while (!pending.empty()) {
        const SReferenceEntry* next = pending.back();
        pending.pop_back();
        all.push_back(next);
        for (auto it = next->children.rbegin(); it != next->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void CDlgPropPageTotalFileSize::ViewByReference()
{
    CWaitCursor wait;
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    m_setShown.clear();
    if (m_pRoot)
        FillTreeForViewByReference(*m_pRoot, TVI_ROOT, true);
    m_tree.SetRedraw(TRUE);
}

void CDlgPropPageTotalFileSize::ViewBySize()
{
    CWaitCursor wait;
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    m_setShown.clear();
    if (m_pRoot) {
        const CRowFiles* row = GetFirstRow();
        HTREEITEM top = InsertTreeEntry(TVI_ROOT, *m_pRoot,
                                        row ? kez::explore::GetImageIndexForObjectType(row->GetType()) : 0, true, true);
        std::vector<const SReferenceEntry*> all;
        FillTreeForViewBySizeRecursive(*m_pRoot, all);
        std::stable_sort(all.begin(), all.end(), [](const SReferenceEntry* a, const SReferenceEntry* b) {
            return IsBefore(eSortBySize, *a, *b);
        });
        for (const SReferenceEntry* entry : all)
            InsertTreeEntry(top, *entry, kImageReference, false, true);
        if (top)
            m_tree.Expand(top, TVE_EXPAND);
    }
    m_tree.SetRedraw(TRUE);
}

void CDlgPropPageTotalFileSize::OnCbnSelchangeCbViewBy()
{
    if (SelectedData(m_cbViewBy) == 1) {
        m_cbSortBy.EnableWindow(TRUE);
        ViewByReference();
    } else {
        m_cbSortBy.EnableWindow(FALSE);
        ViewBySize();
    }
}

void CDlgPropPageTotalFileSize::OnCbnSelchangeCbSortBy()
{
    const DWORD_PTR mode = SelectedData(m_cbSortBy);
    if (mode >= eSortByName && mode <= eSortByTypeAndSize)
        m_nSortMode = static_cast<int>(mode);
    else
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    ViewByReference();
}

void CDlgPropPageTotalFileSize::ShowTotal()
{
    std::wstring text = KezUtilities::FormatByteSize(static_cast<std::int64_t>(m_ui64TotalSize));
    // A walk cut off at its limit says that the total is a lower bound.
    if (m_bTruncated)
        text = L"over " + text + L" (the first " + KezUtilities::FormatNumber(g_entryLimit) + L" objects)";
    m_stTotal.SetWindowTextW(text.c_str());
}

std::wstring CDlgPropPageTotalFileSize::GetTotalText() const
{
    std::wstring text;
    m_stTotal.GetWindowText(text);
    return text;
}

const CDlgPropPageTotalFileSize::SReferenceEntry* CDlgPropPageTotalFileSize::GetSelectedEntry() const
{
    HTREEITEM item = m_tree.GetSelectedItem();
    return item ? reinterpret_cast<const SReferenceEntry*>(m_tree.GetItemData(item)) : nullptr;
}

bool CDlgPropPageTotalFileSize::BuildContextMenu(CMenu& menu, HTREEITEM hItem)
{
    const auto* entry = hItem ? reinterpret_cast<const SReferenceEntry*>(m_tree.GetItemData(hItem)) : nullptr;
    if (!entry || !m_tree.GetParentItem(hItem) || entry->uuid.IsNull())
        return false;
    CMenu* popup = menu.LoadMenu(kez::properties::kIdrMenuObjectLinks) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    if (!m_tree.ItemHasChildren(hItem))
        popup->SetDefaultItem(kez::properties::kIdPopupProperties);
    return true;
}

void CDlgPropPageTotalFileSize::OnRclickTcLinks(NMHDR*, LRESULT* pResult)
{
    kez::properties::TrackTreeContextMenu(m_tree, *this,
                                          [this](CMenu& menu, HTREEITEM item) { return BuildContextMenu(menu, item); });
    *pResult = 0;
}

void CDlgPropPageTotalFileSize::OnDblclkTcLinks(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    const SReferenceEntry* entry = GetSelectedEntry();
    if (!GetConnectedServer(true) || !item || !entry || !m_tree.GetParentItem(item) || m_tree.ItemHasChildren(item) ||
        entry->uuid.IsNull())
        return;
    OnPopupProperties();
    SetTimer(kTimerBringToTop, 0);
}

void CDlgPropPageTotalFileSize::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerBringToTop)
        return;
    KillTimer(kTimerBringToTop);
    kez::properties::BringSheetToTop(m_hWndToTop);
    m_hWndToTop = nullptr;
}

void CDlgPropPageTotalFileSize::OnPopupProperties()
{
    const SReferenceEntry* entry = GetSelectedEntry();
    if (!entry) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CKezDbServer* server = GetConnectedServer();
    if (!server)
        return;
    CWnd* parent = m_pSheet ? m_pSheet->GetParent() : nullptr;
    m_hWndToTop = kez::properties::GetPropPageObjectNavigation().ShowProperties(
        parent, m_usServerId, entry->uuid, entry->name, server->GetTypeEx(entry->uuid),
        server->GetFileSize(entry->uuid));
}

void CDlgPropPageTotalFileSize::OnPopupOpenInExplorer()
{
    const SReferenceEntry* entry = GetSelectedEntry();
    if (!entry) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (!GetFirstRow()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (!GetConnectedServer())
        return;
    kez::properties::OpenObjectInExplorer(GetFirstRow()->GetServerIndex(), entry->uuid);
}
