/*
 * Builds one side's table list, fills it from a comparison result and turns clicks, menu commands,
 * scrolling and sorting into calls on the frame, the overview view or the other side's list.
 * OnCreate makes the list control and then runs OnInitDialog for columns, notification codes and
 * icons; SetTables replaces the rows later. Requests for a table's details go from ShowTable or
 * RequestDetailsOfTable to the frame's RequestTableDetails. PrepareContextMenu leaves the enabled
 * states in m_menuStates, from which OnUpdateCommandRange answers afterwards. The mirroring
 * handlers find the other view through GetPartner and do nothing while there is none.
 */
#include "gui/tavikdiff/VTavikDiffTablesView.h"

#include "base/abstractdata/ADTexterDataKezQZTableType.h"
#include "base/abstractdata/RowTavikTableInfo.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/tavikdiff/TavikDiffListMirror.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <new>

using namespace kez::tavikdiff;

namespace {

// Template 952 in dialog units.
constexpr LONG kTablesTemplateWidth = 200;
constexpr LONG kTablesTemplateHeight = 150;

const bool g_tablesTemplateSize =
    RegisterDialogSize(kIddTables, SIZE{kTablesTemplateWidth, kTablesTemplateHeight}) != FALSE;

// Compared with a row's type in PrepareContextMenu: an identical table of this type with 0 entries
// gets no "Show all", while an identical one of another type keeps it.
constexpr unsigned char kTypeTavik = 5;

// PrepareContextMenu picks a popup by position, 0 when the frame is locked and 1 otherwise, so the
// order of the popups must stay. Those two use the same command ids and differ in the wording of
// the deploy items. The doubled ampersand shows as a single one; a lone one would mark a shortcut
// letter.
const kez::ui::CMenuTemplateRegistrar g_contextMenu(
    kMenuContext,
    {kez::ui::MenuPopup(L"Context TavikDiff Tables LcTables",
                        {kez::ui::MenuItem(kCmdShowDifferences, L"Show differences"),
                         kez::ui::MenuItem(kCmdShowAll, L"Show all"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kCmdDeploy, L"Deploy"), kez::ui::MenuItem(kCmdDeployAll, L"Deploy all")}),
     kez::ui::MenuPopup(L"Context TavikDiff Tables LcTables Not Locked",
                        {kez::ui::MenuItem(kCmdShowDifferences, L"Show differences"),
                         kez::ui::MenuItem(kCmdShowAll, L"Show all"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kCmdDeploy, L"Lock && deploy"),
                         kez::ui::MenuItem(kCmdDeployAll, L"Lock && deploy all")}),
     kez::ui::MenuPopup(L"TavikDiffDetailsView",
                        {kez::ui::MenuItem(kCmdRefresh, L"Refresh"),
                         kez::ui::MenuItem(kCmdRefreshAllOutdated, L"Refresh all outdated"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kCmdDeployTable, L"Deploy table"),
                         kez::ui::MenuItem(kCmdDeployAll, L"Deploy all")}),
     kez::ui::MenuPopup(L"TavikDiffDetailsViewNotLocked",
                        {kez::ui::MenuItem(kCmdRefresh, L"Refresh"),
                         kez::ui::MenuItem(kCmdRefreshAllOutdated, L"Refresh all outdated"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kCmdDeployTable, L"Lock && deploy table"),
                         kez::ui::MenuItem(kCmdDeployAll, L"Lock && deploy all")})});

// Pairs each column id with its definition. The list gets all four, and OnInitDialog then asks for
// Name and Entries to be displayed.
std::vector<std::pair<std::int32_t, SVListCtrlColumn>> TableColumns()
{
    // Both objects are handed on by reference, so they are static and stay valid after the
    // function has returned.
    static const ADTexter<unsigned char, ADTexterDataKezQZTableType> s_typeTexter;
    static const ADLesser<unsigned char, ADLesserDataKezQZTableType> s_typeLesser;
    const auto column = [](std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                           const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        SVListCtrlColumn definition = SVListCtrlColumn::Plain(id, name, width, alignment, true, texter, lesser);
        // A null value reads "N/A" whatever the global null text is.
        definition.m_ValueText.m_pNullTexter = std::make_unique<KezAD::ADTexterNull>(L"N/A");
        // The text for a missing value is set apart from the one for a null value, so both cases
        // read the same.
        definition.m_ValueText.m_strMissingText = L"N/A";
        return std::pair<std::int32_t, SVListCtrlColumn>(id, std::move(definition));
    };
    return {
        column(CVRowTavikTableInfo::eColName, L"Name", 186, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser()),
        column(CVRowTavikTableInfo::eColEntries, L"Entries", 70, SVListCtrlColumn::kAlignRight, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser()),
        column(CVRowTavikTableInfo::eColUUID, L"UUID", 230, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser()),
        column(CVRowTavikTableInfo::eColType, L"Type", 80, SVListCtrlColumn::kAlignLeft, s_typeTexter, s_typeLesser),
    };
}

} // namespace

IMPLEMENT_DYNCREATE(CVTavikDiffTablesView, "CVTavikDiffTablesView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffTablesView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(kCmdShowDifferences, kCmdDeployAll, &CVTavikDiffTablesView::OnCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(kCmdShowDifferences, kCmdDeployAll, &CVTavikDiffTablesView::OnUpdateCommandRange)
ON_NOTIFY(NM_CLICK, kIdTablesList, &CVTavikDiffTablesView::OnClickList)
ON_NOTIFY(NM_DBLCLK, kIdTablesList, &CVTavikDiffTablesView::OnDblClkList)
// The list sends its own codes with the identifier 0; the handlers check the sender.
ON_NOTIFY(kNotifyVScroll, 0, &CVTavikDiffTablesView::OnListVScroll)
ON_NOTIFY(kNotifyHScroll, 0, &CVTavikDiffTablesView::OnListHScroll)
ON_NOTIFY(kNotifyBeforeSort, 0, &CVTavikDiffTablesView::OnListBeforeSort)
ON_NOTIFY(kNotifyAfterSort, 0, &CVTavikDiffTablesView::OnListAfterSort)
END_MESSAGE_MAP()

CVTavikDiffTablesView::CVTavikDiffTablesView() : CResizableFormView(kIddTables) {}

CVTavikDiffTablesView::~CVTavikDiffTablesView() = default;

// The registrar's own answer is enough when its registration worked; otherwise a template already
// known under the same id will do as well.
bool CVTavikDiffTablesView::EnsureContextMenu()
{
    return g_contextMenu.IsRegistered() || kez::ui::FindMenuTemplate(kMenuContext).has_value();
}

BOOL CVTavikDiffTablesView::PreCreateWindow(CREATESTRUCT& cs)
{
    const auto* context = static_cast<const CCreateContext*>(cs.lpCreateParams);
    if (context == nullptr || context->m_pCurrentFrame == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A tables view is created with its frame's context", true);
    const BOOL result = CResizableFormView::PreCreateWindow(cs);
    // Set after the base call, so it replaces the style the base or the caller chose instead of
    // adding to it. WS_CLIPCHILDREN keeps the view from painting over the list control.
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.lpszClass = AfxRegisterWndClass(0);
    return result;
}

// A result of -1 makes the creation of the window fail, so a view without its list control does
// not come into being.
int CVTavikDiffTablesView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The list starts at the full template size, 200 by 150 dialog units turned into pixels;
    // OnInitialUpdate anchors it to the form later.
    const RECT list = DialogUnitsToPixels(0, 0, kTablesTemplateWidth, kTablesTemplateHeight);
    // LVS_OWNERDATA makes this a virtual list: the control holds no rows of its own and has to be
    // told their number with SetItemCountEx after each change. LVS_SHOWSELALWAYS keeps the
    // selection visible when the focus moves away, for example to the other side's list.
    if (!m_list.Create(L"SysListView32", L"",
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                       list, this, kIdTablesList))
        return -1;
    // Needs the list's window, so it has to come after Create.
    OnInitDialog();
    return 0;
}

void CVTavikDiffTablesView::OnInitDialog()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_list.SetColumns(TableColumns());
    m_list.DisplayColumns({CVRowTavikTableInfo::eColName, CVRowTavikTableInfo::eColEntries}, false);
    // These four codes are the ones the message map routes to the mirroring handlers; a code
    // changed here must change there too.
    m_list.SetNotifyHScroll(kNotifyHScroll);
    m_list.SetNotifyVScroll(kNotifyVScroll);
    m_list.SetNotifyBeforeSort(kNotifyBeforeSort);
    m_list.SetNotifyAfterSort(kNotifyAfterSort);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the deep colour format is taken. A depth of 16 or less gives 24-bit
    // images, a depth of 24 or 32 gives 32-bit ones.
    const bool deep = screen == nullptr || screen->depth() > 16;
    if (m_images.Create(16, 16, (deep ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK, 2, 0)) {
        // The order of the two icons is the index SetTables uses: 0 for a table that differs, 1
        // for an equal one.
        m_images.Add(kez::ui::LoadIconPixmap(kIconTableDiffers, 16, 16));
        m_images.Add(kez::ui::LoadIconPixmap(kIconTableEqual, 16, 16));
        m_list.SetImageList(&m_images, LVSIL_SMALL);
    }
}

void CVTavikDiffTablesView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    // When the template's size cannot be had, 400 by 300 pixels stand in, so the layout and the
    // scaling below still work with a usable size.
    if (!GetDialogSizeInPixels(kIddTables, form))
        form = CSize(400, 300);
    // Anchoring the list from top left to bottom right makes it grow with the form in both
    // directions.
    kez::ui::AnchorAtLayoutSize(*this, form, [this] { AddAnchor(&m_list, TOP_LEFT, BOTTOM_RIGHT); });
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    SetScaleToFitSize(form);
}

void CVTavikDiffTablesView::OnSize(UINT nType, int cx, int cy)
{
    // HandleSize takes the size packed as in WM_SIZE, with the width in the low word and the
    // height in the high word.
    HandleSize(nType, MAKELPARAM(cx, cy));
}

// ---- Rows ----

void CVTavikDiffTablesView::SetTables(const KezQZTavikDiff::TableMap& tables)
{
    // Painting is off while the rows are exchanged, so the control does not draw from a
    // half-filled list.
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllRows(false, false);
    for (const auto& [tableId, info] : tables) {
        auto* row = new (std::nothrow)
            CVRowTavikTableInfo(tableId, kez::utils::NarrowToWide(info.name), static_cast<unsigned long>(info.entries),
                                static_cast<unsigned char>(info.type), info.checksum, info.equal);
        // Running out of memory for a row ends the filling; the rows added so far stay and are
        // counted below.
        if (row == nullptr)
            break;
        row->SetImageSmall(info.equal ? 1 : 0);
        // The list owns a row once AddRow has accepted it. A refused row still belongs to this
        // loop and is deleted here.
        if (!m_list.AddRow(row, false))
            delete row;
    }
    // Takes the count from the list and not from the map, because rows may have been refused or
    // the loop may have ended early.
    m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_list.SetRedraw(TRUE);
}

void CVTavikDiffTablesView::ClearRows()
{
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllRows(false, false);
    m_list.SetItemCountEx(0, LVSICF_NOINVALIDATEALL);
    m_list.SetRedraw(TRUE);
    // The count was set with LVSICF_NOINVALIDATEALL, which suppresses the repaint, so the emptied
    // list is invalidated explicitly.
    m_list.Invalidate();
}

// The index is written as soon as exactly one row is known to be selected, even if the row then
// turns out to be of another type and null is returned. With none or several selected it keeps the
// caller's value.
CVRowTavikTableInfo* CVTavikDiffTablesView::GetSelectedTable(int* index) const
{
    if (m_list.GetSelectedCount() != 1)
        return nullptr;
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0)
        return nullptr;
    if (index != nullptr)
        *index = selected;
    return dynamic_cast<CVRowTavikTableInfo*>(m_list.GetRowAt(static_cast<std::uint64_t>(selected)));
}

// Searches the rows by table id, so neither the selection nor the sort order matters. The first
// match ends the search, even when there is no frame to ask.
void CVTavikDiffTablesView::RequestDetailsOfTable(bool differencesOnly, const CUUID& tableId)
{
    for (CRowForVListCtrl* listed : m_list.GetRows()) {
        const auto* row = dynamic_cast<const CVRowTavikTableInfo*>(listed);
        // FindValue is asked before the getter, so a row that has no UUID value is skipped and not
        // compared.
        if (row == nullptr || row->FindValue(CVRowTavikTableInfo::eColUUID) == nullptr || row->GetTableId() != tableId)
            continue;
        if (CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(true))
            frame->RequestTableDetails(row->GetTableId(), row->GetName(), differencesOnly);
        return;
    }
}

void CVTavikDiffTablesView::ShowTable(bool differencesOnly, int index)
{
    // The selection is checked first, even when the caller gives an index: a double click on row 3
    // while rows 3 and 5 are selected opens nothing.
    int selected = -1;
    if (GetSelectedTable(&selected) == nullptr)
        return;
    if (index < 0)
        index = selected;
    const auto* row = dynamic_cast<const CVRowTavikTableInfo*>(m_list.GetRowAt(static_cast<std::uint64_t>(index)));
    if (row == nullptr)
        return;
    CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(true);
    if (frame == nullptr)
        return;
    frame->RequestTableDetails(row->GetTableId(), row->GetName(), differencesOnly);
}

// ---- Context menu and commands ----

CMenu* CVTavikDiffTablesView::PrepareContextMenu(CMenu& menu)
{
    // Cleared ahead of the early returns: when no popup results, no state of an earlier one is
    // left and OnUpdateCommandRange disables the commands.
    m_menuStates.clear();
    const CVRowTavikTableInfo* row = GetSelectedTable();
    if (row == nullptr || !EnsureContextMenu() || !menu.LoadMenu(kMenuContext))
        return nullptr;
    CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
    // Without a frame the view counts as neither busy nor locked, which leads to the second popup
    // and, lacking an overview view, to disabled deploy commands.
    const bool busy = frame != nullptr && frame->IsBusy();
    const bool locked = frame != nullptr && frame->IsLocked();
    CMenu* popup = menu.GetSubMenu(locked ? 0 : 1);
    if (popup == nullptr)
        return nullptr;

    // Records the state as well as applying it, because OnUpdateCommandRange sets the item again
    // from the map.
    const auto set = [&](UINT id, bool enabled) {
        m_menuStates[id] = enabled;
        popup->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    // A row without a flag value counts as differing, so its differences are still offered.
    const bool identical = row->FindValue(CVRowTavikTableInfo::eColFlag) != nullptr && row->GetFlag();
    set(kCmdShowDifferences, true);
    set(kCmdShowAll, true);
    if (!busy && !identical) {
        popup->SetDefaultItem(kCmdShowDifferences);
        CVTavikDiffOverviewView* overview = frame != nullptr ? frame->GetOverviewView() : nullptr;
        const bool canDeploy = overview != nullptr && overview->CanDeploy(m_bLeft);
        set(kCmdDeploy, canDeploy);
        set(kCmdDeployAll, canDeploy);
    } else {
        set(kCmdShowDifferences, false);
        set(kCmdDeploy, false);
        set(kCmdDeployAll, false);
        const bool entries = row->FindValue(CVRowTavikTableInfo::eColEntries) != nullptr && row->GetEntries() > 0;
        const bool tavik = row->FindValue(CVRowTavikTableInfo::eColType) != nullptr && row->GetType() == kTypeTavik;
        // Reached when the window is busy or the table is identical. An identical Tavik table with
        // 0 entries has nothing enabled; with 12 entries, or with another type, "Show all" is
        // enabled and becomes the default. While busy it stays grayed whatever the table holds.
        const bool showAll = !busy && (entries || !tavik);
        set(kCmdShowAll, showAll);
        if (showAll)
            popup->SetDefaultItem(kCmdShowAll);
    }
    // Deploying a single table is offered in the differences tabs only.
    popup->RemoveMenu(kCmdDeploy, MF_BYCOMMAND);
    // Keeps the map in step with the popup, so the removed command has no state left.
    m_menuStates.erase(kCmdDeploy);
    // The popup is a submenu of the caller's menu, which therefore has to live as long as the
    // popup is used.
    return popup;
}

void CVTavikDiffTablesView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd != &m_list)
        return;
    // A menu asked for by keyboard comes with the position (-1, -1). The cursor's position takes
    // its place, and no menu appears when the cursor is outside the list.
    if (point.x == -1 && point.y == -1) {
        GetCursorPos(&point);
        CRect rect;
        m_list.GetWindowRect(&rect);
        if (!rect.PtInRect(point))
            return;
    }
    CMenu menu;
    CMenu* popup = PrepareContextMenu(menu);
    if (popup == nullptr)
        return;
    // The choice is not returned here but arrives as a command at this view, in OnCommandRange.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The message map takes non-const members.
// NOLINTNEXTLINE(readability-make-member-function-const)
void CVTavikDiffTablesView::OnUpdateCommandRange(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    // The message map covers a whole range of ids; one without a recorded state is disabled.
    const auto state = m_menuStates.find(pCmdUI->m_nID);
    pCmdUI->Enable(state != m_menuStates.end() && state->second);
}

void CVTavikDiffTablesView::OnCommandRange(UINT nID)
{
    switch (nID) {
    case kCmdShowDifferences:
        // The index -1 stands for the selected row.
        ShowTable(true, -1);
        break;
    case kCmdShowAll:
        ShowTable(false, -1);
        break;
    case kCmdDeployAll: {
        CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(true);
        // Passes this view's side on, so the same command deploys in opposite directions from the
        // two lists.
        if (CVTavikDiffOverviewView* overview = frame != nullptr ? frame->GetOverviewView() : nullptr)
            overview->DeployAllDifferences(m_bLeft);
        break;
    }
    default:
        // The single-table deploy and the differences tabs' commands do nothing here.
        break;
    }
}

// ---- List notifications ----

bool CVTavikDiffTablesView::IsFromList(const NMHDR* pNMHDR) const
{
    // Before the list exists its handle is null, so a null sender is ruled out first; otherwise
    // the two nulls would compare as equal.
    return pNMHDR != nullptr && pNMHDR->hwndFrom != nullptr && pNMHDR->hwndFrom == m_list.GetSafeHwnd();
}

void CVTavikDiffTablesView::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (item == nullptr)
        return;
    // Double clicks during a running action are dropped, in line with the grayed commands of the
    // context menu.
    CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
    if (frame != nullptr && frame->IsBusy())
        return;
    // A double click on the empty area below the rows carries the item -1.
    if (item->iItem < 0)
        return;
    const auto* row =
        dynamic_cast<const CVRowTavikTableInfo*>(m_list.GetRowAt(static_cast<std::uint64_t>(item->iItem)));
    if (row == nullptr)
        return;
    const bool identical = row->FindValue(CVRowTavikTableInfo::eColFlag) != nullptr && row->GetFlag();
    // An identical table has no differences to list, so it opens with all entries; any other opens
    // with its differences.
    ShowTable(!identical, item->iItem);
}

// Null puts the state back to notLookedUp, so the next GetPartner searches through the frame
// again. The pointer is kept without ownership and must be reset before the partner goes. The
// partner is not told: pairing both ways takes a call on each view.
void CVTavikDiffTablesView::SetPartner(CVTavikDiffTablesView* partner)
{
    m_pPartner = partner;
    m_partnerState = partner != nullptr ? EPartner::found : EPartner::notLookedUp;
}

CVTavikDiffTablesView* CVTavikDiffTablesView::GetPartner()
{
    if (m_partnerState == EPartner::found)
        return m_pPartner;
    if (m_partnerState == EPartner::absent)
        return nullptr;
    CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
    if (frame == nullptr) {
        // A missing frame is remembered: later calls return null at once until SetPartner changes
        // the state.
        m_partnerState = EPartner::absent;
        return nullptr;
    }
    // A pane not made yet is looked up again at the next event.
    CVTavikDiffTablesPane* pane = frame->GetTablesPane(!m_bLeft);
    auto* inner = pane != nullptr ? pane->GetInnerFrame() : nullptr;
    CVTavikDiffTablesView* partner = inner != nullptr ? inner->GetViewTyped() : nullptr;
    // The view never takes itself as partner, as it would then mirror its events onto its own
    // list.
    if (partner != nullptr && partner != this) {
        m_pPartner = partner;
        m_partnerState = EPartner::found;
    }
    // Still null when the lookup failed; the state then stays notLookedUp.
    return m_pPartner;
}

void CVTavikDiffTablesView::OnClickList(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A click beside the rows has no item to mirror.
    if (item == nullptr || item->iItem < 0)
        return;
    if (CVTavikDiffTablesView* partner = GetPartner())
        MirrorClick(m_list, partner->GetList(), item->iItem);
}

void CVTavikDiffTablesView::OnListVScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffTablesView* partner = GetPartner())
        MirrorVerticalScroll(m_list, partner->GetList());
}

void CVTavikDiffTablesView::OnListHScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffTablesView* partner = GetPartner())
        MirrorHorizontalScroll(m_list, partner->GetList());
}

void CVTavikDiffTablesView::OnListBeforeSort(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    // First half of a pair with OnListAfterSort: the partner's sorting is suspended before this
    // list sorts, and the partner takes over the sorting afterwards.
    if (CVTavikDiffTablesView* partner = GetPartner())
        SuspendPartnerSorting(partner->GetList());
}

void CVTavikDiffTablesView::OnListAfterSort(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffTablesView* partner = GetPartner())
        TakeSorting(m_list, partner->GetList(), true);
}
