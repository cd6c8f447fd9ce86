#pragma once

// What the explore frame and its result panes do for a search, on the explorer's side:
// the forwarding of one server's rows and counts to that server's own view, the making and
// the reset of the per-server panes, and the operations of the panes that reach their
// views. Every function accepts a missing frame or pane and then does nothing.

#include <cstdint>
#include <string>

class CFMFCStatusBar;
class CVExploreDockablePaneSearchResultMain;
class CVExploreDockablePaneSearchResultServer;
class CVExploreFrame;
class CVExploreViewSearchResultMain;
class CVExploreViewSearchResultServer;
class CVMessageDBSearchExRowFiles;
class CWnd;

namespace kez::explore {

// The search form's side of a run: each server's count of found objects and its end.
class ISearchRunReceiver
{
public:
    virtual ~ISearchRunReceiver() = default;
    virtual void OnServerSearchDone(std::uint16_t serverId, std::uint32_t found) = 0;
    virtual void OnServerSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t error) = 0;
};
// The receiver of the frame's search runs: the one set for the frame, else the frame's
// search form; null without either.
ISearchRunReceiver* GetSearchRunReceiver(CVExploreFrame* frame);
void SetSearchRunReceiver(CVExploreFrame* frame, ISearchRunReceiver* receiver);

// The views inside the result panes; null when a link is missing.
CVExploreViewSearchResultMain* GetSearchResultMainView(CVExploreFrame* frame);
CVExploreViewSearchResultMain* GetSearchResultMainView(CVExploreDockablePaneSearchResultMain* pane);
CVExploreViewSearchResultServer* GetSearchResultServerView(CVExploreDockablePaneSearchResultServer* pane);
CVExploreViewSearchResultServer* GetSearchResultServerView(CVExploreFrame* frame, std::uint16_t serverId);
// The status bar of a result pane's inner frame; null for another window.
CFMFCStatusBar* GetStatusBarOfResultPane(CWnd* pane);

// The forwarding to the view of the server's own pane; server id 0 and 255 are failed
// checks, a missing link does nothing. The rows stay the combined view's.
void AddpRowFilesToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId,
                                      CVMessageDBSearchExRowFiles& message);
void SetSearchProgressToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t processed);
void SetSearchProgressDoneToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t found);
void SetSearchFinishedToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t kind,
                                           std::int32_t error);

// Makes (or finds) the server's pane for a search of several servers, binds its view and,
// with iconView, switches it to icons; null on failure.
CVExploreDockablePaneSearchResultServer* GetSearchResultServerPane(CVExploreFrame* frame, std::uint16_t serverId,
                                                                   const std::wstring* serverName, bool iconView);
// Hides, destroys and deletes every per-server pane and lays the frame out again.
void ResetSearchResultServerPanes(CVExploreFrame* frame);

// ---- The combined pane ----

// Empty status texts, no progress bar; then the combined view empties itself.
void ResetSearchStatus(CVExploreDockablePaneSearchResultMain* pane);
// The running icon, "Starting search", then the combined view prepares the new search.
void OnSearchStarting(CVExploreDockablePaneSearchResultMain* pane, bool singleServer, const std::wstring& freeText);
bool IsResultListIconView(CVExploreDockablePaneSearchResultMain* pane);
// The caption of the server (the default one without a name), then the view's binding.
void SetSearchServer(CVExploreDockablePaneSearchResultMain* pane, std::uint16_t serverId,
                     const std::wstring* serverName);

// ---- A per-server pane ----

// With a name, the caption and the view's binding; without one nothing.
void SetSearchServer(CVExploreDockablePaneSearchResultServer* pane, std::uint16_t serverId,
                     const std::wstring* serverName);
// Switches the pane's view to icons unless it shows them already.
void ShowIconView(CVExploreDockablePaneSearchResultServer* pane);

} // namespace kez::explore
