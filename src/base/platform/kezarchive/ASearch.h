#pragma once

// Text matching of the archive library's searches.

#include <string_view>

class CASearch
{
public:
    // Whether text matches pattern as a whole. "*" in the pattern matches any run of
    // characters, the empty run too; every other byte matches itself, case-sensitively.
    // Both are 8-bit (UTF-8) texts; a null pointer counts as the empty text.
    static bool findPattern(const char* text, const char* pattern);
    static bool findPattern(std::string_view text, std::string_view pattern);
};
