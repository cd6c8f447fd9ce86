/*
 * Lets the user change the start time and the interval of the journal backup task. The controls
 * write straight into the times behind m_times, while m_initial keeps the values from the
 * beginning for comparison. Each change takes the same path: store the value, colour its label if
 * it differs from the initial one, then call EnDisablePbOK, which shows the next run and enables
 * OK only while something differs. A double click on a label puts its initial value back.
 */
#include "gui/journalwin/backup/JournalBackupTaskConfigureDlg.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPushButton>

#include <optional>

namespace {

// The picker's limits: the times a signed 32-bit count of seconds since 1970 can hold.
constexpr std::int64_t kEarliestTime = 0;
constexpr std::int64_t kLatestTime = 2147483647;

// The picker's own form of a time: local, without milliseconds.
std::optional<SYSTEMTIME> PickerTimeOf(std::int64_t time)
{
    return KezUtilities::LocalSystemTime(time);
}

// The texter is built on the first call and kept, so the returned reference stays valid.
const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime>& NextRunTexter()
{
    // No user pattern: the locale's long date and its time without seconds.
    static const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> texter(ADTexterDataLocaleDateTime(
        /*withSeconds=*/false, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A", /*withMinutes=*/true,
        /*useUserDatePattern=*/false, /*useUserTimePattern=*/false));
    return texter;
}

} // namespace

BEGIN_MESSAGE_MAP(CJournalBackupTaskConfigureDlg, CDialog)
ON_CONTROL(STN_DBLCLK, CJournalBackupTaskConfigureDlg::IDC_ST_START_TIME,
           &CJournalBackupTaskConfigureDlg::OnStnDblClickStStartTime)
ON_NOTIFY(DTN_DATETIMECHANGE, CJournalBackupTaskConfigureDlg::IDC_DP_START_TIME,
          &CJournalBackupTaskConfigureDlg::OnDtnDateTimeChangeDpStartTime)
ON_CONTROL(STN_DBLCLK, CJournalBackupTaskConfigureDlg::IDC_ST_INTERVAL,
           &CJournalBackupTaskConfigureDlg::OnStnDblClickStInterval)
ON_CONTROL(CBN_SELCHANGE, CJournalBackupTaskConfigureDlg::IDC_CO_INTERVAL,
           &CJournalBackupTaskConfigureDlg::OnCbnSelChangeCoInterval)
END_MESSAGE_MAP()

CJournalBackupTaskConfigureDlg::CJournalBackupTaskConfigureDlg(SJournalBackupTaskTimes* times, CWnd* parent)
    : CDialog(IDD, parent), m_times(times ? times : &m_own), m_initial(*m_times)
{
    // Without times from the caller the error is reported, but m_times then points to m_own, so
    // the other methods need no test for null.
    if (!times)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    m_strCaption = L"Configure 'Journal backup task'";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // Given in dialog units, which follow the font, and turned into pixels here. The Cancel button
    // ends at 132 + 48 = 180 across and 64 + 14 = 78 down, which leaves a margin of 6 units on
    // both sides.
    const RECT size = ::DialogUnitsToPixels(0, 0, 186, 84);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CJournalBackupTaskConfigureDlg::~CJournalBackupTaskConfigureDlg() = default;

void CJournalBackupTaskConfigureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

void CJournalBackupTaskConfigureDlg::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    // SS_NOTIFY makes a static control report double clicks. Without it the handlers that put a
    // value back would not be called, so the labels of both editable values have it and the
    // next-run texts do not.
    CreateDialogStatic(m_stStartTime, *this, IDC_ST_START_TIME, L"Start time:", SS_LEFT | SS_NOTIFY, 6, 8, 50, 8);
    m_dpStartTime.Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         ::DialogUnitsToPixels(77, 6, 102, 15), this, IDC_DP_START_TIME);
    CreateDialogStatic(m_stInterval, *this, IDC_ST_INTERVAL, L"Interval:", SS_LEFT | SS_NOTIFY, 6, 26, 50, 8);
    m_coInterval.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                        ::DialogUnitsToPixels(77, 24, 102, 30), this, IDC_CO_INTERVAL);
    CreateDialogStatic(m_stNextRunLabel, *this, IDC_ST_NEXT_RUN_LABEL, L"Next run:", SS_LEFT, 6, 44, 32, 8);
    CreateDialogStatic(m_stNextRun, *this, IDC_ST_NEXT_RUN, L"", SS_RIGHT, 40, 44, 139, 8);
    CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 78, 64, 48, 14);
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 132, 64, 48, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

std::wstring CJournalBackupTaskConfigureDlg::GetPickerFormat()
{
    const CLocaleInfo* locale = CLocaleInfo::Instance();
    std::wstring format = locale->GetShortDatePattern() + L" " + locale->GetTimePattern();
    // Seconds are neither shown nor edited.
    const std::wstring seconds = L"':'ss";
    // After an erase the search goes on from the same position, because the rest of the text has
    // moved up to it.
    for (std::size_t at = format.find(seconds); at != std::wstring::npos; at = format.find(seconds, at))
        format.erase(at, seconds.size());
    return format;
}

BOOL CJournalBackupTaskConfigureDlg::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::OnInitDialog");
    // The controls have to exist before the base class runs its data exchange and before they are
    // filled below.
    CreateControls();
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    const std::optional<SYSTEMTIME> earliest = PickerTimeOf(kEarliestTime);
    const std::optional<SYSTEMTIME> latest = PickerTimeOf(kLatestTime);
    // Needs both ends; if either cannot be converted to local time, the picker keeps its own
    // range.
    if (earliest && latest)
        m_dpStartTime.SetRange(&*earliest, &*latest);
    m_dpStartTime.SetFormat(GetPickerFormat().c_str());
    ShowStartTime();
    m_stStartTime.SetTextColor(kUnchangedColor);

    // Each entry carries its seconds as item data, which is how the other methods get from a
    // selection to an interval. The cast through an unsigned 32-bit value avoids sign extension:
    // -1 is stored as 4294967295 and becomes -1 again when it is cast back.
    for (const SIntervalEntry& entry : kIntervals) {
        const int index = m_coInterval.AddString(entry.text);
        if (index >= 0)
            m_coInterval.SetItemData(index, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(entry.seconds)));
    }
    const int index = FindInterval(m_times->interval);
    if (index >= 0) {
        m_coInterval.SetCurSel(index);
        m_stInterval.SetTextColor(kUnchangedColor);
    } else {
        // A stored interval that none of the entries has: weekly, marked as a change, so that
        // OK writes it back.
        m_times->interval = kFallbackInterval;
        m_coInterval.SetCurSel(FindInterval(kFallbackInterval));
        m_stInterval.SetTextColor(kChangedColor);
    }
    // After the fallback m_times differs from m_initial, so this call enables OK at once;
    // otherwise the button starts disabled.
    EnDisablePbOK();
    return TRUE;
}

void CJournalBackupTaskConfigureDlg::ShowStartTime()
{
    // A start time that cannot be converted leaves the picker as it is and does not change
    // m_times.
    if (const std::optional<SYSTEMTIME> start = PickerTimeOf(m_times->start))
        m_dpStartTime.SetTime(&*start);
}

// Compares the stored seconds, not the texts, and answers -1 when no entry has the value. It finds
// nothing before OnInitDialog has filled the combo.
int CJournalBackupTaskConfigureDlg::FindInterval(std::int32_t seconds) const
{
    for (int i = 0; i < m_coInterval.GetCount(); ++i) {
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(m_coInterval.GetItemData(i))) == seconds)
            return i;
    }
    return -1;
}

void CJournalBackupTaskConfigureDlg::MarkLabel(CLabel& label, bool changed)
{
    // Repaints the label too.
    label.SetTextColor(changed ? kChangedColor : kUnchangedColor);
}

std::int64_t CJournalBackupTaskConfigureDlg::GetNextRun(const SJournalBackupTaskTimes& times)
{
    STriggersIn trigger;
    trigger.Start = times.start;
    trigger.Interval = times.interval;
    std::int64_t next = 0;
    // A negative answer is turned into 0, the value this method uses for having no next run.
    if (STriggersIn::GetNextRunTime(trigger, &next) < 0)
        return 0;
    return next;
}

std::wstring CJournalBackupTaskConfigureDlg::GetNextRunText(std::int64_t nextRun)
{
    const AD<CTimeVQZA> value{CTimeVQZA(nextRun)};
    std::wstring text;
    KezAD::GetText(&value, text, NextRunTexter(), KezAD::GetGlobalDefaultNullTexter());
    return text;
}

// Has to run after each change to m_times, or the next run and the button go stale. Both values
// are compared with the initial ones, so choosing the old value again by hand disables OK as well.
void CJournalBackupTaskConfigureDlg::EnDisablePbOK()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::EnDisablePbOK");
    m_stNextRun.SetWindowTextW(GetNextRunText(GetNextRun(*m_times)).c_str());
    m_pbOK.EnableWindow(*m_times != m_initial ? TRUE : FALSE);
}

void CJournalBackupTaskConfigureDlg::OnCbnSelChangeCoInterval()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::OnCbnSelChangeCoInterval");
    const int index = m_coInterval.GetCurSel();
    // Without a selection there is no item data to read, and the interval stays as it was.
    if (index < 0)
        return;
    m_times->interval = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_coInterval.GetItemData(index)));
    MarkLabel(m_stInterval, m_times->interval != m_initial.interval);
    EnDisablePbOK();
}

void CJournalBackupTaskConfigureDlg::OnDtnDateTimeChangeDpStartTime(NMHDR*, LRESULT* pResult)
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::OnDtnDateTimeChangeDpStartTime");
    if (pResult)
        *pResult = 0;
    SYSTEMTIME picked{};
    std::optional<std::int64_t> start;
    if (m_dpStartTime.GetTime(&picked) == GDT_VALID)
        start = KezUtilities::TimeOfLocalSystemTime(picked);
    // An invalid picker time and one that cannot be converted both store 0.
    m_times->start = start.value_or(0);
    MarkLabel(m_stStartTime, m_times->start != m_initial.start);
    EnDisablePbOK();
}

void CJournalBackupTaskConfigureDlg::OnStnDblClickStStartTime()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::OnStnDblClickStStartTime");
    if (m_times->start == m_initial.start)
        return;
    // Stored before ShowStartTime, which reads the value from m_times.
    m_times->start = m_initial.start;
    ShowStartTime();
    MarkLabel(m_stStartTime, false);
    EnDisablePbOK();
}

void CJournalBackupTaskConfigureDlg::OnStnDblClickStInterval()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskConfigureDlg::OnStnDblClickStInterval");
    if (m_times->interval == m_initial.interval)
        return;
    m_times->interval = m_initial.interval;
    // SetCurSel sends no CBN_SELCHANGE, so OnCbnSelChangeCoInterval does not run for this change;
    // the interval, the label and the button are updated here instead.
    const int index = FindInterval(m_initial.interval);
    if (index >= 0)
        m_coInterval.SetCurSel(index);
    else
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    MarkLabel(m_stInterval, false);
    EnDisablePbOK();
}

void CJournalBackupTaskConfigureDlg::OnOK()
{
    // Enter reaches OnOK while the button is disabled too: nothing differs then.
    if (!m_pbOK.IsWindowEnabled())
        return;
    CDialog::OnOK();
}
