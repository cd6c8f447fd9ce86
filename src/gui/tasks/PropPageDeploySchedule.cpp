/*
 * Runs the property page on which a user picks a deploy agent, names the task and sets when it
 * runs, both for a new task in the wizard and for an existing one. Edits go into m_data while
 * m_dataLoaded keeps the state to compare with, so changed labels and the sheet's modified flag
 * follow from comparing the two. The agent list arrives later: OnInitDialog starts a search, a
 * registered message delivers the result, and the agent's selection handler then enables the rest,
 * down through schedule, trigger mode and interval unit. Handlers write the record first and then
 * call the methods that read it to set the controls. Realtime is ruled by a map of reasons against
 * it, which the agent, the source server and the data page feed. Validate checks the finished
 * record, stopping at the first failure.
 */
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/controls/DateTimePickerTimes.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QIcon>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using SchedulePage = CPropPageDeploySchedule;

// Feature numbers passed through AgentSupports to IsDeployAgentFeatureSupported. Both sides must
// use the same values, so they cannot be renumbered here alone.
constexpr unsigned kAgentFeatureRealTime = 1;
constexpr unsigned kAgentFeatureHighAvailability = 2;
constexpr unsigned kAgentFeatureNewerServers = 8;
constexpr unsigned kAgentFeatureOriginalDDC = 9;
constexpr unsigned kAgentFeatureTavikData = 14;
constexpr unsigned kAgentFeatureDateSyncOptions = 15;

const wchar_t kNotSet[] = L"Not set";
const wchar_t kNoAgentAvailable[] = L"No deploy agent available";
// ApplyNoAgent compares the text shown in the note label with this constant to decide whether the
// note stays visible, so the label must be given exactly this string.
const wchar_t kNoAgentAvailableNote[] = L"No deploy agent available!";
const wchar_t kNotAvailable[] = L"N/A";
const wchar_t kTitleChoose[] = L"Deploy agent (Choose the one which should execute the task!)";
const wchar_t kTitleSearching[] = L"Deploy agent (Searching for available deploy agents...)";
const wchar_t kTitleFixed[] = L"Deploy agent";
const wchar_t kSearching[] = L"Searching for available deploy agents...";
// The single quotes make the date picker show the word as literal text. Without them it would read
// format letters inside the word, such as the t in irrelevant, which stands for the AM/PM mark.
const wchar_t kIrrelevantFormat[] = L"'irrelevant'";
const wchar_t kForeverFormat[] = L"'forever'";

// Two conditions have two wordings each: one set when an agent is selected, the other when the
// data page reports a change. Both wordings go under the same reason key, so the later one
// replaces the earlier.
const wchar_t kReasonNotOnlyFoldersOnSelection[] =
    L"The data to deploy to must contain just one single folder/project!";
const wchar_t kReasonNotOnlyFoldersFromData[] = L"The data to deploy to does not only contain folders/projects!";
const wchar_t kReasonSearchBased[] = L"Search based deploy tasks cannot be scheduled in Realtime!";
const wchar_t kReasonSyncOptions[] =
    L"Synchronize options are not available, because only 'data' under root must be in objects!";
const wchar_t kReasonMoreThanOneOnSelection[] = L"The data to deploy to contains more than just one folder/project!";
const wchar_t kReasonMoreThanOneFromData[] = L"The data to deploy to consists of more than one folder/project!";
const wchar_t kReasonOriginalDDC[] = L"The deploy agents uses the original DDC behavior!";

// The unit combo's entries after the empty one, in list order.
struct SUnitEntry
{
    // Stored as the combo entry's item data, which is how a selection is turned back into a unit
    // without looking at its text or position.
    std::int32_t unit;
    const wchar_t* text;
};
// The combo is created without sorting, so this order is what the user sees. Seconds has no entry:
// a record in seconds leaves the combo without a selection, and the record then keeps its unit.
constexpr SUnitEntry kUnitEntries[] = {
    {SchedulePage::eUnitMinutes, L"minute(s)"},
    {SchedulePage::eUnitHours, L"hour(s)"},
    {SchedulePage::eUnitDays, L"day(s)"},
    {SchedulePage::eUnitWeeks, L"week(s)"},
    {SchedulePage::eUnitMonthly, L"monthly"},
    {SchedulePage::eUnitMonthlyUltimo, L"monthly ultimo"},
    {SchedulePage::eUnitQuarterly, L"quarterly"},
    {SchedulePage::eUnitQuarterlyUltimo, L"quarterly ultimo"},
    {SchedulePage::eUnitHalfYearly, L"half-yearly"},
    {SchedulePage::eUnitYearly, L"yearly"},
};

// Reports a broken assumption without deciding what happens next. Callers supply their own
// fallback, such as returning early or turning an entry into a not found one.
void ReportFailedAssertion()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
}

std::int64_t Now()
{
    // Whole seconds since the epoch, the same unit as the start, the end and the agents' clock
    // offsets, so the values can be added and compared directly. The time comes from the shared
    // clock object.
    return std::chrono::system_clock::to_time_t(kez::win::CurrentClock().SystemNow());
}

bool IsOnceMode(std::int32_t mode)
{
    // These two modes have neither an end nor an interval, which is why the page blanks both for
    // them.
    return mode == SchedulePage::eTriggerOnceImmediate || mode == SchedulePage::eTriggerOnce;
}

bool IsCalendarUnit(std::int32_t unit)
{
    // A range test, so it holds as long as the calendar units lie together in the enum with
    // monthly first and yearly last. Their length varies, so they have a rule in place of a count.
    return unit >= SchedulePage::eUnitMonthly && unit <= SchedulePage::eUnitYearly;
}

void SetPickerTime(CDateTimeCtrl& picker, std::int64_t time)
{
    // If the time cannot be converted to local time, the picker keeps what it shows.
    if (const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(time))
        picker.SetTime(&*local);
}

int FindItemData(const CComboBox& combo, DWORD_PTR data)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == data)
            return i;
    // Minus one can be handed straight to SetCurSel, which then clears the selection.
    return -1;
}

std::wstring Widened(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}

std::wstring VersionText(const DBVERSION& version)
{
    return Widened(version.ToString(true));
}

// "1h, 2m, 5s ahead" / "... behind" of a clock offset.
std::wstring OffsetText(std::int64_t offset)
{
    // The sign goes into the wording and the amount is formatted without it: an offset of -90 is
    // formatted as 90 seconds followed by " behind". Zero would also read as behind, so callers
    // ask for this text only when the offset is not zero.
    const std::uint64_t seconds = static_cast<std::uint64_t>(offset < 0 ? -offset : offset);
    return KezUtilities::FormatDuration(seconds, false, false) + (offset >= 1 ? L" ahead" : L" behind");
}

bool AgentSupports(const DBVERSION& version, unsigned feature, DBVERSION* minimum = nullptr)
{
    // The check also fills in the first version that has the feature. It is handed out whatever
    // the answer, because callers need it both for "update at least to" messages and to name the
    // version from which a stricter demand applies.
    SDeployAgentFeatureCheck check;
    const bool supported = IsDeployAgentFeatureSupported(version, feature, &check);
    if (minimum)
        *minimum = check.m_versionMin;
    return supported;
}

// The source server when it is connected.
CKezDbServer* OpenServer(std::uint16_t id)
{
    CKezDbServers* servers = CKezDbServers::GetInstance();
    CKezDbServer* server = servers ? servers->GetServer(id) : nullptr;
    // Null stands for three cases alike: no server list, an unknown id, or a server that is not
    // open. Callers then skip the checks that need the source server.
    return server && server->IsOpen() ? server : nullptr;
}

// An agent that serves as another agent's high-availability partner is not offered.
bool IsServingAsPartner(const CKezQZDeployAgentInfo& info)
{
    // For an agent without the high-availability feature the two mode fields are not looked at,
    // and it is offered like any other.
    if (!AgentSupports(info.m_version, kAgentFeatureHighAvailability))
        return false;
    const std::uint32_t current = info.m_uiHAMode;
    const std::uint32_t original = info.m_uiHAStatus;
    // A current mode of 2 is enough by itself, while mode 1 counts only together with status 2. An
    // agent with mode 1 and status 1 is therefore still offered.
    return current == 2 || (current == 1 && original == 2);
}

} // namespace

// ---- CCbAgentData ----

CCbAgentData::CCbAgentData(std::uint32_t kind) : m_uiKind(kind)
{
    // This constructor sets no address, version or clock offset, so it must not produce a found
    // entry. Such a kind, or one beyond the range, is reported and stored as not found, which the
    // page can show without those values.
    if (kind == eKindFound || kind > eKindFound) {
        ReportFailedAssertion();
        m_uiKind = eKindNotFound;
    }
}

// Makes a found entry with its own copy of the address, since the info record it is read from
// lives for just one pass of the loop that fills the combo.
CCbAgentData::CCbAgentData(const ACE_INET_Addr& address, const DBVERSION& version, std::int64_t clockOffset,
                           bool usesOriginalDDCBehavior)
    : m_uiKind(eKindFound), m_pAddress(std::make_unique<ACE_INET_Addr>(address)), m_version(version),
      m_i64ClockOffset(clockOffset), m_bUsesOriginalDDCBehavior(usesOriginalDDCBehavior)
{
}

CCbAgentData::~CCbAgentData() = default;

// ---- The page ----

BEGIN_MESSAGE_MAP(CPropPageDeploySchedule, CVPropPageBaseSpecial<CPropSheetDeploy>)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, SchedulePage::IDC_CB_AGENT, &SchedulePage::OnCbnSelchangeCbAgent)
ON_CONTROL(CBN_SELCHANGE, SchedulePage::IDC_CB_TRIGGER_MODE, &SchedulePage::OnCbnSelchangeCbTriggerMode)
ON_CONTROL(CBN_SELCHANGE, SchedulePage::IDC_CB_INTERVAL_UNIT_EACH, &SchedulePage::OnCbnSelchangeCbIntervalUnitEach)
ON_COMMAND(SchedulePage::IDC_PB_REFRESH, &SchedulePage::OnBnClickedPbRefresh)
ON_COMMAND(SchedulePage::IDC_CB_DO_SCHEDULE_TASK, &SchedulePage::OnBnClickedCbDoScheduleTask)
ON_COMMAND(SchedulePage::IDC_RB_SCHEDULE_EACH, &SchedulePage::OnBnClickedRbScheduleEach)
ON_COMMAND(SchedulePage::IDC_RB_SCHEDULE_REALTIME, &SchedulePage::OnBnClickedRbScheduleRealTime)
ON_COMMAND(SchedulePage::IDC_CB_SCHEDULE_REALTIME_DELETE, &SchedulePage::OnBnClickedCbScheduleRealTimeDelete)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_TAVIK_DATA, &SchedulePage::OnBnClickedCbSyncTavikData)
ON_COMMAND(SchedulePage::IDC_CB_IS_TO_REVIEW_DATA, &SchedulePage::OnBnClickedCbIsToReviewData)
ON_COMMAND(SchedulePage::IDC_CB_IS_TO_SEE_ANALYZE, &SchedulePage::OnBnClickedCbIsToSeeAnalyze)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_USERS_AND_GROUPS, &SchedulePage::OnBnClickedCbSyncUsersAndGroups)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_OBJECT_TYPES, &SchedulePage::OnBnClickedCbSyncObjectTypes)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_KEYWORDS, &SchedulePage::OnBnClickedCbSyncKeywords)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_ALERTS, &SchedulePage::OnBnClickedCbSyncAlerts)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_VR_STUDIO_SETUPS, &SchedulePage::OnBnClickedCbSyncVRStudioSetups)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_USER_SETTINGS, &SchedulePage::OnBnClickedCbSyncUserSettings)
ON_COMMAND(SchedulePage::IDC_CB_SYNC_ADD_ONS, &SchedulePage::OnBnClickedCbSyncAddOns)
ON_CONTROL(EN_CHANGE, SchedulePage::IDC_ED_NAME, &SchedulePage::OnEnChangeEdName)
ON_CONTROL(EN_CHANGE, SchedulePage::IDC_ED_DESCRIPTION, &SchedulePage::OnEnChangeEdDescription)
ON_CONTROL(EN_CHANGE, SchedulePage::IDC_ED_INTERVAL_EACH, &SchedulePage::OnEnChangeEdIntervalEach)
ON_NOTIFY(DTN_DATETIMECHANGE, SchedulePage::IDC_DP_TIME_START, &SchedulePage::OnDatetimechangeDpTimeStart)
ON_NOTIFY(DTN_DATETIMECHANGE, SchedulePage::IDC_DP_TIME_END, &SchedulePage::OnDatetimechangeDpTimeEnd)
ON_UPDATE_COMMAND_UI(SchedulePage::IDC_CB_SYNC_TAVIK_DATA, &SchedulePage::OnUpdateCbSyncTavikData)
ON_UPDATE_COMMAND_UI(SchedulePage::IDC_RB_SCHEDULE_REALTIME, &SchedulePage::OnUpdateRbScheduleRealTime)
ON_REGISTERED_MESSAGE(CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed, &SchedulePage::OnDeployAgentsRefreshed)
ON_REGISTERED_MESSAGE(CKezQZDeployAgents::g_stcuiMessageDeployAgentFound, &SchedulePage::OnDeployAgentFound)
END_MESSAGE_MAP()

CPropPageDeploySchedule::CPropPageDeploySchedule(CPropSheetDeploy* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD)
{
    m_strCaption = L"Schedule";
    m_psp.hIcon = ::LoadIcon(IDI_PAGE);
    // Outside a wizard the page ends below the realtime options.
    const bool wizard = pSheet && pSheet->IsWizard();
    // The greater height leaves room for the Proceed group, which OnInitDialog hides outside a
    // wizard. A page without a sheet counts as not being in a wizard.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, wizard ? kPageHeight : kPageHeightWithoutProceed);
}

CPropPageDeploySchedule::CPropPageDeploySchedule(CPropSheetDeploy* pSheet, const STaskData& data)
    : CPropPageDeploySchedule(pSheet)
{
    // No control exists yet at this point, so this sets only the two records. OnInitDialog brings
    // them into the controls later.
    SetTaskData(data);
}

CPropPageDeploySchedule::~CPropPageDeploySchedule()
{
    // OnDestroy normally closes the progress window and empties the combo first. The calls here
    // deal with whatever is left if it did not run.
    CloseSearchProgress();
    for (int i = 0; i < m_cbAgent.GetCount(); ++i)
        delete static_cast<CCbAgentData*>(m_cbAgent.GetItemDataPtr(i));
}

void CPropPageDeploySchedule::SetTaskData(const STaskData& data)
{
    m_dataLoaded = data;
    // Once modes have no interval, so their unit is set to days, giving the combo a sensible unit
    // if the user later switches to a recurring mode. It happens before the copy to m_data, so the
    // page does not start out as modified.
    if (IsOnceMode(m_dataLoaded.m_iTriggerMode))
        m_dataLoaded.m_iIntervalUnit = eUnitDays;
    m_data = m_dataLoaded;
}

// ---- Record values ----

std::int64_t CPropPageDeploySchedule::GetIntervalUnitSeconds(std::int32_t unit)
{
    switch (unit) {
    case eUnitSeconds:
        return 1;
    case eUnitMinutes:
        return 60;
    case eUnitHours:
        return 3600;
    case eUnitDays:
        return 86400;
    case eUnitWeeks:
        return 604800;
    default:
        // Zero means that the unit has no fixed length in seconds, as with months or the empty
        // entry. Callers must test for it before using the value as a duration.
        return 0;
    }
}

std::int32_t CPropPageDeploySchedule::GetIntervalToStore(const STaskData& data)
{
    // Packs the schedule into a single number: a special value for realtime, a negative code for a
    // calendar rule, otherwise a positive count of seconds. Realtime is tested first and so wins
    // over whatever mode and unit the record still holds.
    if (data.m_bRealTime)
        return kRealTimeInterval;
    // Tasks that run once have no interval, and 1 is stored as a neutral value. The unit and count
    // kept in the record are ignored.
    if (data.m_iTriggerMode != eTriggerRecurring && data.m_iTriggerMode != eTriggerRecurringForever)
        return 1;
    switch (data.m_iIntervalUnit) {
    case eUnitMonthly:
        // The codes do not follow the order of the units: quarterly ultimo is -7 although yearly
        // is -6. They are stored values, so changing one would alter the meaning of tasks already
        // saved.
        return -1;
    case eUnitMonthlyUltimo:
        return -2;
    case eUnitQuarterly:
        return -3;
    case eUnitQuarterlyUltimo:
        return -7;
    case eUnitHalfYearly:
        return -5;
    case eUnitYearly:
        return -6;
    default:
        break;
    }
    // Multiplied in 64 bits so that an oversized product can be detected before the cast. Three
    // weeks give 604800 * 3 = 1814400. 4000 weeks would give 2419200000, above INT32_MAX, and fall
    // back to 1, as does a count of zero.
    const std::int64_t seconds = GetIntervalUnitSeconds(data.m_iIntervalUnit) * data.m_iIntervalCount;
    if (seconds <= 0 || seconds > INT32_MAX)
        return 1;
    return static_cast<std::int32_t>(seconds);
}

std::wstring CPropPageDeploySchedule::GetTriggerModeText(std::int32_t mode)
{
    switch (mode) {
    case eTriggerOnceImmediate:
        return L"Once immediate";
    case eTriggerOnce:
        return L"Once";
    case eTriggerRecurring:
        return L"Recurring";
    case eTriggerRecurringForever:
        return L"Recurring forever";
    default:
        // An unknown mode gives an empty text and is not reported.
        return L"";
    }
}

std::uint32_t CPropPageDeploySchedule::ExpandSyncFlags(std::uint32_t flags)
{
    // Replaces the collective bit by the single bits of the sync options, so that later code can
    // test them one by one. Other bits are kept, and flags without the collective bit come back
    // unchanged.
    if (flags & eSyncAll)
        return (flags & ~static_cast<std::uint32_t>(eSyncAll)) | eSyncEach;
    return flags;
}

// ---- Realtime reasons ----

void CPropPageDeploySchedule::AddRealTimeReason(int key, const std::wstring& text)
{
    // Keys outside the range are reported and dropped. Each key holds one text, so adding a reason
    // again replaces its wording and one removal is enough to clear it.
    if (key < eReasonSourceServer || key > eReasonOriginalDDC) {
        ReportFailedAssertion();
        return;
    }
    m_mapRealTimeReasons[key] = text;
}

void CPropPageDeploySchedule::RemoveRealTimeReason(int key)
{
    if (key < eReasonSourceServer || key > eReasonOriginalDDC) {
        ReportFailedAssertion();
        return;
    }
    // Removing a reason that was not set does nothing, so callers can do it without asking first.
    m_mapRealTimeReasons.erase(key);
}

bool CPropPageDeploySchedule::HasBlockingRealTimeReason() const
{
    // The sync options entry is a hint about what is missing in realtime. It does not forbid
    // realtime, so it must not count here.
    for (const auto& [key, text] : m_mapRealTimeReasons)
        if (key != eReasonSyncOptionsInfo)
            return true;
    return false;
}

std::wstring CPropPageDeploySchedule::GetRealTimeReasonsText(bool blockingOnly) const
{
    // Collected first because the number of texts decides the layout. The pointers refer to
    // strings in the map, which is not changed before they are used.
    std::vector<const std::wstring*> texts;
    for (const auto& [key, text] : m_mapRealTimeReasons)
        if (!blockingOnly || (key != 0 && key != eReasonSyncOptionsInfo))
            texts.push_back(&text);
    std::wstring joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += L"\n";
        // A single reason is shown plain. Two come out as "1.) first" and "2.) second" on separate
        // lines.
        if (texts.size() > 1)
            joined += std::to_wstring(i + 1) + L".) ";
        joined += *texts[i];
    }
    return joined;
}

bool CPropPageDeploySchedule::IsRealTimeAllowed() const
{
    // An existing task cannot be switched to realtime, it can only stay there if it was stored
    // that way. A new task needs nothing more than the absence of blocking reasons.
    return (!IsExistingTask() || m_data.m_bRealTime) && !HasBlockingRealTimeReason();
}

bool CPropPageDeploySchedule::IsSyncAvailable() const
{
    const CPropSheetDeploy& sheet = Sheet();
    // A search based sheet or a missing data page means no sync options. Otherwise the data page
    // decides from the objects chosen.
    return !sheet.IsSearchBased() && sheet.m_pPropPageDeployData && sheet.m_pPropPageDeployData->IsOnlyDataUnderRoot();
}

// ---- Sheet facts ----

CPropSheetDeploy& CPropPageDeploySchedule::Sheet() const
{
    // Needs a sheet, as the pointer is not tested here. IsExistingTask and IsWizardSheet test it
    // themselves before coming here, so they can also be asked without one.
    return *GetTypedSheet();
}

bool CPropPageDeploySchedule::IsExistingTask() const
{
    // A view-only sheet shows a stored task. Much of the page depends on this answer: change
    // colours and the modified flag belong to existing tasks, while reasons against realtime are
    // worked out for new ones.
    return GetTypedSheet() && Sheet().IsViewOnly();
}

bool CPropPageDeploySchedule::IsEditableExistingTask() const
{
    // Being view-only and being editable are separate flags of the sheet: an existing task may
    // still be open for editing, and otherwise OnInitDialog disables the whole page.
    return IsExistingTask() && Sheet().m_bEditable;
}

bool CPropPageDeploySchedule::IsWizardSheet() const
{
    return GetTypedSheet() && Sheet().IsWizard();
}

void CPropPageDeploySchedule::DoCbModeStuff()
{
    // Lets the options page react to a change of mode or realtime. The callers change m_data
    // first.
    if (CPropPageDeployOptions* options = Sheet().m_pPropPageDeployOptions)
        options->DoCbModeStuff(true);
    else
        ReportFailedAssertion();
}

// ---- Operations of the data page ----

void CPropPageDeploySchedule::SetDataOnlyFoldersProjects(bool only)
{
    // The data page may call this before the page has a window. The reason is then just remembered
    // and takes effect when the recurring controls are next set up.
    if (only)
        RemoveRealTimeReason(eReasonNotOnlyFoldersProjects);
    else
        AddRealTimeReason(eReasonNotOnlyFoldersProjects, kReasonNotOnlyFoldersFromData);
    // An enabled Each button shows that a recurring schedule is currently being edited, so the
    // realtime controls and the reason text are worked out again at once.
    if (GetSafeHwnd() && m_rbScheduleEach.IsWindowEnabled())
        PostTriggerModeSelectionCommonStuffForRecurring(true);
}

void CPropPageDeploySchedule::SetDataMoreThanOneFolderProject(bool more)
{
    // Here true means a problem and adds the reason, the other way round from
    // SetDataOnlyFoldersProjects.
    if (more)
        AddRealTimeReason(eReasonMoreThanOneFolderProject, kReasonMoreThanOneFromData);
    else
        RemoveRealTimeReason(eReasonMoreThanOneFolderProject);
    if (GetSafeHwnd() && m_rbScheduleEach.IsWindowEnabled())
        PostTriggerModeSelectionCommonStuffForRecurring(true);
}

void CPropPageDeploySchedule::UpdateSyncOptionsAvailability(bool available)
{
    // The hint is added only while realtime is on. In every other case it is removed, so a call
    // with false after realtime was switched off clears it. Callers must therefore change
    // m_bRealTime before calling.
    if (!available && m_data.m_bRealTime) {
        AddRealTimeReason(eReasonSyncOptionsInfo, kReasonSyncOptions);
        if (GetSafeHwnd()) {
            m_stRealTimeReasons.SetWindowTextW(GetRealTimeReasonsText(false).c_str());
            m_stRealTimeReasons.SetTextColor(kColorChanged);
            m_stRealTimeReasons.ShowWindow(SW_SHOW);
        }
        return;
    }
    RemoveRealTimeReason(eReasonSyncOptionsInfo);
    if (GetSafeHwnd())
        m_stRealTimeReasons.SetWindowTextW(GetRealTimeReasonsText(false).c_str());
}

bool CPropPageDeploySchedule::IsScheduleEachEnabled() const
{
    return GetSafeHwnd() && m_rbScheduleEach.IsWindowEnabled();
}

bool CPropPageDeploySchedule::IsToSyncTavikData()
{
    // This direction loads the controls from the record, so the box is brought in line with
    // m_data, and the answer is the record's value.
    if (GetSafeHwnd())
        UpdateData(FALSE);
    return m_data.m_iSyncTavikData == 1;
}

const CPropPageDeploySchedule::SSyncBox* CPropPageDeploySchedule::SyncBoxes(std::size_t& count)
{
    // The one table that links each sync box with its flag, used to collect, check, enable and
    // anchor them. A new box needs an entry here besides its creation and its click handler. It is
    // static, so the returned pointer stays valid.
    static const SSyncBox boxes[] = {
        {&SchedulePage::m_cbSyncUsersAndGroups, eSyncUsersAndGroups},
        {&SchedulePage::m_cbSyncObjectTypes, eSyncObjectTypes},
        {&SchedulePage::m_cbSyncKeywords, eSyncKeywords},
        {&SchedulePage::m_cbSyncAlerts, eSyncAlerts},
        {&SchedulePage::m_cbSyncVRStudioSetups, eSyncVRStudioSetups},
        {&SchedulePage::m_cbSyncUserSettings, eSyncUserSettings},
        {&SchedulePage::m_cbSyncAddOns, eSyncAddOns},
    };
    count = std::size(boxes);
    return boxes;
}

void CPropPageDeploySchedule::CollectSyncFlags()
{
    // The boxes of an existing task cannot be changed: its stored flags stay.
    if (!GetSafeHwnd() || IsExistingTask())
        return;
    std::size_t count = 0;
    const SSyncBox* boxes = SyncBoxes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CCheckButton& box = this->*boxes[i].box;
        // A disabled box counts as not chosen, whatever its check mark shows. Flags are therefore
        // cleared when realtime or its sync options are not available.
        if (box.IsWindowEnabled() && box.GetCheck() == BST_CHECKED)
            m_data.m_uiSyncFlags |= boxes[i].bit;
        else
            m_data.m_uiSyncFlags &= ~boxes[i].bit;
    }
}

void CPropPageDeploySchedule::CheckSyncStuff(bool show)
{
    // Sets check marks and leaves the flags alone. Hiding the marks while realtime is off thus
    // loses nothing, and showing them again brings back the earlier choice. An existing task shows
    // its stored flags in any case.
    if (IsExistingTask())
        show = true;
    std::size_t count = 0;
    const SSyncBox* boxes = SyncBoxes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The collective bit ticks every box, so a record that has just that bit is shown with all
        // of them on.
        const bool checked = show && (m_data.m_uiSyncFlags & (boxes[i].bit | eSyncAll)) != 0;
        (this->*boxes[i].box).SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CPropPageDeploySchedule::EnableSyncBoxes(bool enable)
{
    std::size_t count = 0;
    const SSyncBox* boxes = SyncBoxes(count);
    for (std::size_t i = 0; i < count; ++i)
        (this->*boxes[i].box).EnableWindow(enable ? TRUE : FALSE);
}

// ---- Controls ----

namespace {

bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y, int cx,
              int cy)
{
    // Positions and sizes are given in dialog units and converted to pixels here, so the layout
    // follows the dialog font.
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

} // namespace

void CPropPageDeploySchedule::CreateControls()
{
    // Windows moves the focus with the Tab key in the order in which sibling controls were
    // created, so changing the order of these calls changes the keyboard order as well.
    constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
    constexpr DWORD kCheck = WS_TABSTOP;
    constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    CreateAt(m_gbDeployAgent, *this, L"Button", kTitleChoose, 0, IDC_GB_DEPLOY_AGENT, 7, 4, 286, 62);
    CreateAt(m_stDeployAgent, *this, L"Static", L"Deploy agent:", kLabel, IDC_ST_DEPLOY_AGENT, 14, 18, 50, 8);
    // Sorted, so AddString places agent names alphabetically. InsertString ignores the sorting,
    // and that is how entries such as "Not set" can be kept at the top.
    CreateAt(m_cbAgent, *this, L"ComboBox", L"", kList | CBS_SORT, IDC_CB_AGENT, 66, 16, 170, 100);
    CreateAt(m_pbRefresh, *this, L"Button", L"Refresh", WS_TABSTOP, IDC_PB_REFRESH, 240, 15, 46, 14);
    CreateAt(m_stVersion, *this, L"Static", L"Version:", kLabel, IDC_ST_VERSION, 14, 33, 50, 8);
    CreateAt(m_stVersionValue, *this, L"Static", kNotAvailable, kLabel, IDC_ST_VERSION_VALUE, 66, 33, 60, 8);
    CreateAt(m_stBehavior, *this, L"Static", L"Deploy behavior:", kLabel, IDC_ST_BEHAVIOR, 130, 33, 60, 8);
    CreateAt(m_stBehaviorValue, *this, L"Static", kNotAvailable, kLabel, IDC_ST_BEHAVIOR_VALUE, 192, 33, 90, 8);
    CreateAt(m_stNote, *this, L"Static", L"Note:", kLabel, IDC_ST_NOTE, 14, 45, 50, 8);
    CreateAt(m_stNoteText, *this, L"Static", L"", kLabel, IDC_ST_NOTE_TEXT, 66, 45, 220, 18);

    CreateAt(m_gbTask, *this, L"Button", L"Task (Give it a name and a meaningful description!)", 0, IDC_GB_TASK, 7, 68,
             286, 62);
    CreateAt(m_stName, *this, L"Static", L"Name:", kLabel, IDC_ST_NAME, 14, 82, 50, 8);
    CreateAt(m_edName, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME, 66, 80, 220, 12);
    CreateAt(m_stDescription, *this, L"Static", L"Description:", kLabel, IDC_ST_DESCRIPTION, 14, 97, 50, 8);
    CreateAt(m_edDescription, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
             IDC_ED_DESCRIPTION, 66, 95, 220, 30);

    CreateAt(m_cbDoScheduleTask, *this, L"Button", L"Schedule this task", kCheck, IDC_CB_DO_SCHEDULE_TASK, 9, 134, 120,
             10);
    CreateAt(m_gbSchedule, *this, L"Button", L"Schedule (Specify when this task should be performed)", 0,
             IDC_GB_SCHEDULE, 7, 146, 286, 60);
    CreateAt(m_stMode, *this, L"Static", L"Mode:", kLabel, IDC_ST_MODE, 14, 160, 40, 8);
    // Not sorted, so the modes stay in the order in which FillCbTriggerMode adds them.
    CreateAt(m_cbTriggerMode, *this, L"ComboBox", L"", kList, IDC_CB_TRIGGER_MODE, 56, 158, 100, 80);
    CreateAt(m_stTimeStart, *this, L"Static", L"Start at:", kLabel, IDC_ST_TIME_START, 14, 175, 40, 8);
    CreateAt(m_dpTimeStart, *this, L"SysDateTimePick32", L"", WS_TABSTOP, IDC_DP_TIME_START, 56, 173, 96, 12);
    CreateAt(m_stTimeEnd, *this, L"Static", L"End after:", kLabel, IDC_ST_TIME_END, 156, 175, 40, 8);
    CreateAt(m_dpTimeEnd, *this, L"SysDateTimePick32", L"", WS_TABSTOP, IDC_DP_TIME_END, 196, 173, 90, 12);
    // WS_GROUP starts the radio group that Each and Realtime share, so that clicking one clears
    // the other. Changing the check marks by code does not do that, which is why the handlers then
    // set both buttons.
    CreateAt(m_rbScheduleEach, *this, L"Button", L"Each", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
             IDC_RB_SCHEDULE_EACH, 14, 190, 36, 10);
    // ES_NUMBER limits typing to digits. The change handler still clamps the value, as the text
    // can also be too large or empty.
    CreateAt(m_edIntervalEach, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT, IDC_ED_INTERVAL_EACH,
             52, 189, 30, 12);
    CreateAt(m_cbIntervalUnitEach, *this, L"ComboBox", L"", kList, IDC_CB_INTERVAL_UNIT_EACH, 86, 189, 80, 100);
    CreateAt(m_rbScheduleRealTime, *this, L"Button", L"Realtime", WS_TABSTOP | BS_AUTORADIOBUTTON,
             IDC_RB_SCHEDULE_REALTIME, 176, 190, 60, 10);

    CreateAt(m_gbTavikDataOptions, *this, L"Button", L"Tavik data options", 0, IDC_GB_TAVIK_DATA_OPTIONS, 7, 208, 286,
             24);
    CreateAt(m_cbSyncTavikData, *this, L"Button", L"Sync Tavik data", kCheck, IDC_CB_SYNC_TAVIK_DATA, 14, 219, 200, 10);

    CreateAt(m_gbRealTimeOptions, *this, L"Button", L"Realtime options", 0, IDC_GB_REALTIME_OPTIONS, 7, 234, 286, 80);
    CreateAt(m_cbScheduleRealTimeDelete, *this, L"Button", L"Remove deleted objects on target server(s) as well",
             kCheck, IDC_CB_SCHEDULE_REALTIME_DELETE, 14, 246, 270, 10);
    CreateAt(m_gbSynchronize, *this, L"Button", L"Synchronize", 0, IDC_GB_SYNCHRONIZE, 14, 258, 272, 34);
    CreateAt(m_cbSyncUsersAndGroups, *this, L"Button", L"Users and groups", kCheck, IDC_CB_SYNC_USERS_AND_GROUPS, 20,
             268, 84, 10);
    CreateAt(m_cbSyncObjectTypes, *this, L"Button", L"Object types", kCheck, IDC_CB_SYNC_OBJECT_TYPES, 108, 268, 70,
             10);
    CreateAt(m_cbSyncKeywords, *this, L"Button", L"Keywords", kCheck, IDC_CB_SYNC_KEYWORDS, 182, 268, 50, 10);
    CreateAt(m_cbSyncAlerts, *this, L"Button", L"Alerts", kCheck, IDC_CB_SYNC_ALERTS, 236, 268, 46, 10);
    CreateAt(m_cbSyncVRStudioSetups, *this, L"Button", L"Kez VR Studio setups", kCheck, IDC_CB_SYNC_VR_STUDIO_SETUPS,
             20, 280, 86, 10);
    CreateAt(m_cbSyncUserSettings, *this, L"Button", L"Kez user settings", kCheck, IDC_CB_SYNC_USER_SETTINGS, 108, 280,
             72, 10);
    CreateAt(m_cbSyncAddOns, *this, L"Button", L"Add-ons (templates)", kCheck, IDC_CB_SYNC_ADD_ONS, 182, 280, 84, 10);
    CreateAt(m_stRealTimeReasons, *this, L"Static", L"", kLabel, IDC_ST_REALTIME_REASONS, 14, 294, 272, 18);

    CreateAt(m_gbProceed, *this, L"Button", L"Proceed", 0, IDC_GB_PROCEED, 7, 316, 286, 36);
    CreateAt(m_cbIsToReviewData, *this, L"Button", L"Let me review the objects to deploy!", kCheck,
             IDC_CB_IS_TO_REVIEW_DATA, 14, 327, 200, 10);
    CreateAt(m_cbIsToSeeAnalyze, *this, L"Button", L"Let me see the analyis!", kCheck, IDC_CB_IS_TO_SEE_ANALYZE, 14,
             339, 200, 10);

    m_stNote.SetTextColor(kColorNote, FALSE);
    m_stNoteText.SetTextColor(kColorNote, FALSE);
    // The note and the reasons stay hidden until there is something to tell, so that no empty
    // label is shown during the search.
    m_stNote.ShowWindow(SW_HIDE);
    m_stNoteText.ShowWindow(SW_HIDE);
    m_stRealTimeReasons.ShowWindow(SW_HIDE);
}

void CPropPageDeploySchedule::AnchorControls()
{
    // The task group takes 30 % of the extra height; what is below it moves down by as much.
    const ANCHOR kTaskBottom(0, 30);
    // With 100 pixels of extra height the task group grows by 30, and the controls anchored here
    // move down by 30.
    const ANCHOR kTaskBottomRight(100, 30);
    AddAnchor(&m_gbDeployAgent, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_cbAgent, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbRefresh, TOP_RIGHT);
    AddAnchor(&m_stNoteText, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_gbTask, TOP_LEFT, kTaskBottomRight);
    AddAnchor(&m_edName, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_edDescription, TOP_LEFT, kTaskBottomRight);
    for (CWnd* moving : std::initializer_list<CWnd*>{
             &m_cbDoScheduleTask, &m_stMode, &m_cbTriggerMode, &m_stTimeStart, &m_rbScheduleEach, &m_edIntervalEach,
             &m_cbIntervalUnitEach, &m_rbScheduleRealTime, &m_cbSyncTavikData, &m_cbScheduleRealTimeDelete})
        AddAnchor(moving, kTaskBottom);
    AddAnchor(&m_gbSchedule, kTaskBottom, kTaskBottomRight);
    AddAnchor(&m_gbTavikDataOptions, kTaskBottom, kTaskBottomRight);
    // The start picker ends and the end picker begins at half of the width, so the two share extra
    // width equally and do not overlap.
    AddAnchor(&m_dpTimeStart, kTaskBottom, ANCHOR(50, 30));
    AddAnchor(&m_stTimeEnd, ANCHOR(50, 30));
    AddAnchor(&m_dpTimeEnd, ANCHOR(50, 30), kTaskBottomRight);
    // Its top moves by 30 percent and its bottom by the full extra height, so it takes the other
    // 70 percent. The reasons text uses the same anchors and gets that room, while the sync boxes
    // above it keep their height.
    AddAnchor(&m_gbRealTimeOptions, kTaskBottom, BOTTOM_RIGHT);
    AddAnchor(&m_gbSynchronize, kTaskBottom, kTaskBottomRight);
    std::size_t count = 0;
    const SSyncBox* boxes = SyncBoxes(count);
    for (std::size_t i = 0; i < count; ++i)
        AddAnchor(&(this->*boxes[i].box), kTaskBottom);
    AddAnchor(&m_stRealTimeReasons, kTaskBottom, BOTTOM_RIGHT);
    AddAnchor(&m_gbProceed, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_cbIsToReviewData, BOTTOM_LEFT);
    AddAnchor(&m_cbIsToSeeAnalyze, BOTTOM_LEFT);
}

void CPropPageDeploySchedule::HideProceedGroup()
{
    for (CWnd* control : std::initializer_list<CWnd*>{&m_gbProceed, &m_cbIsToReviewData, &m_cbIsToSeeAnalyze})
        control->ShowWindow(SW_HIDE);
}

void CPropPageDeploySchedule::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBaseSpecial<CPropSheetDeploy>::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_NAME, m_data.m_strName);
    DDX_Text(pDX, IDC_ED_DESCRIPTION, m_data.m_strDescription);
    // Exchanged through a local copy, so a save that fails leaves the record's value as it was.
    // Mode, interval and times are not exchanged here: their own handlers write them to the
    // record.
    int tavik = m_data.m_iSyncTavikData;
    DDX_Check(pDX, IDC_CB_SYNC_TAVIK_DATA, tavik);
    if (pDX->m_bSaveAndValidate && !pDX->Failed())
        m_data.m_iSyncTavikData = tavik;
}

BOOL CPropPageDeploySchedule::OnInitDialog()
{
    // The controls are made in code, so they must exist before the base class runs and before
    // anything below touches them.
    CreateControls();
    // Keeps the change handlers quiet while the fields receive their first values, which would
    // otherwise be taken for the user's typing.
    m_bUpdating = true;
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnInitDialog();
    m_bUpdating = false;

    // 1. Layout.
    if (!IsWizardSheet())
        HideProceedGroup();
    AnchorControls();

    // 2. Check marks and first enabling.
    m_cbDoScheduleTask.SetCheck(m_data.m_iTriggerMode > eTriggerOnceImmediate ? BST_CHECKED : BST_UNCHECKED);
    // The check marks are set from the record. SetCheck sends no click message, so none of the
    // click handlers runs during the setup.
    m_rbScheduleEach.SetCheck(m_data.m_bRealTime ? BST_UNCHECKED : BST_CHECKED);
    m_rbScheduleRealTime.SetCheck(m_data.m_bRealTime ? BST_CHECKED : BST_UNCHECKED);
    m_cbScheduleRealTimeDelete.SetCheck(m_data.m_bRealTime && m_data.m_bRealTimeDelete ? BST_CHECKED : BST_UNCHECKED);
    m_edIntervalEach.EnableWindow(m_data.m_bRealTime ? FALSE : TRUE);
    m_cbIntervalUnitEach.EnableWindow(m_data.m_bRealTime ? FALSE : TRUE);
    if (!IsExistingTask()) {
        // A new task starts with every sync option chosen. Both records get the flags, so this
        // default does not count as a change.
        m_data.m_uiSyncFlags |= eSyncEach;
        m_dataLoaded.m_uiSyncFlags |= eSyncEach;
    }
    // The combo stays locked until the search result arrives, because it has no entries to choose
    // from before that.
    m_cbAgent.EnableWindow(FALSE);
    m_pbRefresh.EnableWindow(FALSE);
    // Name and schedule depend on an agent, and none is selected yet. OnCbnSelchangeCbAgent
    // enables them once there is one.
    EnDisableTaskStuff(false);
    EnDisableScheduleStuff(false);

    // 3. The modes.
    FillCbTriggerMode();

    // 4. How an existing task's mode is shown.
    std::int32_t shownMode = m_data.m_iTriggerMode;
    if (IsExistingTask()) {
        // The mode combo has no entry for immediate tasks, so a stored one is shown as Once. Only
        // the entry shown differs: m_data keeps its mode.
        if (m_data.m_iTriggerMode == eTriggerOnceImmediate) {
            shownMode = eTriggerOnce;
            m_data.m_iIntervalCount = m_dataLoaded.m_iIntervalCount = 1;
        } else if (m_data.m_iTriggerMode == eTriggerOnce || IsCalendarUnit(m_data.m_iIntervalUnit)) {
            // Once modes and calendar rules do not use the count. It is set to 1 in both records,
            // so that a leftover value neither appears later nor counts as a change.
            m_data.m_iIntervalCount = m_dataLoaded.m_iIntervalCount = 1;
        }
    }

    // 5. Once modes show no end.
    if (!IsExistingTask() || IsOnceMode(m_data.m_iTriggerMode)) {
        m_dpTimeStart.SetFormat(kez::controls::DateTimePickerFormat().c_str());
        m_dpTimeEnd.SetFormat(kIrrelevantFormat);
        // Zero marks the end as not set. SetDefaultTimes later fills it from the start plus the
        // default duration.
        m_data.m_i64End = m_dataLoaded.m_i64End = 0;
    }

    // 6. A Tavik data sync task.
    if (Sheet().m_bTavikDataSync) {
        // The sheet was opened for syncing Tavik data, so the option is switched on here, and its
        // update handler keeps the box disabled.
        m_data.m_iSyncTavikData = 1;
        UpdateData(FALSE);
    }

    // 7. Units and the mode's entry.
    FillCbIntervalUnitEach();
    // Both combos must be filled by now, because this selects the mode and then also the unit, and
    // adds or removes the unit combo's empty entry.
    SelectCbTriggerMode(shownMode);

    // 8. The search's title, and an existing editable task waits for it.
    m_gbDeployAgent.SetWindowTextW(kTitleSearching);
    if (IsEditableExistingTask()) {
        // OK is hidden until the agents are known, so the task cannot be confirmed while its agent
        // is not yet in the list. The progress window is closed when the result arrives or the
        // page goes away.
        ShowSheetButtonsWhileSearching(true);
        m_pProgress = OpenProgressWindow(kSearching, AfxGetMainWnd(), 0, false, 0, QIcon(), false);
    }

    // 9. The search.
    if (CKezQZDeployAgents* agents = CKezQZDeployAgents::GetInstance())
        agents->GetAvailableDeployAgents(GetSafeHwnd(), true, true);

    // 10. Focus.
    if (IsExistingTask() && !Sheet().m_bEditable) {
        // A task that may not be edited has its whole page disabled, so no focus is set.
        EnableWindow(FALSE);
    } else {
        m_edName.SetFocus();
    }
    RefreshControls();
    // FALSE tells the dialog manager that the focus was already dealt with. TRUE would make it
    // move the focus to the first control.
    return FALSE;
}

void CPropPageDeploySchedule::ShowSheetButtonsWhileSearching(bool searching)
{
    CPropSheetDeploy& sheet = Sheet();
    // Without a sheet window there are no buttons to change.
    if (!sheet.GetSafeHwnd())
        return;
    if (CWnd* ok = sheet.GetDlgItem(IDOK))
        ok->ShowWindow(searching ? SW_HIDE : SW_SHOW);
    // While searching, the remaining button is called Close, since there is nothing yet that could
    // be cancelled. It gets its usual name back afterwards.
    if (CWnd* cancel = sheet.GetDlgItem(IDCANCEL))
        cancel->SetWindowTextW(searching ? L"Close" : L"Cancel");
}

void CPropPageDeploySchedule::CloseSearchProgress()
{
    // Called when the result arrives, when the window is destroyed and from the destructor.
    // Clearing the pointer makes sure that the window is closed once.
    if (m_pProgress) {
        CloseProgressWindow(m_pProgress);
        m_pProgress = nullptr;
    }
}

void CPropPageDeploySchedule::OnDestroy()
{
    CloseSearchProgress();
    // Child windows still exist while their parent handles WM_DESTROY, so the combo can still give
    // back its data pointers here. Later they would be out of reach and the entries would leak.
    ClearCbAgent();
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnDestroy();
}

void CPropPageDeploySchedule::FillCbTriggerMode()
{
    m_cbTriggerMode.ResetContent();
    const auto add = [this](std::int32_t mode) {
        const int index = m_cbTriggerMode.AddString(GetTriggerModeText(mode).c_str());
        if (index >= 0)
            m_cbTriggerMode.SetItemData(index, static_cast<DWORD_PTR>(mode));
    };
    // Realtime belongs to the recurring modes, so a task that is already realtime gets no Once
    // entry. There is no entry for the immediate mode either: it is chosen by leaving the schedule
    // box unticked.
    if (!m_data.m_bRealTime)
        add(eTriggerOnce);
    add(eTriggerRecurring);
    add(eTriggerRecurringForever);
}

void CPropPageDeploySchedule::FillCbIntervalUnitEach()
{
    // Fills in the units without the empty entry, which PostTriggerModeSelection adds and removes
    // as the mode requires.
    m_cbIntervalUnitEach.ResetContent();
    for (const SUnitEntry& entry : kUnitEntries) {
        const int index = m_cbIntervalUnitEach.AddString(entry.text);
        if (index >= 0)
            m_cbIntervalUnitEach.SetItemData(index, static_cast<DWORD_PTR>(entry.unit));
    }
}

void CPropPageDeploySchedule::SelectCbTriggerMode(std::int32_t mode)
{
    // Changes the entry shown but not the record, and a mode without an entry clears the
    // selection. SetCurSel sends no change message, so the follow-up has to be called directly.
    m_cbTriggerMode.SetCurSel(FindItemData(m_cbTriggerMode, static_cast<DWORD_PTR>(mode)));
    PostTriggerModeSelection();
}

void CPropPageDeploySchedule::SelectCbIntervalUnitEach(std::int32_t unit, std::int32_t mode)
{
    // Once modes show the empty entry while m_data keeps the real unit. Switching back to a
    // recurring mode can therefore select the former unit again.
    const DWORD_PTR data = static_cast<DWORD_PTR>(IsOnceMode(mode) ? eUnitNone : unit);
    m_cbIntervalUnitEach.SetCurSel(FindItemData(m_cbIntervalUnitEach, data));
}

bool CPropPageDeploySchedule::RefreshControls()
{
    if (!GetSafeHwnd())
        return false;
    // The record is updated from the controls first, because the update handlers called next
    // decide from m_data. The result is false if there is no window or the exchange failed.
    const bool ok = UpdateData(TRUE) != FALSE;
    UpdateDialogControls(this, FALSE);
    return ok;
}

void CPropPageDeploySchedule::UpdateModified()
{
    // Whether something was modified matters only for a stored task. Comparing the whole record
    // means that undoing a change by hand also clears the flag again.
    if (IsExistingTask())
        SetModified(m_data == m_dataLoaded ? FALSE : TRUE);
}

void CPropPageDeploySchedule::ColorLabel(CColorStatic& label, bool changed)
{
    // Marks a changed value by its label's colour and takes the colour back when the loaded value
    // returns. Labels of a new task are left alone, having no stored state to differ from.
    if (IsExistingTask())
        label.SetTextColor(changed ? kColorChanged : CColorStatic::kDefaultColor);
}

void CPropPageDeploySchedule::SetNote(const std::wstring& note)
{
    // An empty note hides the label and its caption together, so callers can pass whatever text
    // they have put together.
    m_stNoteText.SetWindowTextW(note.c_str());
    m_stNoteText.SetTextColor(kColorNote);
    const int show = note.empty() ? SW_HIDE : SW_SHOW;
    m_stNote.ShowWindow(show);
    m_stNoteText.ShowWindow(show);
}

// ---- Trigger mode and interval ----

void CPropPageDeploySchedule::OnCbnSelchangeCbTriggerMode()
{
    const int index = m_cbTriggerMode.GetCurSel();
    // The record must have the new mode before the follow-up reads it. Without a selection it
    // keeps the mode it had.
    if (index >= 0)
        m_data.m_iTriggerMode = static_cast<std::int32_t>(m_cbTriggerMode.GetItemData(index));
    PostTriggerModeSelection();
    ColorLabel(m_stMode, m_data.m_iTriggerMode != m_dataLoaded.m_iTriggerMode);
    UpdateModified();
}

void CPropPageDeploySchedule::PostTriggerModeSelection()
{
    if (!GetSafeHwnd())
        return;
    const std::int32_t mode = m_data.m_iTriggerMode;
    // No mode means that no agent is chosen. The schedule controls were already switched off by
    // EnDisableScheduleStuff, so only the options page has to be told.
    if (mode == eTriggerNone) {
        DoCbModeStuff();
        return;
    }
    // The group box doubles as the mark that scheduling is on, set by EnDisableScheduleStuff.
    // Without this test, choosing a mode could enable the pickers of a task that is not scheduled.
    const BOOL on = m_gbSchedule.IsWindowEnabled();
    // The changes below can cause edit and picker notifications, which the handlers must not take
    // for user input.
    m_bUpdating = true;

    // 1. The unit combo's empty entry.
    const bool emptyFirst =
        m_cbIntervalUnitEach.GetCount() > 0 && m_cbIntervalUnitEach.GetItemData(0) == static_cast<DWORD_PTR>(eUnitNone);
    // Only once modes have the empty entry. Checking for it first keeps repeated calls from
    // inserting it twice, or from deleting the first real unit.
    if (IsOnceMode(mode)) {
        if (!emptyFirst) {
            const int index = m_cbIntervalUnitEach.InsertString(0, L"");
            if (index >= 0)
                m_cbIntervalUnitEach.SetItemData(index, static_cast<DWORD_PTR>(eUnitNone));
        }
    } else if (emptyFirst) {
        m_cbIntervalUnitEach.DeleteString(0);
    }

    const std::wstring format = kez::controls::DateTimePickerFormat();
    switch (mode) {
    case eTriggerOnceImmediate:
    case eTriggerOnce:
        m_dpTimeStart.SetFormat(format.c_str());
        m_dpTimeStart.EnableWindow(on);
        m_dpTimeEnd.SetFormat(kIrrelevantFormat);
        m_dpTimeEnd.EnableWindow(FALSE);
        m_rbScheduleEach.EnableWindow(FALSE);
        m_edIntervalEach.EnableWindow(FALSE);
        // Clears just the display. The count stays in the record, as the edit's handler ignores
        // changes while the update flag is set.
        m_edIntervalEach.SetWindowTextW(L"");
        SelectCbIntervalUnitEach(m_data.m_iIntervalUnit, mode);
        m_cbIntervalUnitEach.EnableWindow(FALSE);
        m_rbScheduleRealTime.EnableWindow(FALSE);
        m_cbScheduleRealTimeDelete.EnableWindow(FALSE);
        EnableSyncBoxes(false);
        CheckSyncStuff(false);
        m_stRealTimeReasons.ShowWindow(SW_HIDE);
        DoCbModeStuff();
        break;
    case eTriggerRecurringForever:
        m_dpTimeStart.SetFormat(format.c_str());
        m_dpTimeStart.EnableWindow(on);
        m_dpTimeEnd.SetFormat(kForeverFormat);
        m_dpTimeEnd.EnableWindow(FALSE);
        // Released early because the shared part sets and restores the flag itself around its
        // write to the count edit.
        m_bUpdating = false;
        PostTriggerModeSelectionCommonStuffForRecurring(on != FALSE);
        break;
    default:
        m_dpTimeStart.SetFormat(format.c_str());
        m_dpTimeEnd.SetFormat(format.c_str());
        m_dpTimeStart.EnableWindow(on);
        m_dpTimeEnd.EnableWindow(on);
        // The end may not lie before the start, so the start's time becomes the lower bound of the
        // end picker. The other modes need no such bound, as their end picker is disabled.
        kez::ui::SetDateTimeCtrlRangeMinimum(m_dpTimeStart, m_dpTimeEnd);
        m_bUpdating = false;
        PostTriggerModeSelectionCommonStuffForRecurring(on != FALSE);
        break;
    }
    m_bUpdating = false;
    RefreshControls();
}

void CPropPageDeploySchedule::PostTriggerModeSelectionCommonStuffForRecurring(bool enable)
{
    if (!GetSafeHwnd())
        return;
    // 1.
    m_cbIntervalUnitEach.EnableWindow(enable && !m_data.m_bRealTime ? TRUE : FALSE);
    // The unit must be selected before the unit handler is called below, because that handler
    // reads it back from the combo.
    SelectCbIntervalUnitEach(m_data.m_iIntervalUnit, m_data.m_iTriggerMode);
    // 2.
    if (!enable) {
        // The schedule is off, so everything that belongs to recurring tasks is disabled and the
        // marks and reasons are hidden. The values in the record are kept.
        m_rbScheduleEach.EnableWindow(FALSE);
        m_edIntervalEach.EnableWindow(FALSE);
        m_rbScheduleRealTime.EnableWindow(FALSE);
        m_cbScheduleRealTimeDelete.EnableWindow(FALSE);
        EnableSyncBoxes(false);
        CheckSyncStuff(false);
        m_stRealTimeReasons.ShowWindow(SW_HIDE);
        return;
    }
    // 3.
    m_rbScheduleEach.EnableWindow(!IsExistingTask() || !m_data.m_bRealTime ? TRUE : FALSE);
    // Called directly to show or clear the count to suit the unit. A mode change by itself does
    // not run this handler.
    OnCbnSelchangeCbIntervalUnitEach();
    // 4.
    if (!IsExistingTask()) {
        // Reasons are shown for new tasks only, because an existing task cannot be switched to
        // realtime anyway.
        if (HasBlockingRealTimeReason()) {
            m_stRealTimeReasons.SetWindowTextW(
                (L"Info: Realtime cannot be activated because:\n\n" + GetRealTimeReasonsText(true)).c_str());
            m_stRealTimeReasons.SetTextColor(kColorNote);
            // Realtime was chosen earlier but is now ruled out, for example because another agent
            // was selected that cannot do it. The task falls back to a plain interval.
            if (m_data.m_bRealTime) {
                SwitchRealTimeOff();
                return;
            }
        } else {
            m_stRealTimeReasons.SetWindowTextW(GetRealTimeReasonsText(false).c_str());
            m_stRealTimeReasons.SetTextColor(kColorChanged);
        }
        m_stRealTimeReasons.ShowWindow(SW_SHOW);
    } else {
        m_stRealTimeReasons.ShowWindow(SW_HIDE);
    }
    // 5.
    const bool allowed = IsRealTimeAllowed();
    const bool realTime = m_data.m_bRealTime;
    const bool syncAvailable = IsSyncAvailable();
    m_rbScheduleRealTime.EnableWindow(allowed ? TRUE : FALSE);
    // Deleting and syncing are choices within realtime. They can be changed only while realtime is
    // allowed and on, and only for a new task, since a stored task keeps them as they are.
    m_cbScheduleRealTimeDelete.EnableWindow(allowed && realTime && !IsExistingTask() ? TRUE : FALSE);
    EnableSyncBoxes(allowed && realTime && !IsExistingTask() && syncAvailable);
    CheckSyncStuff(allowed && realTime && syncAvailable);
}

void CPropPageDeploySchedule::SwitchRealTimeOff()
{
    // Does by code what a click on Each would do to the radio buttons. Setting check marks sends
    // no click, so the options that depend on realtime have to be disabled here as well.
    m_data.m_bRealTime = false;
    DoCbModeStuff();
    m_rbScheduleRealTime.SetCheck(BST_UNCHECKED);
    m_rbScheduleEach.SetCheck(BST_CHECKED);
    m_cbScheduleRealTimeDelete.EnableWindow(FALSE);
    EnableSyncBoxes(false);
    CheckSyncStuff(false);
}

void CPropPageDeploySchedule::OnCbnSelchangeCbIntervalUnitEach()
{
    const int index = m_cbIntervalUnitEach.GetCurSel();
    // Without a selection the record keeps its unit, so calling this as a helper does not
    // overwrite a stored value.
    if (index >= 0)
        m_data.m_iIntervalUnit = static_cast<std::int32_t>(m_cbIntervalUnitEach.GetItemData(index));
    const std::int32_t unit = m_data.m_iIntervalUnit;
    // This also runs inside other updates, so the former state is restored at the end. Setting the
    // flag to false there would end the caller's protection too early.
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    // Units of fixed length need a count and show the one from the record. Calendar rules such as
    // monthly have none, so their edit is emptied and disabled while the stored count stays.
    if (index >= 0 && unit >= eUnitSeconds && unit <= eUnitWeeks) {
        m_edIntervalEach.SetWindowTextW(std::to_wstring(m_data.m_iIntervalCount).c_str());
        m_edIntervalEach.EnableWindow(TRUE);
    } else if (IsCalendarUnit(unit)) {
        m_edIntervalEach.EnableWindow(FALSE);
        m_edIntervalEach.SetWindowTextW(L"");
    }
    // Comes last because it overrides the choice above: realtime has no interval, whatever the
    // unit.
    if (m_data.m_bRealTime)
        m_edIntervalEach.EnableWindow(FALSE);
    m_bUpdating = updating;
    UpdateModified();
}

void CPropPageDeploySchedule::OnEnChangeEdIntervalEach()
{
    // Changes made by the page itself must not be read back. Otherwise emptying the edit for a
    // calendar rule would set the stored count to 0.
    if (m_bUpdating || !m_edIntervalEach.IsWindowEnabled())
        return;
    std::wstring text;
    m_edIntervalEach.GetWindowText(text);
    if (text.empty()) {
        // An empty edit becomes 0 and is not refused while the user is still typing. Validate
        // rejects it later if the edit is enabled.
        m_data.m_iIntervalCount = 0;
    } else {
        wchar_t* end = nullptr;
        const long long value = std::wcstoll(text.c_str(), &end, 10);
        // Clamped before the cast to 32 bits: 5000000000 becomes 2147483647 and a negative number
        // becomes 0. Both stay recognizable to Validate, where a wrapped value could pass as a
        // valid count.
        m_data.m_iIntervalCount = static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : (value < 0 ? 0 : value));
    }
    UpdateModified();
}

// ---- Task and schedule switches ----

void CPropPageDeploySchedule::EnDisableTaskStuff(bool enable)
{
    if (!GetSafeHwnd())
        return;
    const BOOL on = enable ? TRUE : FALSE;
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_gbTask, &m_stName, &m_edName, &m_stDescription, &m_edDescription})
        control->EnableWindow(on);
    const bool checked = m_cbDoScheduleTask.GetCheck() == BST_CHECKED;
    // A stored task that is scheduled cannot be unscheduled, so its ticked box is locked. One that
    // is not scheduled yet may still be.
    m_cbDoScheduleTask.EnableWindow(enable && !(IsExistingTask() && checked) ? TRUE : FALSE);
}

void CPropPageDeploySchedule::EnDisableScheduleStuff(bool enable)
{
    if (!GetSafeHwnd())
        return;
    // The schedule is active only if the caller allows it and the box is ticked.
    bool effective = false;
    if (enable) {
        effective = m_cbDoScheduleTask.GetCheck() == BST_CHECKED;
        if (!effective)
            m_data.m_iTriggerMode = eTriggerOnceImmediate;
    }
    const BOOL on = effective ? TRUE : FALSE;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_gbSchedule, &m_stMode, &m_cbTriggerMode, &m_stTimeStart,
                                                      &m_stTimeEnd, &m_dpTimeStart, &m_dpTimeEnd})
        control->EnableWindow(on);
    const bool realTime = m_data.m_bRealTime;
    const BOOL each = effective && !realTime ? TRUE : FALSE;
    m_rbScheduleEach.EnableWindow(each);
    m_edIntervalEach.EnableWindow(each);
    m_cbIntervalUnitEach.EnableWindow(each);
    // A first setting from the record alone. The mode handling below and the button's update
    // handler then apply the remaining conditions.
    m_rbScheduleRealTime.EnableWindow(effective && realTime && m_data.m_iSyncTavikData != 1 ? TRUE : FALSE);
    m_cbScheduleRealTimeDelete.EnableWindow(effective && realTime ? TRUE : FALSE);
    const bool sync = effective && realTime && IsSyncAvailable();
    EnableSyncBoxes(sync);
    CheckSyncStuff(sync);
    // Must come after the group box has been enabled or disabled, because its state is what tells
    // this call whether scheduling is on.
    PostTriggerModeSelection();
}

void CPropPageDeploySchedule::OnBnClickedCbDoScheduleTask()
{
    const bool checked = m_cbDoScheduleTask.GetCheck() == BST_CHECKED;
    if (!checked) {
        // Without a schedule the mode depends on the agent: with one the task runs immediately,
        // without one there is no task to trigger.
        m_data.m_iTriggerMode = m_data.m_strAgent.empty() ? eTriggerNone : eTriggerOnceImmediate;
        UpdateModified();
    } else {
        // Takes the mode from the combo, which still shows the last choice, and puts it in the
        // record in place of the immediate mode.
        OnCbnSelchangeCbTriggerMode();
    }
    // The call above ran while the group box was still disabled and so left the pickers off. This
    // one enables the group and goes through the mode again.
    EnDisableScheduleStuff(checked);
    RefreshControls();
}

// ---- Realtime and its options ----

void CPropPageDeploySchedule::OnBnClickedRbScheduleRealTime()
{
    // Clicking a button that is already chosen sends a click as well. The sync hint is updated
    // only when realtime was really switched.
    const bool changed = !m_data.m_bRealTime;
    // Set first, because UpdateSyncOptionsAvailability adds its hint only while the record says
    // realtime.
    m_data.m_bRealTime = true;
    DoCbModeStuff();
    m_edIntervalEach.EnableWindow(FALSE);
    m_cbIntervalUnitEach.EnableWindow(FALSE);
    m_cbScheduleRealTimeDelete.EnableWindow(TRUE);
    const bool syncAvailable = IsSyncAvailable();
    if (changed)
        UpdateSyncOptionsAvailability(syncAvailable);
    EnableSyncBoxes(syncAvailable);
    CheckSyncStuff(syncAvailable);
    UpdateModified();
    RefreshControls();
}

void CPropPageDeploySchedule::OnBnClickedRbScheduleEach()
{
    // The former state is needed below, after the record has already been changed.
    const bool changed = m_data.m_bRealTime;
    m_data.m_bRealTime = false;
    DoCbModeStuff();
    m_edIntervalEach.EnableWindow(TRUE);
    m_cbIntervalUnitEach.EnableWindow(TRUE);
    // A calendar rule keeps the count's edit disabled.
    OnCbnSelchangeCbIntervalUnitEach();
    m_cbScheduleRealTimeDelete.EnableWindow(FALSE);
    // Realtime is already off in the record, so this call removes the sync hint and does not add
    // one.
    if (changed)
        UpdateSyncOptionsAvailability(false);
    EnableSyncBoxes(false);
    CheckSyncStuff(false);
    UpdateModified();
    RefreshControls();
}

void CPropPageDeploySchedule::OnBnClickedCbScheduleRealTimeDelete()
{
    // The box is meant for realtime, so a click without it is reported. The choice is stored all
    // the same.
    if (!m_data.m_bRealTime)
        ReportFailedAssertion();
    m_data.m_bRealTimeDelete = m_cbScheduleRealTimeDelete.GetCheck() == BST_CHECKED;
    UpdateModified();
}

void CPropPageDeploySchedule::OnSyncBoxClicked(const CCheckButton& box, std::uint32_t bit)
{
    // Shared by the click handlers of the sync boxes. It changes just the one bit, so the other
    // choices stay as they were.
    if (box.GetCheck() == BST_CHECKED)
        m_data.m_uiSyncFlags |= bit;
    else
        m_data.m_uiSyncFlags &= ~bit;
    UpdateModified();
}

void CPropPageDeploySchedule::OnBnClickedCbSyncUsersAndGroups()
{
    OnSyncBoxClicked(m_cbSyncUsersAndGroups, eSyncUsersAndGroups);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncObjectTypes()
{
    OnSyncBoxClicked(m_cbSyncObjectTypes, eSyncObjectTypes);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncKeywords()
{
    OnSyncBoxClicked(m_cbSyncKeywords, eSyncKeywords);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncAlerts()
{
    OnSyncBoxClicked(m_cbSyncAlerts, eSyncAlerts);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncVRStudioSetups()
{
    OnSyncBoxClicked(m_cbSyncVRStudioSetups, eSyncVRStudioSetups);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncUserSettings()
{
    OnSyncBoxClicked(m_cbSyncUserSettings, eSyncUserSettings);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncAddOns()
{
    OnSyncBoxClicked(m_cbSyncAddOns, eSyncAddOns);
}

void CPropPageDeploySchedule::OnBnClickedCbSyncTavikData()
{
    // First takes the tick into the record and then writes the record back, so box and record
    // agree before the value is used.
    UpdateData(TRUE);
    UpdateData(FALSE);
    // Syncing Tavik data and realtime exclude each other, and the later choice wins. The radio
    // buttons are switched by code, which sends no click, so the handler for Each is called to do
    // the rest.
    if (m_data.m_iSyncTavikData == 1 && m_rbScheduleRealTime.GetCheck() == BST_CHECKED) {
        m_rbScheduleRealTime.SetCheck(BST_UNCHECKED);
        m_rbScheduleEach.SetCheck(BST_CHECKED);
        OnBnClickedRbScheduleEach();
    }
    RefreshControls();
    UpdateModified();
}

bool CPropPageDeploySchedule::IsAgentSelected() const
{
    const CCbAgentData* data = GetSelectedAgentData();
    // Kinds from not found upwards stand for a named agent, so a task can keep an agent that is
    // currently not available. The entries for "Not set" and for no agent fall below.
    return data && data->GetKind() >= CCbAgentData::eKindNotFound;
}

void CPropPageDeploySchedule::OnUpdateCbSyncTavikData(CCmdUI* pCmdUI)
{
    // A sheet opened for Tavik data has already decided this option. Otherwise it needs an agent
    // and a task that is not realtime, though mode Once allows it regardless of the realtime flag.
    pCmdUI->Enable(!Sheet().m_bTavikDataSync && IsAgentSelected() &&
                           (!m_data.m_bRealTime || m_data.m_iTriggerMode == eTriggerOnce)
                       ? TRUE
                       : FALSE);
}

void CPropPageDeploySchedule::OnUpdateRbScheduleRealTime(CCmdUI* pCmdUI)
{
    // Realtime belongs to the recurring modes of a scheduled task.
    const bool recurring =
        m_data.m_iTriggerMode == eTriggerRecurring || m_data.m_iTriggerMode == eTriggerRecurringForever;
    // RefreshControls runs this after the handlers have done their own enabling, so these
    // conditions decide in the end. A missing agent, an inactive schedule, the Tavik data option
    // or a blocking reason each disable the button.
    pCmdUI->Enable(!Sheet().m_bTavikDataSync && IsAgentSelected() && recurring && m_gbSchedule.IsWindowEnabled() &&
                           m_data.m_iSyncTavikData != 1 && IsRealTimeAllowed()
                       ? TRUE
                       : FALSE);
}

// ---- Times ----

void CPropPageDeploySchedule::OnDatetimechangeDpTimeStart(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // Setting a range or a time by code may notify as well. Such changes come from the record and
    // must not be written back to it.
    if (m_bUpdating)
        return;
    if (const std::optional<std::int64_t> time = kez::controls::TimeOfPicker(m_dpTimeStart))
        m_data.m_i64Start = *time;
    // An end that the new lower bound moves is taken, but it bounds the start only when the
    // user sets it: otherwise each typed field would cap the next one at the start as it was.
    const bool moving = m_bStartMovesEnd;
    m_bStartMovesEnd = true;
    // Moving the lower bound can push the end picker to a later time, and its change handler then
    // runs inside this call. It sees the flag, stores the new end and leaves the start's upper
    // bound alone.
    kez::ui::SetDateTimeCtrlRangeMinimum(m_dpTimeStart, m_dpTimeEnd);
    m_bStartMovesEnd = moving;
    ColorLabel(m_stTimeStart, m_data.m_i64Start != m_dataLoaded.m_i64Start);
    UpdateModified();
}

void CPropPageDeploySchedule::OnDatetimechangeDpTimeEnd(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_bUpdating)
        return;
    if (const std::optional<std::int64_t> time = kez::controls::TimeOfPicker(m_dpTimeEnd))
        m_data.m_i64End = *time;
    // An end set by the user becomes the upper bound of the start picker, so the start cannot be
    // moved past it.
    if (!m_bStartMovesEnd)
        kez::ui::SetDateTimeCtrlRangeMaximum(m_dpTimeEnd, m_dpTimeStart);
    ColorLabel(m_stTimeEnd, m_data.m_i64End != m_dataLoaded.m_i64End);
    UpdateModified();
}

void CPropPageDeploySchedule::SetDefaultTimes(std::int64_t clockOffset)
{
    // Times are judged by the agent's clock, since it is the agent that runs the task. With an
    // offset of 300 its present is five minutes ahead of this machine's.
    const std::int64_t agentNow = Now() + clockOffset;
    const bool existing = IsExistingTask();
    std::optional<std::int64_t> lower;
    if (!existing) {
        // A new task must start in the agent's future. The few seconds are added so that the limit
        // does not lie exactly at the present.
        lower = agentNow + 5;
    } else if (m_data.m_i64Start != 0) {
        lower = agentNow + 5;
        // A recurring task may have begun long ago, so the limit is lowered to its stored start. A
        // task of mode Once gets no such exception, as its past start would never come.
        if (m_data.m_i64Start < *lower && m_data.m_iTriggerMode != eTriggerOnce)
            lower = m_data.m_i64Start;
    }
    std::int64_t secondOfMinute = 0;
    if (const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(agentNow))
        secondOfMinute = local->wSecond;
    // Taking away the seconds gives a full minute: 14:03:27 plus 600 seconds minus 27 is 14:13:00.
    // If the local time cannot be found, nothing is taken away.
    const std::int64_t tenMinutesAhead = agentNow + 600 - secondOfMinute;

    if (m_data.m_i64Start == 0 || m_data.m_i64End == 0) {
        if (m_data.m_i64Start == 0)
            m_data.m_i64Start = tenMinutesAhead;
        if (m_data.m_i64End == 0)
            m_data.m_i64End = m_data.m_i64Start + kDefaultDuration;
        // Defaults go into both records, so filling in an unset time does not mark the task as
        // changed.
        m_dataLoaded.m_i64Start = m_data.m_i64Start;
        m_dataLoaded.m_i64End = m_data.m_i64End;
    } else if (lower && m_data.m_i64Start < *lower) {
        // The start has slipped into the agent's past, for instance because the page was open for
        // a while or another agent was chosen, so it is moved ahead. In an existing task
        // m_dataLoaded keeps the old value, so the move counts as a change.
        const std::int64_t oldStart = m_data.m_i64Start;
        m_data.m_i64Start = tenMinutesAhead;
        if (!existing)
            m_dataLoaded.m_i64Start = m_data.m_i64Start;
        // The end moves along only if it still has the default distance from the old start. An end
        // that was chosen differently is kept.
        if (m_data.m_i64End == oldStart + kDefaultDuration) {
            m_data.m_i64End = m_data.m_i64Start + kDefaultDuration;
            if (!existing)
                m_dataLoaded.m_i64End = m_data.m_i64End;
        }
    }

    const bool updating = m_bUpdating;
    m_bUpdating = true;
    const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(kLatestTime);
    std::optional<SYSTEMTIME> earliest;
    if (lower)
        earliest = KezUtilities::LocalSystemTime(*lower);
    // A null pointer leaves that side of the range open, as for an existing task that has no start
    // yet.
    const SYSTEMTIME* pMin = earliest ? &*earliest : nullptr;
    const SYSTEMTIME* pMax = latest ? &*latest : nullptr;
    // The ranges go first, so that the times set below are measured against the new limits and not
    // against those of the agent selected before.
    m_dpTimeStart.SetRange(pMin, pMax);
    m_dpTimeEnd.SetRange(pMin, pMax);
    SetPickerTime(m_dpTimeStart, m_data.m_i64Start);
    SetPickerTime(m_dpTimeEnd, m_data.m_i64End);
    m_bUpdating = updating;
}

// ---- Name and description ----

void CPropPageDeploySchedule::OnEnChangeEdName()
{
    if (m_bUpdating)
        return;
    // Taken into the record at each keystroke, so the label's colour and the modified flag react
    // at once.
    m_edName.GetWindowText(m_data.m_strName);
    ColorLabel(m_stName, m_data.m_strName != m_dataLoaded.m_strName);
    UpdateModified();
}

void CPropPageDeploySchedule::OnEnChangeEdDescription()
{
    if (m_bUpdating)
        return;
    m_edDescription.GetWindowText(m_data.m_strDescription);
    ColorLabel(m_stDescription, m_data.m_strDescription != m_dataLoaded.m_strDescription);
    UpdateModified();
}

// ---- Wizard ----

void CPropPageDeploySchedule::SetWizardButtons()
{
    const CPropSheetDeploy& sheet = Sheet();
    // Finish is offered only when both of the following steps are skipped. If one of them is still
    // wanted, the wizard has to go on with Next.
    const_cast<CPropSheetDeploy&>(sheet).SetWizardButtons(
        sheet.m_bSkipReview && sheet.m_bSkipAnalysis ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
}

BOOL CPropPageDeploySchedule::OnSetActive()
{
    if (IsWizardSheet()) {
        // The boxes ask what the user wants to see while the sheet stores what to skip, so the
        // check marks are the opposite of the flags.
        m_cbIsToReviewData.SetCheck(Sheet().m_bSkipReview ? BST_UNCHECKED : BST_CHECKED);
        m_cbIsToSeeAnalyze.SetCheck(Sheet().m_bSkipAnalysis ? BST_UNCHECKED : BST_CHECKED);
        SetWizardButtons();
    }
    // The data and the options may have changed on other pages since the last visit. Selecting the
    // agent again works out the reasons against realtime, the note and the default times anew.
    OnCbnSelchangeCbAgent();
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnSetActive();
}

void CPropPageDeploySchedule::OnWizardBoxClicked(const CCheckButton& box, bool& skip, bool otherSkip)
{
    const bool checked = box.GetCheck() == BST_CHECKED;
    // This is a reference to the sheet's own flag, so the choice takes effect right away.
    // Unticking one box while the other is still ticked leaves the buttons alone, since Next is
    // already right.
    skip = !checked;
    if (checked)
        Sheet().SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    else if (otherSkip)
        Sheet().SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CPropPageDeploySchedule::OnBnClickedCbIsToReviewData()
{
    OnWizardBoxClicked(m_cbIsToReviewData, Sheet().m_bSkipReview, Sheet().m_bSkipAnalysis);
}

void CPropPageDeploySchedule::OnBnClickedCbIsToSeeAnalyze()
{
    OnWizardBoxClicked(m_cbIsToSeeAnalyze, Sheet().m_bSkipAnalysis, Sheet().m_bSkipReview);
}

LRESULT CPropPageDeploySchedule::OnWizardNext()
{
    if (Sheet().m_bSkipReview)
        return static_cast<LRESULT>(kIDDAnalysisPage);
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnWizardNext();
}

// ---- Validation ----

bool CPropPageDeploySchedule::FailValidation(const std::wstring& text, CWnd* focus)
{
    // The page is brought to the front before the message, so the user sees what it is about and
    // the focus can go to a visible control. The result lets callers report and leave in one
    // statement.
    Sheet().SetActivePage(this);
    AfxMessageBox(text.c_str(), MB_OK);
    if (focus && focus->GetSafeHwnd())
        focus->SetFocus();
    return false;
}

bool CPropPageDeploySchedule::Validate()
{
    // 1.
    if (!UpdateData(TRUE))
        return false;
    // 2.
    if (m_edIntervalEach.IsWindowEnabled() &&
        (m_data.m_iIntervalCount < 1 || m_data.m_iIntervalCount > kMaxIntervalCount))
        return FailValidation(L"This interval value is not allowed!\nPlease enter a interval value between 1 and 2999.",
                              &m_edIntervalEach);
    // 3.
    const CCbAgentData* agent = GetSelectedAgentData();
    // A missing mode goes together with the "Not set" entry, since ApplyNoAgent sets it. The
    // pointer test covers a combo without any selection, and the steps below rely on it.
    if (m_data.m_iTriggerMode == eTriggerNone || !agent)
        return FailValidation(
            L"You did not yet select a deploy agent that would execute this task.\nPlease select one first.",
            &m_cbAgent);
    // 4.
    if (agent->GetKind() == CCbAgentData::eKindFound) {
        // Clock and version are known only for an agent that was found, so an unavailable one
        // skips these checks.
        const std::int64_t offset = agent->GetClockOffset();
        const bool recurring =
            m_data.m_iTriggerMode == eTriggerRecurring || m_data.m_iTriggerMode == eTriggerRecurringForever;
        // An existing recurring task may well have started in the past, so only a new one has its
        // start checked. Mode Once is checked in both cases.
        if (m_data.m_iTriggerMode == eTriggerOnce || (recurring && !IsExistingTask())) {
            // With an agent 300 seconds ahead, a start two minutes from now on this machine is
            // already past for the agent and is refused.
            if (m_data.m_i64Start < Now() + offset) {
                std::wstring text = L"The start time of this task is in the past.\nPlease set it to some time in the "
                                    L"future!";
                if (offset != 0)
                    text += L"\n\nNote:\nThis check has been performed with the actual time of the deploy agent '" +
                            m_data.m_strAgent + L"'.\nIt's time is " + OffsetText(offset) +
                            L" the actual time on your machine!";
                return FailValidation(text, &m_dpTimeStart);
            }
        }
        DBVERSION minAgent;
        // From a certain version on, agents demand newer servers, so having the feature is what
        // makes the check necessary. An agent that the task already had is not questioned again.
        if (m_data.m_strAgent != m_dataLoaded.m_strAgent &&
            AgentSupports(agent->GetVersion(), kAgentFeatureNewerServers, &minAgent)) {
            const std::wstring text =
                TooOldTargetServersText(VersionText(agent->GetVersion()), VersionText(minAgent), L"\n");
            if (!text.empty())
                return FailValidation(text, &m_cbAgent);
        }
    }
    // 5.
    if (m_edName.IsWindowEnabled() && m_data.m_strName.empty() && m_data.m_iTriggerMode != eTriggerOnceImmediate)
        return FailValidation(L"You did not yet give this task a name.\nPlease enter a name for this task.", &m_edName);
    // 6.
    if (!m_data.m_bRealTime) {
        if (m_data.m_iTriggerMode == eTriggerRecurring) {
            const wchar_t* question = nullptr;
            // Warns about an end that allows a single run. Starting at 8:00 every 2 hours, an end
            // of 9:30 lies before 10:00 and brings up the question, while 10:00 does not. Calendar
            // units give 0 here and are not checked this way.
            const std::int64_t unitSeconds = GetIntervalUnitSeconds(m_data.m_iIntervalUnit);
            if (m_data.m_i64End == m_data.m_i64Start)
                question = L"You have choosen the Schedule mode 'Recurring', but 'Start at' and 'End after' have "
                           L"exactly the same date/time!\nThis task therefore will be stored with schedule mode "
                           L"'Once'!\n\nIs this really what you want?\n";
            else if (unitSeconds != 0 && m_data.m_iIntervalCount != 0 &&
                     m_data.m_i64End < m_data.m_i64Start + m_data.m_iIntervalCount * unitSeconds)
                question = L"You have choosen the Schedule mode 'Recurring', but 'End after' is set to a date/time "
                           L"that would\n- in conjunction with the specified interval 'Each' - allow the task to be "
                           L"triggered only once!\n\nIs this really what you want?\n";
            if (question) {
                Sheet().SetActivePage(this);
                // No is the default button, so pressing Enter by habit leads back to the end time
                // and does not accept the odd schedule.
                if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
                    m_dpTimeEnd.SetFocus();
                    return false;
                }
            }
        }
        DBVERSION minTavik;
        if (m_data.m_iSyncTavikData == 1 && !AgentSupports(agent->GetVersion(), kAgentFeatureTavikData, &minTavik))
            return FailValidation(L"The selected deploy agent '" + m_data.m_strAgent +
                                      L"' cannot synchronize Tavik data.\nPlease update it at least to version " +
                                      VersionText(minTavik) + L".",
                                  &m_cbAgent);
        // The remaining step concerns realtime tasks only.
        return true;
    }
    // 7.
    const CPropSheetDeploy::SDeployAgentInfo& info = Sheet().m_DeployAgentInfo;
    // Uses the agent facts that the selection handler stored in the sheet. They are reset when no
    // agent is chosen or it is unavailable, and the check is then skipped.
    if (info.m_bAvailable && AgentSupports(info.m_Version, kAgentFeatureOriginalDDC) && info.m_bOriginalDDC)
        return FailValidation(
            L"Real time is not allowed at all when using a deploy agent that uses the 'Original DDC' behavior.",
            nullptr);
    return true;
}

// ---- Agent entries ----

CCbAgentData* CPropPageDeploySchedule::GetAgentData(int index) const
{
    // An index outside the list gives null without a report, but an entry without data is
    // reported, since each entry added here is given some. The combo stays the owner of the
    // returned object.
    if (index < 0 || index >= m_cbAgent.GetCount())
        return nullptr;
    auto* data = static_cast<CCbAgentData*>(m_cbAgent.GetItemDataPtr(index));
    if (!data)
        ReportFailedAssertion();
    return data;
}

CCbAgentData* CPropPageDeploySchedule::GetSelectedAgentData() const
{
    if (!GetSafeHwnd())
        return nullptr;
    const int index = m_cbAgent.GetCurSel();
    return index < 0 ? nullptr : GetAgentData(index);
}

void CPropPageDeploySchedule::AddAgent(const std::wstring& name, const ACE_INET_Addr* address, const DBVERSION* version,
                                       const std::int64_t* clockOffset, const bool* usesOriginalDDCBehavior)
{
    std::unique_ptr<CCbAgentData> data;
    // The four details come together or not at all. With all of them the entry is a found agent,
    // with none it is a name that is currently unavailable. A mixture is reported and treated as
    // unavailable.
    if (address && version && clockOffset && usesOriginalDDCBehavior) {
        data = std::make_unique<CCbAgentData>(*address, *version, *clockOffset, *usesOriginalDDCBehavior);
    } else {
        if (address || version || clockOffset || usesOriginalDDCBehavior)
            ReportFailedAssertion();
        data = std::make_unique<CCbAgentData>(CCbAgentData::eKindNotFound);
    }
    // The combo is sorted, so the position is known only from the return value. The entry's data
    // is released to the combo only after the text was added, otherwise it is freed here.
    const int index = m_cbAgent.AddString(name.c_str());
    if (index >= 0)
        m_cbAgent.SetItemDataPtr(index, data.release());
}

int CPropPageDeploySchedule::InsertAgentEntry(int index, const std::wstring& text, std::uint32_t kind)
{
    // Puts the entry at the given place regardless of the sorting and gives the combo ownership of
    // new data of that kind.
    const int inserted = m_cbAgent.InsertString(index, text.c_str());
    if (inserted >= 0)
        m_cbAgent.SetItemDataPtr(inserted, new CCbAgentData(kind));
    return inserted;
}

void CPropPageDeploySchedule::ClearCbAgent()
{
    // The combo holds plain pointers and does not free them, so the objects must be deleted before
    // the entries are dropped.
    for (int i = 0; i < m_cbAgent.GetCount(); ++i)
        delete static_cast<CCbAgentData*>(m_cbAgent.GetItemDataPtr(i));
    if (m_cbAgent.GetSafeHwnd())
        m_cbAgent.ResetContent();
}

bool CPropPageDeploySchedule::SelectAgentEntry(const std::wstring& agent)
{
    int index = agent.empty() ? -1 : m_cbAgent.FindStringExact(-1, agent.c_str());
    if (index >= 0) {
        std::wstring text;
        m_cbAgent.GetLBText(index, text);
        // FindStringExact ignores upper and lower case, so the text is compared again. An entry
        // that differs just in case does not count as the agent, and the caller then adds the
        // right name.
        if (text != agent)
            index = -1;
    }
    // Falls back to the first entry when the name is empty or unknown. The result tells the caller
    // that this is not the wanted agent.
    m_cbAgent.SetCurSel(index >= 0 ? index : 0);
    return index >= 0;
}

// ---- Agent search ----

LRESULT CPropPageDeploySchedule::OnDeployAgentFound(WPARAM wParam, LPARAM)
{
    // The message hands over an object that the receiver has to free. Taking it first means that
    // it is also freed when there is no progress window to show it in.
    std::unique_ptr<CKezQZDeployAgentName> name(reinterpret_cast<CKezQZDeployAgentName*>(wParam));
    if (name && m_pProgress)
        SetProgressText(m_pProgress, L"Found deploy agent '" + name->GetName() + L"'");
    return 0;
}

void CPropPageDeploySchedule::OnBnClickedPbRefresh()
{
    // Locked until the new result arrives. The chosen agent stays in m_data, and
    // OnDeployAgentsRefreshed uses it to select the same entry in the rebuilt list.
    m_cbAgent.EnableWindow(FALSE);
    m_pbRefresh.EnableWindow(FALSE);
    m_gbDeployAgent.SetWindowTextW(kTitleSearching);
    if (CKezQZDeployAgents* agents = CKezQZDeployAgents::GetInstance())
        agents->GetAvailableDeployAgents(GetSafeHwnd(), true, false);
}

LRESULT CPropPageDeploySchedule::OnDeployAgentsRefreshed(WPARAM wParam, LPARAM)
{
    // Takes ownership of the map sent with the message. Without a map the present list is left as
    // it is.
    std::unique_ptr<CKezQZDeployAgents::CMapNameToIP> found(
        reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(wParam));
    if (!found)
        return 0;
    // 1.
    ClearCbAgent();
    // 2.
    int added = 0;
    CKezQZDeployAgents* registry = CKezQZDeployAgents::GetInstance();
    for (const auto& [name, address] : *found) {
        CKezQZDeployAgentInfo info;
        DWORD timeout = INFINITE;
        // The result has just names and addresses. Version, clock and behavior are fetched for
        // each agent, and one whose details cannot be had is left out.
        if (!registry || !registry->GetDeployAgent(name.GetName(), info, timeout))
            continue;
        if (IsServingAsPartner(info))
            continue;
        AddAgent(name.GetName(), &info.m_addrAgent, &info.m_version, &info.m_i64ClockDifference,
                 &info.m_bUsesOriginalDDCBehavior);
        ++added;
    }
    // 3.
    found.reset();
    // 4.
    if (added == 0) {
        // Inserted before "Not set", which then goes to the top for a new task. This entry thus
        // ends up second there and first for an existing task.
        InsertAgentEntry(0, kNoAgentAvailable, CCbAgentData::eKindNoneAvailable);
        SetNote(kNoAgentAvailableNote);
    }
    // 5.
    if (!IsExistingTask())
        InsertAgentEntry(0, kNotSet, CCbAgentData::eKindNotSet);
    // 6.
    if (m_data.m_strAgent.empty()) {
        m_cbAgent.SetCurSel(0);
    } else if (added == 0) {
        // An existing task keeps its agent in the list even though nothing was found, so opening
        // it during an outage does not lose the name. A new task goes back to the first entry.
        if (IsExistingTask()) {
            InsertAgentEntry(0, m_data.m_strAgent, CCbAgentData::eKindNotFound);
            m_cbAgent.SetCurSel(0);
        } else {
            m_cbAgent.SetCurSel(0);
        }
    } else if (!SelectAgentEntry(m_data.m_strAgent)) {
        // Other agents were found but not the chosen one. It is added as unavailable and selected
        // in a second step, since the sorting decides its position.
        AddAgent(m_data.m_strAgent, nullptr, nullptr, nullptr, nullptr);
        SelectAgentEntry(m_data.m_strAgent);
    }
    // 7.
    OnCbnSelchangeCbAgent();
    // 8.
    if (IsExistingTask() && m_data.m_bRealTime) {
        // The agent of an existing realtime task cannot be changed, so the combo and the refresh
        // button stay disabled.
        m_gbDeployAgent.SetWindowTextW(kTitleFixed);
    } else {
        m_cbAgent.EnableWindow(TRUE);
        m_pbRefresh.EnableWindow(TRUE);
        m_gbDeployAgent.SetWindowTextW(kTitleChoose);
    }
    // 9.
    if (m_pProgress) {
        CloseSearchProgress();
    }
    // The agent is settled now, so OK may be shown again and the other button gets its usual name
    // back.
    if (IsEditableExistingTask())
        ShowSheetButtonsWhileSearching(false);
    return 0;
}

// ---- Agent selection ----

void CPropPageDeploySchedule::ApplyNoAgent()
{
    // Set before the schedule is switched off, because that call goes through the mode and then
    // only informs the options page.
    m_data.m_iTriggerMode = eTriggerNone;
    EnDisableTaskStuff(false);
    EnDisableScheduleStuff(false);
    m_data.m_strAgent.clear();
    // Takes back what an earlier selection left in the sheet, so that no agent is registered or
    // checked that is no longer chosen.
    Sheet().SetDeployAgentToRegister(false, std::string(), nullptr);
    Sheet().m_DeployAgentInfo = CPropSheetDeploy::SDeployAgentInfo();
    m_stVersionValue.SetWindowTextW(kNotAvailable);
    m_stBehaviorValue.SetWindowTextW(kNotAvailable);
    std::wstring note;
    m_stNoteText.GetWindowText(note);
    // A note about the former agent is out of date and is hidden. The one saying that no agent is
    // available still holds and stays.
    if (note != kNoAgentAvailableNote) {
        m_stNote.ShowWindow(SW_HIDE);
        m_stNoteText.ShowWindow(SW_HIDE);
    }
}

std::wstring CPropPageDeploySchedule::TooOldTargetServersText(const std::wstring& agentVersion,
                                                              const std::wstring& minAgentVersion,
                                                              const wchar_t* afterMinimum) const
{
    // Returns an empty text when no target server is too old, which is how callers tell whether to
    // go on.
    CPropPageDeployOptions* options = Sheet().m_pPropPageDeployOptions;
    if (!options) {
        ReportFailedAssertion();
        return L"";
    }
    CKezDbI::CSupportInfo support;
    // Asked with an empty version because the answer itself is not needed. The call fills in the
    // first server version that has the feature, and that is the minimum to compare with.
    CKezDbI::Supports(DBVERSION(), CKezDbI::eFeatureAgentServerVersion, &support);
    const DBVERSION& minServer = support.GetFirstVersion();
    std::vector<SServerEx> servers;
    options->GetVectorOfServerExs(servers);
    std::vector<std::pair<std::wstring, std::wstring>> tooOld;
    for (const SServerEx& server : servers) {
        // The version of a server that is not connected is not known.
        if (server.m_version.IsEmpty() || !(server.m_version < minServer))
            continue;
        std::wstring name;
        CKezDbServerBase::BuildServerDisplayName(server.m_strServerName, server.m_strNamingService, name, false);
        tooOld.emplace_back(name, VersionText(server.m_version));
    }
    if (tooOld.empty())
        return L"";
    std::wstring text = L"Sorry,\nbut it is not possible to pass this deploy task over to deploy agent\n'" +
                        m_data.m_strAgent + L"' with version " + agentVersion + L",\nsince deploy agents of version " +
                        minAgentVersion + L" or above\nrequire the target server(s) to be at least of version " +
                        VersionText(minServer) + afterMinimum;
    if (tooOld.size() == 1) {
        text += L"The target server '" + tooOld[0].first + L"' has version " + tooOld[0].second +
                L" and thus is too old for this deploy agent.\n\nIt is highly recommended to update this Kez Quozen!";
        return text;
    }
    text += L"The target servers ";
    for (std::size_t i = 0; i < tooOld.size(); ++i) {
        // Joins the names as in a sentence: three servers become 'A', 'B' and 'C'.
        if (i > 0)
            text += i + 1 == tooOld.size() ? L" and " : L", ";
        text += L"'" + tooOld[i].first + L"'";
    }
    text += L" are too old for this deploy agent.\n\nIt is highly recommended to update these Kez Quozens!";
    return text;
}

void CPropPageDeploySchedule::OnCbnSelchangeCbAgent()
{
    if (!GetSafeHwnd())
        return;
    // Brings pending edits into the record first, since the steps below read and change it.
    RefreshControls();
    CCbAgentData* data = GetSelectedAgentData();
    if (!data)
        return;
    CPropSheetDeploy& sheet = Sheet();
    // Kept so that a refused agent can be replaced by the one chosen before.
    const std::wstring previous = m_data.m_strAgent;
    std::uint32_t kind = data->GetKind();

    if (kind == CCbAgentData::eKindNoneAvailable) {
        // This entry is a message and cannot be chosen, so the first entry is selected in its
        // place. If that is of another kind, the handler runs once more for it, and the test on
        // the kind keeps this from repeating.
        m_cbAgent.SetCurSel(0);
        data = GetSelectedAgentData();
        if (data && data->GetKind() != CCbAgentData::eKindNoneAvailable) {
            OnCbnSelchangeCbAgent();
            return;
        }
        m_stRealTimeReasons.ShowWindow(SW_HIDE);
        FinishAgentSelection();
        return;
    }
    if (kind == CCbAgentData::eKindNotSet) {
        ApplyNoAgent();
        m_stRealTimeReasons.ShowWindow(SW_HIDE);
        FinishAgentSelection();
        return;
    }

    // 2. Kinds 2 and 3.
    m_cbAgent.GetLBText(m_cbAgent.GetCurSel(), m_data.m_strAgent);
    CKezDbServer* server = OpenServer(sheet.m_usServerId);
    if (server) {
        CKezDbI::CSupportInfo logging;
        // Agents need a logging feature of the source server. Without it no agent can be used at
        // all, so the selection is undone and the combo is locked as well.
        if (!server->Supports(CKezDbI::eFeatureEnhancedLogging, &logging)) {
            AfxMessageBox((L"Sorry,\nbut it is not possible to pass this deploy task over to a deploy agent,\nsince "
                           L"the source server '" +
                           sheet.m_strSourceServerDisplayName + L"' is too old (version < " +
                           VersionText(logging.GetFirstVersion()) +
                           L")\nand therefore cannot handle the enhanced logging functionality\nrequired by a deploy "
                           L"agent.")
                              .c_str(),
                          MB_OK);
            m_cbAgent.SetCurSel(0);
            if (const CCbAgentData* first = GetSelectedAgentData();
                first && first->GetKind() == CCbAgentData::eKindNotSet)
                ApplyNoAgent();
            else
                m_data.m_strAgent = previous;
            m_cbAgent.EnableWindow(FALSE);
            m_pbRefresh.EnableWindow(FALSE);
            RefreshControls();
            return;
        }
        // This reason depends on the source server alone. When the server is not open, it stays as
        // it was.
        if (server->Supports(CKezDbI::eFeatureRealtimeDeployTasks))
            RemoveRealTimeReason(eReasonSourceServer);
        else
            AddRealTimeReason(eReasonSourceServer, L"The source server '" + sheet.m_strSourceServerDisplayName +
                                                       L"'\ncannot handle this feature!\nPlease update it at least "
                                                       L"to version 2.1.2.");
    }

    // 3. Kind 3.
    if (kind == CCbAgentData::eKindFound) {
        const DBVERSION& version = data->GetVersion();
        DBVERSION minRealTime;
        if (AgentSupports(version, kAgentFeatureRealTime, &minRealTime))
            RemoveRealTimeReason(eReasonAgent);
        else
            AddRealTimeReason(eReasonAgent,
                              L"The selected deploy agent '" + m_data.m_strAgent +
                                  L"' cannot handle this feature.\nPlease update it at least to version " +
                                  VersionText(minRealTime) + L".");
        DBVERSION minAgent;
        // Newer agents demand newer servers, so the check applies when the agent has the feature.
        // It is left out for the agent the task was loaded with.
        if (m_data.m_strAgent != m_dataLoaded.m_strAgent &&
            AgentSupports(version, kAgentFeatureNewerServers, &minAgent)) {
            CKezDbI::CSupportInfo support;
            CKezDbI::Supports(DBVERSION(), CKezDbI::eFeatureAgentServerVersion, &support);
            const DBVERSION& minServer = support.GetFirstVersion();
            std::wstring message;
            // The source server is checked first and the target servers only if it passes, so the
            // user sees one message at a time.
            if (server && server->GetServerVersion() < minServer) {
                message = L"Sorry,\nbut it is not possible to pass this deploy task over to deploy agent\n'" +
                          m_data.m_strAgent + L"' with version " + VersionText(version) +
                          L",\nsince deploy agents of version " + VersionText(minAgent) +
                          L" or above\nrequire the source server to be at least of version " + VersionText(minServer) +
                          L".\nThe source server '" + sheet.m_strSourceServerDisplayName + L"' has version " +
                          VersionText(server->GetServerVersion()) +
                          L" and thus is too old for this deploy agent.\n\nIt is highly recommended to update this "
                          L"Kez Quozen!";
            } else {
                message = TooOldTargetServersText(VersionText(version), VersionText(minAgent), L".\n");
            }
            if (!message.empty()) {
                AfxMessageBox(message.c_str(), MB_OK);
                // Refused, so the name and the entry go back to the former agent. The method ends
                // before anything was enabled or stored in the sheet for the new one.
                m_data.m_strAgent = previous;
                SelectAgentEntry(previous);
                RefreshControls();
                return;
            }
        }
    }

    // 4. A new task's reasons.
    if (!IsExistingTask()) {
        // Worked out afresh with each selection. Reasons that no longer hold are removed, because
        // otherwise a reason from an earlier agent would go on blocking realtime.
        if (kind == CCbAgentData::eKindFound && AgentSupports(data->GetVersion(), kAgentFeatureOriginalDDC) &&
            data->UsesOriginalDDCBehavior())
            AddRealTimeReason(eReasonOriginalDDC, kReasonOriginalDDC);
        else
            RemoveRealTimeReason(eReasonOriginalDDC);
        if (sheet.IsSearchBased()) {
            AddRealTimeReason(eReasonSearchBased, kReasonSearchBased);
        } else if (const CPropPageDeployData* dataPage = sheet.m_pPropPageDeployData) {
            const bool onlyFolders = dataPage->IsOnlyFoldersProjects();
            if (onlyFolders)
                RemoveRealTimeReason(eReasonNotOnlyFoldersProjects);
            else
                AddRealTimeReason(eReasonNotOnlyFoldersProjects, kReasonNotOnlyFoldersOnSelection);
            UpdateSyncOptionsAvailability(dataPage->IsOnlyDataUnderRoot());
            // Reported only if the data consists of folders or projects alone. With mixed data the
            // reason above already applies, and the count would add nothing.
            if (dataPage->GetObjectCount() >= 2 && onlyFolders)
                AddRealTimeReason(eReasonMoreThanOneFolderProject, kReasonMoreThanOneOnSelection);
            else
                RemoveRealTimeReason(eReasonMoreThanOneFolderProject);
        }
    }

    // 5.
    if (m_data.m_iTriggerMode == eTriggerNone) {
        // The mode was none while no agent was chosen. It is taken from the combo now, and the
        // calls below change it to immediate if the schedule box is not ticked.
        OnCbnSelchangeCbTriggerMode();
        if (m_data.m_iTriggerMode == eTriggerNone)
            ReportFailedAssertion();
    }
    // Must follow the reasons above, because enabling the schedule reads them to decide whether
    // realtime is offered or switched off.
    EnDisableTaskStuff(true);
    EnDisableScheduleStuff(true);

    if (kind == CCbAgentData::eKindNotFound) {
        // 6.
        sheet.m_DeployAgentInfo = CPropSheetDeploy::SDeployAgentInfo();
        sheet.SetDeployAgentToRegister(false, std::string(), nullptr);
        m_stVersionValue.SetWindowTextW(kNotAvailable);
        m_stBehaviorValue.SetWindowTextW(kNotAvailable);
        SetNote(L"This deploy agent is currently not available!");
    } else {
        // 7.
        const DBVERSION& version = data->GetVersion();
        sheet.m_DeployAgentInfo.m_bAvailable = true;
        sheet.m_DeployAgentInfo.m_Version = version;
        sheet.m_DeployAgentInfo.m_bOriginalDDC = data->UsesOriginalDDCBehavior();
        m_stVersionValue.SetWindowTextW(VersionText(version).c_str());
        std::wstring behavior = kNotAvailable;
        // Only agents with this feature tell which behavior they use. For the others the value
        // stays "N/A", as a guess could be wrong.
        if (AgentSupports(version, kAgentFeatureOriginalDDC))
            ADTexterDataUsesOriginalDDCBehavior().GetText(behavior, data->UsesOriginalDDCBehavior());
        m_stBehaviorValue.SetWindowTextW(behavior.c_str());
        // Only an agent that differs from the loaded one has to be registered. Choosing the
        // original again takes back an earlier request.
        if (m_data.m_strAgent != m_dataLoaded.m_strAgent) {
            if (!data->GetAddress())
                ReportFailedAssertion();
            sheet.SetDeployAgentToRegister(true, kez::utils::WideToUtf8(m_data.m_strAgent), data->GetAddress());
        } else {
            sheet.SetDeployAgentToRegister(false, std::string(), nullptr);
        }
        std::wstring note;
        if (const CPropPageDeployOptions* options = sheet.m_pPropPageDeployOptions) {
            const CPropPageDeployOptions::SOptions& values = options->GetOptions();
            // Warns when the options page asks for dates to be overwritten but the agent cannot do
            // it. This is just a note and does not stop the user.
            if ((values.m_iOverwriteCreationDate != 0 || values.m_iOverwriteModificationDate != 0) &&
                !AgentSupports(version, kAgentFeatureDateSyncOptions))
                note = L"This deploy agent does not support date sync options!";
        } else {
            ReportFailedAssertion();
        }
        const std::int64_t offset = data->GetClockOffset();
        if (offset != 0) {
            if (!note.empty())
                note += L" ";
            note += L"This deploy agent runs " + OffsetText(offset) + L" your actual time!";
        }
        SetNote(note);
        // Comes last because the times depend on the clock of this agent: another agent with
        // another offset can move the default start.
        SetDefaultTimes(offset);
    }
    FinishAgentSelection();
}

void CPropPageDeploySchedule::FinishAgentSelection()
{
    // 8.
    RefreshControls();
    if (!IsExistingTask())
        return;
    // A different agent is a change by itself. Once the loaded one is chosen again the label loses
    // its colour, but other fields may still differ, so the whole record is compared.
    if (m_data.m_strAgent != m_dataLoaded.m_strAgent) {
        m_stDeployAgent.SetTextColor(kColorChanged);
        SetModified(TRUE);
    } else {
        m_stDeployAgent.SetTextColor(CColorStatic::kDefaultColor);
        UpdateModified();
    }
}
