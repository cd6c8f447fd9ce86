#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <string>

// The assigned add-ons view. Here: how it tells the user about a failed add-on call.
class CVAssignedAddOnsView
{
public:
    // The message of a failed add-on call: the prefix (naming the call), "AddOn-Error: " with the
    // code's text and, for a database error, "DB-Error: " with the error's short text, each
    // present only when not empty, separated by an empty line. Empty for success.
    static std::wstring GetAddOnErrorText(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                          const CVDBConstants::DBERROR& error);
    // Shows that message, unless it is empty, in a box that does not block the caller, with the
    // exclamation icon and the application's name as caption. Any thread.
    static void ShowAddOnError(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                               const CVDBConstants::DBERROR& error);
};
