/*
 * Composes the texts that an import run writes to its logs, names its run folder, estimates the
 * time left and opens its files. The three Compose functions build their rows from
 * SImportLogFields through the same small formatters and JoinLine, and each row must keep the
 * column order of its header function. Apart from opening files, the functions work on their
 * arguments alone. The one piece of shared state is the retry pause, which a mutex guards.
 */
#include "gui/import/ImportLogLines.h"

#include "base/import2x/ImportTexts.h"
#include "base/utilities/FormatUtilities.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace kez::import {

namespace {

// Separates the fields by tabs and writes them unchanged. Empty fields keep their tab, so the
// later columns stay in place.
std::wstring JoinLine(std::initializer_list<std::wstring> fields)
{
    std::wstring line;
    // A flag rather than a test for an empty line: if the first field is empty, as a date that
    // can't be converted is, the tab behind it must still be written.
    bool first = true;
    for (const std::wstring& field : fields) {
        if (!first)
            line += L'\t';
        line += field;
        first = false;
    }
    line += L"\r\n";
    return line;
}

// Returns an empty string when the time can't be converted. The same happens if the result does
// not fit the 64 characters, since wcsftime then returns 0.
std::wstring FormatLocal(std::int64_t seconds, const wchar_t* format)
{
    struct tm local
    {
    };
    if (!KezUtilities::LocalTime(&local, seconds, false))
        return {};
    wchar_t buffer[64];
    const std::size_t length = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], format, &local);
    return {buffer, length};
}

// Only the null marker becomes "N/A"; a size of 0 is printed as 0.
std::wstring SizeText(std::uint32_t size)
{
    return size == g_uiImportNullSize ? std::wstring(L"N/A") : std::to_wstring(size);
}

std::wstring LevelText(std::uint8_t level)
{
    return level == g_ucImportNullCode ? std::wstring(L"N/A") : std::to_wstring(level);
}

// Picks the port for 0, the special text for 1 and the priority for anything else. Without a
// thread all three are empty, but their columns remain.
std::wstring ThreadField(const SImportLogFields& fields, int which)
{
    if (!fields.hasThread)
        return {};
    switch (which) {
    case 0:
        return std::to_wstring(fields.port);
    case 1:
        return GetImportSpecialText(fields.special);
    default:
        return GetImportPriorityText(fields.priority);
    }
}

std::mutex g_pauseMutex;
ImportPause g_pause;

// A rate that can't be computed yet counts as 0 seconds instead of dividing by zero.
std::int64_t Quotient(std::int64_t dividend, std::int64_t divisor)
{
    return divisor == 0 ? 0 : dividend / divisor;
}

} // namespace

std::wstring GetImportedLogHeader()
{
    return JoinLine({L"Date", L"Time", L"Duration", L"File", L"Type", L"Size", L"Level", L"Port", L"Special",
                     L"Priority", L"UUID"});
}

std::wstring GetCorruptLogHeader()
{
    return JoinLine(
        {L"Date", L"Time", L"File", L"Type", L"Size", L"Level", L"Port", L"Special", L"Priority", L"Error"});
}

std::wstring GetProcessedLogHeader()
{
    return JoinLine(
        {L"Date", L"Time", L"File", L"Type", L"Size", L"Level", L"Port", L"Special", L"Priority", L"Message"});
}

std::wstring FormatImportLogDate(std::int64_t seconds)
{
    return FormatLocal(seconds, L"%Y-%m-%d");
}

// 42 milliseconds after 09:05:07 gives "09:05:07:042". If the time can't be converted, only ":042"
// is left.
std::wstring FormatImportLogTime(std::int64_t seconds, unsigned milliseconds)
{
    wchar_t ms[16];
    std::swprintf(ms, sizeof ms / sizeof ms[0], L":%03u", milliseconds);
    return FormatLocal(seconds, L"%H:%M:%S") + ms;
}

// Eleven fields in the order of GetImportedLogHeader, with the duration third and the UUID last; a
// change here needs the same change there.
std::wstring ComposeImportedLogLine(const SImportLogFields& fields, std::uint32_t durationMs, const std::wstring& uuid)
{
    return JoinLine({FormatImportLogDate(fields.seconds), FormatImportLogTime(fields.seconds, fields.milliseconds),
                     GetImportDurationText(durationMs), fields.file, GetImportFileTypeText(fields.type),
                     SizeText(fields.size), LevelText(fields.level), ThreadField(fields, 0), ThreadField(fields, 1),
                     ThreadField(fields, 2), uuid});
}

std::wstring ComposeCorruptLogLine(const SImportLogFields& fields, const std::wstring& error)
{
    return JoinLine({FormatImportLogDate(fields.seconds), FormatImportLogTime(fields.seconds, fields.milliseconds),
                     fields.file, GetImportFileTypeText(fields.type), SizeText(fields.size), LevelText(fields.level),
                     ThreadField(fields, 0), ThreadField(fields, 1), ThreadField(fields, 2), error});
}

std::wstring ComposeProcessedLogLine(const SImportLogFields& fields, const std::wstring& message)
{
    return JoinLine({FormatImportLogDate(fields.seconds), FormatImportLogTime(fields.seconds, fields.milliseconds),
                     fields.file, GetImportFileTypeText(fields.type), SizeText(fields.size), LevelText(fields.level),
                     ThreadField(fields, 0), ThreadField(fields, 1), ThreadField(fields, 2), message});
}

// For the results -26, -20 and -25 the job's strUUID is used as the error text and is appended;
// with other results, or without a job, the text stays as it is.
std::wstring GetCorruptErrorText(const std::wstring& text, const SFileToImport* job)
{
    if (job == nullptr)
        return text;
    if (job->iResult == -26)
        return text + L" - Error = " + job->strUUID;
    if (job->iResult == -20 || job->iResult == -25)
        return text + L" - Database error = " + job->strUUID;
    return text;
}

// Flattens a path to a single folder name: "C:\My Data" becomes "C_My_Data". Different folders can
// share a result, as "a b" and "a/b" both give "a_b".
std::wstring GetRunFolderDataPart(const std::wstring& dataFolder)
{
    std::wstring part;
    part.reserve(dataFolder.size());
    for (const wchar_t c : dataFolder) {
        if (c == L':')
            continue;
        part += (c == L' ' || c == L'\\' || c == L'/') ? L'_' : c;
    }
    return part;
}

// The stamp is local time to the second, so two runs with the same server part, folder and kind
// that start within one second get the same path.
std::wstring GetRunFolderRelativePath(const std::wstring& serverPart, const std::wstring& dataFolder, bool resumed,
                                      std::int64_t seconds)
{
    return serverPart + L"/" + GetRunFolderDataPart(dataFolder) + (resumed ? L"/Recovery/" : L"/Import/") +
           FormatLocal(seconds, L"%Y%m%d-%H%M%S");
}

std::wstring GetResumeInfoText(const std::wstring& backupFile)
{
    return L"All files in this folder refer to the attempt to resume an import from the backup file '" + backupFile +
           L"'.\nIf import should have failed again you can refer to the newly created backup file\n(located in "
           L"subfolder \\Backup of the current folder) to keep your actual import status up to date.";
}

std::wstring ComposeFilesToAnalyzeLine(const std::wstring& relativePath, std::uint32_t size, std::uint32_t type)
{
    return relativePath + L"|" + std::to_wstring(size) + L"|" + std::to_wstring(type) + L"|.\r\n";
}

std::wstring GetSpreadsheetCopyPath(const std::wstring& logPath)
{
    const std::size_t dot = logPath.rfind(L'.');
    const std::size_t slash = logPath.find_last_of(L"/\\");
    // A dot before the last separator belongs to a folder: "run.v1/log" becomes "run.v1/log.xls",
    // while "a/log.txt" becomes "a/log.xls".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return logPath + L".xls";
    return logPath.substr(0, dot + 1) + L"xls";
}

// Adds three extrapolations from the work time so far: the analysis left, the import left, and the
// import of files not yet analyzed. With 50 of 100 analyzed, 20 of 40 imported and 60 seconds
// worked, a is 60, b is 60 and c is 50 * 60 / 20 = 150, in total 270.
std::int64_t EstimateImportSecondsLeft(const SImportProgress& progress, std::int64_t workSeconds, bool afterAnalysis)
{
    const auto toAnalyzeLeft = static_cast<std::int64_t>(progress.toAnalyze - progress.analyzed);
    const auto toImportLeft = static_cast<std::int64_t>(progress.toImport - progress.imported);
    const auto analyzed = static_cast<std::int64_t>(progress.analyzed);
    const auto imported = static_cast<std::int64_t>(progress.imported);
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    // The branches differ only while a count is 0. With nothing imported yet, this one borrows the
    // analysis rate for b and c, whereas the other leaves both at 0. In return, the other falls
    // back to the import rate for a when nothing has been analyzed.
    if (afterAnalysis) {
        a = Quotient(toAnalyzeLeft * workSeconds, analyzed);
        b = Quotient(toImportLeft * workSeconds, imported != 0 ? imported : analyzed);
        c = imported != 0 ? Quotient(toAnalyzeLeft * workSeconds, imported) : a;
    } else {
        a = Quotient(toAnalyzeLeft * workSeconds, analyzed != 0 ? analyzed : imported);
        b = Quotient(toImportLeft * workSeconds, imported);
        c = Quotient(toAnalyzeLeft * workSeconds, imported);
    }
    return a + b + c;
}

int OpenImportRunFile(const std::wstring& path, bool truncate)
{
    ImportPause pause;
    {
        std::lock_guard lock(g_pauseMutex);
        // Copied under the lock and called outside it, so that a long pause does not block
        // SetImportRunFileRetryPause.
        pause = g_pause;
    }
    if (!pause)
        pause = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const ImportFileOpener open = [](const std::string& name, int flags, int mode) {
        int fd = -1;
        do {
            // An open interrupted by a signal is repeated at once, inside the same attempt.
            // O_CLOEXEC keeps the descriptor from passing to programs the process starts.
            fd = ::open(name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. Without
    // truncate, the content of an existing file is kept.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | (truncate ? O_TRUNC : 0);
    return OpenFileWithRetries(path, true, flags, 0600, 1000, 3, open, pause);
}

// An empty function brings back the real sleep. A call to OpenImportRunFile that has already
// copied the pause keeps using its copy.
void SetImportRunFileRetryPause(ImportPause pause)
{
    std::lock_guard lock(g_pauseMutex);
    g_pause = std::move(pause);
}

} // namespace kez::import
