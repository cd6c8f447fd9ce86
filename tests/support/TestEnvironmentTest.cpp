#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using kez::test::TestEnvironment;

// A death test's child runs the test program again; its root must lie inside this one's, which
// the parent removes at its end, since the child dies without removing anything.
TEST(TestEnvironmentTest, AChildProgramMakesItsRootInsideItsParents)
{
    ASSERT_FALSE(TestEnvironment::Root().empty());
    // The child runs this test from its start: it keeps the parent's value, which it inherits.
    ::setenv("KEZ_TEST_EXPECTED_PARENT", TestEnvironment::Root().c_str(), 0);
    EXPECT_EXIT(
        {
            const char* expected = std::getenv("KEZ_TEST_EXPECTED_PARENT");
            const bool inside =
                expected && TestEnvironment::Root().parent_path() == std::filesystem::path(expected) / "children";
            const bool homed = std::getenv("HOME") == (TestEnvironment::Root() / "home").string();
            std::_Exit(inside && homed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("KEZ_TEST_EXPECTED_PARENT");
}

} // namespace
