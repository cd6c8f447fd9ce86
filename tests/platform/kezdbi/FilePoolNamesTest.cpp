/*
 * Table tests for the two static checks of CFilePoolNames: which names are valid, and which names
 * a wildcard pattern matches.
 */
#include "platform/kezdbi/FilePoolNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FilePoolNamesTest, ValidNames)
{
    struct SCase
    {
        const char* name;
        bool valid;
    };
    const std::vector<SCase> cases = {
        {nullptr, false}, {"", false},   {"scene 1", true}, {"Ümlaut", true},     {"a/b", false},  {"a\\b", false},
        {"a:b", false},   {"a*", false}, {"a?", false},     {"tab\there", false}, {"\xC3", false}, // cut-short UTF-8
    };
    for (const SCase& c : cases) {
        // The first case has a null name, so the trace needs a text in its place.
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(CFilePoolNames::IsValidName(c.name), c.valid);
    }
}

TEST(FilePoolNamesTest, Patterns)
{
    struct SCase
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Case is ignored, "?" takes exactly one UTF-8 character rather than one byte, and "%" and "_"
    // stand for themselves, unlike in SQL LIKE. The split literal keeps "c" from being read as
    // part of the hex escape.
    const std::vector<SCase> cases = {
        {"*", "", true},
        {"*", "anything", true},
        {"*.png", "Picture.PNG", true},
        {"*.png", "picture.png.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c",
         "a\xC3\xA9"
         "c",
         true}, // one character of two bytes
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"100%", "100%", true},
        {"100%", "1000", false},
        {"my_file", "myXfile", false},
        {"", "x", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(CFilePoolNames::MatchPattern(c.pattern, c.name), c.matches);
    }
}
