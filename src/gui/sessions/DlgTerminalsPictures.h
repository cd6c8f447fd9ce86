#pragma once

#include "gui/platform/ui/WindowDefs.h"

#include <QPixmap>

// The pictures of the terminals window, drawn from simple shapes: a circle stands for the
// naming service and a tower for the server, green when running and grey when not; the
// start items of the context menu show the service's shape beside a green start arrow.
class CDlgTerminalsPictures
{
public:
    // The row states, in the order of the window's image list: 385, 387, 388, 386.
    static constexpr UINT IDI_NONE_UP = 385;
    static constexpr UINT IDI_BOTH_UP = 386;
    static constexpr UINT IDI_NAMING_SERVICE_UP = 387;
    static constexpr UINT IDI_SERVER_UP = 388;
    // The menu items "Start &namingservice" and "&Start server".
    static constexpr UINT IDB_START_NAMING_SERVICE = 391;
    static constexpr UINT IDB_START_SERVER = 392;
    static constexpr int kSize = 16;

    // The kSize x kSize picture of the id on a transparent ground; null for any other id.
    static QPixmap Draw(UINT id);
    // The state picture of an image index (0 none up, 1 naming service, 2 server, 3 both).
    static UINT StateImageId(int image);
};
