#pragma once

// Writes typed user-table rows to a server with the rows' own statement builders and reads
// a table back into rows of the same class.

#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// The row's data columns (the row UUID is no column) as an INSERT; false when a value cannot
// be rendered.
inline bool BuildInsertOfRow(const CRowUserTablesGeneric& row, std::string& statement)
{
    const SUserTableDescription& table = row.GetTableDescription();
    std::vector<SUserTableColumnValue> values;
    for (const auto& [id, column] : table.m_mapColumns) {
        const KezAD::ADBase* value = row.FindValue(id);
        if (value == nullptr)
            continue;
        if (value->IsNull()) {
            values.push_back({0, id, ""});
            continue;
        }
        const std::string literal = CUserTablesUtilities::ValueToRQLLiteral(value, column.m_uiDataType);
        if (literal.empty())
            return false;
        values.push_back({column.m_uiDataType, id, literal});
    }
    return CRowUserTablesGeneric::BuildInsertStatement(statement, table, values);
}

// Every column of the table description: present in both rows or in neither, with equal
// values. The row UUIDs are not compared: the server gives each written row its own.
inline void ExpectSameColumns(const CRowUserTablesGeneric& actual, const CRowUserTablesGeneric& expected)
{
    for (const auto& [id, column] : expected.GetTableDescription().m_mapColumns) {
        SCOPED_TRACE(testing::Message() << "column " << id);
        const KezAD::ADBase* a = actual.FindValue(id);
        const KezAD::ADBase* e = expected.FindValue(id);
        ASSERT_EQ(a != nullptr, e != nullptr);
        if (a == nullptr)
            continue;
        EXPECT_EQ(a->IsNull(), e->IsNull());
        EXPECT_TRUE(KezAD::IsEqual(a, e));
    }
}

// One column of a table description as the tables of cases list it.
struct SColumnCase
{
    const SUserTableDescription* table;
    std::uint32_t id;
    const wchar_t* name;
    const char* uuid;
    std::uint32_t type;
    bool nullAllowed;
    std::uint32_t storage = eUserTableValueStorageDefault;
};

// The description holds the column under its id and finds the id by the column's UUID.
inline void ExpectColumn(const SColumnCase& c)
{
    SCOPED_TRACE(testing::Message() << c.uuid);
    const SUserTableColumnDescription& column = c.table->GetColumn(c.id);
    EXPECT_EQ(column.m_strName, c.name);
    EXPECT_EQ(column.m_uuidColumn, CUUID(c.uuid));
    EXPECT_EQ(column.m_uiDataType, c.type);
    EXPECT_EQ(column.m_bNullAllowed, c.nullAllowed);
    EXPECT_EQ(column.m_uiStorage, c.storage);
    EXPECT_EQ(c.table->GetColumnId(CUUID(c.uuid)), c.id);
}

class SysRowsServerFixture : public UserTableServerFixture
{
protected:
    void Insert(const CRowUserTablesGeneric& row)
    {
        std::string statement;
        ASSERT_TRUE(BuildInsertOfRow(row, statement));
        ASSERT_EQ(Run(statement), 1) << statement;
    }

    // Every row of the table through "SELECT *" built from the description, keyed by their
    // row UUIDs.
    template <class TRow>
    std::vector<std::unique_ptr<TRow>> SelectAll(const std::vector<SUserTableCondition>& where = {})
    {
        std::vector<std::unique_ptr<TRow>> rows;
        std::string statement;
        EXPECT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(statement, TRow::GetDescription(), {}, where));
        CVDBResult result;
        CVDBResultInfo info;
        EXPECT_EQ(Run(statement, &result, &info), 1) << statement;
        for (const CVDBRow& fields : result)
            rows.push_back(std::make_unique<TRow>(fields, info, true));
        return rows;
    }
};

} // namespace kez::test
