#include "gui/shell/frame/MainFrameEventsLog.h"

#include "base/abstractdata/RowLog.h"
#include "base/options/OptionsLogging.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CRowLog MakeRow(const std::wstring& cause)
{
    CRowLog row;
    row.SetCause(cause);
    row.SetEventLevel(2);
    row.SetServer(L"alpha");
    return row;
}

TEST(MainFrameEventsLog, FollowsTheLoggingOptions)
{
    struct Case
    {
        const char* what;
        bool writeLog;
        // Below the case's folder; "-" for an empty folder option.
        std::string logDir;
        std::wstring logFile;
        bool written;
        // The logger's name: a marker, or a file below the case's folder.
        std::wstring marker;
        std::string file;
    };
    const Case cases[] = {
        {"logging off", false, "logs", L"", true, L"", ""},
        {"no folder", true, "-", L"", false, L"I 1", ""},
        {"folder under a file", true, "plain/logs", L"", false, L"I 2", ""},
        {"file is a folder", true, "logs", L"busy", false, L"I 3", ""},
        {"default file, separator added", true, "new/logs", L"", true, L"", "new/logs/Kez QZ Manager - Events.log"},
        {"own file name", true, "logs", L"events.txt", true, L"", "logs/events.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = kez::test::TestEnvironment::MakeTempDir("log");
        std::ofstream(root / "plain") << "x";
        fs::create_directories(root / "logs" / "busy");
        COptionsLogging options(HKEY_CURRENT_USER);
        options.SetOptionValue<bool>(COptionsLogging::idWriteLog, c.writeLog);
        options.SetOptionValue<std::wstring>(COptionsLogging::idLogDir,
                                             c.logDir == "-" ? std::wstring() : (root / c.logDir).wstring());
        options.SetOptionValue<std::wstring>(COptionsLogging::idLogFile, c.logFile);

        CMainFrameEventsLog log(options);
        const CRowLog row = MakeRow(L"***** Logging started *****");
        EXPECT_EQ(log.WriteEventsLogLine(&row), c.written);
        if (!c.file.empty()) {
            EXPECT_EQ(log.GetLogger().GetFileName(), (root / c.file).wstring());
            std::string expected;
            row.GetLogLine(expected, '\t');
            EXPECT_EQ(ReadText(root / c.file), expected + "\r\n");
        } else {
            EXPECT_EQ(log.GetLogger().GetFileName(), c.marker);
        }
        // A failed set-up is not tried again, whatever the options say now.
        if (!c.marker.empty()) {
            options.SetOptionValue<std::wstring>(COptionsLogging::idLogDir, (root / "logs").wstring());
            options.SetOptionValue<std::wstring>(COptionsLogging::idLogFile, L"");
            EXPECT_FALSE(log.WriteEventsLogLine(&row));
            EXPECT_EQ(log.GetLogger().GetFileName(), c.marker);
            EXPECT_FALSE(fs::exists(root / "logs" / "Kez QZ Manager - Events.log"));
        }
    }
}

TEST(MainFrameEventsLog, KeepsEachRowOnOneLine)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("log");
    COptionsLogging options(HKEY_CURRENT_USER);
    options.SetOptionValue<bool>(COptionsLogging::idWriteLog, true);
    options.SetOptionValue<std::wstring>(COptionsLogging::idLogDir, root.wstring() + L"/");
    options.SetOptionValue<std::wstring>(COptionsLogging::idLogFile, L"");
    CMainFrameEventsLog log(options);

    EXPECT_FALSE(log.WriteEventsLogLine(nullptr));
    EXPECT_TRUE(log.GetLogger().GetFileName().empty()) << "a null row sets nothing up";
    const CRowLog first = MakeRow(L"first");
    const CRowLog forged = MakeRow(L"cause\r\nError\tforged line");
    EXPECT_TRUE(log.WriteEventsLogLine(&first));
    EXPECT_TRUE(log.WriteEventsLogLine(&forged));
    const std::string text = ReadText(root / "Kez QZ Manager - Events.log");
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 2u);
    EXPECT_NE(text.find("cause\\r\\nError\\tforged line"), std::string::npos);
}

} // namespace
