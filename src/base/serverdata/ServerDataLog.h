#pragma once

// The events-log rows the server data writes (warnings about caches that could not be
// loaded). The application installs its events log at start-up; until then the rows are
// dropped.

#include <cstdint>
#include <string>

class IServerDataLog
{
public:
    // The kinds of the events log.
    static constexpr unsigned int kInformation = 2;
    static constexpr unsigned int kWarning = 4;
    static constexpr unsigned int kError = 8;

    virtual ~IServerDataLog() = default;
    virtual void LogMessage(unsigned int kind, const std::wstring& text) = 0;
};

namespace KezServerData {

// Not owned; it must outlive every use. Returns the one it replaces.
IServerDataLog* SetServerDataLog(IServerDataLog* log);
IServerDataLog* GetServerDataLog();

// A warning row that names the server or archive by its id.
void LogWarning(const std::wstring& text, std::uint16_t serverId);

} // namespace KezServerData
