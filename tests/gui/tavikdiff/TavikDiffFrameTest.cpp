#include "TavikDiffFixture.h"

namespace kez::tavikdiff::test {
namespace {

class TavikDiffFrameTest : public TavikDiffTest
{
};

TEST_F(TavikDiffFrameTest, OpensWithThreePanes)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(Overview(), nullptr);
    EXPECT_NE(Tables(true), nullptr);
    EXPECT_NE(Tables(false), nullptr);
    EXPECT_NE(Tabs(), nullptr);
    EXPECT_EQ(Reports(), "");
}

class TavikDiffFramePlainUserTest : public TavikDiffTest
{
protected:
    TavikDiffFramePlainUserTest() { administrator = false; }
};

TEST_F(TavikDiffFramePlainUserTest, Opens)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_STREQ(left.connection->GetUser().GetName(), "paul");
}

} // namespace
} // namespace kez::tavikdiff::test
