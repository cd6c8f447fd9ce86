#pragma once

#include "gui/explore/search/ExploreSearchLru.h"
#include "gui/shell/seams/ShellSeams.h"

class CVExploreFrame;
class CVExploreFrameSearch;

namespace kez::explore {

// The explorer's search as the main frame and the toolbars reach it: the recent search
// strings, and the search pane's frame. The search form is not there yet, so there is no
// form, no running search, and setting one up fails.
class CExploreSearch : public kez::shell::IExploreSearch
{
public:
    void LoadSearchHistory() override { m_lru.Load(); }
    void SaveSearchHistory() override { m_lru.Save(); }
    bool HasSearchForm() override { return false; }
    bool IsSearchRunning() override { return false; }
    bool SetUpSearch(unsigned short serverId, const CUUID& folder, const std::wstring& freeText, bool startNow,
                     HWND window) override;
    // searchToolbar: the search pane's toolbar takes the text; otherwise the quick-search
    // toolbar does.
    void SetSearchText(const std::wstring& text, bool searchToolbar) override;

    CVExploreSearchLru& GetLru() { return m_lru; }

private:
    CVExploreSearchLru m_lru;
};

// Installs the application's one explore search; answers the one it replaced.
kez::shell::IExploreSearch* InstallExploreSearch();
// The recent search strings of the application's explore search.
CVExploreSearchLru& GetExploreSearchLru();
// The search frame in the explore frame's search pane; null when any link is missing.
CVExploreFrameSearch* GetExploreFrameSearch(CVExploreFrame* exploreFrame);

} // namespace kez::explore
