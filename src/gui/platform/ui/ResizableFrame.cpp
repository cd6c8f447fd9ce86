/*
 * Feeds a frame's creation, sizing and destruction messages to the layout, track-size and
 * saved-rectangle classes it inherits from.
 */
#include "gui/platform/ui/ResizableFrame.h"

BEGIN_MESSAGE_MAP(CResizableFrame, CWnd)
ON_MESSAGE(WM_SIZE, &CResizableFrame::HandleSize)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CResizableFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

int CResizableFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Limits set before the window existed could not reach it until now.
    ApplyTrackSizes();
    return 0;
}

LRESULT CResizableFrame::HandleSize(WPARAM wParam, LPARAM lParam)
{
    // Not while minimised (SIZE_MINIMIZED): the controls keep their places.
    if (wParam != 1)
        ArrangeLayout();
    return 0;
}

void CResizableFrame::OnDestroy()
{
    SaveStateOnDestroy();
}
