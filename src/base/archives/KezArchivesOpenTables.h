#pragma once

// The tables of the open archives as the per-server data caches read them: the users,
// keywords and file types of each record of the open-archive registry.

#include "base/serverdata/OpenArchiveTables.h"

class CKezArchivesOpenTables : public IOpenArchiveTables
{
public:
    // Ids 0 are left out, as the archive library's tables never hold them.
    bool FindArchive(std::uint16_t handle, SOpenArchiveTables& tables) const override;
};
