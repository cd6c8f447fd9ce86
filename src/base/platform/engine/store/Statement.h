#pragma once

#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engineapi/StoreValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

enum class EStepResult
{
    row,  // a result row is ready to read
    done, // the statement has finished
    error,
};

// One prepared statement of a transaction. Parameters are numbered from 1, as SQL numbers
// its placeholders; columns from 0. A statement belongs to its transaction and to the thread
// that began it; once the transaction ends every call fails with EStoreCode::misuse.
class IStatement
{
public:
    virtual ~IStatement() = default;

    virtual int ParameterCount() const = 0;
    virtual bool Bind(int index, const StoreValue& value, StoreError& error) = 0;
    // Bind for one kind, without making a StoreValue first: for statements run once per row of
    // a large write.
    virtual bool BindInt64(int index, std::int64_t value, StoreError& error);
    virtual bool BindText(int index, std::string_view value, StoreError& error);
    virtual bool BindUuid(int index, const CUUID& value, StoreError& error);
    // Binds values[0] to parameter 1, values[1] to parameter 2, and so on.
    bool BindAll(const std::vector<StoreValue>& values, StoreError& error);

    virtual EStepResult Step(StoreError& error) = 0;
    // Steps to the end, handing the statement to row at each row; row answers false to stop
    // with a failure of its own. False when a step or a row failed.
    template <typename Row> bool ForEachRow(StoreError& error, Row&& row)
    {
        for (;;) {
            switch (Step(error)) {
            case EStepResult::row:
                if (!row(static_cast<const IStatement&>(*this)))
                    return false;
                continue;
            case EStepResult::done:
                return true;
            case EStepResult::error:
                return false;
            }
        }
    }
    // Steps to the end, passing over any rows.
    bool Run(StoreError& error);
    // Makes the statement ready to run again; bindings stay until ClearBindings.
    virtual void Reset() = 0;
    virtual void ClearBindings() = 0;

    virtual int ColumnCount() const = 0;
    virtual std::string ColumnName(int index) const = 0;
    // The column of the current row as the backend holds it (integer, real, text, blob or null).
    virtual StoreValue ColumnValue(int index) const = 0;
    // The column of the current row read as kind: NULL reads as a null value of any kind; any
    // other value that is not of that kind (a UUID column holding other than 16 bytes, a text
    // where a time is expected) fails with EStoreCode::typeMismatch.
    virtual bool Column(int index, EValueKind kind, StoreValue& value, StoreError& error) const = 0;
    // Reads of the current row without a StoreValue in between: the integer, or 0 when the
    // column holds no integer; the text, or empty when it holds no text; the UUID, or the null
    // UUID when it holds no 16-byte blob.
    virtual std::int64_t ColumnInt64(int index) const { return ColumnValue(index).AsInt64(); }
    virtual void ColumnText(int index, std::string& text) const { text = ColumnValue(index).AsText(); }
    virtual CUUID ColumnUuid(int index) const;

    // Rows that the last run of an INSERT, UPDATE or DELETE changed.
    virtual std::int64_t ChangedRows() const = 0;
};

} // namespace kez::engine
