#pragma once

#include <string>

// Rules on the names of file-pool objects that the client checks before it asks the server.
class CFilePoolNames
{
public:
    // Not null and a name the engine takes for an object (kez::engine::NameRules): not empty,
    // not "." or "..", and every character one that object names may hold (a '/' would make the
    // object's path name another object).
    static bool IsValidName(const char* name);
};
