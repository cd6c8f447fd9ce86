#include "base/utilities/EventsLog.h"

#include "base/utilities/EventsLogSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FakeLoggingSettings : public IEventsLogSettings
{
public:
    bool IsWriteLogOn() const override { return writeLog; }
    std::wstring GetLogDir() const override { return logDir; }
    std::wstring GetLogFile() const override { return logFile; }

    bool writeLog = true;
    std::wstring logDir;
    std::wstring logFile;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EventsLogTest : public ::testing::Test
{
protected:
    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("events");
    FakeLoggingSettings m_settings;
};

TEST_F(EventsLogTest, WritesEachRowAsOneLineInTheDefaultFile)
{
    const fs::path folder = m_dir / "deep" / "LogFiles";
    m_settings.logDir = folder.wstring();
    CEventsLog log(m_settings);
    EXPECT_TRUE(log.WriteRow("Info\t2024-03-07\tserver up"));
    EXPECT_TRUE(log.WriteRow("Error\tlost"));
    const fs::path file = folder / "Kez QZ Manager - Events.log";
    EXPECT_EQ(log.GetLogger().GetFileName(), file.wstring());
    EXPECT_EQ(ReadText(file), "Info\t2024-03-07\tserver up\r\nError\tlost\r\n");
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(EventsLogTest, AppendsToAnExistingLogInTheNamedFile)
{
    m_settings.logDir = m_dir.wstring() + L"/";
    m_settings.logFile = L"mine.log";
    {
        std::ofstream(m_dir / "mine.log", std::ios::binary) << "before\r\n";
    }
    CEventsLog log(m_settings);
    EXPECT_TRUE(log.WriteRow("after"));
    EXPECT_EQ(ReadText(m_dir / "mine.log"), "before\r\nafter\r\n");
}

TEST_F(EventsLogTest, WriteLogOffWritesNothingAndCountsAsDone)
{
    m_settings.logDir = m_dir.wstring();
    m_settings.writeLog = false;
    CEventsLog log(m_settings);
    EXPECT_TRUE(log.WriteRow("skipped"));
    EXPECT_TRUE(log.GetLogger().GetFileName().empty());
    m_settings.writeLog = true;
    EXPECT_TRUE(log.WriteRow("written"));
    EXPECT_EQ(ReadText(m_dir / "Kez QZ Manager - Events.log"), "written\r\n");
}

TEST_F(EventsLogTest, AFailedSetUpKeepsItsReasonForTheRestOfTheRun)
{
    const fs::path blocker = m_dir / "file-not-folder";
    {
        std::ofstream(blocker) << "x";
    }
    fs::create_directory(m_dir / "locked");
    fs::create_directory(m_dir / "locked" / "Kez QZ Manager - Events.log");
    struct Case
    {
        const char* name;
        std::wstring logDir;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"no folder", L"", L"I 1"},
        {"folder cannot be created", (blocker / "sub").wstring(), L"I 2"},
        {"file cannot be opened", (m_dir / "locked").wstring(), L"I 3"},
    };
    for (const Case& c : cases) {
        FakeLoggingSettings settings;
        settings.logDir = c.logDir;
        CEventsLog log(settings);
        EXPECT_FALSE(log.WriteRow("row")) << c.name;
        EXPECT_EQ(log.GetLogger().GetFileName(), c.reason) << c.name;
        settings.logDir = (m_dir / "good").wstring();
        EXPECT_FALSE(log.WriteRow("row")) << c.name;
        EXPECT_FALSE(fs::exists(m_dir / "good")) << c.name;
    }
}

TEST_F(EventsLogTest, ControlCharactersInAFieldKeepTheRowOnOneLine)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> fields;
        const char* line;
    };
    const Case cases[] = {
        {"plain fields", {"Info", "cause", "detail"}, "Info\tcause\tdetail"},
        {"tab in the cause", {"Info", "a\tb", "d"}, "Info\ta\\tb\td"},
        {"line feed in the detail", {"Error", "c", "first\nsecond"}, "Error\tc\tfirst\\nsecond"},
        {"carriage return and line feed", {"Error", "c", "one\r\ntwo"}, "Error\tc\tone\\r\\ntwo"},
        {"backslash doubled", {"Info", "C:\\logs\\n", "x"}, "Info\tC:\\\\logs\\\\n\tx"},
        {"only control characters", {"\t", "\r", "\n"}, "\\t\t\\r\t\\n"},
        {"empty fields", {"", "", ""}, "\t\t"},
    };
    m_settings.logDir = m_dir.wstring();
    CEventsLog log(m_settings);
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_TRUE(log.WriteFields(c.fields)) << c.name;
        expected += std::string(c.line) + "\r\n";
        std::string joined;
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            joined += (i > 0 ? "\t" : "") + CEventsLog::EscapeField(c.fields[i]);
        EXPECT_EQ(joined, c.line) << c.name;
    }
    EXPECT_EQ(ReadText(m_dir / "Kez QZ Manager - Events.log"), expected);
}

TEST_F(EventsLogTest, AReadyRowKeepsItsTabsAndEscapesLineBreaks)
{
    m_settings.logDir = m_dir.wstring();
    CEventsLog log(m_settings);
    EXPECT_TRUE(log.WriteRow("Error\tfirst\nsecond\tC:\\dir\r"));
    EXPECT_EQ(ReadText(m_dir / "Kez QZ Manager - Events.log"), "Error\tfirst\\nsecond\tC:\\\\dir\\r\r\n");
}

} // namespace
