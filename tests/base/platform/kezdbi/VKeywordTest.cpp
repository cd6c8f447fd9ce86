/*
 * Checks the basic properties of CVKeyword and how it is ordered in a std::set.
 */
#include "base/platform/kezdbi/VKeyword.h"

#include <gtest/gtest.h>

#include <set>

namespace {
TEST(VKeywordTest, IdNameAndValidity)
{
    const CVKeyword keyword(12, "sky");
    EXPECT_EQ(keyword.GetId(), 12);
    EXPECT_EQ(keyword.GetName(), "sky");
    EXPECT_TRUE(keyword.IsValid());
    EXPECT_FALSE(CVKeyword().IsValid());
    EXPECT_TRUE(CVKeyword(12).GetName().empty());
    // A negative id still counts as valid, and a null name is accepted.
    EXPECT_TRUE(CVKeyword(-3, static_cast<const char*>(nullptr)).IsValid());
}

TEST(VKeywordTest, SetsFindAKeywordByIdAlone)
{
    // The set orders by id, so a nameless key finds "sea", whereas == also compares names.
    std::set<CVKeyword> keywords = {CVKeyword(5, "sea"), CVKeyword(-2, "old"), CVKeyword(30, "sky")};
    const auto found = keywords.find(CVKeyword(5));
    ASSERT_NE(found, keywords.end());
    EXPECT_EQ(found->GetName(), "sea");
    EXPECT_EQ(keywords.begin()->GetId(), -2);
    EXPECT_EQ(keywords.find(CVKeyword(6)), keywords.end());
    EXPECT_FALSE(CVKeyword(5, "a") == CVKeyword(5, "b"));
}
} // namespace
