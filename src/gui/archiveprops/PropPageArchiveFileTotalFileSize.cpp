/*
 * Builds a tree of Entry records for an archived file and what it references, and shows it
 * together with a total size. The first activation makes the root record from the sheet's first
 * row and asks the sheet for the references; the answer comes back through OnReferenceChildren,
 * which copies the node graph into records owned by m_pRoot. m_view draws those records as a tree
 * or by size, depending on the view combo box. ShowTotal reads its figure from m_view, so the
 * methods here that call it do so after redrawing.
 */
#include "gui/archiveprops/PropPageArchiveFileTotalFileSize.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/utilities/KezDebug.h"
#include "gui/archiveprops/ArchiveRowTexts.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <set>
#include <vector>

namespace {

using TotalSizeControls = kez::properties::STotalSizeControls;
using Entry = kez::properties::STotalSizeEntry;

// Copies what the page needs out of the row, so the record does not depend on the row's lifetime.
// The circular flag and the children are left to the caller.
std::unique_ptr<Entry> RecordOf(const CRowFiles& row)
{
    auto entry = std::make_unique<Entry>();
    entry->uuid = row.GetUUID();
    entry->typeName = kez::archiveprops::ArchiveRowTypeText(&row);
    entry->name = row.GetName().GetText();
    entry->size = row.GetSizeAndType().m_ui64Size;
    return entry;
}

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveFileTotalFileSize, CVPropPageArchiveFileBase)
ON_WM_TIMER()
ON_CONTROL(CBN_SELCHANGE, TotalSizeControls::IDC_CB_VIEW_BY, &CVPropPageArchiveFileTotalFileSize::OnViewChange)
ON_CONTROL(CBN_SELCHANGE, TotalSizeControls::IDC_CB_SORT_BY, &CVPropPageArchiveFileTotalFileSize::OnSortChange)
ON_NOTIFY(NM_RCLICK, TotalSizeControls::IDC_TC_LINKS, &CVPropPageArchiveFileTotalFileSize::OnRclickTree)
ON_NOTIFY(NM_DBLCLK, TotalSizeControls::IDC_TC_LINKS, &CVPropPageArchiveFileTotalFileSize::OnDblclkTree)
ON_COMMAND(kez::properties::kIdPopupProperties, &CVPropPageArchiveFileTotalFileSize::OnProperties)
ON_COMMAND(kez::properties::kIdPopupOpenInExplorer, &CVPropPageArchiveFileTotalFileSize::OnSelectInArchivesView)
END_MESSAGE_MAP()

CVPropPageArchiveFileTotalFileSize::CVPropPageArchiveFileTotalFileSize(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'T', IDD, L"&Total size", kTreeIcon)
{
}

CVPropPageArchiveFileTotalFileSize::~CVPropPageArchiveFileTotalFileSize() = default;

BOOL CVPropPageArchiveFileTotalFileSize::OnInitDialog()
{
    CreateControlsPage(m_controls, m_controls.tree);
    return TRUE;
}

BOOL CVPropPageArchiveFileTotalFileSize::OnSetActive()
{
    // The flag is cleared before the header is activated, so the setup below runs at most once,
    // even when that activation fails.
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    BOOL result = TRUE;
    if (!ActivateWithHeader(m_controls.header, m_controls.tree, first, result))
        return result;
    if (!first)
        return result;

    m_controls.totalLabel.SetTextColor(kPropLabelColor, TRUE);
    // With an application object of another type the cast gives null and the tree simply gets no
    // image list.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_controls.tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    m_controls.FillCombos();
    const CRowFiles* row = GetFirstRow();
    // Without a row or an object id there is nothing to ask for, so the page stops with its combo
    // boxes filled and no request sent.
    if (!row || row->GetUUID().IsNull())
        return result;
    {
        CWaitCursor wait;
        EnsureRootRecord();
    }
    m_sheet.RequestReferences(kez::archiveprops::EArchiveFilePage::TotalFileSize, row->GetUUID());
    // Shows the root by itself while the answer is outstanding.
    if (m_pRoot)
        OnSortChange();
    ShowTotal();
    return result;
}

// Creates the root once and keeps that same object afterwards, so pointers to it handed to m_view
// stay valid while the page lives. It fails only when the sheet has no first row.
bool CVPropPageArchiveFileTotalFileSize::EnsureRootRecord()
{
    if (m_pRoot)
        return true;
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return false;
    m_pRoot = RecordOf(*row);
    if (m_pRoot->name.empty())
        m_pRoot->name = L"N/A";
    return true;
}

void CVPropPageArchiveFileTotalFileSize::OnFileProperties()
{
    // The sheet completes its row from the file properties: the root takes its type and size.
    const CRowFiles* row = GetFirstRow();
    // Leaving early loses nothing: a root created later reads its type and size from the row as it
    // is then.
    if (!GetSafeHwnd() || !m_pRoot || !row || !m_sheet.HasFileProp())
        return;
    m_pRoot->typeName = kez::archiveprops::ArchiveRowTypeText(row);
    m_pRoot->size = row->GetSizeAndType().m_ui64Size;
    if (TotalSizeControls::SelectedData(m_controls.viewBy) == 1)
        ShowByReferences();
    else
        OnViewChange();
    ShowTotal();
}

void CVPropPageArchiveFileTotalFileSize::OnReferenceChildren(const kez::archiveprops::ArchiveRefNodes& children)
{
    if (!GetSafeHwnd() || !EnsureRootRecord())
        return;
    // The records are the page's own: the answer may go once this returns. A later answer
    // replaces the records of an earlier one.
    m_pRoot->children.clear();
    m_bTruncated = false;
    // The root counts towards the limit as well.
    std::size_t records = 1;
    struct SFrame
    {
        // These iterators point into the answer's own containers, so a frame must not outlive this
        // call.
        kez::archiveprops::ArchiveRefNodes::const_iterator next;
        kez::archiveprops::ArchiveRefNodes::const_iterator end;
        Entry* parent;
        std::set<CUUID> seen; // among these siblings
    };
    // The objects on the path to the frame being filled: a node that references one of them
    // again closes a cycle and is not followed.
    std::multiset<CUUID> path{m_pRoot->uuid};
    std::vector<SFrame> frames;
    frames.push_back({children.begin(), children.end(), m_pRoot.get(), {}});
    while (!frames.empty() && !m_bTruncated) {
        // This reference is into the vector and becomes invalid when a frame is pushed, which is
        // why the push is the last step of the loop body.
        SFrame& frame = frames.back();
        if (frame.next == frame.end) {
            // The root's id stays on the path throughout; the other frames take theirs off when
            // finished. Erasing through find removes one occurrence, and it must happen before
            // pop_back destroys the frame.
            if (frames.size() > 1)
                path.erase(path.find(frame.parent->uuid));
            frames.pop_back();
            continue;
        }
        const SArchiveRefNode* node = *frame.next++;
        if (!node || !node->m_pRow)
            continue;
        const CUUID uuid = node->GetUuid();
        // A repeated reference from the same parent is dropped before it is counted. The same
        // object under a different parent still gets its own record.
        if (!frame.seen.insert(uuid).second)
            continue;
        // The check comes when one more record is needed, so reaching the limit exactly is not
        // truncation. With a limit of 3, a root and two children fit, and a third child sets the
        // flag. The records made so far are kept and shown.
        if (records >= kez::properties::kTotalSizeMaxEntries) {
            m_bTruncated = true;
            break;
        }
        ++records;
        std::unique_ptr<Entry> record = RecordOf(*node->m_pRow);
        // If A is the root, A references B and B references A, the path holds A and B when A turns
        // up again. That second A is added as a circular record without children, which ends the
        // descent.
        record->circular = path.count(uuid) != 0;
        Entry* added = record.get();
        frame.parent->children.push_back(std::move(record));
        if (!added->circular && !node->m_setReferenced.empty()) {
            path.insert(uuid);
            frames.push_back({node->m_setReferenced.begin(), node->m_setReferenced.end(), added, {}});
        }
    }
    OnSortChange();
    ShowTotal();
}

int CVPropPageArchiveFileTotalFileSize::RootImage() const
{
    const CRowFiles* row = GetFirstRow();
    return row ? kez::explore::GetImageIndexForObjectType(row->GetType()) : 0;
}

void CVPropPageArchiveFileTotalFileSize::ShowByReferences()
{
    if (!m_pRoot && !EnsureRootRecord()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    m_view.ShowByReferences(m_pRoot.get(), m_nSortMode, RootImage());
}

void CVPropPageArchiveFileTotalFileSize::ShowTotal()
{
    m_controls.total.SetWindowTextW(
        kez::properties::TotalSizeText(m_view.GetTotalSize(), m_bTruncated, kez::properties::kTotalSizeMaxEntries)
            .c_str());
}

void CVPropPageArchiveFileTotalFileSize::OnViewChange()
{
    // Item data 1 selects the reference tree, the only view that uses the sort order.
    if (TotalSizeControls::SelectedData(m_controls.viewBy) == 1) {
        m_controls.sortBy.EnableWindow(TRUE);
        ShowByReferences();
    } else {
        m_controls.sortBy.EnableWindow(FALSE);
        m_view.ShowBySize(m_pRoot.get(), RootImage());
    }
}

void CVPropPageArchiveFileTotalFileSize::OnSortChange()
{
    const DWORD_PTR mode = TotalSizeControls::SelectedData(m_controls.sortBy);
    // An unexpected value is reported and the previous sort mode stays in force for the redraw.
    if (mode >= kez::properties::eTotalSizeSortByName && mode <= kez::properties::eTotalSizeSortByTypeAndSize)
        m_nSortMode = static_cast<int>(mode);
    else
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    ShowByReferences();
}

bool CVPropPageArchiveFileTotalFileSize::BuildContextMenu(CMenu& menu, HTREEITEM hItem)
{
    return kez::properties::BuildTotalSizeMenu(m_controls.tree, m_view, menu, hItem, L"Select in &archives view");
}

void CVPropPageArchiveFileTotalFileSize::OnRclickTree(NMHDR*, LRESULT* pResult)
{
    kez::properties::TrackTreeContextMenu(m_controls.tree, *this,
                                          [this](CMenu& menu, HTREEITEM item) { return BuildContextMenu(menu, item); });
    *pResult = 0;
}

void CVPropPageArchiveFileTotalFileSize::OnDblclkTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const HTREEITEM item = m_controls.tree.GetSelectedItem();
    const Entry* entry = m_view.GetEntry(item);
    // The root and items with children are left out, so a double click on those does not open
    // properties.
    if (!item || !entry || !m_controls.tree.GetParentItem(item) || m_controls.tree.ItemHasChildren(item) ||
        entry->uuid.IsNull())
        return;
    OnProperties();
    SetTimer(kTimerRaise, 0);
}

void CVPropPageArchiveFileTotalFileSize::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerRaise)
        KillTimer(kTimerRaise);
}

// Works on the selected entry, for the menu command as well as the double click. Records keep no
// row, so a temporary one is rebuilt from the id, name and type text.
void CVPropPageArchiveFileTotalFileSize::OnProperties()
{
    const Entry* entry = m_view.GetSelectedEntry();
    if (!entry) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CRowFiles row(0, entry->uuid, entry->name, 0, 0, false);
    row.AddTypeNameText(entry->typeName);
    const SFilePathParts& archive = m_sheet.GetArchivePath();
    const std::wstring title = L"Properties for '" + entry->name + L"' in archive '" + archive.GetFullPath() + L"'";
    kez::shell::GetArchiveFileProperties().Display(archive, {&row}, title, AfxGetMainWnd());
}

void CVPropPageArchiveFileTotalFileSize::OnSelectInArchivesView()
{
    const Entry* entry = m_view.GetSelectedEntry();
    if (!entry) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    m_sheet.SelectInArchivesView(entry->uuid, CUUID());
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageTotalFileSize(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileTotalFileSize(sheet);
}

} // namespace kez::archiveprops
