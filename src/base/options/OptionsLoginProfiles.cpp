/*
 * Keeps named login profiles, each a set of server names and a set of deploy agent addresses, in a
 * map. Load fills the map from the registry and drops members that are no longer known; the
 * editing methods change only the map; Write replaces the stored tree when the map differs from
 * the last written copy. The registry methods share one accessor whose current subkey moves as
 * they work, so each sets the key it needs first, and Load and Write point it back to the set's
 * key when they have used it.
 */
#include "base/options/OptionsLoginProfiles.h"

#include "base/options/AutoLoginServersAccess.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsNumberedList.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"

namespace {

std::wstring LastUsedKeyPath()
{
    return GetRegistryRootKeyPath() + L"\\" + COptionsLoginProfiles::g_szLastUsedSection;
}

// The agents of the current deploy-agent options.
std::vector<CVAgent> CurrentDeployAgents()
{
    // Returned by value, so a loop over the result does not depend on the options object staying
    // unchanged.
    return CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecAgents;
}

} // namespace

// The set's key path is remembered here because the accessor is later moved to subkeys, while
// deleting and rewriting need the same starting point each time.
COptionsLoginProfiles::COptionsLoginProfiles(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\login\\profiles", rootKey),
      m_strSetKey(GetKeyPath())
{
}

COptionsLoginProfiles::COptionsLoginProfiles(const COptionsLoginProfiles& other)
    : COptionsRegistryBased(other), m_mapProfiles(other.m_mapProfiles), m_strSetKey(other.m_strSetKey)
{
}

COptionsLoginProfiles& COptionsLoginProfiles::operator=(const COptionsLoginProfiles& other)
{
    COptionsRegistryBased::operator=(other);
    m_mapProfiles = other.m_mapProfiles;
    // m_strSetKey is left out on purpose of the copied members: the target takes over the profiles
    // but goes on storing them under its own key.
    return *this;
}

COptionsLoginProfiles::~COptionsLoginProfiles() = default;

bool COptionsLoginProfiles::operator!=(const COptionsLoginProfiles& other) const
{
    // Asking both sides keeps the answer the same whichever object stands on the left.
    if (!IsEqual(other) || !other.IsEqual(*this))
        return true;
    return m_mapProfiles != other.m_mapProfiles;
}

// Collects the named value from each direct subkey of the list. Entries that cannot be read or are
// empty are skipped without a message. The accessor is left on the last entry, so a caller must
// set its key again before using it.
std::vector<std::wstring> COptionsLoginProfiles::ReadEntries(const std::wstring& listKey, const wchar_t* valueName)
{
    CRegistryUtility& registry = GetRegistry();
    registry.SetSubKey(listKey);
    std::vector<std::wstring> entries;
    registry.GetSubKeys(entries, false, false);
    std::vector<std::wstring> values;
    for (const std::wstring& entry : entries) {
        registry.SetSubKey(listKey + L"\\" + entry);
        const std::wstring value = registry.GetString(valueName, std::wstring(), /*reportErrors=*/false,
                                                      /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
        if (registry.GetOpenResult() == ERROR_SUCCESS && registry.GetLastResult() == ERROR_SUCCESS && !value.empty())
            values.push_back(value);
    }
    return values;
}

// Numbers the entries from 1 without gaps. It removes nothing: writing two names over three old
// entries would leave the third, so callers delete the old key first.
void COptionsLoginProfiles::WriteEntries(const std::wstring& listKey, const wchar_t* valueName, const CNameSet& names)
{
    CRegistryUtility& registry = GetRegistry();
    std::size_t position = 0;
    for (const std::wstring& name : names) {
        registry.SetSubKey(listKey + L"\\" + KezOptions::NumberedListEntryName(++position));
        registry.WriteString(valueName, name, false, false);
    }
}

// Replaces a whole list, which keeps its numbering continuous. With an empty set the key is
// deleted and not made again, and ReadEntries then finds no entries.
void COptionsLoginProfiles::RewriteEntries(const std::wstring& listKey, const wchar_t* valueName, const CNameSet& names)
{
    // The accessor must not hold the key it deletes.
    GetRegistry().SetSubKey(m_strSetKey);
    // SHDeleteKeyW removes the key together with its subkeys, which the numbered entries are.
    SHDeleteKeyW(GetRootKey(), listKey.c_str());
    WriteEntries(listKey, valueName, names);
}

// Rebuilds the map and also repairs the registry. The deploy-agent options, and the server list if
// one is installed, must be filled before this runs: a name missing from them is taken out of the
// stored profile as well, not just out of memory.
bool COptionsLoginProfiles::Load()
{
    KEZ_FUNCTION_TRACE(L"COptionsLoginProfiles::Load");
    m_mapProfiles.clear();
    CRegistryUtility& registry = GetRegistry();
    registry.SetSubKey(m_strSetKey);
    std::vector<std::wstring> profileKeys;
    registry.GetSubKeys(profileKeys, false, false);
    if (profileKeys.empty()) {
        registry.SetSubKey(m_strSetKey);
        return true;
    }

    // Without a login dialog server names are taken as stored.
    bool checkServers = false;
    CNameSet knownServers;
    if (const CAutoLoginServersAccess* access = CAutoLoginServersAccess::GetInstalled()) {
        checkServers = true;
        access->ForEachServer([&knownServers](const CRowServer& row) { knownServers.insert(row.GetServer()); });
    }
    CNameSet knownAgents;
    // Agents are checked in every case: with an empty agent list each stored address counts as
    // lost.
    for (const CVAgent& agent : CurrentDeployAgents())
        knownAgents.insert(agent.m_strIPAddress);

    for (const std::wstring& profileKey : profileKeys) {
        const std::wstring entryKey = m_strSetKey + L"\\" + profileKey;
        registry.SetSubKey(entryKey);
        const std::wstring name = registry.GetString(g_szNameValueName, std::wstring(), /*reportErrors=*/false,
                                                     /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
        if (registry.GetOpenResult() != ERROR_SUCCESS || registry.GetLastResult() != ERROR_SUCCESS || name.empty())
            continue;
        // If two subkeys carry the same profile name, the first one read wins. The second is
        // skipped with its members and stays in the registry until Write replaces the tree.
        const auto [it, inserted] = m_mapProfiles.emplace(name, SProfile());
        if (!inserted)
            continue;
        SProfile& profile = it->second;

        const std::wstring serversKey = entryKey + g_szServersSubKey;
        bool lostServer = false;
        for (const std::wstring& server : ReadEntries(serversKey, g_szNameValueName)) {
            if (checkServers && !knownServers.contains(server))
                lostServer = true;
            else
                profile.m_setServers.insert(server);
        }
        // With A, B and C stored and B unknown, the list is deleted and written again as A and C,
        // numbered 1 and 2. ReadEntries has finished by now, so the deletion cannot disturb its
        // enumeration.
        if (lostServer)
            RewriteEntries(serversKey, g_szNameValueName, profile.m_setServers);

        const std::wstring agentsKey = entryKey + g_szDeployAgentsSubKey;
        bool lostAgent = false;
        for (const std::wstring& address : ReadEntries(agentsKey, g_szIPAddressValueName)) {
            if (!knownAgents.contains(address))
                lostAgent = true;
            else
                profile.m_setDeployAgents.insert(address);
        }
        if (lostAgent)
            RewriteEntries(agentsKey, g_szIPAddressValueName, profile.m_setDeployAgents);
    }
    registry.SetSubKey(m_strSetKey);
    return true;
}

// Expects the last written copy of this same class and returns false, with the registry untouched,
// for null or another type.
bool COptionsLoginProfiles::Write(CRow* lastWritten)
{
    KEZ_FUNCTION_TRACE(L"COptionsLoginProfiles::Write");
    auto* written = dynamic_cast<COptionsLoginProfiles*>(lastWritten);
    if (!written)
        return false;
    // An unchanged map costs no registry access, and stored keys that Load skipped stay as they
    // are.
    if (written->m_mapProfiles == m_mapProfiles)
        return true;

    CRegistryUtility& registry = GetRegistry();
    // Nothing may hold the key while it is deleted.
    registry.SetSubKey(m_strSetKey);
    SHDeleteKeyW(GetRootKey(), m_strSetKey.c_str());
    std::size_t position = 0;
    for (const auto& [name, profile] : m_mapProfiles) {
        // The subkey gets a number and the profile name goes into a value, since a registry key
        // name cannot contain a backslash but a profile name may.
        const std::wstring entryKey = m_strSetKey + L"\\" + KezOptions::NumberedListEntryName(++position);
        registry.SetSubKey(entryKey);
        registry.WriteString(g_szNameValueName, name, false, false);
        WriteEntries(entryKey + g_szServersSubKey, g_szNameValueName, profile.m_setServers);
        WriteEntries(entryKey + g_szDeployAgentsSubKey, g_szIPAddressValueName, profile.m_setDeployAgents);
    }
    registry.SetSubKey(m_strSetKey);
    // Brings the copy up to date, so that a second call without further edits stops at the
    // comparison above.
    written->m_mapProfiles = m_mapProfiles;
    return true;
}

// Appends to the rows of a known profile's caller, so several profiles can be collected in one
// vector, but clears the vector for an unknown profile. Without an installed server list it
// returns true and adds nothing.
bool COptionsLoginProfiles::GetServersOfProfile(const std::wstring& profile,
                                                std::vector<std::unique_ptr<CRowServerCheckable>>& rows,
                                                bool checked) const
{
    const auto it = m_mapProfiles.find(profile);
    if (it == m_mapProfiles.end()) {
        rows.clear();
        return false;
    }
    const CAutoLoginServersAccess* access = CAutoLoginServersAccess::GetInstalled();
    if (!access)
        return true;
    const CNameSet& servers = it->second.m_setServers;
    // Walks the installed rows instead of the stored names, so the result carries their current
    // data and leaves out servers that are no longer listed.
    access->ForEachServer([&](const CRowServer& row) {
        const std::wstring& name = row.GetServer();
        if (!servers.contains(name))
            return;
        auto copy = std::make_unique<CRowServerCheckable>(
            name, row.GetColumn<unsigned char>(CRowServer::eColType), row.GetVersion(),
            row.GetColumn<unsigned short>(CRowServer::eColUserId),
            row.GetColumn<std::wstring>(CRowServer::eColUserName),
            row.GetColumn<std::wstring>(CRowServer::eColPassword), row.GetColumn<bool>(CRowServer::eColAsSysAdmin),
            static_cast<unsigned char>(0));
        // The mark is set on a copy owned by the caller; the installed row is not changed.
        copy->SetCheck(checked);
        rows.push_back(std::move(copy));
    });
    return true;
}

// Follows the same contract as GetServersOfProfile: matches are appended, an unknown profile
// clears the vector and gives false.
bool COptionsLoginProfiles::GetDeployAgentsOfProfile(const std::wstring& profile, std::vector<CVAgent>& agents) const
{
    const auto it = m_mapProfiles.find(profile);
    if (it == m_mapProfiles.end()) {
        agents.clear();
        return false;
    }
    const CNameSet& addresses = it->second.m_setDeployAgents;
    for (const CVAgent& agent : CurrentDeployAgents()) {
        if (addresses.contains(agent.m_strIPAddress))
            agents.push_back(agent);
    }
    return true;
}

// Uses an accessor of its own in the current user's tree, whatever root key the set has, and so
// leaves the shared accessor's position alone. A missing value gives an empty name without a
// message.
void COptionsLoginProfiles::GetLastUsedProfileName(std::wstring& name)
{
    CRegistryUtility registry(LastUsedKeyPath(), HKEY_CURRENT_USER);
    name = registry.GetString(g_szLastUsedValueName, std::wstring(), /*reportErrors=*/false, /*reportOpenErrors=*/false,
                              /*mustNotBeEmpty=*/false);
}

// Takes effect in the registry at once, without a call of Write.
bool COptionsLoginProfiles::SetLastUsedProfileName(const std::wstring& name)
{
    CRegistryUtility registry(LastUsedKeyPath(), HKEY_CURRENT_USER);
    return registry.WriteString(g_szLastUsedValueName, name, false, false);
}

// For an unknown name both output sets keep their former content.
bool COptionsLoginProfiles::GetProfile(const std::wstring& name, CNameSet& servers, CNameSet& deployAgents) const
{
    const auto it = m_mapProfiles.find(name);
    if (it == m_mapProfiles.end())
        return false;
    servers = it->second.m_setServers;
    deployAgents = it->second.m_setDeployAgents;
    return true;
}

// An existing profile is not overwritten: emplace leaves it as it is and the result is false.
bool COptionsLoginProfiles::AddProfile(const std::wstring& name, const CNameSet& servers, const CNameSet& deployAgents)
{
    return m_mapProfiles.emplace(name, SProfile{servers, deployAgents}).second;
}

bool COptionsLoginProfiles::RemoveProfile(const std::wstring& name)
{
    return m_mapProfiles.erase(name) != 0;
}

bool COptionsLoginProfiles::RenameProfile(const std::wstring& oldName, const std::wstring& newName)
{
    // Equal names count as success even if no such profile exists.
    if (oldName == newName)
        return true;
    const auto it = m_mapProfiles.find(oldName);
    // Both conditions are tested before anything changes, so a refused rename leaves the map
    // intact.
    if (it == m_mapProfiles.end() || m_mapProfiles.contains(newName))
        return false;
    // The content is moved out first because erasing the entry destroys it.
    SProfile profile = std::move(it->second);
    m_mapProfiles.erase(it);
    m_mapProfiles.emplace(newName, std::move(profile));
    return true;
}

// True means the set has changed; an unknown profile and a server already listed both give false.
bool COptionsLoginProfiles::AddServerToProfile(const std::wstring& profile, const std::wstring& server)
{
    const auto it = m_mapProfiles.find(profile);
    return it != m_mapProfiles.end() && it->second.m_setServers.insert(server).second;
}

bool COptionsLoginProfiles::RemoveServerFromProfile(const std::wstring& profile, const std::wstring& server)
{
    const auto it = m_mapProfiles.find(profile);
    return it != m_mapProfiles.end() && it->second.m_setServers.erase(server) != 0;
}

bool COptionsLoginProfiles::AddDeployAgentToProfile(const std::wstring& profile, const std::wstring& address)
{
    const auto it = m_mapProfiles.find(profile);
    return it != m_mapProfiles.end() && it->second.m_setDeployAgents.insert(address).second;
}

bool COptionsLoginProfiles::RemoveDeployAgentFromProfile(const std::wstring& profile, const std::wstring& address)
{
    const auto it = m_mapProfiles.find(profile);
    return it != m_mapProfiles.end() && it->second.m_setDeployAgents.erase(address) != 0;
}

// Takes the server out of every profile and adds the names of those changed to the optional set,
// which is not cleared and so can gather several calls. With the server in A and C but not in B,
// it receives A and C. A profile left without servers remains.
bool COptionsLoginProfiles::RemoveServer(const std::wstring& server, CNameSet* profiles)
{
    bool removed = false;
    for (auto& [name, profile] : m_mapProfiles) {
        if (profile.m_setServers.erase(server) == 0)
            continue;
        removed = true;
        if (profiles)
            profiles->insert(name);
    }
    return removed;
}

// Does for an agent address what RemoveServer does for a server; the registry keeps the address
// until Write.
bool COptionsLoginProfiles::RemoveDeployAgent(const std::wstring& address, CNameSet* profiles)
{
    bool removed = false;
    for (auto& [name, profile] : m_mapProfiles) {
        if (profile.m_setDeployAgents.erase(address) == 0)
            continue;
        removed = true;
        if (profiles)
            profiles->insert(name);
    }
    return removed;
}
