#include "base/platform/singles/SystemNames.h"
#include "base/platform/singles/PathText.h"

#include <gtest/gtest.h>

#include <climits>
#include <pwd.h>
#include <unistd.h>

TEST(SystemNamesTest, LogonNameIsThePasswordEntryOfTheEffectiveUser)
{
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(KezSingles::GetLogonUserName(), KezSingles::PathToWide(entry->pw_name));
}

TEST(SystemNamesTest, ComputerNameIsTheHostNameCutTo15Characters)
{
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::wstring expected = KezSingles::PathToWide(host).substr(0, 15);
    const std::wstring name = KezSingles::GetLocalComputerName();
    EXPECT_EQ(name, expected);
    EXPECT_LE(name.size(), 15u);
    EXPECT_FALSE(name.empty());
}
