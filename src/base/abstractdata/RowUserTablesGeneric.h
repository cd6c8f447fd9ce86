#pragma once

// The base of every row of a server user table. The row's own UUID (the server row it came
// from) is its one key column; the data columns follow the class's static table description,
// which also drives the statement builders below.
//
// A concrete row class:
//
//     class CRowSysThing : public CRowUserTablesGeneric
//     {
//     public:
//         explicit CRowSysThing(const CUUID& row = CUUID()) : CRowUserTablesGeneric(row) {}
//         CRow* CreateNew() const override { return new CRowSysThing(); }
//         CRow* Clone() const override { return new CRowSysThing(*this); }
//         const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
//         static const SUserTableDescription& GetDescription(); // a function-local static
//     };
//
// Builders write UTF-8 statements with the table name in brackets and the literals the caller
// gives (CUserTablesUtilities renders them). On false the caller sends nothing.

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/abstractdata/UserTableColumnValue.h"
#include "base/abstractdata/UserTableCondition.h"
#include "base/abstractdata/UserTableDescription.h"

#include <cstdint>
#include <string>
#include <vector>

class CVDBColumnInfo;
class CVDBField;
class CVDBFieldBase;

class CRowUserTablesGenericPrimaryKey : public CRowSpecialized
{
public:
    // Never sent to the server as a column: the row UUID is not one.
    static constexpr unsigned int kColumnIdRowUUID = 47114711;

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({kColumnIdRowUUID}) {}
        ~CKey() override { m_setKeyIds.clear(); }
    };
    static const CKey& GetKey();

    explicit CRowUserTablesGenericPrimaryKey(const CUUID& row);
    CRowUserTablesGenericPrimaryKey(const CRowUserTablesGenericPrimaryKey&) = default;
    CRowUserTablesGenericPrimaryKey(CRowUserTablesGenericPrimaryKey&&) noexcept = default;
    CRowUserTablesGenericPrimaryKey& operator=(const CRowUserTablesGenericPrimaryKey&) = default;
    CRowUserTablesGenericPrimaryKey& operator=(CRowUserTablesGenericPrimaryKey&&) noexcept = default;
    ~CRowUserTablesGenericPrimaryKey() override;

    // The same key for every user-table row: rows are told apart by their UUID alone.
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    const CUUID& GetRowUUID() const { return GetColumn<CUUID>(kColumnIdRowUUID); }
};

class CRowUserTablesGeneric : public CRowUserTablesGenericPrimaryKey
{
public:
    explicit CRowUserTablesGeneric(const CUUID& row);
    CRowUserTablesGeneric(const CRowUserTablesGeneric&) = default;
    CRowUserTablesGeneric(CRowUserTablesGeneric&&) noexcept = default;
    CRowUserTablesGeneric& operator=(const CRowUserTablesGeneric&) = default;
    CRowUserTablesGeneric& operator=(CRowUserTablesGeneric&&) noexcept = default;
    ~CRowUserTablesGeneric() override;

    // The class's static description, valid for the whole run.
    virtual const SUserTableDescription& GetTableDescription() const = 0;

    // Fills every column of the description that the result row carries, matched by column UUID.
    void SetColumnsFromFields(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns);
    // One column by id, typed by the description; null (row unchanged) for a column the
    // description does not hold, a type it cannot take or a NULL it does not allow.
    KezAD::ADBase* SetValueFromField(std::uint32_t columnId, const CVDBFieldBase& field, bool* changed = nullptr);

    // ---- Statement builders: each empties out first ----

    // "SELECT" + columns (" *" for none) + " FROM [table]" + WHERE clause. When only the WHERE
    // clause fails, out keeps the statement without it and the result is false.
    static bool BuildSelectStatement(std::string& out, const SUserTableDescription& table,
                                     const std::vector<std::uint32_t>& columnIds,
                                     const std::vector<SUserTableCondition>& conditions);
    // "INSERT" + columns + " INTO [table]" + VALUES clause.
    static bool BuildInsertStatement(std::string& out, const SUserTableDescription& table,
                                     const std::vector<SUserTableColumnValue>& values);
    // "UPDATE [table]" + SET clause + WHERE clause; no conditions change every row.
    static bool BuildUpdateStatement(std::string& out, const SUserTableDescription& table,
                                     const std::vector<SUserTableColumnValue>& values,
                                     const std::vector<SUserTableCondition>& conditions);
    // "DELETE FROM [table]" + WHERE clause; no conditions delete every row.
    static bool BuildDeleteStatement(std::string& out, const SUserTableDescription& table,
                                     const std::vector<SUserTableCondition>& conditions);

    // " *" for no ids; otherwise a blank, "[first]" and ",next" for each later one.
    static bool BuildColumnList(std::string& out, const SUserTableDescription& table,
                                const std::vector<std::uint32_t>& columnIds);
    // The column list of the values' column ids; false for no values.
    static bool BuildColumnListOfValues(std::string& out, const SUserTableDescription& table,
                                        const std::vector<SUserTableColumnValue>& values);
    // " SET name = literal,name = literal"; false for no values.
    static bool BuildSetClause(std::string& out, const SUserTableDescription& table,
                               const std::vector<SUserTableColumnValue>& values);
    // " VALUES (literal,literal)"; false for no values.
    static bool BuildValuesClause(std::string& out, const SUserTableDescription& table,
                                  const std::vector<SUserTableColumnValue>& values);
    // Empty for no conditions; otherwise " WHERE " and the conditions joined by " AND "/" OR ".
    static bool BuildWhereClause(std::string& out, const SUserTableDescription& table,
                                 const std::vector<SUserTableCondition>& conditions);
};
