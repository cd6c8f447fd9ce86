/*
 * Keeps the process's list of logged-in servers and turns full names, ids and pointers into one
 * another. Registration and look-ups by name share FindServerIdByName, which goes from a host
 * spelling to registered hosts and from there to an id. The public look-ups take the static lock
 * themselves, while FindServerIdByName and RegisterLocked expect it to be held. RegisterServer
 * also subscribes the instance to the server's notifications, which arrive on the library's thread
 * and are posted to the main window. UnregisterServer ends that subscription but keeps the id.
 */
#include "base/servers/KezDbServers.h"

#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/TextConversion.h"

#include <atomic>
#include <new>
#include <set>
#include <vector>

using kez::utils::FromUtf8;

namespace {

// Atomic because SetMainWindow and the notifications on the library's thread may touch it at the
// same time, without the registry's lock.
std::atomic<HWND> g_hMainWindow{nullptr};

// Tested as a bit of the session priority: a replication connection with it set is not refused for
// being one.
constexpr std::uint32_t kPriorityReplicationAllowed = 2048;
constexpr int kAdministratorUserId = 1;
constexpr int kAdministratorsGroupId = 1;

} // namespace

// Registered with its wParam marked as owning an SServerChangedPara; g_msgConnectionLost carries a
// borrowed pointer and is registered plainly.
const UINT CKezDbServers::g_msgServerChanged = kez::win::RegisterWindowMessageOwned<SServerChangedPara>(
    L"CKezDbServers::g_msgServerChanged", kez::win::EParamOwner::WParam);

const UINT CKezDbServers::g_msgConnectionLost = RegisterWindowMessageW(L"CKezDbServers::g_msgConnectionLost");

CKezDbServers::CKezDbServers()
{
    m_pPreviousLookup = KezServers::SetRegisteredServerLookup(this);
    m_pPreviousConnections = KezAD::GetServerConnections();
    KezAD::SetServerConnections(this);
}

// Puts the earlier look-ups back, but only where this instance is still the one installed. The
// connections have a getter to ask first. For the server look-up the code swaps and inspects what
// came out: if that was someone else's, a second swap reinstalls it.
CKezDbServers::~CKezDbServers()
{
    if (KezAD::GetServerConnections() == this)
        KezAD::SetServerConnections(m_pPreviousConnections);
    IRegisteredServerLookup* installed = KezServers::SetRegisteredServerLookup(m_pPreviousLookup);
    if (installed != this)
        KezServers::SetRegisteredServerLookup(installed);
}

CKezDbServersNoTS& CKezDbServers::GetTable()
{
    // Never destroyed: connections may still ask while the singletons go at exit.
    static auto* table = new CKezDbServersNoTS();
    return *table;
}

CVLightLock& CKezDbServers::GetLock()
{
    static auto* lock = new CVLightLock();
    return *lock;
}

// Requirements 0 let each logged-in server through, so only empty slots are left out. The result
// is a snapshot: a server that registers later is not in it.
std::map<std::uint16_t, CKezDbServer*> CKezDbServers::GetConnectedServers()
{
    std::map<std::uint16_t, CKezDbServer*> servers;
    CVLightLockGuard guard(GetLock());
    const CKezDbServersNoTS& table = GetTable();
    std::set<std::uint16_t> ids;
    table.GetServerIndexes(ids, 0);
    for (std::uint16_t id : ids)
        if (CKezDbServer* server = table.GetSlot(id))
            servers.emplace(id, server);
    return servers;
}

void CKezDbServers::SetMainWindow(HWND window)
{
    g_hMainWindow.store(window);
}

HWND CKezDbServers::GetMainWindow()
{
    return g_hMainWindow.load();
}

// Compares text and resolves nothing, so this computer's own name gives false.
bool CKezDbServers::IsLocalHost(const std::wstring& host)
{
    return host == L"127.0.0.1" || kez::win::UpperCase(host) == L"LOCALHOST";
}

// Works in two steps: m_aliases gives the registered hosts behind a spelling, then m_keys is tried
// with the name plus each of them. For "core@srv" the name is "core", the host "SRV" and the key
// "coreSRV"; the name keeps its letter case, the host does not.
std::uint16_t CKezDbServers::FindServerIdByName(const CKezDbServersNoTS& table, const std::wstring& fullName,
                                                std::wstring* key, CKezDbServer** server, bool* invalid,
                                                std::wstring* name, std::wstring* host, std::wstring* matchedHost)
{
    // The first '@' splits the text. "core" and "core@" are invalid, while "@SRV" passes with an
    // empty name.
    const std::size_t at = fullName.find(L'@');
    const bool isInvalid = fullName.empty() || at == std::wstring::npos || at + 1 == fullName.size();
    if (invalid != nullptr)
        *invalid = isInvalid;
    if (server != nullptr)
        *server = nullptr;
    // For an invalid name, key, name and host stay as the caller left them; invalid and server
    // have been set by now.
    if (isInvalid)
        return 0;

    const std::wstring serverName = fullName.substr(0, at);
    const std::wstring upperHost = kez::win::UpperCase(fullName.substr(at + 1));
    if (key != nullptr)
        *key = serverName + upperHost;
    if (name != nullptr)
        *name = serverName;
    if (host != nullptr)
        *host = upperHost;

    // A spelling that no registration recorded counts as unknown; nothing is resolved here, so a
    // look-up does not wait for the network.
    const auto spelling = table.m_aliases.find(upperHost);
    if (spelling == table.m_aliases.end())
        return 0;
    std::uint16_t index = 0;
    const std::wstring* found = nullptr;
    for (const std::wstring& registeredHost : spelling->second) {
        const auto hit = table.m_keys.find(serverName + registeredHost);
        if (hit != table.m_keys.end()) {
            index = hit->second;
            found = &registeredHost;
            break;
        }
    }
    if (found == nullptr)
        return 0;
    if (matchedHost != nullptr)
        *matchedHost = *found;

    // Table indexes start at 0 and ids at 1, which keeps 0 free for "unknown": index 0 is id 1.
    const auto id = static_cast<std::uint16_t>(index + 1);
    // RegisterLocked relies on this branch: by passing no server it also learns the id of a
    // logged-out one.
    if (server == nullptr)
        return id;
    *server = table.GetSlot(id);
    return *server != nullptr ? id : 0;
}

bool CKezDbServers::CheckServerRequirements(const CKezDbServerBase* connection, std::uint32_t requirements)
{
    if (connection == nullptr)
        return false;
    if ((requirements & kRequireNoReplication) != 0 &&
        connection->GetServerType() == CVDBConstants::eServerTypeReplication &&
        (connection->GetSessionPriority() & kPriorityReplicationAllowed) == 0)
        return false;
    // The administrator test settles the answer on its own: with flags 3 (group and administrator)
    // the group is not looked at.
    if ((requirements & kRequireAdministrator) != 0)
        return connection->GetUser().GetID() == kAdministratorUserId;
    if ((requirements & (kRequireAdministratorsGroup | kRequireNoReplication)) == 0)
        return true;
    return connection->GetUser().GetGroupID() == kAdministratorsGroupId;
}

CKezDbServer* CKezDbServers::GetServer(unsigned short id) const
{
    CVLightLockGuard guard(GetLock());
    return GetTable().GetSlot(id);
}

const std::wstring* CKezDbServers::GetServerName(std::uint16_t id) const
{
    CVLightLockGuard guard(GetLock());
    const CKezDbServersNoTS& table = GetTable();
    if (!table.IsValidId(id))
        return nullptr;
    const auto it = table.m_names.find(id);
    return it != table.m_names.end() ? &it->second : nullptr;
}

// Looks the name up without asking for the server, so id is filled for a logged-out one too, and
// then reads the slot. An unknown name gives id 0, whose slot is null.
CKezDbServer* CKezDbServers::GetServerByName(const std::wstring& fullName, std::uint16_t* id) const
{
    CVLightLockGuard guard(GetLock());
    const CKezDbServersNoTS& table = GetTable();
    const std::uint16_t found = FindServerIdByName(table, fullName);
    if (id != nullptr)
        *id = found;
    return table.GetSlot(found);
}

std::uint16_t CKezDbServers::GetServerIdByName(const std::wstring& fullName, CKezDbServer** server, bool* invalid,
                                               std::wstring* name, std::wstring* host) const
{
    CVLightLockGuard guard(GetLock());
    return FindServerIdByName(GetTable(), fullName, nullptr, server, invalid, name, host);
}

// Walks the keys, of which there is one per id, and skips empty slots. The three filters are
// independent, and a server has to pass each one that is switched on.
std::uint16_t CKezDbServers::GetNumberOfServers(bool skipReplication, bool administratorsOnly, bool skipLocal) const
{
    CVLightLockGuard guard(GetLock());
    const CKezDbServersNoTS& table = GetTable();
    std::uint16_t count = 0;
    for (const auto& [key, index] : table.m_keys) {
        CKezDbServer* server = table.GetSlot(static_cast<std::uint16_t>(index + 1));
        if (server == nullptr)
            continue;
        if (skipReplication && server->GetServerType() == CVDBConstants::eServerTypeReplication)
            continue;
        if (administratorsOnly && server->GetUser().GetGroupID() != kAdministratorsGroupId)
            continue;
        if (skipLocal && IsLocalHost(server->GetHost()))
            continue;
        ++count;
    }
    return count;
}

CKezDbServer* CKezDbServers::GetFirstServer() const
{
    CVLightLockGuard guard(GetLock());
    const CKezDbServersNoTS& table = GetTable();
    // Key order is not id order: "alphaSRV" with id 2 comes before "betaSRV" with id 1.
    for (const auto& [key, index] : table.m_keys) {
        if (CKezDbServer* server = table.GetSlot(static_cast<std::uint16_t>(index + 1)))
            return server;
    }
    return nullptr;
}

std::uint16_t CKezDbServers::RegisterServer(CKezDbServer* server)
{
    if (server == nullptr)
        return 0;
    // The block ends the lock before the distributors are called. The handler for a lost
    // connection takes the same lock, so it should not be held during calls into them.
    std::uint16_t id = 0;
    {
        CVLightLockGuard guard(GetLock());
        id = RegisterLocked(server);
    }
    if (id != 0) {
        server->Register(static_cast<CKezDbServerServerChangedReceiver*>(this), true);
        server->CConnectionLostDistributor::Register(static_cast<CConnectionLostReceiver*>(this), true);
    }
    return id;
}

// Ends in one of three ways: a known name gets its old id back, an unusable name or a full table
// gives 0, and a new name is appended with the next id.
std::uint16_t CKezDbServers::RegisterLocked(CKezDbServer* server)
{
    CKezDbServersNoTS& table = GetTable();
    const std::wstring fullName = CKezDbServerBase::GetDisplayName(server);
    std::wstring key;
    std::wstring name;
    std::wstring upperHost;
    std::wstring matchedHost;
    bool invalid = false;
    const std::uint16_t known =
        FindServerIdByName(table, fullName, &key, nullptr, &invalid, &name, &upperHost, &matchedHost);

    if (known != 0) {
        // Fills the slot only when it is empty; a server already in it stays.
        if (table.IsValidId(known) && table.m_servers[known - 1] == nullptr)
            table.m_servers[known - 1] = server;
        if (!matchedHost.empty() && matchedHost != upperHost) {
            // Found through another spelling: from now on the server is keyed by its own.
            const std::uint16_t index = known - 1;
            const std::size_t removed = table.m_keys.erase(name + matchedHost);
            // Fails when the new key already belongs to an entry. The old key then has to go back,
            // because the size of m_keys is the number of ids handed out, and one key fewer would
            // make the highest id invalid.
            if (!table.m_keys.emplace(key, index).second) {
                if (removed != 0)
                    table.m_keys.emplace(name + matchedHost, index);
                return known;
            }
            table.m_names[known] = fullName;
            // The key now ends in the new host, so each spelling that led to the old one must lead
            // to the new one too. The old host stays listed because other servers may still be
            // keyed by it.
            for (auto& [spelling, hosts] : table.m_aliases) {
                if (hosts.count(matchedHost) != 0)
                    hosts.insert(upperHost);
            }
        }
        return known;
    }

    if (invalid || table.GetNumberOfIdsHandedOut() >= CKezDbServersNoTS::kMaxServers)
        return 0;
    // Also the position push_back will fill, because m_servers and m_keys grow together.
    const auto index = table.GetNumberOfIdsHandedOut();
    const auto id = static_cast<std::uint16_t>(index + 1);
    // Each step undoes the ones before when it fails, so a failed registration leaves no trace.
    bool keyInserted = false;
    try {
        // Copied before the table is touched, so running out of memory here leaves nothing to take
        // back.
        std::wstring copy = fullName;
        table.m_servers.push_back(server);
        keyInserted = table.m_keys.emplace(key, index).second;
        if (!keyInserted || !table.m_names.emplace(id, std::move(copy)).second) {
            if (keyInserted)
                table.m_keys.erase(key);
            table.m_servers.resize(index);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        if (keyInserted)
            table.m_keys.erase(key);
        table.m_servers.resize(index);
        return 0;
    }

    // Every spelling of the host leads to the new server; a host known before takes the
    // spellings of the host first registered for it.
    auto own = table.m_aliases.find(upperHost);
    const bool hostIsNew = own == table.m_aliases.end();
    std::wstring firstRegistered;
    if (hostIsNew)
        own = table.m_aliases.emplace(upperHost, std::set<std::wstring>()).first;
    else if (!own->second.empty())
        firstRegistered = *own->second.begin();
    own->second.insert(upperHost);

    std::vector<std::wstring> spellings;
    // Names are resolved only for a host not seen before. A known one reuses the recorded
    // spellings, which spares a wait on the network while the lock is held.
    if (hostIsNew) {
        std::set<std::wstring> aliases;
        CKezDbServersNoTS::GetHostAliases(upperHost, aliases);
        spellings.assign(aliases.begin(), aliases.end());
    } else {
        for (const auto& [spelling, hosts] : table.m_aliases) {
            if (hosts.count(firstRegistered) != 0)
                spellings.push_back(spelling);
        }
    }
    for (const std::wstring& spelling : spellings) {
        const std::wstring upper = kez::win::UpperCase(spelling);
        auto it = table.m_aliases.find(upper);
        if (it == table.m_aliases.end()) {
            if (!hostIsNew)
                break;
            it = table.m_aliases.emplace(upper, std::set<std::wstring>()).first;
        }
        it->second.insert(upperHost);
    }
    return id;
}

// Empties the slot but leaves key, name and aliases, which is how a later RegisterServer finds the
// same id. A known server that is already logged out gives true as well.
bool CKezDbServers::UnregisterServer(const std::wstring& fullName)
{
    CKezDbServer* removed = nullptr;
    bool valid = false;
    {
        CVLightLockGuard guard(GetLock());
        CKezDbServersNoTS& table = GetTable();
        const std::uint16_t id = FindServerIdByName(table, fullName);
        if (id == 0)
            return false;
        valid = table.IsValidId(id);
        if (valid) {
            removed = table.m_servers[id - 1];
            table.m_servers[id - 1] = nullptr;
        }
    }
    if (removed != nullptr) {
        removed->UnRegister(static_cast<CKezDbServerServerChangedReceiver*>(this));
        removed->CConnectionLostDistributor::UnRegister(static_cast<CConnectionLostReceiver*>(this));
    }
    return valid;
}

// The post returns before the window handles the message, so the record has to be copied. After a
// successful post the copy belongs to the window.
void CKezDbServers::OnNotification(const SServerChangedPara& para)
{
    const HWND window = GetMainWindow();
    if (window == nullptr)
        return;
    auto* copy = new SServerChangedPara(para);
    // A post that fails leaves the copy with us.
    if (!PostMessageW(window, g_msgServerChanged, reinterpret_cast<WPARAM>(copy), 0))
        delete copy;
}

void CKezDbServers::OnNotification(const SConnectionLostPara& para)
{
    const HWND window = GetMainWindow();
    if (window == nullptr || para.connection == nullptr)
        return;
    CKezDbServer* server = GetRegisteredServerByName(CKezDbServerBase::GetDisplayName(para.connection));
    // A pool session has the same display name as the registered server but is another object, so
    // comparing addresses filters it out.
    if (server == nullptr || static_cast<CKezDbServerBase*>(server) != para.connection)
        return;
    PostMessageW(window, g_msgConnectionLost, reinterpret_cast<WPARAM>(server), 0);
}

// Passes a server pointer to the search, so a logged-out server gives null just like an unknown
// name.
CKezDbServer* CKezDbServers::GetRegisteredServerByName(const std::wstring& fullName) const
{
    CVLightLockGuard guard(GetLock());
    CKezDbServer* server = nullptr;
    FindServerIdByName(GetTable(), fullName, nullptr, &server);
    return server;
}

// For the user "admin" on "core@SRV" this gives "core@SRV (admin)".
std::wstring CKezDbServers::GetNameAndUser(unsigned short serverIndex) const
{
    CKezDbServer* server = GetServer(serverIndex);
    if (server == nullptr)
        return std::wstring();
    return CKezDbServerBase::GetDisplayName(server) + L" (" + server->GetUserName() + L")";
}
