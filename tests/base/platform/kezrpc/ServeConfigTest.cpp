#include "base/platform/kezrpc/ServeConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kez::rpc::SServiceLimits;

namespace {

bool operator==(const SServiceLimits& a, const SServiceLimits& b)
{
    return a.loginFailures == b.loginFailures && a.loginWindow == b.loginWindow && a.loginLockout == b.loginLockout &&
           a.message == b.message && a.rql == b.rql && a.sessions == b.sessions && a.streams == b.streams;
}

TEST(ServeConfigTest, DefaultsAreTheDocumentedOnes)
{
    const SServiceLimits limits;
    EXPECT_EQ(limits.loginFailures, 5u);
    EXPECT_EQ(limits.loginWindow, std::chrono::seconds(60));
    EXPECT_EQ(limits.loginLockout, std::chrono::seconds(30));
    EXPECT_EQ(limits.message, 1048576u);
    EXPECT_EQ(limits.rql, 1048576u);
    EXPECT_EQ(limits.sessions, 1024u);
    EXPECT_EQ(limits.streams, 256u);
}

TEST(ServeConfigTest, GoodTextsSetTheirKeysAndLeaveTheRest)
{
    struct SCase
    {
        std::string text;
        std::function<void(SServiceLimits&)> expect;
    };
    const std::vector<SCase> cases{
        {"", [](SServiceLimits&) {}},
        {"# nothing but a comment\n\n   \n", [](SServiceLimits&) {}},
        {"login.failures = 3\n", [](SServiceLimits& l) { l.loginFailures = 3; }},
        {"login.window=120\r\nlogin.lockout =\t600\r\n",
         [](SServiceLimits& l) {
             l.loginWindow = std::chrono::seconds(120);
             l.loginLockout = std::chrono::seconds(600);
         }},
        {"  limit.message = 67108864  \nlimit.rql = 1\n",
         [](SServiceLimits& l) {
             l.message = 67108864;
             l.rql = 1;
         }},
        {"limit.sessions = 1\nlimit.streams = 65536", // no newline at the end
         [](SServiceLimits& l) {
             l.sessions = 1;
             l.streams = 65536;
         }},
        {"  # indented comment\nlogin.failures = 1000\n", [](SServiceLimits& l) { l.loginFailures = 1000; }},
    };
    for (const SCase& c : cases) {
        SServiceLimits limits;
        SServiceLimits expected;
        c.expect(expected);
        std::string problem;
        EXPECT_TRUE(kez::rpc::ParseServeConfig(c.text, limits, problem)) << c.text << ": " << problem;
        EXPECT_TRUE(limits == expected) << c.text;
    }
}

// A bad line refuses the whole text, the limits as they were, naming the line.
TEST(ServeConfigTest, ABadLineRefusesTheWholeText)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"login.failures = 3\nlimit.streams\n", "line 2: \"key = value\" expected"},
        {"login.failures = 3\nlogin.faliures = 4\n", "line 2: unknown key \"login.faliures\""},
        {"login.failures = 3\n# again\nlogin.failures = 4\n", "line 3: login.failures is given twice"},
        {"login.failures = 0\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = 1001\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = -1\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = 3 # three\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.window = 60s\n", "line 1: login.window takes a number from 1 to 86400"},
        {"login.lockout =\n", "line 1: login.lockout takes a number from 1 to 86400"},
        {"limit.message = 1048575\n", "line 1: limit.message takes a number from 1048576 to 67108864"},
        {"limit.message = 99999999999999999999999\n", "line 1: limit.message takes a number from 1048576 to 67108864"},
        {"limit.rql = 0x10\n", "line 1: limit.rql takes a number from 1 to 67108864"},
        {"limit.sessions = 65537\n", "line 1: limit.sessions takes a number from 1 to 65536"},
        {"limit.streams = 1.5\n", "line 1: limit.streams takes a number from 1 to 65536"},
        {"= 5\n", "line 1: unknown key \"\""},
        {"LOGIN.FAILURES = 5\n", "line 1: unknown key \"LOGIN.FAILURES\""},
    };
    for (const auto& [text, message] : cases) {
        SServiceLimits limits;
        std::string problem;
        EXPECT_FALSE(kez::rpc::ParseServeConfig(text, limits, problem)) << text;
        EXPECT_EQ(problem, message) << text;
        EXPECT_TRUE(limits == SServiceLimits()) << "half applied: " << text;
    }
}

class ServeConfigFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() / ("serve-config-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path Write(const std::string& name, const std::string& text, mode_t mode)
    {
        const std::filesystem::path file = m_folder / name;
        std::ofstream(file) << text;
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file;
    }

    std::filesystem::path m_folder;
};

TEST_F(ServeConfigFileTest, OnlyAPrivateRegularFileOfThisUserIsRead)
{
    const std::filesystem::path good = Write("good", "limit.sessions = 7\n", 0600);
    SServiceLimits limits;
    std::string problem;
    ASSERT_TRUE(kez::rpc::ReadServeConfig(good, limits, problem)) << problem;
    EXPECT_EQ(limits.sessions, 7u);

    const std::filesystem::path link = m_folder / "link";
    std::filesystem::create_symlink(good, link);
    struct SCase
    {
        std::filesystem::path file;
        std::string problem;
    };
    const std::vector<SCase> cases{
        {Write("group", "limit.sessions = 8\n", 0640), "has mode 0640; it must be 0600 (chmod 600 it)"},
        {Write("world", "limit.sessions = 8\n", 0604), "has mode 0604; it must be 0600 (chmod 600 it)"},
        {Write("exec", "limit.sessions = 8\n", 0700), "has mode 0700; it must be 0600 (chmod 600 it)"},
        {Write("readonly", "limit.sessions = 8\n", 0400), "has mode 0400; it must be 0600 (chmod 600 it)"},
        {link, "is a symbolic link, not a regular file"},
        {m_folder, "is not a regular file"},
        {m_folder / "missing", "cannot be read"},
        {Write("bad", "limit.sessions = 8\nlimit.bogus = 1\n", 0600), ", line 2: unknown key \"limit.bogus\""},
    };
    for (const SCase& c : cases) {
        SServiceLimits read;
        problem.clear();
        EXPECT_FALSE(kez::rpc::ReadServeConfig(c.file, read, problem)) << c.file;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(problem.find('"' + c.file.string() + '"'), 0u) << problem;
        EXPECT_TRUE(read == SServiceLimits()) << c.file;
    }
}

} // namespace
