#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engineapi/CatalogueTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kez::engine {

// The user tables of a server database and their columns, kept as data in the database itself:
//   "rql_schema"   one row, the version of this layout
//   "rql_tables"   table UUID, name, row-UUID column, position
//   "rql_columns"  column UUID, table UUID, position, name, data type, nullable, default
// Every user table is created from these rows through the store's Dialect, with a row UUID
// column ("rowuuid") before its own columns, so every backend gets the same schema.
class Catalogue
{
public:
    static constexpr std::int64_t kSchemaVersion = 1;
    static constexpr std::string_view kRowUuidColumn = "rowuuid";

    struct SColumnRef
    {
        const CatalogueTable* table = nullptr;
        const CatalogueColumn* column = nullptr;
    };

    // Makes a new server database in an empty store: the catalogue, the user tables of tables
    // (the system tables unless given) and the version row, in one transaction. Fails with
    // alreadyExists, changing nothing, when the store holds any of those tables already, and
    // with misuse when tables contradict themselves (a UUID twice, a clash of names).
    static bool CreateServerDatabase(IRelationalStore& store, StoreError& error);
    static bool CreateServerDatabase(IRelationalStore& store, const std::vector<CatalogueTable>& tables,
                                     StoreError& error);

    // Adds to an existing server database the tables of tables its catalogue lacks (by table
    // UUID), after the tables it has, in one write transaction when any is missing. Fails with
    // misuse when tables contradict themselves, and with damaged, changing nothing, when a
    // missing table's name, or a UUID of its columns, is taken already. Open reads them after.
    static bool AddTables(IRelationalStore& store, const std::vector<CatalogueTable>& tables, StoreError& error);

    // Reads the catalogue of an existing server database. Fails with wrongVersion when the
    // store holds no server database or one of another schema version, and with damaged when
    // the catalogue is inconsistent or a user table does not have the columns it describes.
    bool Open(IRelationalStore& store, StoreError& error);

    const std::vector<CatalogueTable>& Tables() const noexcept { return m_tables; }
    const CatalogueTable* FindTable(const CUUID& tableUuid) const noexcept;
    // Exact name, as RQL names tables.
    const CatalogueTable* FindTableByName(std::string_view name) const noexcept;
    // The column of that UUID in whichever table holds it.
    SColumnRef FindColumn(const CUUID& columnUuid) const noexcept;

private:
    std::vector<CatalogueTable> m_tables;
    std::unordered_map<CUUID, std::size_t> m_tableByUuid;
    std::map<std::string, std::size_t, std::less<>> m_tableByName;
    std::unordered_map<CUUID, std::pair<std::size_t, std::size_t>> m_columnByUuid;
};

} // namespace kez::engine
