#pragma once

#include "base/utilities/Logger.h"

#include <string>
#include <string_view>
#include <vector>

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

    // Appends a row given as its fields: each field escaped (EscapeField) and the fields
    // joined by tabs, so the row stays one line of the right number of columns. True
    // when written, or when "WriteLog" is off (which counts as done); false when the log
    // is not available or the write failed.
    bool WriteFields(const std::vector<std::string>& fields);
    // Appends a row's ready text, its tabs kept as the separators: backslashes, carriage
    // returns and line feeds are escaped as in EscapeField, so it stays one line.
    bool WriteRow(const std::string& rowText);

    // A field's text for the log: a backslash doubled, a tab, carriage return and line
    // feed written as "\t", "\r" and "\n".
    static std::string EscapeField(std::string_view text);

    const CLogger& GetLogger() const { return m_logger; }

private:
    bool SetUp();
    bool WriteLine(const std::string& line);

    const IEventsLogSettings& m_settings;
    CLogger m_logger;
};
