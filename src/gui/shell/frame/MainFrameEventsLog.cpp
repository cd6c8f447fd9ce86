/*
 * Turns each log row into one line of the events log and reads the logging options afresh whenever
 * the log asks, so a changed option needs no restart of the log.
 */
#include "gui/shell/frame/MainFrameEventsLog.h"

#include "base/abstractdata/RowLog.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLogging.h"

#include <string>
#include <vector>

bool COptionsLoggingSettings::IsWriteLogOn() const
{
    return m_options.CopyValue<bool>(COptionsLogging::idWriteLog);
}

std::wstring COptionsLoggingSettings::GetLogDir() const
{
    return m_options.CopyValue<std::wstring>(COptionsLogging::idLogDir);
}

std::wstring COptionsLoggingSettings::GetLogFile() const
{
    return m_options.CopyValue<std::wstring>(COptionsLogging::idLogFile);
}

CMainFrameEventsLog::CMainFrameEventsLog()
    : CMainFrameEventsLog(*CKezDbManagerOptions::GetInstance()->GetOptionsLogging())
{
}

// m_log is built on m_settings, so m_settings must stay declared before it in the class.
CMainFrameEventsLog::CMainFrameEventsLog(const COptionsLogging& options) : m_settings(options), m_log(m_settings) {}

bool CMainFrameEventsLog::WriteEventsLogLine(const CRowLog* row)
{
    if (row == nullptr)
        return false;
    std::vector<std::string> fields;
    return m_log.WriteFields(row->GetLogFields(fields));
}
