#pragma once

#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/engine/store/Statement.h"

#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

class PgTransaction;

// sql with the engine's "?N" placeholders as PostgreSQL's "$N", leaving quoted literals,
// quoted identifiers and comments as they are; parameterCount is the highest N. code, when
// given, gets the same text with every quoted run and comment blanked out.
std::string RewritePgPlaceholders(std::string_view sql, int& parameterCount, std::string* code = nullptr);

// Reads the text of a statement before the server sees it, as Prepare must: one statement (a
// ";" and blanks may end it; misuse otherwise, or for a text without one). text gets what the
// server takes and whether it is a query that changes nothing (all a read transaction may run).
bool ReadPgStatementText(std::string_view sql, SPgStatementText& text, StoreError& error);

// For a read transaction (readOnly), a query that changes nothing (readOnly otherwise).
bool CheckPgStatementKind(const SPgStatementText& text, bool readOnly, StoreError& error);
// ReadPgStatementText and CheckPgStatementKind.
bool CheckPgStatementText(std::string_view sql, bool readOnly, StoreError& error);

// A statement of a transaction. It is prepared on the connection at its first step, when the
// kinds of its parameters are known (integers and reals are sent typed, UUIDs and blobs as
// binary bytea, texts untyped so the server takes the type the statement gives them), and the
// connection keeps it for later statements of the same text and parameter types. Each step
// reads one row of the statement's result. When the transaction ends first, every later call
// fails with misuse.
class PgStatement final : public IStatement
{
public:
    PgStatement(PgTransaction& transaction, const SPgStatementText& text);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    // Prepares a statement without parameters now, so that a fault in it shows at Prepare.
    bool PrepareNow(StoreError& error);

    int ParameterCount() const override { return m_parameterCount; }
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

    // How a column's values read, by the type the server gives it.
    enum class EColumnClass : unsigned char
    {
        integer,
        boolean,
        real,
        numeric,
        blob,
        text,
    };

private:
    struct Parameter
    {
        Oid type = 0;
        bool null = true;
        bool binary = false;
        std::string data;
    };

    bool CheckAttached(StoreError& error) const;
    bool CheckParameter(int index, StoreError& error) const;
    bool CheckColumn(int index, StoreError& error) const;
    bool HasColumn(int index) const noexcept;
    const std::string* PreparedName(StoreError& error) const;
    void Describe() const;
    // The statement failed: the server aborted the transaction.
    EStepResult Failed() noexcept;

    PgTransaction* m_transaction;
    std::string m_sql;
    int m_parameterCount = 0;
    std::vector<Parameter> m_parameters;
    PgResult m_result;
    int m_row = -1;
    int m_rows = 0;
    std::vector<EColumnClass> m_classes;
    // The name the connection gave the statement for m_preparedTypes, while its generation holds.
    mutable std::string m_preparedName;
    mutable std::vector<Oid> m_preparedTypes;
    mutable std::uint64_t m_preparedGeneration = 0;
    mutable bool m_prepared = false;
    mutable bool m_described = false;
    mutable std::vector<std::string> m_names;
    std::int64_t m_changedRows = 0;
};

} // namespace kez::engine
