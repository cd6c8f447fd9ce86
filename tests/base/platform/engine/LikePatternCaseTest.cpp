/*
 * Checks that a LikePattern compiled as insensitive matches letters of either case, while the
 * default mode compares them exactly. One table runs each pattern through both modes on the same
 * text. A second test pins FoldCase, which maps a single character, across several scripts.
 */
#include "base/platform/engine/rql/LikePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::engine::rql::LikePattern;

namespace {

struct SCase
{
    const char* pattern;
    const char* text;
    bool insensitive;
    bool sensitive;
};

TEST(LikePatternCaseTest, MatchesInEitherModeAsFolded)
{
    // In the [!a-z]x row the modes swap: folded, Q counts as q and falls into the excluded range;
    // exact, it lies outside a-z and matches. The literal for é is split before c, which would
    // otherwise be read as another hex digit of \xA9.
    const std::vector<SCase> cases = {
        {"*", "", true, true},
        {"*.png", "Picture.PNG", true, false},
        {"*.PNG", "wood.png", true, false},
        {"*.png", "picture.png.bak", false, false},
        {"a?c", "ABC", true, false},
        {"a?c", "ac", false, false},
        {"a?c",
         "a\xC3\xA9"
         "c",
         true, true}, // one character of two bytes
        {"a*b*c", "AxxByyC", true, false},
        {"100%", "100%", true, true},
        {"my_file", "myXfile", false, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true, false},               // Latin-1: "Été" ~ "éTÉ"
        {"\xCE\xA3*", "\xCF\x83\xCE\xBF\xCF\x86", true, false},                // Greek capital sigma
        {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\x98\xD0\xA0", true, false}, // Cyrillic
        {"[A-Z]x", "qX", true, false},
        {"[a-z]x", "QX", true, false},
        {"[!a-z]x", "Qx", false, true},
        {"\\[a]", "[A]", true, false},
        {"x\xFF", "X\xFF", true, false}, // an ill-formed byte matches only itself
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        const auto folded = LikePattern::Compile(c.pattern, LikePattern::ECase::insensitive);
        const auto exact = LikePattern::Compile(c.pattern);
        // Both results are dereferenced below, so a pattern that does not compile must end the
        // test here.
        ASSERT_TRUE(folded && exact);
        EXPECT_EQ(folded->Matches(c.text), c.insensitive);
        EXPECT_EQ(exact->Matches(c.text), c.sensitive);
    }
}

TEST(LikePatternCaseTest, FoldLeavesLettersWithoutACapitalAlone)
{
    struct SFold
    {
        char32_t in;
        char32_t out;
    };
    // The distance to the small letter varies: 1 for U+0139, 0x20 for U+0391, 0x50 for U+0401.
    const std::vector<SFold> folds = {
        {U'A', U'a'},           {U'z', U'z'},           {U'\u00D7', U'\u00D7'},
        {U'\u00C9', U'\u00E9'}, {U'\u0130', U'\u0130'}, {U'\u0139', U'\u013A'},
        {U'\u0391', U'\u03B1'}, {U'\u0401', U'\u0451'}, {U'\u4E00', U'\u4E00'},
    };
    for (const SFold& f : folds)
        EXPECT_EQ(LikePattern::FoldCase(f.in), f.out) << static_cast<unsigned>(f.in);
}

} // namespace
