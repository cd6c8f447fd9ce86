/*
 * Builds the tree of objects that one file references, directly and through others, and shows it
 * with the summed size. The first activation does the work in a fixed order: the combos are
 * filled, LoadReferences collects entries through EnumReferencesCallback, the sort handler draws
 * the tree, and ShowTotal writes the sum. Later view or sort changes hand the same m_pRoot to
 * m_view without another load. The tree's menu and double-click act on the entry that m_view
 * reports as selected.
 */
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

DWORD_PTR SelectedData(const CComboBox& combo)
{
    return kez::properties::STotalSizeControls::SelectedData(combo);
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

BOOL CDlgPropPageTotalFileSize::OnInitDialog()
{
    CreateControlsPage(m_controls, m_controls.tree);
    return TRUE;
}

void CDlgPropPageTotalFileSize::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
}

// The header is shown on each activation that loaded, the rest only on the first, so the
// references are a snapshot taken at that moment.
BOOL CDlgPropPageTotalFileSize::OnSetActive()
{
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return result;
    ShowHeader(m_controls.header, first);
    if (!first)
        return TRUE;

    m_controls.totalLabel.SetTextColor(kPropLabelColor, TRUE);
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        m_controls.tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    m_controls.FillCombos();

    CKezDbServer* server = GetConnectedServer();
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return TRUE;
    // A null id leaves nothing to look up, so the server's last error is shown and neither tree
    // nor total is filled.
    if (row->GetUUID().IsNull()) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    LoadReferences(*server);
    // The root stays null when the file could not be opened; no view is drawn then, but ShowTotal
    // still runs. The handler reads the sort combo, so FillCombos has to come first.
    if (m_pRoot)
        OnCbnSelchangeCbSortBy();
    ShowTotal();
    return TRUE;
}

// Relies on OnSetActive having checked the row, which is used here without a test. Each entry
// below the root is owned through a unique_ptr in its parent's children, so the raw pointers in
// pending and parents stay valid while those lists grow.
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
    // The root counts toward the limit: with a limit of 3, it and two references fit, and a third
    // sets m_bTruncated.
    m_nEntries = 1;

    const bool progress = m_pSheet && m_pSheet->ShowProgress(L"Reading the references of '" + m_pRoot->name + L"'");
    // Depth first with a stack of its own, so a long reference chain cannot exhaust the
    // thread's stack; each entry's parent is kept to find a reference back onto its path.
    std::map<const SReferenceEntry*, const SReferenceEntry*> parents;
    std::vector<SReferenceEntry*> pending{m_pRoot.get()};
    // Truncation ends the walk at once, so entries still pending are left without children even if
    // they have references.
    while (!pending.empty() && !m_bTruncated) {
        SReferenceEntry* entry = pending.back();
        pending.pop_back();
        // The callback receives only the page, so this pointer tells it whose children to fill. It
        // is cleared afterwards, and a call outside an enumeration is then reported instead of
        // adding to the wrong entry.
        m_pCollecting = &entry->children;
        file.EnumReferences(entry->uuid, &CDlgPropPageTotalFileSize::EnumReferencesCallback, this, kEnumRequest, 0);
        m_pCollecting = nullptr;
        // Pushing in reverse makes the first child the next one popped, so its whole branch is
        // read before its sibling's. This order decides which entries are present when the limit
        // is hit.
        for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) {
            SReferenceEntry* child = it->get();
            parents[child] = entry;
            // Compares the child with its ancestors only, climbing until the root, which has no
            // parent recorded. With A to B to A, the second A is marked circular and not expanded,
            // which ends the loop. With A to B and C, and both to D, D is on neither path, so it
            // appears and is expanded twice.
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

// The limit is shared by all pages of this class. It is read while entries are collected and again
// by ShowTotal, so a change in between affects the text but not the tree.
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
    // A reference to an object that does not exist adds no size.
    if (record->IsMissing())
        return true;
    // Missing objects have already returned, so they neither count nor truncate. Filling the limit
    // exactly is not truncation; it takes one more existing reference to set the flag.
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
    return kez::properties::IsTotalSizeBefore(mode, a, b);
}

int CDlgPropPageTotalFileSize::RootImage() const
{
    const CRowFiles* row = GetFirstRow();
    return row ? kez::explore::GetImageIndexForObjectType(row->GetType()) : 0;
}

void CDlgPropPageTotalFileSize::ViewByReference()
{
    m_view.ShowByReferences(m_pRoot.get(), m_nSortMode, RootImage());
}

void CDlgPropPageTotalFileSize::ViewBySize()
{
    m_view.ShowBySize(m_pRoot.get(), RootImage());
}

// The size view takes no sort mode, so the sort combo is disabled with it. m_nSortMode is kept and
// applies again on switching back.
void CDlgPropPageTotalFileSize::OnCbnSelchangeCbViewBy()
{
    if (SelectedData(m_controls.viewBy) == 1) {
        m_controls.sortBy.EnableWindow(TRUE);
        ViewByReference();
    } else {
        m_controls.sortBy.EnableWindow(FALSE);
        ViewBySize();
    }
}

// An out-of-range value is reported and the previous mode kept, but the tree is still redrawn. It
// draws the reference view whatever the view combo says.
void CDlgPropPageTotalFileSize::OnCbnSelchangeCbSortBy()
{
    const DWORD_PTR mode = SelectedData(m_controls.sortBy);
    if (mode >= eSortByName && mode <= eSortByTypeAndSize)
        m_nSortMode = static_cast<int>(mode);
    else
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    ViewByReference();
}

// Takes the sum from m_view, so a view has to be drawn before this is called.
void CDlgPropPageTotalFileSize::ShowTotal()
{
    m_controls.total.SetWindowTextW(
        kez::properties::TotalSizeText(m_view.GetTotalSize(), m_bTruncated, g_entryLimit).c_str());
}

std::wstring CDlgPropPageTotalFileSize::GetTotalText() const
{
    std::wstring text;
    m_controls.total.GetWindowText(text);
    return text;
}

bool CDlgPropPageTotalFileSize::BuildContextMenu(CMenu& menu, HTREEITEM hItem)
{
    return kez::properties::BuildTotalSizeMenu(m_controls.tree, m_view, menu, hItem);
}

void CDlgPropPageTotalFileSize::OnRclickTcLinks(NMHDR*, LRESULT* pResult)
{
    kez::properties::TrackTreeContextMenu(m_controls.tree, *this,
                                          [this](CMenu& menu, HTREEITEM item) { return BuildContextMenu(menu, item); });
    *pResult = 0;
}

// Opens properties only for a childless item below the root. Items with children are left to the
// tree control, which expands or collapses them on a double-click.
void CDlgPropPageTotalFileSize::OnDblclkTcLinks(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_controls.tree.GetSelectedItem();
    const SReferenceEntry* entry = m_view.GetSelectedEntry();
    if (!GetConnectedServer(true) || !item || !entry || !m_controls.tree.GetParentItem(item) ||
        m_controls.tree.ItemHasChildren(item) || entry->uuid.IsNull())
        return;
    OnPopupProperties();
    // The timer message is handled only after this handler has returned, so the sheet is raised
    // once the double-click is finished.
    SetTimer(kTimerBringToTop, 0);
}

void CDlgPropPageTotalFileSize::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerBringToTop)
        return;
    // A window timer repeats until it is killed, so this makes it fire once per double-click.
    KillTimer(kTimerBringToTop);
    kez::properties::BringSheetToTop(m_hWndToTop);
    m_hWndToTop = nullptr;
}

// Type and size are asked from the server again, while the name is the one read at load. The
// returned window is kept for OnTimer, but only the double-click starts that timer.
void CDlgPropPageTotalFileSize::OnPopupProperties()
{
    const SReferenceEntry* entry = m_view.GetSelectedEntry();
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
    const SReferenceEntry* entry = m_view.GetSelectedEntry();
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
