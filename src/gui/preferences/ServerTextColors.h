#pragma once

// Where a server's new text colour is shown at once: the explore windows' server tree and
// their list when it shows that server. The explore windows install it; without one the
// colour shows at their next start.

#include <string>

class CWnd;

namespace kez::preferences {

class IServerTextColors
{
public:
    virtual ~IServerTextColors() = default;

    // serverId is the connected server's id, server its text ("name@NAMINGSERVICE").
    virtual void SetServerTextColor(unsigned short serverId, const std::wstring& server, unsigned long color) = 0;
};

IServerTextColors* GetServerTextColors();
// Not owned; null removes it. Returns the one it replaced.
IServerTextColors* SetServerTextColors(IServerTextColors* colors);

// The colour chooser of a server's text colour: true with color the chosen one. The
// platform's colour dialog unless replaced.
using ColorChooser = bool (*)(CWnd* parent, unsigned long& color);
ColorChooser SetColorChooser(ColorChooser chooser);
bool ChooseColor(CWnd* parent, unsigned long& color);

} // namespace kez::preferences
