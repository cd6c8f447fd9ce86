#pragma once

// The reasons that keep a server from being logged out from or shut down now, and the
// texts that tell them.

#include <map>
#include <string>

namespace kez::shell {

// Codes of CMainFrame::CanLogoutOrShutdown; 0 means possible.
enum ELogoutBlock : int
{
    eLogoutPossible = 0,
    eLogoutNoMainFrame = 1,
    eLogoutImportRunning = 2,
    eLogoutAddOnsAssigned = 3,
    eLogoutArchiveImport = 4,
    eLogoutArchiveExport = 5,
    eLogoutSessionsBorrowed = 6,
    eLogoutDirectDeployCopy = 7,
    eLogoutLocking = 8,
    eLogoutUnlocking = 9,
};

// "You cannot logout from the server 'name'" and its variants; without a name "this server".
std::wstring BuildCannotLogoutOpening(const std::wstring& serverName, bool shutdown);
// What the single-server message appends to the opening text; empty for 0 and unknown codes.
const wchar_t* GetLogoutBlockText(int code);
// The reason as the list of several servers tells it.
const wchar_t* GetLogoutBlockListText(int code);

// The question or message of a logout from several servers when some are refused (name to
// code, in name order); with possible servers left it ends in the question whether to go
// on with them.
std::wstring BuildRefusedLogoutsText(const std::map<std::wstring, int>& refused, bool othersPossible);

} // namespace kez::shell
