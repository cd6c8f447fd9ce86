/*
 * Edits one add-on template in a modal dialog, working on a private copy while the given template
 * stays as the yardstick for changes. The control handlers write their value into the copy and
 * then let UpdateOKButton decide whether there is something valid and new to accept. The list rows
 * hold the entries, and DoEntriesVerification rebuilds the copy's entries from them, so code that
 * adds, edits, removes or moves rows has to call it afterwards. Buttons, context menu and keys
 * lead to the same few Do... and Move... methods, which check the dialog mode themselves.
 */
#include "gui/addons/VAddOnsDlg.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/ADTexterDataAddOnEntryDefaultValue.h"
#include "gui/addons/ADTexterDataEntryDataType.h"
#include "gui/addons/ADTexterDataEntryEntryType.h"
#include "gui/addons/AddOnsDialogTexts.h"
#include "gui/addons/RowAddOnTemplateEntry.h"
#include "gui/addons/VAddOnsDlgField.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

using namespace NVQZAddons;

// The context menu's offset from the corner of a row's label or of the list.
constexpr int kMenuOffset = 4;
// The kind of a row colour that colours its text.
constexpr int kTextColor = 1;

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a pressed
// key shows as a negative value. The toggle state in the low bit is ignored.
bool KeyDown(int key)
{
    return ::GetKeyState(key) < 0;
}

} // namespace

// ID_REMOVE_ENTRIES appears twice: as the notification code given to the list for its delete key,
// and as the last command of the context menu. The command range needs the menu IDs from
// ID_ADD_ENTRY to ID_REMOVE_ENTRIES to stay in one unbroken block.
BEGIN_MESSAGE_MAP(CVAddOnsDlg, CResizableDialog)
ON_WM_CREATE()
ON_CONTROL(EN_CHANGE, CVAddOnsDlg::IDC_ED_NAME, &CVAddOnsDlg::OnEnChangeEdName)
ON_CONTROL(CBN_SELCHANGE, CVAddOnsDlg::IDC_CB_GROUPS, &CVAddOnsDlg::OnCbnSelchangeCbGroups)
ON_COMMAND(CVAddOnsDlg::IDC_CB_ALLOW_DDC, &CVAddOnsDlg::OnBnClickedCbAllowDDC)
ON_COMMAND(CVAddOnsDlg::IDC_CB_ALLOW_ARCHIVING, &CVAddOnsDlg::OnBnClickedCbAllowArchiving)
ON_CONTROL(EN_CHANGE, CVAddOnsDlg::IDC_RE_INFO, &CVAddOnsDlg::OnEnChangeReInfo)
ON_COMMAND(CVAddOnsDlg::IDC_PB_ADD_ENTRY, &CVAddOnsDlg::OnBnClickedPbAddEntry)
ON_COMMAND(CVAddOnsDlg::IDC_PB_MODIFY_ENTRY, &CVAddOnsDlg::OnBnClickedPbModifyEntry)
ON_COMMAND(CVAddOnsDlg::IDC_PB_MOVE_TO_TOP, &CVAddOnsDlg::OnBnClickedPbMoveEntriesToTop)
ON_COMMAND(CVAddOnsDlg::IDC_PB_MOVE_UP, &CVAddOnsDlg::OnBnClickedPbMoveEntriesUp)
ON_COMMAND(CVAddOnsDlg::IDC_PB_MOVE_DOWN, &CVAddOnsDlg::OnBnClickedPbMoveEntriesDown)
ON_COMMAND(CVAddOnsDlg::IDC_PB_MOVE_TO_BOTTOM, &CVAddOnsDlg::OnBnClickedPbMoveEntriesToBottom)
ON_COMMAND(CVAddOnsDlg::IDC_PB_REMOVE_ENTRY, &CVAddOnsDlg::OnBnClickedPbRemoveEntry)
ON_COMMAND(IDOK, &CVAddOnsDlg::OnBnClickedPbOK)
ON_NOTIFY(NM_DBLCLK, CVAddOnsDlg::IDC_LC_ENTRIES, &CVAddOnsDlg::OnNMDblclkLcEntries)
ON_NOTIFY(NM_RCLICK, CVAddOnsDlg::IDC_LC_ENTRIES, &CVAddOnsDlg::OnNMRclickLcEntries)
ON_NOTIFY(LVN_ITEMCHANGED, CVAddOnsDlg::IDC_LC_ENTRIES, &CVAddOnsDlg::OnLvnItemchangedLcEntries)
ON_NOTIFY(CVAddOnsDlg::ID_REMOVE_ENTRIES, CVAddOnsDlg::IDC_LC_ENTRIES, &CVAddOnsDlg::OnRemoveFromLcEntries)
ON_COMMAND_RANGE(CVAddOnsDlg::ID_ADD_ENTRY, CVAddOnsDlg::ID_REMOVE_ENTRIES, &CVAddOnsDlg::OnPopupLcEntries)
END_MESSAGE_MAP()

COLORREF CVAddOnsDlg::DuplicateColor(unsigned int group)
{
    // Each further group of equal names gets a darker red: group 0 gives 255, group 1 gives 239
    // and group 15 gives 15. From group 16 on the result is clamped to 0, since the unsigned
    // subtraction would otherwise wrap around.
    const unsigned int darkening = 16u * group;
    return RGB(static_cast<BYTE>(darkening >= 255u ? 0u : 255u - darkening), 0, 0);
}

// Only the other names and the edited template are copied. The group set and the given template
// are kept as pointers and must outlive the dialog. Without a template there is no working copy,
// the mode falls back to view, and OnCreate refuses the window.
CVAddOnsDlg::CVAddOnsDlg(const std::set<CVQZTemplateGroup>* groups, const CVQZTemplate* edited,
                         const std::set<std::wstring>* otherNames, CWnd* parent)
    : CResizableDialog(IDD, parent), m_pGroups(groups), m_ungrouped(CUUID(), "<ungrouped>", 0, CUUID()),
      m_pGivenTemplate(edited), m_pWorkingCopy(edited ? std::make_unique<CVQZTemplate>(*edited) : nullptr),
      m_eMode(edited ? GetAddOnDlgMode(edited->GetStage()) : eAddOnDlgModeView)
{
    if (otherNames)
        m_setOtherNames = *otherNames;
    m_strCaption = L"Add add-on";
    // The size is given in dialog units, and the converted rectangle is reduced to width and
    // height at the origin.
    const RECT size = ::DialogUnitsToPixels(0, 0, 397, 246);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CVAddOnsDlg::~CVAddOnsDlg() = default;

void CVAddOnsDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

int CVAddOnsDlg::OnCreate(LPCREATESTRUCT)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnCreate");
    // Returning -1 for WM_CREATE makes the window creation fail. The later handlers rely on this,
    // because they dereference the working copy without a check.
    return m_pWorkingCopy ? 0 : -1;
}

// ---- Initialisation ----

void CVAddOnsDlg::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    // Positions and sizes are passed in dialog units and converted here, so the layout follows the
    // dialog font.
    const auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y,
                             int cx, int cy) {
        wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id));
    };
    make(m_stName, L"Static", L"Name:", kChild | SS_LEFT, IDC_ST_NAME, 7, 9, 40, 8);
    make(m_edName, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME, 50, 7, 340, 12);
    make(m_stGroup, L"Static", L"Group:", kChild | SS_LEFT, IDC_ST_GROUP, 7, 25, 40, 8);
    // The height of 100 includes the dropped-down list. CBS_SORT makes AddString choose the
    // position, which FillGroups has to respect when it attaches its item data.
    make(m_cbGroups, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, IDC_CB_GROUPS, 50, 23, 340,
         100);
    make(m_chkAllowDDC, L"Button", L"Allow transfer via DDC", kTab, IDC_CB_ALLOW_DDC, 50, 40, 120, 10);
    make(m_chkAllowArchiving, L"Button", L"Allow transfer via archive export/import", kTab, IDC_CB_ALLOW_ARCHIVING, 175,
         40, 180, 10);
    make(m_stEntries, L"Static", L"Entries:", kChild | SS_LEFT, IDC_ST_ENTRIES, 7, 56, 40, 8);
    make(m_pbAdd, L"Button", L"&Add...", kTab, IDC_PB_ADD_ENTRY, 7, 68, 38, 14);
    make(m_lcEntries, L"SysListView32", L"", kTab | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
         IDC_LC_ENTRIES, 50, 56, 340, 110);
    // This button and the move and remove buttons start disabled because nothing is selected yet.
    // ReactOnSelectionChange enables them later.
    make(m_pbModify, L"Button", L"&Modify...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_MODIFY_ENTRY, 7,
         86, 38, 14);
    make(m_pbTop, L"Button", L"&Top", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_MOVE_TO_TOP, 7, 104, 18,
         14);
    make(m_pbUp, L"Button", L"&Up", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_MOVE_UP, 27, 104, 18, 14);
    make(m_pbBottom, L"Button", L"&Bot.", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_MOVE_TO_BOTTOM, 7,
         122, 18, 14);
    make(m_pbDown, L"Button", L"&Dn.", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_MOVE_DOWN, 27, 122, 18,
         14);
    make(m_pbRemove, L"Button", L"&Remove", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, IDC_PB_REMOVE_ENTRY, 7,
         140, 38, 14);
    make(m_stInfo, L"Static", L"Info:", kChild | SS_LEFT, IDC_ST_INFO, 7, 172, 40, 8);
    make(m_reInfo, L"RichEdit20W", L"", kTab | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, IDC_RE_INFO, 50,
         172, 340, 36);
    // The error line is created without WS_VISIBLE, so it stays hidden until there is an error to
    // show.
    make(m_stError, L"Static", L"Error:", WS_CHILD | SS_LEFT, IDC_ST_ERROR, 7, 212, 383, 8);
    make(m_pbOK, L"Button", L"&OK", kTab, IDOK, 286, 225, 50, 14);
    make(m_pbCancel, L"Button", L"&Cancel", kTab, IDCANCEL, 340, 225, 50, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

void CVAddOnsDlg::SetUpEntryList()
{
    m_lcEntries.SetExtendedStyle(m_lcEntries.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcEntries.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // The row order is data here: DoEntriesVerification writes the entries to the working copy in
    // that order. Sorting by a header click would therefore change the template.
    m_lcEntries.SetSortOnHeaderClick(false);
    // Outside edit mode the delete key raises no removal, and DoRemoveEntries checks the mode once
    // more.
    if (m_eMode == eAddOnDlgModeEdit)
        m_lcEntries.SetNotifyDeleteKey(ID_REMOVE_ENTRIES);

    const ADTexter<unsigned char, ADTexterDataEntryDataType> dataType;
    const ADTexter<CTextWithUShort, ADTexterDataAddOnEntryDefaultValue> defaultValue;
    const ADTexter<unsigned char, ADTexterDataEntryEntryType> entryType;
    const auto column = [](std::int32_t id, const wchar_t* title, std::uint32_t width,
                           const KezAD::ADTexterBase& texter) {
        return SVListCtrlColumn::Plain(id, title, width, SVListCtrlColumn::kAlignLeft, true, texter,
                                       KezAD::GetPlainLesser());
    };
    using Row = CRowAddOnTemplateEntry;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(Row::eColName, column(Row::eColName, L"Name", 105, plain));
    columns.emplace_back(Row::eColDataType, column(Row::eColDataType, L"Data type", 63, dataType));
    columns.emplace_back(Row::eColDefault, column(Row::eColDefault, L"Default", 90, defaultValue));
    columns.emplace_back(Row::eColMandatory, column(Row::eColMandatory, L"Mandatory?", 69, plain));
    columns.emplace_back(Row::eColTooltip, column(Row::eColTooltip, L"Tooltip", 107, plain));
    columns.emplace_back(Row::eColRestricted, column(Row::eColRestricted, L"Restricted?", 66, plain));
    columns.emplace_back(Row::eColEntryType, column(Row::eColEntryType, L"Type", 47, entryType));
    // All seven columns are defined, but the entry type is left out of the displayed set below.
    m_lcEntries.SetColumns(columns);
    m_lcEntries.DisplayColumns(
        {Row::eColName, Row::eColDataType, Row::eColDefault, Row::eColMandatory, Row::eColTooltip, Row::eColRestricted},
        false);
}

// The item data point straight at the elements of the caller's set and at m_ungrouped. An element
// must not be erased from the set while the combo box still refers to it.
void CVAddOnsDlg::FillGroups()
{
    if (m_pGroups) {
        for (const CVQZTemplateGroup& group : *m_pGroups) {
            // The sorted box returns the position it chose, and this index is only good until the
            // next insertion, so the pointer is attached at once.
            const int index = m_cbGroups.AddString(FromUtf8(group.GetName()).c_str());
            if (index >= 0)
                m_cbGroups.SetItemDataPtr(index, const_cast<CVQZTemplateGroup*>(&group));
        }
    }
    // InsertString ignores the sort style, so the ungrouped item ends up first. OnInitDialog
    // counts on index 0 for its fallback.
    const int ungrouped = m_cbGroups.InsertString(0, FromUtf8(m_ungrouped.GetName()).c_str());
    if (ungrouped >= 0)
        m_cbGroups.SetItemDataPtr(ungrouped, &m_ungrouped);
    // Groups are matched by ID, not by name. If none matches, the box is left without a selection,
    // which OnInitDialog handles after the list has been filled.
    for (int i = m_cbGroups.GetCount() - 1; i >= 0; --i) {
        const auto* group = static_cast<const CVQZTemplateGroup*>(m_cbGroups.GetItemDataPtr(i));
        if (group && group->GetID() == m_pGivenTemplate->GetGroupID()) {
            m_cbGroups.SetCurSel(i);
            break;
        }
    }
}

void CVAddOnsDlg::ApplyMode()
{
    const auto hideListButtons = [this] {
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_pbAdd, &m_pbTop, &m_pbUp, &m_pbBottom, &m_pbDown, &m_pbRemove})
            wnd->ShowWindow(SW_HIDE);
    };
    // Limited mode keeps the modify button, so entries can still be opened, but their number and
    // order cannot be changed. View mode also locks the name and the transfer flags.
    if (m_eMode == eAddOnDlgModeLimited) {
        hideListButtons();
    } else if (m_eMode == eAddOnDlgModeView) {
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_edName, &m_chkAllowDDC, &m_chkAllowArchiving})
            wnd->EnableWindow(FALSE);
        m_pbModify.SetWindowTextW(L"View...");
        hideListButtons();
    }
    if (m_eMode != eAddOnDlgModeView) {
        m_edName.SetSel(0, -1);
        m_edName.SetFocus();
    }
}

void CVAddOnsDlg::FillEntryList()
{
    const CVQZTemplateData& data = m_pWorkingCopy->GetTemplateData();
    // GetSubEntry returns null past the last entry, which ends the loop, so an empty template adds
    // no rows.
    for (std::size_t i = 0; const CVQZTemplateEntry* entry = data.GetSubEntry(i); ++i) {
        // The list takes over the row only if AddRow succeeds. After a failure it still belongs to
        // this method and has to be deleted here.
        auto* row = new CRowAddOnTemplateEntry(*entry);
        if (!m_lcEntries.AddRow(row, true))
            delete row;
    }
}

BOOL CVAddOnsDlg::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnInitDialog");
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    // The controls must exist before anything below fills, hides or anchors them.
    CreateControls();

    const std::wstring name = FromUtf8(m_pWorkingCopy->GetName());
    m_edName.SetWindowText(name.c_str());
    // The window title is built in OnEnChangeEdName. Putting an empty text into an empty field
    // need not raise a change notification, so the handler is called directly in that case.
    if (name.empty())
        OnEnChangeEdName();
    const CVQZTemplateValues& values = m_pWorkingCopy->GetValues();
    m_chkAllowDDC.SetCheck(CheckState(values.GetTransferByDDC()));
    m_chkAllowArchiving.SetCheck(CheckState(values.GetTransferByArchive()));
    FillGroups();
    ApplyMode();

    // A rich edit control sends EN_CHANGE only if ENM_CHANGE is in its event mask. Without it
    // OnEnChangeReInfo would not run and typed info text would be lost.
    m_reInfo.SetEventMask(m_reInfo.GetEventMask() | ENM_CHANGE);
    m_reInfo.SetWindowText(FromUtf8(values.GetComment()).c_str());

    SetUpEntryList();
    m_stError.SetTextBlinkColors(kErrorColor, CErrorLine::kDefaultColor);
    // The blinking may start while the line is hidden, since ShowError only switches its text and
    // visibility.
    m_stError.StartTextBlink(kBlinkPeriod);

    // The list takes up extra height and width: what lies above or beside it is tied to the top,
    // what lies below it to the bottom. The controls must already be created, as they are looked
    // up by ID.
    for (int id : {IDC_ST_NAME, IDC_ST_GROUP, IDC_CB_ALLOW_DDC, IDC_CB_ALLOW_ARCHIVING, IDC_ST_ENTRIES,
                   IDC_PB_ADD_ENTRY, IDC_PB_MODIFY_ENTRY, IDC_PB_MOVE_TO_TOP, IDC_PB_MOVE_UP, IDC_PB_MOVE_TO_BOTTOM,
                   IDC_PB_MOVE_DOWN, IDC_PB_REMOVE_ENTRY})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_LEFT);
    for (int id : {IDC_ED_NAME, IDC_CB_GROUPS})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LC_ENTRIES, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_INFO, BOTTOM_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_RE_INFO, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_ERROR, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);

    FillEntryList();

    // The template names a group that the box does not offer. It is shown as ungrouped and the
    // copy gets a null group ID to match, so the copy can differ from the given template before
    // the user changes anything.
    if (m_cbGroups.GetCurSel() < 0) {
        m_cbGroups.SetCurSel(0);
        m_pWorkingCopy->GetValues().SetGroupID(CUUID());
    }
    // Earlier calls during the setup saw an empty list and left OK disabled, so the state is
    // worked out again now that the rows are in place.
    UpdateOKButton();
    // FALSE stops the default focus from being set, so the focus that ApplyMode put on the name
    // field stays there.
    return FALSE;
}

// ---- Name, group, flags, info ----

bool CVAddOnsDlg::IsModifyStage() const
{
    const EVStage stage = m_pGivenTemplate->GetStage();
    // The comparison depends on the order of the enumerators: a stage declared between these two
    // counts as modifiable as well. A new stage must be placed with that in mind.
    return stage >= eStageRetired && stage <= eStageFromArchive;
}

bool CVAddOnsDlg::IsNameTaken() const
{
    // The comparison is exact and case-sensitive. The caller must leave this template's own name
    // out of the set, or an unchanged name would count as taken.
    return m_setOtherNames.contains(FromUtf8(m_pWorkingCopy->GetName()));
}

void CVAddOnsDlg::ShowError()
{
    const wchar_t* text = nullptr;
    // Duplicate entries win over a duplicate add-on name, as there is room for one message only.
    // The name handler reverses this order while the user types.
    if (m_bDuplicateEntries)
        text = L"ERROR: At least two entries have the same name!";
    else if (IsNameTaken())
        text = L"ERROR: Duplicate add-on name!";
    if (text) {
        m_stError.SetWindowText(text);
        m_stError.ShowWindow(SW_SHOW);
    } else {
        m_stError.ShowWindow(SW_HIDE);
    }
}

void CVAddOnsDlg::OnEnChangeEdName()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnEnChangeEdName");
    std::wstring text;
    m_edName.GetWindowText(text);
    m_pWorkingCopy->GetValues().SetName(kez::utils::WideToUtf8(text));
    if (text.empty())
        m_pbOK.EnableWindow(FALSE);
    else
        UpdateOKButton();

    // A null ID marks a template that does not exist yet. With the name Foo, the title becomes
    // Create add-on 'Foo' for it, and otherwise starts with Modify or View, depending on the
    // stage.
    std::wstring title = m_pGivenTemplate->GetID().IsNull() ? L"Create " : IsModifyStage() ? L"Modify " : L"View ";
    title += L"add-on";
    if (!text.empty())
        title += L" '" + text + L"'";
    SetWindowText(title.c_str());

    // A taken template name is told first while the name is typed.
    if (IsNameTaken()) {
        m_stError.SetWindowText(L"ERROR: Duplicate add-on name!");
        m_stError.ShowWindow(SW_SHOW);
    } else {
        ShowError();
    }
}

void CVAddOnsDlg::OnCbnSelchangeCbGroups()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnCbnSelchangeCbGroups");
    const int index = m_cbGroups.GetCurSel();
    // The item data are the pointers stored by FillGroups. Only the ID is taken over into the
    // working copy.
    const auto* group = index >= 0 ? static_cast<const CVQZTemplateGroup*>(m_cbGroups.GetItemDataPtr(index)) : nullptr;
    if (!group)
        return;
    m_pWorkingCopy->GetValues().SetGroupID(group->GetID());
    UpdateOKButton();
}

void CVAddOnsDlg::OnBnClickedCbAllowDDC()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnBnClickedCbAllowDDC");
    m_pWorkingCopy->GetValues().SetTransferByDDC(m_chkAllowDDC.GetCheck() == BST_CHECKED);
    UpdateOKButton();
}

void CVAddOnsDlg::OnBnClickedCbAllowArchiving()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnBnClickedCbAllowArchiving");
    m_pWorkingCopy->GetValues().SetTransferByArchive(m_chkAllowArchiving.GetCheck() == BST_CHECKED);
    UpdateOKButton();
}

void CVAddOnsDlg::OnEnChangeReInfo()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnEnChangeReInfo");
    std::wstring text;
    m_reInfo.GetWindowText(text);
    m_pWorkingCopy->GetValues().SetComment(kez::utils::WideToUtf8(text));
    UpdateOKButton();
}

void CVAddOnsDlg::UpdateOKButton()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::UpdateOKButton");
    // OK needs a free, non-empty name, unique entry names, at least one row and a real difference
    // from the given template. Undoing a change by hand therefore disables it again. Callers must
    // store their change in the working copy first, since the comparison reads it from there.
    const bool enable = !IsNameTaken() && !m_pWorkingCopy->GetName().empty() && !m_bDuplicateEntries &&
                        m_lcEntries.GetRowCount() > 0 && !(*m_pWorkingCopy == *m_pGivenTemplate);
    m_pbOK.EnableWindow(enable ? TRUE : FALSE);
}

void CVAddOnsDlg::OnBnClickedPbOK()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::OnBnClickedPbOK");
    // Enter sends IDOK also while OK is disabled.
    if (!m_pbOK.IsWindowEnabled())
        return;
    // The result stays in the working copy. Nothing is written back to the given template here.
    EndDialog(IDOK);
}

// ---- Entries ----

CRowAddOnTemplateEntry* CVAddOnsDlg::GetpRowAddOnTemplateEntry(int index) const
{
    // A negative index stands for the first selected row. If nothing is selected, the index stays
    // negative and the result is null.
    if (index < 0)
        index = m_lcEntries.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0 || static_cast<std::size_t>(index) >= m_lcEntries.GetRowCount())
        return nullptr;
    auto* row = dynamic_cast<CRowAddOnTemplateEntry*>(m_lcEntries.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!row)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return row;
}

std::set<std::wstring> CVAddOnsDlg::GetAllEntriesInfo(int skip) const
{
    std::set<std::wstring> names;
    for (std::size_t i = 0; i < m_lcEntries.GetRowCount(); ++i) {
        // The skipped row is the one being edited, so that its own name does not count as taken. A
        // skip of -1 matches no row and collects all names.
        if (static_cast<int>(i) == skip)
            continue;
        if (const auto* row = dynamic_cast<const CRowAddOnTemplateEntry*>(m_lcEntries.GetRowAt(i)))
            names.insert(row->GetName());
    }
    return names;
}

INT_PTR CVAddOnsDlg::RunEntryDialog(CVAddOnsDlgField& dialog)
{
    // A set m_runEntryDialog replaces the modal loop. It has to return IDOK for an accepted entry,
    // since the callers test for that value.
    return m_runEntryDialog ? m_runEntryDialog(dialog) : dialog.DoModal();
}

void CVAddOnsDlg::DoEntriesVerification()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::DoEntriesVerification");
    m_bDuplicateEntries = false;
    CVQZTemplateData& data = m_pWorkingCopy->GetTemplateData();
    // The copy is emptied and refilled in row order, which is how a move or removal in the list
    // reaches the template. A row whose entry has no ID yet takes over the ID found on the copy's
    // newest entry, so the next rebuild hands in the same ID again.
    data.RemoveAllSubEntries();
    std::map<std::wstring, std::vector<CRowAddOnTemplateEntry*>> byName;
    unsigned int duplicateGroups = 0;
    for (std::size_t i = 0; i < m_lcEntries.GetRowCount(); ++i) {
        auto* row = dynamic_cast<CRowAddOnTemplateEntry*>(m_lcEntries.GetRowAt(i));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        // Colours from the previous run have to go first, or a row would stay red after its name
        // has become unique.
        row->RemoveColor(CRowAddOnTemplateEntry::eColName, kTextColor);
        // A second entry of a name is refused by the working copy; OK stays disabled meanwhile.
        if (data.AddSubEntry(row->GetEntry()) && row->GetEntry().GetID().IsNull())
            row->GetEntry().SetID(data.GetSubEntry(data.SizeOfSubEntries() - 1)->GetID());
        std::vector<CRowAddOnTemplateEntry*>& named = byName[row->GetName()];
        named.push_back(row);
        if (named.size() >= 2) {
            // The group colour is chosen when the second row of a name turns up. For the names A,
            // B, A, B, A, the third row opens group 0 and colours rows one and three with red 255.
            // The fourth opens group 1 with red 239 for rows two and four, and the fifth copies
            // the colour of the first.
            if (named.size() == 2) {
                named.front()->SetColor(CVListCtrlColor(DuplicateColor(duplicateGroups++), true),
                                        CRowAddOnTemplateEntry::eColName, kTextColor);
                // The first row of the group was already passed and drawn without a colour, so it
                // needs a redraw of its own.
                m_lcEntries.RedrawRow(named.front(), false);
            }
            CVListCtrlColor color;
            // The colour is read back from the first row, because duplicateGroups has already
            // moved on to the next group.
            if (named.front()->GetColor(color, CRowAddOnTemplateEntry::eColName, kTextColor, true))
                row->SetColor(color, CRowAddOnTemplateEntry::eColName, kTextColor);
            m_bDuplicateEntries = true;
        }
        m_lcEntries.RedrawRow(row, false);
    }
    // Both calls read m_bDuplicateEntries, so they have to wait until the loop has seen all rows.
    ShowError();
    UpdateOKButton();
}

void CVAddOnsDlg::DoAddEntry()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::DoAddEntry");
    if (m_eMode != eAddOnDlgModeEdit)
        return;
    // No row is skipped, because a new entry must differ from all existing ones.
    const std::set<std::wstring> names = GetAllEntriesInfo(-1);
    const CVQZTemplateEntry entry(CVQZTemplateDataT<CVQZTemplateEntryBase>{});
    CVAddOnsDlgField dialog(eAddOnDlgModeEdit, FromUtf8(m_pWorkingCopy->GetName()), entry, &names, this);
    if (RunEntryDialog(dialog) != IDOK || !dialog.GetEditedEntry())
        return;
    const CRowAddOnTemplateEntry row(*dialog.GetEditedEntry());
    if (!m_lcEntries.AddRowCopy(row, true))
        return;
    // The new row is last in the list. The old selection is cleared first so that it ends up as
    // the only selected row.
    m_lcEntries.DeselectAllRows();
    m_lcEntries.SelectRowAt(m_lcEntries.GetRowCount() - 1, true, true);
    DoEntriesVerification();
    ReactOnSelectionChange();
}

// This runs in all modes. The mode is handed to the field dialog, and that decides what can be
// changed there.
void CVAddOnsDlg::DoModifyEntry(int index)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::DoModifyEntry");
    if (index < 0 || static_cast<std::size_t>(index) >= m_lcEntries.GetRowCount()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CRowAddOnTemplateEntry* row = GetpRowAddOnTemplateEntry(index);
    if (!row)
        return;
    const std::set<std::wstring> names = GetAllEntriesInfo(index);
    // The dialog works on its own copy, so cancelling leaves the row as it was. After IDOK the row
    // object is assigned in place and keeps its position, so the selection buttons need no update.
    const CVQZTemplateEntry entry = row->GetEntry();
    CVAddOnsDlgField dialog(m_eMode, FromUtf8(m_pWorkingCopy->GetName()), entry, &names, this);
    if (RunEntryDialog(dialog) != IDOK || !dialog.GetEditedEntry())
        return;
    *row = CRowAddOnTemplateEntry(*dialog.GetEditedEntry());
    m_lcEntries.RedrawRow(row, false);
    DoEntriesVerification();
}

void CVAddOnsDlg::DoRemoveEntries()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlg::DoRemoveEntries");
    if (m_eMode != eAddOnDlgModeEdit || m_lcEntries.GetSelectedCount() == 0)
        return;
    if (AfxMessageBox(L"Do you really want to delete the selected entry(s)?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Drawing stays off until the end of the method. A return added in between would leave the
    // list frozen.
    m_lcEntries.SetRedraw(FALSE);
    std::int64_t highest = -1;
    std::int64_t removed = 0;
    // Going from the bottom up keeps the indices of the rows still to be checked valid after each
    // deletion.
    for (std::int64_t i = static_cast<std::int64_t>(m_lcEntries.GetRowCount()) - 1; i >= 0; --i) {
        if ((m_lcEntries.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        if (!m_lcEntries.DeleteRowAt(static_cast<std::uint64_t>(i), true))
            continue;
        highest = std::max(highest, i);
        ++removed;
    }
    const auto count = static_cast<std::int64_t>(m_lcEntries.GetRowCount());
    if (count > 0 && removed > 0) {
        // This is the new index of the row that followed the lowest deleted one. With six rows and
        // 1, 3 and 4 deleted, highest is 4 and removed is 3, so next is 2, where the old row 5 now
        // stands. If only row 5 is deleted, next is 5 with five rows left, and the selection goes
        // to the first row.
        std::int64_t next = highest - removed + 1;
        if (next >= count)
            next = 0;
        m_lcEntries.SelectRowAt(static_cast<std::uint64_t>(next), true, true);
    }
    DoEntriesVerification();
    ReactOnSelectionChange();
    m_lcEntries.SetRedraw(TRUE);
    m_lcEntries.Invalidate();
    m_lcEntries.UpdateWindow();
}

// The list moves its selected rows by itself. The rebuild afterwards carries the new order into
// the working copy, and the buttons are refreshed because a row that has reached the top can no
// longer go up.
void CVAddOnsDlg::MoveEntries(bool (CVListCtrl::*move)())
{
    if (m_eMode != eAddOnDlgModeEdit)
        return;
    (m_lcEntries.*move)();
    DoEntriesVerification();
    ReactOnSelectionChange();
}

void CVAddOnsDlg::ReactOnSelectionChange()
{
    const UINT selected = m_lcEntries.GetSelectedCount();
    const bool draft = m_eMode == eAddOnDlgModeEdit;
    // Modify works on exactly one row and is allowed in all modes, while the other buttons also
    // need edit mode.
    m_pbModify.EnableWindow(selected == 1 ? TRUE : FALSE);
    m_pbRemove.EnableWindow(draft && selected > 0 ? TRUE : FALSE);
    const bool up = draft && m_lcEntries.CanMoveSelectionUp(true);
    const bool down = draft && m_lcEntries.CanMoveSelectionDown(true);
    m_pbTop.EnableWindow(up ? TRUE : FALSE);
    m_pbUp.EnableWindow(up ? TRUE : FALSE);
    m_pbBottom.EnableWindow(down ? TRUE : FALSE);
    m_pbDown.EnableWindow(down ? TRUE : FALSE);
}

void CVAddOnsDlg::OnBnClickedPbAddEntry()
{
    DoAddEntry();
}

void CVAddOnsDlg::OnBnClickedPbModifyEntry()
{
    const int index = m_lcEntries.GetNextItem(-1, LVNI_SELECTED);
    if (index >= 0)
        DoModifyEntry(index);
}

void CVAddOnsDlg::OnBnClickedPbMoveEntriesToTop()
{
    MoveEntries(&CVListCtrl::MoveSelectedToTop);
}

void CVAddOnsDlg::OnBnClickedPbMoveEntriesUp()
{
    MoveEntries(&CVListCtrl::MoveSelectedUp);
}

void CVAddOnsDlg::OnBnClickedPbMoveEntriesDown()
{
    MoveEntries(&CVListCtrl::MoveSelectedDown);
}

void CVAddOnsDlg::OnBnClickedPbMoveEntriesToBottom()
{
    MoveEntries(&CVListCtrl::MoveSelectedToBottom);
}

void CVAddOnsDlg::OnBnClickedPbRemoveEntry()
{
    DoRemoveEntries();
}

void CVAddOnsDlg::OnNMDblclkLcEntries(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click on the empty part of the list arrives with the item index -1 and is ignored.
    if (click && click->iItem >= 0)
        DoModifyEntry(click->iItem);
}

void CVAddOnsDlg::OnNMRclickLcEntries(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // GetCursorPos gives screen coordinates, so no conversion is needed.
    DisplayContextMenu(CPoint(cursor.x, cursor.y), true);
}

void CVAddOnsDlg::OnLvnItemchangedLcEntries(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Other item changes are skipped, since only the state part carries the selection.
    if (change && (change->uChanged & LVIF_STATE) != 0)
        ReactOnSelectionChange();
}

void CVAddOnsDlg::OnRemoveFromLcEntries(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DoRemoveEntries();
}

// ---- Context menu and keys ----

void CVAddOnsDlg::PrepareContextMenu(CMenu& popup) const
{
    const bool draft = m_eMode == eAddOnDlgModeEdit;
    const bool one = m_lcEntries.GetSelectedCount() == 1;
    const bool any = m_lcEntries.GetSelectedCount() > 0;
    std::wstring name;
    if (one) {
        if (const CRowAddOnTemplateEntry* row = GetpRowAddOnTemplateEntry(-1))
            name = row->GetName();
    }
    const auto enabledIf = [](bool enabled) { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); };
    // The move commands follow the state of their buttons, so ReactOnSelectionChange remains the
    // one place that decides whether a move is possible.
    const auto visibleAndEnabled = [draft](const CButton& button) {
        return draft && button.IsWindowVisible() && button.IsWindowEnabled();
    };
    const std::wstring verb = IsModifyStage() ? L"&Modify" : L"&View";
    const std::wstring quoted = L"'" + name + L"'";
    // The part after the tab only displays a shortcut. Ctrl+1 to Ctrl+4 are handled in
    // PreTranslateMessage and Del through the list's notification, so a changed key must be
    // changed in both places.
    popup.AppendMenu(enabledIf(draft), ID_ADD_ENTRY, L"&Add entry...\tAlt+A");
    popup.AppendMenu(enabledIf(one), ID_MODIFY_ENTRY,
                     (verb + (one ? L" entry " + quoted + L"...\tAlt+M" : L" entry...\tAlt+M")).c_str());
    // The joined text is a temporary, but it lives until the end of the full expression and so
    // outlasts the call that reads it.
    popup.AppendMenu(enabledIf(visibleAndEnabled(m_pbTop)), ID_MOVE_TO_TOP,
                     one ? (L"Move entry " + quoted + L" to &top\tCtrl+1").c_str() : L"Move entries to &top\tCtrl+1");
    popup.AppendMenu(enabledIf(visibleAndEnabled(m_pbUp)), ID_MOVE_UP,
                     one ? (L"Move entry " + quoted + L" &up\tCtrl+2").c_str() : L"Move entries &up\tCtrl+2");
    popup.AppendMenu(enabledIf(visibleAndEnabled(m_pbDown)), ID_MOVE_DOWN,
                     one ? (L"Move entry " + quoted + L" &down\tCtrl+3").c_str() : L"Move entries &down\tCtrl+3");
    popup.AppendMenu(enabledIf(visibleAndEnabled(m_pbBottom)), ID_MOVE_TO_BOTTOM,
                     one ? (L"Move entry " + quoted + L" to &bottom\tCtrl+4").c_str()
                         : L"Move entries to &bottom\tCtrl+4");
    popup.AppendMenu(enabledIf(draft && any), ID_REMOVE_ENTRIES,
                     one ? (L"Remove entry " + quoted + L"...\tDel").c_str() : L"Remove entries...\tDel");
    // The default item is the action that a double click on the row performs.
    if (one)
        popup.SetDefaultItem(ID_MODIFY_ENTRY);
}

void CVAddOnsDlg::DisplayContextMenu(CPoint point, bool screen)
{
    CMenu popup;
    if (!popup.CreatePopupMenu())
        return;
    PrepareContextMenu(popup);
    // Keyboard calls pass a point relative to the list, while TrackPopupMenu expects screen
    // coordinates.
    if (!screen)
        m_lcEntries.ClientToScreen(&point);
    // The dialog is the owner of the menu, so the chosen command comes back through the command
    // range to OnPopupLcEntries.
    popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CVAddOnsDlg::OnPopupLcEntries(UINT nID)
{
    switch (nID) {
    case ID_ADD_ENTRY:
        DoAddEntry();
        break;
    case ID_MODIFY_ENTRY:
        OnBnClickedPbModifyEntry();
        break;
    case ID_MOVE_TO_TOP:
        OnBnClickedPbMoveEntriesToTop();
        break;
    case ID_MOVE_UP:
        OnBnClickedPbMoveEntriesUp();
        break;
    case ID_MOVE_DOWN:
        OnBnClickedPbMoveEntriesDown();
        break;
    case ID_MOVE_TO_BOTTOM:
        OnBnClickedPbMoveEntriesToBottom();
        break;
    case ID_REMOVE_ENTRIES:
        DoRemoveEntries();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

BOOL CVAddOnsDlg::PreTranslateMessage(MSG* pMsg)
{
    // F10 and keys pressed together with Alt arrive as WM_SYSKEYDOWN, so both messages have to be
    // checked.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        const auto key = static_cast<UINT>(pMsg->wParam);
        const bool control = KeyDown(VK_CONTROL);
        const bool shift = KeyDown(VK_SHIFT);
        const bool alt = KeyDown(VK_MENU);
        if (CWnd::GetFocus() == &m_lcEntries && ((key == VK_F10 && shift) || (key == VK_APPS && !alt))) {
            CPoint point(kMenuOffset, kMenuOffset);
            const int first = m_lcEntries.GetNextItem(-1, LVNI_SELECTED);
            if (first >= 0) {
                // The row is scrolled into view before its rectangle is read, or the menu could
                // open outside the visible list.
                m_lcEntries.EnsureVisible(first, FALSE);
                RECT rect{};
                m_lcEntries.GetItemRect(first, &rect, LVIR_LABEL);
                // The menu opens just inside the right end of the label: a label with right edge
                // 105 and top 20 gives the point (101, 24).
                point = CPoint(rect.right - kMenuOffset, rect.top + kMenuOffset);
            } else if (CHeaderCtrl* header = m_lcEntries.GetHeaderCtrl()) {
                RECT rect{};
                header->GetWindowRect(&rect);
                // With no row selected the menu opens below the header: a header 18 pixels high
                // gives y = 22.
                point = CPoint(kMenuOffset, rect.bottom - rect.top + kMenuOffset);
            }
            DisplayContextMenu(point, false);
            return TRUE;
        }
        // These keys work wherever the focus is in the dialog. They are consumed in all modes,
        // though MoveEntries does nothing outside edit mode.
        if (control && !shift && !alt && key >= '1' && key <= '4') {
            // The order must match the shortcuts shown in the context menu: the key '3' gives
            // index 2 and so ID_MOVE_DOWN.
            static constexpr UINT kMoves[] = {ID_MOVE_TO_TOP, ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_TO_BOTTOM};
            OnPopupLcEntries(kMoves[key - '1']);
            return TRUE;
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}
