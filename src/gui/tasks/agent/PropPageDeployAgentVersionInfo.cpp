#include "gui/tasks/agent/PropPageDeployAgentVersionInfo.h"

#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/ADPolicies.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resources.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"

namespace {

constexpr int kVersionInfoPageWidth = 263;
constexpr int kVersionInfoPageHeight = 255;

bool CreateStaticAt(CStatic& control, CWnd& page, const wchar_t* text, DWORD style, UINT nID, int x, int y, int cx,
                    int cy)
{
    return control.Create(L"Static", text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

} // namespace

CPropPageDeployAgentVersionInfo::CPropPageDeployAgentVersionInfo(CPropSheetDeployAgent* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeployAgent>(pSheet, IDD)
{
    m_strCaption = L"Version info";
    m_psp.hIcon = ::LoadIcon(kIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kVersionInfoPageWidth, kVersionInfoPageHeight);
}

CPropPageDeployAgentVersionInfo::~CPropPageDeployAgentVersionInfo() = default;

std::wstring CPropPageDeployAgentVersionInfo::VersionText(const DBVERSION& version)
{
    std::wstring text;
    KezAD::ADTexterDataDefault().GetText(text, version);
    return L"Version: " + text;
}

void CPropPageDeployAgentVersionInfo::CreateControls()
{
    struct SGroup
    {
        kez::preferences::CGroupBox& frame;
        UINT frameId;
        const wchar_t* title;
        CStatic& version;
        UINT versionId;
        int y;
    };
    const SGroup groups[] = {
        {m_gbAgent, IDC_GB_AGENT, L"Deploy agent (KezQZDeployAgentService.exe)", m_stAgentVersion, IDC_ST_AGENT_VERSION,
         7},
        {m_gbScheduler, IDC_GB_SCHEDULER, L"Tasks scheduler (razSchedulerU.dll)", m_stSchedulerVersion,
         IDC_ST_SCHEDULER_VERSION, 45},
        {m_gbClientLibrary, IDC_GB_CLIENT_LIBRARY, L"Kez QZ Interface (KezDbI.dll)", m_stClientLibraryVersion,
         IDC_ST_CLIENT_LIBRARY_VERSION, 83},
    };
    for (const SGroup& group : groups) {
        group.frame.Create(L"Button", group.title, WS_CHILD | WS_VISIBLE,
                           ::DialogUnitsToPixels(7, group.y, kVersionInfoPageWidth - 14, 32), this, group.frameId);
        CreateStaticAt(group.version, *this, L"Version:", SS_LEFT | SS_NOPREFIX, group.versionId, 14, group.y + 14,
                       kVersionInfoPageWidth - 28, 8);
        AddAnchor(&group.frame, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&group.version, TOP_LEFT, TOP_RIGHT);
    }
}

BOOL CPropPageDeployAgentVersionInfo::OnInitDialog()
{
    CreateControls();
    CVPropPageBaseSpecial<CPropSheetDeployAgent>::OnInitDialog();
    m_stAgentVersion.SetWindowText(VersionText(m_versionInfo.version1).c_str());
    m_stSchedulerVersion.SetWindowText(VersionText(m_versionInfo.version2).c_str());
    m_stClientLibraryVersion.SetWindowText(VersionText(m_versionInfo.version3).c_str());
    return TRUE;
}
