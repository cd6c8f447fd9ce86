#pragma once

// Login profiles: "\options\general\login\profiles". A profile is a named selection of
// servers (by their names in the auto-login list) and deploy agents (by the addresses
// in the deploy-agent options). Each profile is one numbered entry key with "Name",
// its servers below "\servers" and its agents below "\deploy agents", numbered the same
// way. References that no longer resolve are removed from the registry by Load.

#include "base/abstractdata/RowServer.h"
#include "base/options/OptionsRegistryBased.h"
#include "base/options/VAgent.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class COptionsLoginProfiles : public COptionsRegistryBased
{
public:
    static constexpr wchar_t g_szServersSubKey[] = L"\\servers";
    static constexpr wchar_t g_szDeployAgentsSubKey[] = L"\\deploy agents";
    static constexpr wchar_t g_szNameValueName[] = L"Name";
    static constexpr wchar_t g_szIPAddressValueName[] = L"IP Address";
    static constexpr wchar_t g_szLastUsedSection[] = L"settings\\general\\login\\profiles";
    static constexpr wchar_t g_szLastUsedValueName[] = L"LRU-LoginProfileName";

    // Names compare code unit by code unit, case-sensitively.
    using CNameSet = std::set<std::wstring>;

    struct SProfile
    {
        CNameSet m_setServers;
        CNameSet m_setDeployAgents;
        bool operator==(const SProfile& other) const = default;
    };

    explicit COptionsLoginProfiles(HKEY rootKey);
    COptionsLoginProfiles(const COptionsLoginProfiles& other);
    COptionsLoginProfiles& operator=(const COptionsLoginProfiles& other);
    ~COptionsLoginProfiles() override;

    // Reads every profile; always true. Unreadable or empty entries are skipped.
    bool Load() override;
    // Rewrites the whole profiles key when the profiles differ from lastWritten's and
    // copies them there; false, writing nothing, when lastWritten is no login profiles set.
    bool Write(CRow* lastWritten) override;

    bool operator!=(const COptionsLoginProfiles& other) const;
    bool operator==(const COptionsLoginProfiles& other) const { return !(*this != other); }

    // Appends a new row per auto-login server of the profile, in the auto-login list's
    // order. False, with rows emptied, for a name that is no profile.
    bool GetServersOfProfile(const std::wstring& profile, std::vector<std::unique_ptr<CRowServerCheckable>>& rows,
                             bool checked) const;
    // Appends a copy of each configured agent of the profile, in the deploy-agent
    // options' order. False, with agents emptied, for a name that is no profile.
    bool GetDeployAgentsOfProfile(const std::wstring& profile, std::vector<CVAgent>& agents) const;

    static void GetLastUsedProfileName(std::wstring& name);
    static bool SetLastUsedProfileName(const std::wstring& name);

    // Editing in memory only; nothing is written.
    bool GetProfile(const std::wstring& name, CNameSet& servers, CNameSet& deployAgents) const;
    bool AddProfile(const std::wstring& name, const CNameSet& servers, const CNameSet& deployAgents);
    bool RemoveProfile(const std::wstring& name);
    bool RenameProfile(const std::wstring& oldName, const std::wstring& newName);
    bool AddServerToProfile(const std::wstring& profile, const std::wstring& server);
    bool RemoveServerFromProfile(const std::wstring& profile, const std::wstring& server);
    bool AddDeployAgentToProfile(const std::wstring& profile, const std::wstring& address);
    bool RemoveDeployAgentFromProfile(const std::wstring& profile, const std::wstring& address);
    // From every profile; true when any held it. The names of those profiles are added
    // to profiles when given.
    bool RemoveServer(const std::wstring& server, CNameSet* profiles = nullptr);
    bool RemoveDeployAgent(const std::wstring& address, CNameSet* profiles = nullptr);

    const std::map<std::wstring, SProfile>& GetProfiles() const { return m_mapProfiles; }

private:
    // Reads the non-empty values of the entries below listKey, in listed order.
    std::vector<std::wstring> ReadEntries(const std::wstring& listKey, const wchar_t* valueName);
    // Deletes listKey with everything below it and writes names anew, from "0001".
    void RewriteEntries(const std::wstring& listKey, const wchar_t* valueName, const CNameSet& names);
    void WriteEntries(const std::wstring& listKey, const wchar_t* valueName, const CNameSet& names);

    std::map<std::wstring, SProfile> m_mapProfiles;
    std::wstring m_strSetKey;
};
