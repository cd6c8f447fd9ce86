#include "gui/archiveswindow/ArchivesView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/TextWithUShort.h"
#include "base/archives/VArchivesInterface.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/archiveswindow/ArchiveListImages.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FileColumns.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/StringTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <set>

IMPLEMENT_DYNCREATE(CVArchivesView, "CVArchivesView", CView)

namespace {

using CVArchivesViewBase = CVViewWithFrameInnerStandardBase<CVArchivesFrameInner>;
using NVArchivesViewFilterTreeItems::CItemDataBase;
using NVArchivesViewFilterTreeItems::CItemDataFolder;

// Columns in definition order, with the ones displayed at first in display order.
constexpr std::int32_t kDisplayedAtStart[] = {2, 5, 27, 6, 9, 28, 17, 20, 21, 22, 18};

ADTexterDataLocaleDateTime DateTimeTexter()
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true);
}

bool IsContainerType(std::uint16_t type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

// The rows' column 26 refers to the archive path; rows travel on the clipboard and outlive
// the view, so each path is kept once for the whole process.
const std::wstring* InternArchivePath(const std::wstring& path)
{
    static std::mutex lock;
    static std::set<std::wstring> paths;
    const std::lock_guard<std::mutex> guard(lock);
    return &*paths.insert(path).first;
}

// The content list the password seam answers from.
std::mutex g_liveViewLock;
CVArchivesView* g_pLiveView = nullptr;

long ProgressValue(std::uint64_t value)
{
    return static_cast<long>(std::min<std::uint64_t>(value, LONG_MAX));
}

} // namespace

BEGIN_MESSAGE_MAP(CVArchivesView, CVArchivesViewBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CVArchivesView::kCmdDelete, CVArchivesView::kCmdDeleteEverywhereElse, &CVArchivesView::OnCommandRange)
ON_COMMAND_RANGE(CVArchivesView::kCmdShowAsIcons, CVArchivesView::kCmdProperties, &CVArchivesView::OnCommandRange)
ON_COMMAND(CVArchivesView::kCmdToggleSearchPane, &CVArchivesView::OnToggleSearchPane)
ON_UPDATE_COMMAND_UI_RANGE(CVArchivesView::kCmdDelete, CVArchivesView::kCmdDeleteEverywhereElse,
                           &CVArchivesView::OnUpdateMenuCommand)
ON_UPDATE_COMMAND_UI_RANGE(CVArchivesView::kCmdShowAsIcons, CVArchivesView::kCmdProperties,
                           &CVArchivesView::OnUpdateMenuCommand)
ON_NOTIFY(NM_DBLCLK, CVArchivesView::kListId, &CVArchivesView::OnListDblClk)
ON_NOTIFY(LVN_BEGINDRAG, CVArchivesView::kListId, &CVArchivesView::OnListBeginDrag)
ON_NOTIFY(LVN_BEGINRDRAG, CVArchivesView::kListId, &CVArchivesView::OnListBeginDrag)
ON_NOTIFY(CVArchivesView::kNotifyDeleteKey, CVArchivesView::kListId, &CVArchivesView::OnListDeleteKey)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CVArchivesView::OnArchiveJobMessage)
END_MESSAGE_MAP()

CVArchivesView::CVArchivesView() : CVArchivesViewBase(kTemplateId), m_list(/*ownsRows=*/false) {}

CVArchivesView::~CVArchivesView()
{
    RegisterLiveView(false);
    HideBusyWindow();
    if (m_pBusyWindow)
        CloseProgressWindow(m_pBusyWindow);
    m_pBusyWindow = nullptr;
    DeleteStoredRows();
    WipeArchivePasswords();
}

// ---- Creation and destruction ----

int CVArchivesView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    if (!m_list.Create(L"ListView", nullptr,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client,
                       this, kListId))
        return -1;
    RegisterLiveView(true);
    return 0;
}

void CVArchivesView::OnInitialUpdate()
{
    CVArchivesViewBase::OnInitialUpdate();
    if (!m_list.GetSafeHwnd())
        return;
    AddAnchor(m_list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    auto bitmap = std::make_unique<CBitmap>();
    if (bitmap->CreateFromPixmap(kez::ui::LoadBitmapPixmap(kDeleteBitmap)))
        m_mapMenuBitmaps[kCmdDelete] = std::move(bitmap);
    BuildLargeImageList();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    m_list.SetIconSpacing(70, 90);
    DefineColumns();
    for (std::int32_t id : kDisplayedAtStart)
        m_list.DisplayColumn(id, false);
    m_list.AddColumnSet({CRowFiles::eColUUID});
    m_list.AddColumnSet({CRowFiles::eColChecksum});
    m_list.SortByColumn(CRowFiles::eColName, /*resort=*/false, /*addKey=*/false, /*removeKey=*/false,
                        /*ascending=*/true);
    m_list.SetNotifyDeleteKey(kNotifyDeleteKey);
    // Without the application object (a view on its own) the rows show no small icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_list.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    m_list.SetImageList(&m_ilLarge, LVSIL_NORMAL);
    if (!GetDropTarget(&m_list))
        RegisterDropTarget(&m_list, CVDropTargetLcContent());
}

void CVArchivesView::OnDestroy()
{
    if (m_list.GetSafeHwnd())
        m_list.DeleteAllRows(false, false);
    DeleteStoredRows();
    m_ui64Projects = m_ui64Folders = m_ui64Objects = 0;
    m_pRowToSelect = nullptr;
    if (m_ilLarge.IsCreated())
        m_ilLarge.DeleteImageList();
    if (GetDropTarget(&m_list))
        RevokeDropTarget(&m_list);
    m_mapMenuBitmaps.clear();
    HideBusyWindow();
    // The passwords go with the window.
    RegisterLiveView(false);
    WipeArchivePasswords();
    CResizableFormView::OnDestroy();
}

void CVArchivesView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVArchivesView::BuildLargeImageList()
{
    if (m_ilLarge.IsCreated())
        return;
    const UINT flags = (ScreenDepth() > 16 ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK;
    m_ilLarge.Create(64, 64, flags, kLargeImagesFixed, 50);
    for (UINT id : kLargeIconResources)
        m_ilLarge.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 64, 64); });
}

void CVArchivesView::TrimLargeImageList()
{
    while (m_ilLarge.GetImageCount() > kLargeImagesFixed)
        m_ilLarge.Remove(m_ilLarge.GetImageCount() - 1);
}

void CVArchivesView::DefineColumns()
{
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter());
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;
    const auto title = [](UINT id, const wchar_t* fallback) { return kez::ui::LoadStringWithDefault(id, fallback); };
    m_list.SetColumns(FileColumnDefinitions({
        {CRowFiles::eColName, L"Name", 162, false, plainTexter, nameLesser},
        {CRowFiles::eColSizeAndType, L"Size", 75, true, plainTexter, plainLesser},
        {CRowFiles::eColTypeNameText, L"Type", 75, false, plainTexter, plainLesser},
        {CRowFiles::eColDateModified, L"Date modified", 117, false, dateTexter, plainLesser},
        {CRowFiles::eColDateCreated, L"Date created", 117, false, dateTexter, plainLesser},
        {CRowFiles::eColOwnerNameText, L"Owner", 55, false, plainTexter, plainLesser},
        {CRowFiles::eColAccessRights, title(159, L"Access rights (U/G/W)"), 80, false, accessTexter, accessLesser},
        {CRowFiles::eColFolderLinks, title(172, L"Folder links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColFileLinks, title(173, L"File links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColReferences, title(174, L"References"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColKeywordCount, title(175, L"No. of keywords"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColChecksum, L"Checksum", 160, false, plainTexter, plainLesser},
        {CRowFiles::eColOriginalFileChecksum, L"Original file checksum", 160, false, plainTexter, plainLesser},
        {CRowFiles::eColUUID, L"UUID", 230, false, plainTexter, plainLesser},
    }));
}

// ---- Links ----

CVArchivesFrame* CVArchivesView::GetArchivesFrame()
{
    return GetSafeHwnd() ? CVArchivesFrame::FindFrameOf(this) : nullptr;
}

CFMFCStatusBar* CVArchivesView::GetStatusBar()
{
    CVArchivesFrame* frame = GetArchivesFrame();
    return frame ? frame->GetContentStatusBar() : nullptr;
}

CVArchivesToolBarObjectTypesAndViewType* CVArchivesView::GetObjectTypeToolBar()
{
    CVArchivesFrame* frame = GetArchivesFrame();
    return frame ? frame->GetObjectTypeToolBar() : nullptr;
}

CVArchivesViewFilter* CVArchivesView::GetViewFilter()
{
    CVArchivesFrame* frame = GetArchivesFrame();
    return frame ? frame->GetViewFilter() : nullptr;
}

bool CVArchivesView::ResolveArchivePath(HTREEITEM item, SFilePathParts& archive)
{
    CVArchivesViewFilter* filter = GetViewFilter();
    return filter && filter->GetArchivePathOf(item, &archive);
}

std::uint32_t CVArchivesView::GetItemKind(HTREEITEM item)
{
    CVArchivesViewFilter* filter = GetViewFilter();
    const CItemDataBase* data = filter && item ? filter->GetItemData(item) : nullptr;
    return data ? data->m_uiKind : 0;
}

void CVArchivesView::SelectFolderInTree(const CUUID& folder)
{
    // Selecting the folder's item makes the tree fill the list.
    if (CVArchivesViewFilter* filter = GetViewFilter(); filter && m_hShownItem && !folder.IsNull())
        filter->SelectFolderByUUID(m_hShownItem, folder);
}

bool CVArchivesView::QueueArchiveJob(const CVJobArchive& job)
{
    CVArchivesInterface* archives = CVArchivesInterface::Instance();
    return archives && archives->AddJob(&job);
}

// ---- Status bar ----

void CVArchivesView::SetStatusPane(int pane, const std::wstring& text)
{
    if (CFMFCStatusBar* bar = GetStatusBar())
        bar->SetPaneText(pane, text.c_str(), TRUE);
}

void CVArchivesView::SetStatusPaneColor(int pane, COLORREF color, bool useDefault)
{
    CFMFCStatusBar* bar = GetStatusBar();
    QLabel* label = bar ? bar->GetPaneLabel(pane) : nullptr;
    if (!label)
        return;
    if (useDefault) {
        label->setStyleSheet(QString());
        return;
    }
    const QColor qcolor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>((color >> 16) & 0xFF));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(qcolor.name()));
}

void CVArchivesView::RemoveProgressBar()
{
    if (!m_bProgressShown)
        return;
    m_bProgressShown = false;
    if (CFMFCStatusBar* bar = GetStatusBar())
        bar->EnablePaneProgressBar(1, -1);
}

void CVArchivesView::UpdateCountText()
{
    std::wstring text;
    CVExploreView::FormatObjectCountText(text, m_ui64Projects, m_ui64Folders, m_ui64Objects);
    SetStatusPane(0, text);
    if (m_ui64Projects == 0 && m_ui64Folders == 0 && m_ui64Objects == 0)
        SetStatusPane(1, L"");
}

void CVArchivesView::SetStatusText(const std::wstring& text)
{
    SetStatusPane(0, text);
}

bool CVArchivesView::SelectObject(const CUUID& uuid)
{
    if (uuid.IsNull() || !m_list.GetSafeHwnd())
        return false;
    for (CRowFiles* row : m_dequeRows) {
        std::uint64_t index = 0;
        if (row && row->GetUUID() == uuid && m_list.FindRowIndexByPointer(row, index)) {
            m_list.DeselectAllRows();
            m_list.SelectRowAt(index, /*deselectOthers=*/true, /*ensureVisible=*/true);
            return true;
        }
    }
    if (!m_bFilling)
        return false;
    m_uuidToSelect = uuid;
    return true;
}

void CVArchivesView::EndProgressText()
{
    if (m_hShownItem)
        UpdateCountText();
    else
        SetStatusPane(0, L"");
}

std::wstring CVArchivesView::FormatArchiveErrorText(const std::wstring& archivePath, bool cannotBeAccessed)
{
    return L"The archive '" + archivePath + L"' " + (cannotBeAccessed ? L"cannot be accessed!" : L"is corrupt!");
}

void CVArchivesView::ShowArchiveError(const SFilePathParts& archive, bool cannotBeAccessed)
{
    if (!GetStatusBar())
        return;
    SetStatusPaneColor(0, kErrorColor, false);
    SetStatusPane(0, FormatArchiveErrorText(archive.GetFullPath(), cannotBeAccessed));
    RemoveProgressBar();
    SetStatusPane(1, L"");
}

// ---- Fill ----

void CVArchivesView::DeleteStoredRows()
{
    std::deque<CRowFiles*> rows;
    rows.swap(m_dequeRows);
    m_pRowToSelect = nullptr;
    for (CRowFiles* row : rows)
        delete row;
}

void CVArchivesView::ClearContent()
{
    if (m_list.GetSafeHwnd())
        m_list.DeleteAllRows(true, true);
    DeleteStoredRows();
    m_ui64Projects = m_ui64Folders = m_ui64Objects = 0;
    m_ui64Expected = 0;
    m_hShownItem = nullptr;
    m_archiveParts = SFilePathParts();
    m_strArchivePath.clear();
    m_pRowPath = nullptr;
    m_uuidToSelect = CUUID();
    TrimLargeImageList();
    if (m_bFilling && m_list.GetSafeHwnd()) {
        m_list.SetRedraw(TRUE);
        m_list.Invalidate();
        m_list.SetSortOnHeaderClick(true);
    }
    m_bFilling = false;
    RemoveProgressBar();
    SetStatusPaneColor(0, 0, true);
    SetStatusPane(0, L"0 objects");
    SetStatusPane(1, L"");
}

bool CVArchivesView::SetShownTreeItem(HTREEITEM item)
{
    m_hShownItem = item;
    m_archiveParts = SFilePathParts();
    m_strArchivePath.clear();
    m_pRowPath = nullptr;
    if (!item)
        return true;
    SFilePathParts archive;
    if (!ResolveArchivePath(item, archive)) {
        m_hShownItem = nullptr;
        return false;
    }
    m_archiveParts = archive;
    m_strArchivePath = archive.GetFullPath();
    m_pRowPath = InternArchivePath(m_strArchivePath);
    return true;
}

bool CVArchivesView::BeginFill(HTREEITEM item, std::uint64_t expectedRows, const CUUID* select)
{
    if (!SetShownTreeItem(item))
        return false;
    m_pRowToSelect = nullptr;
    m_uuidToSelect = select ? *select : CUUID();
    m_ui64Expected = expectedRows;
    if (m_list.GetSafeHwnd()) {
        m_list.SetSortOnHeaderClick(false);
        m_list.SetRedraw(FALSE);
        m_bFilling = true;
        m_bFirstRowsShown = false;
    }
    SetStatusPaneColor(0, 0, true);
    if (expectedRows != 0) {
        if (CFMFCStatusBar* bar = GetStatusBar()) {
            bar->EnablePaneProgressBar(1, ProgressValue(expectedRows), TRUE);
            m_bProgressShown = true;
        }
    }
    return true;
}

bool CVArchivesView::Admits(std::uint16_t type, bool showFolders, std::uint16_t typeFilter)
{
    if (IsContainerType(type))
        return showFolders;
    return typeFilter == kTypeFilterAll || typeFilter == type;
}

void CVArchivesView::CountRow(std::uint16_t type, int delta)
{
    std::uint64_t& counter = type == CRowFiles::kTypeProject  ? m_ui64Projects
                             : type == CRowFiles::kTypeFolder ? m_ui64Folders
                                                              : m_ui64Objects;
    if (delta > 0)
        ++counter;
    else if (counter > 0)
        --counter;
}

bool CVArchivesView::ListRow(CRowFiles* row)
{
    // Appended without redraw: the item count follows in batches.
    if (!m_list.InsertRow(row, /*updateCount=*/false, /*allowScroll=*/false, /*invalidateAll=*/false))
        return false;
    CountRow(row->GetType(), +1);
    return true;
}

bool CVArchivesView::AddRow(CRowFiles* row)
{
    if (!GetSafeHwnd() || !m_list.GetSafeHwnd()) {
        delete row;
        return false;
    }
    if (!row)
        return true;
    static const std::wstring s_noPath;
    row->SetOrAddHolder(CRowFiles::eColPath, ADp<std::wstring>(m_pRowPath ? m_pRowPath : &s_noPath));
    m_dequeRows.push_back(row);
    bool toSelect = false;
    if (!m_uuidToSelect.IsNull() && row->GetUUID() == m_uuidToSelect) {
        m_uuidToSelect = CUUID();
        toSelect = true;
    }
    if (!Admits(row->GetType(), m_ucShowFolders != 0, m_usTypeFilter) || !ListRow(row))
        return true;
    if (toSelect)
        m_pRowToSelect = row;
    const std::uint64_t listed = m_ui64Projects + m_ui64Folders + m_ui64Objects;
    const std::uint64_t step = m_ui64Expected >= 1000 ? 100 : 10;
    if (listed % step == 0) {
        m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        if (m_bProgressShown)
            if (CFMFCStatusBar* bar = GetStatusBar())
                bar->SetPaneProgress(1, ProgressValue(listed), TRUE);
        UpdateCountText();
        if (m_bFilling && !m_bFirstRowsShown)
            ShowFirstRows();
    }
    return true;
}

void CVArchivesView::ShowFirstRows()
{
    // A long fill does not leave the list empty until its end: the first rows are drawn once,
    // sorted among themselves; EndFill sorts and draws them all.
    m_bFirstRowsShown = true;
    m_list.Sort(/*waitCursor=*/false);
    m_list.SetRedraw(TRUE);
    m_list.UpdateWindow();
    m_list.SetRedraw(FALSE);
}

bool CVArchivesView::EndFill()
{
    if (!m_list.GetSafeHwnd())
        return false;
    m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_list.Sort(/*waitCursor=*/false);
    std::uint64_t index = 0;
    if (m_pRowToSelect && m_list.FindRowIndexByPointer(m_pRowToSelect, index)) {
        m_list.DeselectAllRows();
        m_list.SelectRowAt(index, /*deselectOthers=*/true, /*ensureVisible=*/true);
    } else if (m_list.GetSelectedCount() > 0) {
        const int first = m_list.GetNextItem(-1, LVNI_SELECTED);
        if (first >= 0)
            m_list.EnsureVisible(first, FALSE);
    }
    m_pRowToSelect = nullptr;
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
    RemoveProgressBar();
    UpdateCountText();
    m_list.SetSortOnHeaderClick(true);
    m_bFilling = false;
    return true;
}

// ---- Display filter and view type ----

void CVArchivesView::ApplyDisplayFilter()
{
    bool showFolders = true;
    std::uint16_t typeFilter = kTypeFilterAll;
    if (CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar()) {
        showFolders = toolBar->IsShowProjectsAndFolders();
        typeFilter = toolBar->GetObjectType();
    }
    const bool oldShowFolders = m_ucShowFolders != 0;
    const std::uint16_t oldTypeFilter = m_usTypeFilter;
    m_ucShowFolders = showFolders ? 1 : 0;
    m_usTypeFilter = typeFilter;
    if ((showFolders == oldShowFolders && typeFilter == oldTypeFilter) || !m_hShownItem || !m_list.GetSafeHwnd() ||
        (m_list.GetRowCount() == 0 && m_dequeRows.empty()))
        return;

    const bool foldersOff = oldShowFolders && !showFolders;
    const bool foldersOn = !oldShowFolders && showFolders;
    const bool typeChanged = typeFilter != oldTypeFilter;
    // A fill in progress keeps the list's drawing off until it ends.
    const bool redraw = !m_bFilling;

    if ((foldersOff || (typeChanged && typeFilter != kTypeFilterAll)) && m_list.GetRowCount() > 0) {
        m_list.SetRedraw(FALSE);
        std::set<const CRowForVListCtrl*> selection;
        m_list.DeselectAllRows(&selection);
        std::set<std::uint64_t> removed;
        for (std::size_t i = m_list.GetRowCount(); i-- > 0;) {
            const auto* row = dynamic_cast<const CRowFiles*>(m_list.GetRowAt(i));
            if (!row)
                continue;
            const std::uint16_t type = row->GetType();
            const bool remove =
                IsContainerType(type) ? foldersOff : typeChanged && typeFilter != kTypeFilterAll && type != typeFilter;
            if (!remove)
                continue;
            removed.insert(i);
            selection.erase(row);
            CountRow(type, -1);
        }
        m_list.DeleteRowsAt(removed, false, false);
        m_list.SelectRows(selection, true);
        m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        if (redraw) {
            m_list.SetRedraw(TRUE);
            m_list.Invalidate();
        }
        UpdateCountText();
    }

    if ((foldersOn || (typeChanged && oldTypeFilter != kTypeFilterAll)) && !m_dequeRows.empty()) {
        m_list.SetRedraw(FALSE);
        for (CRowFiles* row : m_dequeRows) {
            const std::uint16_t type = row->GetType();
            const bool insert = IsContainerType(type)
                                    ? foldersOn
                                    : !Admits(type, true, oldTypeFilter) && Admits(type, true, typeFilter);
            if (insert)
                ListRow(row);
        }
        m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        if (!m_bFilling)
            m_list.Sort(/*waitCursor=*/false);
        if (redraw) {
            m_list.SetRedraw(TRUE);
            m_list.Invalidate();
        }
        UpdateCountText();
    }
}

bool CVArchivesView::ToggleListView(bool* nowIconView)
{
    return m_list.GetSafeHwnd() && m_list.ToggleReportView(nowIconView);
}

void CVArchivesView::SetViewTypeFromToolBar(bool forToolBarButton)
{
    bool iconView = false;
    const bool switched = ToggleListView(&iconView);
    CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar();
    if (!toolBar)
        return;
    if (forToolBarButton) {
        // The button changed before the list refused: it goes back.
        if (!switched)
            toolBar->ToggleViewType();
    } else if (switched && toolBar->IsIconView() != iconView) {
        toolBar->ToggleViewType();
    }
}

void CVArchivesView::LoadListLayout(const std::wstring& section)
{
    if (section.empty() || !m_list.GetSafeHwnd())
        return;
    m_list.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + section, kListSettingsKey);
    if (m_list.GetViewStyle() != LVS_ICON)
        return;
    CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar();
    if (toolBar && !toolBar->IsIconView())
        toolBar->ToggleViewType();
}

void CVArchivesView::SaveListLayout(const std::wstring& section)
{
    if (section.empty() || !m_list.GetSafeHwnd())
        return;
    m_list.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + section, kListSettingsKey);
}

std::uint32_t CVArchivesView::GetShownItemKind()
{
    return m_hShownItem ? GetItemKind(m_hShownItem) : 0;
}

// ---- Passwords ----

void CVArchivesView::SetArchivePassword(const std::wstring& archivePath, const CVPWD& password)
{
    const std::lock_guard<std::mutex> lock(m_csPasswords);
    if (password.Scrambled().empty()) {
        const auto it = m_mapPasswords.find(archivePath);
        if (it != m_mapPasswords.end()) {
            it->second.Clear();
            m_mapPasswords.erase(it);
        }
        return;
    }
    m_mapPasswords[archivePath] = password;
}

bool CVArchivesView::GetArchivePassword(const std::wstring& archivePath, CVPWD& password) const
{
    const std::lock_guard<std::mutex> lock(m_csPasswords);
    const auto it = m_mapPasswords.find(archivePath);
    if (it == m_mapPasswords.end()) {
        password.Clear();
        return false;
    }
    password = it->second;
    return true;
}

bool CVArchivesView::HasArchivePassword(const std::wstring& archivePath) const
{
    const std::lock_guard<std::mutex> lock(m_csPasswords);
    const auto it = m_mapPasswords.find(archivePath);
    return it != m_mapPasswords.end() && !it->second.IsEmpty();
}

void CVArchivesView::WipeArchivePasswords()
{
    const std::lock_guard<std::mutex> lock(m_csPasswords);
    for (auto& [path, password] : m_mapPasswords)
        password.Clear();
    m_mapPasswords.clear();
}

void CVArchivesView::RegisterLiveView(bool live)
{
    const std::lock_guard<std::mutex> lock(g_liveViewLock);
    if (live)
        g_pLiveView = this;
    else if (g_pLiveView == this)
        g_pLiveView = nullptr;
}

bool CVArchivesView::WithLiveView(const std::function<void(CVArchivesView&)>& action)
{
    const std::lock_guard<std::mutex> lock(g_liveViewLock);
    if (!g_pLiveView)
        return false;
    action(*g_pLiveView);
    return true;
}
