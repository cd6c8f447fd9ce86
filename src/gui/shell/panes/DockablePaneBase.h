#pragma once

#include "gui/platform/ui/FrameWnd.h"
#include "gui/shell/panes/DockingClasses.h"

#include <new>

class CMFCAutoHideButton;
class CMFCBaseTabCtrl;

// Creates the inner window of a dockable pane and remembers it. The window is not owned:
// it belongs to the window tree and deletes itself when destroyed.
class CVFrameManagerBase
{
public:
    CVFrameManagerBase() = default;
    virtual ~CVFrameManagerBase() = default;
    CVFrameManagerBase(const CVFrameManagerBase&) = delete;
    CVFrameManagerBase& operator=(const CVFrameManagerBase&) = delete;

    // The new window, a child of parent, or null.
    virtual CWnd* CreateWindowIn(CWnd* parent) = 0;

    CWnd* window = nullptr;
};

namespace kez::shell {
// The window name and style of a frame made inside a pane or a view.
inline constexpr const wchar_t* kFrameWithinWndName = L"Frame within Wnd";
inline constexpr DWORD kFrameWithinWndStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Creates frame as a child of parent with that name and style. A frame whose creation
// failed is the caller's to delete, unless it deleted itself with its window.
bool CreateFrameWithin(CFrameWnd* frame, CWnd* parent);
} // namespace kez::shell

template <class Frame> class CVFrameManager : public CVFrameManagerBase
{
    // Tells whether a frame whose creation failed is gone already, so that it is deleted
    // exactly once.
    class TrackedFrame final : public Frame
    {
    public:
        bool* deleted = nullptr;
        ~TrackedFrame() override
        {
            if (deleted)
                *deleted = true;
        }
    };

public:
    CWnd* CreateWindowIn(CWnd* parent) override
    {
        auto* frame = new (std::nothrow) TrackedFrame;
        if (!frame)
            return nullptr;
        bool deleted = false;
        frame->deleted = &deleted;
        if (kez::shell::CreateFrameWithin(frame, parent)) {
            frame->deleted = nullptr;
            return frame;
        }
        if (!deleted)
            delete frame;
        return nullptr;
    }

    Frame* GetFrame() const { return dynamic_cast<Frame*>(window); }
};

// Creates the client view of a frame and remembers it (not owned).
class CVViewManagerBase
{
public:
    CVViewManagerBase() = default;
    virtual ~CVViewManagerBase() = default;
    CVViewManagerBase(const CVViewManagerBase&) = delete;
    CVViewManagerBase& operator=(const CVViewManagerBase&) = delete;

    virtual CWnd* CreateView(CFrameWnd* frame) = 0;

    CWnd* view = nullptr;
};

namespace kez::shell {
// The frame's view of the class as AFX_IDW_PANE_FIRST, sent WM_INITIALUPDATE at once.
CWnd* CreateViewOfClass(CFrameWnd* frame, const CRuntimeClass* viewClass);

// A factory for the view class of a template, whose own run-time class cannot be named
// there; the view it makes answers its own class.
template <class View> const CRuntimeClass* ViewFactoryOf()
{
    static const CRuntimeClass factory = {"", static_cast<int>(sizeof(View)), 0xFFFF,
                                          []() -> CObject* { return new View; }, nullptr};
    return &factory;
}
} // namespace kez::shell

template <class View> class CVViewManager : public CVViewManagerBase
{
public:
    CWnd* CreateView(CFrameWnd* frame) override
    {
        return kez::shell::CreateViewOfClass(frame, kez::shell::ViewFactoryOf<View>());
    }

    View* GetView() const { return dynamic_cast<View*>(view); }
};

// The base of every dockable pane of the console. It owns one inner window that fills
// it, keeps its placement under the layout's profile, lets the frame veto closing it,
// and tells the inner window before and after it is hidden or shown, so that panes of
// the inner window can be hidden with it and restored afterwards.
class CVDockablePaneBase : public CFDockablePane
{
    DECLARE_SERIAL(CVDockablePaneBase)

public:
    CVDockablePaneBase();
    ~CVDockablePaneBase() override;

    virtual void RecalcInnerLayout(bool skipWhileDisabled);
    virtual void HideChildPanes() {}
    virtual void RestoreChildPanes() {}
    // A visible floating pane is hidden and marked; docked panes go with their frame.
    virtual void HideTemporarily();
    virtual void RestoreTemporarilyHidden();
    virtual bool CanClosePane() { return true; }
    virtual bool HasFocus();
    virtual void OnBeforeHide() {}
    virtual void OnAfterHide() {}
    virtual void OnBeforeShow() {}
    virtual void OnAfterShow() {}
    virtual bool IsInnerWindowSizedWithPane();
    // A new manager owned by the pane; null fails the pane's creation.
    virtual CVFrameManagerBase* CreateFrameManager() { return nullptr; }
    // Whether the inner window is made only when first asked for (EnsureInnerWindow), not
    // with the pane.
    virtual bool IsInnerWindowDeferred() const { return false; }
    // Makes a deferred inner window now, filling the pane; true when it exists.
    bool EnsureInnerWindow();

    // Whether the user really sees the pane: not hidden, slid out when in auto-hide mode
    // (checkAutoHide), the active tab when tabbed (checkTab). The out-parameters may be
    // null and are reset on entry.
    bool IsPaneShown(bool checkAutoHide, bool checkTab, CMFCAutoHideButton** button = nullptr,
                     CMFCBaseTabCtrl** tabWnd = nullptr, int* tabIndex = nullptr);
    // Shows, slides out or brings forward the pane's tab, then gives it the focus.
    void ActivatePane();

    void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate) override;
    BOOL SaveState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1)) override;
    BOOL LoadState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1)) override;
    void UnSetAutoHideMode(CDockablePane* pFirstBarInGroup) override;

    CVFrameManagerBase* GetFrameManager() const { return m_pFrameManager; }
    CWnd* GetInnerWindow() const { return m_pFrameManager ? m_pFrameManager->window : nullptr; }
    bool IsProgrammaticallyHidden() const { return m_bIsProgrammaticallyHidden; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    void OnSlide(BOOL bSlideOut) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);

    DECLARE_MESSAGE_MAP()

protected:
    CVFrameManagerBase* m_pFrameManager = nullptr;
    bool m_bIsProgrammaticallyHidden = false;
    bool m_bInAutoHideRelease = false;
};

// The group of tabbed panes the engine makes for the framework's panes.
class CVTabbedPane : public CFTabbedPane
{
    DECLARE_SERIAL(CVTabbedPane)

public:
    CVTabbedPane();

    BOOL ShowTab(CWnd* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate) override;
    // Tab nTab became the active one: it restores its child panes and lays out its inner
    // window; every other tab hides its child panes.
    void OnActiveTabChanged(int nTab);

    int GetLastActiveTab() const { return m_nLastActiveTab; }

    LRESULT OnChangeActiveTab(WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
    int m_nLastActiveTab = -1;
};

// A framework pane whose content is a dialog.
class CVPaneDialog : public CFPaneDialog
{
    DECLARE_SERIAL(CVPaneDialog)

public:
    CVPaneDialog();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// The floating frame of framework panes that float together. Closing it tells each pane
// before and after it is hidden.
class CVMultiPaneFrameWnd : public CFMultiPaneFrameWnd
{
    DECLARE_SERIAL(CVMultiPaneFrameWnd)

public:
    void CloseMiniFrame() override;
};

namespace kez::shell {
// The floating frame and tabbed pane classes a framework pane hands to the engine.
void SetFrameworkRuntimeClasses(CBasePane* pane, DWORD dwStyle);
} // namespace kez::shell
