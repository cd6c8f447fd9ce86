#pragma once

#include <string>

// The login presets of the command line (-W, -P, -H, -S, -U, -D), as the application hands
// them to the login dialog. Every value but the wait is used once: the dialog empties a
// text, sets the port back to -1 or clears the flag as soon as it has taken it.
struct SLoginCommandLine
{
    int nWaitSeconds = 0;          // W: seconds the first show waits before it searches
    int nPort = -1;                // P: -1 for none
    std::wstring strNamingService; // H
    std::wstring strServer;        // S
    std::wstring strUser;          // U
    bool bOpenShutdown = false;    // D: the main frame runs its Shutdown command after the login
};
