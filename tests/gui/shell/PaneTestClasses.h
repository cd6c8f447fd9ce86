#pragma once

// Frames, views and panes of the framework that record what is asked of them.

#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/ViewInner.h"

#include <functional>
#include <string>
#include <vector>

namespace kez::shell::test {

// What the panes and frames of one test were told, in order.
struct HookLog
{
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    void Clear() { calls.clear(); }
};

HookLog& Log();

class CTestView : public CView
{
    DECLARE_DYNCREATE(CTestView)

public:
    int initialUpdates = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
};

// The inner window of a plain pane; it refuses closing while allowClose is false.
class CTestInnerFrame : public CVFrameWnd<CTestView>
{
public:
    static inline bool allowClose = true;

    bool CanClosePane() override { return allowClose; }
    void OnPaneBeforeHide() override { Log().Add("frame:beforeHide"); }
    void OnPaneAfterHide() override { Log().Add("frame:afterHide"); }
    void OnPaneBeforeShow() override { Log().Add("frame:beforeShow"); }
    void OnPaneAfterShow() override { Log().Add("frame:afterShow"); }
};

// A framework pane that records its hooks under its name.
class CTestPane : public CVDockablePaneBase
{
public:
    explicit CTestPane(std::string name = "pane") : m_name(std::move(name)) {}
    ~CTestPane() override { ++deleted; }

    static inline int deleted = 0;
    bool allowClose = true;
    bool makeManager = true;

    bool CanClosePane() override
    {
        Log().Add(m_name + ":canClose");
        return allowClose;
    }
    void HideChildPanes() override { Log().Add(m_name + ":hideChildren"); }
    void RestoreChildPanes() override { Log().Add(m_name + ":restoreChildren"); }
    void OnBeforeHide() override { Log().Add(m_name + ":beforeHide"); }
    void OnAfterHide() override { Log().Add(m_name + ":afterHide"); }
    void OnBeforeShow() override { Log().Add(m_name + ":beforeShow"); }
    void OnAfterShow() override { Log().Add(m_name + ":afterShow"); }
    CVFrameManagerBase* CreateFrameManager() override
    {
        return makeManager ? new CVFrameManager<CTestInnerFrame> : nullptr;
    }

    // Creates the pane in the frame and docks it on the left.
    bool CreateIn(CFrameWndEx* frame, UINT id, DWORD extraStyle = 0);

private:
    std::string m_name;
};

// Builds the panes a test asks for, or fails like the base when told to.
class CTestPanesManager : public CVDockablePanesManagerBase
{
public:
    static inline std::function<bool(CTestPanesManager&, CFrameWndEx*)> build;
    static inline bool useBase = false;

    bool DoCreateDockablePanes(CFrameWndEx* frame) override
    {
        if (useBase)
            return CVDockablePanesManagerBase::DoCreateDockablePanes(frame);
        return build ? build(*this, frame) : true;
    }
};

class CTestFeatureFrame : public CVFrameWndEx<CTestView, CTestPanesManager>
{
public:
    static inline bool allowClose = true;

    bool CanClosePane() override { return allowClose; }
    void OnPaneBeforeHide() override { Log().Add("feature:beforeHide"); }
    void OnPaneAfterHide() override { Log().Add("feature:afterHide"); }

    using CVFrameWithDockableChilds::GetPanesManager;
};

// Creates a top-level feature frame; null when creation failed.
CTestFeatureFrame* CreateFeatureFrame();

} // namespace kez::shell::test
