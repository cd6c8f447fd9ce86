#include "base/serverdata/ServerDataLog.h"

#include "base/servers/KezDbServers.h"
#include "base/utilities/ValueConversion.h"

#include <atomic>

namespace KezServerData {

namespace {
std::atomic<IServerDataLog*> g_pLog{nullptr};
} // namespace

IServerDataLog* SetServerDataLog(IServerDataLog* log)
{
    return g_pLog.exchange(log);
}

IServerDataLog* GetServerDataLog()
{
    return g_pLog.load();
}

void LogWarning(const std::wstring& text, std::uint16_t serverId)
{
    if (IServerDataLog* log = GetServerDataLog()) {
        std::wstring source = (serverId >= 257 ? L"Archive " : L"Server ") + kez::utils::ToWString(serverId);
        if (serverId >= 1 && serverId <= 254) {
            if (const std::wstring* name = CKezDbServers::GetInstance()->GetServerName(serverId))
                source = L"Server '" + *name + L"'";
        }
        log->LogMessage(IServerDataLog::kWarning, source + L": " + text);
    }
}

} // namespace KezServerData
