/*
 * Passes a server's new text colour on to the main frame's explorer, first to the tree and then to
 * the list. The server is identified by its id alone. A view the frame does not have is skipped,
 * and without an explore frame nothing happens.
 */
#include "gui/explore/ServerTextColorsOfExplorer.h"

#include "gui/explore/list/ExploreView.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

namespace kez::explore {

void CServerTextColorsOfExplorer::SetServerTextColor(unsigned short serverId, const std::wstring& /*server*/,
                                                     unsigned long color)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVExploreFrame* frame = main ? main->GetExploreFrame() : nullptr;
    if (!frame)
        return;
    const auto textColor = static_cast<COLORREF>(color);
    if (auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(frame)))
        tree->SetColorOfServerItems(serverId, textColor, true);
    if (CVExploreView* list = CVExploreView::GetFromFrame(frame))
        list->SetServerTextColor(serverId, textColor);
}

kez::preferences::IServerTextColors* InstallServerTextColors()
{
    // Static, so the pointer handed to the Preferences outlives this call.
    static CServerTextColorsOfExplorer colors;
    return kez::preferences::SetServerTextColors(&colors);
}

} // namespace kez::explore
