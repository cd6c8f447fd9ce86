#include "gui/taskviews/scheduled/DeployTasksScheduledViewDetails.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/DBTask.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/TaskRights.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/TaskIntervalTexter.h"

namespace {

using ScheduledDetails = CVDeployTasksScheduledViewDetails;
using CScheduledDetailsBase = CVViewWithMasterFrameBase<CVDeployTasksScheduledFrame, CVDeployTasksScheduledView>;

// A label or value static of the form, with its place in dialog units and whether it sits in
// the schedule group at the bottom.
struct SStatic
{
    const wchar_t* text;
    UINT id;
    int x;
    int y;
    int cx;
    int cy;
    bool value;
    bool bottom;
};

constexpr int kLabelX = 10;
constexpr int kScheduledLabelWidth = 56;
constexpr int kScheduledValueX = kLabelX + kScheduledLabelWidth + 2;
constexpr int kScheduledValueWidth = ScheduledDetails::kTemplateWidth - kScheduledValueX - 10;
constexpr int kGeneralWidth = kScheduledValueWidth - 56;

constexpr SStatic kStatics[18] = {
    {L"Name:", ScheduledDetails::kIdStName, kLabelX, 14, kScheduledLabelWidth, 8, false, false},
    {L"", ScheduledDetails::kIdName, kScheduledValueX, 14, kGeneralWidth, 8, true, false},
    {L"Deploy agent:", ScheduledDetails::kIdStDeployAgent, kLabelX, 26, kScheduledLabelWidth, 8, false, false},
    {L"", ScheduledDetails::kIdDeployAgent, kScheduledValueX, 26, kScheduledValueWidth, 8, true, false},
    {L"Source server:", ScheduledDetails::kIdStSourceServer, kLabelX, 38, kScheduledLabelWidth, 8, false, false},
    {L"", ScheduledDetails::kIdSourceServer, kScheduledValueX, 38, kScheduledValueWidth, 8, true, false},
    {L"Owner:", ScheduledDetails::kIdStOwner, kLabelX, 50, kScheduledLabelWidth, 8, false, false},
    {L"", ScheduledDetails::kIdOwner, kScheduledValueX, 50, kScheduledValueWidth, 8, true, false},
    {L"Description:", ScheduledDetails::kIdStDescription, kLabelX, 62, kScheduledLabelWidth, 8, false, false},
    {L"", ScheduledDetails::kIdDescription, kScheduledValueX, 62, kScheduledValueWidth, 56, true, false},
    {L"Mode:", ScheduledDetails::kIdStMode, kLabelX, 142, kScheduledLabelWidth, 8, false, true},
    {L"", ScheduledDetails::kIdMode, kScheduledValueX, 142, kScheduledValueWidth, 8, true, true},
    {L"Beginning with:", ScheduledDetails::kIdStStart, kLabelX, 154, kScheduledLabelWidth, 8, false, true},
    {L"", ScheduledDetails::kIdStart, kScheduledValueX, 154, kScheduledValueWidth, 8, true, true},
    {L"Ending with:", ScheduledDetails::kIdStEnd, kLabelX, 166, kScheduledLabelWidth, 8, false, true},
    {L"", ScheduledDetails::kIdEnd, kScheduledValueX, 166, kScheduledValueWidth, 8, true, true},
    {L"Performs:", ScheduledDetails::kIdStInterval, kLabelX, 178, kScheduledLabelWidth, 8, false, true},
    {L"", ScheduledDetails::kIdInterval, kScheduledValueX, 178, kScheduledValueWidth, 8, true, true},
};

// The fields that Init empties.
constexpr UINT kScheduledValueIds[] = {
    ScheduledDetails::kIdName,  ScheduledDetails::kIdDeployAgent, ScheduledDetails::kIdSourceServer,
    ScheduledDetails::kIdOwner, ScheduledDetails::kIdDescription, ScheduledDetails::kIdMode,
    ScheduledDetails::kIdStart, ScheduledDetails::kIdEnd,         ScheduledDetails::kIdInterval};

const wchar_t* const kNotDisplayed = L"The properties of this deploy tasks cannot be displayed,\n";

std::wstring TimeText(const CTimeVQZA& time)
{
    static const ADTexterDataLocaleDateTime s_texter(/*withSeconds=*/true, /*dateForm=*/true, /*timeFirst=*/false, L" ",
                                                     L"", L"N/A", /*withMinutes=*/true,
                                                     /*useUserDatePattern=*/false, /*useUserTimePattern=*/false);
    if (time.GetTime() == 0)
        return L"N/A";
    std::wstring text;
    s_texter.GetText(text, time);
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CVDeployTasksScheduledViewDetails, "CVDeployTasksScheduledViewDetails", CView)

BEGIN_MESSAGE_MAP(CVDeployTasksScheduledViewDetails, CScheduledDetailsBase)
ON_WM_CREATE()
ON_COMMAND(CVDeployTasksScheduledViewDetails::kIdPbProperties, &CVDeployTasksScheduledViewDetails::OnPbProperties)
END_MESSAGE_MAP()

CVDeployTasksScheduledViewDetails::CVDeployTasksScheduledViewDetails() : CScheduledDetailsBase(kTemplateId) {}

CVDeployTasksScheduledViewDetails::~CVDeployTasksScheduledViewDetails() = default;

int CVDeployTasksScheduledViewDetails::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScheduledDetailsBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    return CreateControls() ? 0 : -1;
}

bool CVDeployTasksScheduledViewDetails::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    bool ok =
        CreatePageControl(m_groups[0], form, L"Button", L"General", 0, kIdGbGeneral, 4, 2, kTemplateWidth - 8, 124);
    ok = CreatePageControl(m_groups[1], form, L"Button", L"Schedule", 0, kIdGbSchedule, 4, 130, kTemplateWidth - 8,
                           64) &&
         ok;
    for (std::size_t i = 0; i < m_statics.size(); ++i) {
        const SStatic& s = kStatics[i];
        const DWORD style = SS_LEFT | SS_NOPREFIX | (s.value && s.id != kIdDescription ? SS_ENDELLIPSIS : 0);
        ok = CreatePageControl(m_statics[i], form, L"Static", s.text, style, s.id, s.x, s.y, s.cx, s.cy) && ok;
    }
    ok = CreatePageControl(m_pbProperties, form, L"Button", L"Properties...", WS_DISABLED, kIdPbProperties,
                           kTemplateWidth - 60, 12, 50, 14) &&
         ok;
    return ok;
}

void CVDeployTasksScheduledViewDetails::OnInitialUpdate()
{
    CScheduledDetailsBase::OnInitialUpdate();
    AddAnchor(m_groups.data(), TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_groups[1], BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_pbProperties, TOP_RIGHT);
    for (std::size_t i = 0; i < m_statics.size(); ++i) {
        const SStatic& s = kStatics[i];
        if (s.bottom)
            AddAnchor(&m_statics[i], BOTTOM_LEFT, s.value ? BOTTOM_RIGHT : BOTTOM_LEFT);
        else if (s.id == kIdDescription)
            AddAnchor(&m_statics[i], TOP_LEFT, BOTTOM_RIGHT);
        else
            AddAnchor(&m_statics[i], TOP_LEFT, s.value ? TOP_RIGHT : TOP_LEFT);
    }
}

void CVDeployTasksScheduledViewDetails::SetText(UINT id, const std::wstring& text)
{
    if (CWnd* control = GetSafeHwnd() ? GetDlgItem(static_cast<int>(id)) : nullptr)
        control->SetWindowText(text.c_str());
}

std::wstring CVDeployTasksScheduledViewDetails::GetControlText(UINT id)
{
    CWnd* control = GetSafeHwnd() ? GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!control)
        return {};
    std::wstring text;
    control->GetWindowText(text);
    return text;
}

bool CVDeployTasksScheduledViewDetails::IsPropertiesEnabled()
{
    return m_pbProperties.GetSafeHwnd() && m_pbProperties.IsWindowEnabled();
}

void CVDeployTasksScheduledViewDetails::SetPaneTitle(const std::wstring& title)
{
    for (CWnd* window = GetParent(); window; window = window->GetParent()) {
        if (auto* pane = dynamic_cast<CVDockablePaneBase*>(window)) {
            pane->SetWindowText(title.c_str());
            return;
        }
    }
}

void CVDeployTasksScheduledViewDetails::Init()
{
    if (m_ShownUUID.IsNull())
        return;
    SetPaneTitle(L"Details of scheduled deploy task: none selected!");
    m_ShownUUID = CUUID();
    for (const UINT id : kScheduledValueIds)
        SetText(id, L"");
    if (m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(FALSE);
}

void CVDeployTasksScheduledViewDetails::Set(const CUUID& uuid, const SScheduledTaskDetails& details, bool force)
{
    if (uuid.IsNull())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The task to show has no UUID.", true);
    if (!force && uuid == m_ShownUUID)
        return;
    CWaitCursor wait;
    SetPaneTitle(L"Details of scheduled deploy task '" + details.m_strName + L"'");
    m_ShownUUID = uuid;
    m_Details = details;
    SetText(kIdName, details.m_strName);
    SetText(kIdDeployAgent, details.m_strDeployAgent);
    SetText(kIdSourceServer, details.m_strSourceServer);
    SetText(kIdOwner, details.m_strOwner);
    SetText(kIdDescription, details.m_strDescription);
    const int mode = CDBTask::GetTriggerMode(details.m_Start.GetTime(), details.m_End.GetTime());
    SetText(kIdInterval, kez::taskviews::FormatTaskInterval(details.m_iInterval));
    SetText(kIdStStart, L"Beginning with:");
    SetText(kIdMode, CPropPageDeploySchedule::GetTriggerModeText(mode));
    switch (mode) {
    case CDBTask::eTriggerModeOnceImmediate:
    case CDBTask::eTriggerModeOnce:
        SetText(kIdStStart, L"At:");
        SetText(kIdStart, TimeText(details.m_Start));
        break;
    case CDBTask::eTriggerModeRecurring:
        SetText(kIdStart, TimeText(details.m_Start));
        SetText(kIdEnd, TimeText(details.m_End));
        break;
    case CDBTask::eTriggerModeRecurringForever:
        SetText(kIdStart, TimeText(details.m_Start));
        SetText(kIdEnd, L"Forever");
        break;
    default:
        break;
    }
    if (!details.m_TaskUUID.IsNull() && !details.m_strSourceServer.empty() && m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(TRUE);
}

void CVDeployTasksScheduledViewDetails::OnPbProperties()
{
    if (m_Details.m_TaskUUID.IsNull()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The shown task has no UUID.", true);
        return;
    }
    const std::wstring& source = m_Details.m_strSourceServer;
    if (source.empty()) {
        AfxMessageBox((std::wstring(kNotDisplayed) + L"because we do not have a source server available.").c_str(),
                      MB_OK);
        return;
    }
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* server = nullptr;
    const std::uint16_t serverId = servers->GetServerIdByName(source, &server);
    if (!server)
        server = servers->GetServer(serverId);
    if (serverId == 0 || !server) {
        AfxMessageBox((std::wstring(kNotDisplayed) + L"because you are not logged into the Kez Quozen '" + source +
                       L"' where it is stored.\nPlease log on to this Kez Quozen and try again.")
                          .c_str(),
                      MB_OK);
        return;
    }
    CWnd* parent = GetMasterView();
    if (!parent)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The scheduled deploy tasks list is missing.", true);
    bool editable = false;
    if (m_Details.m_uiDeployMode != 3)
        editable = kez::taskviews::MayChangeTask(serverId, *server, m_Details.m_strOwner);
    CPropSheetDeploy::Display(parent, 12, &serverId, m_Details.m_TaskUUID, true, editable, 0);
}
