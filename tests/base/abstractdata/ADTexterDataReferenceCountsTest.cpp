/*
 * Checks that two count texters, one naming objects and one naming folders, use the singular noun
 * for exactly 1 and the plural for 0, 2 and the largest 32-bit count. Each case calls the policy
 * directly and then through ADTexter with a typed holder, and both routes must give the same text.
 */
#include "base/abstractdata/ADTexterDataReferenceCounts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ADTexterDataReferenceCounts, CountAndNounInTheNumberTheCountNeeds)
{
    struct Case
    {
        unsigned int count;
        const wchar_t* referencedBy;
        const wchar_t* linksInto;
    };
    const std::vector<Case> cases = {
        {0, L"0 objects", L"0 folders"},
        {1, L"1 object", L"1 folder"},
        {2, L"2 objects", L"2 folders"},
        {4294967295u, L"4294967295 objects", L"4294967295 folders"},
    };
    const ADTexter<unsigned int, ADTexterDataReferencedBy> referencedBy;
    const ADTexter<unsigned int, ADTexterDataLinksInto> linksInto;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Starts non-empty, so a policy that appended to the old content would fail.
        std::wstring text = L"old";
        EXPECT_EQ(ADTexterDataReferencedBy().GetText(text, c.count), c.referencedBy);
        EXPECT_EQ(ADTexterDataLinksInto().GetText(text, c.count), c.linksInto);
        const AD<unsigned int> value(c.count);
        std::wstring viaTexter;
        referencedBy.GetText(viaTexter, &value);
        EXPECT_EQ(viaTexter, c.referencedBy);
        linksInto.GetText(viaTexter, &value);
        EXPECT_EQ(viaTexter, c.linksInto);
    }
}

} // namespace
