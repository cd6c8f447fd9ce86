#pragma once

#include "gui/preferences/ServerTextColors.h"

namespace kez::explore {

// A server's new text colour in the main frame's explorer: the server's items in the tree,
// and the list when it shows that server.
class CServerTextColorsOfExplorer : public kez::preferences::IServerTextColors
{
public:
    void SetServerTextColor(unsigned short serverId, const std::wstring& server, unsigned long color) override;
};

// Installs the explorer's server colours for the Preferences; answers the one it replaced.
kez::preferences::IServerTextColors* InstallServerTextColors();

} // namespace kez::explore
