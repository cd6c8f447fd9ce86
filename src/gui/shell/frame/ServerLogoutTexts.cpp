/*
 * Puts together the sentences that tell why a logout or shutdown is refused. A message about one
 * server starts with BuildCannotLogoutOpening and goes on with GetLogoutBlockText, whose texts
 * begin with a comma and a line break for that purpose. A message about several servers comes from
 * BuildRefusedLogoutsText, which takes its reasons from GetLogoutBlockListText. No state is kept
 * between calls.
 */
#include "gui/shell/frame/ServerLogoutTexts.h"

namespace kez::shell {

std::wstring BuildCannotLogoutOpening(const std::wstring& serverName, bool shutdown)
{
    // A shutdown reads "You cannot shutdown the server 'A'" and a logout "You cannot logout from
    // server 'A'", so the article is added only for a named shutdown.
    std::wstring text = L"You cannot ";
    text += shutdown ? L"shutdown" : L"logout from";
    if (serverName.empty())
        return text + L" this server";
    if (shutdown)
        text += L" the";
    return text + L" server '" + serverName + L"'";
}

const wchar_t* GetLogoutBlockText(int code)
{
    switch (code) {
    case eLogoutImportRunning:
        return L",\nbecause there is an import to it still running!";
    case eLogoutAddOnsAssigned:
        return L",\nbecause there are currently add ons assigned to objects!";
    case eLogoutArchiveImport:
        return L",\nbecause there is an import from archive currently running!";
    case eLogoutArchiveExport:
        return L",\nbecause there is an export to archive currently running!";
    case eLogoutSessionsBorrowed:
        return L",\nbecause there are currently still execute or worker sessions running!";
    case eLogoutDirectDeployCopy:
        return L",\nbecause there is an action for DDC currently running!";
    case eLogoutLocking:
        return L",\nbecause there is an action for locking currently running!";
    case eLogoutUnlocking:
        return L",\nbecause there is an action for unlocking currently running!";
    // Code 1 has no case above and gives the empty text too, which leaves the opening standing
    // alone.
    default:
        return L"";
    }
}

const wchar_t* GetLogoutBlockListText(int code)
{
    switch (code) {
    case eLogoutNoMainFrame:
        return L"there a severe error occured.";
    case eLogoutImportRunning:
        return L"there currently an import of Kez 2.x data is running.";
    case eLogoutAddOnsAssigned:
        return L"there currently add ons get assigned to objects.";
    case eLogoutArchiveImport:
        return L"there currently an import from archive is running.";
    case eLogoutArchiveExport:
        return L"there currently an export to archive is running.";
    case eLogoutSessionsBorrowed:
        return L"there currently worker or execute sessions are running.";
    case eLogoutDirectDeployCopy:
        return L"there currently a direct deploy copy is running.";
    case eLogoutLocking:
        return L"there currently objects get locked.";
    case eLogoutUnlocking:
        return L"there currently objects get unlocked.";
    // Must not be empty, because the list has already written "because " in front of it.
    default:
        return L"there currently an unspecified action is running.";
    }
}

std::wstring BuildRefusedLogoutsText(const std::map<std::wstring, int>& refused, bool othersPossible)
{
    std::wstring text;
    bool first = true;
    // With A refused by code 2 and B by code 8, A's entry starts with "You" and B's with "And you
    // also", each followed by its reason on an indented line.
    for (const auto& [name, code] : refused) {
        text += first ? L"\nYou" : L"\nAnd you also";
        first = false;
        text += L" cannot logout from server '" + name + L"'\n    because " + GetLogoutBlockListText(code);
    }
    text += othersPossible ? L"\n\nAre you sure you want to logout from the remaining servers?"
                           : L"\n\nThere are no servers left where you could logout.";
    return text;
}

} // namespace kez::shell
