/*
 * Checks the texts an import run produces: the headers and data lines of its three logs, the run
 * folder names, the resume note and the estimate of the time left. Headers and data lines go
 * through one splitter, so both are held to their exact columns. A fixed event time and a guard
 * that switches local time to UTC make the dates the same on every machine. The last test opens
 * real files, with the pause between tries replaced by a recorder.
 */
#include "gui/import/ImportLogLines.h"
#include "base/import2x/ImportTexts.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kez::import;

namespace {

// 2006-06-14 13:12:05 UTC.
constexpr std::int64_t kEventTime = 1150290725;

// Local time is UTC while it lives.
class ScopedUtc
{
public:
    // setenv alone isn't enough, as the C library takes up a changed zone for certain only after
    // tzset. The old value is copied, because the pointer from getenv may become invalid once the
    // variable is set anew.
    ScopedUtc()
    {
        if (const char* tz = std::getenv("TZ")) {
            m_had = true;
            m_old = tz;
        }
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Restores the old value, or removes the variable if there was none, and makes the library
    // read it again.
    ~ScopedUtc()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the zone a second time, perhaps while the original still needs UTC.
    ScopedUtc(const ScopedUtc&) = delete;
    ScopedUtc& operator=(const ScopedUtc&) = delete;

private:
    // Keeps an unset TZ apart from one that was set to an empty value; the two can mean different
    // zones.
    bool m_had = false;
    std::string m_old;
};

// Cuts the two characters of the line end and splits the rest at tabs. Empty fields are kept, so
// "a\t\tb" gives three fields and n tabs give n + 1. The line must have at least two characters,
// or the length would wrap round.
std::vector<std::wstring> Fields(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    std::wstring body = line.substr(0, line.size() - 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = body.find(L'\t', start);
        // For the last field tab is npos, and the huge count that results is clipped by substr to
        // the rest of the line.
        fields.push_back(body.substr(start, tab - start));
        if (tab == std::wstring::npos)
            return fields;
        start = tab + 1;
    }
}

// The complete record of a file handled by an engine thread. Tests change single members of a
// copy, so what differs in a line can be traced to that change.
SImportLogFields EngineFields()
{
    SImportLogFields fields;
    fields.seconds = kEventTime;
    fields.milliseconds = 42;
    fields.file = L"C:/Data/image/sky.vorn";
    fields.type = eImportFileTypeImage;
    fields.size = 20480;
    fields.level = 0;
    fields.hasThread = true;
    fields.port = 7001;
    fields.special = eImportSpecialSmallFile;
    fields.priority = eImportPriorityNormal;
    return fields;
}

TEST(ImportLogsLines, HeadersHaveTheirFieldsAndLengths)
{
    const struct
    {
        std::wstring header;
        // The length includes tabs and line end: the first header has 56 letters, 10 tabs and 2
        // characters of line end, which makes 68.
        std::size_t length;
        std::vector<std::wstring> fields;
    } cases[] = {
        {GetImportedLogHeader(),
         68,
         {L"Date", L"Time", L"Duration", L"File", L"Type", L"Size", L"Level", L"Port", L"Special", L"Priority",
          L"UUID"}},
        {GetCorruptLogHeader(),
         60,
         {L"Date", L"Time", L"File", L"Type", L"Size", L"Level", L"Port", L"Special", L"Priority", L"Error"}},
        {GetProcessedLogHeader(),
         62,
         {L"Date", L"Time", L"File", L"Type", L"Size", L"Level", L"Port", L"Special", L"Priority", L"Message"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.length, c.header.size());
        EXPECT_EQ(L"\r\n", c.header.substr(c.header.size() - 2));
        EXPECT_EQ(c.fields, Fields(c.header));
    }
}

TEST(ImportLogsLines, DataLinesRenderEveryField)
{
    const ScopedUtc utc;
    // Level, port, special and priority are left at their defaults, as for a file that no engine
    // thread has handled: the level then reads N/A and the other three are blank.
    SImportLogFields analysis;
    analysis.seconds = kEventTime;
    analysis.milliseconds = 7;
    analysis.file = L"C:/Data/scene/a.vorn";
    analysis.type = eImportFileTypeScene;
    // The null size is a marker and reads N/A, unlike a real size of 0, which reads 0 in the last
    // case.
    analysis.size = g_uiImportNullSize;
    SImportLogFields empty = EngineFields();
    empty.size = 0;
    empty.special = eImportSpecialBigFont;
    empty.priority = eImportPriorityHigh;
    struct Case
    {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> fields;
    };
    const std::vector<Case> cases = {
        {"imported",
         ComposeImportedLogLine(EngineFields(), 1234, L"{uuid}"),
         {L"2006-06-14", L"13:12:05:042", GetImportDurationText(1234), L"C:/Data/image/sky.vorn", L"Image", L"20480",
          L"0", L"7001", L"Small file", L"Normal", L"{uuid}"}},
        {"corrupt without an engine thread",
         ComposeCorruptLogLine(analysis, L"Analysis: x"),
         {L"2006-06-14", L"13:12:05:007", L"C:/Data/scene/a.vorn", L"Scene", L"N/A", L"N/A", L"", L"", L"",
          L"Analysis: x"}},
        {"processed with size 0",
         ComposeProcessedLogLine(empty, L"Import started"),
         {L"2006-06-14", L"13:12:05:042", L"C:/Data/image/sky.vorn", L"Image", L"0", L"0", L"7001", L"Big font",
          L"High", L"Import started"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(L"\r\n", c.line.substr(c.line.size() - 2));
        // Counts the tabs in the raw line, so the columns are checked apart from the splitter.
        EXPECT_EQ(c.fields.size() - 1, static_cast<std::size_t>(std::count(c.line.begin(), c.line.end(), L'\t')));
        EXPECT_EQ(c.fields, Fields(c.line));
    }
}

TEST(ImportLogsLines, CorruptErrorTextCarriesTheEnginesDetail)
{
    // The result code picks the wording: -26 adds "Error", -20 and -25 add "Database error", and
    // -18 adds nothing. The detail is taken from the job's strUUID, so without a job the text
    // stays as it is even for -26.
    const struct
    {
        std::int32_t result;
        bool withJob;
        std::wstring expected;
    } cases[] = {
        {-26, true, L"Import: A referenced file is missing! - Error = x.vorn"},
        {-20, true, L"Import: A referenced file is missing! - Database error = x.vorn"},
        {-25, true, L"Import: A referenced file is missing! - Database error = x.vorn"},
        {-18, true, L"Import: A referenced file is missing!"},
        {-26, false, L"Import: A referenced file is missing!"},
    };
    for (const auto& c : cases) {
        SFileToImport job;
        job.iResult = c.result;
        job.strUUID = L"x.vorn";
        EXPECT_EQ(c.expected, GetCorruptErrorText(L"Import: A referenced file is missing!", c.withJob ? &job : nullptr))
            << c.result;
    }
}

TEST(ImportLogsLines, RunFolderAndFileTexts)
{
    const ScopedUtc utc;
    // The ":/" after the drive becomes one underscore, not two. Blanks and both kinds of slash
    // become underscores as well, so the whole path fits into a single folder name.
    EXPECT_EQ(L"C_Data_2x_Archive", GetRunFolderDataPart(L"C:/Data 2x/Archive"));
    EXPECT_EQ(L"_home_u_2x_data", GetRunFolderDataPart(L"/home/u\\2x data"));
    EXPECT_EQ(L"srv@ns/C_Data_2x_Archive/Import/20060614-131205",
              GetRunFolderRelativePath(L"srv@ns", L"C:/Data 2x/Archive", false, kEventTime));
    // The flag for a resumed run changes only the folder's kind, from Import to Recovery.
    EXPECT_EQ(L"srv@ns/_d/Recovery/20060614-131205", GetRunFolderRelativePath(L"srv@ns", L"/d", true, kEventTime));

    EXPECT_EQ(L"All files in this folder refer to the attempt to resume an import from the backup file "
              L"'/r/Backup/Backup.bak'.\nIf import should have failed again you can refer to the newly created "
              L"backup file\n(located in subfolder \\Backup of the current folder) to keep your actual import status "
              L"up to date.",
              GetResumeInfoText(L"/r/Backup/Backup.bak"));

    const std::wstring line = ComposeFilesToAnalyzeLine(L"image/b.vorn", 20, eImportFileTypeImage);
    EXPECT_EQ(L"image/b.vorn|20|0|.\r\n", line);
    // The dot is the last character before the two of the line end, hence the index size - 3.
    EXPECT_EQ(L'.', line[line.size() - 3]);

    EXPECT_EQ(L"/r/Imported.xls", GetSpreadsheetCopyPath(L"/r/Imported.log"));
    // Only a dot in the file name counts as the start of an extension. The one in the folder r.d
    // stays, and .xls is appended.
    EXPECT_EQ(L"/r.d/Log.xls", GetSpreadsheetCopyPath(L"/r.d/Log"));
}

// The result is the sum a + b + c. The work so far is divided by the analysed count if the call
// follows an analysis and by the imported count otherwise. With all counts 0 the answer is 0 and
// no division by zero takes place.
TEST(ImportLogsLines, TimeLeftEstimate)
{
    struct Case
    {
        const char* name;
        SImportProgress progress;
        std::int64_t work;
        bool afterAnalysis;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        // a = 8*10/2 = 40, b = (6-0)*10/2 = 30, c = a.
        {"analysis, nothing imported", {10, 2, 6, 0}, 10, true, 110},
        // a = 8*10/2 = 40, b = 4*10/2 = 20, c = 8*10/2 = 40.
        {"analysis, some imported", {10, 2, 6, 2}, 10, true, 100},
        // a = 0, b = 3*30/3 = 30, c = 0.
        {"import after the analysis", {4, 4, 6, 3}, 30, false, 30},
        // a = 4*9/1 (imported stands in) = 36, b = 2*9/1 = 18, c = 36.
        {"import before any analysis ended", {4, 0, 3, 1}, 9, false, 90},
        {"nothing counted yet", {0, 0, 0, 0}, 5, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, EstimateImportSecondsLeft(c.progress, c.work, c.afterAnalysis)) << c.name;
}

TEST(ImportLogsLines, RunFilesOpenPrivateWithThreeTries)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("runfiles");
    std::vector<unsigned> pauses;
    // Replaces the real pause, so the failing open below takes no seconds. The callback holds a
    // reference to the local vector and therefore has to be removed before the test ends.
    SetImportRunFileRetryPause([&pauses](unsigned ms) { pauses.push_back(ms); });
    kez::test::MessageBoxResponder boxes;

    const std::wstring file = (dir / "Imported.log").wstring();
    const int fd = OpenImportRunFile(file, true);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat status
    {
    };
    ASSERT_EQ(0, ::stat((dir / "Imported.log").c_str(), &status));
    // Only the owner may read and write the file, since a log names the user's files.
    EXPECT_EQ(0600u, status.st_mode & 0777);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(0u, boxes.Count());

    // A link in the file's place is never followed.
    fs::create_symlink(dir / "elsewhere.txt", dir / "Corrupted.log");
    const std::wstring missing = (dir / "Corrupted.log").wstring();
    EXPECT_EQ(-1, OpenImportRunFile(missing, true));
    // Three tries have two pauses between them. The message box appears once, after the last try,
    // and not for each failure.
    EXPECT_EQ((std::vector<unsigned>{1000, 1000}), pauses);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(L"File '" + missing + L"' could not be opened!", boxes.Last().text);
    // The link's target didn't exist, so an open that followed the link would have created it.
    EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
    SetImportRunFileRetryPause(nullptr);
}

} // namespace
