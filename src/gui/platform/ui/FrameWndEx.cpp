/*
 * Gives a frame window its docking by passing pane calls on to one docking manager member, and
 * saves and restores the frame's arrangement under a registry path. The manager is tied to the
 * frame in the constructor and applies its tab position once the window is created. Saving writes
 * the dock layout and the window geometry as two binary values, then the manager's own state under
 * the same path. Loading reads both values before it changes anything, then applies geometry,
 * layout and manager state in that order.
 */
#include "gui/platform/ui/FrameWndEx.h"

#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/Pane.h"
#include "gui/platform/ui/PaneState.h"

#include <QMainWindow>

IMPLEMENT_DYNCREATE(CFrameWndEx, "CFrameWndEx", CFrameWnd)

namespace {

// Saved values larger than these are no state of ours.
constexpr DWORD kMaxDockingStateSize = 1 << 20;
constexpr DWORD kMaxPlacementSize = 4096;

std::wstring FrameStatePath(const std::wstring& regPath)
{
    if (regPath.empty())
        return {};
    std::wstring path = regPath;
    if (path.back() != L'\\')
        path += L'\\';
    return path;
}

} // namespace

BEGIN_MESSAGE_MAP(CFrameWndEx, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFrameWndEx::CFrameWndEx()
{
    // Done in the constructor, so the forwarding methods below reach a manager that knows its
    // frame even before OnCreate has run.
    m_dockManager.Create(this);
}

CFrameWndEx::~CFrameWndEx() = default;

int CFrameWndEx::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    // Reached only when the base class has created the window; its -1 is passed on above and the
    // manager is left alone.
    m_dockManager.ApplyTabPosition();
    return 0;
}

void CFrameWndEx::OnDestroy()
{
    CFrameWnd::OnDestroy();
}

BOOL CFrameWndEx::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL CFrameWndEx::EnableDocking(DWORD dwDockStyle)
{
    return m_dockManager.EnableDocking(dwDockStyle);
}

BOOL CFrameWndEx::EnableAutoHidePanes(DWORD dwDockStyle)
{
    return m_dockManager.EnableAutoHidePanes(dwDockStyle);
}

void CFrameWndEx::DockPane(CBasePane* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    m_dockManager.DockPane(pBar, nDockBarID, lpRect);
}

BOOL CFrameWndEx::DockPaneLeftOf(CPane* pBar, CPane* pLeftOf)
{
    return m_dockManager.DockPaneLeftOf(pBar, pLeftOf);
}

BOOL CFrameWndEx::AddPane(CBasePane* pControlBar, BOOL bTail)
{
    return m_dockManager.AddPane(pControlBar, bTail);
}

BOOL CFrameWndEx::InsertPane(CBasePane* pControlBar, CBasePane* pTarget, BOOL bAfter)
{
    return m_dockManager.AddPane(pControlBar, bAfter);
}

void CFrameWndEx::RemovePaneFromDockManager(CBasePane* pControlBar, BOOL bDestroy, BOOL bAdjustLayout, BOOL bAutoHide,
                                            CBasePane* pBarReplacement)
{
    m_dockManager.RemovePaneFromDockManager(pControlBar, bDestroy, bAdjustLayout, bAutoHide, pBarReplacement);
}

CBasePane* CFrameWndEx::GetPane(UINT nID)
{
    return m_dockManager.FindPaneByID(nID, TRUE);
}

void CFrameWndEx::ShowPane(CBasePane* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    if (pBar)
        pBar->ShowPane(bShow, bDelay, bActivate);
}

void CFrameWndEx::AdjustDockingLayout(HDWP hdwp)
{
    m_dockManager.AdjustDockingLayout(hdwp);
}

void CFrameWndEx::RecalcLayout(BOOL bNotify)
{
    // The base class lays out the frame first, then the manager lays out its panes.
    CFrameWnd::RecalcLayout(bNotify);
    m_dockManager.RecalcLayout(bNotify);
}

BOOL CFrameWndEx::SaveFrameState(const std::wstring& regPath)
{
    const std::wstring path = FrameStatePath(regPath);
    QMainWindow* mainWindow = GetMainWindowWidget();
    if (path.empty() || !mainWindow)
        return FALSE;
    kez::ui::StateSection section(path, true);
    if (!section.IsOpen())
        return FALSE;
    const std::vector<BYTE> dockState = m_dockManager.SaveDockState();
    const QByteArray geometry = mainWindow->saveGeometry();
    BOOL saved = section.WriteBinary(L"DockingState", dockState) ? TRUE : FALSE;
    // The write stands to the left of &&, so the placement is written even when the layout value
    // failed. The answer is TRUE only when both writes succeeded; SaveState has no part in it.
    saved = section.WriteBinary(L"Placement", std::vector<BYTE>(geometry.begin(), geometry.end())) && saved;
    m_dockManager.SaveState(path.c_str());
    return saved;
}

BOOL CFrameWndEx::LoadFrameState(const std::wstring& regPath)
{
    const std::wstring path = FrameStatePath(regPath);
    QMainWindow* mainWindow = GetMainWindowWidget();
    if (path.empty() || !mainWindow)
        return FALSE;
    // Both values are read into local buffers, so a missing or empty one returns FALSE with the
    // frame untouched.
    kez::ui::StateSection section(path, false);
    std::vector<BYTE> dockState;
    std::vector<BYTE> placement;
    if (!section.IsOpen() || !section.ReadBinary(L"DockingState", dockState, kMaxDockingStateSize) ||
        !section.ReadBinary(L"Placement", placement, kMaxPlacementSize) || dockState.empty() || placement.empty())
        return FALSE;
    // The placement first: a placement that does not read changes nothing, and one that
    // does is put back exactly when the layout then does not read. Only when both read
    // do the panes' values (their recent places and pin states) apply.
    const bool topLevel = mainWindow->isWindow();
    // Stays empty for an inner frame, where the checks and the rollback below are skipped as well.
    const QByteArray previousGeometry = topLevel ? mainWindow->saveGeometry() : QByteArray();
    const QByteArray geometry(reinterpret_cast<const char*>(placement.data()),
                              static_cast<qsizetype>(placement.size()));
    // An inner frame's placement belongs to the pane around it. Qt applies a cut-off
    // geometry in part without failing: only one of the length and header this build
    // writes is given to it.
    if (topLevel && (geometry.size() != previousGeometry.size() || !geometry.startsWith(previousGeometry.left(8)) ||
                     !mainWindow->restoreGeometry(geometry)))
        return FALSE;
    if (!m_dockManager.RestoreDockState(dockState)) {
        if (topLevel)
            mainWindow->restoreGeometry(previousGeometry);
        return FALSE;
    }
    // LoadState has to come before ApplyLoadedPinStates, which works on what was loaded.
    m_dockManager.LoadState(path.c_str());
    m_dockManager.ApplyLoadedPinStates();
    return TRUE;
}
