/*
 * Hands out the fixed texts and identifiers as references to function-local statics. Each is built
 * on the first call, which C++ makes thread-safe, so other static objects may call these methods
 * while they are being initialised.
 */
#include "base/platform/dbcommon/VQZAddonTokens.h"

const std::string& CVQZAddonTokens::GetTokenCurrentUser()
{
    static const std::string token = "$(kez:current-user)";
    return token;
}

const std::string& CVQZAddonTokens::GetTokenDateTime()
{
    static const std::string token = "$(kez:current-date-time)";
    return token;
}

const std::string& CVQZAddonTokens::GetTokenAllUsers()
{
    static const std::string token = "$(kez:all-users)";
    return token;
}

const CUUID& CVQZAddonTokens::GetFileTitleID()
{
    // Written in the 8-4-4-16 grouping, here without the braces used in the XML.
    static const CUUID id("3C8B1F52-6E0D-4A37-9B15D2E47A60C913");
    return id;
}

const CUUID& CVQZAddonTokens::GetFileExtensionID()
{
    static const CUUID id("A41E7D09-28C6-4F5B-8E73B0C95D1A2F48");
    return id;
}

const std::string& CVQZAddonTokens::GetFileTitleName()
{
    static const std::string name = "File Title:";
    return name;
}

const std::string& CVQZAddonTokens::GetFileExtensionName()
{
    static const std::string name = "File Extension:";
    return name;
}
