/*
 * Holds the registry's table and works out which other spellings name the same host.
 * GetServerIndexes walks the keys and filters them with CheckServerRequirements, while
 * GetHostAliases touches no table data and asks the name resolution instead. RegisterLocked calls
 * the latter for a host it has not seen and stores the result in m_aliases.
 */
#include "base/servers/KezDbServersNoTS.h"

#include "base/platform/kezdbi/KezQZI_Triplet.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

// The library resolves a host together with a naming-service port; the port does not change
// the answer.
KezQZI_Triplet Resolve(const std::wstring& host)
{
    return KezQZI_Triplet(std::string(), ToUtf8(host), KezQZI_Triplet::kDefaultPort);
}

} // namespace

CKezDbServersNoTS::CKezDbServersNoTS()
{
    // Room for the full number of ids up front, so adding a server does not move the vector.
    m_servers.reserve(kMaxServers);
}

// Empties ids first. The set sorts by number, so the ids come out ascending whatever the key order
// is.
std::size_t CKezDbServersNoTS::GetServerIndexes(std::set<std::uint16_t>& ids, std::uint32_t requirements) const
{
    ids.clear();
    for (const auto& [key, index] : m_keys) {
        const auto id = static_cast<std::uint16_t>(index + 1);
        CKezDbServer* server = GetSlot(id);
        if (server != nullptr && CKezDbServers::CheckServerRequirements(server, requirements))
            ids.insert(id);
    }
    return ids.size();
}

void CKezDbServersNoTS::GetHostAliases(const std::wstring& fullNameOrHost, std::set<std::wstring>& spellings)
{
    const std::size_t at = fullNameOrHost.find(L'@');
    const std::wstring host = at == std::wstring::npos ? fullNameOrHost : fullNameOrHost.substr(at + 1);
    spellings.clear();

    const std::wstring upperHost = kez::win::UpperCase(host);
    // The host itself is in the result even when the resolution finds nothing.
    spellings.insert(upperHost);
    const KezQZI_Triplet triplet = Resolve(host);
    const bool local = CKezDbServers::IsLocalHost(upperHost);
    const std::wstring& computerName = GetLocalComputerName();
    if (local) {
        if (upperHost != L"LOCALHOST")
            spellings.insert(L"LOCALHOST");
        const KezQZI_Triplet computer = Resolve(computerName);
        for (const std::string& address : computer.GetHostAddresses())
            spellings.insert(FromUtf8(address));
    }
    // A short name of this computer is the local host as well.
    const auto addLocalWhenComputer = [&](const std::wstring& shortName) {
        if (!local && shortName == computerName) {
            spellings.insert(L"LOCALHOST");
            spellings.insert(L"127.0.0.1");
        }
    };
    // For "srv.lan" the short name "srv" is tried too. Names are added in the letter case the
    // resolver gives; RegisterLocked upper-cases them before storing.
    for (const std::string& narrowName : triplet.GetHostNames()) {
        const std::wstring name = FromUtf8(narrowName);
        spellings.insert(name);
        const std::size_t dot = name.find(L'.');
        if (dot == std::wstring::npos)
            continue;
        const std::wstring shortName = name.substr(0, dot);
        // A short name already in the set needs no second resolution.
        if (spellings.count(shortName) != 0) {
            addLocalWhenComputer(shortName);
        } else if (Resolve(shortName).GetOfficialHostName() == triplet.GetOfficialHostName()) {
            // Only a short name that leads back to the same machine is one of its spellings.
            spellings.insert(shortName);
            addLocalWhenComputer(shortName);
        }
    }
    for (const std::string& address : triplet.GetHostAddresses())
        spellings.insert(FromUtf8(address));
}

// The four containers go together: the size of m_keys decides which ids are valid, and GetSlot
// indexes m_servers by it.
void CKezDbServersNoTS::Clear()
{
    m_servers.clear();
    m_keys.clear();
    m_names.clear();
    m_aliases.clear();
}
