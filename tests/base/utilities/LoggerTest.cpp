#include "base/utilities/Logger.h"

#include "support/FakeClock.h"
#include "support/FileBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class LoggerTest : public ::testing::Test
{
protected:
    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("logger");
};

TEST_F(LoggerTest, WritesOneCrLfLinePerCallAndAppends)
{
    const fs::path file = m_dir / "a.log";
    {
        std::ofstream(file, std::ios::binary) << "old\r\n";
    }
    CLogger logger;
    EXPECT_FALSE(logger.Write("closed", false, false, false, "\t"));
    ASSERT_TRUE(logger.Open(file.wstring()));
    EXPECT_TRUE(logger.Write("first", false, false, false, "\t"));
    EXPECT_TRUE(logger.Write(std::string("bytes \xC3\xA9\x01", 9), false, true, false, "\t"));
    logger.Close();
    EXPECT_FALSE(logger.IsOpen());
    EXPECT_EQ(ReadFileBytes(file), std::string("old\r\nfirst\r\nbytes \xC3\xA9\x01\r\n"));
}

TEST_F(LoggerTest, NewFileIsPrivate)
{
    const fs::path file = m_dir / "new.log";
    CLogger logger(file.wstring());
    ASSERT_TRUE(logger.Open(L""));
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, OpenKeepsTheSameNameAndSwitchesToAnother)
{
    const fs::path first = m_dir / "first.log";
    const fs::path second = m_dir / "second.log";
    CLogger logger;
    ASSERT_TRUE(logger.Open(first.wstring()));
    fs::remove(first);
    // The open stream is kept, so the line goes to the unlinked file, not a new one.
    ASSERT_TRUE(logger.Open(first.wstring()));
    EXPECT_TRUE(logger.Write("lost", false, false, false, ""));
    EXPECT_FALSE(fs::exists(first));
    ASSERT_TRUE(logger.Open(second.wstring()));
    EXPECT_TRUE(logger.Write("two", false, false, false, ""));
    EXPECT_EQ(ReadFileBytes(second), "two\r\n");
    EXPECT_EQ(logger.GetFileName(), second.wstring());
}

TEST_F(LoggerTest, ReopenRecoversAfterAFailedOpen)
{
    const fs::path folder = m_dir / "later";
    const fs::path file = folder / "x.log";
    CLogger logger;
    EXPECT_FALSE(logger.Open(file.wstring()));
    EXPECT_TRUE(logger.Failed());
    EXPECT_FALSE(logger.Write("none", true, false, false, ""));
    fs::create_directory(folder);
    EXPECT_TRUE(logger.Write("now", true, false, false, ""));
    EXPECT_FALSE(logger.Failed());
    EXPECT_EQ(ReadFileBytes(file), "now\r\n");
}

TEST_F(LoggerTest, TwoLoggersOnOneFileInterleave)
{
    const fs::path file = m_dir / "shared.log";
    CLogger a(file.wstring());
    CLogger b(file.wstring());
    ASSERT_TRUE(a.Open(L""));
    ASSERT_TRUE(b.Open(L""));
    a.Write("a1", false, false, false, "");
    b.Write("b1", false, false, false, "");
    a.Write("a2", false, false, false, "");
    EXPECT_EQ(ReadFileBytes(file), "a1\r\nb1\r\na2\r\n");
}

TEST_F(LoggerTest, TimeStampHasThreeMillisecondDigits)
{
    struct Case
    {
        int milliseconds;
        const char* digits;
    };
    const Case cases[] = {{7, ":007"}, {42, ":042"}, {999, ":999"}, {0, ":000"}};
    const std::time_t base = 1709820309; // some second in March 2024
    std::tm local = {};
    ::localtime_r(&base, &local);
    char expected[64] = {};
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    for (const Case& c : cases) {
        kez::test::FakeClock clock(std::chrono::system_clock::from_time_t(base) +
                                   std::chrono::milliseconds(c.milliseconds));
        const fs::path file = m_dir / ("stamp" + std::to_string(c.milliseconds) + ".log");
        CLogger logger(file.wstring());
        ASSERT_TRUE(logger.Write("text", true, true, true, "\t"));
        EXPECT_EQ(ReadFileBytes(file), std::string(expected) + c.digits + "\ttext\r\n") << c.milliseconds;
    }
}

TEST(LoggerCurrentFolderTest, EmptyNamesWriteLogXlsInTheCurrentFolder)
{
    EXPECT_EXIT(
        {
            const fs::path dir = kez::test::TestEnvironment::MakeTempDir("cwd");
            bool ok = ::chdir(dir.c_str()) == 0;
            CLogger logger;
            ok = ok && logger.Open(L"") && logger.GetFileName() == L"Log.xls";
            ok = ok && logger.Write("x", false, false, false, "") && ReadFileBytes(dir / "Log.xls") == "x\r\n";
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
