/*
 * Pins down how a password turns into its scrambled text and back: two hex digits per byte, with
 * empty text standing for no password. Reading such text either replaces the held password or,
 * when refused, leaves it as it was. The last test covers equality, copying, moving and clearing.
 */
#include "base/platform/kezdbi/VPWD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
TEST(VPWDTest, ScrambledFormRoundTrips)
{
    const std::vector<std::string> passwords = {"a", "secret", "p\xC3\xA4ss w0rd!", std::string(67, 'x'), "@@0a"};
    for (const auto& password : passwords) {
        SCOPED_TRACE(password);
        const CVPWD pwd(password);
        EXPECT_EQ(pwd.Unscrambled(), password);
        EXPECT_EQ(pwd.Scrambled().size(), 2 * password.size());
        CVPWD back;
        ASSERT_TRUE(back.SetScrambled(pwd.Scrambled()));
        EXPECT_EQ(back.Unscrambled(), password);
        EXPECT_EQ(back, pwd);
    }
    // The byte 'a' is 0x61 and 'b' is 0x62. Reading takes upper-case digits too, as C3A4 shows
    // below.
    EXPECT_EQ(CVPWD("ab").Scrambled(), "6162");
    CVPWD upper;
    ASSERT_TRUE(upper.SetScrambled("C3A4"));
    EXPECT_EQ(upper.Unscrambled(), "\xC3\xA4");
}

TEST(VPWDTest, NoPasswordHasAnEmptyScrambledForm)
{
    EXPECT_EQ(CVPWD().Scrambled(), "");
    EXPECT_EQ(CVPWD("").Scrambled(), "");
    EXPECT_EQ(CVPWD(static_cast<const char*>(nullptr)).Scrambled(), "");
    EXPECT_TRUE(CVPWD().IsEmpty());

    // Starts from a held password, so that success with empty text is seen to clear it.
    CVPWD pwd("secret");
    ASSERT_TRUE(pwd.SetScrambled(""));
    EXPECT_TRUE(pwd.IsEmpty());
}

TEST(VPWDTest, TextThatIsNoScrambledFormChangesNothing)
{
    // Odd lengths, non-hex characters, a blank and a zero byte (00, alone or between others) are
    // refused. The 4096 digits are well-formed hex for 2048 bytes, so that case is about length.
    const std::vector<std::string> rejected = {"6", "616", "6g", "zz", "61 62", "610062", "00", std::string(4096, 'a')};
    for (const auto& text : rejected) {
        SCOPED_TRACE(text);
        CVPWD pwd("keep");
        EXPECT_FALSE(pwd.SetScrambled(text));
        EXPECT_EQ(pwd.Unscrambled(), "keep");
    }
}

TEST(VPWDTest, ClearCopyAndMove)
{
    CVPWD pwd("secret");
    CVPWD copy = pwd;
    EXPECT_EQ(copy, pwd);
    EXPECT_FALSE(copy == CVPWD("secreT"));
    EXPECT_FALSE(copy == CVPWD("secret2"));

    CVPWD moved = std::move(copy);
    EXPECT_EQ(moved.Unscrambled(), "secret");
    EXPECT_TRUE(copy.IsEmpty()); // NOLINT(bugprone-use-after-move): a move wipes the source
    CVPWD target("other");
    target = std::move(moved);
    EXPECT_EQ(target.Unscrambled(), "secret");
    EXPECT_TRUE(moved.IsEmpty()); // NOLINT(bugprone-use-after-move)

    pwd.Clear();
    EXPECT_TRUE(pwd.IsEmpty());
    EXPECT_EQ(pwd.Scrambled(), "");
    EXPECT_EQ(pwd, CVPWD());
}
} // namespace
