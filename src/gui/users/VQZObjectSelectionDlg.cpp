#include "gui/users/VQZObjectSelectionDlg.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"

#include <new>
#include <vector>

namespace {

using Dlg = CVQZObjectSelectionDlg;

constexpr wchar_t kNotReadyForTypes[] =
    L"CVQZObjectSelectionDlg is not yet ready for usage of other types except folders/projects!";
constexpr wchar_t kNotReadyForMulti[] = L"CVQZObjectSelectionDlg is not yet ready for multi selection usage!";
constexpr wchar_t kOpeningModule[] = L"CVQZObjectSelectionDlg::FillTcObjects";
constexpr wchar_t kExpandingModule[] = L"CVQZObjectSelectionDlg::OnItemexpandingTcObjects";
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                             TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;

bool IsContainer(std::uint16_t type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

} // namespace

BEGIN_MESSAGE_MAP(CVQZObjectSelectionDlg, CResizableDialog)
ON_WM_DESTROY()
ON_NOTIFY(TVN_ITEMEXPANDING, CVQZObjectSelectionDlg::IDC_TC_OBJECTS, &CVQZObjectSelectionDlg::OnItemexpandingTcObjects)
ON_NOTIFY(TVN_SELCHANGED, CVQZObjectSelectionDlg::IDC_TC_OBJECTS, &CVQZObjectSelectionDlg::OnSelchangedTcObjects)
ON_NOTIFY(TVN_DELETEITEM, CVQZObjectSelectionDlg::IDC_TC_OBJECTS, &CVQZObjectSelectionDlg::OnDeleteitemTcObjects)
END_MESSAGE_MAP()

CVQZObjectSelectionDlg::CVQZObjectSelectionDlg(CWnd* pParent, const std::uint16_t* serverId, const CUUID* startObject,
                                               const bool* foldersProjects, const std::uint16_t* kind,
                                               const bool* multiSelection)
    : CResizableDialog(IDD, pParent), m_usServerId(serverId ? *serverId : 0),
      m_uuidStart(startObject ? *startObject : CUUID()), m_bFoldersProjects(foldersProjects ? *foldersProjects : true),
      m_usKind(kind ? *kind : 0), m_bMultiSelection(multiSelection ? *multiSelection : false),
      m_uuidSelected(m_uuidStart)
{
    if (!m_bFoldersProjects || m_usKind >= 3)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, kNotReadyForTypes, true);
    if (m_bMultiSelection)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, kNotReadyForMulti, true);
    m_strCaption = L"Select folder/project";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 240, 250);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CVQZObjectSelectionDlg::~CVQZObjectSelectionDlg() = default;

int CVQZObjectSelectionDlg::GetKindMask() const
{
    if (!m_bFoldersProjects)
        return m_usKind == 0 ? 0 : (m_usKind | 3);
    switch (m_usKind) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 3;
    }
}

void CVQZObjectSelectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CVQZObjectSelectionDlg::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stObjects, *this, IDC_ST_OBJECTS, L"", SS_LEFT | SS_NOPREFIX, 7, 7, 226, 8);
    m_tcObjects.Create(L"SysTreeView32", L"", kTreeStyle, ::DialogUnitsToPixels(7, 18, 226, 170), this,
                       static_cast<UINT>(IDC_TC_OBJECTS));
    CreateDialogStatic(m_stSelected, *this, IDC_ST_SELECTED, L"Selected folder/project:", SS_LEFT, 7, 194, 226, 8);
    m_edSelected.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
                        ::DialogUnitsToPixels(7, 205, 226, 12), this, static_cast<UINT>(IDC_ED_SELECTED));
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 129, 229, 50, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 183, 229, 50, 14);
}

BOOL CVQZObjectSelectionDlg::OnInitDialog()
{
    CWaitCursor wait;
    CResizableDialog::OnInitDialog();
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    CreateControls();

    AddAnchor(IDC_ST_OBJECTS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_TC_OBJECTS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_SELECTED, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ED_SELECTED, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);

    if (app)
        m_tcObjects.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    m_stSelected.SetWindowTextW(L"Selected folder/project:");

    std::wstring displayName;
    {
        CVAcquireExecuteSession session(m_usServerId, kOpeningModule, nullptr);
        CKezDbServerBase* connection = session.GetSession();
        if (connection)
            CKezDbServerBase::BuildServerDisplayName(connection->GetServerName(), connection->GetHost(), displayName,
                                                     true);
        m_pOpeningSession = connection;
        FillTcObjects(connection);
        if (connection && !m_uuidStart.IsNull())
            OpenDownToStartObject(*connection);
        m_pOpeningSession = nullptr;
    }

    const std::wstring suffix = displayName.empty() ? std::wstring() : L" on Kez QZ Server '" + displayName + L"'";
    SetWindowTextW((L"Select folder/project" + suffix).c_str());
    m_stObjects.SetWindowTextW((L"Folders/projects" + suffix + L":").c_str());
    ShowWindow(SW_SHOW);
    return FALSE;
}

void CVQZObjectSelectionDlg::FillTcObjects(CKezDbServerBase* connection)
{
    if (!connection)
        return;
    CPersistentWaitCursor wait;
    m_tcObjects.SetRedraw(FALSE);
    m_hInsertUnder = TVI_ROOT;
    if (CallEnumTree(connection, CUUID()) > 0)
        DoSortChildrenOfItemOfTcObjects(TVI_ROOT);
    m_tcObjects.SetRedraw(TRUE);
    m_tcObjects.Invalidate();
    m_tcObjects.UpdateWindow();
}

void CVQZObjectSelectionDlg::OpenDownToStartObject(CKezDbServerBase& connection)
{
    // [topmost ancestor, ..., parent, start object]
    std::vector<CUUID> chain{m_uuidStart};
    for (CUUID parent = connection.GetParentFolder(m_uuidStart, false);
         !parent.IsNull() && static_cast<int>(chain.size()) < kMaxDepth;
         parent = connection.GetParentFolder(parent, false))
        chain.insert(chain.begin(), parent);

    HTREEITEM current = TVI_ROOT;
    HTREEITEM lastFound = nullptr;
    for (const CUUID& uuid : chain) {
        HTREEITEM walk = nullptr;
        while (HTREEITEM child = CVTreeCtrlEx::GetNextItemInSubtree(m_tcObjects, current, walk, false)) {
            const CRowFiles* row = GetItemRow(child);
            if (row && row->GetUUID() == uuid) {
                m_tcObjects.Expand(child, TVE_EXPAND);
                current = child;
                lastFound = child;
                break;
            }
        }
    }
    if (lastFound) {
        m_tcObjects.SelectItem(lastFound);
        m_tcObjects.EnsureVisible(lastFound);
    }
}

int CVQZObjectSelectionDlg::CallEnumTree(CKezDbServerBase* connection, const CUUID& parent)
{
    if (!connection) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return -2;
    }
    return connection->EnumTree(parent, &EnumTreeCallback, this, kEnumRequest, GetKindMask(), 0, nullptr);
}

bool CVQZObjectSelectionDlg::EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* dialog = static_cast<CVQZObjectSelectionDlg*>(userData);
    if (!dialog) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return true;
    }
    return record ? dialog->InsertTreeItem(*record) : true;
}

bool CVQZObjectSelectionDlg::InsertTreeItem(const VDBFD& record)
{
    const std::wstring name = kez::utils::Utf8ToWide(record.name);
    auto* row = new (std::nothrow) CRowFiles(m_usServerId, record.uuid, name, record.type, record.size, false);
    if (!row) {
        // Every item carries its row, so an object without one is left out.
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return true;
    }
    const int image = kez::explore::GetImageIndexForObjectType(record.type);
    const bool container = IsContainer(record.type);
    TVINSERTSTRUCT insert;
    insert.hParent = m_hInsertUnder;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPWSTR>(name.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = container ? image + 1 : image;
    insert.item.lParam = reinterpret_cast<LPARAM>(row);
    insert.item.cChildren = container && (record.size != 0 || !m_bFoldersProjects) ? 1 : 0;
    if (!m_tcObjects.InsertItem(&insert))
        delete row;
    return true;
}

void CVQZObjectSelectionDlg::OnItemexpandingTcObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (!tree || tree->action != TVE_EXPAND)
        return;
    HTREEITEM item = tree->itemNew.hItem;
    if (!item || m_loaded.contains(item) || !m_tcObjects.ItemHasChildren(item) || m_tcObjects.GetChildItem(item))
        return;
    const CRowFiles* row = GetItemRow(item);
    if (!row)
        return;
    CPersistentWaitCursor wait;
    const HTREEITEM previous = m_hInsertUnder;
    m_hInsertUnder = item;
    int result = 0;
    bool loaded = false;
    if (m_pOpeningSession) {
        result = CallEnumTree(m_pOpeningSession, row->GetUUID());
        loaded = true;
    } else {
        CVAcquireExecuteSession session(m_usServerId, kExpandingModule, nullptr);
        if (session.GetSession()) {
            result = CallEnumTree(session.GetSession(), row->GetUUID());
            loaded = true;
        }
    }
    m_hInsertUnder = previous;
    if (!loaded)
        return;
    m_loaded.insert(item);
    if (result < 1)
        CVTreeCtrlEx::SetItemHasChildren(m_tcObjects, item, false);
    else
        DoSortChildrenOfItemOfTcObjects(item);
}

void CVQZObjectSelectionDlg::OnSelchangedTcObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (!tree || !tree->itemNew.hItem)
        return;
    const CRowFiles* row = GetItemRow(tree->itemNew.hItem);
    if (!row)
        return;
    m_uuidSelected = row->GetUUID();
    m_uiSelectedType = row->GetType();
    m_strName = row->GetName().GetText();
    m_strPath = GetCompleteObjectSelected(tree->itemNew.hItem, m_strName);
    m_stSelected.SetWindowTextW(m_uiSelectedType == CRowFiles::kTypeFolder ? L"Selected folder:"
                                                                           : L"Selected project:");
    m_edSelected.SetWindowTextW(m_strPath.c_str());
}

void CVQZObjectSelectionDlg::OnDeleteitemTcObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (!tree)
        return;
    m_loaded.erase(tree->itemOld.hItem);
    delete reinterpret_cast<CRowFiles*>(tree->itemOld.lParam);
}

void CVQZObjectSelectionDlg::OnDestroy()
{
    CResizableDialog::OnDestroy();
    // The items' rows go with the items.
    if (m_tcObjects.GetSafeHwnd())
        m_tcObjects.DeleteAllItems();
    m_loaded.clear();
}

const CRowFiles* CVQZObjectSelectionDlg::GetItemRow(HTREEITEM item) const
{
    return item ? reinterpret_cast<const CRowFiles*>(m_tcObjects.GetItemData(item)) : nullptr;
}

int CVQZObjectSelectionDlg::CompareRowsByName(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    const auto* a = reinterpret_cast<const CRowFiles*>(lParam1);
    const auto* b = reinterpret_cast<const CRowFiles*>(lParam2);
    if (!a || !b)
        return a ? -1 : (b ? 1 : 0);
    const ADLesserDataCaseRegarding less(true);
    if (less.IsLess(a->GetName(), b->GetName()))
        return -1;
    return less.IsLess(b->GetName(), a->GetName()) ? 1 : 0;
}

void CVQZObjectSelectionDlg::DoSortChildrenOfItemOfTcObjects(HTREEITEM item)
{
    TVSORTCB sort;
    sort.hParent = item;
    sort.lpfnCompare = &CompareRowsByName;
    m_tcObjects.SortChildrenCB(&sort);
}

std::wstring CVQZObjectSelectionDlg::GetCompleteObjectSelected(HTREEITEM item, const std::wstring& leaf) const
{
    return GetCompleteTreePath(item, leaf, L"\\");
}

std::wstring CVQZObjectSelectionDlg::GetCompleteTreePath(HTREEITEM item, const std::wstring& leaf,
                                                         const std::wstring& separator) const
{
    std::wstring path = leaf;
    for (HTREEITEM parent = item ? m_tcObjects.GetParentItem(item) : nullptr; parent && parent != TVI_ROOT;
         parent = m_tcObjects.GetParentItem(parent)) {
        const CRowFiles* row = GetItemRow(parent);
        path = (row ? row->GetName().GetText() : std::wstring()) + separator + path;
    }
    return path;
}
