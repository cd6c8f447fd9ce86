#pragma once

// The table of the server registry: which server has which id, under which full name
// ("name@HOST") and key, and which spellings of a host stand for which registered hosts. It
// has no lock of its own: every use holds CKezDbServers::GetLock().

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CKezDbServer;

class CKezDbServersNoTS
{
public:
    // Ids run from 1 to the number handed out, at most this many in one run.
    static constexpr std::uint16_t kMaxServers = 254;
    static constexpr std::uint16_t kUnknownServer = 0;
    static constexpr std::uint16_t kNoServer = 255;

    CKezDbServersNoTS();

    std::uint16_t GetNumberOfIdsHandedOut() const { return static_cast<std::uint16_t>(m_keys.size()); }
    // Handed out, and neither 0 nor 255.
    bool IsValidId(std::uint16_t id) const { return id != kUnknownServer && id != kNoServer && id <= m_keys.size(); }
    // The server in the id's slot; null for an invalid id or a logged-out server.
    CKezDbServer* GetSlot(std::uint16_t id) const { return IsValidId(id) ? m_servers[id - 1] : nullptr; }

    // The logged-in servers' ids in key order that pass CKezDbServers::CheckServerRequirements
    // with the flags; the set's size.
    std::size_t GetServerIndexes(std::set<std::uint16_t>& ids, std::uint32_t requirements) const;

    // The spellings of the host of a full name (or of a host text) that name the same machine,
    // as the name resolution tells them. Resolves names: slow on a slow network.
    static void GetHostAliases(const std::wstring& fullNameOrHost, std::set<std::wstring>& spellings);

    // Forgets every id: only for a fresh start of the process's table (tests).
    void Clear();

    // Entry id - 1: the server of that id, null while it is logged out.
    std::vector<CKezDbServer*> m_servers;
    // Name followed by the upper-case host, to id - 1; one key per id handed out.
    std::map<std::wstring, std::uint16_t> m_keys;
    // The full name under which the id was registered or last re-keyed.
    std::map<std::uint16_t, std::wstring> m_names;
    // Upper-case spelling of a host to the upper-case registered hosts it stands for.
    std::map<std::wstring, std::set<std::wstring>> m_aliases;
};
