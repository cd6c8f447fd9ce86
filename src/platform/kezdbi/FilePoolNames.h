#pragma once

#include <string>

// Rules on the names of file-pool objects that the client checks before it asks the server.
class CFilePoolNames
{
public:
    // Not null, not empty, and every character one that object names may hold (a '/' would
    // make the object's path name another object).
    static bool IsValidName(const char* name);
    // Whether the UTF-8 name matches the pattern: '*' any run of characters, '?' one character,
    // letters compared without regard to ASCII case.
    static bool MatchPattern(const std::string& pattern, const std::string& name);
};
