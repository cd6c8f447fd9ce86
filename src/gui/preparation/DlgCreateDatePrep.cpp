/*
 * Lets the user choose a date rule and applies it to each row as the row is registered.
 * CreateOptionControls and FillOptionControls build the controls, and UpdateDialogControls keeps
 * their enabling in step with the list selections. WriteChosenValue then copies the choice into
 * the shared settings, which must happen before rows are registered, because SetDateOfRow reads
 * the settings and not the controls. List indexes are stored as they are, so the order of the list
 * items is part of the contract with the settings.
 */
#include "gui/preparation/DlgCreateDatePrep.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/preparation/CreateDateRules.h"
#include "gui/preparation/VThreadDlgSetCreateDatePrepare.h"

#include <algorithm>
#include <new>

namespace {

// Built once, on the first call, and then shared by all instances of the dialog. Each entry is a
// control id followed by x, y, width and height. The controls for the date and its history rule
// are not part of it; CreateOptionControls places them.
const SPreparationLayout& CreateDateLayout()
{
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgCreateDatePrep::IDD;
        l.caption = L"Set file date/time";
        l.width = 251;
        l.height = 151;
        l.walk = {CDlgCreateDatePrep::IDC_CB_APPLY_TO_SUBFOLDERS, 6, 67, 174, 10};
        l.progressGroup = {CDlgCreateDatePrep::IDC_GB_PROGRESS, 6, 82, 240, 36};
        l.progressText = {CDlgCreateDatePrep::IDC_ST_PROGRESS, 16, 90, 107, 8};
        l.progressBar = {CDlgCreateDatePrep::IDC_PC_PROGRESS, 11, 101, 230, 12};
        l.autoContinue = {CDlgCreateDatePrep::IDC_CB_AUTO_CONTINUE, 6, 127, 60, 10};
        l.start = {CDlgCreateDatePrep::IDC_PB_SET, 142, 125, 48, 14};
        l.cancel = {CDlgCreateDatePrep::IDC_PB_CANCEL, 193, 125, 48, 14};
        return l;
    }();
    return layout;
}

// Every control of the template, for moving those below the history group.
constexpr int kAllControls[] = {
    CDlgCreateDatePrep::IDC_CB_DATE_KIND,
    CDlgCreateDatePrep::IDC_DP_DATE,
    CDlgCreateDatePrep::IDC_GB_HISTORY,
    CDlgCreateDatePrep::IDC_CB_HISTORY_SELECTION,
    CDlgCreateDatePrep::IDC_CB_ENTRY_KIND,
    CDlgCreateDatePrep::IDC_ED_PATTERN,
    CDlgCreateDatePrep::IDC_CB_APPLY_TO_SUBFOLDERS,
    CDlgCreateDatePrep::IDC_GB_PROGRESS,
    CDlgCreateDatePrep::IDC_ST_PROGRESS,
    CDlgCreateDatePrep::IDC_PC_PROGRESS,
    CDlgCreateDatePrep::IDC_CB_AUTO_CONTINUE,
    CDlgCreateDatePrep::IDC_PB_SET,
    CDlgCreateDatePrep::IDC_PB_CANCEL,
};

// Takes the position in dialog units, like the layout above, and converts it to pixels. False
// means that the window could not be created.
bool Make(CWnd& control, CWnd& dialog, LPCWSTR className, LPCWSTR text, DWORD style, int id, int x, int y, int cx,
          int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &dialog,
                          static_cast<UINT>(id)) != FALSE;
}

// Adds the items in the order given; an item's position is the number that WriteChosenValue
// stores.
void Fill(CComboBox& list, std::initializer_list<const wchar_t*> items)
{
    for (const wchar_t* item : items)
        list.AddString(item);
}

} // namespace

// The three lists share one handler because the enabling rules depend on their selections in
// combination.
BEGIN_MESSAGE_MAP(CDlgCreateDatePrep, CDlgPreparationBase)
ON_CONTROL(CBN_SELCHANGE, CDlgCreateDatePrep::IDC_CB_DATE_KIND, &CDlgCreateDatePrep::OnSelchangeList)
ON_CONTROL(CBN_SELCHANGE, CDlgCreateDatePrep::IDC_CB_HISTORY_SELECTION, &CDlgCreateDatePrep::OnSelchangeList)
ON_CONTROL(CBN_SELCHANGE, CDlgCreateDatePrep::IDC_CB_ENTRY_KIND, &CDlgCreateDatePrep::OnSelchangeList)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgCreateDatePrep::IDC_DP_DATE, &CDlgCreateDatePrep::OnDateTimeChange)
END_MESSAGE_MAP()

CDlgCreateDatePrep::CDlgCreateDatePrep(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                                       std::vector<CRowFiles*>* prepared, bool suppress)
    : CDlgPreparationBase(parent, finishedMessage, std::wstring(), prepared, suppress), m_pSettings(settings)
{
    // Called from this constructor's body, when the base and the control members exist, so that
    // virtual calls made during the creation reach the overrides of this class.
    CreateModeless();
}

CDlgCreateDatePrep::~CDlgCreateDatePrep() = default;

const SPreparationLayout& CDlgCreateDatePrep::GetLayout() const
{
    return CreateDateLayout();
}

UINT CDlgCreateDatePrep::GetThreadMessageId() const
{
    return CVThreadDlgSetCreateDatePrepare::m_iMsg;
}

std::wstring CDlgCreateDatePrep::GetOutOfMemoryText() const
{
    return L"Setting the date can not be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgCreateDatePrep::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Sorry,\nsetting the date cannot be done!\n\nReason:\nYou are not logged into the Kez QZ Server '" +
           serverName + L"'!";
}

std::wstring CDlgCreateDatePrep::GetNoSessionText() const
{
    return L"Sorry,\nsetting the date cannot be done right now!\n\nReason:\nNo worker session could be "
           L"acquired.\nPlease wait until another job is done and then try again.";
}

// Reads the kind from the settings, not from the list, so it shows what was last written there.
// Without settings the creation caption is used.
std::wstring CDlgCreateDatePrep::GetFirstPassCaption() const
{
    return m_pSettings && m_pSettings->dateKind == SCreateDateSettings::eDateKindModified
               ? L"Set modification date - Preparing items..."
               : L"Set creation date - Preparing items...";
}

CVThreadDlgPreparationBase* CDlgCreateDatePrep::CreatePreparationThread()
{
    // Gives null instead of throwing when memory runs out, so the caller has to test the result.
    return new (std::nothrow) CVThreadDlgSetCreateDatePrepare(this);
}

void CDlgCreateDatePrep::CreateOptionControls()
{
    // Without CBS_SORT the lists keep the order in which the items are added, and the stored
    // indexes rely on that order.
    const DWORD list = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    Make(m_cbDateKind, *this, L"ComboBox", L"", list, IDC_CB_DATE_KIND, 6, 4, 64, 30);
    // Index 0 must stay the creation date and index 1 the modification date, the values that
    // dateKind is compared with.
    Fill(m_cbDateKind, {L"Created:", L"Modified:"});
    // DTS_SHOWNONE lets the user clear the picker; the cleared state is what selects the history
    // rule.
    Make(m_dpDate, *this, L"SysDateTimePick32", L"", WS_TABSTOP | DTS_SHOWNONE | DTS_RIGHTALIGN, IDC_DP_DATE, 74, 4,
         167, 12);
    Make(m_grpHistory, *this, L"Button", L"Use file history date...", 0, IDC_GB_HISTORY, 6, 24, 240, 34);
    // The two history lists are wider than the template's, so that the window font's entries
    // fit beside their arrows; the pattern edit gives up the room.
    Make(m_cbHistorySelection, *this, L"ComboBox", L"", list, IDC_CB_HISTORY_SELECTION, 11, 39, 78, 30);
    // The order must match the history-selection values of SCreateDateSettings. An item inserted
    // in the middle would shift the meaning of those after it.
    Fill(m_cbHistorySelection,
         {L"Auto", L"Oldest", L"Newest", L"Before oldest", L"After oldest", L"Before newest", L"After newest"});
    Make(m_cbEntryKind, *this, L"ComboBox", L"", list, IDC_CB_ENTRY_KIND, 93, 39, 76, 30);
    // The order must match the entry-kind values in the same way.
    Fill(m_cbEntryKind, {L"Not specified", L"Create", L"Import", L"External copy", L"Data change"});
    Make(m_edPattern, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_PATTERN, 173, 39, 68, 14);
}

void CDlgCreateDatePrep::FillOptionControls()
{
    // No date kind is preselected, so the start button stays disabled until the user picks one.
    m_cbDateKind.SetCurSel(-1);
    m_cbHistorySelection.SetCurSel(0);
    m_cbEntryKind.SetCurSel(0);
    // The picker is limited to times that fit a signed 32-bit count of seconds, from the start of
    // 1970 to 19 January 2038 (UTC), shown in local time. If either end cannot be converted, no
    // range is set.
    const std::optional<SYSTEMTIME> earliest = KezUtilities::LocalSystemTime(0);
    const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(0x7FFFFFFF);
    if (earliest && latest)
        m_dpDate.SetRange(&*earliest, &*latest);
    // Starts without a value, which matches the history group being shown at first.
    m_dpDate.SetTime(nullptr);
    m_dpDate.SetFormat(kHistoryBasedFormat);
    // The group and the controls lying inside it.
    m_rcHistoryGroup = ClientRectOf(m_grpHistory);
    m_vecHistoryControls.clear();
    // Only controls lying wholly inside the group box are recorded. ShowHistoryGroup hides and
    // shows these with the box and leaves them out of the moving.
    for (CWnd* control : {static_cast<CWnd*>(&m_cbHistorySelection), static_cast<CWnd*>(&m_cbEntryKind),
                          static_cast<CWnd*>(&m_edPattern)}) {
        const RECT rect = ClientRectOf(*control);
        if (rect.left >= m_rcHistoryGroup.left && rect.right <= m_rcHistoryGroup.right &&
            rect.top >= m_rcHistoryGroup.top && rect.bottom <= m_rcHistoryGroup.bottom)
            m_vecHistoryControls.push_back(control);
    }
    m_bHistoryGroupShown = true;
}

BOOL CDlgCreateDatePrep::OnInitDialog()
{
    CDlgPreparationBase::OnInitDialog();
    // A selection of folders and projects only starts with the walk chosen; a hidden walk
    // option stays off.
    if (IsAllContainers() && !IsSuppressed()) {
        GetWalkCheck().SetCheck(BST_CHECKED);
        // Setting a check from code sends no click notification, so the handler is called directly
        // to apply what a click would.
        OnClickedCbApplyToSubfoldersAndObjects();
    }
    UpdateDialogControls();
    return TRUE;
}

// GetWindowRect gives screen coordinates; they are converted so that they can be compared with
// each other and passed to SetWindowPos of a child.
RECT CDlgCreateDatePrep::ClientRectOf(CWnd& control) const
{
    RECT rect{};
    control.GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

void CDlgCreateDatePrep::UpdateDialogControls()
{
    const bool kind = m_cbDateKind.GetCurSel() >= 0;
    const int selection = m_cbHistorySelection.GetCurSel();
    const int entry = m_cbEntryKind.GetCurSel();
    GetStartButton().EnableWindow(kind ? TRUE : FALSE);
    m_cbHistorySelection.EnableWindow(kind ? TRUE : FALSE);
    // Index 0 is "Auto", which picks an entry without regard to kind or pattern. A list without a
    // selection gives -1 and disables the entry-kind list too.
    m_cbEntryKind.EnableWindow(selection > 0 ? TRUE : FALSE);
    // The pattern can be edited only for entry kinds "Not specified", "Import" and "External
    // copy".
    const bool pattern =
        selection > 0 && (entry == SCreateDateSettings::eEntryAny || entry == SCreateDateSettings::eEntryImport ||
                          entry == SCreateDateSettings::eEntryExternalCopy);
    m_edPattern.EnableWindow(pattern ? TRUE : FALSE);
}

void CDlgCreateDatePrep::OnSelchangeList()
{
    UpdateDialogControls();
}

std::optional<std::int64_t> CDlgCreateDatePrep::GetPickedDate() const
{
    SYSTEMTIME picked{};
    if (m_dpDate.GetTime(&picked) != GDT_VALID)
        return std::nullopt;
    return KezUtilities::TimeOfLocalSystemTime(picked);
}

// Runs at each change of the picker, also from one date to another; ShowHistoryGroup then returns
// at once because the state is the same.
void CDlgCreateDatePrep::OnDateTimeChange(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    SYSTEMTIME picked{};
    if (m_dpDate.GetTime(&picked) != GDT_VALID) {
        m_dpDate.SetFormat(kHistoryBasedFormat);
        ShowHistoryGroup(true);
        return;
    }
    // With a value the "History based" text must give way to a real format, here the date and time
    // patterns of the user's locale.
    const CLocaleInfo* locale = CLocaleInfo::Instance();
    const std::wstring format = locale->GetShortDatePattern() + L" " + locale->GetTimePattern();
    m_dpDate.SetFormat(format.c_str());
    ShowHistoryGroup(false);
}

// In the layout's units the group spans 24 to 58. Hiding it moves what starts below 59 up by 34,
// so the walk option goes from 67 to 33. Showing it moves what starts below 25 down by 34, which
// brings the option back to 67. The date controls at 4 stay in both cases. The code does the same
// in pixels.
void CDlgCreateDatePrep::ShowHistoryGroup(bool show)
{
    // Without this test a repeated call would move the controls and resize the window a second
    // time.
    if (show == m_bHistoryGroupShown)
        return;
    const int height = m_rcHistoryGroup.bottom - m_rcHistoryGroup.top;
    // Shown again: what lies below the group's top goes down; hidden: what lies below its
    // bottom goes up.
    const int edge = show ? m_rcHistoryGroup.top : m_rcHistoryGroup.bottom;
    const int dy = show ? height : -height;
    for (const int id : kAllControls) {
        CWnd* control = GetDlgItem(id);
        // The group box is never moved, which keeps the rectangle taken at the start valid for
        // later calls.
        if (!control || control == &m_grpHistory)
            continue;
        if (std::find(m_vecHistoryControls.begin(), m_vecHistoryControls.end(), control) != m_vecHistoryControls.end())
            continue;
        const RECT rect = ClientRectOf(*control);
        if (rect.top > edge + 1)
            control->SetWindowPos(nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window{};
    GetWindowRect(&window);
    // Only the height changes; the window keeps its position and width.
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int state = show ? SW_SHOW : SW_HIDE;
    m_grpHistory.ShowWindow(state);
    for (CWnd* control : m_vecHistoryControls)
        control->ShowWindow(state);
    m_bHistoryGroupShown = show;
}

void CDlgCreateDatePrep::WriteChosenValue()
{
    if (!m_pSettings)
        return;
    std::wstring text;
    m_edPattern.GetWindowText(text);
    // A cleared picker is stored as 0, which makes StoreDateOfRow take the date from the history.
    m_pSettings->date = GetPickedDate().value_or(0);
    m_pSettings->dateKind = m_cbDateKind.GetCurSel();
    m_pSettings->historySelection = m_cbHistorySelection.GetCurSel();
    m_pSettings->entryKind = m_cbEntryKind.GetCurSel();
    m_pSettings->extraInfoPattern = kez::preparation::MakeExtraInfoPattern(text);
}

bool CDlgCreateDatePrep::SetDateOfRow(CRowFiles* row)
{
    // The settings are tested first, so that no row is registered without a rule to apply. When
    // the date fails afterwards, the result is false but the registration is not undone here.
    if (!m_pSettings || !AddRegisteredRow(row, false))
        return false;
    return kez::preparation::StoreDateOfRow(*row, *m_pSettings);
}

bool CDlgCreateDatePrep::RegisterSelectedRow(CRowFiles* row, bool)
{
    // Unlike for a walked row, a date that cannot be worked out is passed on to the caller as a
    // failure.
    return SetDateOfRow(row);
}

bool CDlgCreateDatePrep::RegisterWalkedRow(CRowFiles* row, bool)
{
    // A walked object stays in the list also when its date could not be worked out.
    SetDateOfRow(row);
    return true;
}

bool CDlgCreateDatePrep::IsWalkedItemSkipped(const VDBFD& item) const
{
    if (!m_pSettings)
        return false;
    // The kind chosen in the dialog decides which of the item's two dates is compared; the other
    // one has no influence.
    const std::int64_t current =
        m_pSettings->dateKind == SCreateDateSettings::eDateKindCreated ? item.dateCreated : item.dateModified;
    return current == m_pSettings->date;
}

bool CDlgCreateDatePrep::AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const
{
    // Adds no date; that column is filled by StoreDateOfRow when the row is registered.
    return row.AddAccessRights(item.accessRights);
}
