#pragma once

#include "gui/explore/search/ExploreSearchLru.h"
#include "gui/shell/seams/ShellSeams.h"

class CVExploreFrame;
class CVExploreFrameSearch;
class CVExploreViewSearch;

namespace kez::explore {

// The explorer's search as the main frame and the toolbars reach it: the recent search
// strings, and the search form in the search pane's frame, to which the search calls go.
class CExploreSearch : public kez::shell::IExploreSearch
{
public:
    void LoadSearchHistory() override { m_lru.Load(); }
    void SaveSearchHistory() override { m_lru.Save(); }
    // True also while the search pane has not made its form yet: it makes it when asked.
    bool HasSearchForm() override;
    bool IsSearchRunning() override;
    bool SetUpSearch(unsigned short serverId, const CUUID& folder, const std::wstring& freeText, bool startNow,
                     HWND window) override;
    // searchToolbar: the search pane's toolbar takes the text; otherwise the quick-search
    // toolbar does.
    void SetSearchText(const std::wstring& text, bool searchToolbar) override;
    bool IsCancellingSearch() override;
    void StopSearch() override;
    void StartToolBarSearch() override;
    void OnSearchTypeChanged() override;
    // The form lets the server go, and the search result goes when it holds rows of the server.
    void DropServer(unsigned short serverId) override;
    HWND GetSearchFormWindow() override;
    void RefreshSearchForm() override;
    void OnSearchPaneShown() override;

    CVExploreSearchLru& GetLru() { return m_lru; }

    // The form in the application's explore frame; null when a link is missing or the pane
    // has not made it yet.
    static CVExploreViewSearch* GetForm();
    // The form, made first when the pane has not made it yet.
    static CVExploreViewSearch* MakeForm();

private:
    void DropServerResults(unsigned short serverId);

    CVExploreSearchLru m_lru;
};

// Installs the application's one explore search; answers the one it replaced.
kez::shell::IExploreSearch* InstallExploreSearch();
// The recent search strings of the application's explore search.
CVExploreSearchLru& GetExploreSearchLru();
// The search frame in the explore frame's search pane; null when any link is missing.
CVExploreFrameSearch* GetExploreFrameSearch(CVExploreFrame* exploreFrame);

} // namespace kez::explore
