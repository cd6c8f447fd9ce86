#include "gui/users/ResourceTextFormat.h"

#include <gtest/gtest.h>

namespace {

using kez::users::FormatResourceText;

TEST(ResourceTextFormatTest, ReplacesDirectivesInOrderAndLeavesTheRest)
{
    EXPECT_EQ(FormatResourceText(L"the group '%s' on server '%s'?", L"Artists", L"Studio"),
              L"the group 'Artists' on server 'Studio'?");
    EXPECT_EQ(FormatResourceText(L"%d groups on server '%s'", 12, L"Studio"), L"12 groups on server 'Studio'");
    EXPECT_EQ(FormatResourceText(L" and %d more.", 2), L" and 2 more.");
    // Texts with more directives than arguments, or of another kind, keep them as written.
    EXPECT_EQ(FormatResourceText(L"%s %s %x 100%%", L"a"), L"a %s %x 100%");
    EXPECT_EQ(FormatResourceText(L"%d", L"a"), L"%d");
    EXPECT_EQ(FormatResourceText(L"end %", 1), L"end %");
}

} // namespace
