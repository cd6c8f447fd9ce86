#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/StoreValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kez::engine {

// The outcome of one RQL statement, independent of the backend. It maps onto the client
// library's result records thus:
//   columns[i]                          CVDBColumnInfo(uuid, type, name, tableUuid, tableName),
//                                       in SELECT order (catalogue order for "*" and RQL GET {row})
//   isJoin                              CVDBResultInfo::GetIsJoin
//   rows.size()                         CVDBResultInfo::GetNoOfDBRows, known before any row is read
//   rows[r]                             a CVDBRow in state 0
//   rows[r].values[i]                   the value of its field i, of the kind of columns[i].type;
//                                       a null StoreValue is a null field
//   rows[r].rowUuids[columns[i].source] CVDBField::GetUUIDRow of that field
// Texts are UTF-8, UUIDs StoreValue uuids, times StoreValue times (seconds since 1970).
struct RqlResult
{
    enum class EKind
    {
        none,
        select,
        insert,
        update,
        remove,
        getRow,   // RQL GET {row}
        getField, // RQL GET {column}.{row}
        setField, // RQL SET {column}.{row} = literal
        delRow,   // RQL DEL {column}.{row}
    };

    struct SColumnInfo
    {
        CUUID uuid;
        KezDbDB::EDataType type = KezDbDB::eDataTypeNull;
        std::string name;
        CUUID tableUuid;
        std::string tableName;
        // Which of a row's UUIDs its fields belong to: the position of its table in FROM.
        std::size_t source = 0;
    };

    struct SRow
    {
        std::vector<CUUID> rowUuids; // one per table of the statement, in FROM order
        std::vector<StoreValue> values;
    };

    EKind kind = EKind::none;
    std::vector<SColumnInfo> columns;
    std::vector<SRow> rows;
    bool isJoin = false;
    // Writes: the rows inserted, updated or deleted, in the order they were.
    std::vector<CUUID> changedRows;

    // Whether the statement delivers rows to fetch (SELECT and the RQL GET forms); a write
    // delivers none, whatever it changed.
    bool HasRowSet() const noexcept;
    const CUUID& FieldRowUuid(std::size_t row, std::size_t column) const;
    void Clear();
};

} // namespace kez::engine
