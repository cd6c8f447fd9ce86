/*
 * Edits a private copy of a shutdown schedule and hands it back once OK passes the interval check.
 * The change handlers read their control into m_working, refresh the countdown through CheckTimer
 * where the schedule is concerned, and let MarkChange colour the label and set the state of OK.
 * Opening reuses some of these handlers, so its order matters: combos and picker ranges first,
 * stored values next, the read-only lock last. The trigger mode decides which other controls
 * apply, and its handler calls the unit handler in turn. A nonzero m_timerId means that the
 * countdown is running.
 */
#include "gui/users/DlgShutdownTask.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataTriggersIn.h"
#include "base/abstractdata/ADTriggersIn.h"
#include "base/abstractdata/DBTask.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/users/DBTaskScheduleControls.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <optional>

namespace {

using kez::users::CDBTaskScheduleControls;

// The pickers' limits: the times a signed 32-bit count of seconds since 1970 can hold.
constexpr std::int64_t kEarliestTime = 0;
// As a UTC time this is 19 January 2038, 03:14:07.
constexpr std::int64_t kLatestTime = 2147483647;

// Pairs the value stored in the settings with its label. The value travels as item data, so the
// handlers never depend on an entry's position in its combo.
struct SEntry
{
    std::uint32_t data;
    const wchar_t* text;
};

constexpr SEntry kTriggerModes[] = {
    {CDBTask::eTriggerModeOnce, L"Once"},
    {CDBTask::eTriggerModeRecurring, L"Recurring"},
    {CDBTask::eTriggerModeRecurringForever, L"Recurring forever"},
};

// Minutes and seconds are left out on purpose of the lookup: SelectWorkingUnitForOpening puts one
// of them in front when the stored task uses it. Otherwise hours stands first and is what the mode
// handler's fallback to index 0 selects.
constexpr SEntry kUnits[] = {
    {CDBTask::eIntervalUnitHours, L"hour(s)"},
    {CDBTask::eIntervalUnitDays, L"day(s)"},
    {CDBTask::eIntervalUnitWeeks, L"week(s)"},
    {CDBTask::eIntervalUnitMonthly, L"monthly"},
    {CDBTask::eIntervalUnitMonthlyUltimo, L"monthly ultimo"},
    {CDBTask::eIntervalUnitQuarterly, L"quarterly"},
    {CDBTask::eIntervalUnitQuarterlyUltimo, L"quarterly ultimo"},
    {CDBTask::eIntervalUnitHalfYearly, L"half-yearly"},
    {CDBTask::eIntervalUnitYearly, L"yearly"},
};

// The message combo sorts by text. These labels sort into the same order as their values, so
// rewording one can move it in the list without changing what gets stored.
constexpr SEntry kMessageModes[] = {
    {0, L"Do not notify at all"},
    {1, L"Just notify 5 minutes before shutdown"},
    {2, L"Notify 15 minutes before - every  5 minutes"},
    {3, L"Notify 30 minutes before - every 10 minutes (and 5 min. before)"},
    {4, L"Notify 60 minutes before - every 15 minutes (and 5 min. before)"},
};

bool IsRecurring(std::uint32_t mode)
{
    return mode == CDBTask::eTriggerModeRecurring || mode == CDBTask::eTriggerModeRecurringForever;
}

bool IsCountedUnit(std::uint32_t unit)
{
    // This is a range test on the enumerators: a unit numbered between seconds and weeks counts as
    // one that takes a number from the edit.
    return unit >= CDBTask::eIntervalUnitSeconds && unit <= CDBTask::eIntervalUnitWeeks;
}

bool IsCalendarUnit(std::uint32_t unit)
{
    // The same kind of range test for units that take no number. A unit outside both ranges leaves
    // the edit untouched in OnCbnSelchangeCbIntervalEachUnit.
    return unit >= CDBTask::eIntervalUnitMonthly && unit <= CDBTask::eIntervalUnitYearly;
}

// The edit's digits as a count. A text past the signed 32-bit range counts as its largest
// value, so the interval check (which compares counts as signed numbers) refuses it.
std::uint32_t ReadCount(const std::wstring& text)
{
    // wcstoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this call's result.
    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    // Two cases meet here. "3000000000" fits into 64 bits and is caught by the comparison, while a
    // number of thirty digits is caught by ERANGE. Both give 2147483647.
    if (errno == ERANGE || value > static_cast<unsigned long long>(INT32_MAX))
        return static_cast<std::uint32_t>(INT32_MAX);
    // The value is at most 2147483647 here, so the cast loses nothing. A text without leading
    // digits converts to 0.
    return static_cast<std::uint32_t>(value);
}

void AddEntries(CComboBox& combo, const SEntry* entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // A sorting combo may place the entry elsewhere than at i, so the data must go to the
        // index AddString returns. A negative index means the entry was not added.
        const int index = combo.AddString(entries[i].text);
        if (index >= 0)
            combo.SetItemData(index, entries[i].data);
    }
}

// Puts the unit at index 0, ahead of the entries from kUnits; SelectWorkingUnitForOpening relies
// on that when it deletes index 0 again. Any unit other than minutes is labelled as seconds, so
// pass one of these two.
void InsertUnit(CComboBox& combo, std::uint32_t unit)
{
    const int index = combo.InsertString(0, unit == CDBTask::eIntervalUnitMinutes ? L"minute(s)" : L"second(s)");
    if (index >= 0)
        combo.SetItemData(index, unit);
}

const ADTexterTriggersIn& CountdownTexter()
{
    // Built on the first call and then reused, so the tick that comes every second does not set up
    // the formatting again.
    static const ADTexterTriggersIn texter(ADTexterDataTriggersIn(
        ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true),
        /*showCountdown=*/true, /*showNextRunTime=*/true, /*nextRunTimeFirst=*/false, L" (", L")"));
    return texter;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgShutdownTask, CDialog)
ON_COMMAND(CDlgShutdownTask::IDC_CB_USE, &CDlgShutdownTask::OnBnClickedCbUse)
ON_CONTROL(CBN_SELCHANGE, CDlgShutdownTask::IDC_CB_TRIGGER_MODE, &CDlgShutdownTask::OnCbnSelchangeCbTriggerMode)
ON_CONTROL(CBN_SELCHANGE, CDlgShutdownTask::IDC_CB_INTERVAL_EACH_UNIT,
           &CDlgShutdownTask::OnCbnSelchangeCbIntervalEachUnit)
ON_CONTROL(CBN_SELCHANGE, CDlgShutdownTask::IDC_CB_MESSAGE_MODE, &CDlgShutdownTask::OnCbnSelchangeCbMessageMode)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgShutdownTask::IDC_DP_TIME_START, &CDlgShutdownTask::OnDatetimechangeDpTimeStart)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgShutdownTask::IDC_DP_TIME_END, &CDlgShutdownTask::OnDatetimechangeDpTimeEnd)
ON_CONTROL(EN_CHANGE, CDlgShutdownTask::IDC_ED_INTERVAL_EACH, &CDlgShutdownTask::OnEnChangeEdIntervalEach)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgShutdownTask::CDlgShutdownTask(unsigned short serverId, SShutdownTaskSettings* settings, bool readOnly,
                                   CWnd* parent)
    : CDialog(IDD, parent), m_serverId(serverId), m_readOnly(readOnly), m_settings(settings),
      m_working(settings ? *settings : SShutdownTaskSettings{})
{
    // With a null settings pointer m_working holds default values. The dialog can still be shown,
    // but OK stays disabled, because there is no record to compare with or write to.
    m_strCaption = L"Shutdown task";
    const RECT size = ::DialogUnitsToPixels(0, 0, 340, 163);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CDlgShutdownTask::~CDlgShutdownTask() = default;

// No control is bound here. Values reach the controls in OnInitDialog and come back through the
// change handlers.
void CDlgShutdownTask::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

void CDlgShutdownTask::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    // Positions and sizes are written in dialog units and converted to pixels, so the numbers
    // below are not pixels.
    const auto at = [](int x, int y, int cx, int cy) { return ::DialogUnitsToPixels(x, y, cx, cy); };
    m_gbSchedule.Create(L"Button", L"", WS_CHILD | WS_VISIBLE, at(7, 7, 326, 118), this, IDC_GB_SCHEDULE);
    // The check box has no text of its own. Its wording stands in m_stUse beside it, which
    // MarkChange can colour like the other labels.
    m_chkUse.Create(L"Button", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, at(14, 18, 10, 10), this, IDC_CB_USE);
    CreateDialogStatic(m_stUse, *this, IDC_ST_USE, L"Schedule shutdown (Specify when this task should be performed)",
                       SS_LEFT, 26, 19, 300, 8);
    CreateDialogStatic(m_stMode, *this, IDC_ST_MODE, L"Mode:", SS_LEFT, 14, 36, 52, 8);
    m_cbTriggerMode.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           at(70, 34, 100, 60), this, IDC_CB_TRIGGER_MODE);
    CreateDialogStatic(m_stStart, *this, IDC_ST_START, L"Start at:", SS_LEFT, 14, 54, 52, 8);
    m_dpStart.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, at(70, 52, 120, 14), this,
                     IDC_DP_TIME_START);
    CreateDialogStatic(m_stEnd, *this, IDC_ST_END, L"End after:", SS_LEFT, 14, 72, 52, 8);
    m_dpEnd.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, at(70, 70, 120, 14), this,
                   IDC_DP_TIME_END);
    CreateDialogStatic(m_stEach, *this, IDC_ST_EACH, L"Each:", SS_LEFT, 14, 90, 52, 8);
    m_edEach.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_RIGHT, at(70, 88, 40, 14), this,
                    IDC_ED_INTERVAL_EACH);
    m_cbUnit.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                    at(114, 88, 76, 80), this, IDC_CB_INTERVAL_EACH_UNIT);
    CreateDialogStatic(m_stMessageMode, *this, IDC_ST_MESSAGE_MODE, L"Notification:", SS_LEFT, 14, 108, 52, 8);
    // This is the one combo created with CBS_SORT, so its entry positions follow the text and not
    // the order of insertion.
    m_cbMessageMode.Create(L"ComboBox", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                           at(70, 106, 256, 80), this, IDC_CB_MESSAGE_MODE);
    CreateDialogStatic(m_stInfo, *this, IDC_ST_INFO, L"Info:", SS_LEFT, 7, 132, 24, 8);
    // The sample text is replaced while the dialog opens, when CheckTimer shows either the
    // countdown or that nothing is scheduled.
    CreateDialogStatic(m_stCountdown, *this, IDC_ST_COUNTDOWN, L"Triggers in: 5d, 7m and 13s", SS_LEFT, 34, 132, 299,
                       8);
    kez::controls::CreateDialogButton(m_btnOK, *this, IDOK, L"OK", 229, 142, 50, 14);
    kez::controls::CreateDialogButton(m_btnCancel, *this, IDCANCEL, L"Cancel", 283, 142, 50, 14);
    if (QPushButton* ok = m_btnOK.Button())
        ok->setDefault(true);
}

void CDlgShutdownTask::FillCombos()
{
    AddEntries(m_cbTriggerMode, kTriggerModes, std::size(kTriggerModes));
    AddEntries(m_cbUnit, kUnits, std::size(kUnits));
    AddEntries(m_cbMessageMode, kMessageModes, std::size(kMessageModes));
}

// Looks the mode up by item data. If no entry carries it, the selection is cleared and the error
// reported, but m_working keeps the unknown value, since the combo's handler ignores an empty
// selection. It then survives until the user picks an entry.
bool CDlgShutdownTask::SelectMessageModeInCbMessageMode()
{
    const int index = CDBTaskScheduleControls::FindItemData(m_cbMessageMode, m_working.notificationMode);
    m_cbMessageMode.SetCurSel(index);
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"Notification mode without an entry.", true);
        return false;
    }
    return true;
}

BOOL CDlgShutdownTask::OnInitDialog()
{
    // Everything below works on the controls, so they have to exist first.
    CreateControls();
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    // An unknown server gives a null name, which appears as empty quotes in the title.
    const std::wstring* name = CKezDbServers::Instance()->GetServerName(m_serverId);
    SetWindowText((L"Shutdown task for server '" + (name ? *name : std::wstring()) + L"'").c_str());

    FillCombos();
    SelectMessageModeInCbMessageMode();

    const std::optional<SYSTEMTIME> earliest = CDBTaskScheduleControls::PickerTimeOf(kEarliestTime);
    const std::optional<SYSTEMTIME> latest = CDBTaskScheduleControls::PickerTimeOf(kLatestTime);
    // The limits are set before the stored times, so that those are placed within a range already
    // in force. If either limit cannot be converted, both pickers keep their own range.
    if (earliest && latest) {
        m_dpStart.SetRange(&*earliest, &*latest);
        m_dpEnd.SetRange(&*earliest, &*latest);
    }
    if (const std::optional<SYSTEMTIME> start = CDBTaskScheduleControls::PickerTimeOf(m_working.start))
        m_dpStart.SetTime(&*start);
    if (const std::optional<SYSTEMTIME> end = CDBTaskScheduleControls::PickerTimeOf(m_working.end))
        m_dpEnd.SetTime(&*end);

    // The handler is called directly to set the paused flag, the timer and the enabled controls
    // just as a click does. The trigger mode is selected further down; while its combo has no
    // selection, the mode handler returns before it can touch the stored mode or end.
    m_chkUse.SetCheck(m_working.paused ? BST_UNCHECKED : BST_CHECKED);
    OnBnClickedCbUse();

    const int mode = static_cast<int>(m_working.triggerMode);
    if (CDBTaskScheduleControls::SelectTriggerMode(m_cbUnit, m_working.intervalUnit, m_cbTriggerMode, mode, m_dpStart,
                                                   m_dpEnd, IsScheduled())) {
        if (mode == CDBTask::eTriggerModeOnce) {
            EnableEach(false);
        } else if (IsRecurring(m_working.triggerMode)) {
            // A paused task keeps its schedule controls disabled, these three too.
            EnableEach(IsScheduled());
            m_cbUnit.EnableWindow(IsScheduled() ? TRUE : FALSE);
            // The unit handler then writes the stored count into the edit. If no entry fits, it is
            // skipped and the stored unit stays as loaded, unlike after a change of mode, where
            // the first entry is taken.
            if (SelectWorkingUnitForOpening())
                OnCbnSelchangeCbIntervalEachUnit();
        }
    }

    // Must stay behind the calls above, because they enable controls by the task's state and know
    // nothing of read-only. Cancel remains usable and the countdown goes on.
    if (m_readOnly) {
        for (CWnd* control : std::initializer_list<CWnd*>{&m_chkUse, &m_cbTriggerMode, &m_dpStart, &m_dpEnd, &m_edEach,
                                                          &m_cbUnit, &m_cbMessageMode, &m_btnOK})
            control->EnableWindow(FALSE);
    }
    return TRUE;
}

// Tries the standard entries, then minutes, then seconds, and removes a trial entry that did not
// match. For a task in seconds, minutes is inserted, fails and is deleted; seconds is then
// inserted, matches and stays at index 0. The list thus never gains both.
bool CDlgShutdownTask::SelectWorkingUnitForOpening()
{
    const int mode = static_cast<int>(m_working.triggerMode);
    if (CDBTaskScheduleControls::SelectIntervalUnit(m_cbUnit, m_working.intervalUnit, mode))
        return true;
    InsertUnit(m_cbUnit, CDBTask::eIntervalUnitMinutes);
    if (CDBTaskScheduleControls::SelectIntervalUnit(m_cbUnit, m_working.intervalUnit, mode))
        return true;
    m_cbUnit.DeleteString(0);
    InsertUnit(m_cbUnit, CDBTask::eIntervalUnitSeconds);
    if (CDBTaskScheduleControls::SelectIntervalUnit(m_cbUnit, m_working.intervalUnit, mode))
        return true;
    m_cbUnit.DeleteString(0);
    return false;
}

void CDlgShutdownTask::EnableEach(bool enable)
{
    m_stEach.EnableWindow(enable ? TRUE : FALSE);
    m_edEach.EnableWindow(enable ? TRUE : FALSE);
    // The edit is cleared after it was disabled, because OnEnChangeEdIntervalEach ignores a
    // disabled edit. The other way round, the cleared text would set the working count to 0. With
    // this order a count of 5 survives a switch to "Once" and is written back on the return to a
    // recurring mode.
    if (!enable)
        m_edEach.SetWindowTextW(L"");
}

void CDlgShutdownTask::EnDisableStuff(bool enable)
{
    const BOOL state = enable ? TRUE : FALSE;
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_stMode, &m_stStart, &m_stEnd, &m_stEach, &m_stMessageMode, &m_cbTriggerMode,
                                      &m_dpStart, &m_dpEnd, &m_edEach, &m_cbUnit, &m_cbMessageMode})
        control->EnableWindow(state);
    // The loop enables controls regardless of the mode, so the mode handler has to follow and
    // disable those that do not apply, such as the interval of a single shutdown.
    if (enable)
        OnCbnSelchangeCbTriggerMode();
}

void CDlgShutdownTask::OnBnClickedCbUse()
{
    // The box means "scheduled" while the record stores "paused", hence the inversion. CheckTimer
    // and IsScheduled below read this flag, so it is set first.
    m_working.paused = m_chkUse.GetCheck() != BST_CHECKED;
    CheckTimer();
    if (IsScheduled())
        OnCbnSelchangeCbTriggerMode();
    EnDisableStuff(IsScheduled());
    MarkChange(m_stUse, m_settings && m_working.paused != m_settings->paused);
}

// The end picker's handler adjusts the start picker's maximum to the chosen end. Modes without a
// separate end use this to lift that bound again, while a minimum already set is read back and
// kept.
void CDlgShutdownTask::ResetStartMaximum()
{
    SYSTEMTIME earliest{};
    // GetRange reports through its flags whether a minimum exists. Without one, null is passed on,
    // so the unset earliest is never used as a limit.
    const bool bounded = (m_dpStart.GetRange(&earliest, nullptr) & GDTR_MIN) != 0;
    if (const std::optional<SYSTEMTIME> latest = CDBTaskScheduleControls::PickerTimeOf(kLatestTime))
        m_dpStart.SetRange(bounded ? &earliest : nullptr, &*latest);
}

// Applies the rules of the selected mode to the end time, the interval controls and the start
// picker's range. Without a selection it changes nothing.
void CDlgShutdownTask::OnCbnSelchangeCbTriggerMode()
{
    const int index = m_cbTriggerMode.GetCurSel();
    if (index < 0)
        return;
    const auto mode = static_cast<std::uint32_t>(m_cbTriggerMode.GetItemData(index));
    m_working.triggerMode = mode;
    CDBTaskScheduleControls::PrepareScheduleControls(m_cbUnit, m_working.intervalUnit, static_cast<int>(mode),
                                                     m_dpStart, m_dpEnd, IsScheduled());
    switch (mode) {
    case CDBTask::eTriggerModeOnce:
        m_working.end = m_working.start;
        ResetStartMaximum();
        EnableEach(false);
        break;
    case CDBTask::eTriggerModeRecurring:
    case CDBTask::eTriggerModeRecurringForever:
        if (mode == CDBTask::eTriggerModeRecurring) {
            // The other two modes overwrite m_working.end, so it is read back from the picker
            // here. Switching from "Recurring" to "Recurring forever" and back thereby restores
            // the end still shown there.
            if (const std::optional<std::int64_t> end = CDBTaskScheduleControls::TimeOfPicker(m_dpEnd))
                m_working.end = *end;
        } else {
            // An end of 0 stands for no end; OnTimer passes the same value to the countdown for
            // this mode.
            m_working.end = 0;
            ResetStartMaximum();
        }
        EnableEach(IsScheduled());
        m_cbUnit.EnableWindow(IsScheduled() ? TRUE : FALSE);
        // A recurring task needs a unit: without an entry for the working one the first
        // entry is taken, so that no task leaves with an interval of nothing.
        if (!CDBTaskScheduleControls::SelectIntervalUnit(m_cbUnit, m_working.intervalUnit, static_cast<int>(mode)))
            m_cbUnit.SetCurSel(0);
        // Called directly so that the unit just selected by code also reaches m_working and the
        // count reappears in the edit that EnableEach may have cleared.
        OnCbnSelchangeCbIntervalEachUnit();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid trigger mode.", true);
        return;
    }
    CheckTimer();
    if (m_settings)
        MarkChange(m_stEnd, m_working.end != m_settings->end);
    MarkChange(m_stMode, m_settings && m_working.triggerMode != m_settings->triggerMode);
}

void CDlgShutdownTask::OnCbnSelchangeCbIntervalEachUnit()
{
    const int index = m_cbUnit.GetCurSel();
    if (index < 0)
        return;
    const auto unit = static_cast<std::uint32_t>(m_cbUnit.GetItemData(index));
    m_working.intervalUnit = unit;
    if (IsCountedUnit(unit)) {
        // The signed view makes 0 and values from 2147483648 up count as missing. They are
        // replaced by 300 seconds, 30 minutes, or 1 for the larger units. Since this changes
        // m_working, OK can become enabled on opening without any input.
        if (static_cast<std::int32_t>(m_working.intervalCount) < 1)
            m_working.intervalCount = unit == CDBTask::eIntervalUnitSeconds   ? 300
                                      : unit == CDBTask::eIntervalUnitMinutes ? 30
                                                                              : 1;
        // Setting the text can trigger OnEnChangeEdIntervalEach, which rewrites the count from the
        // edit. The count is therefore saved before and restored after.
        const std::uint32_t count = m_working.intervalCount;
        m_edEach.SetWindowTextW(std::to_wstring(count).c_str());
        m_working.intervalCount = count;
        m_edEach.EnableWindow(IsScheduled() ? TRUE : FALSE);
    } else if (IsCalendarUnit(unit)) {
        // Disabled before it is cleared, so that the change handler ignores the empty text and the
        // working count is kept for a later return to a counted unit.
        m_edEach.EnableWindow(FALSE);
        m_edEach.SetWindowTextW(L"");
    }
    CheckTimer();
    MarkChange(m_stEach, m_settings && m_working.intervalUnit != m_settings->intervalUnit);
}

void CDlgShutdownTask::OnEnChangeEdIntervalEach()
{
    // A disabled edit changes only through code, and such changes must not reach the working
    // count.
    if (!m_edEach.IsWindowEnabled())
        return;
    std::wstring text;
    m_edEach.GetWindowText(text);
    // An empty edit counts as 0, which also happens briefly while a number is retyped. Choosing a
    // counted unit afterwards replaces that 0 by the unit's default.
    m_working.intervalCount = text.empty() ? 0 : ReadCount(text);
    CheckTimer();
    MarkChange(m_stEach, m_settings && m_working.intervalCount != m_settings->intervalCount);
}

void CDlgShutdownTask::OnDatetimechangeDpTimeStart(NMHDR*, LRESULT* pResult)
{
    // If the picker yields no time, the previous start is kept.
    if (const std::optional<std::int64_t> start = CDBTaskScheduleControls::TimeOfPicker(m_dpStart)) {
        m_working.start = *start;
        // A single shutdown ends where it starts.
        if (m_working.triggerMode == CDBTask::eTriggerModeOnce)
            m_working.end = m_working.start;
    }
    // Updates the end picker's minimum from the new start. This can move the end picker itself,
    // which is why its handler checks the mode before taking the time over.
    kez::ui::SetDateTimeCtrlRangeMinimum(m_dpStart, m_dpEnd);
    CheckTimer();
    MarkChange(m_stStart, m_settings && m_working.start != m_settings->start);
    if (pResult)
        *pResult = 0;
}

void CDlgShutdownTask::OnDatetimechangeDpTimeEnd(NMHDR*, LRESULT* pResult)
{
    // Set ahead of the early return, so the notification gets its result in every mode. The
    // pointer may be null.
    if (pResult)
        *pResult = 0;
    // Only a recurring task with an end has one; the picker's time means nothing otherwise
    // (it moves when its range follows the start).
    if (m_working.triggerMode != CDBTask::eTriggerModeRecurring)
        return;
    if (const std::optional<std::int64_t> end = CDBTaskScheduleControls::TimeOfPicker(m_dpEnd))
        m_working.end = *end;
    kez::ui::SetDateTimeCtrlRangeMaximum(m_dpEnd, m_dpStart);
    CheckTimer();
    MarkChange(m_stEnd, m_settings && m_working.end != m_settings->end);
}

void CDlgShutdownTask::OnCbnSelchangeCbMessageMode()
{
    const int index = m_cbMessageMode.GetCurSel();
    if (index < 0)
        return;
    // The notification mode has no part in the countdown, so unlike the schedule handlers this one
    // leaves the timer alone.
    m_working.notificationMode = static_cast<std::uint32_t>(m_cbMessageMode.GetItemData(index));
    MarkChange(m_stMessageMode, m_settings && m_working.notificationMode != m_settings->notificationMode);
}

void CDlgShutdownTask::ShowCountdown(const std::wstring& text, COLORREF color)
{
    m_stCountdown.SetTextColor(color);
    m_stCountdown.SetWindowTextW(text.c_str());
}

// Call this after any change to the schedule. The result says whether the task is scheduled, not
// whether the timer runs: it is true as well when the countdown has just expired or SetTimer
// failed.
bool CDlgShutdownTask::CheckTimer()
{
    if (!IsScheduled()) {
        if (m_timerId != 0)
            KillTimer(m_timerId);
        m_timerId = 0;
        ShowCountdown(L"Not scheduled!", kChangedColor);
        return false;
    }
    // An expired countdown has set m_timerId back to 0, so the next edit starts a new timer here.
    // If the edited times still lie in the past, the OnTimer call below stops it at once.
    if (m_timerId == 0) {
        m_timerId = SetTimer(kTimerId, 1000);
        if (m_timerId != 0)
            m_stCountdown.SetTextColor(kRunningColor);
    }
    // At once rather than a second later, so no stale text shows meanwhile.
    if (m_timerId != 0)
        OnTimer(m_timerId);
    return true;
}

std::int32_t CDlgShutdownTask::CountdownInterval() const
{
    // A single shutdown has no interval of its own, so a fixed 1 is handed over; OnTimer gives it
    // an end equal to its start.
    if (!IsRecurring(m_working.triggerMode))
        return 1;
    const std::optional<std::int64_t> interval =
        CDBTask::IntervalOfUnit(m_working.intervalUnit, m_working.intervalCount);
    // A unit and count without an interval are passed on as 0.
    if (!interval)
        return 0;
    // The interval arrives as a wider number. Anything above 2147483647 is held at that value
    // instead of being cut off by the cast.
    return *interval > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(*interval);
}

void CDlgShutdownTask::OnTimer(UINT_PTR nIDEvent)
{
    // A timer message already queued when the timer was killed can still arrive. The check of
    // m_timerId drops it, so it cannot overwrite "Not scheduled!" or "Expired!".
    if (nIDEvent != kTimerId || m_timerId == 0)
        return;
    // Filled anew from m_working on each tick, so the countdown follows unsaved edits and not the
    // caller's record.
    STriggersIn trigger;
    trigger.Realtime = false;
    trigger.Start = m_working.start;
    trigger.End = m_working.triggerMode == CDBTask::eTriggerModeOnce        ? m_working.start
                  : m_working.triggerMode == CDBTask::eTriggerModeRecurring ? m_working.end
                                                                            : 0;
    trigger.Interval = CountdownInterval();
    trigger.ClockOffset = 0;
    // Nothing is left to count down, so the timer stops itself here. CheckTimer starts it again
    // after the next change.
    if (STriggersIn::GetNextRunTime(trigger) == STriggersIn::Expired) {
        KillTimer(m_timerId);
        m_timerId = 0;
        ShowCountdown(L"Expired!", kChangedColor);
        return;
    }
    const AD<STriggersIn> value(trigger);
    std::wstring text;
    CountdownTexter().GetText(text, &value);
    ShowCountdown(text, kRunningColor);
}

void CDlgShutdownTask::OnDestroy()
{
    // The timer is stopped before the base class handles the destruction, while the window it
    // belongs to still exists.
    if (m_timerId != 0)
        KillTimer(m_timerId);
    m_timerId = 0;
    CDialog::OnDestroy();
}

// Decides with MarkChange whether OK is available. A field added to the settings needs a
// comparison here too, or OK would go back to disabled at the next change of another field.
bool CDlgShutdownTask::AnyFieldDiffers() const
{
    if (!m_settings)
        return false;
    const SShutdownTaskSettings& a = m_working;
    const SShutdownTaskSettings& b = *m_settings;
    return a.paused != b.paused || a.triggerMode != b.triggerMode || a.intervalUnit != b.intervalUnit ||
           a.intervalCount != b.intervalCount || a.start != b.start || a.end != b.end ||
           a.notificationMode != b.notificationMode;
}

void CDlgShutdownTask::MarkChange(CLabel& label, bool changed)
{
    label.SetTextColor(changed ? kChangedColor : CLabel::kDefaultColor);
    // The label follows one comparison, but OK follows the whole record. If start and end were
    // both changed and start is then set back, its label returns to the default colour while OK
    // stays enabled for the end.
    const bool enable = !m_readOnly && (changed || AnyFieldDiffers());
    m_btnOK.EnableWindow(enable ? TRUE : FALSE);
}

void CDlgShutdownTask::OnOK()
{
    // Enter reaches OnOK while the button is disabled too: nothing changed, or read-only.
    if (m_readOnly || !m_settings || !m_btnOK.IsWindowEnabled())
        return;
    // The limits compare the count as a signed number, as the unit handler does.
    const auto count = static_cast<std::int32_t>(m_working.intervalCount);
    const wchar_t* refusal = nullptr;
    switch (m_working.intervalUnit) {
    case CDBTask::eIntervalUnitSeconds:
        if (count < 180)
            refusal = L"The interval may not be less than 180 seconds.";
        break;
    case CDBTask::eIntervalUnitMinutes:
        // Widened to 64 bits before multiplying, because 2147483647 times 60 does not fit into 32.
        // A count of 2 gives 120 and is refused, 3 gives 180 and passes.
        if (std::int64_t{count} * 60 < 180)
            refusal = L"The interval may not be less than 3 minutes.";
        else if (count > 100000)
            refusal = L"The interval may not be more than 100000 minutes.";
        break;
    case CDBTask::eIntervalUnitHours:
        if (count > 10000)
            refusal = L"The interval may not be more than 10000 hours.";
        break;
    case CDBTask::eIntervalUnitDays:
        if (count > 1000)
            refusal = L"The interval may not be more than 1000 days.";
        break;
    case CDBTask::eIntervalUnitWeeks:
        if (count > 100)
            refusal = L"The interval may not be more than 100 weeks.";
        break;
    // Calendar units take no count, so there is nothing to check.
    default:
        break;
    }
    // A refusal keeps the dialog open with the caller's record untouched and puts the focus where
    // the number can be corrected.
    if (refusal) {
        AfxMessageBox(refusal, MB_OK);
        m_edEach.SetFocus();
        return;
    }
    *m_settings = m_working;
    // The record is written before the dialog ends, so the caller finds the new settings in place
    // when it sees IDOK.
    EndDialog(IDOK);
}
