#include "gui/controls/KezDbServerList.h"

#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/KezDebug.h"

#include <map>
#include <vector>

namespace {

constexpr std::uint16_t kUnknownServer = CKezDbServersNoTS::kUnknownServer;
constexpr std::uint16_t kNoServer = CKezDbServersNoTS::kNoServer;

} // namespace

const UINT CKezDbServerList::m_msgAttachServer = RegisterWindowMessageW(L"CKezDbServerList::m_msgAttachServer");

CKezDbServerList::CKezDbServerList(bool doCallPostAttachServer, bool doCallPreDetachServer)
    : the_bDoCallPostAttachServer(doCallPostAttachServer), the_bDoCallPreDetachServer(doCallPreDetachServer)
{
}

CKezDbServerList::~CKezDbServerList() = default;

CKezDbServer* CKezDbServerList::FindServer(std::uint16_t serverId)
{
    if (serverId == kUnknownServer || serverId == kNoServer)
        return nullptr;
    CVLightLockGuard guard(CKezDbServers::GetLock());
    return CKezDbServers::GetTable().GetSlot(serverId);
}

std::uint16_t CKezDbServerList::FindServerId(const CKezDbServer* server)
{
    if (server == nullptr)
        return kUnknownServer;
    CVLightLockGuard guard(CKezDbServers::GetLock());
    const CKezDbServersNoTS& table = CKezDbServers::GetTable();
    for (std::size_t i = 0; i < table.m_servers.size() && i < CKezDbServersNoTS::kMaxServers; ++i) {
        if (table.m_servers[i] == server)
            return static_cast<std::uint16_t>(i + 1);
    }
    return kUnknownServer;
}

bool CKezDbServerList::AttachServer(std::uint16_t serverId, bool select)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerList::AttachServer");
    CKezDbServer* server = FindServer(serverId);
    if (server == nullptr || !CanAttachServer(serverId))
        return false;
    {
        CVLightLockGuard guard(m_lock);
        if (!m_setAttached.insert(serverId).second)
            return false;
    }
    if (!the_bDoCallPostAttachServer)
        return true;
    return PostAttachServer(server, select);
}

bool CKezDbServerList::AttachServers(const std::set<std::uint16_t>& serverIds, std::uint16_t selectId, bool selectFirst)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerList::AttachServers");
    std::map<std::uint16_t, CKezDbServer*> accepted;
    for (std::uint16_t id : serverIds) {
        CKezDbServer* server = FindServer(id);
        if (server == nullptr)
            continue;
        std::uint16_t acceptedId = id;
        if (!CanAttachServer(acceptedId))
            continue;
        accepted.emplace(id, server);
    }
    {
        CVLightLockGuard guard(m_lock);
        for (const auto& entry : accepted)
            m_setAttached.insert(entry.first);
    }
    if (the_bDoCallPostAttachServer) {
        bool first = true;
        for (const auto& [id, server] : accepted) {
            const bool select = id == selectId || (first && selectFirst);
            first = false;
            PostAttachServer(server, select);
        }
    }
    return true;
}

bool CKezDbServerList::DetachServer(std::uint16_t serverId, bool selectOther)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerList::DetachServer");
    CKezDbServer* server = FindServer(serverId);
    if (server == nullptr)
        return false;
    if (the_bDoCallPreDetachServer && !PreDetachServer(server, selectOther, false))
        return false;
    CVLightLockGuard guard(m_lock);
    return m_setAttached.erase(serverId) != 0;
}

bool CKezDbServerList::DetachAllServers()
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerList::DetachAllServers");
    const std::set<std::uint16_t> attached = GetAttachedServers();
    if (the_bDoCallPreDetachServer) {
        for (std::uint16_t id : attached) {
            if (CKezDbServer* server = FindServer(id))
                PreDetachServer(server, false, true);
        }
    }
    CVLightLockGuard guard(m_lock);
    for (std::uint16_t id : attached) {
        if (m_setAttached.erase(id) == 0)
            return false;
    }
    return true;
}

bool CKezDbServerList::IsServerAttached(std::uint16_t serverId) const
{
    if (serverId == kUnknownServer)
        return false;
    CVLightLockGuard guard(m_lock);
    return m_setAttached.count(serverId) != 0;
}

std::set<std::uint16_t> CKezDbServerList::GetAttachedServers() const
{
    CVLightLockGuard guard(m_lock);
    return m_setAttached;
}

LRESULT CKezDbServerList::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // Ids beyond 16 bits are no server ids: refused rather than cut down to another id.
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0) ? 0 : 1;
}

bool CKezDbServerList::PostMsgAttachServer(HWND window, std::uint16_t serverId, bool select)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerList::PostMsgAttachServer");
    if (window == nullptr || serverId == kUnknownServer)
        return false;
    PostMessageW(window, m_msgAttachServer, static_cast<WPARAM>(serverId), select ? 1 : 0);
    return true;
}

bool CKezDbServerList::PostAttachServer(CKezDbServer* /*server*/, bool /*select*/)
{
    if (the_bDoCallPostAttachServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallPostAttachServer = true' in the constructor!",
                         false);
    return true;
}

bool CKezDbServerList::PreDetachServer(CKezDbServer* /*server*/, bool /*selectOther*/, bool /*detachingAll*/)
{
    if (the_bDoCallPreDetachServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallPreDetachServer = true' in the constructor!",
                         false);
    return true;
}

bool CKezDbServerList::CanAttachServer(std::uint16_t& /*serverId*/)
{
    return true;
}
