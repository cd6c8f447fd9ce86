#include "gui/shell/panes/DockingClasses.h"

#include <QToolButton>

#include "base/platform/win/Archive.h"
#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/FrameWndEx.h"

IMPLEMENT_SERIAL(CFDockablePane, "CFDockablePane", CDockablePane, 2)
IMPLEMENT_SERIAL(CFTabbedPane, "CFTabbedPane", CTabbedPane, 2)
IMPLEMENT_SERIAL(CFPaneDialog, "CFPaneDialog", CPaneDialog, 2)
IMPLEMENT_DYNCREATE(CFPaneDivider, "CFPaneDivider", CPaneDivider)
// Creatable by name, though not serializable.
static const AFX_CLASSINIT _init_CFPaneDivider(RUNTIME_CLASS(CFPaneDivider));
IMPLEMENT_SERIAL(CFPaneFrameWnd, "CFPaneFrameWnd", CPaneFrameWnd, 2)
IMPLEMENT_SERIAL(CFMultiPaneFrameWnd, "CFMultiPaneFrameWnd", CMultiPaneFrameWnd, 2)

namespace kez::shell {

CDockingManager* GetDockingManagerOf(const CWnd* wnd)
{
    // A floating frame may lead to its owning frame, which is never a floating frame, so
    // the walk takes at most two steps.
    for (int step = 0; wnd && step < 2; ++step) {
        if (auto* frame = dynamic_cast<const CFrameWndEx*>(wnd))
            return const_cast<CFrameWndEx*>(frame)->GetDockingManager();
        auto* miniFrame = dynamic_cast<const CPaneFrameWnd*>(wnd);
        if (!miniFrame)
            return nullptr;
        if (CDockingManager* manager = miniFrame->GetDockingManager())
            return manager;
        wnd = miniFrame->GetParentFrameWnd();
    }
    return nullptr;
}

CPaneFrameWnd* FindParentMiniFrame(const CWnd* wnd)
{
    for (CWnd* parent = wnd ? wnd->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (auto* miniFrame = dynamic_cast<CPaneFrameWnd*>(parent))
            return miniFrame;
        if (dynamic_cast<CFrameWnd*>(parent))
            break;
    }
    return nullptr;
}

bool CanCloseMiniFrame(CPaneFrameWnd* miniFrame)
{
    if (!miniFrame)
        return true;
    CWnd* owner = miniFrame->GetParentFrameWnd();
    if (!owner)
        owner = AFXGetParentFrame(miniFrame);
    if (auto* frame = dynamic_cast<CFrameWndEx*>(owner))
        return frame->OnCloseMiniFrame(miniFrame) != FALSE;
    return true;
}

DWORD AlignmentAtPoint(CPoint point, const CRect& rect, int sensitivity, bool outerEdge, DWORD enabledAlignment,
                       int captionHeight, bool markerHighlighted, int marker)
{
    if (markerHighlighted) {
        static constexpr DWORD kSides[4] = {CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT, CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM};
        const int first = outerEdge ? 0 : 4;
        if (marker >= first && marker < first + 4)
            return kSides[marker - first];
        return 0;
    }
    const int s = sensitivity;
    CRect top, left, bottom, right;
    if (outerEdge) {
        top = CRect(rect.left, rect.top - s, rect.right, rect.top);
        left = CRect(rect.left - s, rect.top, rect.left, rect.bottom);
        bottom = CRect(rect.left, rect.bottom, rect.right, rect.bottom + s);
        right = CRect(rect.right, rect.top, rect.right + s, rect.bottom);
    } else {
        const int half = s / 2;
        top = CRect(rect.left, rect.top - half, rect.right, rect.top + half + captionHeight);
        left = CRect(rect.left - half, rect.top, rect.left + half, rect.bottom);
        bottom = CRect(rect.left, rect.bottom - half, rect.right, rect.bottom + half);
        right = CRect(rect.right - half, rect.top, rect.right + half, rect.bottom);
    }
    if ((enabledAlignment & CBRS_ALIGN_TOP) && top.PtInRect(point))
        return CBRS_ALIGN_TOP;
    if ((enabledAlignment & CBRS_ALIGN_LEFT) && left.PtInRect(point))
        return CBRS_ALIGN_LEFT;
    if ((enabledAlignment & CBRS_ALIGN_BOTTOM) && bottom.PtInRect(point))
        return CBRS_ALIGN_BOTTOM;
    if ((enabledAlignment & CBRS_ALIGN_RIGHT) && right.PtInRect(point))
        return CBRS_ALIGN_RIGHT;
    return 0;
}

namespace {

// The auto-hide test shared by single panes and tabbed groups.
bool CanPaneAutoHide(const CDockablePane* pane)
{
    if (!(pane->GetControlBarStyle() & AFX_CBRS_AUTOHIDE))
        return false;
    CWnd* parent = pane->GetParent();
    if (!parent)
        return false;
    if (CPaneFrameWnd* miniFrame = pane->GetParentMiniFrame(TRUE))
        parent = AFXGetParentFrame(miniFrame);
    CDockingManager* manager = GetDockingManagerOf(parent);
    CPaneDivider* divider = pane->GetDefaultPaneDivider();
    if (!manager || !divider)
        return false;
    return (manager->GetEnabledAutoHideAlignment() & divider->GetCurrentAlignment()) != 0;
}

} // namespace

} // namespace kez::shell

// CFDockablePane

CFDockablePane::CFDockablePane()
{
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
}

BOOL CFDockablePane::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CDockablePane::PreCreateWindow(cs);
    SetMiniFrameRTC(((static_cast<DWORD>(cs.style) | GetPaneStyle()) & CBRS_FLOAT_MULTI)
                        ? RUNTIME_CLASS(CFMultiPaneFrameWnd)
                        : RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
    return result;
}

BOOL CFDockablePane::IsVisible() const
{
    if (!IsAutoHideMode())
        return CBasePane::IsVisible();
    if (!CDockablePane::m_bHideInAutoHideMode)
        return FALSE;
    if (CWnd* bar = GetAutoHideToolBar(); bar && bar->GetSafeHwnd())
        return bar->IsWindowVisible();
    return CBasePane::IsVisible();
}

BOOL CFDockablePane::CanAutoHide() const
{
    return kez::shell::CanPaneAutoHide(this) ? TRUE : FALSE;
}

CPaneFrameWnd* CFDockablePane::GetParentMiniFrame(BOOL bNoAssert) const
{
    if (CPaneFrameWnd* miniFrame = kez::shell::FindParentMiniFrame(this))
        return miniFrame;
    // The engine keeps a floating pane's window under its frame and floats its dock
    // widget; the floating frame object it made for the pane stands for the frame then.
    return CDockablePane::GetParentMiniFrame(bNoAssert);
}

// CFTabbedPane

CFTabbedPane::CFTabbedPane() : CTabbedPane(FALSE)
{
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
}

BOOL CFTabbedPane::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CTabbedPane::PreCreateWindow(cs);
    SetMiniFrameRTC(((static_cast<DWORD>(cs.style) | GetPaneStyle()) & CBRS_FLOAT_MULTI)
                        ? RUNTIME_CLASS(CFMultiPaneFrameWnd)
                        : RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
    return result;
}

BOOL CFTabbedPane::CanAutoHide() const
{
    return kez::shell::CanPaneAutoHide(this) ? TRUE : FALSE;
}

CPaneFrameWnd* CFTabbedPane::GetParentMiniFrame(BOOL bNoAssert) const
{
    if (CPaneFrameWnd* miniFrame = kez::shell::FindParentMiniFrame(this))
        return miniFrame;
    return CTabbedPane::GetParentMiniFrame(bNoAssert);
}

// CFPaneDialog

CFPaneDialog::CFPaneDialog()
{
    SetMiniFrameRTC(RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
}

BOOL CFPaneDialog::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CPaneDialog::PreCreateWindow(cs);
    SetMiniFrameRTC(((static_cast<DWORD>(cs.style) | GetPaneStyle()) & CBRS_FLOAT_MULTI)
                        ? RUNTIME_CLASS(CFMultiPaneFrameWnd)
                        : RUNTIME_CLASS(CFPaneFrameWnd));
    SetTabbedPaneRTC(RUNTIME_CLASS(CFTabbedPane));
    return result;
}

BOOL CFPaneDialog::Create(LPCWSTR lpszCaption, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate, UINT nStyle,
                          UINT nID, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
    // The layer's pane dialog routes the dialog's commands to the frame that owns the pane.
    return CPaneDialog::Create(lpszCaption, pParentWnd, bHasGripper, nIDTemplate, nStyle, nID, dwTabbedStyle,
                               dwControlBarStyle);
}

CPaneFrameWnd* CFPaneDialog::GetParentMiniFrame(BOOL bNoAssert) const
{
    if (CPaneFrameWnd* miniFrame = kez::shell::FindParentMiniFrame(this))
        return miniFrame;
    return CPaneDialog::GetParentMiniFrame(bNoAssert);
}

// CFPaneFrameWnd

int CFPaneFrameWnd::GetPaneCount() const
{
    CWnd* pane = GetPane();
    return pane && pane->GetSafeHwnd() ? 1 : 0;
}

int CFPaneFrameWnd::GetVisiblePaneCount() const
{
    CWnd* pane = GetPane();
    return pane && pane->GetSafeHwnd() && pane->IsWindowVisible() ? 1 : 0;
}

void CFPaneFrameWnd::CalcExpectedDockedRect(CWnd* /*pWndToDock*/, CPoint /*ptMouse*/, CRect& rectResult, BOOL& bDrawTab,
                                            CDockablePane** ppTargetBar)
{
    rectResult.SetRectEmpty();
    bDrawTab = FALSE;
    if (ppTargetBar)
        *ppTargetBar = nullptr;
}

BOOL CFPaneFrameWnd::CanCloseMiniFrame()
{
    return kez::shell::CanCloseMiniFrame(this) ? TRUE : FALSE;
}

// CFMultiPaneFrameWnd

BOOL CFMultiPaneFrameWnd::CanCloseMiniFrame()
{
    return kez::shell::CanCloseMiniFrame(this) ? TRUE : FALSE;
}

void CFMultiPaneFrameWnd::Serialize(CArchive& ar)
{
    CMultiPaneFrameWnd::Serialize(ar);
    CPaneContainerManager& container = GetPaneContainerManager();
    if (ar.IsStoring()) {
        std::vector<const CDockablePane*> panes;
        for (const CDockablePane* pane : container.GetPanes()) {
            if (pane && pane->GetSafeHwnd())
                panes.push_back(pane);
        }
        ar << static_cast<DWORD>(panes.size());
        for (const CDockablePane* pane : panes) {
            // A tabbed pane is named by -1 and its own id, as the loader expects.
            if (dynamic_cast<const CBaseTabbedPane*>(pane))
                ar << static_cast<LONG>(-1);
            ar << static_cast<DWORD>(pane->GetDlgCtrlID());
        }
        return;
    }

    CDockingManager* manager = kez::shell::GetDockingManagerOf(container.GetDockSite());
    if (!manager)
        manager = kez::shell::GetDockingManagerOf(this);
    if (!manager)
        throw CArchiveException(CArchiveException::genericException);
    DWORD count = 0;
    ar >> count;
    // Each entry takes at least four bytes: a count beyond the data is refused before
    // anything is read for it.
    if (count > ar.BytesLeft() / sizeof(DWORD))
        throw CArchiveException(CArchiveException::endOfFile);
    for (DWORD i = 0; i < count; ++i) {
        LONG id = 0;
        ar >> id;
        if (id != -1) {
            // Panes that no longer exist are left out.
            if (auto* pane = dynamic_cast<CDockablePane*>(manager->FindPaneByID(static_cast<UINT>(id), TRUE)))
                AddPane(pane);
            continue;
        }
        DWORD tabbedId = 0;
        ar >> tabbedId;
        CBaseTabbedPane* tabbed = container.FindTabbedPane(tabbedId);
        if (!tabbed)
            tabbed = dynamic_cast<CBaseTabbedPane*>(manager->FindPaneByID(tabbedId, TRUE));
        if (tabbed)
            AddPane(tabbed);
    }
}
