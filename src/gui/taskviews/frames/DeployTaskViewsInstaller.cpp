#include "gui/taskviews/frames/DeployTaskViewsInstaller.h"

#include "gui/controls/KezDbServerList.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "gui/taskviews/agents/DeployTasksRunningViewFilter.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"

// The finished filter pane's date controls are inline over these.
#include <QCheckBox>
#include <QDateTimeEdit>

#include <new>

namespace kez::taskviews {

namespace {

using kez::shell::EDeployTaskWindow;

template <class Frame> Frame* AsFrame(CWnd* frame)
{
    auto* typed = dynamic_cast<Frame*>(frame);
    return typed && typed->GetSafeHwnd() ? typed : nullptr;
}

void PostAttach(CWnd* window, std::uint16_t serverId)
{
    if (window && window->GetSafeHwnd())
        CKezDbServerList::PostMsgAttachServer(window->GetSafeHwnd(), serverId, false);
}

void Detach(CKezDbServerList* list, std::uint16_t serverId)
{
    if (list)
        list->DetachServer(serverId, true);
}

// Asked for at start-up, possibly before the running window is made: each running window
// made afterwards takes it.
bool g_searchOnActivation = false;

// Makes the running window with the search-on-activation flag the start-up asked for.
class CRunningFrameManager : public CVFrameManager<CVDeployTasksRunningFrame>
{
public:
    CWnd* CreateWindowIn(CWnd* parent) override
    {
        CWnd* window = CVFrameManager<CVDeployTasksRunningFrame>::CreateWindowIn(parent);
        if (auto* frame = dynamic_cast<CVDeployTasksRunningFrame*>(window); frame && g_searchOnActivation)
            frame->SetSearchOnActivation(true);
        return window;
    }
};

class CDeployTaskWindows : public kez::shell::IDeployTaskWindows
{
public:
    CVFrameManagerBase* NewFrameManager(EDeployTaskWindow window) override
    {
        switch (window) {
        case EDeployTaskWindow::eFinished:
            return new (std::nothrow) CVFrameManager<CVDeployTasksFinishedFrame>;
        case EDeployTaskWindow::eRunning:
            return new (std::nothrow) CRunningFrameManager;
        case EDeployTaskWindow::eScheduled:
            return new (std::nothrow) CVFrameManager<CVDeployTasksScheduledFrame>;
        }
        return nullptr;
    }

    void UpdateActivation(CWnd* frame, bool visible) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame))
            finished->UpdateActivation(visible);
        else if (auto* running = AsFrame<CVDeployTasksRunningFrame>(frame))
            running->UpdateActivation(visible);
        else if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame))
            scheduled->UpdateActivation(visible);
    }

    CFrameWnd* GetInnerFrame(CWnd* frame) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame))
            return finished->GetFrameInner();
        if (auto* running = AsFrame<CVDeployTasksRunningFrame>(frame))
            return running->GetFrameInner();
        if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame))
            return scheduled->GetFrameInner();
        return nullptr;
    }

    void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame)) {
            if (CVDeployTasksFinishedView* view = finished->GetViewMain())
                view->LoadListSettings(layoutKey);
            if (CVDeployTasksFinishedViewDetails* details = finished->GetViewDetails())
                details->LoadListSettings(layoutKey);
        } else if (auto* running = AsFrame<CVDeployTasksRunningFrame>(frame)) {
            if (CVDeployTasksRunningView* view = running->GetViewMain())
                view->LoadListSettings(layoutKey);
            if (CVDeployTasksRunningViewFilter* agents = running->GetViewFilter())
                agents->LoadListSettings(layoutKey);
        } else if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame)) {
            if (CVDeployTasksScheduledView* view = scheduled->GetViewMain())
                view->LoadListSettings(layoutKey);
        }
    }

    void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame)) {
            if (CVDeployTasksFinishedView* view = finished->GetViewMain())
                view->SaveListSettings(layoutKey);
            if (CVDeployTasksFinishedViewDetails* details = finished->GetViewDetails())
                details->SaveListSettings(layoutKey);
        } else if (auto* running = AsFrame<CVDeployTasksRunningFrame>(frame)) {
            if (CVDeployTasksRunningView* view = running->GetViewMain())
                view->SaveListSettings(layoutKey);
            if (CVDeployTasksRunningViewFilter* agents = running->GetViewFilter())
                agents->SaveListSettings(layoutKey);
        } else if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame)) {
            if (CVDeployTasksScheduledView* view = scheduled->GetViewMain())
                view->SaveListSettings(layoutKey);
        }
    }

    void AttachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame)) {
            PostAttach(finished->GetViewFilter(), serverId);
            PostAttach(finished->GetToolBar(), serverId);
        } else if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame)) {
            PostAttach(scheduled->GetViewFilter(), serverId);
            PostAttach(scheduled->GetToolBar(), serverId);
        }
    }

    void DetachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (auto* finished = AsFrame<CVDeployTasksFinishedFrame>(frame)) {
            Detach(finished->GetViewFilter(), serverId);
            Detach(finished->GetToolBar(), serverId);
        } else if (auto* scheduled = AsFrame<CVDeployTasksScheduledFrame>(frame)) {
            Detach(scheduled->GetViewFilter(), serverId);
            Detach(scheduled->GetToolBar(), serverId);
        }
    }
};

// The search for running agents goes to the running window of the main frame; before that
// window is made the agent registry searches by itself.
class CDeployAgentSearch : public kez::shell::IDeployAgentSearch
{
public:
    void SetSearchOnFirstShow() override
    {
        g_searchOnActivation = true;
        if (CVDeployTasksRunningFrame* frame = CVDeployTasksRunningFrame::GetOfApp())
            frame->SetSearchOnActivation(true);
    }

    void SearchForRunningDeployAgents(bool clean) override
    {
        if (CVDeployTasksRunningFrame* frame = CVDeployTasksRunningFrame::GetOfApp())
            frame->SearchForRunningDeployAgents(clean);
        else
            CVDeployTasksRunningFrame::SearchWithoutWindow();
    }
};

// The running agent on this machine is asked through the running window's agents pane; the
// configuration file is shown by the properties installed before.
class CDeployAgentPropertiesOfWindow : public kez::shell::IDeployAgentProperties
{
public:
    void DisplayRunningAgentProperties(CWnd* pRunningFrame) override
    {
        auto* frame = AsFrame<CVDeployTasksRunningFrame>(pRunningFrame);
        if (CVDeployTasksRunningViewFilter* agents = frame ? frame->GetViewFilter() : nullptr) {
            agents->DoInitiateDisplayDeployAgentPropertiesOfAgentOnThisMachine();
            return;
        }
        if (forward)
            forward->DisplayRunningAgentProperties(pRunningFrame);
    }

    void DisplayLocal(CWnd* pMainFrame, const SDeployAgentConfiguration& config,
                      const std::vector<SDeployAgentServer>& servers) override
    {
        if (forward)
            forward->DisplayLocal(pMainFrame, config, servers);
    }

    // What was in the seam before (its default included).
    kez::shell::IDeployAgentProperties* forward = nullptr;
};

CDeployTaskWindows g_windows;
CDeployAgentSearch g_search;
CDeployAgentPropertiesOfWindow g_properties;
kez::shell::IDeployTaskWindows* g_previousWindows = nullptr;
kez::shell::IDeployAgentSearch* g_previousSearch = nullptr;
kez::shell::IDeployAgentProperties* g_previousProperties = nullptr;
bool g_installed = false;

} // namespace

void InstallDeployTaskViews()
{
    if (g_installed)
        return;
    g_previousWindows = kez::shell::SetDeployTaskWindows(&g_windows);
    g_previousSearch = kez::shell::SetDeployAgentSearch(&g_search);
    g_properties.forward = &kez::shell::GetDeployAgentProperties();
    g_previousProperties = kez::shell::SetDeployAgentProperties(&g_properties);
    g_installed = true;
}

void RemoveDeployTaskViews()
{
    if (!g_installed)
        return;
    kez::shell::SetDeployTaskWindows(g_previousWindows);
    kez::shell::SetDeployAgentSearch(g_previousSearch);
    kez::shell::SetDeployAgentProperties(g_previousProperties);
    g_previousWindows = nullptr;
    g_previousSearch = nullptr;
    g_previousProperties = nullptr;
    g_properties.forward = nullptr;
    g_searchOnActivation = false;
    g_installed = false;
}

} // namespace kez::taskviews
