/*
 * Fills the importer settings for a server looked up by its id, or gives none when its slot is
 * empty.
 */
#include "gui/monitor/checkserver/threads/TavikServerSettings.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/LightLock.h"

namespace kez::monitor {

std::optional<TalmoQZImporterWrapper::SImporterSettingsNative> MakeTavikSettings(std::uint16_t serverId)
{
    TalmoQZImporterWrapper::SImporterSettingsNative settings(L"Kez QZ Tavik Server Check");
    settings.iIntegrityLevel = 4;
    // Taken before the lookup and held until the return, because the server pointer is used up to
    // there.
    CVLightLockGuard guard(CKezDbServers::GetLock());
    const CKezDbServer* server = CKezDbServers::GetTable().GetSlot(serverId);
    if (server == nullptr)
        return std::nullopt;
    settings.strDestinationConnection = server->GetConnectionString();
    return settings;
}

} // namespace kez::monitor
