#pragma once

#include "base/platform/engine/store/Statement.h"

#include <string>

struct sqlite3_stmt;

namespace kez::engine {

class SqliteTransaction;

// A prepared statement on the connection of its transaction. When the transaction ends first,
// the statement goes back to the connection's cache and every later call fails with misuse.
class SqliteStatement final : public IStatement
{
public:
    SqliteStatement(SqliteTransaction& transaction, std::string sql, sqlite3_stmt* statement);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int ParameterCount() const override;
    bool Bind(int index, const StoreValue& value, StoreError& error) override;
    bool BindInt64(int index, std::int64_t value, StoreError& error) override;
    bool BindText(int index, std::string_view value, StoreError& error) override;
    bool BindUuid(int index, const CUUID& value, StoreError& error) override;
    EStepResult Step(StoreError& error) override;
    void Reset() override;
    void ClearBindings() override;
    int ColumnCount() const override;
    std::string ColumnName(int index) const override;
    StoreValue ColumnValue(int index) const override;
    bool Column(int index, EValueKind kind, StoreValue& value, StoreError& error) const override;
    std::int64_t ColumnInt64(int index) const override;
    void ColumnText(int index, std::string& text) const override;
    CUUID ColumnUuid(int index) const override;
    std::int64_t ChangedRows() const override { return m_changedRows; }

    // Called by the transaction as it ends.
    void Detach() noexcept;

private:
    bool CheckAttached(StoreError& error) const;
    bool CheckColumn(int index, StoreError& error) const;
    bool CheckParameter(int index, StoreError& error) const;
    bool Bound(int rc, StoreError& error) const;
    bool HasColumn(int index) const noexcept;

    SqliteTransaction* m_transaction;
    std::string m_sql;
    sqlite3_stmt* m_statement;
    bool m_hasRow = false;
    std::int64_t m_changedRows = 0;
};

} // namespace kez::engine
