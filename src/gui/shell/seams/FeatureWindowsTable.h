#pragma once

// The feature windows as a table of openers by menu command: each window's subsystem adds
// the commands it opens at start-up; a command without an opener stays unavailable.

#include "gui/shell/seams/FeatureWindows.h"

#include <functional>
#include <map>
#include <utility>

namespace kez::shell {

class CFeatureWindowsTable : public IFeatureWindows
{
public:
    using Opener = std::function<bool(const SFeatureWindowRequest&)>;
    // The chat frame's views: its left pane when asked for the servers and users, else its
    // right pane; null while there is no chat frame.
    using ChatViews = std::function<CWnd*(bool serversAndUsers)>;

    // Sets the command's opener (a later one replaces an earlier one); an empty opener removes it.
    void Set(UINT command, Opener opener);
    // An empty one finds no chat frame.
    void SetChatViews(ChatViews views) { m_chatViews = std::move(views); }
    void Clear()
    {
        m_openers.clear();
        m_chatViews = nullptr;
    }

    bool IsAvailable(UINT command) override;
    bool Display(const SFeatureWindowRequest& request) override;
    CWnd* GetChatServersAndUsersView() override { return m_chatViews ? m_chatViews(true) : nullptr; }
    CWnd* GetChatView() override { return m_chatViews ? m_chatViews(false) : nullptr; }

private:
    std::map<UINT, Opener> m_openers;
    ChatViews m_chatViews;
};

} // namespace kez::shell
