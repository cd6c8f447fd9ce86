#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <string>

// Fixed texts and identifiers of the add-on model. A default text equal to one of the tokens is
// interpreted when a value is made (the user logged in, the time of assignment); the file
// sub-entries of an XML entry carry the name and extension of the file its content came from.
// These values are stored in template XML on servers: they never change.
class CVQZAddonTokens
{
public:
    static const std::string& GetTokenCurrentUser();
    static const std::string& GetTokenDateTime();
    // Marks a proposals source of all users of the server; only its presence matters.
    static const std::string& GetTokenAllUsers();

    static const CUUID& GetFileTitleID();
    static const CUUID& GetFileExtensionID();
    // "File Title:" and "File Extension:", the names of the two sub-entries of an XML entry.
    static const std::string& GetFileTitleName();
    static const std::string& GetFileExtensionName();
};
