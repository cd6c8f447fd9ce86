#pragma once

// The texts of an import run's files, composed as wide text: the header and data lines of
// Imported.log, Corrupted.log and Processed.log, the run folder's relative path, Info.txt
// of a resumed run, the lines of the lists to analyse, and the time-left estimate; and the
// opening of a run's files.

#include "base/import2x/ImportHelpers.h"
#include "base/import2x/ImportRecords.h"

#include <cstdint>
#include <string>

namespace kez::import {

// With the final CR LF: 68, 60 and 62 characters.
std::wstring GetImportedLogHeader();
std::wstring GetCorruptLogHeader();
std::wstring GetProcessedLogHeader();

// The fields every data line has. Without an engine thread Port, Special and Priority stay
// empty (Corrupted.log only).
struct SImportLogFields
{
    std::int64_t seconds = 0;
    unsigned milliseconds = 0;
    std::wstring file;
    std::uint8_t type = g_ucImportNullCode;
    std::uint32_t size = g_uiImportNullSize;
    std::uint8_t level = g_ucImportNullCode;
    bool hasThread = false;
    std::uint16_t port = g_usImportNullPort;
    std::uint8_t special = g_ucImportNullCode;
    std::uint8_t priority = g_ucImportNullCode;
};

// "%Y-%m-%d" and "%H:%M:%S:%03u" in local time.
std::wstring FormatImportLogDate(std::int64_t seconds);
std::wstring FormatImportLogTime(std::int64_t seconds, unsigned milliseconds);

// Whole lines with TABs between the fields and CR LF at the end.
std::wstring ComposeImportedLogLine(const SImportLogFields& fields, std::uint32_t durationMs, const std::wstring& uuid);
std::wstring ComposeCorruptLogLine(const SImportLogFields& fields, const std::wstring& error);
std::wstring ComposeProcessedLogLine(const SImportLogFields& fields, const std::wstring& message);

// The error text of a Corrupt row: the engine's detail of an import job ended with -26
// (" - Error = ") or -20 and -25 (" - Database error = ") appended.
std::wstring GetCorruptErrorText(const std::wstring& text, const SFileToImport* job);

// The data folder as one folder name: blanks, '\' and '/' become '_', ':' goes.
std::wstring GetRunFolderDataPart(const std::wstring& dataFolder);
// serverPart/dataPart/Import|Recovery/%Y%m%d-%H%M%S (local time of seconds).
std::wstring GetRunFolderRelativePath(const std::wstring& serverPart, const std::wstring& dataFolder, bool resumed,
                                      std::int64_t seconds);

// The explanation written into Info.txt of a resumed run.
std::wstring GetResumeInfoText(const std::wstring& backupFile);

// "path|size|type|.\r\n": a line of FilesToAnalyze.bak or ArchivesToAnalyze.bak; the mark
// is the third character before its end.
std::wstring ComposeFilesToAnalyzeLine(const std::wstring& relativePath, std::uint32_t size, std::uint32_t type);

// The log's path with the part after its last '.' replaced by "xls".
std::wstring GetSpreadsheetCopyPath(const std::wstring& logPath);

// The overall counts of a run.
struct SImportProgress
{
    std::uint32_t toAnalyze = 0;
    std::uint32_t analyzed = 0;
    std::uint32_t toImport = 0;
    std::uint32_t imported = 0;
};
// Seconds still to go after workSeconds of work, at the end of an analysis or of an import.
// A quotient whose divisor is 0 counts as 0.
std::int64_t EstimateImportSecondsLeft(const SImportProgress& progress, std::int64_t workSeconds, bool afterAnalysis);

// Opens one of a run's files for writing (mode 0600, never through a symbolic link) with
// up to 3 attempts 1000 ms apart and the box "File '<path>' could not be opened!" after the
// last; the descriptor or -1. truncate empties an existing file.
int OpenImportRunFile(const std::wstring& path, bool truncate);
// For tests: the pause between the attempts; null restores the real one.
void SetImportRunFileRetryPause(ImportPause pause);

} // namespace kez::import
