#pragma once

#include "base/platform/engine/store/Dialect.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// The engine's own statements on its tables. Their text is fixed in the code, written with
// "?1", "?2", ... for parameters, which become the backend's placeholders; every value is bound.
class EngineSql
{
public:
    explicit EngineSql(const Dialect& dialect) : m_dialect(dialect) {}

    const Dialect& GetDialect() const noexcept { return m_dialect; }
    std::string Translate(std::string_view sql) const;

    // Prepared and bound, ready to step.
    std::unique_ptr<IStatement> Query(ITransaction& transaction, std::string_view sql,
                                      const std::vector<StoreValue>& parameters, StoreError& error) const;
    // Runs to the end; changed receives the rows it changed.
    bool Run(ITransaction& transaction, std::string_view sql, const std::vector<StoreValue>& parameters,
             StoreError& error, std::int64_t* changed = nullptr) const;
    // The first column of the first row as an integer; found is false for no row.
    bool ReadInt(ITransaction& transaction, std::string_view sql, const std::vector<StoreValue>& parameters,
                 std::int64_t& value, bool& found, StoreError& error) const;
    // found tells whether the table is there.
    bool TableExists(ITransaction& transaction, std::string_view table, bool& found, StoreError& error) const;
    bool IndexExists(ITransaction& transaction, std::string_view index, bool& found, StoreError& error) const;
    // found tells whether the table has the column.
    bool ColumnExists(ITransaction& transaction, std::string_view table, std::string_view column, bool& found,
                      StoreError& error) const;
    // The first row, if there is one, to read, which returns false when it fails.
    template <typename Read>
    bool ReadRow(ITransaction& transaction, std::string_view sql, const std::vector<StoreValue>& parameters,
                 StoreError& error, Read&& read) const
    {
        std::unique_ptr<IStatement> statement = Query(transaction, sql, parameters, error);
        if (!statement)
            return false;
        const EStepResult step = statement->Step(error);
        if (step == EStepResult::error)
            return false;
        return step != EStepResult::row || read(static_cast<const IStatement&>(*statement));
    }

    static std::int64_t Int(const IStatement& statement, int column);
    static std::string Text(const IStatement& statement, int column);
    // The same into text, reusing its storage.
    static void Text(const IStatement& statement, int column, std::string& text);
    static CUUID Uuid(const IStatement& statement, int column);

private:
    const Dialect& m_dialect;
};

} // namespace kez::engine
