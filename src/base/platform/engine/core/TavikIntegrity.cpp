#include "base/platform/engine/core/TavikIntegrity.h"

#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engineapi/TavikTables.h"

#include <algorithm>
#include <functional>
#include <map>

namespace kez::engine {

namespace {

namespace tvk = kez::tavik;

struct STable
{
    const char* name;
    std::vector<const char*> keyColumns;
    // The row UUID of a key, and the key as a map key.
    std::function<CUUID(const IStatement&)> rowUuid;
    std::function<std::string(const IStatement&)> key;
};

std::int32_t Key32(const IStatement& row, int column)
{
    return static_cast<std::int32_t>(EngineSql::Int(row, column));
}

const std::vector<STable>& Tables()
{
    static const std::vector<STable> tables = {
        {tvk::ElementKind::kTable,
         {tvk::ElementKind::kKindID},
         [](const IStatement& row) { return tvk::RowUuidOfKind(Key32(row, 1)); },
         [](const IStatement& row) { return std::to_string(EngineSql::Int(row, 1)); }},
        {tvk::DataElement::kTable,
         {tvk::DataElement::kElementID},
         [](const IStatement& row) { return tvk::RowUuidOfElement(Key32(row, 1)); },
         [](const IStatement& row) { return std::to_string(EngineSql::Int(row, 1)); }},
        {tvk::ElementLink::kTable,
         {tvk::ElementLink::kParentID, tvk::ElementLink::kChildID},
         [](const IStatement& row) { return tvk::RowUuidOfLink(Key32(row, 1), Key32(row, 2)); },
         [](const IStatement& row) {
             return std::to_string(EngineSql::Int(row, 1)) + "-" + std::to_string(EngineSql::Int(row, 2));
         }},
        {tvk::Sequence::kTable,
         {tvk::Sequence::kName},
         [](const IStatement& row) { return tvk::RowUuidOfSequence(EngineSql::Text(row, 1)); },
         [](const IStatement& row) { return EngineSql::Text(row, 1); }},
    };
    return tables;
}

} // namespace

bool CheckTavikRows(ITransaction& transaction, const EngineSql& sql, std::vector<std::string>& faults,
                    StoreError& error)
{
    const Dialect& d = sql.GetDialect();
    for (const STable& table : Tables()) {
        bool exists = false;
        if (!sql.TableExists(transaction, table.name, exists, error))
            return false;
        if (!exists)
            continue;
        std::string statement = "SELECT " + d.QuoteIdentifier(Catalogue::kRowUuidColumn);
        for (const char* column : table.keyColumns)
            statement += ", " + d.QuoteIdentifier(column);
        statement +=
            " FROM " + d.QuoteIdentifier(table.name) + " ORDER BY " + d.QuoteIdentifier(Catalogue::kRowUuidColumn);
        std::map<std::string, std::vector<CUUID>> byKey;
        std::unique_ptr<IStatement> rows = sql.Query(transaction, statement, {}, error);
        if (!rows || !rows->ForEachRow(error, [&](const IStatement& row) {
                const CUUID uuid = EngineSql::Uuid(row, 0);
                if (uuid != table.rowUuid(row))
                    faults.push_back("Tavik row whose UUID its key does not give (" + std::string(table.name) +
                                     "): " + uuid.ToString());
                byKey[table.key(row)].push_back(uuid);
                return true;
            }))
            return false;
        for (auto& [key, uuids] : byKey) {
            if (uuids.size() < 2)
                continue;
            std::sort(uuids.begin(), uuids.end());
            for (const CUUID& uuid : uuids)
                faults.push_back("Tavik row of a key another row holds too (" + std::string(table.name) +
                                 "): " + uuid.ToString());
        }
    }
    return true;
}

} // namespace kez::engine
