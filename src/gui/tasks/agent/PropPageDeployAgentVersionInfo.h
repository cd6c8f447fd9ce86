#pragma once

// The "Version info" page of the deploy-agent sheet: the versions of the agent's service,
// its task scheduler and its client library. It shows only and has nothing to apply.

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <string>

class CPropSheetDeployAgent;

class CPropPageDeployAgentVersionInfo : public CVPropPageBaseSpecial<CPropSheetDeployAgent>
{
public:
    enum : UINT
    {
        IDD = 516,
        kIcon = 456,
        IDC_GB_AGENT = 2638,
        IDC_GB_SCHEDULER = 2639,
        IDC_ST_AGENT_VERSION = 2640,
        IDC_ST_SCHEDULER_VERSION = 2641,
        IDC_GB_CLIENT_LIBRARY = 2642,
        IDC_ST_CLIENT_LIBRARY_VERSION = 2643,
    };

    explicit CPropPageDeployAgentVersionInfo(CPropSheetDeployAgent* pSheet);
    ~CPropPageDeployAgentVersionInfo() override;

    // Given by the sheet before the page is shown.
    void SetVersionInfo(const SDeployAgentVersionInfo& info) { m_versionInfo = info; }
    const SDeployAgentVersionInfo& GetVersionInfo() const { return m_versionInfo; }

    // "Version: " and the version's text.
    static std::wstring VersionText(const DBVERSION& version);

    BOOL OnInitDialog() override;
    BOOL OnApply() override { return TRUE; }

private:
    void CreateControls();

    SDeployAgentVersionInfo m_versionInfo;
    kez::preferences::CGroupBox m_gbAgent, m_gbScheduler, m_gbClientLibrary;
    CStatic m_stAgentVersion, m_stSchedulerVersion, m_stClientLibraryVersion;
};
