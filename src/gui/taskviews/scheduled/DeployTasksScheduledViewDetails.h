#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <array>
#include <cstdint>
#include <string>

class CVDeployTasksScheduledFrame;
class CVDeployTasksScheduledView;

// What the details pane shows of the selected scheduled deploy task.
struct SScheduledTaskDetails
{
    std::uint32_t m_uiDeployMode = 4711; // 4711: the command has not been read
    CUUID m_TaskUUID;
    std::wstring m_strSourceServer;
    std::wstring m_strName;
    std::wstring m_strOwner;
    std::wstring m_strDescription;
    std::wstring m_strDeployAgent;
    CTimeVQZA m_Start; // 0 = unset
    CTimeVQZA m_End;   // 0 = unset
    std::int32_t m_iInterval = 0;
};

// The details pane of the scheduled deploy-tasks window (form 524): the selected task's
// general facts and schedule, and its property sheet. UI thread only.
class CVDeployTasksScheduledViewDetails
    : public CVViewWithMasterFrameBase<CVDeployTasksScheduledFrame, CVDeployTasksScheduledView>
{
    DECLARE_DYNCREATE(CVDeployTasksScheduledViewDetails)

public:
    static constexpr UINT kTemplateId = 524;
    static constexpr int kTemplateWidth = 220;
    static constexpr int kTemplateHeight = 200;

    enum EControlId : UINT
    {
        kIdGbGeneral = 2603,
        kIdPbProperties = 2604,
        kIdGbSchedule = 2605,
        kIdMode = 2692,
        kIdStart = 2693,
        kIdEnd = 2694,
        kIdStName = 2712,
        kIdName = 2713,
        kIdStOwner = 2714,
        kIdOwner = 2715,
        kIdDeployAgent = 2716,
        kIdStDeployAgent = 2717,
        kIdStDescription = 2718,
        kIdDescription = 2719,
        kIdStMode = 2720,
        kIdStStart = 2721,
        kIdStEnd = 2722,
        kIdStInterval = 2723,
        kIdInterval = 2724,
        kIdStSourceServer = 2725,
        kIdSourceServer = 2726,
    };

    CVDeployTasksScheduledViewDetails();
    ~CVDeployTasksScheduledViewDetails() override;

    // Empties the pane (nothing while no task is shown).
    void Init();
    // Shows a task; the same UUID again only with force.
    void Set(const CUUID& uuid, const SScheduledTaskDetails& details, bool force);

    const CUUID& GetShownUUID() const { return m_ShownUUID; }
    const SScheduledTaskDetails& GetShownDetails() const { return m_Details; }
    // The text of a control of the form; empty without it.
    std::wstring GetControlText(UINT id);
    bool IsPropertiesEnabled();

    // The properties button: opens the task's property sheet.
    void OnPbProperties();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void SetText(UINT id, const std::wstring& text);
    // The window text of the dockable pane that hosts this view; nothing without it.
    void SetPaneTitle(const std::wstring& title);

    std::array<CStatic, 18> m_statics;
    std::array<kez::preferences::CGroupBox, 2> m_groups;
    CButton m_pbProperties;

    CUUID m_ShownUUID;
    SScheduledTaskDetails m_Details;
};
