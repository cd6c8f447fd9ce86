/*
 * Lets the user assign keywords to a file by moving rows between two lists with buttons, double
 * clicks, menus or drag and drop. Three id sets carry the state: the ids last known to the server,
 * the ids assigned on the page, and the ids covered by the latest search or full listing. Each
 * move changes the assigned set and both lists, then ends in one shared step that refreshes
 * buttons, count and modified state. Nothing is written before apply, which sends the complete
 * assigned set. Each list owns its rows, so a move always makes a copy.
 */
#include "gui/properties/DlgPropPageKeywords.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/PropertyPageMakers.h"

#include <QCursor>

#include <deque>
#include <memory>

namespace {

// The number stands in the text while the checks use kMaxKeywords, so a new limit means changing
// both.
constexpr const wchar_t* kTooManyKeywords = L"Only 20 keywords may be assigned!";
constexpr const wchar_t* kServerGone = L"The server is not available anymore!";

// Shared by both lists. LVS_OWNERDATA makes the control ask for its texts instead of storing them,
// and LVS_SHOWSELALWAYS keeps the selection visible when the focus moves to a button.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;

void RegisterContextMenus()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    // The static initializer runs once, on the first call, so repeated right clicks do not
    // register the menus again.
    static const bool registered = [] {
        bool ok = kez::ui::RegisterMenuTemplate(
            CDlgPropPageKeywords::IDR_MENU_ASSIGNED,
            {MenuPopup(L"Assigned", {
                                        MenuItem(CDlgPropPageKeywords::ID_KEYWORDS_REMOVE, L"&Remove"),
                                        MenuItem(CDlgPropPageKeywords::ID_KEYWORDS_REMOVE_ALL, L"Remove &all"),
                                    })});
        // The call stands before && ok so that the second menu is registered even if the first one
        // failed.
        ok = kez::ui::RegisterMenuTemplate(
                 CDlgPropPageKeywords::IDR_MENU_ASSIGNABLE,
                 {MenuPopup(L"Assignable", {MenuItem(CDlgPropPageKeywords::ID_KEYWORDS_ADD, L"&Add")})}) &&
             ok;
        return ok;
    }();
    (void)registered;
}

// The search starts before the first row, and -1 means that no row is selected.
bool HasSelection(const CVListCtrl& list)
{
    return list.GetNextItem(-1, LVNI_SELECTED) != -1;
}

// The indices of the selected rows, ascending.
std::set<std::uint64_t> SelectedIndices(const CVListCtrl& list)
{
    std::set<std::uint64_t> indices;
    // Each search continues after the row just found, until -1 ends it.
    for (int index = list.GetNextItem(-1, LVNI_SELECTED); index != -1; index = list.GetNextItem(index, LVNI_SELECTED))
        indices.insert(static_cast<std::uint64_t>(index));
    return indices;
}

// The copy a list takes of a keyword row, its text completed from the server's cache.
CRowKeyword* CopyWithText(const CRowKeyword& row, unsigned short serverId)
{
    // The caller owns the copy until a list accepts it, and must delete it if the list refuses.
    auto* copy = new CRowKeyword(row);
    // A dragged row may carry the id alone; without this step the list would show a row with no
    // name.
    if (!copy->HasColumn(CRowKeyword::eColKeyword))
        copy->InsertKeyword(CVQZServersData::GetKeywordName(serverId, copy->GetKeywordID()));
    return copy;
}

// Deletes the list's row with the key of row, forgetting it in the remembered selection first.
void DeleteMatching(CVListCtrl& list, const CRow& row, std::set<const CRowForVListCtrl*>& remembered)
{
    if (const CRowForVListCtrl* match = list.FindMatchingRow(row)) {
        // The order matters: once the list has deleted the row, its pointer in the remembered set
        // would dangle and later be handed to SelectRows.
        remembered.erase(match);
        list.DeleteRowByPointer(match);
    }
}

} // namespace

// ---- Drop target ----

bool CKezDropTargetLcKeywordsBoth::IsValid(CWnd* pWnd, COleDataObject* pDataObject, CVListCtrl** ppList,
                                           CDlgPropPageKeywords** ppPage)
{
    // Both outputs must point to null pointers on entry. They are filled together at the very end,
    // so a false result leaves them null.
    if (!ppList || !ppPage || *ppList || *ppPage) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    auto* list = dynamic_cast<CVListCtrl*>(pWnd);
    // The drop counts just if the window is a list whose parent is this kind of page.
    auto* page = list ? dynamic_cast<CDlgPropPageKeywords*>(list->GetParent()) : nullptr;
    if (!page)
        return false;
    if (!m_keywords.ResolveSourceServer(pDataObject))
        return false;
    const unsigned short serverId = page->GetObjectServerId();
    // Keyword ids mean something on their own server alone, so rows dragged from another server
    // are refused.
    if (m_keywords.GetSourceServerId() != serverId) {
        AfxMessageBox(L"Files from wrong Server!", MB_OK);
        return false;
    }
    if (!m_targetServer.Get(serverId)) {
        AfxMessageBox(L"Server not available anymore!", MB_OK);
        return false;
    }
    // A read that fails leaves the cached object without rows.
    if (m_keywords.LoadAll(pDataObject).empty())
        return false;
    *ppList = list;
    *ppPage = page;
    return true;
}

// Runs the checks and passes the dragged rows to the page. The target registered for the
// assignable list has m_bDropRemoves set, so dropping there takes keywords away, while dropping on
// the assigned list adds them.
DROPEFFECT CKezDropTargetLcKeywordsBoth::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT, DROPEFFECT,
                                                  CPoint)
{
    if (pWnd && pDataObject) {
        CVListCtrl* list = nullptr;
        CDlgPropPageKeywords* page = nullptr;
        if (IsValid(pWnd, pDataObject, &list, &page)) {
            // The rows stay the property of m_keywords. The page's handlers copy what they keep,
            // which is why the cache is reset after they have returned.
            const std::vector<CRow*>& rows = m_keywords.LoadAll(pDataObject);
            if (m_bDropRemoves)
                page->OnRemoveKeywordsFromDragAndDrop(rows);
            else
                page->OnAddKeywordsFromDragAndDrop(rows);
        }
    }
    ResetCache();
    // The page has done the whole move itself, so the drag source is told that there is nothing
    // left for it to do.
    return DROPEFFECT_NONE;
}

// ---- Page ----

BEGIN_MESSAGE_MAP(CDlgPropPageKeywords, CDlgPropertyPageBase)
ON_COMMAND(CDlgPropPageKeywords::IDC_PB_ADD, &CDlgPropPageKeywords::OnPbAddKeywords)
ON_COMMAND(CDlgPropPageKeywords::ID_KEYWORDS_ADD, &CDlgPropPageKeywords::OnPbAddKeywords)
ON_COMMAND(CDlgPropPageKeywords::IDC_PB_REMOVE, &CDlgPropPageKeywords::OnPbRemoveKeywords)
ON_COMMAND(CDlgPropPageKeywords::ID_KEYWORDS_REMOVE, &CDlgPropPageKeywords::OnPbRemoveKeywords)
ON_COMMAND(CDlgPropPageKeywords::IDC_PB_REMOVE_ALL, &CDlgPropPageKeywords::OnPbRemoveAllKeywords)
ON_COMMAND(CDlgPropPageKeywords::ID_KEYWORDS_REMOVE_ALL, &CDlgPropPageKeywords::OnPbRemoveAllKeywords)
ON_COMMAND(CDlgPropPageKeywords::IDC_PB_SHOW_ALL, &CDlgPropPageKeywords::OnPbGetAllKeywords)
ON_CONTROL(EN_CHANGE, CDlgPropPageKeywords::IDC_ED_SEARCH, &CDlgPropPageKeywords::OnChangeEdSearchKeywords)
ON_NOTIFY(NM_CLICK, CDlgPropPageKeywords::IDC_LC_ASSIGNABLE, &CDlgPropPageKeywords::OnClickLcAssignableKeywords)
ON_NOTIFY(NM_CLICK, CDlgPropPageKeywords::IDC_LC_ASSIGNED, &CDlgPropPageKeywords::OnClickLcAssignedKeywords)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageKeywords::IDC_LC_ASSIGNABLE, &CDlgPropPageKeywords::OnDblclkLcAssignableKeywords)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageKeywords::IDC_LC_ASSIGNED, &CDlgPropPageKeywords::OnDblclkLcAssignedKeywords)
ON_NOTIFY(NM_RCLICK, CDlgPropPageKeywords::IDC_LC_ASSIGNABLE, &CDlgPropPageKeywords::OnRclickLcAssignableKeywords)
ON_NOTIFY(NM_RCLICK, CDlgPropPageKeywords::IDC_LC_ASSIGNED, &CDlgPropPageKeywords::OnRclickLcAssignedKeywords)
ON_NOTIFY(LVN_BEGINDRAG, CDlgPropPageKeywords::IDC_LC_ASSIGNABLE,
          &CDlgPropPageKeywords::OnBegindragLcAssignableKeywords)
ON_NOTIFY(LVN_BEGINRDRAG, CDlgPropPageKeywords::IDC_LC_ASSIGNABLE,
          &CDlgPropPageKeywords::OnBegindragLcAssignableKeywords)
ON_NOTIFY(LVN_BEGINDRAG, CDlgPropPageKeywords::IDC_LC_ASSIGNED, &CDlgPropPageKeywords::OnBegindragLcAssignedKeywords)
ON_NOTIFY(LVN_BEGINRDRAG, CDlgPropPageKeywords::IDC_LC_ASSIGNED, &CDlgPropPageKeywords::OnBegindragLcAssignedKeywords)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPropPageKeywords::CDlgPropPageKeywords(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'K', IDD, L"&Keywords", IDI_TREE)
{
}

CDlgPropPageKeywords::~CDlgPropPageKeywords() = default;

// Gives 0 when the page has no row.
unsigned short CDlgPropPageKeywords::GetObjectServerId() const
{
    const CRowFiles* row = GetFirstRow();
    return row ? row->GetServerIndex() : 0;
}

// Lays out the page in dialog units: assigned keywords on the left, the move buttons in the
// middle, search field and assignable keywords on the right.
void CDlgPropPageKeywords::CreateControls()
{
    m_header.Create(*this, 298);
    CreateAt(m_stSeparator, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 44, 284, 1);
    CreateAt(m_stKeywords, *this, L"Static", L"Keywords:", SS_LEFT, IDC_ST_KEYWORDS, 7, 50, 38, 8);
    CreateAt(m_stCount, *this, L"Static", L"No of keywords!", SS_LEFT | SS_NOPREFIX, IDC_ST_COUNT, 46, 50, 66, 8);
    m_LcAssignedKeywords.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(7, 62, 105, 244), this,
                                IDC_LC_ASSIGNED);
    // The three move buttons start disabled; a selection, or for the last one a non-empty
    // assignment, enables them later.
    CreateAt(m_PbAdd, *this, L"Button", L"<           Add", WS_TABSTOP | WS_DISABLED, IDC_PB_ADD, 117, 100, 64, 14);
    CreateAt(m_PbRemove, *this, L"Button", L"Remove     >", WS_TABSTOP | WS_DISABLED, IDC_PB_REMOVE, 117, 118, 64, 14);
    CreateAt(m_PbRemoveAll, *this, L"Button", L"Remove all  >>", WS_TABSTOP | WS_DISABLED, IDC_PB_REMOVE_ALL, 117, 136,
             64, 14);
    CreateAt(m_stAssignable, *this, L"Static", L"Assignable keywords:", SS_LEFT, IDC_ST_ASSIGNABLE, 186, 50, 105, 8);
    CreateAt(m_EdSearch, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_SEARCH, 186, 61, 58, 13);
    CreateAt(m_PbShowAll, *this, L"Button", L"Show All", WS_TABSTOP, IDC_PB_SHOW_ALL, 248, 60, 43, 14);
    m_LcAssignableKeywords.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(186, 78, 105, 228), this,
                                  IDC_LC_ASSIGNABLE);
}

BOOL CDlgPropPageKeywords::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    // Must come before the anchors, which need existing windows.
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(&m_stKeywords, TOP_LEFT, TOP_LEFT);
    AddAnchor(&m_stSeparator, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_stCount, TOP_LEFT, TOP_CENTER);
    // The assigned list ends at the centre and the assignable list begins there, so both share a
    // change of width equally while the buttons between them move with the centre.
    AddAnchor(&m_LcAssignedKeywords, TOP_LEFT, BOTTOM_CENTER);
    for (CWnd* button : {&m_PbAdd, &m_PbRemove, &m_PbRemoveAll})
        AddAnchor(button, TOP_CENTER, TOP_CENTER);
    AddAnchor(&m_EdSearch, TOP_CENTER, TOP_RIGHT);
    AddAnchor(&m_stAssignable, TOP_CENTER, TOP_RIGHT);
    AddAnchor(&m_PbShowAll, TOP_RIGHT, TOP_RIGHT);
    AddAnchor(&m_LcAssignableKeywords, TOP_CENTER, BOTTOM_RIGHT);
    m_pWndLastFocus = &m_EdSearch;
    return TRUE;
}

BOOL CDlgPropPageKeywords::OnSetActive()
{
    const bool first = m_bFirstSetActive;
    // Cleared at once, so the lists are prepared and loaded a single time; pending moves survive
    // switching to another page and back.
    m_bFirstSetActive = false;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed() || !m_LcAssignedKeywords.GetSafeHwnd())
        return result;
    // Runs on each activation, unlike the steps after the next check.
    FillHeader(m_header);
    if (!first)
        return result;

    SetKeywordsLabelColor(kPropLabelColor);
    // Both lists get their columns before any row is added.
    PrepareAssignedKeywordsTable();
    PrepareAssignableKeywordsTable();
    GetAssignedKeywords();
    // The argument is the direction: true makes a drop on this list remove keywords, false below
    // makes it add them. If registering fails, the user is told and the page goes on without that
    // drop target.
    if (!RegisterDropTarget(&m_LcAssignableKeywords, CKezDropTargetLcKeywordsBoth(true)))
        AfxMessageBox(L"CDlgPropPageKeywords::OnInitDialog: m_LcAssignableKeywords could not be registered as a "
                      L"valid drop-target!",
                      MB_OK | MB_TOPMOST);
    if (!RegisterDropTarget(&m_LcAssignedKeywords, CKezDropTargetLcKeywordsBoth(false)))
        AfxMessageBox(L"CDlgPropPageKeywords::OnInitDialog: m_LcAssignedKeywords could not be registered as a "
                      L"valid drop-target!",
                      MB_OK | MB_TOPMOST);
    return result;
}

void CDlgPropPageKeywords::PrepareAssignedKeywordsTable()
{
    kez::properties::PrepareKeywordsList(m_LcAssignedKeywords);
}

void CDlgPropPageKeywords::PrepareAssignableKeywordsTable()
{
    kez::properties::PrepareKeywordsList(m_LcAssignableKeywords);
}

// Fetches the connected server and tells the user when there is none, so callers just return on
// null. nType sets the look of the message box.
CKezDbServer* CDlgPropPageKeywords::GetServerOrSay(UINT nType) const
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server)
        AfxMessageBox(kServerGone, nType);
    return server;
}

// Reads the file's keywords from the server into the assigned list and fills the two sets that
// later decide whether the page is modified.
void CDlgPropPageKeywords::GetAssignedKeywords()
{
    CKezDbServer* server = GetServerOrSay(MB_OK | MB_ICONEXCLAMATION);
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return;
    CVDBFile file(server);
    if (file.Open(row->GetUUID(), CVDBFile::eOpenRead, -1, nullptr, 0) != 0) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_LcAssignedKeywords.SetRedraw(FALSE);
    CVListCtrl::Rows rows;
    for (int index = 0;; ++index) {
        // There is no count to ask for; the first null marks the end of the file's keywords.
        const CVKeyword* keyword = file.GetCVKeyword(index);
        if (!keyword)
            break;
        const auto id = static_cast<unsigned short>(keyword->GetId());
        // A keyword listed twice would break the one row per id the lists keep.
        if (!m_setLoadedKeywordIds.insert(id).second)
            continue;
        auto* keywordRow = new CRowKeyword(id);
        // The name arrives as UTF-8 and the lists work with wide text.
        keywordRow->InsertKeyword(kez::utils::FromUtf8(keyword->GetName().c_str()));
        rows.push_back(keywordRow);
    }
    // A failed AddRows may still have taken some of the rows. Those found in the list belong to
    // it; just the others are deleted here, which avoids freeing a row twice.
    if (!m_LcAssignedKeywords.AddRows(rows))
        for (CRowForVListCtrl* added : rows) {
            std::uint64_t at = 0;
            if (!m_LcAssignedKeywords.FindRowIndexByPointer(added, at))
                delete added;
        }
    // Both sets start equal, which is the unmodified state.
    m_setAssignedKeywordIds = m_setLoadedKeywordIds;
    m_LcAssignedKeywords.Sort(false);
    m_LcAssignedKeywords.SetRedraw(TRUE);
    m_LcAssignedKeywords.Invalidate();
    ShowCount();
    m_PbRemoveAll.EnableWindow(m_setAssignedKeywordIds.empty() ? FALSE : TRUE);
}

// Runs on each change of the search text and replaces the assignable list with the keywords that
// match.
void CDlgPropPageKeywords::OnChangeEdSearchKeywords()
{
    if (!m_LcAssignableKeywords.GetSafeHwnd())
        return;
    CKezDbServer* server = GetServerOrSay(MB_ICONEXCLAMATION | MB_TOPMOST);
    if (!server)
        return;
    std::wstring pattern;
    m_EdSearch.GetWindowText(pattern);
    // An empty text, or a '[' whose ']' has not been typed yet, is no usable pattern. The previous
    // result then stays: typing "[ab]" searches again just when the ']' arrives.
    if (pattern.empty() || (pattern.find(L'[') != std::wstring::npos && pattern.find(L']') == std::wstring::npos))
        return;

    CPersistentWaitCursor wait;
    // The set describes the content of the assignable list, so both are emptied together.
    m_setOfferedKeywordIds.clear();
    m_LcAssignableKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.DeleteAllRows(false, false);
    // Without a '*' of its own the text is searched as a beginning: "car" becomes "car*" and then
    // "CAR*". "*car" keeps its form and becomes "*CAR".
    if (pattern.find(L'*') == std::wstring::npos)
        pattern += L'*';
    pattern = kez::win::UpperCase(pattern);

    std::deque<CRowKeyword*> found;
    CRowKeyword::SGetKeywordsParams params;
    params.db = server;
    params.filter = pattern;
    params.rows = &found;
    params.onlyAssigned = false;
    // Keywords already assigned are left out, so no keyword shows up in both lists.
    params.excludedIds = &m_setAssignedKeywordIds;
    // Handed over empty to collect the ids of this search; the remove handlers consult it to
    // decide whether a keyword goes back into the list.
    params.seenIds = &m_setOfferedKeywordIds;
    CRowKeyword::GetKeywords(params);
    const CVListCtrl::Rows added(found.begin(), found.end());
    // Same ownership rule as when loading the assigned keywords: rows the list did not take are
    // deleted here.
    if (!m_LcAssignableKeywords.AddRows(added))
        for (CRowKeyword* row : found) {
            std::uint64_t at = 0;
            if (!m_LcAssignableKeywords.FindRowIndexByPointer(row, at))
                delete row;
        }
    m_LcAssignableKeywords.Sort(false);
    m_LcAssignableKeywords.SetRedraw(TRUE);
    m_LcAssignableKeywords.Invalidate();
}

// Lists the keyword names cached for the server, not the result of a search, and leaves the text
// in the search field as it is.
void CDlgPropPageKeywords::OnPbGetAllKeywords()
{
    if (!m_LcAssignableKeywords.GetSafeHwnd())
        return;
    CKezDbServer* server = GetServerOrSay(MB_OK | MB_ICONEXCLAMATION);
    if (!server)
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    // The name cache is addressed by an id of its own, found through the server's display name; 0
    // stands for no such server.
    const std::uint16_t dataId =
        servers ? servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server)) : std::uint16_t{0};
    if (dataId == 0) {
        AfxMessageBox(kServerGone, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_setOfferedKeywordIds.clear();
    m_LcAssignableKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.DeleteAllRows(false, false);

    CVQZServersData::NameMap names;
    CVQZServersData::GetKeywordNames(dataId, &names);
    CVListCtrl::Rows rows;
    for (const auto& [id, name] : names) {
        // Entered before the assigned ones are skipped, so a keyword removed later finds its way
        // back. With names 3, 5 and 9 and 5 assigned, the list shows 3 and 9, but the set holds
        // all three; removing 5 then adds its row.
        m_setOfferedKeywordIds.insert(id);
        if (m_setAssignedKeywordIds.count(id) != 0)
            continue;
        auto* row = new CRowKeyword(id);
        row->InsertKeyword(name);
        rows.push_back(row);
    }
    if (!m_LcAssignableKeywords.AddRows(rows))
        for (CRowForVListCtrl* row : rows) {
            std::uint64_t at = 0;
            if (!m_LcAssignableKeywords.FindRowIndexByPointer(row, at))
                delete row;
        }
    // The "Name" column fills the client width, which leaves out a shown scroll bar.
    m_LcAssignableKeywords.Sort(false);
    m_LcAssignableKeywords.SetRedraw(TRUE);
    m_LcAssignableKeywords.Invalidate();
}

// Moves the selected assignable keywords to the assigned list; the button, the menu command and
// the double click all end here.
void CDlgPropPageKeywords::OnPbAddKeywords()
{
    if (!m_LcAssignableKeywords.GetSafeHwnd())
        return;
    const std::set<std::uint64_t> selected = SelectedIndices(m_LcAssignableKeywords);
    if (selected.empty())
        return;
    // The limit applies to the move as a whole. With a limit of 20, 18 assigned and 3 selected
    // give 21, and none of the three is added.
    if (selected.size() + m_setAssignedKeywordIds.size() > kMaxKeywords) {
        AfxMessageBox(kTooManyKeywords, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_PbAdd.EnableWindow(FALSE);
    // Redrawing stays off for both lists until AfterMove switches it on again, so each path from
    // here must reach PostAddKeywords.
    m_LcAssignedKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.SetRedraw(FALSE);
    for (auto index = selected.rbegin(); index != selected.rend(); ++index) {
        const auto* row = dynamic_cast<const CRowKeyword*>(m_LcAssignableKeywords.GetRowAt(*index));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        // An id that is already assigned gets no second row, though its selected row still leaves
        // the assignable list below.
        if (!m_setAssignedKeywordIds.insert(row->GetKeywordID()).second)
            continue;
        auto* copy = new CRowKeyword(*row);
        if (!m_LcAssignedKeywords.AddRow(copy))
            delete copy;
    }
    // Deleting waits until the loop is over: the indices stay valid while rows are read, and the
    // rows being copied still exist.
    m_LcAssignableKeywords.DeleteRowsAt(selected, false, false);
    PostAddKeywords();
}

// The way back: selected keywords leave the assigned list and reappear on the other side if the
// current offer covers them.
void CDlgPropPageKeywords::OnPbRemoveKeywords()
{
    if (!m_LcAssignedKeywords.GetSafeHwnd())
        return;
    const std::set<std::uint64_t> selected = SelectedIndices(m_LcAssignedKeywords);
    if (selected.empty())
        return;
    m_LcAssignedKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.SetRedraw(FALSE);
    for (auto index = selected.rbegin(); index != selected.rend(); ++index) {
        const auto* row = dynamic_cast<const CRowKeyword*>(m_LcAssignedKeywords.GetRowAt(*index));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        const unsigned short id = row->GetKeywordID();
        // A keyword outside the latest search does not reappear. If the list shows the matches of
        // "CAR*", removing one that was not among them just makes it vanish from the left.
        if (m_setOfferedKeywordIds.count(id) != 0) {
            auto* copy = new CRowKeyword(*row);
            if (!m_LcAssignableKeywords.AddRow(copy))
                delete copy;
        }
        m_setAssignedKeywordIds.erase(id);
    }
    // Comes last, because the loop reads the id and the copy from rows that this call frees.
    m_LcAssignedKeywords.DeleteRowsAt(selected, false, false);
    PostRemoveKeywords();
}

void CDlgPropPageKeywords::OnPbRemoveAllKeywords()
{
    if (!m_LcAssignedKeywords.GetSafeHwnd())
        return;
    m_LcAssignedKeywords.SetRedraw(FALSE);
    // Index -1 addresses all rows, so the normal removal then works on a full selection.
    m_LcAssignedKeywords.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    OnPbRemoveKeywords();
    // With an empty list the removal returns early and never reaches AfterMove, so redrawing has
    // to be switched on here.
    m_LcAssignedKeywords.SetRedraw(TRUE);
}

// Adds dropped keywords, which may include ones already assigned, repeated ones or ones the
// assignable list does not show. The rows remain the caller's.
void CDlgPropPageKeywords::OnAddKeywordsFromDragAndDrop(const std::vector<CRow*>& rows)
{
    if (rows.empty())
        return;
    std::vector<const CRowKeyword*> collected;
    std::set<unsigned short> collectedIds;
    for (const CRow* row : rows) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
        if (!keyword) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        const unsigned short id = keyword->GetKeywordID();
        // Drops what is assigned already and what occurs twice, so the limit below counts real
        // additions. Ids 4, 4 and 7 with 7 assigned leave a single 4.
        if (m_setAssignedKeywordIds.count(id) == 0 && collectedIds.insert(id).second)
            collected.push_back(keyword);
    }
    if (collected.size() + m_setAssignedKeywordIds.size() > kMaxKeywords) {
        AfxMessageBox(kTooManyKeywords, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const unsigned short serverId = GetObjectServerId();
    m_LcAssignedKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.SetRedraw(FALSE);
    std::set<const CRowForVListCtrl*> remembered;
    // Sets the user's selection aside as row pointers, which still identify the rows after
    // deletions have shifted the indices.
    m_LcAssignableKeywords.DeselectAllRows(&remembered);
    for (const CRowKeyword* keyword : collected) {
        CRowKeyword* copy = CopyWithText(*keyword, serverId);
        const unsigned short id = copy->GetKeywordID();
        if (!m_LcAssignedKeywords.AddRow(copy)) {
            delete copy;
            continue;
        }
        // Entered after the list has accepted the row, so a refused row leaves the set unchanged.
        m_setAssignedKeywordIds.insert(id);
        // A row to delete can exist just for ids covered by the current offer.
        if (m_setOfferedKeywordIds.count(id) != 0)
            DeleteMatching(m_LcAssignableKeywords, *copy, remembered);
    }
    // DeleteMatching has taken deleted rows out of the set, so each pointer left still belongs to
    // a row in the list.
    m_LcAssignableKeywords.SelectRows(remembered, true);
    PostAddKeywords();
}

// Counterpart for keywords dropped on the assignable list. It matches them by id, so the dropped
// rows need not be the list's own objects.
void CDlgPropPageKeywords::OnRemoveKeywordsFromDragAndDrop(const std::vector<CRow*>& rows)
{
    if (rows.empty())
        return;
    const unsigned short serverId = GetObjectServerId();
    m_LcAssignedKeywords.SetRedraw(FALSE);
    m_LcAssignableKeywords.SetRedraw(FALSE);
    std::set<const CRowForVListCtrl*> remembered;
    m_LcAssignedKeywords.DeselectAllRows(&remembered);
    for (const CRow* row : rows) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
        if (!keyword) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        const unsigned short id = keyword->GetKeywordID();
        // Skips what is not assigned; after the first of two equal ids has been handled, the
        // second ends here too.
        if (m_setAssignedKeywordIds.count(id) == 0)
            continue;
        if (m_setOfferedKeywordIds.count(id) != 0) {
            CRowKeyword* copy = CopyWithText(*keyword, serverId);
            if (!m_LcAssignableKeywords.AddRow(copy))
                delete copy;
        }
        m_setAssignedKeywordIds.erase(id);
        // The dropped row serves as the search key for the list's own row, which is the one
        // deleted.
        DeleteMatching(m_LcAssignedKeywords, *keyword, remembered);
    }
    m_LcAssignedKeywords.SelectRows(remembered, true);
    PostRemoveKeywords();
}

void CDlgPropPageKeywords::PostAddKeywords()
{
    // The moved rows are gone, so the button stays enabled just if something is still selected.
    m_PbAdd.EnableWindow(HasSelection(m_LcAssignableKeywords) ? TRUE : FALSE);
    AfterMove();
}

void CDlgPropPageKeywords::PostRemoveKeywords()
{
    m_PbRemove.EnableWindow(HasSelection(m_LcAssignedKeywords) ? TRUE : FALSE);
    AfterMove();
}

// Shared end of each move. It relies on the assigned set and both lists being final, and it
// switches on the redrawing that the move handlers switched off.
void CDlgPropPageKeywords::AfterMove()
{
    m_PbRemoveAll.EnableWindow(m_setAssignedKeywordIds.empty() ? FALSE : TRUE);
    m_LcAssignableKeywords.Sort(false);
    m_LcAssignedKeywords.SetRedraw(TRUE);
    m_LcAssignableKeywords.SetRedraw(TRUE);
    m_LcAssignedKeywords.Invalidate();
    m_LcAssignableKeywords.Invalidate();
    ShowCount();
    // Compares sets instead of counting moves: adding a keyword and removing it again makes the
    // page unmodified.
    const bool changed = AreAssignedKeywordsChanged();
    SetKeywordsLabelColor(changed ? kPropChangedColor : kPropLabelColor);
    SetModified(changed ? TRUE : FALSE);
}

bool CDlgPropPageKeywords::AreAssignedKeywordsChanged() const
{
    return m_setLoadedKeywordIds != m_setAssignedKeywordIds;
}

void CDlgPropPageKeywords::ShowCount()
{
    KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(m_LcAssignedKeywords.GetRowCount()), &m_stCount);
}

void CDlgPropPageKeywords::SetKeywordsLabelColor(COLORREF color)
{
    // The second argument asks for a repaint just when the label's window exists.
    m_stKeywords.SetTextColor(color, m_stKeywords.GetSafeHwnd() != nullptr);
}

// Replaces the file's keywords on the server with the assigned set. FALSE reports that nothing was
// taken over, and the page stays modified.
BOOL CDlgPropPageKeywords::OnApply()
{
    if (m_setLoadedKeywordIds == m_setAssignedKeywordIds)
        return TRUE;
    CKezDbServer* server = GetServerOrSay(MB_ICONEXCLAMATION | MB_TOPMOST);
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return FALSE;
    if (m_setAssignedKeywordIds.size() > kMaxKeywords) {
        AfxMessageBox(kTooManyKeywords, MB_ICONEXCLAMATION | MB_TOPMOST);
        return FALSE;
    }
    // The whole set is sent rather than the additions and removals; an empty list therefore stands
    // for a file without keywords.
    const std::vector<int> ids(m_setAssignedKeywordIds.begin(), m_setAssignedKeywordIds.end());
    if (!server->SetKeywords(row->GetUUID(), ids)) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_ICONEXCLAMATION | MB_TOPMOST);
        return FALSE;
    }
    SetKeywordsLabelColor(kPropLabelColor);
    // Follows the server's success, so after a failure the difference remains and the next apply
    // tries again.
    m_setLoadedKeywordIds = m_setAssignedKeywordIds;
    SetModified(FALSE);
    return TRUE;
}

void CDlgPropPageKeywords::OnDestroy()
{
    // The drop targets are revoked while the list windows still exist, and before their rows go,
    // so no drop can reach a list being taken down.
    RevokeDropTarget(&m_LcAssignableKeywords);
    RevokeDropTarget(&m_LcAssignedKeywords);
    m_LcAssignedKeywords.DeleteAllRows(false, false);
    m_LcAssignableKeywords.DeleteAllRows(false, false);
    CDlgPropertyPageBase::OnDestroy();
}

// ---- Clicks, menus and drags ----

void CDlgPropPageKeywords::OnClickLcAssignableKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_PbAdd.EnableWindow(HasSelection(m_LcAssignableKeywords) ? TRUE : FALSE);
}

void CDlgPropPageKeywords::OnClickLcAssignedKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_PbRemove.EnableWindow(HasSelection(m_LcAssignedKeywords) ? TRUE : FALSE);
}

void CDlgPropPageKeywords::OnDblclkLcAssignableKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The first click has already selected the row, so the double click can use the button's
    // handler.
    OnPbAddKeywords();
}

void CDlgPropPageKeywords::OnDblclkLcAssignedKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnPbRemoveKeywords();
}

void CDlgPropPageKeywords::OnRclickLcAssignableKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    RightClick(true);
}

void CDlgPropPageKeywords::OnRclickLcAssignedKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    RightClick(false);
}

// Loads the menu that fits the list and returns its popup. False means nothing to show, with
// pPopup null unless it was found. The popup belongs to menu, so the caller must keep menu alive
// while using it.
bool CDlgPropPageKeywords::PrepareContextMenu(bool bAssignable, CMenu& menu, CMenu*& pPopup)
{
    pPopup = nullptr;
    const CVListCtrl& list = bAssignable ? m_LcAssignableKeywords : m_LcAssignedKeywords;
    const UINT selected = list.GetSafeHwnd() ? list.GetSelectedCount() : 0;
    if (selected == 0)
        return false;
    RegisterContextMenus();
    // GetSubMenu is reached just after a successful load; its result is stored and tested in the
    // same condition.
    if (!menu.LoadMenu(bAssignable ? IDR_MENU_ASSIGNABLE : IDR_MENU_ASSIGNED) || !(pPopup = menu.GetSubMenu(0))) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    // The bold default entry names what a double click would do, which makes sense for a single
    // row.
    if (selected == 1)
        pPopup->SetDefaultItem(bAssignable ? ID_KEYWORDS_ADD : ID_KEYWORDS_REMOVE);
    return true;
}

// Also brings the move button in line with the selection, since a right click can change it just
// as a left click does.
void CDlgPropPageKeywords::RightClick(bool bAssignable)
{
    CButton& button = bAssignable ? m_PbAdd : m_PbRemove;
    CMenu menu;
    CMenu* popup = nullptr;
    if (!PrepareContextMenu(bAssignable, menu, popup)) {
        button.EnableWindow(FALSE);
        return;
    }
    button.EnableWindow(TRUE);
    const QPoint cursor = QCursor::pos();
    // The position is in screen coordinates. The chosen command goes to this page, where the
    // message map leads it to the same handlers as the buttons.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x(), cursor.y(), this);
    menu.DestroyMenu();
}

void CDlgPropPageKeywords::OnBegindragLcAssignableKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    BeginDrag(m_LcAssignableKeywords);
}

void CDlgPropPageKeywords::OnBegindragLcAssignedKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    BeginDrag(m_LcAssignedKeywords);
}

// Starts dragging the selected rows of either list, for the left and the right mouse button alike.
// The server's display name goes along with the rows; without a connected server no drag begins.
void CDlgPropPageKeywords::BeginDrag(CVListCtrl& list)
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server)
        return;
    list.SetFocus();
    ClipboardUtility::CopyOrDragSelectedRowKeywords(list, CKezDbServerBase::GetDisplayName(server),
                                                    ClipboardUtility::kOperationNone, true);
}

CDlgPropertyPageBase* kez::properties::NewPropPageKeywords(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageKeywords(pSheet);
}
