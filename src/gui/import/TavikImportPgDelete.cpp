/*
 * Runs the wizard's closing page, which deletes old Tavik elements on demand and schedules two
 * recurring clean-up tasks on the destination server. OnInitDialog builds the controls, sets
 * defaults, lets ReadTask overlay them with the stored tasks and then pushes the members to the
 * controls; later handlers pull the controls back with UpdateData(TRUE) before they use the
 * members. The count of outdated elements drives the delete button, the first progress maximum and
 * the question asked on closing. Intervals are held as a number plus a unit, whose combo item data
 * carries either seconds or a task unit code. OnWizardFinish turns the blocks into stored tasks
 * through AddTask.
 */
#include "gui/import/TavikImportPgDelete.h"
#include "gui/controls/DateTimePickerTimes.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADTexterDataTriggersIn.h"
#include "base/abstractdata/ADTriggersIn.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VCleanupTaskCommands.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertySheet.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <initializer_list>
#include <iterator>

namespace {

using Page = CTavikImportPgDelete;
using kez::preferences::CreatePageControl;
using TalmoQZImporterWrapper::EVDataElementKind;

constexpr std::uint32_t kWeek = 604800;
// A month is exactly four weeks, 4 * 604800 = 2419200 seconds, while a year is 365 days.
// SplitExpirationInterval depends on this: 52 weeks come back as 13 months, not as one year.
constexpr std::uint32_t kMonth = 2419200;
constexpr std::uint32_t kYear = 31536000;
constexpr std::uint32_t kHour = 3600;
constexpr std::uint32_t kDay = 86400;

// CBS_SORT is left out on purpose of order: SplitTaskInterval returns positions in the combo,
// which hold only while items stay in the order they were added.
constexpr DWORD kDropList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// ES_NUMBER accepts typed digits only, so neither a sign nor a decimal point can be entered for an
// age or an interval.
constexpr DWORD kNumber = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
constexpr DWORD kReadOnly = WS_BORDER | ES_READONLY | ES_RIGHT | ES_AUTOHSCROLL;
// UDS_SETBUDDYINT makes the spin button write its position into the edit beside it, so the data
// exchange needs to read only the edit.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;

// The task blocks: 0 the data clean-up task, 1 the change-log clean-up task.
struct SKindInfo
{
    // Fixed id of the task. ReadTask looks the task up by it and AddTask stores a new task under
    // it, which is how a later run of the wizard finds the same task again.
    const wchar_t* taskId;
    const wchar_t* name;
    // Word put into the messages, as in "This Tavik data cleanup task could NOT be written!".
    const wchar_t* word;
};
constexpr SKindInfo kKinds[2] = {
    {Page::kDataTaskId, L"Tavik data cleanup task", L"data"},
    {Page::kChangelogTaskId, L"Tavik changelog cleanup task", L"changelog"},
};

// One entry of a unit combo: the text shown and the value kept as item data.
struct SUnit
{
    const wchar_t* text;
    // Seconds per unit in the two expiration tables, but a CDBTask unit code in kIntervalUnits.
    // The two must not be mixed: the first is multiplied directly, the second goes through
    // IntervalOfUnitCode.
    std::uint32_t data;
};
constexpr SUnit kAgeUnits[] = {{L"week(s)", kWeek}, {L"month(s)", kMonth}, {L"year(s)", kYear}};
constexpr SUnit kLogExpirationUnits[] = {{L"hour(s)", kHour}, {L"day(s)", kDay}};
// The order is fixed by SplitTaskInterval, which returns positions 0 to 8 in this table. Hours and
// days must stay in front, because the change-log combo takes just the leading entries.
constexpr SUnit kIntervalUnits[] = {
    {L"hour(s)", CDBTask::eIntervalUnitHours},
    {L"day(s)", CDBTask::eIntervalUnitDays},
    {L"week(s)", CDBTask::eIntervalUnitWeeks},
    {L"monthly", CDBTask::eIntervalUnitMonthly},
    {L"monthly ultimo", CDBTask::eIntervalUnitMonthlyUltimo},
    {L"quarterly", CDBTask::eIntervalUnitQuarterly},
    {L"quarterly ultimo", CDBTask::eIntervalUnitQuarterlyUltimo},
    {L"half-yearly", CDBTask::eIntervalUnitHalfYearly},
    {L"yearly", CDBTask::eIntervalUnitYearly},
};
// The change-log task offers hours and days only.
constexpr std::size_t kLogIntervalUnitCount = 2;

const wchar_t* const kImportant =
    L"Important!\n\nMake sure Tavik cleanup tasks are enabled!\n\nTo enable Tavik cleanup tasks:\n- open Quozen "
    L"Terminal\n- go to options, advanced settings and select\n    [+] Enable cleanup of Tavik data elements\n    [+] "
    L"Enable cleanup of Tavik changelog";

// Registered message number, filled in by the page's constructor and therefore valid before the
// page has a window. OnDeleteProgress posts it and the message map routes it to
// OnUpdateDataMessage.
UINT g_msgUpdateData = 0;

void AddUnits(CComboBox& combo, const SUnit* units, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int index = combo.AddString(units[i].text);
        // AddString returns a negative code on failure; attaching data to such an index would be
        // meaningless, so the entry is skipped.
        if (index >= 0)
            combo.SetItemData(index, units[i].data);
    }
}

// Returns the position of the item carrying the data, or -1. SetCurSel takes -1 as "no selection",
// so callers can pass the result straight on.
int FindData(const CComboBox& combo, DWORD_PTR data)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        if (combo.GetItemData(i) == data)
            return i;
    }
    return -1;
}

void SetupSpin(CSpinButtonCtrl& spin, CWnd& buddy)
{
    spin.SetBuddy(&buddy);
    // Limits the arrows to 1 to 100. A number typed into the edit is not held to this range, so
    // the code reading it still has to cope with 0 and with large values.
    spin.SetRange32(1, 100);
    // Steps by 1 at first and by 10 once an arrow has been held for three seconds.
    const UDACCEL accel[2] = {{0, 1}, {3, 10}};
    spin.SetAccel(2, accel);
}

std::wstring Grouped(std::uint64_t value)
{
    std::wstring text;
    KezAD::detail::FormatIntegerText(text, static_cast<unsigned long long>(value));
    return text;
}

const ADTexterTriggersIn& TriggerTexter()
{
    // Built once on first use and then shared, since OnTimer formats with it every second for each
    // active block.
    static const ADTexterTriggersIn texter(ADTexterDataTriggersIn(
        ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true),
        /*showCountdown=*/true, /*showNextRunTime=*/true, /*nextRunTimeFirst=*/false, L" (", L")"));
    return texter;
}

// Shows a time given in seconds since the epoch as local time in the picker.
void SetPickerTime(CDateTimeCtrl& picker, std::int64_t time)
{
    // A time that has no local SYSTEMTIME passes null, which stands for "no date" in a date
    // picker. Readers of the picker turn a missing time into 0.
    if (const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(time))
        picker.SetTime(&*local);
    else
        picker.SetTime(nullptr);
}

// Today at 00:00 local time plus the offset.
std::int64_t TodayLocalMidnight(std::int64_t offset)
{
    // Takes the time from the application's clock, as Now does, so the default start and the
    // modification date come from the same source.
    auto t = static_cast<std::time_t>(
        std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
            .count());
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies on the resulting day; keeping today's
    // flag could shift midnight by an hour when the clocks change in between.
    local.tm_isdst = -1;
    // Whole days are added to the calendar day instead of as seconds, so the result is midnight
    // even if a day in between has 23 or 25 hours. mktime carries an overflowing day into the next
    // month: the 32nd of January becomes the 1st of February.
    local.tm_mday += static_cast<int>(offset / kDay);
    const std::time_t midnight = std::mktime(&local);
    // Adds the part of the offset below one day. With kDay + kHour = 90000, one day went into
    // tm_mday and 3600 seconds remain here, giving tomorrow at 01:00.
    return static_cast<std::int64_t>(midnight) + offset % kDay;
}

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
        .count();
}

} // namespace

// The data task's controls share one handler that follows its check box. The number and spin of
// both "Each" rows use OnUpdateIntervalControls instead, because they also depend on the chosen
// unit. The check box itself has no update entry, so it stays usable for switching the task back
// on.
BEGIN_MESSAGE_MAP(CTavikImportPgDelete, CTavikImportPgBase)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_msgUpdateData, &CTavikImportPgDelete::OnUpdateDataMessage)
ON_CONTROL(EN_UPDATE, CTavikImportPgDelete::IDC_ED_DELETE_AGE, &CTavikImportPgDelete::OnRecount)
ON_CONTROL(CBN_SELCHANGE, CTavikImportPgDelete::IDC_CB_DELETE_UNIT, &CTavikImportPgDelete::OnRecount)
ON_COMMAND(CTavikImportPgDelete::IDC_CH_DELETE_LIBRARY, &CTavikImportPgDelete::OnRecount)
ON_COMMAND(CTavikImportPgDelete::IDC_CH_DELETE_INTEGRITY, &CTavikImportPgDelete::OnRecount)
ON_CONTROL(CBN_SELCHANGE, CTavikImportPgDelete::IDC_CB_DATA_EACH_UNIT, &CTavikImportPgDelete::OnIntervalUnitChanged)
ON_CONTROL(CBN_SELCHANGE, CTavikImportPgDelete::IDC_CB_LOG_EACH_UNIT, &CTavikImportPgDelete::OnIntervalUnitChanged)
ON_COMMAND(CTavikImportPgDelete::IDC_CH_SCHEDULE_DATA, &CTavikImportPgDelete::OnScheduleDataClicked)
ON_COMMAND(CTavikImportPgDelete::IDC_PB_DELETE_NOW, &CTavikImportPgDelete::OnDeleteNow)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_PB_DELETE_NOW, &CTavikImportPgDelete::OnUpdateDeleteNow)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_GB_DATA_TASK, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_SCHEDULE_DATA, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_DATA_START, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_DATA_EACH, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_DATA_INFO, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_CB_DATA_EACH_UNIT, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_DATA_TRIGGER, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_DP_DATA_START, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_CH_DATA_LIBRARY, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_CH_DATA_INTEGRITY, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_SP_DATA_EXPIRATION, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ED_DATA_EXPIRATION, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_CB_DATA_EXPIRATION_UNIT, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ST_DATA_EXPIRATION, &CTavikImportPgDelete::OnUpdateDataTaskControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ED_DATA_EACH, &CTavikImportPgDelete::OnUpdateIntervalControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_SP_DATA_EACH, &CTavikImportPgDelete::OnUpdateIntervalControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_ED_LOG_EACH, &CTavikImportPgDelete::OnUpdateIntervalControls)
ON_UPDATE_COMMAND_UI(CTavikImportPgDelete::IDC_SP_LOG_EACH, &CTavikImportPgDelete::OnUpdateIntervalControls)
END_MESSAGE_MAP()

CTavikImportPgDelete::CTavikImportPgDelete() : CTavikImportPgBase(IDD)
{
    g_msgUpdateData = GetTavikImporterMsgUpdateData();
    m_strCaption = L"Delete old Tavik elements";
    // The size leaves a margin of 7 dialog units around the groups made in CreateControls: they
    // reach x = 7 + 507 = 514 and y = 248 + 96 = 344, hence 521 by 351.
    const RECT size = ::DialogUnitsToPixels(0, 0, 521, 351);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CTavikImportPgDelete::~CTavikImportPgDelete() = default;

// ---- Units ----

std::optional<std::int32_t> CTavikImportPgDelete::IntervalOfUnitCode(std::uint32_t code, std::uint32_t each)
{
    // Multiplies in 64 bits and caps at INT32_MAX, since a stored interval is a signed 32-bit
    // number. With weeks, 3550 still fits (2147040000), while 3551 would be 2147644800 and is
    // capped to 2147483647.
    const auto times = [each](std::int64_t seconds) {
        const std::int64_t value = seconds * each;
        return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
    };
    switch (code) {
    case CDBTask::eIntervalUnitSeconds:
        return times(1);
    case CDBTask::eIntervalUnitMinutes:
        return times(60);
    case CDBTask::eIntervalUnitHours:
        return times(kHour);
    case CDBTask::eIntervalUnitDays:
        return times(kDay);
    case CDBTask::eIntervalUnitWeeks:
        return times(kWeek);
    // From here on the interval is a marker value, not a duration, and the count in each is
    // ignored: months, quarters and years have no fixed length in seconds.
    case CDBTask::eIntervalUnitMonthly:
        return STriggersIn::kMonthly;
    case CDBTask::eIntervalUnitMonthlyUltimo:
        return STriggersIn::kMonthlyUltimo;
    case CDBTask::eIntervalUnitQuarterly:
        return STriggersIn::kQuarterly;
    case CDBTask::eIntervalUnitQuarterlyUltimo:
        return STriggersIn::kQuarterlyUltimo;
    case CDBTask::eIntervalUnitHalfYearly:
        return STriggersIn::kHalfYearly;
    case CDBTask::eIntervalUnitYearly:
        return STriggersIn::kYearly;
    // An unknown code yields no interval, which OnTimer and AddTask treat as a reason to stop.
    default:
        return std::nullopt;
    }
}

// Turns a stored number of seconds back into the number and unit shown on the page, choosing the
// largest unit that divides it evenly. Index 0 offers years, months and weeks, index 1 days and
// hours.
void CTavikImportPgDelete::SplitExpirationInterval(int index, std::uint32_t seconds, std::uint32_t& number,
                                                   std::uint32_t& unitSeconds)
{
    // Result when no unit fits: the raw seconds and unit 0, for which SetExpirationControls clears
    // the unit combo.
    number = seconds;
    unitSeconds = 0;
    if (index == 0) {
        // Years are tested before weeks, as 365 days are not a whole number of weeks. An interval
        // of 0 also ends here and gives 0 years.
        if (seconds % kYear == 0) {
            number = seconds / kYear;
            unitSeconds = kYear;
        } else if (seconds % kWeek == 0) {
            const std::uint32_t weeks = seconds / kWeek;
            // Every four weeks count as one month: 4838400 seconds are 8 weeks and become 2
            // months, while 1209600 seconds stay 2 weeks.
            if (weeks != 0 && weeks % 4 == 0) {
                number = weeks / 4;
                unitSeconds = kMonth;
            } else {
                number = weeks;
                unitSeconds = kWeek;
            }
        }
    } else if (seconds % kDay == 0) {
        // Days are preferred to hours: 172800 seconds give 2 days, but 90000 are not a whole
        // number of days and give 25 hours.
        number = seconds / kDay;
        unitSeconds = kDay;
    } else if (seconds % kHour == 0) {
        number = seconds / kHour;
        unitSeconds = kHour;
    }
}

// The reverse of IntervalOfUnitCode: finds the position in kIntervalUnits and the count for a
// stored interval. The count is written only for hours, days and weeks, so the caller has to
// preset it.
void CTavikImportPgDelete::SplitTaskInterval(std::int32_t interval, int& position, std::uint32_t& each)
{
    // Stays -1 for an interval that is negative and matches none of the calendar markers, so that
    // no unit gets selected.
    position = -1;
    switch (interval) {
    case STriggersIn::kMonthly:
        position = 3;
        return;
    case STriggersIn::kMonthlyUltimo:
        position = 4;
        return;
    case STriggersIn::kQuarterly:
        position = 5;
        return;
    case STriggersIn::kQuarterlyUltimo:
        position = 6;
        return;
    case STriggersIn::kHalfYearly:
        position = 7;
        return;
    case STriggersIn::kYearly:
        position = 8;
        return;
    // An interval of 0 selects hours and leaves the caller's count, which SetIntervalControls
    // presets to 1.
    case 0:
        position = 0;
        return;
    default:
        break;
    }
    // The calendar markers have to be matched before this test and before the divisions below,
    // which are meant for plain seconds.
    if (interval < 0)
        return;
    const auto value = static_cast<std::uint32_t>(interval);
    // The largest unit that divides evenly wins: 1209600 seconds are shown as 2 weeks, not as 14
    // days.
    if (value % kWeek == 0) {
        position = 2;
        each = value / kWeek;
    } else if (value % kDay == 0) {
        position = 1;
        each = value / kDay;
    } else {
        // Anything else is shown in whole hours, rounded down: 5400 seconds become 1 hour.
        position = 0;
        each = value / kHour;
    }
    // An interval below one hour, such as 1800 seconds, divides to 0 and is raised to the smallest
    // count the spin button offers.
    if (each < 1)
        each = 1;
}

// Keeps "nothing selected" apart from a selected item whose data is 0; reading the data at index
// -1 would give the control's error value instead.
std::optional<DWORD_PTR> CTavikImportPgDelete::SelectedData(const CComboBox& combo)
{
    const int index = combo.GetCurSel();
    if (index < 0)
        return std::nullopt;
    return combo.GetItemData(index);
}

// Works on the member, so UpdateData(TRUE) has to come first; the unit is read from the combo
// itself. Two weeks give 2 * 604800 = 1209600, and a missing unit gives 0.
std::uint32_t CTavikImportPgDelete::DeleteAgeSeconds() const
{
    const std::optional<DWORD_PTR> unit = SelectedData(m_cbDeleteUnit);
    return unit ? m_deleteAge * static_cast<std::uint32_t>(*unit) : 0;
}

// Expiration of a task block in seconds, 0 when the number is 0 or no unit is chosen. Like
// DeleteAgeSeconds, it mixes a member with the live combo and needs the members to be current.
std::uint32_t CTavikImportPgDelete::ExpirationSeconds(const STaskBlock& block) const
{
    const std::optional<DWORD_PTR> unit = SelectedData(block.cbExpirationUnit);
    if (block.expiration == 0 || !unit)
        return 0;
    return block.expiration * static_cast<std::uint32_t>(*unit);
}

// Sets the unit combo at once but the number only in the member; the edit shows it after the next
// UpdateData(FALSE).
void CTavikImportPgDelete::SetExpirationControls(int index, std::uint32_t seconds)
{
    STaskBlock& block = m_blocks[index];
    std::uint32_t unit = 0;
    SplitExpirationInterval(index, seconds, block.expiration, unit);
    // Unit 0 means that no offered unit divides the seconds; the selection is then cleared and the
    // number holds plain seconds.
    block.cbExpirationUnit.SetCurSel(unit == 0 ? -1 : FindData(block.cbExpirationUnit, unit));
}

void CTavikImportPgDelete::SetIntervalControls(int index, std::int32_t interval)
{
    STaskBlock& block = m_blocks[index];
    int position = -1;
    // Preset because SplitTaskInterval leaves the count alone for calendar units.
    std::uint32_t each = 1;
    SplitTaskInterval(interval, position, each);
    block.each = each;
    // The change-log combo has two items, so a position from the longer list, such as 2 for weeks,
    // clears the selection there.
    block.cbEachUnit.SetCurSel(position < block.cbEachUnit.GetCount() ? position : -1);
}

// ---- Window ----

void CTavikImportPgDelete::DoDataExchange(CDataExchange* pDX)
{
    CTavikImportPgBase::DoDataExchange(pDX);
    // Same order as m_summary: all elements by year, month and week, then library elements in the
    // same sequence. FillSummary fills the slots accordingly, so the two must change together.
    constexpr int kSummaryIds[6] = {IDC_ED_TOTAL_YEAR,   IDC_ED_TOTAL_MONTH,   IDC_ED_TOTAL_WEEK,
                                    IDC_ED_LIBRARY_YEAR, IDC_ED_LIBRARY_MONTH, IDC_ED_LIBRARY_WEEK};
    for (int i = 0; i < 6; ++i)
        DDX_Text(pDX, kSummaryIds[i], m_summary[i]);
    DDX_Text(pDX, IDC_ED_DELETE_AGE, m_deleteAge);
    DDX_Text(pDX, IDC_ED_DATA_EXPIRATION, m_blocks[0].expiration);
    DDX_Text(pDX, IDC_ED_LOG_EXPIRATION, m_blocks[1].expiration);
    DDX_Text(pDX, IDC_ED_DATA_EACH, m_blocks[0].each);
    DDX_Text(pDX, IDC_ED_LOG_EACH, m_blocks[1].each);
    DDX_Check(pDX, IDC_CH_DELETE_LIBRARY, m_deleteLibrary);
    DDX_Check(pDX, IDC_CH_DELETE_INTEGRITY, m_deleteIntegrity);
    DDX_Check(pDX, IDC_CH_DATA_LIBRARY, m_blocks[0].library);
    DDX_Check(pDX, IDC_CH_DATA_INTEGRITY, m_blocks[0].integrity);
    DDX_Check(pDX, IDC_CH_SCHEDULE_DATA, m_scheduleData);
    DDX_Check(pDX, IDC_CH_SCHEDULE_LOG, m_scheduleLog);
    DDX_Text(pDX, IDC_ST_PROGRESS_TEXT, m_strProgressText);
}

void CTavikImportPgDelete::CreateControls()
{
    CWnd& page = *this;
    // Positions are in dialog units, with the numbers of a resource template kept here in code.
    auto make = [&](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y, int cx,
                    int cy) { CreatePageControl(control, page, className, text, style, id, x, y, cx, cy); };

    make(m_gbSummary, L"Button", L"Summary", 0, 5109, 7, 7, 507, 56);
    constexpr UINT kRowIds[3] = {3095, 3096, 3097};
    constexpr UINT kTotalIds[3] = {3094, 1364, 1381};
    constexpr UINT kLibraryIds[3] = {1362, 1365, 1384};
    const wchar_t* const rows[3] = {L"Elements older than 1 year:", L"Elements older than 1 month:",
                                    L"Elements older than 1 week:"};
    for (int i = 0; i < 3; ++i) {
        // The three rows sit 14 units apart, at y = 20, 34 and 48; labels are placed 2 units lower
        // to line up with the text in the edits.
        const int y = 20 + 14 * i;
        make(m_stSummary[i], L"Static", rows[i], SS_LEFT, kRowIds[i], 14, y + 2, 110, 8);
        // Counts on the year, month and week ids being consecutive, in this order; the same holds
        // for the library ids below.
        make(m_edSummary[i], L"Edit", L"", kReadOnly, static_cast<UINT>(IDC_ED_TOTAL_YEAR + i), 128, y, 60, 12);
        make(m_stSummaryUnits[i], L"Static", L"total elements", SS_LEFT, kTotalIds[i], 192, y + 2, 60, 8);
        make(m_edSummary[3 + i], L"Edit", L"", kReadOnly, static_cast<UINT>(IDC_ED_LIBRARY_YEAR + i), 260, y, 60, 12);
        make(m_stSummaryUnits[3 + i], L"Static", L"library elements", SS_LEFT, kLibraryIds[i], 324, y + 2, 70, 8);
    }

    make(m_gbDelete, L"Button", L"Cleanup old Tavik data elements", 0, 5113, 7, 68, 507, 72);
    make(m_stDeleteOlder, L"Static", L"Delete elements older than", SS_LEFT, 5106, 14, 84, 96, 8);
    make(m_edDeleteAge, L"Edit", L"", kNumber, IDC_ED_DELETE_AGE, 112, 82, 36, 12);
    make(m_spDeleteAge, L"msctls_updown32", L"", kSpin, IDC_SP_DELETE_AGE, 148, 82, 11, 12);
    make(m_cbDeleteUnit, L"ComboBox", L"", kDropList, IDC_CB_DELETE_UNIT, 164, 82, 60, 60);
    make(m_chDeleteLibrary, L"Button", L"Delete library elements", WS_TABSTOP, IDC_CH_DELETE_LIBRARY, 232, 83, 100, 10);
    make(m_chDeleteIntegrity, L"Button", L"Integrity cleanup", WS_TABSTOP, IDC_CH_DELETE_INTEGRITY, 336, 83, 80, 10);
    make(m_pbDeleteNow, L"Button", L"&Delete Now", WS_TABSTOP, IDC_PB_DELETE_NOW, 440, 81, 66, 14);
    make(m_stOutdated, L"Static", L"", SS_LEFT, IDC_ST_OUTDATED, 14, 100, 492, 8);
    make(m_stProgressText, L"Static", L"", SS_LEFT, IDC_ST_PROGRESS_TEXT, 14, 112, 492, 8);
    make(m_prDelete, L"msctls_progress32", L"", WS_BORDER, IDC_PR_DELETE, 14, 124, 492, 10);

    // The data clean-up task.
    make(m_gbDataTask, L"Button", L"", 0, IDC_GB_DATA_TASK, 7, 145, 507, 98);
    // Placed on the top edge of a group box without a caption, so that box and label together act
    // as its title.
    make(m_chScheduleData, L"Button", L"", WS_TABSTOP, IDC_CH_SCHEDULE_DATA, 14, 145, 10, 10);
    make(m_stLabels[0], L"Static", L"Schedule Tavik data cleanup (Specify when this task should be performed)", SS_LEFT,
         IDC_ST_SCHEDULE_DATA, 26, 146, 300, 8);
    make(m_stLabels[1], L"Static", L"Start at:", SS_LEFT, IDC_ST_DATA_START, 14, 162, 52, 8);
    make(m_blocks[0].dpStart, L"SysDateTimePick32", L"", WS_TABSTOP, IDC_DP_DATA_START, 70, 160, 120, 14);
    make(m_stLabels[2], L"Static", L"Each:", SS_LEFT, IDC_ST_DATA_EACH, 14, 180, 52, 8);
    make(m_edEach[0], L"Edit", L"", kNumber, IDC_ED_DATA_EACH, 70, 178, 36, 12);
    make(m_blocks[0].spEach, L"msctls_updown32", L"", kSpin, IDC_SP_DATA_EACH, 106, 178, 11, 12);
    make(m_blocks[0].cbEachUnit, L"ComboBox", L"", kDropList, IDC_CB_DATA_EACH_UNIT, 122, 178, 80, 100);
    make(m_stLabels[3], L"Static", L"Delete elements older than", SS_LEFT, IDC_ST_DATA_EXPIRATION, 14, 198, 96, 8);
    make(m_edExpiration[0], L"Edit", L"", kNumber, IDC_ED_DATA_EXPIRATION, 112, 196, 36, 12);
    make(m_blocks[0].spExpiration, L"msctls_updown32", L"", kSpin, IDC_SP_DATA_EXPIRATION, 148, 196, 11, 12);
    make(m_blocks[0].cbExpirationUnit, L"ComboBox", L"", kDropList, IDC_CB_DATA_EXPIRATION_UNIT, 164, 196, 60, 60);
    make(m_chDataLibrary, L"Button", L"Delete library elements", WS_TABSTOP, IDC_CH_DATA_LIBRARY, 232, 197, 100, 10);
    make(m_chDataIntegrity, L"Button", L"Integrity cleanup", WS_TABSTOP, IDC_CH_DATA_INTEGRITY, 336, 197, 80, 10);
    make(m_stLabels[4], L"Static", L"Info:", SS_LEFT, IDC_ST_DATA_INFO, 14, 226, 24, 8);
    make(m_blocks[0].stTrigger, L"Static", L"Triggers in: 5d, 7m and 13s", SS_LEFT, IDC_ST_DATA_TRIGGER, 40, 226, 466,
         8);

    // The change-log clean-up task.
    make(m_gbLogTask, L"Button", L"", 0, IDC_GB_LOG_TASK, 7, 248, 507, 96);
    // Created disabled: the change-log task is shown as ticked but can't be switched off, which
    // matches OnWizardFinish adding it without asking.
    make(m_chScheduleLog, L"Button", L"", WS_DISABLED, IDC_CH_SCHEDULE_LOG, 14, 248, 10, 10);
    make(m_stLabels[5], L"Static", L"Cleanup Tavik changelog (Specify when this task should be performed)", SS_LEFT,
         IDC_ST_SCHEDULE_LOG, 26, 249, 300, 8);
    make(m_stLabels[6], L"Static", L"Start at:", SS_LEFT, IDC_ST_LOG_START, 14, 265, 52, 8);
    make(m_blocks[1].dpStart, L"SysDateTimePick32", L"", WS_TABSTOP, IDC_DP_LOG_START, 70, 263, 120, 14);
    make(m_stLabels[7], L"Static", L"Each:", SS_LEFT, IDC_ST_LOG_EACH, 14, 283, 52, 8);
    make(m_edEach[1], L"Edit", L"", kNumber, IDC_ED_LOG_EACH, 70, 281, 36, 12);
    make(m_blocks[1].spEach, L"msctls_updown32", L"", kSpin, IDC_SP_LOG_EACH, 106, 281, 11, 12);
    make(m_blocks[1].cbEachUnit, L"ComboBox", L"", kDropList, IDC_CB_LOG_EACH_UNIT, 122, 281, 80, 60);
    make(m_stLabels[8], L"Static", L"Delete changelog entries older than", SS_LEFT, IDC_ST_LOG_EXPIRATION, 14, 301, 124,
         8);
    make(m_edExpiration[1], L"Edit", L"", kNumber, IDC_ED_LOG_EXPIRATION, 140, 299, 36, 12);
    make(m_blocks[1].spExpiration, L"msctls_updown32", L"", kSpin, IDC_SP_LOG_EXPIRATION, 176, 299, 11, 12);
    make(m_blocks[1].cbExpirationUnit, L"ComboBox", L"", kDropList, IDC_CB_LOG_EXPIRATION_UNIT, 192, 299, 60, 60);
    make(m_stLabels[9], L"Static", L"Info:", SS_LEFT, IDC_ST_LOG_INFO, 14, 327, 24, 8);
    make(m_blocks[1].stTrigger, L"Static", L"Triggers in: 5d, 7m and 13s", SS_LEFT, IDC_ST_LOG_TRIGGER, 40, 327, 466,
         8);
}

BOOL CTavikImportPgDelete::OnInitDialog()
{
    // Has to come first, since the steps below address the controls: combos are filled, spin
    // buttons get their edits and the data exchange looks controls up by id.
    CreateControls();
    CTavikImportPgBase::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    FillSummary();
    // The defaults and combo items must be in place before ReadTask, which selects units by
    // searching the items and overwrites the defaults with stored values.
    InitDeleteControls();
    InitScheduleControls();
    AddAnchors();
    m_timerId = SetTimer(kTimerId, 1000);
    // A stored task replaces the defaults of its block. If none can be read, the defaults stay and
    // are what the user sees.
    ReadTask(0);
    ReadTask(1);
    // Brings the members to the controls before the recount below, which starts by reading the
    // controls back and would otherwise pick up blank fields.
    UpdateData(FALSE);
    RefreshCommandStates();
    RecountOutdatedElements();
    // Called directly so that the trigger lines show real values at once, instead of the
    // placeholder text until the first tick.
    OnTimer(kTimerId);
    return TRUE;
}

void CTavikImportPgDelete::FillSummary()
{
    // Without a sheet the summary members keep their values and the page still opens.
    CTavikImportSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // A kind that is absent from the map counts as 0; find is used because the maps are const and
    // must not gain entries.
    const auto value = [](const std::map<EVDataElementKind, std::int64_t>& counts, EVDataElementKind kind) {
        const auto found = counts.find(kind);
        return found == counts.end() ? 0u : static_cast<unsigned int>(found->second);
    };
    const TalmoQZImporterWrapper::SVTavikDataElementBaseCounts& counts = sheet->m_baseCounts;
    m_summary[0] = value(counts.year, TalmoQZImporterWrapper::eDataElementAll);
    m_summary[1] = value(counts.month, TalmoQZImporterWrapper::eDataElementAll);
    m_summary[2] = value(counts.week, TalmoQZImporterWrapper::eDataElementAll);
    m_summary[3] = value(counts.year, TalmoQZImporterWrapper::eDataElementLibrary);
    m_summary[4] = value(counts.month, TalmoQZImporterWrapper::eDataElementLibrary);
    m_summary[5] = value(counts.week, TalmoQZImporterWrapper::eDataElementLibrary);
}

// Sets the defaults for deleting now and for both expirations: two weeks for data elements, one
// day for change-log entries.
void CTavikImportPgDelete::InitDeleteControls()
{
    m_deleteAge = 2;
    AddUnits(m_cbDeleteUnit, kAgeUnits, std::size(kAgeUnits));
    m_cbDeleteUnit.SetCurSel(0);
    SetupSpin(m_spDeleteAge, m_edDeleteAge);
    m_deleteLibrary = 0;
    m_deleteIntegrity = 0;
    m_uiOutdated = 0;

    m_blocks[0].expiration = 2;
    AddUnits(m_blocks[0].cbExpirationUnit, kAgeUnits, std::size(kAgeUnits));
    m_blocks[0].cbExpirationUnit.SetCurSel(0);
    m_blocks[1].expiration = 1;
    AddUnits(m_blocks[1].cbExpirationUnit, kLogExpirationUnits, std::size(kLogExpirationUnits));
    // Position 1 of kLogExpirationUnits is days.
    m_blocks[1].cbExpirationUnit.SetCurSel(1);
    SetupSpin(m_blocks[0].spExpiration, m_edExpiration[0]);
    SetupSpin(m_blocks[1].spExpiration, m_edExpiration[1]);
    m_blocks[0].library = 0;
    m_blocks[0].integrity = 0;

    m_stOutdated.SetTextColor(kColorOutdated);
    m_prDelete.SetStep(1);
    // An empty range until OnDeleteNow or the first progress report sets the real maximum.
    m_prDelete.SetRange32(0, 0);
}

void CTavikImportPgDelete::InitScheduleControls()
{
    m_scheduleLog = 1;
    m_scheduleData = 1;
    const std::wstring format = kez::controls::DateTimePickerFormat();
    for (int index = 0; index < 2; ++index) {
        STaskBlock& block = m_blocks[index];
        block.dpStart.SetFormat(format.c_str());
        // Both combos draw on the same table; the change-log one just takes fewer leading entries,
        // which keeps the positions valid for both.
        AddUnits(block.cbEachUnit, kIntervalUnits, index == 0 ? std::size(kIntervalUnits) : kLogIntervalUnitCount);
        block.cbEachUnit.SetCurSel(
            FindData(block.cbEachUnit, index == 0 ? CDBTask::eIntervalUnitWeeks : CDBTask::eIntervalUnitDays));
        block.each = 1;
        SetupSpin(block.spEach, m_edEach[index]);
        // The data task starts tomorrow at 00:00 and the change-log task an hour later, at 01:00,
        // so by default the two do not start together.
        SetPickerTime(block.dpStart, TodayLocalMidnight(index == 0 ? kDay : kDay + kHour));
        block.stTrigger.SetTextColor(kColorTrigger);
    }
}

void CTavikImportPgDelete::AddAnchors()
{
    // These controls stretch with the width of the page. The two literal ids are the summary and
    // delete group boxes from CreateControls.
    for (UINT id : {5109u, 5113u, static_cast<UINT>(IDC_PR_DELETE), static_cast<UINT>(IDC_ST_DATA_EXPIRATION),
                    static_cast<UINT>(IDC_GB_DATA_TASK)})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
}

void CTavikImportPgDelete::RefreshCommandStates()
{
    // FALSE leaves controls without an update handler as they are; TRUE would disable them,
    // including the fields of the change-log task.
    UpdateDialogControls(this, FALSE);
}

BOOL CTavikImportPgDelete::OnSetActive()
{
    if (CWnd* sheet = GetParent()) {
        // Posted instead of sent, so the sheet handles it after the page activation has finished;
        // changing the wizard buttons during the activation may be overridden.
        sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
        if (CWnd* finish = sheet->GetDlgItem(ID_WIZFINISH))
            finish->SetWindowTextW(L"Finish");
    }
    PostMessage(GetTavikImporterMsgUpdateUI());
    return TRUE;
}

// Cancelling is allowed at any time and without a question; the questions are asked only in
// OnWizardFinish.
BOOL CTavikImportPgDelete::OnQueryCancel()
{
    return TRUE;
}

// Empty so that the Cancel command does not close the page on its own.
void CTavikImportPgDelete::OnCancel() {}

// Frees nothing: the page object outlives its window and remains the owner's to delete.
void CTavikImportPgDelete::PostNcDestroy() {}

void CTavikImportPgDelete::OnAfterChangingServer() {}

// Returns true for every id, so this page does not hold up the detaching of a server; id 0 is
// merely reported.
bool CTavikImportPgDelete::OnPreDetachServer(std::uint16_t serverId)
{
    if (serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No server to detach.", true);
    return true;
}

void CTavikImportPgDelete::OnClose()
{
    // Hides the page before the default handling of WM_CLOSE takes over.
    ShowWindow(SW_HIDE);
    Default();
}

void CTavikImportPgDelete::OnDestroy()
{
    // Stops the timer while the window still exists. The zeroed id then makes OnTimer return at
    // once if it is called later.
    if (m_timerId != 0)
        KillTimer(m_timerId);
    m_timerId = 0;
    CTavikImportPgBase::OnDestroy();
}

LRESULT CTavikImportPgDelete::OnUpdateDataMessage(WPARAM wParam, LPARAM)
{
    // A zero wParam copies members to controls, as the post in OnDeleteProgress asks for; any
    // other value reads the controls.
    UpdateData(wParam != 0 ? TRUE : FALSE);
    return 0;
}

// ---- Deleting now ----

void CTavikImportPgDelete::OnRecount()
{
    RecountOutdatedElements();
}

// Asks the sheet how many elements are older than the chosen age and stores the result in
// m_uiOutdated. Runs after every change of the age, its unit or either check box of the delete
// group.
void CTavikImportPgDelete::RecountOutdatedElements()
{
    // Without a window there are no controls to read.
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    if (m_cbDeleteUnit.GetCurSel() < 0)
        return;
    const std::uint32_t age = DeleteAgeSeconds();
    // With the library box ticked every element counts, otherwise only those outside the library.
    // OnDeleteNow picks the kind by the same rule, so the number shown matches what it asks to
    // delete.
    const EVDataElementKind kind =
        m_deleteLibrary != 0 ? TalmoQZImporterWrapper::eDataElementAll : TalmoQZImporterWrapper::eDataElementNonLibrary;
    std::int64_t count = 0;
    if (CTavikImportSheet* sheet = GetSheet())
        count = sheet->GetDataElementCountBeforeTime(age, kind);
    // A negative count from the sheet is taken as nothing to delete, which also keeps it from
    // wrapping into a huge unsigned number.
    m_uiOutdated = count < 0 ? 0 : static_cast<std::uint64_t>(count);
    m_stOutdated.SetWindowTextW(
        m_uiOutdated == 0 ? L"" : (Grouped(m_uiOutdated) + L" outdated elements can be deleted.").c_str());
    UpdateData(FALSE);
    // Needed because the state of the delete button depends on the new count.
    RefreshCommandStates();
}

void CTavikImportPgDelete::OnDeleteNow()
{
    UpdateData(TRUE);
    // An age of 0 would cover every element, so deletion does not start without a positive age and
    // a unit.
    if (m_deleteAge == 0 || m_cbDeleteUnit.GetCurSel() < 0)
        return;
    const std::uint32_t age = DeleteAgeSeconds();
    if (age == 0)
        return;
    // The last count serves as maximum until the progress reports bring their own.
    m_uiProgressTotal = m_uiOutdated;
    m_uiProgressPos = 0;
    // The progress bar works with signed 32-bit limits, so a larger total is capped for the bar,
    // while the member keeps the full value.
    m_prDelete.SetRange32(0, static_cast<int>(m_uiProgressTotal > INT32_MAX ? INT32_MAX : m_uiProgressTotal));
    m_prDelete.SetPos(0);
    const EVDataElementKind kind =
        m_deleteLibrary != 0 ? TalmoQZImporterWrapper::eDataElementAll : TalmoQZImporterWrapper::eDataElementNonLibrary;
    // The sheet takes a signed 32-bit age: 68 years are 2144448000 seconds and fit, 69 years are
    // 2175984000 and are capped to 2147483647.
    if (CTavikImportSheet* sheet = GetSheet())
        sheet->ExecuteDataElementDeletion(static_cast<std::int32_t>(age > INT32_MAX ? INT32_MAX : age), kind,
                                          m_deleteIntegrity != 0);
}

// Takes over data and deletes it at the end, even if the page has no window, so the caller must
// pass a heap object and not touch it afterwards.
void CTavikImportPgDelete::OnDeleteProgress(int kind, TalmoQZImporterWrapper::IImporter::SProgressData* data)
{
    if (!data)
        return;
    HideProgress();
    // Negative values are raised to 0 before the conversion to unsigned numbers.
    m_uiProgressTotal = data->iMaximum < 0 ? 0 : static_cast<std::uint64_t>(data->iMaximum);
    m_uiProgressPos = data->iCurrent < 0 ? 0 : static_cast<std::uint32_t>(data->iCurrent);
    if (GetSafeHwnd()) {
        // The exchange covers the whole page, so it runs only when the text really changed.
        if (data->strText != m_strProgressText) {
            m_strProgressText = data->strText;
            UpdateData(FALSE);
        }
        const int upper = static_cast<int>(m_uiProgressTotal > INT32_MAX ? INT32_MAX : m_uiProgressTotal);
        int lower = 0;
        int current = 0;
        m_prDelete.GetRange(lower, current);
        // Sets the range only for a new maximum, as reports arrive repeatedly with the same one.
        if (current != upper)
            m_prDelete.SetRange32(0, upper);
        // Kind -1 shows the total in place of the current position. With a total of 200 and a
        // position of 50 the bar reads "25%  (50/200)"; with kind -1 it reads "100%  (200/200)".
        const std::uint64_t shown = kind == -1 ? m_uiProgressTotal : m_uiProgressPos;
        // An empty total shows as done.
        const auto percent = m_uiProgressTotal == 0
                                 ? 100u
                                 : static_cast<std::uint32_t>(std::lround(static_cast<double>(shown) * 100.0 /
                                                                          static_cast<double>(m_uiProgressTotal)));
        wchar_t head[32];
        std::swprintf(head, std::size(head), L"%u%%  (", percent);
        m_prDelete.SetWindowTextW((head + Grouped(shown) + L"/" + Grouped(m_uiProgressTotal) + L")").c_str());
        m_prDelete.SetPos(static_cast<int>(m_uiProgressPos > INT32_MAX ? INT32_MAX : m_uiProgressPos));
        PostMessage(g_msgUpdateData, 0, 0);
    }
    delete data;
}

void CTavikImportPgDelete::OnUpdateDeleteNow(CCmdUI* pCmdUI)
{
    // The integrity clean-up can run by itself, so the button is also enabled with no outdated
    // elements. The box is read from the control, which is current even before an exchange.
    pCmdUI->Enable(m_uiOutdated != 0 || m_chDeleteIntegrity.GetCheck() == BST_CHECKED);
}

// ---- Schedules ----

void CTavikImportPgDelete::OnUpdateDataTaskControls(CCmdUI* pCmdUI)
{
    // Reads the control instead of m_scheduleData, so the state is right even if no exchange has
    // run since the click.
    pCmdUI->Enable(m_chScheduleData.GetCheck() == BST_CHECKED);
}

// Disables the count for calendar units, where IntervalOfUnitCode ignores it, and for the data row
// also while its task is switched off.
void CTavikImportPgDelete::OnUpdateIntervalControls(CCmdUI* pCmdUI)
{
    const bool data = pCmdUI->m_nID == IDC_ED_DATA_EACH || pCmdUI->m_nID == IDC_SP_DATA_EACH;
    if (data && m_chScheduleData.GetCheck() != BST_CHECKED) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const std::optional<DWORD_PTR> unit = SelectedData(m_blocks[data ? 0 : 1].cbEachUnit);
    // Relies on the codes from monthly to yearly forming one unbroken range; a new unit code
    // placed among them would be treated as a calendar unit. With no unit selected the count stays
    // enabled.
    pCmdUI->Enable(!(unit && *unit >= CDBTask::eIntervalUnitMonthly && *unit <= CDBTask::eIntervalUnitYearly));
}

void CTavikImportPgDelete::OnIntervalUnitChanged()
{
    UpdateControls();
    RefreshCommandStates();
    // Refreshes the trigger text right away instead of with the next tick.
    OnTimer(kTimerId);
}

void CTavikImportPgDelete::OnScheduleDataClicked()
{
    // Brings the new state of the box into the member before IsDataScheduled is asked.
    UpdateData(TRUE);
    // OnTimer skips the data block while it is switched off, so this text stays until the box is
    // ticked again.
    if (!IsDataScheduled())
        m_blocks[0].stTrigger.SetWindowTextW(L"(Not scheduled)");
    OnTimer(kTimerId);
    RefreshCommandStates();
}

// Recomputes the "triggers in" line of both blocks from the values now in the controls, saved or
// not. It runs every second and is also called directly after changes.
void CTavikImportPgDelete::OnTimer(UINT_PTR nIDEvent)
{
    // The check of m_timerId covers the direct calls too: once the timer has been stopped, they do
    // nothing.
    if (nIDEvent != kTimerId || m_timerId == 0 || !GetSafeHwnd())
        return;
    for (int index : {0, 1}) {
        if (index == 0 && m_chScheduleData.GetCheck() != BST_CHECKED)
            continue;
        STaskBlock& block = m_blocks[index];
        const std::optional<DWORD_PTR> unit = SelectedData(block.cbEachUnit);
        if (!unit)
            return;
        std::wstring text;
        // Reads the edit directly, because a page-wide exchange every second would interfere with
        // typing. An empty field counts as 0.
        m_edEach[index].GetWindowText(text);
        const auto each = static_cast<std::uint32_t>(std::wcstoul(text.c_str(), nullptr, 10));
        const std::optional<std::int32_t> interval = IntervalOfUnitCode(static_cast<std::uint32_t>(*unit), each);
        if (!interval)
            return;
        // Built the same way as the task in AddTask, with no end and the picker's time as start,
        // so the preview follows what would be stored.
        STriggersIn trigger;
        trigger.Realtime = false;
        trigger.Start = kez::controls::TimeOfPicker(block.dpStart).value_or(0);
        trigger.End = 0;
        trigger.Interval = *interval;
        trigger.ClockOffset = 0;
        if (STriggersIn::GetNextRunTime(trigger) == STriggersIn::Expired) {
            // The id is cleared only if the timer was really stopped, so OnDestroy can still end
            // it otherwise.
            if (KillTimer(m_timerId))
                m_timerId = 0;
            block.stTrigger.SetTextColor(kColorExpired);
            block.stTrigger.SetWindowTextW(L"Expired!");
            return;
        }
        const AD<STriggersIn> value(trigger);
        TriggerTexter().GetText(text, &value);
        block.stTrigger.SetWindowTextW(text.c_str());
    }
}

// ---- Tasks ----

bool CTavikImportPgDelete::ReadTask(int index)
{
    STaskBlock& block = m_blocks[index];
    // The id selects which task to load; application id and host are set along with it.
    block.task.TaskID = CUUID(kez::utils::WideToNarrow(kKinds[index].taskId).c_str());
    block.task.ApplicationID = CUUID(kez::utils::WideToNarrow(kApplicationId).c_str());
    block.task.Host = kHost;
    CTavikImportSheet* sheet = GetSheet();
    // Returns true on each path, so a missing sheet, session or task is not an error: the block
    // just keeps its defaults.
    if (!sheet)
        return true;
    CVAcquireExecuteSession borrowed(sheet->GetDestinationServerId(),
                                     L"CTavikImportPgDelete::ReadTask: CVDBAdmin::GetSessionLimit", nullptr);
    CKezDbServerBase* session = borrowed.GetSession();
    if (!session)
        return true;
    CVDBConstants::DBERROR error;
    if (!CDBTask::ReadTask(session, block.task, error, &block.row)) {
        // A null id records that the task does not exist yet. AddTask tests it to choose between
        // writing a new task and updating a stored one.
        block.task.TaskID = CUUID();
        return true;
    }
    // The settings of the clean-up live in the task's command as XML; the command classes parse it
    // here and build it in AddTask.
    const std::string xml = kez::utils::WideToUtf8(block.task.Command);
    std::uint32_t expiration = 0;
    if (index == 0) {
        const NVCommands::CVCleanupTavikDataelementsTaskCommand command(xml);
        block.library = command.GetCleanupLibraryElements() ? 1 : 0;
        block.integrity = command.GetIntegrityCleanup() ? 1 : 0;
        expiration = command.GetExpirationInterval();
    } else {
        const NVCommands::CVCleanupTavikChangelogTaskCommand command(xml);
        expiration = command.GetExpirationInterval();
    }
    // Numbers and check boxes go into members, which OnInitDialog pushes to the controls after
    // both reads; units and start time are set in the controls directly.
    if (GetSafeHwnd()) {
        SetExpirationControls(index, expiration);
        SetPickerTime(block.dpStart, block.task.StartDateTime);
        SetIntervalControls(index, block.task.Interval);
    }
    return true;
}

// The update flag chooses between "updated" and "written" in the message.
void CTavikImportPgDelete::ShowWriteFailure(int index, const std::wstring& reason, bool update)
{
    const std::wstring text = std::wstring(L"This Tavik ") + kKinds[index].word + L" cleanup task could NOT be " +
                              (update ? L"updated" : L"written") + L"!\n\nThe reason for this is:\n" + reason;
    ShowAppMessageBox(text.c_str(), L"Error", MB_ICONERROR, 0);
}

// Checks the server, builds the task from the block's controls and stores it. Returns false if
// nothing was stored, in some cases without a message of its own; OnWizardFinish then asks whether
// to close anyway.
bool CTavikImportPgDelete::AddTask(int index)
{
    // Everything below uses the members, so a failed exchange ends the attempt.
    if (!UpdateData(TRUE))
        return false;
    CTavikImportSheet* sheet = GetSheet();
    const std::uint16_t serverId = sheet ? sheet->GetDestinationServerId() : 0;
    if (serverId == 0)
        return false;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    // The sheet's server is no longer connected: nothing can be written.
    if (!server) {
        ShowWriteFailure(index, L"The server is not available anymore.", false);
        return false;
    }
    if (!server->Supports(CKezDbI::eFeatureTavik)) {
        ShowAppMessageBox(L"This server does not support Tavik data.", L"Error", MB_ICONERROR, 0);
        return false;
    }
    STaskBlock& block = m_blocks[index];
    // A task loaded by ReadTask, or stored by an earlier successful call, has a command; an empty
    // one marks a task that is being created.
    const bool isNew = block.task.Command.empty();
    if (isNew) {
        if (server->GetServerType() == CKezDbI::eServerTypeReplication) {
            const std::wstring text = std::wstring(L"You cannot schedule or modify a Tavik ") + kKinds[index].word +
                                      L" cleanup task on a replication server";
            ::MessageBoxW(GetSafeHwnd(), text.c_str(), L"Note", MB_ICONEXCLAMATION);
            return false;
        }
        if (server->GetUser().GetGroupID() != 1) {
            const std::wstring text = std::wstring(L"You must be logged in as a member of group "
                                                   L"'Administrator'\nto be able to schedule or modify a Tavik ") +
                                      kKinds[index].word + L" cleanup task";
            ::MessageBoxW(GetSafeHwnd(), text.c_str(), L"Note", MB_ICONEXCLAMATION);
            return false;
        }
    }

    // Works on a copy, so a failure further down leaves the block unchanged and Finish can be
    // tried again.
    CDBTask task = block.task;
    task.ApplicationID = CUUID(kez::utils::WideToNarrow(kApplicationId).c_str());
    task.Host = kHost;
    task.OwnerID = 1;
    std::string xml;
    // Only the data task knows library elements and the integrity clean-up; both tasks carry an
    // expiration in seconds.
    if (index == 0) {
        NVCommands::CVCleanupTavikDataelementsTaskCommand command;
        command.SetExpirationInterval(ExpirationSeconds(block));
        command.SetCleanupLibraryElements(block.library != 0);
        command.SetIntegrityCleanup(block.integrity != 0);
        xml = command.GetXML();
    } else {
        NVCommands::CVCleanupTavikChangelogTaskCommand command;
        command.SetExpirationInterval(ExpirationSeconds(block));
        xml = command.GetXML();
    }
    task.Command = kez::utils::Utf8ToWide(xml);
    // Reset on every save, so updating a paused task makes it active again. An end time of 0
    // matches the preview in OnTimer, which uses no end either.
    task.Cleanup = false;
    task.Paused = false;
    task.EndDateTime = 0;
    task.StartDateTime = kez::controls::TimeOfPicker(block.dpStart).value_or(0);
    task.Name = kKinds[index].name;
    task.ModificationDate = Now();
    // An update keeps the creation date that came with the stored task.
    if (isNew)
        task.CreationDate = task.ModificationDate;

    const std::optional<DWORD_PTR> unit = SelectedData(block.cbEachUnit);
    if (!unit)
        return false;
    const std::optional<std::int32_t> interval = IntervalOfUnitCode(static_cast<std::uint32_t>(*unit), block.each);
    if (!interval)
        return false;
    task.Interval = *interval;

    CVAcquireExecuteSession borrowed(serverId, L"CTavikImportPgDelete::AddTask: CDBTask::WriteTask/CDBTask::UpdateTask",
                                     nullptr);
    CKezDbServerBase* session = borrowed.GetSession();
    if (!session) {
        ShowWriteFailure(index, L"No execute session for this server could be acquired.", false);
        return false;
    }
    CVDBConstants::DBERROR error;
    CVDBRow row = block.row;
    // Decided by the id and not by the command, as ReadTask cleared the id when it found no task.
    const bool update = !task.TaskID.IsNull();
    bool written = false;
    if (update) {
        written = CDBTask::UpdateTask(session, task, &row, error);
    } else {
        // The fixed id is assigned after update has been worked out; set earlier, it would make a
        // new task look like a stored one.
        task.TaskID = CUUID(kez::utils::WideToNarrow(kKinds[index].taskId).c_str());
        written = CDBTask::WriteTask(session, task, error, &row);
    }
    if (!written) {
        ShowWriteFailure(index, CKezDbServerBase::GetErrorString(error, false, false), update);
        return false;
    }
    // Keeps the stored state, including the id and the command, so another call for this block
    // becomes an update.
    block.task = task;
    block.row = row;
    return true;
}

BOOL CTavikImportPgDelete::OnWizardFinish()
{
    // Brings the schedule box and the numbers into the members before IsDataScheduled is asked.
    UpdateData(TRUE);
    if (m_uiOutdated != 0) {
        const std::wstring text = L"There are " + Grouped(m_uiOutdated) +
                                  L" outdated elements which have not been deleted yet.\nDo you want to close this "
                                  L"wizard without deleting this outdated elements?";
        // "No" is the default button, and any answer but "Yes" keeps the wizard open.
        if (ShowAppMessageBox(text.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES)
            return FALSE;
    }
    if (!IsDataScheduled()) {
        if (ShowAppMessageBox(L"Are you sure to close this wizard, without defining a Tavik data cleanup task?",
                              nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES) {
            // Declining to close without the task ticks the box again. The exchange, the command
            // states and the trigger line must follow, since setting the member alone changes
            // nothing on screen.
            m_scheduleData = 1;
            UpdateData(FALSE);
            RefreshCommandStates();
            OnTimer(kTimerId);
            return FALSE;
        }
    }
    // Shared by both tasks: after a failure the user decides whether the wizard closes or stays
    // open for another try.
    const auto goOn = [] {
        return ShowAppMessageBox(L"Adding the cleanup task failed!\nClose the wizard anyway?", nullptr,
                                 MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, 0) == IDYES;
    };
    // The change-log task is stored first and without a condition, as its box can't be unticked.
    if (!AddTask(1))
        return goOn() ? TRUE : FALSE;
    // Reached only after the change-log task was stored, and skipped if the data task is switched
    // off.
    if (IsDataScheduled() && !AddTask(0))
        return goOn() ? TRUE : FALSE;
    // Shown only when everything requested has been stored, because the tasks also need the
    // clean-up options to be enabled.
    ShowAppMessageBox(kImportant, nullptr, MB_ICONINFORMATION, 0);
    return TRUE;
}
