#include "gui/explore/search/ExploreSearch.h"

#include "gui/explore/search/ExploreFrameSearch.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

namespace kez::explore {

namespace {

CExploreSearch& TheExploreSearch()
{
    static CExploreSearch search;
    return search;
}

} // namespace

bool CExploreSearch::SetUpSearch(unsigned short, const CUUID&, const std::wstring&, bool, HWND)
{
    return false;
}

void CExploreSearch::SetSearchText(const std::wstring& text, bool searchToolbar)
{
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    if (!explore)
        return;
    if (searchToolbar) {
        CVExploreFrameSearch* frame = GetExploreFrameSearch(explore);
        if (CVExploreToolBarSearch* toolBar = frame ? frame->GetSearchToolBar() : nullptr)
            toolBar->SetSearchText(text);
        return;
    }
    auto* quick = dynamic_cast<CVExploreToolBarQuickSearch*>(
        CVExploreDockablePanesManager::GetToolBarQuickSearch(CVExploreFrame::GetExplorePanesManager(explore)));
    if (quick && quick->GetSafeHwnd())
        quick->SetSearchText(text);
}

kez::shell::IExploreSearch* InstallExploreSearch()
{
    return kez::shell::SetExploreSearch(&TheExploreSearch());
}

CVExploreSearchLru& GetExploreSearchLru()
{
    return TheExploreSearch().GetLru();
}

CVExploreFrameSearch* GetExploreFrameSearch(CVExploreFrame* exploreFrame)
{
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(exploreFrame);
    auto* paneFrame = pane ? pane->GetInnerFrame() : nullptr;
    auto* host = paneFrame ? dynamic_cast<CVExploreViewSearchHost*>(paneFrame->GetViewWnd()) : nullptr;
    return host ? host->GetSearchFrame() : nullptr;
}

} // namespace kez::explore
