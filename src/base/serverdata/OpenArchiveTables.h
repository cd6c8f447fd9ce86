#pragma once

// The tables of an open archive that the caches serve as a server's: users, keywords and
// object types, each id to UTF-8 name (an archive has no groups). The open-archive registry
// implements the look-up and installs it; until then no archive is open.

#include <cstdint>
#include <map>
#include <string>

class CVDBArchive;

struct SOpenArchiveTables
{
    using Table = std::map<std::uint16_t, std::string>;

    Table m_mapUsers;
    Table m_mapKeywords;
    Table m_mapTypes;

    // The three tables as the archive library reads them; ids above 16 bits and id 0 are
    // left out.
    static SOpenArchiveTables FromArchive(const CVDBArchive& archive);
};

class IOpenArchiveTables
{
public:
    virtual ~IOpenArchiveTables() = default;

    // A copy of the tables of the open archive with this handle (257 and above); false when
    // no open archive has it.
    virtual bool FindArchive(std::uint16_t handle, SOpenArchiveTables& tables) const = 0;
};

namespace KezServerData {

// Not owned; it must outlive every use. Returns the one it replaces.
const IOpenArchiveTables* SetOpenArchiveTables(const IOpenArchiveTables* tables);
const IOpenArchiveTables* GetOpenArchiveTables();
bool FindOpenArchive(std::uint16_t handle, SOpenArchiveTables& tables);

} // namespace KezServerData
