/*
 * Shows one server's monitoring record as a form with disk, memory, health and activity groups.
 * Creation builds the controls from dialog-unit tables, and the first update then anchors them,
 * sets up the pie and the two history graphs and opens the way for refreshes. From then on a
 * record handed to the view is copied and spread over texts, pie, graphs and lamps, with the
 * warnings evaluated last. Some state lives from one refresh to the next: the last answer, the
 * previous call count, the server's start time and clock offset, and the previous count of open
 * transactions. The caption of the parent frame is written from here too, so the frame needs its
 * title before the first update.
 */
#include "gui/monitor/window/MonitorOverviewView.h"

#include "base/monitor/DiskUsagePie.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/monitor/window/MonitorWindowRules.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/sessions/MonitorDetailsWindows.h"

#include <algorithm>
#include <ctime>
#include <utility>

IMPLEMENT_DYNCREATE(CMonitorOverviewView, "CMonitorOverviewView", CView)

const UINT CMonitorOverviewView::m_msgDetailsClose =
    ::RegisterWindowMessageW(L"KezDbManagerCMonitorDialogDetailsClose");

namespace {

using OverviewView = CMonitorOverviewView;
using kez::monitor::ELevel;

// Stands in each value text until the first record arrives, and later for a percentage whose total
// is 0.
constexpr wchar_t kNA[] = L"N/A";
// The id of labels nobody looks up.
constexpr UINT kStaticId = 0xFFFF;
// Factor from the record's megabyte figures to bytes, 1048576, in 64 bits so that large disks do
// not overflow.
constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// A COLORREF holds its bytes as 0x00BBGGRR, so this grey is red 0x65, green 0x68, blue 0x6B, and
// 0x0000FF below is pure red, not blue.
constexpr COLORREF kGridColor = 0x6B6865;
constexpr COLORREF kGraphTextColor = 0xAFAEAC;
constexpr COLORREF kCallsColor = 0x0000FF;
constexpr COLORREF kAverageColor = 0x9999FF;
// Ids of the two series in the activity graph. The memory graph has a single series, also with id
// 0.
constexpr unsigned int kCallsSeries = 0;
constexpr unsigned int kAverageSeries = 1;
// SS_NOPREFIX shows an ampersand as it is, and SS_LEFTNOWORDWRAP cuts a long value at the edge
// instead of wrapping it into the row below.
constexpr DWORD kValueStyle = SS_LEFT | SS_NOPREFIX | SS_LEFTNOWORDWRAP;

// A rectangle of the form in dialog units.
struct SPlace
{
    // Position and size, not two corners: {119, 14, 27, 8} ends at x 146 and y 22.
    int x, y, cx, cy;
};

// The plain labels: text and place.
struct SLabel
{
    const wchar_t* text;
    SPlace place;
};

// Each label ends where its value column begins: 119 + 27 = 146 for the disk values, 406 + 30 =
// 436 for memory, 65 + 62 = 127 for health, 406 + 40 = 446 for activity. The values themselves are
// placed in CreateControls, so a row moved here has to be moved there as well.
constexpr SLabel kLabels[] = {
    {L"Total:", {119, 14, 27, 8}},
    {L"Used:", {119, 22, 27, 8}},
    {L"Free:", {119, 30, 27, 8}},
    {L"Total:", {406, 14, 30, 8}},
    {L"Free:", {406, 22, 30, 8}},
    {L"Used:", {406, 30, 30, 8}},
    {L"Active sessions:", {65, 91, 62, 8}},
    {L"File opens:", {65, 99, 62, 8}},
    {L"Files:", {65, 107, 62, 8}},
    {L"Files in memory:", {65, 115, 62, 8}},
    {L"Calls:", {406, 84, 40, 8}},
    {L"Calls/sec:", {406, 92, 40, 8}},
    {L"Highest:", {406, 100, 40, 8}},
    {L"\u00D8 calls/sec:", {406, 108, 40, 8}},
    {L"Highest \u00D8:", {406, 116, 40, 8}},
};

// The anchors of a control, top-left corner and bottom-right corner.
struct SAnchor
{
    UINT id;
    ANCHOR topLeft;
    ANCHOR bottomRight;
};

// AddAnchors applies these after its loop over the children, because the positions tested there
// give neither a second corner nor a bottom anchor. Entries with two different corners stretch
// with the window; the button has the same corner twice and keeps its size.
constexpr SAnchor kAnchors[] = {
    {OverviewView::IDC_GB_OVERVIEW, TOP_LEFT, MIDDLE_LEFT},
    {OverviewView::IDC_GB_MEMORY, TOP_LEFT, MIDDLE_RIGHT},
    {OverviewView::IDC_GRAPH_MEMORY, TOP_LEFT, MIDDLE_RIGHT},
    {OverviewView::IDC_GB_HEALTH, MIDDLE_LEFT, BOTTOM_LEFT},
    {OverviewView::IDC_GB_ACTIVITY, MIDDLE_LEFT, BOTTOM_RIGHT},
    {OverviewView::IDC_GRAPH_ACTIVITY, MIDDLE_LEFT, BOTTOM_RIGHT},
    {OverviewView::IDC_PB_DETAILS, BOTTOM_LEFT, BOTTOM_LEFT},
};

// Creates a child from dialog units and gives it the parent's font, since a control made by hand
// does not inherit one. The result tells only whether the window was made.
bool Place(CWnd& control, CWnd& parent, LPCWSTR className, LPCWSTR text, DWORD style, UINT id, SPlace place)
{
    const bool made = control.Create(className, text, WS_CHILD | WS_VISIBLE | style,
                                     ::DialogUnitsToPixels(place.x, place.y, place.cx, place.cy), &parent, id) != FALSE;
    if (made && parent.GetFont())
        control.SetFont(parent.GetFont());
    return made;
}

// The control's rectangle in the parent's client coordinates, in pixels; GetWindowRect answers in
// screen coordinates, so both corners are converted.
RECT RectOf(const CWnd& control, const CWnd& parent)
{
    RECT rect{};
    control.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// Takes mebibytes, not bytes: 3 becomes 3145728 bytes before formatting.
std::wstring ByteSize(std::int64_t mib)
{
    return KezUtilities::FormatByteSize(mib * kMiB);
}

std::wstring Percent(double value)
{
    return KezUtilities::FormatNumber(value, 2) + L" %";
}

void SetText(CWnd& control, const std::wstring& text)
{
    control.SetWindowTextW(text.c_str());
}

void ShowLed(CLed& led, ELevel level)
{
    const kez::monitor::SLedState state = kez::monitor::LedOf(level);
    led.SetLed(state.color, state.mode, CLed::eRound);
}

// A group lamp takes the colour of a warning and keeps its lit state.
void ColorGroupLed(CLed& led, ELevel level)
{
    // Reached for levels other than eNormal, as RefreshWarnings hides the lamp for that one;
    // whatever is not an emergency is therefore yellow.
    led.SetColor(level == ELevel::eEmergency ? CLed::eRed : CLed::eYellow);
}

// A value of the graph kept inside its range: the control refuses others.
double InRange(const HistoryGraphCtrl::CWndHistoryGraph& graph, double value)
{
    // With a range of 0 to 100, a value of 100.4 is drawn as 100. The texts beside the graphs are
    // not clamped, so they can show more than the curve does.
    return std::clamp(value, graph.GetMinimum(), graph.GetMaximum());
}

// One source shared by all views. As a local static it is built at the first call, whatever the
// order in which other globals are initialised. Each view copies it in its constructor, so a later
// change does not reach views that already exist.
OverviewView::ServerTimes& TimesSource()
{
    static OverviewView::ServerTimes source;
    return source;
}

} // namespace

// Hands back the previous source so that the caller can restore it. An empty function makes views
// constructed afterwards use ReadServerTimes.
OverviewView::ServerTimes CMonitorOverviewView::SetServerTimesSource(ServerTimes times)
{
    return std::exchange(TimesSource(), std::move(times));
}

BEGIN_MESSAGE_MAP(CMonitorOverviewView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_COMMAND(CMonitorOverviewView::IDC_PB_DETAILS, &CMonitorOverviewView::OnPbDetails)
ON_REGISTERED_MESSAGE(CMonitorOverviewView::m_msgDetailsClose, &CMonitorOverviewView::OnMonitorDetailsDialogClose)
ON_MESSAGE(CMonitorOverviewView::kMsgGetPopupText, &CMonitorOverviewView::OnGetPopupTextForDiskUsageAs3DPie)
END_MESSAGE_MAP()

CMonitorOverviewView::CMonitorOverviewView()
    : CResizableFormView(IDD), m_graphMemory(200, 10, 100.0, 0.0, 0), m_graphActivity(200, 10, 100.0, 0.0, 0),
      m_serverTimes(TimesSource() ? TimesSource() : ServerTimes(&CMonitorOverviewView::ReadServerTimes))
{
    // These states are set before the lamps have windows. OnInitialUpdate later sets the modes
    // again, off for the single lamps and on for the group lamps.
    m_ledDisk.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledMemory.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledHealth.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    m_ledActivity.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
    for (CLed* led : {&m_ledCluster, &m_ledDiskGroup, &m_ledMemoryGroup, &m_ledHealthGroup})
        led->SetLed(CLed::eYellow, CLed::eOff, CLed::eRound);
}

CMonitorOverviewView::~CMonitorOverviewView() = default;

// The base class has to finish first, as the controls become children of this window and take its
// font. Returning -1 makes the creation of the window fail, so a view with a missing control does
// not come up.
int CMonitorOverviewView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return CreateControls() ? 0 : -1;
}

// Builds the children at their template places, hides those that depend on the record, and finally
// puts the pie and the graphs where their placeholders lie. Returns false if any control could not
// be made.
bool CMonitorOverviewView::CreateControls()
{
    bool ok = true;
    // Place stands before "&& ok" on purpose: the other way round, one failure would short-circuit
    // the creation of all later controls. The failure itself sticks in ok.
    const auto place = [&](CWnd& control, LPCWSTR className, LPCWSTR text, DWORD style, UINT id, SPlace at) {
        ok = Place(control, *this, className, text, style, id, at) && ok;
    };
    const auto value = [&](CWnd& control, UINT id, SPlace at) { place(control, L"Static", kNA, kValueStyle, id, at); };
    const auto label = [&](CWnd& control, LPCWSTR text, UINT id, SPlace at) {
        place(control, L"Static", text, kValueStyle, id, at);
    };
    // Lacks SS_LEFTNOWORDWRAP, unlike the values, so the message can wrap within its height. It
    // stays hidden until RefreshWarnings has something to say.
    const auto warning = [&](CWnd& control, LPCWSTR text, UINT id, SPlace at) {
        place(control, L"Static", text, SS_LEFT | SS_NOPREFIX, id, at);
        control.ShowWindow(SW_HIDE);
    };

    // The columns begin at x 5, 60 and 195, the rows at y 5 and 75. AddAnchors recognises a
    // control's group by these positions, so moving a control across a boundary also changes how
    // it follows a resize.
    place(m_gbOverview, L"Button", L"Overview", 0, IDC_GB_OVERVIEW, {5, 5, 50, 65});
    place(m_gbDisk, L"Button", L"Disk", 0, IDC_GB_DISK, {60, 5, 130, 65});
    place(m_gbMemory, L"Button", L"Memory", 0, IDC_GB_MEMORY, {195, 5, 290, 65});
    place(m_gbHealth, L"Button", L"Health", 0, IDC_GB_HEALTH, {60, 75, 130, 65});
    place(m_gbActivity, L"Button", L"Activity", 0, IDC_GB_ACTIVITY, {195, 75, 290, 65});

    place(m_ledDisk, L"Static", L"", 0, IDC_LED_DISK, {10, 16, 11, 10});
    // The view owns these labels through m_labels. Each CStatic sits behind its own pointer and
    // keeps its address while the container grows.
    label(*m_labels.emplace_back(std::make_unique<CStatic>()), L"Disk", IDC_ST_DISK_LED_LABEL, {24, 17, 29, 8});
    place(m_ledMemory, L"Static", L"", 0, IDC_LED_MEMORY, {10, 29, 11, 10});
    label(*m_labels.emplace_back(std::make_unique<CStatic>()), L"Memory", IDC_ST_MEMORY_LED_LABEL, {24, 30, 29, 8});
    place(m_ledHealth, L"Static", L"", 0, IDC_LED_HEALTH, {10, 42, 11, 10});
    label(*m_labels.emplace_back(std::make_unique<CStatic>()), L"Health", IDC_ST_HEALTH_LED_LABEL, {24, 43, 29, 8});
    place(m_ledCluster, L"Static", L"", 0, IDC_LED_CLUSTER, {10, 55, 11, 10});
    label(m_stClusterLedLabel, L"Cluster", IDC_ST_CLUSTER_LED_LABEL, {24, 56, 29, 8});

    place(m_stPiePlace, L"Static", L"", 0, IDC_ST_PIE_PLACE, {61, 15, 56, 53});
    value(m_stDiskTotal, IDC_ST_DISK_TOTAL, {146, 14, 42, 8});
    value(m_stDiskUsed, IDC_ST_DISK_USED, {146, 22, 42, 8});
    value(m_stDiskFree, IDC_ST_DISK_FREE, {146, 30, 42, 8});
    label(m_stDiskFreePercentLabel, L"Free %:", IDC_ST_FREE_PERCENT_LABEL, {119, 38, 27, 8});
    value(m_stDiskFreePercent, IDC_ST_DISK_FREE_PERCENT, {146, 38, 42, 8});
    label(m_stDiskLimitLabel, L"Limit:", IDC_ST_LIMIT_LABEL, {119, 46, 27, 8});
    value(m_stDiskLimit, IDC_ST_DISK_LIMIT, {146, 46, 42, 8});
    // Two lines across the group: the message and the space still available.
    warning(m_stDiskWarning, L"Limit nearly reached!", IDC_ST_DISK_WARNING, {63, 54, 125, 16});
    place(m_ledDiskGroup, L"Static", L"", 0, IDC_LED_DISK_GROUP, {177, 3, 11, 10});
    m_ledDiskGroup.ShowWindow(SW_HIDE);

    place(m_stMemoryGraphPlace, L"Static", L"", 0, IDC_ST_MEMORY_GRAPH_PLACE, {200, 15, 202, 52});
    value(m_stMemoryTotal, IDC_ST_MEMORY_TOTAL, {436, 14, 46, 8});
    value(m_stMemoryFree, IDC_ST_MEMORY_FREE, {436, 22, 46, 8});
    value(m_stMemoryUsed, IDC_ST_MEMORY_USED, {436, 30, 46, 8});
    label(m_stMemoryUsedPercentLabel, L"Used %:", IDC_ST_USED_PERCENT_LABEL, {406, 38, 30, 8});
    value(m_stMemoryUsedPercent, IDC_ST_MEMORY_USED_PERCENT, {436, 38, 46, 8});
    warning(m_stMemoryWarning, L"More than 90% used!", IDC_ST_MEMORY_WARNING, {406, 48, 77, 16});
    place(m_ledMemoryGroup, L"Static", L"", 0, IDC_LED_MEMORY_GROUP, {472, 3, 11, 10});
    m_ledMemoryGroup.ShowWindow(SW_HIDE);

    // This label and the one for open transactions are members, not entries of kLabels, because
    // RefreshWarnings recolours them.
    label(m_stDeadlocksLabel, L"Deadlocks:", IDC_ST_DEADLOCKS_LABEL, {65, 83, 62, 8});
    value(m_stDeadlocks, IDC_ST_DEADLOCKS, {127, 83, 58, 8});
    value(m_stActiveSessions, IDC_ST_ACTIVE_SESSIONS, {127, 91, 58, 8});
    value(m_stFileOpens, IDC_ST_FILE_OPENS, {127, 99, 58, 8});
    value(m_stFiles, IDC_ST_FILES, {127, 107, 58, 8});
    value(m_stFilesInMemory, IDC_ST_FILES_IN_MEMORY, {127, 115, 58, 8});
    label(m_stOpenTransactionsLabel, L"Open transactions:", IDC_ST_OPEN_TRANSACTIONS_LABEL, {65, 123, 62, 8});
    value(m_stOpenTransactions, IDC_ST_OPEN_TRANSACTIONS, {127, 123, 58, 8});
    warning(m_stHealthWarning, L"Restart recommended!", IDC_ST_HEALTH_WARNING, {65, 131, 121, 8});
    place(m_ledHealthGroup, L"Static", L"", 0, IDC_LED_HEALTH_GROUP, {177, 73, 11, 10});
    m_ledHealthGroup.ShowWindow(SW_HIDE);

    place(m_stActivityGraphPlace, L"Static", L"", 0, IDC_ST_ACTIVITY_GRAPH_PLACE, {200, 84, 202, 52});
    value(m_stCalls, IDC_ST_CALLS, {446, 84, 37, 8});
    value(m_stCallsPerSecond, IDC_ST_CALLS_PER_SECOND, {446, 92, 37, 8});
    value(m_stHighestCalls, IDC_ST_HIGHEST_CALLS, {446, 100, 37, 8});
    value(m_stAverageCalls, IDC_ST_AVERAGE_CALLS, {446, 108, 37, 8});
    value(m_stHighestAverage, IDC_ST_HIGHEST_AVERAGE, {446, 116, 37, 8});
    // Hidden at first: this lamp is the heartbeat, lit by Refresh and put out by OnTimer.
    place(m_ledActivity, L"Static", L"", 0, IDC_LED_ACTIVITY, {472, 73, 11, 10});
    m_ledActivity.ShowWindow(SW_HIDE);

    for (const SLabel& plain : kLabels)
        label(*m_labels.emplace_back(std::make_unique<CStatic>()), plain.text, kStaticId, plain.place);
    place(m_pbDetails, L"Button", L"&Details...", WS_TABSTOP, IDC_PB_DETAILS, {5, 125, 50, 14});
    // The placeholders are measured below, so their windows have to exist by now.
    if (!ok)
        return false;

    // The pie and the graphs take the places of their hidden placeholders.
    // The pie stays above the disk warning's lines.
    m_stPiePlace.ShowWindow(SW_HIDE);
    // The placeholder spans y 15 to 68 in dialog units, but the disk warning begins at 54, so the
    // pie gets 15 to 54.
    RECT pie = RectOf(m_stPiePlace, *this);
    pie.bottom = std::min(pie.bottom, RectOf(m_stDiskWarning, *this).top);
    ok = m_chartDisk.Create(WS_CHILD | WS_VISIBLE, pie, this, IDC_CHART_DISK) != FALSE;
    m_stMemoryGraphPlace.ShowWindow(SW_HIDE);
    m_stActivityGraphPlace.ShowWindow(SW_HIDE);
    const DWORD graphStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // Create comes before "&& ok", so both graphs are attempted even when the pie has failed.
    ok = m_graphMemory.Create(graphStyle, RectOf(m_stMemoryGraphPlace, *this), this, IDC_GRAPH_MEMORY) && ok;
    ok = m_graphActivity.Create(graphStyle, RectOf(m_stActivityGraphPlace, *this), this, IDC_GRAPH_ACTIVITY) && ok;
    return ok;
}

// Derives most anchors from where a control lies, so a new control needs no entry here unless it
// stretches or sticks to the bottom. The disk total at (146, 14) gets TOP_LEFT, the memory total
// at (436, 14) TOP_RIGHT, the deadlock count at (127, 83) MIDDLE_LEFT and the call count at (446,
// 84) MIDDLE_RIGHT. The test reads current positions, so it has to run while the controls still
// lie at their template places.
void CMonitorOverviewView::AddAnchors()
{
    // Each control follows its group: the left groups' contents their left edge, the right
    // groups' texts and lamps their right edge, the lower groups' contents the middle.
    for (CWnd* child : GetChildren()) {
        const RECT rect = RectOf(*child, *this);
        // 403 separates the graphs, which start at 200 and end at 402, from the texts that start
        // at 406.
        const bool right = rect.left >= ::DialogUnitsToPixels(403, 0, 0, 0).left;
        // 72 rather than the lower groups' own top of 75, because their lamps sit on the frame at
        // y 73. The upper row ends at 70.
        const bool lower = rect.top >= ::DialogUnitsToPixels(0, 72, 0, 0).top;
        const bool inMemoryOrActivity = rect.left >= ::DialogUnitsToPixels(195, 0, 0, 0).left;
        ANCHOR anchor = TOP_LEFT;
        if (inMemoryOrActivity && right)
            anchor = lower ? MIDDLE_RIGHT : TOP_RIGHT;
        else if (lower && rect.left >= ::DialogUnitsToPixels(60, 0, 0, 0).left)
            anchor = MIDDLE_LEFT;
        AddAnchor(child, anchor, NOANCHOR);
    }
    for (const SAnchor& entry : kAnchors)
        AddAnchor(entry.id, entry.topLeft, entry.bottomRight);
}

// Runs once the window and its controls exist. The title is read before anything can write a
// caption, the anchors are set before the form is scaled, and the graphs get their series before
// the first Refresh adds values to them.
void CMonitorOverviewView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    if (CWnd* frame = GetParent())
        frame->GetWindowText(m_strTitle);
    const RECT formRect = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    const CSize form(formRect.right - formRect.left, formRect.bottom - formRect.top);
    // The controls were placed in template units, so the anchors are taken at the template's size
    // in pixels and not at whatever size the window has now.
    kez::ui::AnchorAtLayoutSize(*this, form, [this] { AddAnchors(); });
    SetScaleToFitSize(form);

    // Cluster figures and heartbeat stay out of sight until a record asks for them; Refresh shows
    // them again.
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_ledCluster, &m_stClusterLedLabel, &m_stOpenTransactionsLabel,
                                                     &m_stOpenTransactions, &m_ledActivity})
        hidden->ShowWindow(SW_HIDE);

    // Legend, texts and labels are switched off to leave the small area to the pie. What a slice
    // means is told by the popup text from OnGetPopupTextForDiskUsageAs3DPie.
    m_chartDisk.SetChartType(CChartCtrl::eChart3DPie);
    m_chartDisk.Set3DPieParams(70.0, 28.0);
    m_chartDisk.SetBackgroundColor(::GetSysColor(COLOR_3DFACE));
    m_chartDisk.ShowLegend(false);
    m_chartDisk.ShowTexts(false);
    m_chartDisk.ShowLabels(false);
    m_chartDisk.Refresh();

    SetUpGraphs();
    for (CLed* led : {&m_ledDisk, &m_ledMemory, &m_ledHealth, &m_ledCluster, &m_ledActivity})
        led->SetMode(CLed::eOff);
    for (CLed* led : {&m_ledDiskGroup, &m_ledMemoryGroup, &m_ledHealthGroup})
        led->SetMode(CLed::eOn);
    // From here on SetRecord refreshes at once. A record set earlier was merely stored and is
    // shown by the call below.
    m_bInitialised = true;
    Refresh();
}

// Gives both graphs their look, range and series. The FindSeries checks keep a second call from
// adding a series twice.
void CMonitorOverviewView::SetUpGraphs()
{
    const unsigned int length = kez::monitor::CurrentHistoryLength();
    const unsigned int rate = kez::monitor::CurrentRefreshRate();
    const auto setUp = [&](HistoryGraphCtrl::CWndHistoryGraph& graph, unsigned int divisions, double maximum) {
        graph.m_crGrid = kGridColor;
        graph.m_crText = kGraphTextColor;
        graph.m_uiCapacity = length;
        // One pixel per second: with a refresh every 5 seconds, neighbouring values lie 5 pixels
        // apart.
        graph.m_uiPixelsPerValue = rate;
        // Lines are counted with both edges: 5 divisions need 6 lines, which on the memory graph's
        // range of 0 to 100 is one every 20 %.
        graph.m_uiGridLines = divisions + 1;
        graph.SetMinimum(0.0);
        graph.SetMaximum(maximum);
    };
    HistoryGraphCtrl::CWndHistoryGraph& memory = m_graphMemory.m_wndGraph;
    setUp(memory, 5, 100.0);
    memory.m_strUnit = L" %";
    if (!memory.FindSeries(0))
        memory.AddDataSeries(HistoryGraphCtrl::CDataSeries(0x0000FF), 0);
    HistoryGraphCtrl::CWndHistoryGraph& activity = m_graphActivity.m_wndGraph;
    // A small provisional maximum that keeps the range from being empty. The first RefreshActivity
    // replaces it, as the graph has no values then.
    setUp(activity, 3, 0.1);
    if (!activity.FindSeries(kAverageSeries))
        activity.AddDataSeries(HistoryGraphCtrl::CDataSeries(kAverageColor), kAverageSeries);
    if (!activity.FindSeries(kCallsSeries))
        activity.AddDataSeries(HistoryGraphCtrl::CDataSeries(kCallsColor), kCallsSeries);
}

// Keeps a copy, so the caller's record may change or go away afterwards.
void CMonitorOverviewView::SetRecord(const SServerMonitorData& record)
{
    m_record = record;
    if (m_bInitialised)
        Refresh();
}

// Does nothing without monitor data or without a window. An answer updates everything; a record
// marked as not answering leaves texts, pie and graphs as they are and runs the warnings alone.
void CMonitorOverviewView::Refresh()
{
    if (!kez::monitor::HasMonitorData(m_record) || !GetSafeHwnd())
        return;
    if (m_record.bNotAnswering) {
        // The figures stay those of the last answer (no call to the silent server from here);
        // the health line says that the answer is missing.
        m_record.monitoringData = m_lastAnswer.monitoringData;
        RefreshWarnings();
        return;
    }
    // Saved before anything is shown, so that the next silent round can fall back on these
    // figures.
    m_lastAnswer = m_record;
    m_ledActivity.ShowWindow(SW_SHOW);
    // Setting a timer with the same id again restarts it, so the lamp stays lit for a full
    // kHeartbeatMs after each answer.
    SetTimer(kHeartbeatTimer, kHeartbeatMs);
    if (m_record.bClusterMember && !m_ledCluster.IsWindowVisible()) {
        for (CWnd* shown : std::initializer_list<CWnd*>{&m_ledCluster, &m_stClusterLedLabel, &m_stOpenTransactionsLabel,
                                                        &m_stOpenTransactions})
            shown->ShowWindow(SW_SHOW);
    }
    // RefreshWarnings hides a warning without stopping its blinking; the refresh after that stops
    // it here.
    for (CColorStatic* text : {&m_stDiskWarning, &m_stMemoryWarning, &m_stHealthWarning}) {
        if (!text->IsWindowVisible())
            text->StopTextBlink();
    }

    SetText(m_stDeadlocks, KezUtilities::FormatNumber(m_record.GetDeadlocks()));
    SetText(m_stActiveSessions, KezUtilities::FormatNumber(m_record.GetActiveSessions()));
    SetText(m_stFileOpens, KezUtilities::FormatNumber(m_record.GetFileOpens()));
    SetText(m_stFiles, KezUtilities::FormatNumber(m_record.GetFiles()));
    SetText(m_stFilesInMemory, KezUtilities::FormatNumber(m_record.GetFilesInMemory()));
    SetText(m_stCalls, KezUtilities::FormatNumber(m_record.GetCalls()));
    if (m_record.bClusterMember)
        SetText(m_stOpenTransactions, KezUtilities::FormatNumber(m_record.nOpenTransactions));

    // RefreshActivity has to come before RefreshWarnings, because it may learn the server's clock
    // offset, which the health evaluation takes as input.
    RefreshDisk();
    RefreshMemory();
    RefreshActivity();
    RefreshWarnings();
}

// Used space is not read but computed as total minus free: 1000 total and 250 free show 750 used
// and 25 % free.
void CMonitorOverviewView::RefreshDisk()
{
    const std::int64_t total = m_record.GetDiskTotalMB();
    const std::int64_t free = m_record.GetDiskFreeMB();
    SetText(m_stDiskTotal, ByteSize(total));
    SetText(m_stDiskUsed, ByteSize(total - free));
    SetText(m_stDiskFree, ByteSize(free));
    SetText(m_stDiskLimit, ByteSize(m_record.GetDiskLimitMB()));
    // Without a size the share has no value.
    SetText(m_stDiskFreePercent,
            total == 0 ? std::wstring(kNA) : Percent(static_cast<double>(free) * 100.0 / static_cast<double>(total)));

    // The old slices go first, otherwise each refresh would add two more to the pie.
    m_chartDisk.RemoveAllPoints();
    m_chartDisk.RemoveAllTexts();
    const kez::monitor::SPieSlices slices = kez::monitor::DiskPieSlices(m_record);
    for (const kez::monitor::SPieSlice& slice : {slices.first, slices.second})
        m_chartDisk.AddPoint(CChartCtrl::SChartPoint{slice.id, slice.value, slice.color, slice.label});
    m_chartDisk.Refresh();
}

void CMonitorOverviewView::RefreshMemory()
{
    const std::int64_t total = m_record.GetMemoryTotalMB();
    const std::int64_t free = m_record.GetMemoryFreeMB();
    SetText(m_stMemoryTotal, ByteSize(total));
    SetText(m_stMemoryFree, ByteSize(free));
    SetText(m_stMemoryUsed, ByteSize(total - free));
    SetText(m_stMemoryUsedPercent,
            total == 0 ? std::wstring(kNA)
                       : Percent(static_cast<double>(total - free) * 100.0 / static_cast<double>(total)));

    HistoryGraphCtrl::CWndHistoryGraph& graph = m_graphMemory.m_wndGraph;
    // Read anew at each refresh, so changed settings take effect without reopening the window.
    graph.m_uiCapacity = kez::monitor::CurrentHistoryLength();
    graph.m_uiPixelsPerValue = kez::monitor::CurrentRefreshRate();
    graph.AddDataValue(HistoryGraphCtrl::CDataValue(InRange(graph, m_record.GetMemoryUsedPercent())), 0);
    // UpdateWindow paints at once instead of waiting for the message queue to run empty.
    m_graphMemory.Invalidate();
    m_graphMemory.UpdateWindow();
}

// Turns the server's running call count into calls per second. With an earlier value and a risen
// count, the difference is divided by the refresh interval: from 1000 to 1600 calls in 5 seconds
// is 120. Otherwise no rate can be told, so the server's times are asked for and the average since
// its start is entered in both series as a starting point.
void CMonitorOverviewView::RefreshActivity()
{
    HistoryGraphCtrl::CWndHistoryGraph& graph = m_graphActivity.m_wndGraph;
    graph.m_uiCapacity = kez::monitor::CurrentHistoryLength();
    // At least 1, because the rate is divided by it.
    const unsigned int refreshRate = std::max(kez::monitor::CurrentRefreshRate(), 1U);
    graph.m_uiPixelsPerValue = refreshRate;
    const std::uint64_t calls = m_record.GetCalls();
    const auto number = [](double value) { return KezUtilities::FormatNumber(value, 2); };
    const std::int64_t now = std::time(nullptr);

    // Both counts are unsigned, so a lower one, as after a reset of the counter, would wrap to a
    // huge difference; it goes to the other branch, as does an unchanged count.
    if (graph.GetNumberOfValues(kCallsSeries) > 0 && calls > m_ullPreviousCalls) {
        // Seconds since the server's start on the server's own clock: the local time is shifted by
        // the offset first. 1600 calls in 800 seconds average 2.
        const std::int64_t uptime = now + m_tClockOffset - m_tServerStart;
        const double average = uptime > 0 ? static_cast<double>(calls) / static_cast<double>(uptime) : 0.0;
        const double rate = static_cast<double>(calls - m_ullPreviousCalls) / refreshRate;
        // The range has to grow before the value is added. A thirtieth is put on top: a rate of
        // 120 asks for 124.
        if (rate > graph.GetMaximum())
            graph.SetMaximum(kez::monitor::ActivityMaximum(rate + rate / 30.0, rate));
        // The single value so far is the average that the other branch entered for want of a rate;
        // the first real rate overwrites it.
        if (graph.GetNumberOfValues(kCallsSeries) == 1)
            graph.SetDataValue(HistoryGraphCtrl::CDataValue(rate), 0, kCallsSeries);
        graph.AddDataValue(HistoryGraphCtrl::CDataValue(rate), kCallsSeries);
        graph.AddDataValue(HistoryGraphCtrl::CDataValue(InRange(graph, average)), kAverageSeries);
        // The highest values run over the life of this view and are not lowered when the count
        // starts again.
        m_dHighestRate = std::max(m_dHighestRate, rate);
        m_dHighestAverage = std::max(m_dHighestAverage, average);
        SetText(m_stCallsPerSecond, number(rate));
        SetText(m_stHighestCalls, number(m_dHighestRate));
        SetText(m_stAverageCalls, number(average));
        SetText(m_stHighestAverage, number(m_dHighestAverage));
    } else {
        std::int64_t start = 0;
        std::int64_t current = 0;
        // If the times cannot be had, the stored start and offset stay in use and the server's
        // present time is estimated from them.
        if (m_serverTimes && m_serverTimes(m_record.nServerId, start, current)) {
            m_tServerStart = start;
            if (current != now)
                m_tClockOffset = current - now;
        } else {
            current = now + m_tClockOffset;
        }
        // An uptime of zero or less gives an average of 0 instead of a division by zero or a
        // negative figure.
        const std::int64_t uptime = current - m_tServerStart;
        const double average = uptime > 0 ? static_cast<double>(calls) / static_cast<double>(uptime) : 0.0;
        // The range is set afresh around the average, asking for twice its value, so that the
        // starting point does not lie at the upper edge.
        graph.SetMaximum(kez::monitor::ActivityMaximum(2.0 * average, average));
        graph.SetMinimum(0.0);
        graph.AddDataValue(HistoryGraphCtrl::CDataValue(average), kCallsSeries);
        graph.AddDataValue(HistoryGraphCtrl::CDataValue(average), kAverageSeries);
        SetText(m_stAverageCalls, number(average));
    }
    m_graphActivity.Invalidate();
    m_graphActivity.UpdateWindow();
    // Stored last in both cases, since the comparison and the difference above need the count of
    // the previous refresh.
    m_ullPreviousCalls = calls;
}

// Evaluates the three warnings first, then applies them to lamps, colours, caption and blinking
// texts. It also runs for a silent server, with the last figures put back into the record by
// Refresh.
void CMonitorOverviewView::RefreshWarnings()
{
    const kez::monitor::SThresholds thresholds = kez::monitor::CurrentThresholds();
    struct SShown
    {
        CColorStatic* text;
        const kez::monitor::SWarning* warning;
        // Taken before the texts are shown or hidden below; afterwards a newly raised warning
        // could not be told from one that was already there.
        bool wasVisible;
    };

    const kez::monitor::SDiskWarning disk = kez::monitor::EvaluateDiskWarning(m_record, thresholds);
    const kez::monitor::SMemoryWarning memory = kez::monitor::EvaluateMemoryWarning(m_record, thresholds);
    kez::monitor::SHealthInput input;
    // The health evaluation keeps no memory of its own here: it gets the previous count and
    // returns the one to hand in next time, stored further down.
    input.previousOpenTransactions = m_uPreviousOpenTransactions;
    input.now = std::time(nullptr);
    input.clockOffset = m_tClockOffset;
    input.refreshRate = kez::monitor::CurrentRefreshRate();
    const kez::monitor::SHealthWarning health = kez::monitor::EvaluateHealthWarning(m_record, input);
    const SShown shown[] = {{&m_stDiskWarning, &disk.warning, m_stDiskWarning.IsWindowVisible() != FALSE},
                            {&m_stHealthWarning, &health.warning, m_stHealthWarning.IsWindowVisible() != FALSE},
                            {&m_stMemoryWarning, &memory.warning, m_stMemoryWarning.IsWindowVisible() != FALSE}};

    ShowLed(m_ledDisk, disk.warning.level);
    m_stDiskFreePercentLabel.SetTextColor(disk.freePercentColor);
    m_stDiskFreePercent.SetTextColor(disk.freePercentColor);
    m_stDiskLimitLabel.SetTextColor(disk.limitColor);
    m_stDiskLimit.SetTextColor(disk.limitColor);
    ShowLed(m_ledMemory, memory.warning.level);
    m_stMemoryUsedPercentLabel.SetTextColor(memory.usedPercentColor);
    m_stMemoryUsedPercent.SetTextColor(memory.usedPercentColor);
    ShowLed(m_ledHealth, health.warning.level);
    // The suffix is joined to the title saved at the start, not to the current caption, so
    // repeated refreshes do not pile up suffixes. For a cluster member the plain title is put back
    // first, which removes a suffix that no longer applies.
    if (m_record.bClusterMember)
        SetCaption(m_strTitle);
    if (health.captionSuffix)
        SetCaption(m_strTitle + *health.captionSuffix);
    m_uPreviousOpenTransactions = health.nextOpenTransactions;

    const std::pair<CLed*, const kez::monitor::SWarning*> groups[] = {
        {&m_ledDiskGroup, &disk.warning}, {&m_ledHealthGroup, &health.warning}, {&m_ledMemoryGroup, &memory.warning}};
    for (const auto& [led, warning] : groups) {
        if (warning->level == ELevel::eNormal) {
            led->ShowWindow(SW_HIDE);
            continue;
        }
        ColorGroupLed(*led, warning->level);
        led->ShowWindow(SW_SHOW);
    }

    // Set as soon as one visible warning is new, has another interval or is not blinking. Then all
    // visible warnings are started together, so that those with equal intervals blink in step: if
    // the disk text already blinks and the memory text appears, both begin again. Without such a
    // change the running rhythm is left alone.
    bool restart = false;
    for (const SShown& entry : shown) {
        if (entry.warning->level == ELevel::eNormal) {
            entry.text->ShowWindow(SW_HIDE);
            continue;
        }
        SetText(*entry.text, entry.warning->text);
        entry.text->SetTextBlinkColors(entry.warning->blinkColor, kez::monitor::kMonitorBlack);
        entry.text->ShowWindow(SW_SHOW);
        if (!entry.wasVisible || entry.text->GetBlinkPeriod() != entry.warning->intervalMs ||
            !entry.text->IsTextBlinking())
            restart = true;
    }
    if (restart) {
        for (const SShown& entry : shown) {
            if (entry.warning->level != ELevel::eNormal)
                entry.text->StartTextBlink(entry.warning->intervalMs);
        }
    }

    if (m_record.bClusterMember) {
        if (m_record.bClusterConnected)
            m_ledCluster.SetLed(CLed::eGreen, CLed::eOff, CLed::eRound);
        else
            m_ledCluster.SetLed(CLed::eRed, CLed::eOn, CLed::eRound);
    }
    // Black is set explicitly, so the colour goes back once the count is 0 again.
    const COLORREF deadlocks = m_record.GetDeadlocks() > 0 ? kez::monitor::kMonitorRed : kez::monitor::kMonitorBlack;
    m_stDeadlocksLabel.SetTextColor(deadlocks);
    m_stDeadlocks.SetTextColor(deadlocks);
    const COLORREF open = m_record.nOpenTransactions != 0 ? kez::monitor::kMonitorOrange : kez::monitor::kMonitorBlack;
    m_stOpenTransactionsLabel.SetTextColor(open);
    m_stOpenTransactions.SetTextColor(open);
}

// The caption belongs to the parent frame, not to this view; without a parent nothing happens.
void CMonitorOverviewView::SetCaption(const std::wstring& caption)
{
    if (CWnd* frame = GetParent())
        frame->SetWindowTextW(caption.c_str());
}

// The default source of the server's times. The session is borrowed for the length of this call
// and has to outlive admin, which is why borrow is declared first. Returns false if no session can
// be had or the query fails, and RefreshActivity then works with its stored times.
bool CMonitorOverviewView::ReadServerTimes(std::uint16_t serverId, std::int64_t& start, std::int64_t& now)
{
    CVAcquireExecuteSession borrow(serverId,
                                   L"Monitor servers: CMonitorOverviewView::Refresh: DBAdmin::GetOnlineUser for "
                                   L"retrieving server start time and current server time",
                                   nullptr, true);
    CKezDbServerBase* session = borrow.GetSession();
    if (!session)
        return false;
    const CVDBAdmin admin(session);
    return admin.GetOnlineUser(&start, &now, nullptr);
}

// Ends the heartbeat: the timer would go on firing, so it is killed after its first tick and set
// again by the next answer.
void CMonitorOverviewView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHeartbeatTimer)
        return;
    m_ledActivity.ShowWindow(SW_HIDE);
    KillTimer(kHeartbeatTimer);
}

// Without monitor data there is nothing to detail and the click has no effect.
void CMonitorOverviewView::OnPbDetails()
{
    if (!kez::monitor::HasMonitorData(m_record))
        return;
    std::wstring notice;
    if (kez::sessions::GetMonitorDetailsWindows().Display(m_record.nServerId, true, 0, &notice))
        return;
    // A window that cannot be had at all says why; otherwise the memory ran out.
    if (notice.empty())
        notice = L"Sorry,\nthe details can not be shown right now,\nbecause the system seems to be out of memory.";
    ShowAppMessageBox(notice.c_str(), L"Error", MB_OK | MB_ICONEXCLAMATION, 0);
}

// NOLINTNEXTLINE(readability-make-member-function-const): a handler of the message map
LRESULT CMonitorOverviewView::OnMonitorDetailsDialogClose(WPARAM, LPARAM)
{
    // Finds the window by server id, so the message needs no parameters.
    kez::sessions::GetMonitorDetailsWindows().Close(m_record.nServerId);
    return 0;
}

// Both parameters carry pointers that belong to the sender, and the text is written before the
// handler returns, so the message has to be sent, not posted. If either pointer is null, nothing
// is written.
LRESULT CMonitorOverviewView::OnGetPopupTextForDiskUsageAs3DPie(WPARAM wParam, LPARAM lParam)
{
    const auto* point = reinterpret_cast<const CChartCtrl::SChartPoint*>(wParam);
    auto* text = reinterpret_cast<std::wstring*>(lParam);
    if (point && text)
        *text = kez::monitor::DiskSlicePopupText(point->dIndex, point->dValue);
    return 0;
}

// The details window is a separate one, found by server id, and would otherwise stay open after
// its overview has gone.
void CMonitorOverviewView::OnDestroy()
{
    CResizableFormView::OnDestroy();
    kez::sessions::GetMonitorDetailsWindows().Close(m_record.nServerId);
}
