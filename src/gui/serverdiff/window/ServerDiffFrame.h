#pragma once

// The server diff window "Server diff" (managed window 718, at most one): an outer frame
// with the dockable "Options" pane around an inner frame whose toolbar starts and cancels
// runs and whose view holds one tab per compared kind. A run takes the kinds one after
// the other on its own thread; the run rendezvous' stop event is its cancel signal and
// "CServerDiffFrame::m_stcuiDiffFinished" reports its end. UI thread unless said otherwise.

#include "base/utilities/AsyncRendezVous.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/window/ServerDiffView.h"
#include "gui/serverdiff/window/VServerDiffToolBar.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PaneTemplates.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CServerDiffFrame;

using CVServerDiffOptionsPane = CVDockablePaneSimple<CVFrameWnd<CServerDiffOptionsView>>;

// Makes the "Options" pane under key 1.
class CVServerDiffDockablePanesManager : public CVDockablePanesManagerBase
{
public:
    static constexpr unsigned kPaneOptions = 1;

    ~CVServerDiffDockablePanesManager() override;
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVServerDiffFrameInner
    : public CVFrameWndExInner<CServerDiffView, CVServerDiffDockablePanesManagerToolBarAndStatusBar>
{
public:
    using InnerBase = CVFrameWndExInner<CServerDiffView, CVServerDiffDockablePanesManagerToolBarAndStatusBar>;

    CVServerDiffFrameInner();
    ~CVServerDiffFrameInner() override;

    // Looks the outer frame up and keeps it; callers call it while none is kept.
    CServerDiffFrame* GetpServerDiffFrameI();
    CVServerDiffToolBar* GetServerDiffToolBar();

    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    void OnCommandPbDiffAll();
    void OnCommandPbDiffSelected();
    void OnCommandPbOptions();
    void OnUpdateCommandPbDiffAll(CCmdUI* pCmdUI);
    void OnUpdateCommandPbDiffSelected(CCmdUI* pCmdUI);
    void OnUpdateCommandPbOptions(CCmdUI* pCmdUI);

protected:
    DECLARE_MESSAGE_MAP()

private:
    CServerDiffFrame* GetFrame();

    CServerDiffFrame* m_pServerDiffFrame = nullptr;
};

class CServerDiffFrame
    : public CVFrameWndExWithInnerStuff<CServerDiffView, CVServerDiffDockablePanesManager,
                                        CVServerDiffDockablePanesManagerToolBarAndStatusBar, CVServerDiffFrameInner>,
      public IVWindowManaged
{
public:
    static constexpr unsigned kWindowId = kez::serverdiff::kWindowId;
    static constexpr const wchar_t* kCaption = L"Server diff";
    static constexpr const wchar_t* kSection = L"settings\\server diff";
    static constexpr const wchar_t* kLayoutSection = L"settings\\server diff\\layout";
    static constexpr int kDefaultWidth = 1200;
    static constexpr int kDefaultHeight = 800;
    static constexpr int kMinimumWidth = 600;
    static constexpr int kMinimumHeight = 600;

    // Registered at start-up under "CServerDiffFrame::m_stcuiDiffFinished".
    static const UINT m_stcuiDiffFinished;

    // What checks and prepares the options before a run; the default asks the options view
    // (PrepareOptionsForRun). Null restores it; answers the previous one.
    using OptionsPreparer = bool (*)(CServerDiffOptionsView& options, std::uint32_t kind);
    static OptionsPreparer SetOptionsPreparer(OptionsPreparer preparer);

    CServerDiffFrame();
    ~CServerDiffFrame() override;

    // Opens the window, or brings the open one forward (restored when minimised, else
    // focused). A null parent is the application's main window.
    static void Display(CWnd* pParent);
    // The open window; null when there is none.
    static CServerDiffFrame* FindOpen();
    // The rectangle of a first opening next to the parent.
    static RECT GetDefaultRect(CWnd* pParent);
    // The key of the list layouts: the program's registry key path, "\" and the layout
    // section.
    static std::wstring GetListLayoutsKey();

    // Deletes the rendezvous of runs whose window went before them once their thread has
    // ended; with wait, waits for them (the run thread ends at its next step).
    static void ReleaseOrphanedRuns(bool wait);

    void DoDiffAll();
    void DoDiffSelected();
    void CancelDiff(bool restartSelected);
    bool IsDiffBusy() const;
    // Whether the run thread is alive.
    bool IsRunning() const;
    virtual bool CanClose();
    LRESULT OnDiffFinished(WPARAM wParam, LPARAM lParam);

    CVServerDiffOptionsPane* GetOptionsPane() const;
    CServerDiffOptionsView* GetOptionsView() const;
    CVServerDiffFrameInner* GetFrameInner();
    CVServerDiffToolBar* GetToolBar();
    CServerDiffView* GetServerDiffView();
    RendezVous::CAsyncRendezVous* GetRunRendezVous() const { return m_pRunRendezVous; }
    std::uint32_t GetRunSelection() const { return m_pRunState->selection; }
    std::uint32_t GetRunningKind() const { return m_pRunState->runningKind.load(); }
    bool IsRestartSelected() const { return m_bRestartSelected; }

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;
    void OnClose();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // What the run thread shares with the frame; the thread keeps its own reference, so
    // the state outlives a window destroyed during a run.
    struct SRunState
    {
        // The kind the run was started for, or kAllKinds; written before the thread starts.
        std::uint32_t selection = kez::serverdiff::kAllKinds;
        // The kind whose step the run thread executes, kAllKinds when none.
        std::atomic<std::uint32_t> runningKind{kez::serverdiff::kAllKinds};
        // Set when the window goes during the run: the run thread stops waiting for its
        // kind, whose frame goes with the window (manual reset).
        HANDLE windowGone = nullptr;

        SRunState();
        ~SRunState();
        SRunState(const SRunState&) = delete;
        SRunState& operator=(const SRunState&) = delete;
    };

    static unsigned DiffThreadProc(void* pRecord);
    void StartRun(std::uint32_t kind, bool allKinds);
    void StopRunForDestroy();

    RendezVous::CAsyncRendezVous* m_pRunRendezVous = nullptr;
    std::shared_ptr<SRunState> m_pRunState = std::make_shared<SRunState>();
    bool m_bRestartSelected = false;
    // From the start of a run until its finished message is handled.
    bool m_bRunUnfinished = false;
};
