#include "base/abstractdata/RowLog.h"

#include "base/abstractdata/RowLogTexters.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/TextConversion.h"

#include <vector>

namespace {

// The wide fields of a line: text as it is for the wide form, UTF-8 for the narrow one.
void AppendField(std::string& line, const std::wstring& text)
{
    line += kez::utils::ToUtf8(text);
}
void AppendField(std::wstring& line, const std::wstring& text)
{
    line += text;
}
// Version and number texts are 8-bit already.
void AppendNarrowField(std::string& line, const std::string& text)
{
    line += text;
}
void AppendNarrowField(std::wstring& line, const std::string& text)
{
    line += kez::utils::FromUtf8(text, true);
}

// The eleven fields of the events-log line, in their order.
template <class String> std::vector<String> BuildLogFields(const CRowLog& row)
{
    std::vector<String> fields(11);
    std::wstring text;
    if (const AD<CTimeVQZA>* time = row.GetTime()) {
        const CTimeVQZA* value = time->Get();
        ADTexterEventTime().GetText(text, value ? *value : KezAD::GetSharedDefault<CTimeVQZA>());
        AppendField(fields[0], text);
    }
    AppendField(fields[1], ADTexterDataLogEvent().GetText(text, row.GetEventLevel()));
    AppendField(fields[2], row.GetCause());
    AppendField(fields[3], row.GetDetail());
    const std::wstring server = row.GetServer();
    AppendField(fields[4], server);
    AppendNarrowField(fields[5], std::to_string(row.GetThread()));
    AppendField(fields[6], server);
    AppendNarrowField(fields[7], std::to_string(row.GetSessionID()));
    AppendField(fields[8], row.GetApplication());
    AppendNarrowField(fields[9], row.GetClientVersion().ToString(true));
    AppendNarrowField(fields[10], row.GetServerVersion().ToString(true));
    return fields;
}

template <class String, class Char> String& BuildLogLine(const CRowLog& row, String& line, Char separator)
{
    String result;
    const std::vector<String> fields = BuildLogFields<String>(row);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            result += separator;
        result += fields[i];
    }
    line = std::move(result);
    return line;
}

} // namespace

CRowLog::CRowLog(const std::wstring& cause, const CTimeVQZA& time, unsigned int thread, unsigned int level,
                 const std::wstring& server, unsigned int sessionId, const std::wstring& application)
{
    SetEventLevel(level);
    SetCause(cause);
    SetTime(time);
    SetThread(thread);
    SetServer(server);
    SetSessionID(sessionId);
    SetApplication(application);
}

CRowLog::CRowLog(const std::wstring& cause, const CTimeVQZA& time, unsigned int thread, unsigned int level,
                 unsigned short serverId)
{
    SetEventLevel(level);
    SetCause(cause);
    SetTime(time);
    SetThread(thread);
    SetServer(serverId);
}

CRowLog::CRowLog(const CRowLog& other) : CRowSpecialized()
{
    SetEventLevel(other.GetEventLevel());
    SetCause(other.GetCause());
    const AD<CTimeVQZA>* time = other.GetTime();
    SetTime(time ? other.GetColumn<CTimeVQZA>(eColTime) : CTimeVQZA(0));
    SetThread(other.GetThread());
    SetServer(other.GetServer());
    SetSessionID(other.GetSessionID());
    SetApplication(other.GetApplication());
    SetClientVersion(other.GetClientVersion());
    SetServerVersion(other.GetServerVersion());
    SetDetail(other.GetDetail());
}

bool CRowLog::SetEventLevel(unsigned int level)
{
    if (level != 0)
        SetOrAddColumn(eColEvent, level);
    return true;
}

bool CRowLog::SetCause(const std::wstring& cause)
{
    if (!cause.empty())
        SetOrAddColumn(eColCause, cause);
    return true;
}

bool CRowLog::SetTime(const CTimeVQZA& time)
{
    const CTimeVQZA value = time.GetTime() == 0 ? CTimeVQZA(_time64(nullptr)) : time;
    return AddColumn(eColTime, value);
}

bool CRowLog::SetThread(unsigned int thread)
{
    if (thread == kNoThread)
        return true;
    SetOrAddColumn(eColThread, thread == 0 ? static_cast<unsigned int>(GetCurrentThreadId()) : thread);
    return true;
}

bool CRowLog::SetServer(const std::wstring& server)
{
    if (server == L"N/A") {
        RemoveValue(eColServer);
        return true;
    }
    if (!server.empty())
        SetOrAddColumn(eColServer, server);
    return true;
}

bool CRowLog::SetServer(unsigned short serverId)
{
    // The directory answers an empty name for an index without a connected server.
    const std::wstring name = KezAD::GetServerDisplayName(serverId);
    if (!name.empty())
        SetOrAddColumn(eColServer, name);
    return true;
}

bool CRowLog::SetSessionID(unsigned int sessionId)
{
    if (sessionId != 0 && sessionId != 0xFFFFFFFF)
        SetOrAddColumn(eColSessionID, sessionId);
    return true;
}

bool CRowLog::SetApplication(const std::wstring& application)
{
    if (!application.empty())
        SetOrAddColumn(eColApplication, application);
    return true;
}

bool CRowLog::SetClientVersion(const DBVERSION& version)
{
    if (!version.IsEmpty())
        SetOrAddColumn(eColClientVersion, version);
    return true;
}

bool CRowLog::SetServerVersion(const DBVERSION& version)
{
    if (!version.IsEmpty())
        SetOrAddColumn(eColServerVersion, version);
    return true;
}

bool CRowLog::SetDetail(const std::wstring& detail)
{
    if (!detail.empty())
        SetOrAddColumn(eColDetail, detail);
    return true;
}

std::string& CRowLog::GetLogLine(std::string& line, char separator) const
{
    return BuildLogLine(*this, line, separator);
}

std::wstring& CRowLog::GetLogLine(std::wstring& line, wchar_t separator) const
{
    return BuildLogLine(*this, line, separator);
}

std::vector<std::string>& CRowLog::GetLogFields(std::vector<std::string>& fields) const
{
    fields = BuildLogFields<std::string>(*this);
    return fields;
}
