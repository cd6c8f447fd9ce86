#include "base/serverdata/OpenArchiveTables.h"

#include "base/platform/kezarchive/VDBArchive.h"

#include <atomic>
#include <utility>

namespace KezServerData {

namespace {
std::atomic<const IOpenArchiveTables*> g_pTables{nullptr};
} // namespace

const IOpenArchiveTables* SetOpenArchiveTables(const IOpenArchiveTables* tables)
{
    return g_pTables.exchange(tables);
}

const IOpenArchiveTables* GetOpenArchiveTables()
{
    return g_pTables.load();
}

bool FindOpenArchive(std::uint16_t handle, SOpenArchiveTables& tables)
{
    const IOpenArchiveTables* registry = GetOpenArchiveTables();
    return handle >= 257 && registry && registry->FindArchive(handle, tables);
}

} // namespace KezServerData

namespace {

template <class TName> void AddEntry(SOpenArchiveTables::Table& table, std::uint32_t id, TName&& name)
{
    if (id != 0 && id <= 0xFFFF)
        table.emplace(static_cast<std::uint16_t>(id), std::forward<TName>(name));
}

} // namespace

SOpenArchiveTables SOpenArchiveTables::FromArchive(const CVDBArchive& archive)
{
    SOpenArchiveTables tables;
    for (const CAUser* user : archive.GetUserTable().Unsorted()) {
        if (user)
            AddEntry(tables.m_mapUsers, user->GetID(), user->Name());
    }
    for (const CAKeyword* keyword : archive.GetKeywordTable().UnsortedKeyword()) {
        if (keyword)
            AddEntry(tables.m_mapKeywords, keyword->GetID(), keyword->Name());
    }
    for (const auto& [id, name] : archive.GetFileTypes())
        AddEntry(tables.m_mapTypes, id, name);
    return tables;
}
