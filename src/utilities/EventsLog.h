#pragma once

#include "utilities/Logger.h"

#include <string>

class IEventsLogSettings;

// The events log of the main frame: one line per log row, in the file that the logging
// options name. The file is set up on the first row only; a failed set-up leaves its
// reason in the logger's name ("I 1" no folder configured, "I 2" the folder cannot be
// created, "I 3" the file cannot be opened) and nothing is written for the rest of the
// run, whatever the options say later. Used on the main frame's UI thread only.
class CEventsLog
{
public:
    static constexpr wchar_t kDefaultLogFile[] = L"Kez QZ Manager - Events.log";
    static constexpr wchar_t kNoFolder[] = L"I 1";
    static constexpr wchar_t kFolderNotCreated[] = L"I 2";
    static constexpr wchar_t kFileNotOpened[] = L"I 3";

    // settings is not owned and must outlive the log.
    explicit CEventsLog(const IEventsLogSettings& settings);
    CEventsLog(const CEventsLog&) = delete;
    CEventsLog& operator=(const CEventsLog&) = delete;

    // Appends the row's own one-line text. True when written, or when "WriteLog" is off
    // (which counts as done); false when the log is not available or the write failed.
    bool WriteRow(const std::string& rowText);

    const CLogger& GetLogger() const { return m_logger; }

private:
    bool SetUp();

    const IEventsLogSettings& m_settings;
    CLogger m_logger;
};
