/*
 * Checks that a library is loaded by name and its entries are found, with the math library as one
 * that exists and an invented name as one that does not.
 */
#include "base/platform/win/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using kez::win::CSharedLibrary;

TEST(SharedLibraryTest, OpensOnFirstUseAndFindsItsEntries)
{
    CSharedLibrary library("libm.so.6");
    std::string message;
    ASSERT_TRUE(library.Load(message)) << message;
    EXPECT_TRUE(message.empty());
    // The entry comes back without a type; the cast must match the C signature of hypot, or the
    // call is undefined.
    auto* hypot = reinterpret_cast<double (*)(double, double)>(library.Entry("hypot"));
    ASSERT_NE(hypot, nullptr);
    EXPECT_DOUBLE_EQ(hypot(3, 4), 5);
    // A second load is the first one's answer.
    EXPECT_TRUE(library.Load(message));
}

TEST(SharedLibraryTest, AMissingLibraryIsNamedInItsMessageOnEveryLoad)
{
    CSharedLibrary library("libkez-no-such-library.so.1");
    // The message is new in each round, so the second failure has to fill it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string message;
        EXPECT_FALSE(library.Load(message));
        EXPECT_NE(message.find("libkez-no-such-library.so.1"), std::string::npos) << message;
    }
}

TEST(SharedLibraryDeathTest, AnEntryOfAMissingLibraryEndsTheProgramWithTheMessage)
{
    CSharedLibrary library("libkez-no-such-library.so.1");
    // The death check runs the call in a child process, so the test program itself goes on. Load
    // is not called before Entry here.
    EXPECT_DEATH(library.Entry("anything"), "libkez-no-such-library.so.1 cannot be loaded");
    CSharedLibrary math("libm.so.6");
    EXPECT_DEATH(math.Entry("kez_no_such_entry"), "has no entry kez_no_such_entry");
}

} // namespace
