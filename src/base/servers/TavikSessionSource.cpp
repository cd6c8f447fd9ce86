#include "base/servers/TavikSessionSource.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/LightLock.h"

namespace KezServers {

namespace {

class CExecuteSessionLease : public kez::tavik::ISessionLease
{
public:
    explicit CExecuteSessionLease(std::unique_ptr<CVAcquireExecuteSession> borrow) : m_borrow(std::move(borrow)) {}
    CKezDbI& Session() override { return *m_borrow->GetSession(); }

private:
    std::unique_ptr<CVAcquireExecuteSession> m_borrow;
};

CTavikSessionSource g_source;

} // namespace

std::uint16_t CTavikSessionSource::FindServer(const kez::tavik::SServerConnectionValues& values)
{
    if (values.server.empty() || values.database.empty())
        return 0;
    CVLightLockGuard guard(CKezDbServers::GetLock());
    const CKezDbServersNoTS& table = CKezDbServers::GetTable();
    const std::uint16_t count = table.GetNumberOfIdsHandedOut();
    for (std::uint16_t id = 1; id <= count; ++id) {
        const CKezDbServer* server = table.GetSlot(id);
        if (server == nullptr || !server->IsOpen())
            continue;
        if (kez::utils::EqualsNoCase(server->GetHost(), values.server) &&
            kez::utils::EqualsNoCase(server->GetServerName(), values.database) && server->GetUserName() == values.user)
            return id;
    }
    return 0;
}

std::unique_ptr<kez::tavik::ISessionLease>
CTavikSessionSource::Acquire(const kez::tavik::SServerConnectionValues& values, const std::wstring& purpose)
{
    const std::uint16_t serverId = FindServer(values);
    if (serverId == 0)
        return nullptr;
    auto borrow = std::make_unique<CVAcquireExecuteSession>(serverId, purpose, nullptr);
    if (borrow->GetSession() == nullptr)
        return nullptr;
    return std::make_unique<CExecuteSessionLease>(std::move(borrow));
}

void CTavikSessionSource::Install()
{
    kez::tavik::SetSessionSource(&g_source);
}

void CTavikSessionSource::Remove()
{
    // Another source installed later stays.
    kez::tavik::ISessionSource* previous = kez::tavik::SetSessionSource(nullptr);
    if (previous != &g_source)
        kez::tavik::SetSessionSource(previous);
}

} // namespace KezServers
