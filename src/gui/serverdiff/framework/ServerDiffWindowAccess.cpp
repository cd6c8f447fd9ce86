/*
 * Gives null-tolerant access to the tab frame's status bar and progress bar and to the options
 * pane of the server diff window. The tab helpers go through HasTabWindow first, so calls made
 * before the window exists or after it is destroyed have no effect or yield null.
 */
#include "gui/serverdiff/framework/ServerDiffWindowAccess.h"

#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"

namespace kez::serverdiff {

CServerDiffTabFrame* AsTabFrame(CFrameWnd* frame)
{
    return dynamic_cast<CServerDiffTabFrame*>(frame);
}

bool HasTabWindow(const CServerDiffTabFrame* tab)
{
    return tab && tab->GetSafeHwnd();
}

void SetTabStatusText(CServerDiffTabFrame* tab, const std::wstring& text)
{
    if (!HasTabWindow(tab))
        return;
    // The tab's window can exist while its status bar has none, so the bar's own handle is tested
    // too.
    if (CMFCStatusBar* bar = tab->GetStatusBar(); bar && bar->GetSafeHwnd())
        bar->SetPaneText(0, text.c_str());
}

CProgressCtrl* GetTabProgress(CServerDiffTabFrame* tab)
{
    if (!HasTabWindow(tab))
        return nullptr;
    CProgressCtrl* progress = tab->GetProgressCtrl();
    return progress && progress->GetSafeHwnd() ? progress : nullptr;
}

CServerDiffOptionsView* FindOptionsView(bool* windowFound)
{
    const unsigned windowId = kWindowId;
    // A managed window of another class fails the cast and counts as not found. A null result with
    // windowFound true therefore means a window without a pane.
    auto* window = dynamic_cast<CServerDiffFrame*>(CVWindowsManager::FindManagedWindow(&windowId));
    if (windowFound)
        *windowFound = window != nullptr;
    return window ? window->GetOptionsView() : nullptr;
}

bool GetShowDifferences(const CServerDiffOptionsView& options)
{
    return options.GetShowDifferences();
}

const SServerDiffSide& GetSide(const CServerDiffOptionsView& options, bool left)
{
    return left ? options.GetLeftSide() : options.GetRightSide();
}

} // namespace kez::serverdiff
