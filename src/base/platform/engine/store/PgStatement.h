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
// reads one row of the statement's result as it comes; when the transaction sends anything else
// first, the statement takes the rows still coming and its steps read those. A failure of the
// server's after some rows fails the step that comes to it. When the transaction ends first,
// every later call fails with misuse.
class PgStatement final : public IStatement, private PgConnection::IRowReader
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
    // Sends the statement with its parameters (the first step of a run).
    bool Start(StoreError& error);
    // The kinds and names of the columns, from the first result of a run.
    void Learn(const PGresult* result);
    // Reads the next row of the run into m_result, or its end into m_end (m_result empty then).
    bool ReadNext(StoreError& error);
    bool TakeRest(StoreError& error) override;
    // Ends the run, passing over the results still coming.
    void Drop() noexcept;

    PgTransaction* m_transaction;
    std::string m_sql;
    int m_parameterCount = 0;
    std::vector<Parameter> m_parameters;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    // A run: from its first step to its end, its rows coming on the connection while m_reading.
    bool m_running = false;
    bool m_reading = false;
    bool m_learned = false;
    // The current row or rows, the rows taken from the connection before their steps, the end.
    PgResult m_result;
    int m_row = -1;
    int m_rows = 0;
    PgResult m_rest;
    PgResult m_end;
    // The failure the rows taken ended in, for the step that comes to it.
    bool m_restFailed = false;
    StoreError m_restError;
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
