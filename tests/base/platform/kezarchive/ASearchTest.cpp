/*
 * Checks the wildcard match of CASearch::findPattern against a table of texts and patterns, then
 * its treatment of null pointers. A star stands for any run of bytes, an empty one included, and
 * the pattern has to cover the text from end to end.
 */
#include "base/platform/kezarchive/ASearch.h"

#include <gtest/gtest.h>

namespace {

struct PatternCase
{
    const char* text;
    const char* pattern;
    bool match;
};

TEST(ASearchTest, FindPatternMatchesWholeTextWithStarsAsAnyRun)
{
    // In "abcb" with "a*b" the star must take "bc", as stopping at the first b leaves "cb" over.
    // The long run of a's has a great many ways to split among the stars, which is slow for a
    // matcher that tries them all.
    const PatternCase cases[] = {
        {"", "", true},
        {"", "*", true},
        {"", "**", true},
        {"", "a", false},
        {"a", "", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"abc", "ABC", false},
        {"abc", "*", true},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "*b*", true},
        {"abc", "*d*", false},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcb", "a*b", true},
        {"abcbd", "a*b", false},
        {"app=kez;ver=3.1", "*ver=3*", true},
        {"app=kez;ver=3.1", "*ver=4*", false},
        {"archive=old.kza;source=x", "*archive=*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*ac", false},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*x*ppi", false},
        {"a*b", "a*b", true},
        {"\xc3\xa4nderung", "*nderung", true},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(CASearch::findPattern(c.text, c.pattern), c.match)
            << "text '" << c.text << "' pattern '" << c.pattern << "'";
}

TEST(ASearchTest, NullTextsCountAsEmpty)
{
    EXPECT_TRUE(CASearch::findPattern(nullptr, "*"));
    EXPECT_TRUE(CASearch::findPattern(static_cast<const char*>(nullptr), nullptr));
    EXPECT_FALSE(CASearch::findPattern(nullptr, "x"));
    EXPECT_FALSE(CASearch::findPattern("x", nullptr));
}

} // namespace
