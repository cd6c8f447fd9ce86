/*
 * Shows the rows an archive search finds as a list in a dockable pane. The pane passes the start
 * and the stop of a search to its view, which empties itself through Reset. While the search runs,
 * AddpRowFiles takes the rows out of the job messages, completes them and colours the hits;
 * SetSearchFinished sorts the list at the end. The rows carry their archive's path as a value, and
 * the commands read it back to see whether a selection lies in one archive. Reset has to precede a
 * search's first rows, because it sets the folded search text and clears the totals they add to.
 */
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/TextWithUShort.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/archiveswindow/ArchiveListImages.h"
#include "gui/archiveswindow/ArchiveRowCommands.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/controls/FileColumns.h"
#include "gui/controls/KeyState.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/SearchResultList.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVArchivesViewSearchResultMain, "CVArchivesViewSearchResultMain", CView)

using ResultBase = CVArchivesViewSearchResultBase;

const wchar_t* const CVArchivesViewSearchResultBase::kDeleteAcrossArchivesText =
    L"Sorry,\nbut it is not possible to delete objects from more than one archive at the same time.\n\nPlease do only "
    L"select objects within one archive,\nif you want to delete them.";
const wchar_t* const CVArchivesViewSearchResultBase::kDeleteContainersText =
    L"Sorry,\nbut it is not possible to delete projects or folders.";
const wchar_t* const CVArchivesViewSearchResultBase::kPropertiesAcrossArchivesText =
    L"Sorry,\nbut it is not possible to display the properties of objects that are in different archives.\n\nPlease "
    L"do only select objects within one archive to display their properties.";

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuSeparator;

// A static object enters the template under kMenuResource, the id
// DisplayContextMenuForLcSearchResult passes to LoadMenu. The single popup has an empty title
// because it is shown only as a context menu, taken out with GetSubMenu(0).
const kez::ui::CMenuTemplateRegistrar
    g_menu(ResultBase::kMenuResource,
           {kez::ui::MenuPopup(L"", {
                                        MenuItem(ResultBase::kCmdShowAsIcons, L"Show as &icons"),
                                        MenuSeparator(),
                                        MenuItem(ResultBase::kCmdCopy, L"&Copy\tCtrl+C"),
                                        MenuSeparator(),
                                        MenuItem(ResultBase::kCmdDelete, L"&Delete...\tDel"),
                                        MenuSeparator(),
                                        MenuItem(ResultBase::kCmdSelectInArchivesView, L"Select in &archives view"),
                                        MenuSeparator(),
                                        MenuItem(ResultBase::kCmdProperties, L"&Properties..."),
                                        MenuItem(ResultBase::kCmdArchiveProperties, L"&Archive properties..."),
                                    })});

// AddpRowFiles compares the search text with these cells alone. A row that was found through some
// other value is listed without a coloured cell.
constexpr std::int32_t kHighlightedColumns[] = {CRowFiles::eColUUID, CRowFiles::eColName, CRowFiles::eColTypeNameText,
                                                CRowFiles::eColOwnerNameText};
// DisplayDefaultColumns goes through these in this order. Columns that are defined but not listed
// here, such as the expiration date, the UUIDs and the checksums, are not displayed by it.
constexpr std::int32_t kDefaultColumns[] = {
    CRowFiles::eColName,         CRowFiles::eColPath,         ResultBase::kColArchiveName, CRowFiles::eColSizeAndType,
    CRowFiles::eColTypeNameText, CRowFiles::eColDateModified, CRowFiles::eColDateCreated,  CRowFiles::eColOwnerNameText,
    CRowFiles::eColAccessRights, CRowFiles::eColFolderLinks,  CRowFiles::eColFileLinks,    CRowFiles::eColReferences,
    CRowFiles::eColKeywordCount};

std::wstring Number(std::uint64_t value)
{
    return KezUtilities::FormatNumber(value);
}

// Treats an empty path like a missing one, so callers have a single null case to test.
const std::wstring* RowPath(const CRowFiles& row)
{
    const std::wstring* path = row.GetPath();
    return path && !path->empty() ? path : nullptr;
}

// The folder and the file-name part of a complete path; the whole path when it does not
// split into a valid folder and name.
struct ADTexterDataFolderNameFromCompletePath
{
    // Runs each time the cell's text is wanted; the row keeps the complete path, and only the
    // shown text is shortened.
    std::wstring& GetText(std::wstring& out, const std::wstring& path) const
    {
        SFilePathParts parts;
        out = parts.SetFullPath(path, false, nullptr) ? parts.m_Folder : path;
        return out;
    }
};

// The counterpart for the "Archive name" column, whose value is the same complete path. The two
// columns differ only in which part of it they show.
struct ADTexterDataFileNameFromCompletePath
{
    std::wstring& GetText(std::wstring& out, const std::wstring& path) const
    {
        SFilePathParts parts;
        out = parts.SetFullPath(path, false, nullptr) ? parts.m_Name : path;
        return out;
    }
};

// The date columns share one format and differ in the text for an unset time: DefineColumns passes
// "N/A" for the modification and creation dates and "none" for the expiration date.
ADTexterDataLocaleDateTime DateTimeTexter(const wchar_t* unset)
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/false, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", unset,
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true);
}

} // namespace

// ---- The list part ----

template <class Frame, class View> CFMFCStatusBar* CVViewSearchResultBase<Frame, View>::GetpStatusBar()
{
    // The flag, not the pointer, tells whether the lookup is done. It is set only once the parent
    // proves to be an inner frame, so a call made too early tries again later, while a frame
    // without a status bar is remembered as null and not asked again.
    if (m_bStatusBarLookedUp)
        return m_pStatusBar;
    auto* inner = dynamic_cast<CVFrameWndExInnerBase*>(this->GetParent());
    if (!inner)
        return nullptr;
    m_bStatusBarLookedUp = true;
    m_pStatusBar = inner->GetStatusBar();
    return m_pStatusBar;
}

template <class Frame, class View>
DROPEFFECT CVViewSearchResultBase<Frame, View>::CKezDropTargetLcSearchResult::OnDragOver(CWnd* wnd,
                                                                                         COleDataObject* dataObject,
                                                                                         DWORD, CPoint point)
{
    // The target is registered for the result list; a window of another type gets no drop effect.
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    if (!list)
        return DROPEFFECT_NONE;
    // The files and keywords cached by the base class are handed in, so one drag can reuse them
    // over many mouse moves until ResetCache drops them.
    return kez::search::DragOverResultList(*list, this->m_files, this->m_keywords, dataObject, point);
}

template <class Frame, class View>
void CVViewSearchResultBase<Frame, View>::CKezDropTargetLcSearchResult::OnDragLeave(CWnd* wnd)
{
    kez::search::ClearDropHighlight(wnd);
    this->ResetCache();
    NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezKeywords::OnDragLeave(wnd);
}

template <class Frame, class View>
DROPEFFECT CVViewSearchResultBase<Frame, View>::CKezDropTargetLcSearchResult::OnDropEx(CWnd* wnd, COleDataObject*,
                                                                                       DROPEFFECT, DROPEFFECT, CPoint)
{
    // A drop ends the drag without a leave call, so the highlight and the cache have to be cleared
    // here as well as in OnDragLeave.
    kez::search::ClearDropHighlight(wnd);
    this->ResetCache();
    // The list takes in nothing that is dropped. In MFC, returning an effect here, rather than -1,
    // also keeps the framework from going on to OnDrop.
    return DROPEFFECT_NONE;
}

template class CVViewSearchResultBase<CVArchivesFrame, CVArchivesView>;

// ---- The archive search results ----

BEGIN_MESSAGE_MAP(CVArchivesViewSearchResultBase, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_NOTIFY(LVN_BEGINDRAG, CVArchivesViewSearchResultBase::kListId, &CVArchivesViewSearchResultBase::OnBeginDrag)
ON_NOTIFY(LVN_BEGINRDRAG, CVArchivesViewSearchResultBase::kListId, &CVArchivesViewSearchResultBase::OnBeginDrag)
ON_NOTIFY(NM_DBLCLK, CVArchivesViewSearchResultBase::kListId, &CVArchivesViewSearchResultBase::OnDblClk)
ON_NOTIFY(LVN_ITEMCHANGED, CVArchivesViewSearchResultBase::kListId, &CVArchivesViewSearchResultBase::OnItemChanged)
ON_NOTIFY(NM_RCLICK, CVArchivesViewSearchResultBase::kListId, &CVArchivesViewSearchResultBase::OnRClick)
ON_NOTIFY(CVArchivesViewSearchResultBase::kCmdDelete, CVArchivesViewSearchResultBase::kListId,
          &CVArchivesViewSearchResultBase::OnDeleteKey)
ON_COMMAND(CVArchivesViewSearchResultBase::kCmdDelete, &CVArchivesViewSearchResultBase::OnDeleteCommand)
ON_COMMAND_RANGE(CVArchivesViewSearchResultBase::kCmdShowAsIcons, CVArchivesViewSearchResultBase::kCmdArchiveProperties,
                 &CVArchivesViewSearchResultBase::OnPopupSearchResult)
ON_UPDATE_COMMAND_UI_RANGE(CVArchivesViewSearchResultBase::kCmdShowAsIcons,
                           CVArchivesViewSearchResultBase::kCmdArchiveProperties,
                           &CVArchivesViewSearchResultBase::OnUpdatePopup)
ON_UPDATE_COMMAND_UI(CVArchivesViewSearchResultBase::kCmdDelete, &CVArchivesViewSearchResultBase::OnUpdatePopup)
END_MESSAGE_MAP()

BOOL CVArchivesViewSearchResultBase::PreCreateWindow(CREATESTRUCT& cs)
{
    // Keeps the view from painting over the list and its sibling windows, which together with the
    // empty OnEraseBkgnd reduces flicker.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return Base::PreCreateWindow(cs);
}

int CVArchivesViewSearchResultBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The order matters: the view's window is the parent of the list, and OnInitDialog sets up
    // columns, anchor and drop target on a list that must already exist. A failure at any step
    // returns -1, which makes Windows give up creating the view.
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!kez::search::CreateResultList(m_LcSearchResult, *this, *lpCreateStruct, kListId))
        return -1;
    return OnInitDialog() ? 0 : -1;
}

BOOL CVArchivesViewSearchResultBase::OnInitDialog()
{
    // The list is given kCmdDelete here, and the message map takes that same value as a
    // notification code from the list, which leads to OnDeleteKey.
    kez::search::PrepareResultList(m_LcSearchResult, kCmdDelete);
    DefineColumns();
    // Needs the definitions from DefineColumns. CVArchivesViewSearchResultMain supplies the choice
    // of columns and their sort order.
    DisplayDefaultColumns();
    kez::search::AddResultColumnSets(m_LcSearchResult);
    AddAnchor(m_LcSearchResult.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    // The result is kept so that OnDestroy revokes only a registration that succeeded.
    m_bDropTargetRegistered = RegisterDropTarget(&m_LcSearchResult, CKezDropTargetLcSearchResult());
    return TRUE;
}

void CVArchivesViewSearchResultBase::DefineColumns()
{
    // The texters and lessers are locals that the definitions below refer to. A column pairs a
    // texter, which makes the shown text, with a lesser, which compares the stored values, so the
    // sort order need not follow the text on screen.
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    // Shared by "Folder" and "Archive name". Both compare complete paths, so archives of the same
    // name in different folders still count as different values.
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> pathLesser(ADLesserDataCaseRegarding(true));
    const ADTexter<std::wstring, ADTexterDataFolderNameFromCompletePath> folderTexter;
    const ADTexter<std::wstring, ADTexterDataFileNameFromCompletePath> fileTexter;
    const ADLesser<std::wstring, ADLesserDataTypeName> typeLesser(ADLesserDataTypeName(true));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter(L"N/A"));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> expirationTexter(DateTimeTexter(L"none"));
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;
    // Takes a title from the string table and falls back to the given English text.
    const auto title = [](UINT id, const wchar_t* fallback) { return kez::ui::LoadStringWithDefault(id, fallback); };
    m_LcSearchResult.SetColumns(FileColumnDefinitions({
        {CRowFiles::eColName, L"Name", 120, false, plainTexter, nameLesser},
        {CRowFiles::eColPath, L"Folder", 180, false, folderTexter, pathLesser},
        {kColArchiveName, L"Archive name", 120, false, fileTexter, pathLesser},
        {CRowFiles::eColSizeAndType, L"Size", 75, true, plainTexter, plainLesser},
        {CRowFiles::eColTypeNameText, L"Type", 75, false, plainTexter, typeLesser},
        {CRowFiles::eColDateModified, L"Date modified", 117, false, dateTexter, plainLesser},
        {CRowFiles::eColDateCreated, L"Date created", 117, false, dateTexter, plainLesser},
        {CRowFiles::eColExpirationDate, L"Date expiration", 117, false, expirationTexter, plainLesser},
        {CRowFiles::eColOwnerNameText, L"Owner", 55, false, plainTexter, plainLesser},
        {CRowFiles::eColAccessRights, title(159, L"Access rights (U/G/W)"), 80, false, accessTexter, accessLesser},
        {CRowFiles::eColFolderLinks, title(172, L"Folder links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColFileLinks, title(173, L"File links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColReferences, title(174, L"References"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColKeywordCount, title(175, L"No. of keywords"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColUUID, L"UUID", 0, false, plainTexter, plainLesser},
        {CRowFiles::eColFolderUUID, L"Folder UUID", 0, false, plainTexter, plainLesser},
        {CRowFiles::eColChecksum, L"Checksum", 160, false, plainTexter, plainLesser},
        {CRowFiles::eColOriginalFileChecksum, L"Original file checksum", 160, false, plainTexter, plainLesser},
    }));
}

void CVArchivesViewSearchResultBase::OnDestroy()
{
    CResizableFormView::OnDestroy();
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_LcSearchResult);
    // Cleared so that a second pass through here does not revoke again.
    m_bDropTargetRegistered = false;
}

BOOL CVArchivesViewSearchResultBase::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased without painting, since the list is anchored to all four
    // sides of the view and covers it.
    return TRUE;
}

// ---- Rows and status ----

std::wstring CVArchivesViewSearchResultBase::FormatFoundSoFarText(std::uint64_t count)
{
    // Zero takes the plural branch: 0 gives "0 objects found so far", 1 gives "1 object found so
    // far".
    return count == 1 ? std::wstring(L"1 object found so far") : Number(count) + L" objects found so far";
}

std::wstring CVArchivesViewSearchResultBase::FormatSelectionText(std::uint64_t selected)
{
    // With nothing selected the text is empty, which clears the status bar pane when OnItemChanged
    // sets it.
    if (selected == 0)
        return {};
    return selected == 1 ? std::wstring(L"1 object selected") : Number(selected) + L" objects selected";
}

// Takes over the message's rows. Each non-null row gets its archive path, joins the totals, has
// its matching cells coloured and goes into the list. The bar may be null. Header totals and the
// sort order are left to SetSearchProgress and SetSearchFinished.
void CVArchivesViewSearchResultBase::AddpRowFiles(CVJobMessageArchiveRowFiles& message, const std::wstring& archivePath,
                                                  CFMFCStatusBar* bar)
{
    std::wstring text;
    for (CRowFiles* row : message.m_vecRows) {
        if (!row)
            continue;
        // The row's own copy: rows outlive the search and travel on the clipboard.
        if (!archivePath.empty() && !row->FindValue(CRowFiles::eColPath))
            row->SetOrAddValue(CRowFiles::eColPath, AD<std::wstring>(archivePath), nullptr, false);
        // The list finds a column's values under the column's key: "Archive name" shows the
        // same path.
        if (const KezAD::ADBase* path = row->FindValue(CRowFiles::eColPath))
            row->SetOrAddValue(static_cast<unsigned int>(kColArchiveName), *path, nullptr, false);
        m_totals += *row;
        // An empty search text would be found in every cell, so it has to be excluded here;
        // otherwise all of these columns would be coloured.
        if (!m_strSearchText.empty())
            for (std::int32_t id : kHighlightedColumns) {
                const KezAD::ADBase* value = row->FindValue(static_cast<unsigned int>(id));
                if (!value || value->IsNull())
                    continue;
                value->GetText(text);
                // Both sides are case-folded; Reset has already folded the search text. With the
                // search text "Plan", a row named "Floorplan" is coloured. The text is looked up
                // as one piece, so "floor plan" colours only cells that contain exactly that
                // sequence.
                if (kez::utils::CaseFold(text).find(m_strSearchText) != std::wstring::npos)
                    row->SetColor(CVListCtrlColor(kHighlightColor, true), static_cast<unsigned int>(id),
                                  CVListCtrlColorInfo::kBackgroundColor);
            }
        // A row the list refuses still belongs to this method and is freed here; an accepted one
        // must not be touched again. The count update is held back so that it happens once per
        // batch at most.
        if (!m_LcSearchResult.InsertRow(row, /*updateCount=*/false))
            delete row;
    }
    // The list owns the rows now; the message keeps an empty vector.
    message.m_vecRows.clear();
    // The count is tested once per message, after its rows are in. At 200 rows the list and the
    // bar are brought up to date, at 250 they wait for a later message, SetSearchProgress or
    // SetSearchFinished.
    const std::size_t count = m_LcSearchResult.GetRowCount();
    if (count % 100 != 0)
        return;
    if (m_LcSearchResult.GetSafeHwnd())
        m_LcSearchResult.SetItemCountEx(static_cast<int>(count), LVSICF_NOINVALIDATEALL);
    if (bar)
        bar->SetPaneText(0, (Number(count) + L" objects found so far").c_str());
}

// Brings the list, the header totals and the status text up to date at whatever count has been
// reached, without the multiple-of-100 test of AddpRowFiles.
void CVArchivesViewSearchResultBase::SetSearchProgress(CFMFCStatusBar* bar)
{
    const std::size_t count = m_LcSearchResult.GetRowCount();
    // Tells the list control its new length without repainting all of it. The window check is
    // needed because the row count can be read when there is no window.
    if (m_LcSearchResult.GetSafeHwnd())
        m_LcSearchResult.SetItemCountEx(static_cast<int>(count), LVSICF_NOINVALIDATEALL);
    DisplayTotalsInHeader();
    if (bar)
        bar->SetPaneText(0, FormatFoundSoFarText(count).c_str());
}

// Ends what Reset began: the running count gives way to the numbers of projects, folders and
// files, and the rows are sorted once, now that all are in. A cancelled search keeps the rows
// found so far and is treated alike, apart from the note in the second pane.
void CVArchivesViewSearchResultBase::SetSearchFinished(bool cancelled, CFMFCStatusBar* bar)
{
    if (bar) {
        std::wstring counts;
        CVExploreView::FormatObjectCountText(counts, m_totals.m_ui64Projects, m_totals.m_ui64Folders,
                                             m_totals.m_ui64Files);
        bar->SetPaneText(0, counts.c_str());
        if (cancelled)
            bar->SetPaneText(1, L"Search has been canceled");
    }
    if (m_LcSearchResult.GetSafeHwnd())
        m_LcSearchResult.SetItemCountEx(static_cast<int>(m_LcSearchResult.GetRowCount()), LVSICF_NOINVALIDATEALL);
    DisplayTotalsInHeader();
    m_LcSearchResult.Sort(false);
    // Reset switched this off, so that a click on a header could not reorder the list while rows
    // were still coming in.
    m_LcSearchResult.SetSortOnHeaderClick(true);
    // The sound is left out while the view is hidden, for instance behind another pane.
    if (GetSafeHwnd() && IsWindowVisible())
        MessageBeep(MB_ICONEXCLAMATION);
}

void CVArchivesViewSearchResultBase::DisplayTotalsInHeader()
{
    kez::search::DisplayTotalsInHeader(m_LcSearchResult, m_totals);
}

// ---- Selection ----

int CVArchivesViewSearchResultBase::FirstSelected() const
{
    // Starting at -1 makes the search include item 0; -1 is also the result when nothing is
    // selected, and callers test for it.
    return m_LcSearchResult.GetSafeHwnd() ? m_LcSearchResult.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Tells whether all selected rows name the same archive. Both outputs are filled even when the
// answer is false: rows gets the complete selection and path the first row's path, or nothing if
// that row has none. An empty selection also gives false, so callers who want to warn about
// several archives must check for that first.
bool CVArchivesViewSearchResultBase::GetSelectionArchive(std::wstring& path, std::vector<const CRowFiles*>* rows) const
{
    const std::vector<const CRowFiles*> selected = kez::archiveswindow::SelectedArchiveRows(m_LcSearchResult);
    path.clear();
    if (rows)
        *rows = selected;
    bool first = true;
    for (const CRowFiles* row : selected) {
        const std::wstring* rowPath = RowPath(*row);
        if (first) {
            first = false;
            if (rowPath)
                path = *rowPath;
            continue;
        }
        // Paths are compared exactly, including case. A later row without a path counts as another
        // archive.
        if (!rowPath || *rowPath != path)
            return false;
    }
    return !path.empty();
}

bool CVArchivesViewSearchResultBase::IsIconView() const
{
    return m_LcSearchResult.GetSafeHwnd() && m_LcSearchResult.GetViewStyle() == LVS_ICON;
}

// ---- Commands ----

void CVArchivesViewSearchResultBase::DoCopyOrDrag(bool drag)
{
    std::wstring path;
    // A selection across several archives is dropped without a message; the context menu greys its
    // copy item in that case.
    if (m_LcSearchResult.GetSelectedCount() == 0 || !GetSelectionArchive(path))
        return;
    kez::archiveswindow::CopyOrDragArchiveRows(m_LcSearchResult, path, drag);
}

void CVArchivesViewSearchResultBase::DoDelete(int firstSelected)
{
    std::vector<const CRowFiles*> rows;
    std::wstring path;
    const bool oneArchive = GetSelectionArchive(path, &rows);
    // Comes before the message below, because an empty selection also makes oneArchive false and
    // would otherwise bring up the text about several archives.
    if (firstSelected < 0 || rows.empty())
        return;
    if (!oneArchive) {
        AfxMessageBox(kDeleteAcrossArchivesText, MB_OK);
        return;
    }
    // Refuses only when the selection consists of nothing but projects and folders. One file among
    // them is enough to go on, and DeleteArchiveRows then works on the list's selection.
    if (std::all_of(rows.begin(), rows.end(),
                    [](const CRowFiles* row) { return kez::archiveswindow::IsContainerRow(*row); })) {
        AfxMessageBox(kDeleteContainersText, MB_OK);
        return;
    }
    SFilePathParts archive;
    archive.SetFullPath(path, true, nullptr);
    kez::archiveswindow::DeleteArchiveRows(&m_LcSearchResult, archive, firstSelected, AfxGetMainWnd(), false);
}

void CVArchivesViewSearchResultBase::DoDisplayProperties(int firstSelected, bool archiveSheet)
{
    std::vector<const CRowFiles*> rows;
    std::wstring path;
    const bool oneArchive = GetSelectionArchive(path, &rows);
    // The message needs at least two rows. A single row without a path also makes oneArchive
    // false, but it ends quietly at the next test.
    if (rows.size() > 1 && !oneArchive) {
        AfxMessageBox(kPropertiesAcrossArchivesText, MB_OK);
        return;
    }
    if (firstSelected < 0 || rows.empty() || path.empty())
        return;
    SFilePathParts archive;
    archive.SetFullPath(path, true, nullptr);
    // The archive sheet needs only the path; the other branch shows the selected rows themselves.
    if (archiveSheet)
        kez::shell::GetArchiveProperties().Display(archive, this, 0);
    else
        kez::archiveswindow::ShowArchiveRowsProperties(archive, rows, AfxGetMainWnd());
}

void CVArchivesViewSearchResultBase::DoSelectInArchivesView(int index)
{
    // The index is tested before the cast: -1, the sign for no selection, would turn into a huge
    // unsigned row number.
    const auto* row = index >= 0
                          ? dynamic_cast<const CRowFiles*>(m_LcSearchResult.GetRowAt(static_cast<std::uint64_t>(index)))
                          : nullptr;
    if (!row)
        return;
    const KezAD::ADBase* folder = row->FindValue(CRowFiles::eColFolderUUID);
    const std::wstring* path = RowPath(*row);
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesViewFilter* tree = frame ? frame->GetViewFilter() : nullptr;
    if (!folder || !path || !tree)
        return;
    // A row whose folder value is present but null passes an empty CUUID. A row without that value
    // at all has already been turned away above.
    tree->SelectInArchive(*path, row->GetUUID(), folder->IsNull() ? CUUID() : row->GetFolderUUID());
}

void CVArchivesViewSearchResultBase::OnPopupSearchResult(UINT commandId)
{
    // Delete is missing here because OnDeleteCommand handles it through its own entry in the
    // message map.
    switch (commandId) {
    case kCmdShowAsIcons:
        if (m_LcSearchResult.GetSafeHwnd())
            kez::search::ToggleIconView(m_LcSearchResult, GetLargeImageList());
        break;
    case kCmdCopy:
        DoCopyOrDrag(false);
        break;
    case kCmdSelectInArchivesView:
        DoSelectInArchivesView(FirstSelected());
        break;
    case kCmdProperties:
        DoDisplayProperties(FirstSelected(), false);
        break;
    case kCmdArchiveProperties:
        DoDisplayProperties(FirstSelected(), true);
        break;
    default:
        break;
    }
}

void CVArchivesViewSearchResultBase::OnDeleteCommand()
{
    DoDelete(FirstSelected());
}

void CVArchivesViewSearchResultBase::OnUpdatePopup(CCmdUI* pCmdUI)
{
    // The menu's states are set when it is built.
    if (pCmdUI && m_bTrackingMenu)
        pCmdUI->KeepMenuItemState();
}

// ---- Context menu ----

void CVArchivesViewSearchResultBase::PrepareContextMenu(CMenu& popup)
{
    // Properties is the default item because a double click on a single row does the same.
    popup.SetDefaultItem(kCmdProperties);
    SetMenuBitmaps(popup);
    popup.CheckMenuItem(kCmdShowAsIcons, MF_BYCOMMAND | (IsIconView() ? MF_CHECKED : MF_UNCHECKED));
    const auto grey = [&popup](UINT id) { popup.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    const std::vector<const CRowFiles*> rows = kez::archiveswindow::SelectedArchiveRows(m_LcSearchResult);
    if (rows.empty()) {
        // Show as icons stays available, since it concerns the list and not a selection.
        for (UINT id : {kCmdCopy, kCmdDelete, kCmdSelectInArchivesView, kCmdProperties, kCmdArchiveProperties})
            grey(id);
        return;
    }
    const std::wstring* first = RowPath(*rows.front());
    for (const CRowFiles* row : rows) {
        const std::wstring* path = RowPath(*row);
        if (!path)
            break;
        // Copying works within one archive only, so the first differing path settles it. Delete
        // and both properties items stay enabled for such a selection and explain themselves with
        // a message when chosen.
        if (!first || *path != *first) {
            grey(kCmdCopy);
            break;
        }
    }
    // Two rows cannot both be shown as the one selected object of the archive tree.
    if (rows.size() >= 2)
        grey(kCmdSelectInArchivesView);
}

void CVArchivesViewSearchResultBase::DisplayContextMenuForLcSearchResult(POINT point, bool screen)
{
    CMenu menu;
    if (!menu.LoadMenu(kMenuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    {
        // The block ends the wait cursor before the menu opens.
        CWaitCursor wait;
        PrepareContextMenu(*popup);
    }
    // The point comes in screen coordinates from a right click and in the list's client
    // coordinates from the keyboard; TrackPopupMenu needs the former.
    if (!screen)
        m_LcSearchResult.ClientToScreen(&point);
    // TrackPopupMenu returns only after the menu has closed, so the flag covers exactly the time
    // in which OnUpdatePopup must leave the items alone.
    m_bTrackingMenu = true;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    m_bTrackingMenu = false;
    menu.DestroyMenu();
}

// ---- List notifications ----

void CVArchivesViewSearchResultBase::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DoCopyOrDrag(true);
}

void CVArchivesViewSearchResultBase::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // A double click with several rows selected does nothing, as does one with no row selected.
    if (pNMHDR && m_LcSearchResult.GetSelectedCount() == 1)
        DoDisplayProperties(FirstSelected(), false);
}

void CVArchivesViewSearchResultBase::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!pNMHDR)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a selection change without its record", true);
    // The number is read from the list and not from the notification, so the text is right
    // whichever item changed and however many notifications one action causes.
    if (CFMFCStatusBar* bar = GetpStatusBar())
        bar->SetPaneText(1, FormatSelectionText(m_LcSearchResult.GetSelectedCount()).c_str());
}

void CVArchivesViewSearchResultBase::OnRClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The cursor position is already in screen coordinates, hence the true.
    const QPoint cursor = QCursor::pos();
    DisplayContextMenuForLcSearchResult(POINT{cursor.x(), cursor.y()}, true);
}

void CVArchivesViewSearchResultBase::OnDeleteKey(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DoDelete(FirstSelected());
}

// ---- Keyboard ----

bool CVArchivesViewSearchResultBase::ListHasFocus() const
{
    return kez::search::ListHasFocus(m_LcSearchResult);
}

void CVArchivesViewSearchResultBase::OpenContextMenuFromKeyboard()
{
    DisplayContextMenuForLcSearchResult(kez::search::KeyboardMenuPoint(m_LcSearchResult), false);
}

// Sees keys before the list does. Returning TRUE consumes the key; every other path hands the
// message to the base class, including these same keys while the focus is elsewhere.
BOOL CVArchivesViewSearchResultBase::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg)
        return Base::PreTranslateMessage(pMsg);
    if (kez::search::IsContextMenuKey(*pMsg)) {
        if (!ListHasFocus())
            return Base::PreTranslateMessage(pMsg);
        OpenContextMenuFromKeyboard();
        return TRUE;
    }
    if (pMsg->message != WM_KEYDOWN || !IsDown(VK_CONTROL))
        return Base::PreTranslateMessage(pMsg);
    switch (pMsg->wParam) {
    case 'C':
    case 'X':
    case 'Y':
        if (!ListHasFocus())
            return Base::PreTranslateMessage(pMsg);
        // Nothing is cut or moved inside archives.
        if (pMsg->wParam == 'C' && m_LcSearchResult.GetSelectedCount() > 0)
            DoCopyOrDrag(false);
        // Ctrl+X and Ctrl+Y are consumed without effect, and so is Ctrl+C with nothing selected,
        // which keeps them from reaching any other handler.
        return TRUE;
    default:
        return Base::PreTranslateMessage(pMsg);
    }
}

// ---- The main view ----

BEGIN_MESSAGE_MAP(CVArchivesViewSearchResultMain, CVArchivesViewSearchResultBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVArchivesViewSearchResultMain::CVArchivesViewSearchResultMain() = default;

CVArchivesViewSearchResultMain::~CVArchivesViewSearchResultMain() = default;

BOOL CVArchivesViewSearchResultMain::OnInitDialog()
{
    // Runs first because it prepares the list that receives the image list below.
    CVArchivesViewSearchResultBase::OnInitDialog();
    const QPixmap pixmap = kez::ui::LoadBitmapPixmap(kDeleteBitmap);
    if (!pixmap.isNull()) {
        auto bitmap = std::make_unique<CBitmap>();
        if (bitmap->CreateFromPixmap(pixmap))
            m_mapMenuBitmaps[kCmdDelete] = std::move(bitmap);
    }
    // The check keeps the fixed icons from being added a second time.
    if (!m_ilLarge.IsCreated()) {
        // A 16-bit screen gets ILC_COLOR24, a 24-bit or 32-bit one ILC_COLOR32; the mask is used
        // in both cases.
        const UINT flags = (ScreenDepth() < 17 ? ILC_COLOR24 : ILC_COLOR32) | ILC_MASK;
        m_ilLarge.Create(64, 64, flags, kLargeImagesFixed, 50);
        // The loader captures the id by value, since it may run after the loop variable is gone.
        for (UINT id : kLargeIconResources)
            m_ilLarge.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 64, 64); });
    }
    m_LcSearchResult.SetImageList(&m_ilLarge, LVSIL_NORMAL);
    return TRUE;
}

void CVArchivesViewSearchResultMain::OnDestroy()
{
    CVArchivesViewSearchResultBase::OnDestroy();
    // Reset would replace the search text with an empty one, so it is saved and put back. It is
    // restored directly because it is already folded.
    const std::wstring text = m_strSearchText;
    Reset(std::wstring());
    m_strSearchText = text;
    m_ilLarge.DeleteImageList();
    m_mapMenuBitmaps.clear();
}

CImageList* CVArchivesViewSearchResultMain::GetLargeImageList()
{
    // Null before creation and after OnDestroy, so callers are not handed an image list without
    // images behind it.
    return m_ilLarge.IsCreated() ? &m_ilLarge : nullptr;
}

void CVArchivesViewSearchResultMain::SetMenuBitmaps(CMenu& menu)
{
    // A menu does not own its item bitmaps. The pointers stay valid because the map keeps the
    // bitmaps until OnDestroy. The same picture serves the checked and the unchecked state.
    for (const auto& [command, bitmap] : m_mapMenuBitmaps)
        menu.SetMenuItemBitmaps(command, MF_BYCOMMAND, bitmap.get(), bitmap.get());
}

void CVArchivesViewSearchResultMain::DisplayDefaultColumns()
{
    for (std::int32_t id : kDefaultColumns)
        m_LcSearchResult.DisplayColumn(id, false);
    m_LcSearchResult.SortByColumn(CRowFiles::eColPath, false, false, false, true);
    m_LcSearchResult.SortByColumn(kColArchiveName, false, true, false, true);
    m_LcSearchResult.SortByColumn(CRowFiles::eColName, false, true, false, true);
}

void CVArchivesViewSearchResultMain::Reset(const std::wstring& searchText)
{
    // Folded once here, so that AddpRowFiles has to fold only the cell texts. An empty text turns
    // the colouring off.
    m_strSearchText = kez::utils::CaseFold(searchText);
    // The totals have to return to zero together with the rows; otherwise the next search would
    // add to the old sums.
    m_totals = CTotalsFromRowFiles();
    DisplayTotalsInHeader();
    m_LcSearchResult.SetSortOnHeaderClick(false);
    m_LcSearchResult.DeleteAllRows();
    // Removes from the end so that the fixed images at the front keep their indexes, which icons
    // refer to. With two images beyond the fixed ones the loop runs twice.
    while (m_ilLarge.IsCreated() && m_ilLarge.GetImageCount() > kLargeImagesFixed)
        m_ilLarge.Remove(m_ilLarge.GetImageCount() - 1);
}

void CVArchivesViewSearchResultMain::PrepareForSearch(const std::wstring& searchText)
{
    Reset(searchText);
}

void CVArchivesViewSearchResultMain::ClearSearchResult()
{
    Reset(std::wstring());
}

void CVArchivesViewSearchResultMain::LoadLayout(const std::wstring& layoutName)
{
    // Without a name the key would be the root itself, so nothing is read; SaveLayout has the same
    // rule.
    if (layoutName.empty())
        return;
    m_LcSearchResult.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + layoutName, kListSettingsKey);
    // Has to follow the loading, because the loaded settings can switch the icon view on or off,
    // and the large images are set only for that view.
    m_LcSearchResult.SetImageList(IsIconView() ? GetLargeImageList() : nullptr, LVSIL_NORMAL);
}

void CVArchivesViewSearchResultMain::SaveLayout(const std::wstring& layoutName)
{
    if (layoutName.empty())
        return;
    m_LcSearchResult.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + layoutName, kListSettingsKey);
}

// ---- The pane ----

bool CVArchivesDockablePanesManagerSearchResultToolBarAndStatusBar::SetStatusBarIndicators()
{
    if (!statusBar)
        return false;
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    if (!statusBar->SetIndicators(indicators, 2))
        return false;
    // Pane 0 takes the remaining width for the object counts; pane 1 stays at 240 for the
    // selection or the cancellation note.
    statusBar->SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 1);
    statusBar->SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 240);
    return true;
}

CVArchivesDockablePaneSearchResultMain::CVArchivesDockablePaneSearchResultMain()
    : TCaptionKeepingPane(kez::archiveswindow::kSearchResultCaption)
{
}

// Yields the view only if pane, inner frame and view all have a window. Callers therefore test one
// pointer and skip the step when the pane is closed or not yet built.
CVArchivesViewSearchResultMain* CVArchivesDockablePaneSearchResultMain::GetResultView() const
{
    CVArchivesFrameSearchResult* frame = GetSafeHwnd() ? GetInnerFrame() : nullptr;
    CVArchivesViewSearchResultMain* view = frame && frame->GetSafeHwnd() ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CFMFCStatusBar* CVArchivesDockablePaneSearchResultMain::GetResultStatusBar() const
{
    CVArchivesFrameSearchResult* frame = GetSafeHwnd() ? GetInnerFrame() : nullptr;
    CFMFCStatusBar* bar = frame && frame->GetSafeHwnd() ? frame->GetStatusBar() : nullptr;
    return bar && bar->GetSafeHwnd() ? bar : nullptr;
}

// Each part stands alone: a missing window, status bar or view skips only its own step.
void CVArchivesDockablePaneSearchResultMain::OnSearchStarted(bool /*singleArchive*/, const std::wstring& searchText)
{
    if (GetSafeHwnd()) {
        const HICON icon = LoadImageIcon(kIconSearching, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    if (CFMFCStatusBar* bar = GetResultStatusBar()) {
        bar->SetPaneText(0, L"0 objects found so far");
        // Removes what the last search left here, such as the cancellation note or a selection
        // count.
        bar->SetPaneText(1, L"");
        bar->EnablePaneProgressBar(1, -1);
    }
    if (CVArchivesViewSearchResultMain* view = GetResultView())
        view->PrepareForSearch(searchText);
}

// Leaves the pane as if no search had run: both texts are blank, where a started search shows "0
// objects found so far", and the view loses its rows and its search text.
void CVArchivesDockablePaneSearchResultMain::OnSearchStopped()
{
    if (CFMFCStatusBar* bar = GetResultStatusBar()) {
        bar->SetPaneText(0, L"");
        bar->SetPaneText(1, L"");
        bar->EnablePaneProgressBar(1, -1);
    }
    if (CVArchivesViewSearchResultMain* view = GetResultView())
        view->ClearSearchResult();
}
