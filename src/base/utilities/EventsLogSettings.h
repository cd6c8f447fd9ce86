#pragma once

#include <string>

// What the events log reads of the logging options; the application supplies them from
// its option set, tests from a fake.
class IEventsLogSettings
{
public:
    virtual ~IEventsLogSettings() = default;

    // "WriteLog"
    virtual bool IsWriteLogOn() const = 0;
    // "LogDir"; empty writes no events log.
    virtual std::wstring GetLogDir() const = 0;
    // "LogFile"; empty stands for "Kez QZ Manager - Events.log".
    virtual std::wstring GetLogFile() const = 0;
};
