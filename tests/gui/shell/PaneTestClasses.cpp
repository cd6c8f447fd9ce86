/*
 * Provides the shared hook log and the helpers that put a test pane or a feature frame on screen.
 */
#include "PaneTestClasses.h"

namespace kez::shell::test {

IMPLEMENT_DYNCREATE(CTestView, "CTestView", CView)

HookLog& Log()
{
    // Built on first use and shared by every caller in the process, so a test clears it before the
    // calls it wants to compare.
    static HookLog log;
    return log;
}

bool CTestPane::CreateIn(CFrameWndEx* frame, UINT id, DWORD extraStyle)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_LEFT | extraStyle;
    if (!Create(L"Test pane", frame, CRect(0, 0, 200, 200), TRUE, id, style))
        return false;
    EnableDocking(CBRS_ALIGN_ANY);
    frame->DockPane(this);
    return true;
}

CTestFeatureFrame* CreateFeatureFrame()
{
    auto* frame = new CTestFeatureFrame;
    if (!frame->Create(nullptr, L"Feature", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, nullptr,
                       0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return nullptr;
    }
    return frame;
}

} // namespace kez::shell::test
