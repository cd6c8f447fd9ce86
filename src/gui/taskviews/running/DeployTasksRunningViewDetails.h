#pragma once

#include "base/abstractdata/RowDeployAgent.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/panes/ViewWithFrameBase.h"
#include "gui/taskviews/running/TextProgressCtrl.h"
#include "gui/taskviews/running/TimeLeftEstimator.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CVDeployTasksRunningFrame;
class CVDeployTasksRunningView;

// The running task the details pane shows, built by the running view from the selected row.
struct SRunningTaskDetails
{
    std::wstring agentName;
    // The task's thread id on the agent; 0 shows no task.
    std::uint32_t threadId = 0;
    CUUID taskUUID;
    // Console clock; 0 = unset.
    CTimeVQZA started;
    std::int32_t type = 0;
    std::int32_t state = 0;
    // 0 = running.
    std::int32_t pauseReason = 0;
    std::wstring name;
    // The full server name as the row shows it.
    std::wstring sourceServer;
    std::wstring owner;
    std::uint32_t total = 0;
    std::uint32_t actual = 0;
};

namespace kez::taskviews {

// Whether the user may edit a running task's stored task on its server: never a realtime task
// (type 4); an administrator (group 1) always; otherwise only its owner, found on the server
// by name (ownerId 0: no owner or not found).
bool MayEditRunningTask(std::int32_t type, int userGroupId, int userId, unsigned short ownerId);

} // namespace kez::taskviews

// The details pane of the running deploy tasks window (form 516): who runs the selected task
// and where it comes from, its status, the time since it started, and a progress line with
// the estimated time left for the task as a whole and for each of its destination servers.
// The running view feeds it; everything runs on the UI thread.
class CVDeployTasksRunningViewDetails
    : public CVViewWithMasterFrameBase<CVDeployTasksRunningFrame, CVDeployTasksRunningView>
{
    DECLARE_DYNCREATE(CVDeployTasksRunningViewDetails)

public:
    static constexpr UINT kTemplateId = 516;
    // The form's design size in dialog units.
    static constexpr int kTemplateWidth = 250;
    static constexpr int kTemplateHeight = 214;

    // Control ids of form 516.
    enum EControlId : UINT
    {
        kIdGbGeneral = 2253,
        kIdStStartedAt = 2254,
        kIdStRunningSince = 2255,
        kIdGbTotalProgress = 2256,
        kIdGbDetailedProgress = 2257,
        kIdPbProperties = 2258,
        kIdStName = 2259,
        kIdStStatus = 2260,
        kIdStSourceServer = 2261,
        kIdProcessed = 2262,
        kIdStTimeLeft = 2263,
        kIdStFinishedAt = 2264,
        kIdStartedAt = 2265,
        kIdName = 2266,
        kIdSourceServer = 2267,
        kIdRunningSince = 2268,
        kIdStatus = 2269,
        kIdPercentage = 2270,
        kIdTimeLeft = 2271,
        kIdFinishedAt = 2272,
        kIdTotal = 2273,
        kIdStDeployAgent = 2274,
        kIdDeployAgent = 2275,
        kIdStOwner = 2276,
        kIdOwner = 2277,
        kIdTotalBar = 2681,
    };

    // The controls of the per-server lines: 7 ids per line from 5001, in this order.
    static constexpr UINT kIdFirstServerLine = 5001;
    enum EServerLineControl : UINT
    {
        eLineName = 0,
        eLineBar,
        eLineProcessed,
        eLinePercentage,
        eLineTotal,
        eLineTimeLeftLabel,
        eLineTimeLeft,
        eLineControlCount
    };

    static constexpr UINT_PTR kTimerRunningSince = 1;
    static constexpr UINT kTimerRunningSinceMs = 1000;
    // The notify message the property sheet is opened with.
    static constexpr UINT kPropertiesNotifyMessage = 12;

    CVDeployTasksRunningViewDetails();
    ~CVDeployTasksRunningViewDetails() override;

    // Shows a task; a TID of 0 empties the pane, the task already shown changes nothing.
    void Set(const SRunningTaskDetails& task);
    void Clear();
    // The shown task's state or pause reason changed (the view checks that it is shown).
    void OnStateChanged(std::int32_t state);
    void OnPausedChanged(std::int32_t pauseReason);
    // An advanced-info report (answer 412); ignored unless it is about the shown task.
    void OnAdvancedInfo(const CRowDeployAgent::STaskAdvancedInfoEx& report);

    // The shown task (empty after Clear).
    const std::wstring& GetShownAgentName() const { return m_agentName; }
    std::uint32_t GetShownThreadId() const { return m_threadId; }
    const CUUID& GetShownTaskUUID() const { return m_taskUUID; }
    std::int32_t GetShownState() const { return m_state; }
    std::int32_t GetShownPauseReason() const { return m_pauseReason; }

    // The estimator of a progress line (the empty name is the total), made when missing.
    CTimeLeftEstimator& GetTimeLeftEstimator(const std::wstring& name);
    bool HasTimeLeftEstimator(const std::wstring& name) const { return m_estimators.contains(name); }
    std::size_t GetTimeLeftEstimatorCount() const { return m_estimators.size(); }

    // The per-server lines in name order.
    std::vector<std::wstring> GetServerLineNames() const;
    // The control of a per-server line, or null when there is no such line.
    CWnd* GetServerLineControl(const std::wstring& server, EServerLineControl control) const;
    CVTextProgressCtrl* GetServerLineBar(const std::wstring& server) const;
    CVTextProgressCtrl& GetTotalBar() { return m_pgTotal; }

    // The clock of the progress updates and of "Running since" (seconds since 1970); the
    // system clock unless replaced.
    void SetClock(std::function<std::int64_t()> clock);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnPbProperties();

    DECLARE_MESSAGE_MAP()

private:
    // One progress line of a destination server; the controls are children of the form.
    struct SServerLine
    {
        std::unique_ptr<CStatic> name;
        std::unique_ptr<CVTextProgressCtrl> bar;
        std::unique_ptr<CStatic> processed;
        std::unique_ptr<CStatic> percentage;
        std::unique_ptr<CStatic> total;
        std::unique_ptr<CStatic> timeLeftLabel;
        std::unique_ptr<CStatic> timeLeft;

        CWnd* Get(EServerLineControl control) const;
    };

    bool CreateControls();
    void AddAnchors();
    void SetText(CWnd& control, const std::wstring& text);
    void SetPaneTitle(const std::wstring& title);
    std::int64_t Now() const;
    bool IsPaused() const { return m_pauseReason != 0; }

    void RefreshRunningSince();
    void WriteStatus();
    void CreateServerRows(const std::vector<SDestinationServerStats>& entries);
    // While the form is destroyed its children are destroyed with it and only let go here.
    void RemoveServerRows(bool formDestroyed = false);
    void UpdateProgress(const std::vector<SDestinationServerStats>& entries);
    // Gives the bar's range bound and its position.
    std::pair<std::uint32_t, std::uint32_t> UpdateProgressBar(CVTextProgressCtrl& bar, std::uint32_t total,
                                                              std::uint32_t processed, CStatic& processedStatic,
                                                              CStatic& percentageStatic, CStatic& totalStatic);
    void SetProgressMode(CVTextProgressCtrl& bar, bool keepRange);
    void ResetProgress();
    void DropEstimators();

    using CLabel = CStatic;

    kez::preferences::CGroupBox m_gbGeneral;
    kez::preferences::CGroupBox m_gbTotalProgress;
    kez::preferences::CGroupBox m_gbDetailedProgress;
    CLabel m_stName, m_stDeployAgent, m_stSourceServer, m_stOwner, m_stStartedAt, m_stRunningSince, m_stStatus;
    CStatic m_name, m_deployAgent, m_sourceServer, m_owner, m_startedAt, m_runningSince, m_status;
    CButton m_pbProperties;
    CVTextProgressCtrl m_pgTotal;
    CStatic m_processed, m_percentage, m_total;
    CLabel m_stTimeLeft, m_stFinishedAt;
    CStatic m_timeLeft, m_finishedAt;

    // The shown task.
    std::wstring m_agentName;
    std::uint32_t m_threadId = 0;
    CUUID m_taskUUID;
    CTimeVQZA m_started;
    std::int32_t m_type = 0;
    std::int32_t m_state = 0;
    std::int32_t m_pauseReason = 0;

    std::map<std::wstring, SServerLine> m_serverLines;
    // The lines taken away while the form is destroyed: their windows go with the form's,
    // the objects with the view.
    std::vector<SServerLine> m_retiredLines;
    std::map<std::wstring, CTimeLeftEstimator> m_estimators;
    // The time of the last progress update; none after Clear and state changes.
    std::optional<std::int64_t> m_now;
    CSize m_initialScrollSize;
    int m_initialDetailedBottom = 0;
    bool m_timerRunning = false;
    std::function<std::int64_t()> m_clock;
};
