/*
 * Looks up a registry record by archive id and copies out its users, keywords and file types
 * without their id 0 entries; for an unknown id it returns false and leaves the caller's tables as
 * they were.
 */
#include "base/archives/KezArchivesOpenTables.h"

#include "base/archives/KezArchives.h"

namespace {

SOpenArchiveTables::Table WithoutIdZero(const SOpenArchiveTables::Table& table)
{
    SOpenArchiveTables::Table copy = table;
    // Erasing a missing key does nothing, so a table without id 0 comes back unchanged.
    copy.erase(0);
    return copy;
}

} // namespace

bool CKezArchivesOpenTables::FindArchive(std::uint16_t handle, SOpenArchiveTables& tables) const
{
    const std::optional<SOpenArchiveEntry> record = CKezArchives::GetInstance()->FindArchive(handle);
    if (!record)
        return false;
    tables.m_mapUsers = WithoutIdZero(record->m_Properties.m_mapUsers);
    tables.m_mapKeywords = WithoutIdZero(record->m_Properties.m_mapKeywords);
    tables.m_mapTypes = WithoutIdZero(record->m_Properties.m_mapFileTypes);
    return true;
}
