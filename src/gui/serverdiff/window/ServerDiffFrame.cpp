/*
 * Runs server comparisons from a managed window and keeps that window usable meanwhile. A toolbar
 * command or key reaches StartRun, which prepares the options and starts DiffThreadProc; that
 * thread walks the kinds and has each step executed on the UI thread. OnDiffFinished then clears
 * the run's records, restores the button text and may start a requested rerun. Frame and thread
 * share a reference-counted run state, with one event to cancel and another to tell that the
 * window is going. A rendezvous that outlives its window is parked until ReleaseOrphanedRuns
 * deletes it.
 */
#include "gui/serverdiff/window/ServerDiffFrame.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/shell/frame/AdminFrameState.h"

#include <QMainWindow>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using namespace kez::serverdiff;

// The message map refers to this variable and OnCreate hands its value to the rendezvous, so both
// sides use the one registered number.
const UINT CServerDiffFrame::m_stcuiDiffFinished = kez::win::RegisterWindowMessageOwned(
    L"CServerDiffFrame::m_stcuiDiffFinished", kez::win::EParamOwner::None, nullptr);

namespace {

// Pop-up with caption, system menu, sizing border, minimise and maximise boxes.
constexpr DWORD kFrameStyle = 0x80CF0200;
// Child, visible, clipping, aligned left.
constexpr DWORD kOptionsPaneStyle = 0x56001440;
constexpr DWORD kOptionsPaneBarStyle = 15;
constexpr UINT kIdOptionsPane = 262;
// The pane's borders beside its form.
constexpr LONG kOptionsPaneFrame = 8;
constexpr UINT kIconOptionsPane = 468;

bool PrepareOptions(CServerDiffOptionsView& options, std::uint32_t kind)
{
    return options.PrepareOptionsForRun(&kind);
}

// Read by StartRun before each run; SetOptionsPreparer keeps it from becoming null, so it is
// called without a check.
CServerDiffFrame::OptionsPreparer g_optionsPreparer = &PrepareOptions;

// The rendezvous of runs whose window was destroyed while they went on. UI thread.
std::vector<RendezVous::CAsyncRendezVous*>& OrphanedRuns()
{
    // The list owns its pointers: a frame's destructor hands them over, and ReleaseOrphanedRuns
    // deletes them.
    static std::vector<RendezVous::CAsyncRendezVous*> runs;
    return runs;
}

} // namespace

// Manual reset and initially unset. Once set it stays set, so it ends the thread's wait and is
// still seen by the step that follows; an auto-reset event would be used up by the first wait.
CServerDiffFrame::SRunState::SRunState() : windowGone(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CServerDiffFrame::SRunState::~SRunState()
{
    if (windowGone)
        ::CloseHandle(windowGone);
}

void CServerDiffFrame::ReleaseOrphanedRuns(bool wait)
{
    std::vector<RendezVous::CAsyncRendezVous*>& runs = OrphanedRuns();
    for (auto it = runs.begin(); it != runs.end();) {
        // With wait false and one ended and one running entry, the ended one is deleted and the
        // other stays for a later call. With wait true both go.
        if (wait || !(*it)->IsThreadRunning(0)) {
            // Deleting waits for the run thread; its calls onto this thread are served meanwhile.
            delete *it;
            it = runs.erase(it);
        } else {
            ++it;
        }
    }
}

CServerDiffFrame::OptionsPreparer CServerDiffFrame::SetOptionsPreparer(OptionsPreparer preparer)
{
    const OptionsPreparer previous = g_optionsPreparer;
    g_optionsPreparer = preparer ? preparer : &PrepareOptions;
    return previous;
}

// ---- CVServerDiffDockablePanesManager ----

CVServerDiffDockablePanesManager::~CVServerDiffDockablePanesManager() = default;

bool CVServerDiffDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame)
        return false;
    // The unique_ptr owns the pane through the steps that can fail, so an early return deletes it.
    auto pane = std::unique_ptr<CVServerDiffOptionsPane>(new (std::nothrow) CVServerDiffOptionsPane);
    if (!pane)
        return false;
    // 300 pixels wide, or as wide as the options form where the font makes it wider.
    const RECT form = ::DialogUnitsToPixels(0, 0, CServerDiffOptionsView::kTemplateWidth, 0);
    // A form 280 pixels wide gives 288 with the borders, so 300 is used; one of 310 gives 318,
    // which is used.
    const LONG width = std::max<LONG>(300, form.right - form.left + kOptionsPaneFrame);
    if (!pane->Create(L"Options", frame, CSize(width, 200), TRUE, kIdOptionsPane, kOptionsPaneStyle,
                      AFX_CBRS_REGULAR_TABS, kOptionsPaneBarStyle))
        return false;
    const HICON icon = LoadImageIcon(kIconOptionsPane, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    pane->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockPane(pane.get());
    // Shown through the pane, so that it opens at its default width.
    pane->ShowPane(TRUE, FALSE, FALSE);
    if (!AddPane(kPaneOptions, pane.get())) {
        // The window goes first, while its object still exists; the unique_ptr deletes the object
        // on return.
        pane->DestroyWindow();
        return false;
    }
    // The manager keeps the pane from here on.
    static_cast<void>(pane.release());
    return true;
}

// ---- CVServerDiffFrameInner ----

BEGIN_MESSAGE_MAP(CVServerDiffFrameInner, CVServerDiffFrameInner::InnerBase)
ON_COMMAND(kIdPbDiffAll, &CVServerDiffFrameInner::OnCommandPbDiffAll)
ON_COMMAND(kIdPbDiffSelected, &CVServerDiffFrameInner::OnCommandPbDiffSelected)
ON_COMMAND(kIdPbOptions, &CVServerDiffFrameInner::OnCommandPbOptions)
ON_UPDATE_COMMAND_UI(kIdPbDiffAll, &CVServerDiffFrameInner::OnUpdateCommandPbDiffAll)
ON_UPDATE_COMMAND_UI(kIdPbDiffSelected, &CVServerDiffFrameInner::OnUpdateCommandPbDiffSelected)
ON_UPDATE_COMMAND_UI(kIdPbOptions, &CVServerDiffFrameInner::OnUpdateCommandPbOptions)
END_MESSAGE_MAP()

CVServerDiffFrameInner::CVServerDiffFrameInner() = default;

CVServerDiffFrameInner::~CVServerDiffFrameInner() = default;

CServerDiffFrame* CVServerDiffFrameInner::GetpServerDiffFrameI()
{
    // A call while a frame is already kept is reported, and the kept pointer is dropped so that a
    // failed lookup leaves null, not the old value.
    if (m_pServerDiffFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_pServerDiffFrame = nullptr;
    }
    // The inner frame's parent is a placeholder view, and only that view knows the outer frame,
    // hence two lookups with a cast each.
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    if (!placeholder) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    auto* frame = dynamic_cast<CServerDiffFrame*>(placeholder->GetOuterFrame());
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    m_pServerDiffFrame = frame;
    return frame;
}

CServerDiffFrame* CVServerDiffFrameInner::GetFrame()
{
    // The lookup runs once; after a failure nothing is kept, so the next call tries again.
    return m_pServerDiffFrame ? m_pServerDiffFrame : GetpServerDiffFrameI();
}

CVServerDiffToolBar* CVServerDiffFrameInner::GetServerDiffToolBar()
{
    auto* toolBar = dynamic_cast<CVServerDiffToolBar*>(GetToolBar());
    // A toolbar object without a window counts as none, so callers need just a null check.
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

BOOL CVServerDiffFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    CVServerDiffToolBar* toolBar = GetServerDiffToolBar();
    switch (pButton->m_nID) {
    case kIdPbDiffAll:
        // During a run the button that did not start it serves as the cancel button. If \"Diff
        // selected\" started the run, this one reads as cancel, which is why its tip names the
        // selected run.
        strTTText = toolBar && toolBar->IsDiffAllCancel() ? L"Cancel diff selected!" : L"Diff all!\tF5";
        return TRUE;
    case kIdPbDiffSelected:
        strTTText = toolBar && toolBar->IsDiffSelectedCancel() ? L"Cancel diff all!" : L"Diff selected!\tF6";
        return TRUE;
    case kIdPbOptions:
        strTTText = toolBar && toolBar->IsOptionsChecked() ? L"Hide options" : L"Show options";
        return TRUE;
    default:
        return FALSE;
    }
}

void CVServerDiffFrameInner::OnCommandPbDiffAll()
{
    CServerDiffFrame* frame = GetFrame();
    if (!frame)
        return;
    // The same command starts a run when idle and cancels it otherwise. Without a rendezvous no
    // run can start, so that case takes the cancel branch too.
    if (frame->GetRunRendezVous() && !frame->IsRunning())
        frame->DoDiffAll();
    else
        frame->CancelDiff(false);
}

void CVServerDiffFrameInner::OnCommandPbDiffSelected()
{
    CServerDiffFrame* frame = GetFrame();
    if (!frame)
        return;
    // While all kinds are compared this button is the cancel button, so its command ends that run.
    if (frame->GetRunRendezVous() && !frame->IsRunning())
        frame->DoDiffSelected();
    else
        frame->CancelDiff(false);
}

void CVServerDiffFrameInner::OnCommandPbOptions()
{
    CServerDiffFrame* frame = GetFrame();
    CVServerDiffOptionsPane* pane = frame ? frame->GetOptionsPane() : nullptr;
    if (!pane)
        return;
    pane->ShowPane(pane->IsVisible() ? FALSE : TRUE, FALSE, TRUE);
}

void CVServerDiffFrameInner::OnUpdateCommandPbDiffAll(CCmdUI* pCmdUI)
{
    CVServerDiffToolBar* toolBar = GetServerDiffToolBar();
    // Disabled while the other button offers the cancel, that is during a run over all kinds which
    // this button started. In a selected run it stays enabled, since it is then the way to cancel.
    pCmdUI->Enable(toolBar && !toolBar->IsDiffSelectedCancel() ? TRUE : FALSE);
}

void CVServerDiffFrameInner::OnUpdateCommandPbDiffSelected(CCmdUI* pCmdUI)
{
    CVServerDiffToolBar* toolBar = GetServerDiffToolBar();
    pCmdUI->Enable(toolBar && !toolBar->IsDiffAllCancel() ? TRUE : FALSE);
}

void CVServerDiffFrameInner::OnUpdateCommandPbOptions(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    CServerDiffFrame* frame = GetFrame();
    CVServerDiffOptionsPane* pane = frame ? frame->GetOptionsPane() : nullptr;
    const bool visible = pane && pane->IsVisible();
    CVServerDiffToolBar* toolBar = GetServerDiffToolBar();
    // The check is set just when it differs from the pane's state, or when there is no toolbar to
    // compare with, so repeated idle updates do not touch the button.
    if (!toolBar || toolBar->IsOptionsChecked() != visible)
        pCmdUI->SetCheck(visible ? 1 : 0);
}

// ---- CServerDiffFrame ----

BEGIN_MESSAGE_MAP(CServerDiffFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_REGISTERED_MESSAGE(CServerDiffFrame::m_stcuiDiffFinished, &CServerDiffFrame::OnDiffFinished)
END_MESSAGE_MAP()

CServerDiffFrame::CServerDiffFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

// The frame owns the rendezvous until here. Deleting it waits for the thread, so a live run is
// handed to the orphan list instead of blocking this destructor.
CServerDiffFrame::~CServerDiffFrame()
{
    // A run still alive when the window went (destroyed other than through OnClose) ends
    // at its next step, which finds no window; its rendezvous is deleted once it has.
    if (m_pRunRendezVous && m_pRunRendezVous->IsThreadRunning(0))
        OrphanedRuns().push_back(m_pRunRendezVous);
    else
        delete m_pRunRendezVous;
    m_pRunRendezVous = nullptr;
}

CServerDiffFrame* CServerDiffFrame::FindOpen()
{
    const unsigned id = kWindowId;
    // The manager answers a general window, so the cast and the handle check turn a foreign or
    // already destroyed window into null. The run thread's steps rely on this.
    auto* frame = dynamic_cast<CServerDiffFrame*>(CVWindowsManager::GetManagedWnd(&id));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

RECT CServerDiffFrame::GetDefaultRect(CWnd* pParent)
{
    return CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
}

std::wstring CServerDiffFrame::GetListLayoutsKey()
{
    return kez::shell::ListSettingsPath(kLayoutSection);
}

void CServerDiffFrame::Display(CWnd* pParent)
{
    // Each opening is also the occasion to drop rendezvous of earlier windows whose threads have
    // ended; it does not wait for the others.
    ReleaseOrphanedRuns(false);
    const unsigned id = kWindowId;
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    if (!pParent)
        pParent = app->m_pMainWnd;
    auto* frame = new (std::nothrow) CServerDiffFrame;
    if (!frame)
        return;
    const RECT rect = GetDefaultRect(pParent);
    if (!frame->Create(nullptr, kCaption, kFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    // The position is restored while the window is still hidden, so it first appears in its final
    // place. The callback loads the list layouts if the view exists.
    kez::shell::RestoreAdminFrameState(*frame, kLayoutSection, rect, [frame](const std::wstring& key) {
        if (CServerDiffView* view = frame->GetServerDiffView())
            view->LoadStateOfListControls(key);
    });
    frame->ShowWindow(SW_SHOW);
}

BOOL CServerDiffFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Gives the window its own taskbar button although it is created with a parent.
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndExWithInnerStuff::PreCreateWindow(cs))
        return FALSE;
    // Done after the base call, so that an edge the base adds is removed as well.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CServerDiffFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CServerDiffFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    // Made here and not in the constructor because it needs the window handle to which the
    // finished message goes. Returning -1 below makes the window's creation fail.
    m_pRunRendezVous = new (std::nothrow) RendezVous::CAsyncRendezVous(m_stcuiDiffFinished, m_hWnd, 0);
    if (!m_pRunRendezVous)
        return -1;
    return 0;
}

// Called from DestroyWindow and again from OnDestroy. A second call does no harm: both events
// simply stay set, and without a run it returns at once.
void CServerDiffFrame::StopRunForDestroy()
{
    if (!m_pRunRendezVous || !IsRunning())
        return;
    // The run stops with the window: no further kind starts, and the run thread stops
    // waiting for the kind in progress, whose frame goes with the window.
    ::SetEvent(m_pRunRendezVous->GetStopEvent());
    ::SetEvent(m_pRunState->windowGone);
    if (CServerDiffView* view = GetServerDiffView())
        view->CancelPane(m_pRunState->runningKind.load());
}

BOOL CServerDiffFrame::DestroyWindow()
{
    // Before any child goes: the windows' destruction may wait, and such waits serve the
    // run thread's steps.
    StopRunForDestroy();
    return CVFrameWndExWithInnerStuff::DestroyWindow();
}

void CServerDiffFrame::OnDestroy()
{
    // Covers a destruction that did not pass through DestroyWindow, for instance together with a
    // parent window.
    StopRunForDestroy();
    // A run still going keeps its rendezvous here; the destructor decides about it later.
    if (m_pRunRendezVous && !IsRunning()) {
        delete m_pRunRendezVous;
        m_pRunRendezVous = nullptr;
    }
    CFrameWndEx::OnDestroy();
}

bool CServerDiffFrame::CanClose()
{
    // A user's close is refused during a run, while DestroyWindow stops the run instead. OnClose
    // is the one that asks.
    if (!IsRunning())
        return true;
    const std::wstring text = L"A server diff is still executing!\nPlease cancel this one first or wait until it's "
                              L"finished\nand then try again to exit '" +
                              GetApplicationName(false) + L"'.";
    AfxMessageBox(text.c_str(), MB_OK);
    return false;
}

void CServerDiffFrame::OnClose()
{
    if (!CanClose())
        return;
    // Without the application object the window is destroyed directly and no layout is saved.
    if (!AfxGetAppEx()) {
        DestroyWindow();
        return;
    }
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutSection, [this](const std::wstring& key) {
        if (CServerDiffView* view = GetServerDiffView())
            view->SaveStateOfListControls(key);
    });
}

bool CServerDiffFrame::IsRunning() const
{
    // A run lasts until its finished message is handled: until then the rendezvous' helper
    // may still read the run's thread records.
    return m_pRunRendezVous && (m_bRunUnfinished || m_pRunRendezVous->IsThreadRunning(0));
}

bool CServerDiffFrame::IsDiffBusy() const
{
    // Unlike IsRunning, this is also true while there is no rendezvous, so the keys start nothing
    // before creation has finished or after destruction.
    return !m_pRunRendezVous || IsRunning();
}

BOOL CServerDiffFrame::PreTranslateMessage(MSG* pMsg)
{
    // GetKeyState is negative while a key is down, so this accepts the keys without Ctrl, Shift or
    // Alt; Ctrl+F5, for example, goes on to the base class.
    if (pMsg && pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0 &&
        ::GetKeyState(VK_MENU) >= 0) {
        switch (pMsg->wParam) {
        case VK_ESCAPE:
            OnClose();
            return TRUE;
        case VK_F5:
            // Unlike the toolbar button, the key never cancels: during a run it is passed on to
            // the base class.
            if (!IsDiffBusy()) {
                DoDiffAll();
                return TRUE;
            }
            break;
        case VK_F6:
            if (!IsDiffBusy()) {
                DoDiffSelected();
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CFrameWndEx::PreTranslateMessage(pMsg);
}

void CServerDiffFrame::DoDiffAll()
{
    StartRun(kAllKinds, true);
}

void CServerDiffFrame::DoDiffSelected()
{
    CServerDiffView* view = GetServerDiffView();
    // Without a view the value does not matter, since StartRun returns on a missing view before it
    // looks at the kind.
    StartRun(view ? static_cast<std::uint32_t>(view->GetCurrentTab()) : kAllKinds, false);
}

// Starts a run in a fixed order: check that all parts exist and nothing runs, prepare the options,
// change the button, then hand the work to a thread. Until the options are accepted nothing of the
// frame has changed, so the early returns need no undoing.
void CServerDiffFrame::StartRun(std::uint32_t kind, bool allKinds)
{
    CServerDiffView* view = GetServerDiffView();
    CServerDiffOptionsView* options = GetOptionsView();
    if (!view || !GetOptionsPane() || !options || !m_pRunRendezVous || IsRunning())
        return;
    if (!allKinds && kind >= eKindCount)
        return;
    if (!g_optionsPreparer(*options, kind))
        return;
    CVServerDiffToolBar* toolBar = GetToolBar();
    if (toolBar) {
        // The button that did not start the run becomes the cancel button: \"Diff selected\" for a
        // run over all kinds, \"Diff all\" for a single kind. OnDiffFinished tells the two cases
        // apart by this text.
        if (allKinds)
            toolBar->SetDiffSelectedText(kTextCancel);
        else
            toolBar->SetDiffAllText(kTextCancel);
    }
    // Written before the thread exists and read by it once, so this plain field needs no lock.
    m_pRunState->selection = kind;
    // Threads of an earlier run ended; their records go before the new one.
    m_pRunRendezVous->WaitForHelper();
    m_pRunRendezVous->RemoveAllThreads();
    // The thread's parameter: its own reference to the run state.
    auto* state = new std::shared_ptr<SRunState>(m_pRunState);
    if (!m_pRunRendezVous->AddThread(&CServerDiffFrame::DiffThreadProc, false, reinterpret_cast<DWORD_PTR>(state),
                                     "")) {
        delete state;
        if (toolBar) {
            // Both texts are set back, so it does not matter which one was changed above.
            toolBar->SetDiffAllText(kTextDiffAll);
            toolBar->SetDiffSelectedText(kTextDiffSelected);
        }
        return;
    }
    // Raised before the wait is set up, so IsRunning stays true even when the thread ends before
    // OnDiffFinished is handled.
    m_bRunUnfinished = true;
    m_pRunRendezVous->WaitForAllThreads(INFINITE);
}

// Asks the run to end and returns without waiting for it. The stop event keeps further kinds from
// starting and CancelPane addresses the one in progress; the buttons change back in
// OnDiffFinished.
void CServerDiffFrame::CancelDiff(bool restartSelected)
{
    CServerDiffView* view = GetServerDiffView();
    if (!view)
        return;
    if (m_pRunRendezVous)
        ::SetEvent(m_pRunRendezVous->GetStopEvent());
    view->CancelPane(m_pRunState->runningKind.load());
    if (restartSelected)
        m_bRestartSelected = true;
}

// Runs on the run thread and drives the kinds one by one. It ends with 0 after its closing step,
// or with 1, 3, 4 or 5 when the record, the parameter, the state or the view is missing.
unsigned CServerDiffFrame::DiffThreadProc(void* pRecord)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(pRecord);
    if (!thread)
        return 1;
    const DWORD_PTR param = thread->GetParam();
    if (param == 0)
        return 3;
    // Frees the heap copy made in StartRun on every way out; the copy on the next line keeps the
    // state, and so its event handle, alive.
    const std::unique_ptr<std::shared_ptr<SRunState>> holder(reinterpret_cast<std::shared_ptr<SRunState>*>(param));
    const std::shared_ptr<SRunState> state = *holder;
    if (!state)
        return 4;
    const HANDLE windowGone = state->windowGone;
    // Each step runs on the UI thread and looks the view up again: the window may go
    // during the run.
    // The answer is the started kind's run-finished event, null when no kind was started;
    // the kind frame itself is touched on the UI thread only.
    const auto step = [windowGone](std::uint32_t index, bool first, std::uint32_t previous) -> HANDLE {
        // Filled in by the UI thread through a reference and read after the call, so the call must
        // have run its body before it returns.
        HANDLE finished = nullptr;
        kez::ui::RunOnUiThread([&] {
            // A window on its way out is no window for a step.
            if (::WaitForSingleObject(windowGone, 0) == WAIT_OBJECT_0)
                return;
            CServerDiffFrame* frame = FindOpen();
            CServerDiffView* view = frame ? frame->GetServerDiffView() : nullptr;
            CServerDiffTypeBaseFrame* started = view ? view->PrepareAndRunAndFinish(index, first, previous) : nullptr;
            finished = started ? started->GetRunFinishedEvent() : nullptr;
        });
        return finished;
    };
    bool hasView = false;
    kez::ui::RunOnUiThread([&hasView] {
        CServerDiffFrame* frame = FindOpen();
        hasView = frame && frame->GetServerDiffView();
    });
    if (!hasView)
        return 5;
    const HANDLE stop = thread->GetStopEvent();
    const auto stopped = [stop] { return ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
    const std::uint32_t selection = state->selection;
    // A single kind starts at its own number, a run over all kinds at 0.
    std::uint32_t k = selection != kAllKinds ? selection : 0;
    // No kind precedes the first step, which kAllKinds expresses.
    std::uint32_t previous = kAllKinds;
    std::uint32_t last = kAllKinds;
    bool first = true;
    if (!stopped()) {
        for (;;) {
            state->runningKind = k;
            const HANDLE finished = step(k, first, previous);
            first = false;
            // No kind was started, so the last one to finish is the one before. If kind 3 does not
            // start, last becomes 2.
            if (!finished) {
                state->runningKind = kAllKinds;
                last = previous;
                break;
            }
            previous = k;
            // The order matters: with both events set the wait reports the lower index, the
            // finished kind. The loop still ends then, because StopRunForDestroy sets the stop
            // event as well.
            const HANDLE waits[] = {finished, windowGone};
            const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
            state->runningKind = kAllKinds;
            // Goes on only if the kind finished, nothing asked to stop, all kinds were chosen and
            // this was not eKindAssignedAddOns, the last in the sequence. A run for one kind
            // therefore leaves after its first pass.
            if (woken != WAIT_OBJECT_0 || stopped() || selection != kAllKinds || k == eKindAssignedAddOns) {
                last = k;
                break;
            }
            // A cancel that came while the kind ended.
            if (stopped()) {
                last = k;
                break;
            }
            ++k;
        }
    }
    // The closing step starts no kind and passes on the last one. It also runs after a cancel; a
    // run stopped before its first kind passes kAllKinds, and once the window is going the step
    // does nothing.
    step(kAllKinds, false, last);
    return 0;
}

LRESULT CServerDiffFrame::OnDiffFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // Lowered first: while it is set IsRunning stays true, and the restart below would be refused
    // by StartRun.
    m_bRunUnfinished = false;
    if (m_pRunRendezVous) {
        // The helper may still read the thread records, so they are removed after it has ended.
        m_pRunRendezVous->WaitForHelper();
        m_pRunRendezVous->RemoveAllThreads();
    }
    if (CVServerDiffToolBar* toolBar = GetToolBar()) {
        // If \"Diff selected\" is not the cancel button, the run was for a single kind and \"Diff
        // all\" gets its text back; otherwise it is the other way round.
        if (!toolBar->IsDiffSelectedCancel())
            toolBar->SetDiffAllText(kTextDiffAll);
        else
            toolBar->SetDiffSelectedText(kTextDiffSelected);
    }
    if (m_bRestartSelected) {
        // Cleared before the new run starts, so that one does not restart itself at its end. The
        // rerun takes the tab that is current now, not the one at the time of the cancel.
        m_bRestartSelected = false;
        DoDiffSelected();
    }
    return 0;
}

CVServerDiffOptionsPane* CServerDiffFrame::GetOptionsPane() const
{
    const CVDockablePanesManagerBase* manager = GetPanesManager();
    auto* pane =
        manager
            ? dynamic_cast<CVServerDiffOptionsPane*>(manager->GetPane(CVServerDiffDockablePanesManager::kPaneOptions))
            : nullptr;
    // Here and in the getters below, an object whose window is not created or already gone is
    // answered as null.
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

CServerDiffOptionsView* CServerDiffFrame::GetOptionsView() const
{
    CVServerDiffOptionsPane* pane = GetOptionsPane();
    // The view sits two levels down, pane then inner frame, and each level may be missing while
    // the window is built or taken down.
    auto* frame = pane ? pane->GetInnerFrame() : nullptr;
    auto* view = frame && frame->GetSafeHwnd() ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVServerDiffFrameInner* CServerDiffFrame::GetFrameInner()
{
    CVServerDiffFrameInner* inner = GetInnerFrame();
    return inner && inner->GetSafeHwnd() ? inner : nullptr;
}

CVServerDiffToolBar* CServerDiffFrame::GetToolBar()
{
    CVServerDiffFrameInner* inner = GetFrameInner();
    return inner ? inner->GetServerDiffToolBar() : nullptr;
}

CServerDiffView* CServerDiffFrame::GetServerDiffView()
{
    CVServerDiffFrameInner* inner = GetFrameInner();
    CServerDiffView* view = inner ? inner->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

bool CServerDiffFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle,
                                        bool flag)
{
    CServerDiffOptionsView* options = GetOptionsView();
    if (!options || !serverHandle)
        return false;
    // The attach is posted to the options view's window, whereas the detach below calls the view
    // directly. The handle is passed by value, so the caller's pointer is not kept.
    return CKezDbServerList::PostMsgAttachServer(options->GetSafeHwnd(), *serverHandle, flag);
}

bool CServerDiffFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CServerDiffOptionsView* options = GetOptionsView();
    if (!options || !serverHandle)
        return false;
    return options->DetachServer(*serverHandle, flag);
}
