/*
 * Runs the dialog that lists the layouts and loads, copies, locks, removes or initializes the
 * selected ones through CVLayoutManager. OnInitDialog makes the controls and fills the list; from
 * then on a command reads the selection, calls the manager and brings the buttons back in line.
 * The rows are a snapshot of names and lock states, so a change in the manager shows only after
 * FillLcLayouts. The manager may be null, and then the list stays empty and no layout is changed.
 */
#include "gui/shell/layouts/DlgMaintainLayouts.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"
#include "gui/shell/layouts/LayoutDialogIcons.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/RowLayout.h"

#include <QPushButton>

#include <climits>

namespace {

using kez::shell::CVLayoutManager;

constexpr wchar_t kSystemClean[] = L"System-Clean";
constexpr wchar_t kSystemDefault[] = L"System-Default";
// LVS_OWNERDATA makes the list virtual: the control stores no items itself and has to be told
// their number whenever the rows change, as FillLcLayouts does.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
constexpr int kMinTrackWidth = 400;
constexpr int kMinTrackHeight = 300;

// COLORREF values: blue in the high byte.
constexpr unsigned long kCurrentSystemBackground = 0x00AFFF;
// As an example, 0x9999FF is blue 0x99, green 0x99 and red 0xFF, thus a light red; read as RGB it
// would be a light blue.
constexpr unsigned long kSystemBackground = 0x9999FF;
constexpr unsigned long kCurrentBackground = 0xBFFFFF;
constexpr unsigned long kLockedText = 0x08E4C9;
constexpr unsigned long kUnlockedText = 0xC16E1F;

// Compares through the manager's own rule, so that dialog and manager agree on when two names are
// the same.
bool IsSystemLayout(const std::wstring& name)
{
    return CVLayoutManager::IsSameLayoutName(name, kSystemClean) ||
           CVLayoutManager::IsSameLayoutName(name, kSystemDefault);
}

} // namespace

BEGIN_MESSAGE_MAP(CVDlgMaintainLayouts, CResizableDialog)
ON_NOTIFY(LVN_ITEMCHANGED, CVDlgMaintainLayouts::IDC_LC_LAYOUTS, &CVDlgMaintainLayouts::OnItemchangedLcLayouts)
ON_COMMAND(CVDlgMaintainLayouts::IDC_PB_LOAD, &CVDlgMaintainLayouts::OnBnClickedPbLoadSelectedLayout)
ON_COMMAND(CVDlgMaintainLayouts::IDC_PB_SAVE_AS, &CVDlgMaintainLayouts::OnBnClickedPbSaveSelectedLayoutAs)
ON_COMMAND(CVDlgMaintainLayouts::IDC_PB_TOGGLE_LOCK,
           &CVDlgMaintainLayouts::OnBnClickedPbToggleIsLockedForSelectedLayouts)
ON_COMMAND(CVDlgMaintainLayouts::IDC_PB_REMOVE, &CVDlgMaintainLayouts::OnBnClickedPbRemoveSelectedLayouts)
ON_COMMAND(CVDlgMaintainLayouts::IDC_PB_INITIALIZE, &CVDlgMaintainLayouts::OnBnClickedPbInitializeSelectedLayouts)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVDlgMaintainLayouts::CVDlgMaintainLayouts(CWnd* pParent) : CResizableDialog(IDD, pParent)
{
    m_strCaption = L"Maintenance of layouts";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 320, 200);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CVDlgMaintainLayouts::~CVDlgMaintainLayouts() = default;

void CVDlgMaintainLayouts::CreateControls()
{
    // Positions are dialog units in an area of 320 by 200. The list ends at 7 + 190 = 197, and the
    // buttons reach from 203 to 313, which leaves a margin of 7 on either side.
    m_lcLayouts.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(7, 7, 190, 186), this,
                       static_cast<UINT>(IDC_LC_LAYOUTS));
    struct SButton
    {
        CButton& button;
        int id;
        const wchar_t* text;
        int y;
    };
    // Close has the id IDCANCEL, so the usual cancel handling of a dialog serves it and the
    // message map needs no entry for it.
    const SButton buttons[] = {
        {m_pbLoad, IDC_PB_LOAD, L"Load selected layout", 7},
        {m_pbSaveAs, IDC_PB_SAVE_AS, L"Save selected layout as...", 25},
        {m_pbLock, IDC_PB_TOGGLE_LOCK, L"Lock selected layout", 43},
        {m_pbRemove, IDC_PB_REMOVE, L"Remove selected layouts...", 61},
        {m_pbInitialize, IDC_PB_INITIALIZE, L"Initialize selected layouts...", 79},
        {m_pbClose, IDCANCEL, L"Close", 179},
    };
    for (const SButton& button : buttons)
        kez::controls::CreateDialogButton(button.button, *this, button.id, button.text, 203, button.y, 110, 14);
    MakeCloseDefault();
}

// Commands call this when their work is done, because a clicked button can take over as the
// default one; Enter should then close the dialog and not repeat a removal. The default is set for
// the dialog and, if it exists, on the Qt button too.
void CVDlgMaintainLayouts::MakeCloseDefault()
{
    SetDefID(IDCANCEL);
    if (QPushButton* close = m_pbClose.Button())
        close->setDefault(true);
}

BOOL CVDlgMaintainLayouts::OnInitDialog()
{
    CWaitCursor wait;
    CResizableDialog::OnInitDialog();
    ApplyMainWindowIcons(this);
    // The controls are made in code and have to exist before the columns and anchors below refer
    // to them.
    CreateControls();

    m_lcLayouts.SetExtendedStyle(m_lcLayouts.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    // Built only to supply the default colours and shading flags that the column definitions below
    // pass on.
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    const struct
    {
        std::int32_t id;
        const wchar_t* name;
        std::uint32_t width;
    } columns[] = {{CRowLayout::eColName, L"Name", 220}, {CRowLayout::eColLocked, L"Locked?", 60}};
    for (const auto& column : columns)
        definitions.emplace_back(
            column.id,
            SVListCtrlColumn(column.id, column.name, column.width, SVListCtrlColumn::kAlignLeft, false,
                             SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A"),
                             SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser), common.m_bOwnTextColor,
                             common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                             common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true));
    m_lcLayouts.SetColumns(definitions);
    m_lcLayouts.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcLayouts.DisplayAllColumns();

    // The list grows with the dialog in both directions, the five command buttons keep to the top
    // right corner and Close to the bottom right one.
    AddAnchor(IDC_LC_LAYOUTS, TOP_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_PB_LOAD, IDC_PB_SAVE_AS, IDC_PB_TOGGLE_LOCK, IDC_PB_REMOVE, IDC_PB_INITIALIZE})
        AddAnchor(static_cast<UINT>(id), TOP_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    SetMinTrackSize(CSize(kMinTrackWidth, kMinTrackHeight));
    ApplyTrackSizes();

    FillLcLayouts();
    // FALSE says that the focus has been set already; FillLcLayouts gives it to the list.
    return FALSE;
}

void CVDlgMaintainLayouts::OnDestroy()
{
    // The rows are removed while the list's window still exists, hence before the base class call.
    m_lcLayouts.DeleteAllRows(false, false);
    CResizableDialog::OnDestroy();
}

// The questions and notices of this dialog go through here. The result is the id of the pressed
// button, which the callers compare with IDYES.
int CVDlgMaintainLayouts::Ask(const std::wstring& text, UINT type) const
{
    return AfxMessageBox(text.c_str(), type);
}

void CVDlgMaintainLayouts::FillLcLayouts()
{
    // The selection is saved as row keys before the rows go, since an index may stand for another
    // layout after the rebuild. SelectRowsByKey below puts it back.
    m_selectedKeys.clear();
    m_lcLayouts.GetSelectedRowKeys(&m_selectedKeys, false);
    m_lcLayouts.DeleteAllRows(false, true);

    if (CVLayoutManager* manager = kez::shell::GetLayoutManager()) {
        const std::wstring current = manager->GetCurrentLayoutName();
        CVLayoutManager::LayoutSet layouts;
        manager->GetLayouts(layouts, /*includeDefault=*/true, /*includeClean=*/true, /*includeCurrent=*/true);
        for (const auto& layout : layouts) {
            auto* row = new CRowLayout(layout.name, layout.locked);
            const bool isCurrent = CVLayoutManager::IsSameLayoutName(layout.name, current);
            // A system layout has a background in any case, with its own colour when it is
            // current. Another layout is coloured only when it is current and otherwise keeps the
            // list's normal background.
            if (IsSystemLayout(layout.name))
                row->SetColor(CVListCtrlColor(isCurrent ? kCurrentSystemBackground : kSystemBackground, true), 0,
                              CVListCtrlColorInfo::kBackgroundColor);
            else if (isCurrent)
                row->SetColor(CVListCtrlColor(kCurrentBackground, true), 0, CVListCtrlColorInfo::kBackgroundColor);
            row->SetColor(CVListCtrlColor(layout.locked ? kLockedText : kUnlockedText, true), CRowLayout::eColLocked,
                          CVListCtrlColorInfo::kTextColor);
            // The list takes the row over only when AddRow succeeds; a refused row still belongs
            // to this method and would leak without the delete.
            if (!m_lcLayouts.AddRow(row, false))
                delete row;
        }
    }
    const std::size_t rows = m_lcLayouts.GetRowCount();
    // Gives the virtual list its new length, capped because the control counts in int.
    // LVSICF_NOSCROLL keeps the scroll position, so a refill does not jump to another place.
    m_lcLayouts.SetItemCountEx(rows > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(rows),
                               LVSICF_NOSCROLL);
    // Comes after the rows and the item count, because an item beyond the count cannot be
    // selected.
    m_lcLayouts.SelectRowsByKey(m_selectedKeys, true, true);
    m_lcLayouts.SetRedraw(TRUE);
    m_lcLayouts.Invalidate();
    // Called directly, so that the buttons are right even if the rebuild sends no selection
    // notice. This also ends the disabled state that a command set before its work.
    AdaptPushButtons(false);
    if (QWidget* list = m_lcLayouts.GetWidget())
        list->setFocus(Qt::OtherFocusReason);
}

std::vector<int> CVDlgMaintainLayouts::GetSelectedIndices() const
{
    std::vector<int> indices;
    if (!m_lcLayouts.GetSafeHwnd())
        return indices;
    // Starting from -1 includes row 0, and each further search begins behind the last hit, so the
    // indices ascend. With rows 1 and 4 selected the calls return 1, 4 and -1.
    for (int index = m_lcLayouts.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcLayouts.GetNextItem(index, LVNI_SELECTED))
        indices.push_back(index);
    return indices;
}

// Reads the name and, when locked is not null, the lock state of a row. A bad index is reported
// and leaves name empty and *locked untouched, which is why callers preset their flag.
bool CVDlgMaintainLayouts::GetLayoutInfo(int index, std::wstring& name, bool* locked)
{
    name.clear();
    const auto* row =
        index >= 0 ? dynamic_cast<const CRowLayout*>(m_lcLayouts.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    name = row->GetName();
    if (locked)
        *locked = row->IsLocked();
    return true;
}

// Compares the lock states with that of the first readable row and notes on the way whether at
// least one layout may be removed or initialized. Unlocked, locked, unlocked gives false with
// firstLocked false; no selection gives true with both "none" flags still true.
bool CVDlgMaintainLayouts::AreAllSelectedLayoutsTheSameConcerningLocked(bool& firstLocked, bool& noneRemovable,
                                                                        bool& noneInitializable)
{
    firstLocked = false;
    noneRemovable = true;
    noneInitializable = true;
    bool same = true;
    bool first = true;
    for (int index : GetSelectedIndices()) {
        std::wstring name;
        bool locked = false;
        if (!GetLayoutInfo(index, name, &locked) || name.empty())
            continue;
        if (first) {
            firstLocked = locked;
            first = false;
        }
        if (noneRemovable && CVLayoutManager::CanLayoutBeRemoved(name))
            noneRemovable = false;
        if (noneInitializable && CVLayoutManager::CanLayoutBeInitialized(name))
            noneInitializable = false;
        if (locked != firstLocked) {
            same = false;
            // One difference settles the result, but a later row could still clear one of the two
            // flags, so the loop ends early only when both are cleared.
            if (!noneRemovable && !noneInitializable)
                break;
        }
    }
    return same;
}

// Sets button texts and states from the selection. With disableAll all six buttons are disabled,
// Close included, so that no second command starts from them during the first. Each such call
// needs a later AdaptPushButtons(false), directly or through FillLcLayouts, on every path, or the
// buttons stay dead.
void CVDlgMaintainLayouts::AdaptPushButtons(bool disableAll)
{
    if (disableAll) {
        for (CButton* button : {&m_pbLock, &m_pbRemove, &m_pbInitialize, &m_pbLoad, &m_pbSaveAs, &m_pbClose})
            button->EnableWindow(FALSE);
        return;
    }
    const std::vector<int> selected = GetSelectedIndices();
    bool lockEnabled = false;
    bool removeEnabled = false;
    bool initializeEnabled = false;
    if (selected.size() == 1) {
        std::wstring name;
        bool locked = false;
        // The result can be ignored here: a failure leaves name empty, and an empty name keeps
        // locking, removing and initializing disabled.
        GetLayoutInfo(selected.front(), name, &locked);
        m_pbLock.SetWindowTextW(locked ? L"Unlock selected layout" : L"Lock selected layout");
        m_pbRemove.SetWindowTextW(L"Remove selected layout...");
        m_pbInitialize.SetWindowTextW(L"Initialize selected layout...");
        // System-Clean gets none of the three commands, while System-Default may be locked and
        // initialized but not removed.
        const bool isClean = CVLayoutManager::IsSameLayoutName(name, kSystemClean);
        lockEnabled = !name.empty() && !isClean;
        initializeEnabled = !name.empty() && !isClean;
        removeEnabled = !name.empty() && !IsSystemLayout(name);
    } else {
        m_pbRemove.SetWindowTextW(L"Remove selected layouts...");
        m_pbInitialize.SetWindowTextW(L"Initialize selected layouts...");
        // Stays when the lock states differ, and also, on a disabled button, when nothing is
        // selected.
        const wchar_t* lockText = L"Toggle lock of selected layouts";
        if (!selected.empty()) {
            bool firstLocked = false;
            bool noneRemovable = true;
            bool noneInitializable = true;
            if (AreAllSelectedLayoutsTheSameConcerningLocked(firstLocked, noneRemovable, noneInitializable))
                lockText = firstLocked ? L"Unlock selected layouts" : L"Lock selected layouts";
            // Enabled for every multiple selection, even one with System-Clean in it; the command
            // itself skips a layout whose lock cannot be toggled and says so afterwards.
            lockEnabled = true;
            removeEnabled = !noneRemovable;
            initializeEnabled = !noneInitializable;
        }
        m_pbLock.SetWindowTextW(lockText);
    }
    m_pbLock.EnableWindow(lockEnabled ? TRUE : FALSE);
    m_pbRemove.EnableWindow(removeEnabled ? TRUE : FALSE);
    m_pbInitialize.EnableWindow(initializeEnabled ? TRUE : FALSE);
    m_pbLoad.EnableWindow(selected.size() == 1 ? TRUE : FALSE);
    m_pbSaveAs.EnableWindow(selected.size() == 1 ? TRUE : FALSE);
    m_pbClose.EnableWindow(TRUE);
}

void CVDlgMaintainLayouts::OnItemchangedLcLayouts(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if ((change->uChanged & LVIF_STATE) == 0 || change->iItem < 0)
        return;
    // Old and new state are joined so that selecting and deselecting both count, while a mere move
    // of the focus leaves the buttons alone.
    if (((change->uOldState | change->uNewState) & LVIS_SELECTED) != 0)
        AdaptPushButtons(false);
}

void CVDlgMaintainLayouts::OnBnClickedPbLoadSelectedLayout()
{
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.empty()) {
        Ask(L"No layout selected!", MB_OK);
        return;
    }
    std::wstring name;
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (GetLayoutInfo(selected.front(), name, nullptr) && !name.empty() && manager) {
        manager->LoadLayout(name);
        // The refill moves the highlight to the layout that is current now. The dialog is
        // activated afterwards in case the load gave the activation to another window.
        FillLcLayouts();
        if (QWidget* widget = GetWidget())
            widget->activateWindow();
    }
    MakeCloseDefault();
}

INT_PTR CVDlgMaintainLayouts::RunSaveLayoutAs(const std::wstring& name)
{
    CVDlgSaveLayoutAs dialog(name, this);
    return dialog.DoModal();
}

void CVDlgMaintainLayouts::OnBnClickedPbSaveSelectedLayoutAs()
{
    const std::vector<int> selected = GetSelectedIndices();
    if (selected.empty()) {
        Ask(L"No layout selected!", MB_OK);
        return;
    }
    std::wstring name;
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (GetLayoutInfo(selected.front(), name, nullptr) && !name.empty() && manager) {
        // Has to be asked before the save dialog runs, since saving may change which layout is
        // current.
        const bool wasCurrent = manager->IsCurrentLayout(name);
        AdaptPushButtons(true);
        // After OK the refill enables the buttons again as well; after a cancel the list is left
        // as it is and only the buttons are brought back.
        if (RunSaveLayoutAs(name) == IDOK) {
            FillLcLayouts();
            if (wasCurrent)
                manager->RefreshLayoutDisplay(manager->GetCurrentLayoutName());
        } else {
            AdaptPushButtons(false);
        }
    }
    MakeCloseDefault();
}

void CVDlgMaintainLayouts::OnBnClickedPbToggleIsLockedForSelectedLayouts()
{
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (!manager)
        return;
    AdaptPushButtons(true);
    bool refused = false;
    // Each layout is switched from its own state, so a locked and an unlocked one trade places. If
    // all states agree, this is just the Lock or Unlock that the button shows.
    for (int index : GetSelectedIndices()) {
        std::wstring name;
        bool locked = false;
        if (!GetLayoutInfo(index, name, &locked) || name.empty())
            continue;
        if (CVLayoutManager::CanToggleLayoutLock(name))
            manager->SetLayoutLocked(name, !locked);
        else
            refused = true;
    }
    // Refilled before the notice, so that the list behind the box already shows the new states.
    FillLcLayouts();
    if (refused)
        Ask(std::wstring(L"The layout '") + kSystemClean +
                L"' has not been unlocked.\n\nNote:\nThis layout is a system layout and must always stay locked.",
            MB_OK);
    MakeCloseDefault();
}

void CVDlgMaintainLayouts::OnBnClickedPbRemoveSelectedLayouts()
{
    const std::vector<int> selected = GetSelectedIndices();
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (selected.empty() || !manager)
        return;
    const wchar_t* question =
        selected.size() == 1
            ? L"If you remove the selected layout, it will under no cirumstances be available anymore.\nAre you sure "
              L"you really want to remove it?"
            : L"If you remove the selected layouts, they will under no cirumstances be available anymore.\nAre you "
              L"sure you really want to remove them?";
    // No is the default button because a removed layout cannot be brought back.
    if (Ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    AdaptPushButtons(true);
    // The names are collected first, while the indices still match the rows; the removal then
    // works by name alone.
    std::vector<std::wstring> names;
    for (int index : selected) {
        std::wstring name;
        if (GetLayoutInfo(index, name, nullptr) && !name.empty())
            names.push_back(name);
    }
    // The count and the first refused name are enough for the notice: one refused layout is named,
    // several are spoken of together.
    int refusals = 0;
    std::wstring firstRefused;
    for (const std::wstring& name : names) {
        if (CVLayoutManager::CanLayoutBeRemoved(name)) {
            manager->RemoveLayout(name);
        } else if (refusals++ == 0) {
            firstRefused = name;
        }
    }
    FillLcLayouts();
    if (refusals == 1)
        Ask(L"The layout '" + firstRefused +
                L"' has not been removed.\n\nNote:\nThis layout is a system layout and must always be available.",
            MB_OK);
    else if (refusals > 1)
        Ask(L"The system layouts have not been removed.\n\nNote:\nThose layouts must always be available.", MB_OK);
    if (QWidget* widget = GetWidget())
        widget->activateWindow();
    MakeCloseDefault();
}

void CVDlgMaintainLayouts::OnBnClickedPbInitializeSelectedLayouts()
{
    const std::vector<int> selected = GetSelectedIndices();
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (selected.empty() || !manager)
        return;
    const std::wstring question =
        selected.size() == 1
            ? std::wstring(L"If you initialize the selected layout, it will have the initial layout as '") +
                  kSystemClean + L"'.\nAre you sure you really want to initialize it?"
            : std::wstring(L"If you initialize the selected layouts, they will all have the initial layout as '") +
                  kSystemClean + L"'.\nAre you sure you really want to initialize them?";
    if (Ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    AdaptPushButtons(true);
    std::vector<std::wstring> names;
    int refusals = 0;
    std::wstring firstRefused;
    for (int index : selected) {
        std::wstring name;
        if (!GetLayoutInfo(index, name, nullptr) || name.empty())
            continue;
        if (CVLayoutManager::CanLayoutBeInitialized(name))
            names.push_back(name);
        else if (refusals++ == 0)
            firstRefused = name;
    }
    // All permitted names go to the manager in one call, which is left out when every selected
    // layout was refused.
    if (!names.empty())
        manager->InitializeLayouts(names);
    if (refusals == 1)
        Ask(L"The layout '" + firstRefused +
                L"' has not been initialized.\n\nNote:\nThis layout is a system layout and it has to always stay the "
                L"same.",
            MB_OK);
    else if (refusals > 1)
        Ask(L"The system layouts have not been initialized.\n\nNote:\nThose layouts must always stay the same.", MB_OK);
    // The list is not refilled here, so rows and selection stay and only the buttons need
    // enabling.
    AdaptPushButtons(false);
    MakeCloseDefault();
}
