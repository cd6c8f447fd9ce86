#pragma once

#include "base/utilities/EventsLog.h"
#include "base/utilities/EventsLogSettings.h"

#include <memory>

class CRowLog;
class COptionsLogging;

// The logging options as the events log reads them, each time it asks.
class COptionsLoggingSettings : public IEventsLogSettings
{
public:
    // options is not owned and must outlive this object.
    explicit COptionsLoggingSettings(const COptionsLogging& options) : m_options(options) {}

    bool IsWriteLogOn() const override;
    std::wstring GetLogDir() const override;
    std::wstring GetLogFile() const override;

private:
    const COptionsLogging& m_options;
};

// The main frame's events log: each log row that reaches the main frame becomes one line
// of the file the logging options name. UI thread only.
class CMainFrameEventsLog
{
public:
    // Reads the application's logging options.
    CMainFrameEventsLog();
    // options is not owned and must outlive the log.
    explicit CMainFrameEventsLog(const COptionsLogging& options);
    CMainFrameEventsLog(const CMainFrameEventsLog&) = delete;
    CMainFrameEventsLog& operator=(const CMainFrameEventsLog&) = delete;

    // False for a null row, when the log cannot be set up (the logger's name then holds
    // the marker of the cause) or the write fails; true when written or logging is off.
    bool WriteEventsLogLine(const CRowLog* row);

    const CLogger& GetLogger() const { return m_log.GetLogger(); }

private:
    COptionsLoggingSettings m_settings;
    CEventsLog m_log;
};
