/*
 * Shows one running deploy task with its progress, in total and per destination server. OnCreate
 * builds the fixed controls; Set stores a task's identity and state and starts the timer that
 * refreshes the running time, while Clear empties the form and removes the server rows. Progress
 * reports enter through OnAdvancedInfo, which drops those of other tasks, creates server rows when
 * there are none and passes the counters to UpdateProgress. State and pause changes rewrite the
 * status text and switch the bars through SetProgressMode. Agent name and thread id together
 * identify the shown task.
 */
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/agents/RowDeployAgentRecords.h"
#include "gui/taskviews/running/DeployTaskStates.h"

#include <algorithm>
#include <limits>

namespace {

using RunningDetails = CVDeployTasksRunningViewDetails;
using CRunningDetailsBase = CVViewWithMasterFrameBase<CVDeployTasksRunningFrame, CVDeployTasksRunningView>;
using kez::preferences::CreatePageControl;

constexpr WORD kBnClicked = 0;
constexpr wchar_t kNotAvailable[] = L"Not available";
constexpr wchar_t kTitleNone[] = L"Details of running deploy task: none selected!";
constexpr DWORD kValueStyle = SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;

// Layout of form 516 in dialog units.
constexpr int kMargin = 4;
constexpr int kInner = 10;
constexpr int kRunningLabelWidth = 60;
// The value column starts at 10 + 60 + 2 = 72 units, so its width is the template width less 82:
// those 72 and the right inset of 10.
constexpr int kRunningValueX = kInner + kRunningLabelWidth + 2;
constexpr int kRunningValueWidth = RunningDetails::kTemplateWidth - kRunningValueX - kInner;
constexpr int kRowHeight = 8;
constexpr int kButtonWidth = 54;
constexpr int kCountWidth = 70;
constexpr int kBarWidth = RunningDetails::kTemplateWidth - 2 * kInner;

// One label and value pair of the form. The controls are held as member pointers, so a single
// static table can serve whichever view instance is being built.
struct SRunningLine
{
    CStatic RunningDetails::*label;
    UINT labelId;
    const wchar_t* text;
    CStatic RunningDetails::*value;
    UINT valueId;
    int y;
};

// Fits a signed 64-bit counter into the unsigned 32-bit range of the bars: -5 becomes 0, and
// 5,000,000,000 becomes 4,294,967,295 instead of wrapping round.
std::uint32_t ToCount(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Caps the sums over all servers, which are added up in 64 bits. Two servers with 3,000,000,000
// each give 6,000,000,000, which the total bar takes as 4,294,967,295.
std::uint32_t Saturate(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

CRect RectOf(const CWnd& control, const CWnd& form)
{
    return kez::ui::GetRectInAncestor(control, form);
}

} // namespace

// The order of the checks matters: a realtime task is refused even for user group 1, which may
// edit any other type. Everybody else has to be the owner.
bool kez::taskviews::MayEditRunningTask(std::int32_t type, int userGroupId, int userId, unsigned short ownerId)
{
    if (type == eDeployAgentTaskTypeRealtime)
        return false;
    if (userGroupId == 1)
        return true;
    // An owner id of 0 stands for an unknown owner, so it must not match, not even a user whose
    // own id is 0.
    return ownerId != 0 && ownerId == userId;
}

IMPLEMENT_DYNCREATE(CVDeployTasksRunningViewDetails, "CVDeployTasksRunningViewDetails", CView)

BEGIN_MESSAGE_MAP(CVDeployTasksRunningViewDetails, CRunningDetailsBase)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL(kBnClicked, CVDeployTasksRunningViewDetails::kIdPbProperties,
           &CVDeployTasksRunningViewDetails::OnPbProperties)
END_MESSAGE_MAP()

CVDeployTasksRunningViewDetails::CVDeployTasksRunningViewDetails() : CRunningDetailsBase(kTemplateId) {}

CVDeployTasksRunningViewDetails::~CVDeployTasksRunningViewDetails() = default;

void CVDeployTasksRunningViewDetails::SetClock(std::function<std::int64_t()> clock)
{
    m_clock = std::move(clock);
}

// Running time and time left both take the time from here, so a clock set through SetClock drives
// them together. Without one the current time is used.
std::int64_t CVDeployTasksRunningViewDetails::Now() const
{
    return m_clock ? m_clock() : CTimeVQZA::Now().GetTime();
}

// Lets callers address a row's controls by number, which RemoveServerRows uses to loop over them.
// The row keeps ownership; a value outside the listed controls gives null.
CWnd* CVDeployTasksRunningViewDetails::SServerLine::Get(EServerLineControl control) const
{
    switch (control) {
    case eLineName:
        return name.get();
    case eLineBar:
        return bar.get();
    case eLineProcessed:
        return processed.get();
    case eLinePercentage:
        return percentage.get();
    case eLineTotal:
        return total.get();
    case eLineTimeLeftLabel:
        return timeLeftLabel.get();
    case eLineTimeLeft:
        return timeLeft.get();
    default:
        return nullptr;
    }
}

// Returning -1 makes Windows abandon the creation of the view. The anchors come last because they
// refer to controls that CreateControls has to create first.
int CVDeployTasksRunningViewDetails::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CRunningDetailsBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The template size is in dialog units while the scroll sizes are set in MM_TEXT, that is in
    // pixels, hence the conversion.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    if (!CreateControls())
        return -1;
    AddAnchors();
    return 0;
}

bool CVDeployTasksRunningViewDetails::CreateControls()
{
    CWnd& form = *this;
    // Each call stands to the left of "&& ok", so it runs even after an earlier failure; with the
    // operands swapped, the first failure would skip the remaining controls. One failure still
    // keeps the result false.
    bool ok = true;
    ok = CreatePageControl(m_gbGeneral, form, L"Button", L"General", 0, kIdGbGeneral, kMargin, 4,
                           kTemplateWidth - 2 * kMargin, 114) &&
         ok;
    ok = CreatePageControl(m_gbTotalProgress, form, L"Button", L"Total progress (per status)", 0, kIdGbTotalProgress,
                           kMargin, 122, kTemplateWidth - 2 * kMargin, 64) &&
         ok;
    ok = CreatePageControl(m_gbDetailedProgress, form, L"Button", L"Detailed progress (per status)", 0,
                           kIdGbDetailedProgress, kMargin, 190, kTemplateWidth - 2 * kMargin, 20) &&
         ok;

    // The y values are positions on the form, not within a group box. The last two lines, at 161
    // and 173, therefore lie in the total progress box, which spans 122 to 186, and not in the
    // general one.
    static const SRunningLine kGeneral[] = {
        {&RunningDetails::m_stName, kIdStName, L"Name:", &RunningDetails::m_name, kIdName, 16},
        {&RunningDetails::m_stDeployAgent, kIdStDeployAgent, L"Deploy agent:", &RunningDetails::m_deployAgent,
         kIdDeployAgent, 28},
        {&RunningDetails::m_stSourceServer, kIdStSourceServer, L"Source server:", &RunningDetails::m_sourceServer,
         kIdSourceServer, 40},
        {&RunningDetails::m_stOwner, kIdStOwner, L"Owner:", &RunningDetails::m_owner, kIdOwner, 52},
        {&RunningDetails::m_stStartedAt, kIdStStartedAt, L"Started at:", &RunningDetails::m_startedAt, kIdStartedAt,
         64},
        {&RunningDetails::m_stRunningSince, kIdStRunningSince, L"Running since:", &RunningDetails::m_runningSince,
         kIdRunningSince, 76},
        {&RunningDetails::m_stStatus, kIdStStatus, L"Status:", &RunningDetails::m_status, kIdStatus, 88},
        {&RunningDetails::m_stTimeLeft, kIdStTimeLeft, L"Time left:", &RunningDetails::m_timeLeft, kIdTimeLeft, 161},
        {&RunningDetails::m_stFinishedAt, kIdStFinishedAt, L"Finished at:", &RunningDetails::m_finishedAt,
         kIdFinishedAt, 173},
    };
    for (const SRunningLine& line : kGeneral) {
        ok = CreatePageControl(this->*line.label, form, L"Static", line.text, SS_LEFT | SS_NOPREFIX, line.labelId,
                               kInner, line.y, kRunningLabelWidth, kRowHeight) &&
             ok;
        ok = CreatePageControl(this->*line.value, form, L"Static", L"", kValueStyle, line.valueId, kRunningValueX,
                               line.y, kRunningValueWidth, kRowHeight) &&
             ok;
    }
    ok = CreatePageControl(m_pbProperties, form, L"Button", L"Properties...", WS_DISABLED, kIdPbProperties,
                           kTemplateWidth - kInner - kButtonWidth, 100, kButtonWidth, 14) &&
         ok;
    ok =
        CreatePageControl(m_pgTotal, form, L"msctls_progress32", L"", 0, kIdTotalBar, kInner, 134, kBarWidth, 12) && ok;
    ok = CreatePageControl(m_processed, form, L"Static", L"0", SS_LEFT | SS_NOPREFIX, kIdProcessed, kInner, 149,
                           kCountWidth, kRowHeight) &&
         ok;
    ok = CreatePageControl(m_percentage, form, L"Static", L"0,00%", SS_CENTER | SS_NOPREFIX, kIdPercentage,
                           (kTemplateWidth - kCountWidth) / 2, 149, kCountWidth, kRowHeight) &&
         ok;
    ok = CreatePageControl(m_total, form, L"Static", L"0", SS_RIGHT | SS_NOPREFIX, kIdTotal,
                           kTemplateWidth - kInner - kCountWidth, 149, kCountWidth, kRowHeight) &&
         ok;
    return ok;
}

// Labels keep their place and values stretch to the right edge. The three counters share the
// width: processed grows up to the centre, the percentage stays centred and the total runs from
// the centre to the right.
void CVDeployTasksRunningViewDetails::AddAnchors()
{
    AddAnchor(&m_gbGeneral, TOP_LEFT, TOP_RIGHT);
    for (CStatic* label : {&m_stName, &m_stDeployAgent, &m_stSourceServer, &m_stOwner, &m_stStartedAt,
                           &m_stRunningSince, &m_stStatus, &m_stTimeLeft, &m_stFinishedAt})
        AddAnchor(label, TOP_LEFT, TOP_LEFT);
    for (CStatic* value : {&m_name, &m_deployAgent, &m_sourceServer, &m_owner, &m_startedAt, &m_runningSince, &m_status,
                           &m_timeLeft, &m_finishedAt})
        AddAnchor(value, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbProperties, TOP_RIGHT, TOP_RIGHT);
    AddAnchor(&m_gbTotalProgress, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pgTotal, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_processed, TOP_LEFT, TOP_CENTER);
    AddAnchor(&m_percentage, TOP_CENTER, TOP_CENTER);
    AddAnchor(&m_total, TOP_CENTER, TOP_RIGHT);
    AddAnchor(&m_gbDetailedProgress, TOP_LEFT, TOP_RIGHT);
}

void CVDeployTasksRunningViewDetails::OnInitialUpdate()
{
    // Must be read before Clear, because Clear calls RemoveServerRows, which sizes the detailed
    // box back to this bottom edge.
    m_initialDetailedBottom = RectOf(m_gbDetailedProgress, *this).bottom;
    Clear();
    CRunningDetailsBase::OnInitialUpdate();
    // Taken after the base class has done its initial update; CreateServerRows adds the height of
    // the rows to this size and RemoveServerRows returns to it.
    m_initialScrollSize = GetTotalSize();
}

// Controls without a window are skipped, so the callers can fill or empty the form without
// checking each control first.
void CVDeployTasksRunningViewDetails::SetText(CWnd& control, const std::wstring& text)
{
    if (control.GetSafeHwnd())
        control.SetWindowTextW(text.c_str());
}

void CVDeployTasksRunningViewDetails::SetPaneTitle(const std::wstring& title)
{
    // The nearest pane around the view is the details pane that hosts its frame.
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent()) {
        if (auto* pane = dynamic_cast<CDockablePane*>(wnd)) {
            static_cast<CWnd*>(pane)->SetWindowTextW(title.c_str());
            return;
        }
    }
}

// A thread id of 0 means that no task is selected and clears the form. Setting the task that is
// already shown returns early and leaves its texts, progress and estimates as they are; later
// changes to it come through OnStateChanged and OnPausedChanged.
void CVDeployTasksRunningViewDetails::Set(const SRunningTaskDetails& task)
{
    if (task.threadId == 0) {
        Clear();
        return;
    }
    if (task.threadId == m_threadId && task.agentName == m_agentName)
        return;
    SetPaneTitle(L"Details of running deploy task '" + task.name + L"'");

    // The fields are stored before the helpers below run, since RefreshRunningSince, WriteStatus
    // and ResetProgress take the start time, state, pause reason and type from them and not from
    // the argument.
    m_agentName = task.agentName;
    m_threadId = task.threadId;
    m_taskUUID = task.taskUUID;
    m_started = task.started;
    m_type = task.type;
    m_state = task.state;
    m_pauseReason = task.pauseReason;

    SetText(m_name, task.name);
    SetText(m_deployAgent, task.agentName);
    SetText(m_sourceServer, task.sourceServer);
    SetText(m_owner, task.owner);
    std::wstring started;
    ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                               /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true)
        .GetText(started, task.started);
    SetText(m_startedAt, started);

    RefreshRunningSince();
    WriteStatus();
    ResetProgress();
    if (m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(TRUE);
    if (GetSafeHwnd()) {
        // Setting a timer whose id is already in use on this window restarts it, so moving from
        // one task straight to another does not leave two timers running.
        SetTimer(kTimerRunningSince, kTimerRunningSinceMs);
        m_timerRunning = true;
    }
}

// Does nothing at all when the application has no main window; the timer, fields and rows then
// stay as they are.
void CVDeployTasksRunningViewDetails::Clear()
{
    if (!AfxGetMainWnd())
        return;
    if (m_timerRunning && GetSafeHwnd())
        KillTimer(kTimerRunningSince);
    m_timerRunning = false;
    SetPaneTitle(kTitleNone);

    m_agentName.clear();
    m_threadId = 0;
    // The null id is what OnPbProperties tests to see that there is no task to display.
    m_taskUUID = CUUID();
    m_started = CTimeVQZA();
    m_type = 0;
    m_state = 0;
    m_pauseReason = 0;
    DropEstimators();

    for (CStatic* value : {&m_name, &m_deployAgent, &m_sourceServer, &m_owner, &m_startedAt, &m_runningSince, &m_status,
                           &m_processed, &m_percentage, &m_total, &m_timeLeft, &m_finishedAt})
        SetText(*value, L"");
    m_pgTotal.SetBarText(L"");
    m_pgTotal.SetPosUnsigned(0);
    m_pgTotal.SetRangeUnsigned(0, 0);
    m_pgTotal.SetMarquee(false, 100);
    if (m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(FALSE);

    RemoveServerRows();
}

// Discards the samples gathered so far, so the next report starts a new estimate.
void CVDeployTasksRunningViewDetails::DropEstimators()
{
    m_estimators.clear();
    m_now.reset();
}

// Looks up by server name and creates the estimator on first use. UpdateProgress keeps the one for
// the total in the same map, under a default-constructed name.
CTimeLeftEstimator& CVDeployTasksRunningViewDetails::GetTimeLeftEstimator(const std::wstring& name)
{
    return m_estimators[name];
}

void CVDeployTasksRunningViewDetails::RefreshRunningSince()
{
    const std::int64_t now = Now();
    const std::int64_t started = m_started.GetTime();
    // A duration is shown from a difference of 1 upwards. With a start of 1000, a time of 1075
    // gives the text for 75, while 1000 or an earlier time gives "Not available", as does a time
    // or start that is not positive.
    if (now > 0 && started > 0 && started <= now && now - started > 0)
        SetText(m_runningSince, kez::taskviews::FormatDurationText(now - started));
    else
        SetText(m_runningSince, kNotAvailable);
}

void CVDeployTasksRunningViewDetails::WriteStatus()
{
    std::wstring status;
    kez::taskviews::FormatRunningTaskStatus(status, m_state, m_pauseReason, m_type, true);
    SetText(m_status, status);
}

// A real change of state drops the estimators, so progress made in the old state does not count
// towards the time left in the new one. The new state has to be stored before WriteStatus and
// ResetProgress, which both read it.
void CVDeployTasksRunningViewDetails::OnStateChanged(std::int32_t state)
{
    if (state == m_state)
        return;
    DropEstimators();
    m_state = state;
    WriteStatus();
    ResetProgress();
}

void CVDeployTasksRunningViewDetails::OnPausedChanged(std::int32_t pauseReason)
{
    if (pauseReason == m_pauseReason)
        return;
    m_pauseReason = pauseReason;
    WriteStatus();
    // Entering a pause stops a running marquee on the total bar but asks to keep its range, so the
    // progress reached can stay visible. On resuming, the bar is left untouched here.
    if (pauseReason != 0)
        SetProgressMode(m_pgTotal, true);
}

void CVDeployTasksRunningViewDetails::OnAdvancedInfo(const CRowDeployAgent::STaskAdvancedInfoEx& report)
{
    // Both parts have to match, since a thread id alone is not taken as identifying a task across
    // agents.
    if (report.threadId != m_threadId || report.agentName != m_agentName)
        return;
    // The rows are made from the first report that finds none; while they exist, later reports
    // update them without building them again.
    if (m_serverLines.empty())
        CreateServerRows(report.destinationStats);
    UpdateProgress(report.destinationStats);
}

// Places a block of seven controls per server below the last one and then enlarges the detailed
// box and the scroll area to fit. Positions are copied from the fixed controls, so the rows line
// up with the total progress above them.
void CVDeployTasksRunningViewDetails::CreateServerRows(const std::vector<SDestinationServerStats>& entries)
{
    if (!GetSafeHwnd())
        return;
    CWnd& form = *this;
    const CRect bar = RectOf(m_pgTotal, form);
    const CRect processed = RectOf(m_processed, form);
    const CRect percentage = RectOf(m_percentage, form);
    const CRect total = RectOf(m_total, form);
    const CRect finishedLabel = RectOf(m_stFinishedAt, form);
    const CRect finished = RectOf(m_finishedAt, form);
    const CRect box = RectOf(m_gbDetailedProgress, form);
    CFont* font = GetFont();

    // y is where the next control goes and bottom is the future lower edge of the box. Both
    // advance by the same steps, so the 6 pixels between them remain as space below the last line.
    int y = box.top + 18;
    int bottom = box.top + 24;
    UINT id = kIdFirstServerLine;
    // Uses the current y and takes the next id on each call. With seven calls per server, the
    // first server gets the offsets 0 to 6 from kIdFirstServerLine and the second starts at 7, so
    // the order of the calls decides the ids.
    const auto make = [&](CWnd& control, LPCWSTR className, const std::wstring& text, DWORD style, int left, int width,
                          int height, ANCHOR topLeft, ANCHOR bottomRight) {
        control.Create(className, text.c_str(), WS_CHILD | WS_VISIBLE | style, CRect(left, y, left + width, y + height),
                       this, id++);
        if (font)
            control.SetFont(font, FALSE);
        AddAnchor(&control, topLeft, bottomRight);
    };

    std::size_t index = 0;
    for (const SDestinationServerStats& entry : entries) {
        ++index;
        // A name reported twice has its line already.
        if (m_serverLines.contains(entry.serverName))
            continue;
        SServerLine line;
        line.name = std::make_unique<CStatic>();
        make(*line.name, L"Static", entry.serverName + L":", kValueStyle, processed.left, bar.Width(),
             processed.Height(), TOP_LEFT, TOP_RIGHT);
        y += processed.Height() + 4;
        bottom += processed.Height() + 4;

        line.bar = std::make_unique<CVTextProgressCtrl>();
        make(*line.bar, L"msctls_progress32", L"", 0, processed.left, bar.Width(), bar.Height() - 4, TOP_LEFT,
             TOP_RIGHT);
        line.bar->SetRangeUnsigned(0, 0);
        y += bar.Height() - 4;
        bottom += bar.Height() - 4;

        // y is not advanced between the next three controls, as processed count, percentage and
        // total share one line.
        line.processed = std::make_unique<CStatic>();
        make(*line.processed, L"Static", L"", SS_LEFT | SS_NOPREFIX, processed.left, processed.Width(),
             processed.Height(), TOP_LEFT, TOP_CENTER);
        line.percentage = std::make_unique<CStatic>();
        make(*line.percentage, L"Static", L"", SS_CENTER | SS_NOPREFIX, percentage.left, percentage.Width(),
             percentage.Height(), TOP_CENTER, TOP_CENTER);
        line.total = std::make_unique<CStatic>();
        make(*line.total, L"Static", L"", SS_RIGHT | SS_NOPREFIX, total.left, total.Width(), total.Height(), TOP_CENTER,
             TOP_RIGHT);
        y += total.Height() + 4;
        bottom += total.Height() + 4;

        line.timeLeftLabel = std::make_unique<CStatic>();
        make(*line.timeLeftLabel, L"Static", L"Time left:", SS_LEFT | SS_NOPREFIX, finishedLabel.left,
             finishedLabel.Width(), finishedLabel.Height(), TOP_LEFT, TOP_LEFT);
        line.timeLeft = std::make_unique<CStatic>();
        make(*line.timeLeft, L"Static", kNotAvailable, kValueStyle, finished.left, finished.Width(), finished.Height(),
             TOP_LEFT, TOP_RIGHT);

        m_serverLines.emplace(entry.serverName, std::move(line));
        // With texts 13 pixels high and a bar of 20, the name, bar and counters take 17 + 16 + 17
        // = 50. A single server's time left then ends at box.top + 81 and the box at box.top + 87.
        // If another server follows, its name starts at box.top + 18 + 50 + 25 = box.top + 93.
        if (index < entries.size()) {
            y += finished.Height() + 12;
            bottom += finished.Height() + 12;
        } else {
            bottom += finished.Height();
        }
    }

    // The anchor is taken off for the move and set again afterwards, so that it belongs to the box
    // at its new size.
    RemoveAnchor(m_gbDetailedProgress.GetSafeHwnd());
    kez::ui::MoveInAncestor(m_gbDetailedProgress, form, CRect(box.left, box.top, box.right, bottom));
    AddAnchor(&m_gbDetailedProgress, TOP_LEFT, TOP_RIGHT);
    // The rectangles are relative to the visible form, so the scroll offset is added to get a
    // position in the document. A bottom of 700 scrolled by 50 is 750; against an initial 500 the
    // scroll height grows by 250. It does not go below the initial height.
    const int documentBottom = bottom + GetScrollPosition().y;
    SetScrollSizes(MM_TEXT, CSize(m_initialScrollSize.cx,
                                  m_initialScrollSize.cy + std::max(0, documentBottom - m_initialDetailedBottom)));
    if (m_state == 4)
        m_pgTotal.SetPosUnsigned(0);
}

// Takes down the rows in one of two ways: normally their windows are destroyed and the box shrinks
// back, but while the form itself is being destroyed the windows are left to Windows and the
// layout is not touched.
void CVDeployTasksRunningViewDetails::RemoveServerRows(bool formDestroyed)
{
    for (auto& [name, line] : m_serverLines) {
        for (UINT control = eLineName; control < eLineControlCount; ++control) {
            CWnd* wnd = line.Get(static_cast<EServerLineControl>(control));
            if (!wnd || !wnd->GetSafeHwnd())
                continue;
            // The anchor goes first, while the handle it was registered with is still valid.
            RemoveAnchor(wnd->GetSafeHwnd());
            if (!formDestroyed)
                wnd->DestroyWindow();
        }
        // Windows destroys child windows after the parent has handled WM_DESTROY. Their control
        // objects are kept alive in m_retiredLines until then, because an MFC window object that
        // is deleted earlier would destroy its window itself.
        if (formDestroyed)
            m_retiredLines.push_back(std::move(line));
    }
    m_serverLines.clear();
    if (formDestroyed || !GetSafeHwnd() || !m_gbDetailedProgress.GetSafeHwnd())
        return;
    const CRect box = RectOf(m_gbDetailedProgress, *this);
    RemoveAnchor(m_gbDetailedProgress.GetSafeHwnd());
    // The reverse of the conversion in CreateServerRows: the initial bottom is a document
    // position, so the scroll offset is subtracted to place the box in the visible form.
    kez::ui::MoveInAncestor(m_gbDetailedProgress, *this,
                            CRect(box.left, box.top, box.right, m_initialDetailedBottom - GetScrollPosition().y));
    AddAnchor(&m_gbDetailedProgress, TOP_LEFT, TOP_RIGHT);
    if (m_initialScrollSize.cx > 0 || m_initialScrollSize.cy > 0)
        SetScrollSizes(MM_TEXT, m_initialScrollSize);
}

// Updates each server's row and adds up what the bars really show, then feeds the sums to the
// total bar. Reports are ignored in states that have no progress, so the marquee or empty bar set
// for such a state is not overwritten.
void CVDeployTasksRunningViewDetails::UpdateProgress(const std::vector<SDestinationServerStats>& entries)
{
    if (kez::taskviews::IsDeployTaskStateWithoutProgress(m_state))
        return;
    // The clock is read once per report, so the samples of all servers and of the total carry the
    // same time.
    const std::int64_t now = Now();
    m_now = now;
    std::wstring status;
    kez::taskviews::FormatRunningTaskStatus(status, m_state, m_pauseReason, m_type, false);

    std::uint64_t sumRange = 0;
    std::uint64_t sumPosition = 0;
    for (const SDestinationServerStats& entry : entries) {
        const auto it = m_serverLines.find(entry.serverName);
        if (it == m_serverLines.end())
            break;
        SServerLine& line = it->second;
        // counter2 is the amount to do and counter1 the amount done. The range returned can exceed
        // the reported total: 120 done of 100 counts as 120 of 120, and together with a server at
        // 50 of 200 the total bar shows 170 of 320.
        const auto [range, position] = UpdateProgressBar(*line.bar, ToCount(entry.counter2), ToCount(entry.counter1),
                                                         *line.processed, *line.percentage, *line.total);
        sumRange += range;
        sumPosition += position;
        const CTimeLeftEstimator::SResult estimate =
            GetTimeLeftEstimator(entry.serverName).AddSample(position, range, now);
        SetText(*line.timeLeft, kez::taskviews::FormatTimeLeft(status, IsPaused(), estimate.state, estimate.secondsLeft,
                                                               estimate.finish)
                                    .timeLeft);
    }

    const auto [range, position] =
        UpdateProgressBar(m_pgTotal, Saturate(sumRange), Saturate(sumPosition), m_processed, m_percentage, m_total);
    const CTimeLeftEstimator::SResult estimate = GetTimeLeftEstimator(std::wstring()).AddSample(position, range, now);
    const kez::taskviews::STimeLeftTexts texts =
        kez::taskviews::FormatTimeLeft(status, IsPaused(), estimate.state, estimate.secondsLeft, estimate.finish);
    SetText(m_timeLeft, texts.timeLeft);
    SetText(m_finishedAt, texts.finish);
}

std::pair<std::uint32_t, std::uint32_t>
CVDeployTasksRunningViewDetails::UpdateProgressBar(CVTextProgressCtrl& bar, std::uint32_t total,
                                                   std::uint32_t processed, CStatic& processedStatic,
                                                   CStatic& percentageStatic, CStatic& totalStatic)
{
    // The bar's own upper limit serves as the memory between reports. With 120 done of 100 it
    // stretches to 120; a following 110 of 100 leaves it there and shows 91.67%, while 90 of 100
    // sets it back to 100.
    std::uint32_t bound = bar.GetUpperUnsigned();
    if (total != 0) {
        if (processed > total) {
            // Never narrowed: the range only stretches to a processed count beyond it.
            if (processed > bound) {
                bar.SetRangeUnsigned(0, processed);
                bound = processed;
            }
        } else if (total != bound) {
            bar.SetRangeUnsigned(0, total);
            bound = total;
        }
    } else if (processed != 0 && bound < processed) {
        bar.SetRangeUnsigned(0, processed);
        bound = processed;
    }
    bar.SetPosUnsigned(processed);

    // Nothing to measure against yet: the texts are emptied, which also avoids a division by zero
    // in the percentage below.
    if (bound == 0) {
        SetText(processedStatic, L"");
        SetText(percentageStatic, L"");
        SetText(totalStatic, L"");
        SetProgressMode(bar, false);
    } else {
        SetText(processedStatic, KezUtilities::FormatNumber(processed));
        SetText(totalStatic, KezUtilities::FormatNumber(bound));
        SetText(percentageStatic,
                KezUtilities::FormatNumber(static_cast<double>(processed) * 100.0 / static_cast<double>(bound), 2) +
                    L"%");
    }
    // Returns the range in use and the count, not the total passed in, so that sums and estimates
    // agree with what is displayed.
    return {bound, processed};
}

// Chooses between marquee and plain bar. When the task is not paused, the total bar follows the
// state alone and keepRange has no effect; server bars and a paused total bar take the plain path
// at the end.
void CVDeployTasksRunningViewDetails::SetProgressMode(CVTextProgressCtrl& bar, bool keepRange)
{
    const bool withoutProgress = kez::taskviews::IsDeployTaskStateWithoutProgress(m_state);
    if (&bar == &m_pgTotal && !IsPaused()) {
        if (m_state == 4) {
            bar.SetRangeUnsigned(0, 100);
            bar.SetBarText(L"Verifying/Deleting...");
            bar.SetMarqueeWrapAround(true);
            bar.SetMarqueeOptions(20);
            bar.SetMarquee(true, 30);
        } else if (m_state == 5 || m_state == 9) {
            bar.SetRangeUnsigned(0, 100);
            bar.SetBarText(L"Idle...");
            bar.SetMarqueeWrapAround(false);
            bar.SetMarqueeOptions(10);
            bar.SetMarquee(true, 50);
        } else {
            bar.SetRangeUnsigned(0, 0);
            bar.SetBarText(L"");
            bar.SetMarqueeWrapAround(false);
            bar.SetMarquee(false, 100);
        }
        return;
    }
    // The range survives for the total bar when the caller asks for it and the state has progress.
    // In every other case that gets here it is reset to 0, and for a server bar that holds
    // whatever keepRange says.
    if (!(keepRange && &bar == &m_pgTotal && !withoutProgress))
        bar.SetRangeUnsigned(0, 0);
    bar.SetBarText(L"");
    bar.SetMarqueeWrapAround(false);
    bar.SetMarquee(false, 100);
}

// Returns the display to the start of a state. While paused, the counters and bar positions are
// left standing, but the time left and finish texts are reset in either case.
void CVDeployTasksRunningViewDetails::ResetProgress()
{
    const bool paused = IsPaused();
    if (!paused) {
        SetText(m_processed, L"");
        SetText(m_percentage, L"");
        SetText(m_total, L"");
        m_pgTotal.SetPosUnsigned(0);
    }
    SetProgressMode(m_pgTotal, true);
    SetText(m_timeLeft, kNotAvailable);
    SetText(m_finishedAt, kNotAvailable);
    for (auto& [name, line] : m_serverLines) {
        if (!paused) {
            SetText(*line.processed, L"");
            SetText(*line.percentage, L"");
            SetText(*line.total, L"");
            line.bar->SetPosUnsigned(0);
        }
        SetProgressMode(*line.bar, true);
        SetText(*line.timeLeft, kNotAvailable);
    }
}

std::vector<std::wstring> CVDeployTasksRunningViewDetails::GetServerLineNames() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, line] : m_serverLines)
        names.push_back(name);
    return names;
}

CWnd* CVDeployTasksRunningViewDetails::GetServerLineControl(const std::wstring& server,
                                                            EServerLineControl control) const
{
    const auto it = m_serverLines.find(server);
    return it == m_serverLines.end() ? nullptr : it->second.Get(control);
}

CVTextProgressCtrl* CVDeployTasksRunningViewDetails::GetServerLineBar(const std::wstring& server) const
{
    const auto it = m_serverLines.find(server);
    return it == m_serverLines.end() ? nullptr : it->second.bar.get();
}

void CVDeployTasksRunningViewDetails::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerRunningSince)
        RefreshRunningSince();
}

// The timer and the rows are dealt with before the base class handles the message, while the
// form's window and its children still exist.
void CVDeployTasksRunningViewDetails::OnDestroy()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    if (m_timerRunning)
        KillTimer(kTimerRunningSince);
    m_timerRunning = false;
    // Passing true keeps the row objects until their windows are gone.
    RemoveServerRows(true);
    CRunningDetailsBase::OnDestroy();
}

void CVDeployTasksRunningViewDetails::OnPbProperties()
{
    if (m_taskUUID.IsNull())
        return;
    // Source server and owner are read back from the controls, as Set stores these names nowhere
    // else; the text shown is therefore also the lookup key.
    std::wstring source;
    m_sourceServer.GetWindowText(source);
    CKezDbServers* registry = CKezDbServers::GetInstance();
    const std::uint16_t serverId = registry ? registry->GetServerIdByName(source) : std::uint16_t{0};
    // A server id other than 0 can only come from an existing registry, so the pointer needs no
    // second check here.
    CKezDbServer* server = serverId != 0 ? registry->GetServer(serverId) : nullptr;
    if (!server) {
        const std::wstring text = L"The properties of this deploy tasks cannot be displayed,\nbecause you are not "
                                  L"logged into the Kez Quozen '" +
                                  source + L"' where it is stored.\nPlease log on to this Kez Quozen and try again.";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
        return;
    }
    std::wstring owner;
    m_owner.GetWindowText(owner);
    // An empty owner text gives id 0, which MayEditRunningTask treats as unknown; the task can
    // then be edited by user group 1 alone, and not at all if it is realtime.
    const unsigned short ownerId = owner.empty() ? 0 : CVQZServersData::GetServerUserIdByName(serverId, owner);
    const bool mayEdit =
        kez::taskviews::MayEditRunningTask(m_type, server->GetUser().GetGroupID(), server->GetUser().GetID(), ownerId);
    CPropSheetDeploy::Display(this, kPropertiesNotifyMessage, &serverId, m_taskUUID, true, mayEdit, 0);
}
