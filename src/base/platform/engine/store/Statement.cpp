/*
 * Builds the shorter calls of IStatement on the virtual ones a backend supplies: the typed binds
 * wrap their value and go through Bind, while Run goes through ForEachRow and so Step.
 */
#include "base/platform/engine/store/Statement.h"

namespace kez::engine {

bool IStatement::BindAll(const std::vector<StoreValue>& values, StoreError& error)
{
    // Checked before the first Bind, so a wrong count leaves the bindings untouched: two values
    // for three placeholders fail with misuse.
    if (static_cast<int>(values.size()) != ParameterCount())
        return error.Set(EStoreCode::misuse, "the statement takes " + std::to_string(ParameterCount()) +
                                                 " parameters, " + std::to_string(values.size()) + " given");
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Placeholders count from 1, so values[0] goes to index 1.
        if (!Bind(static_cast<int>(i) + 1, values[i], error))
            return false;
    }
    return true;
}

bool IStatement::BindInt64(int index, std::int64_t value, StoreError& error)
{
    return Bind(index, StoreValue::Int64(value), error);
}

bool IStatement::BindText(int index, std::string_view value, StoreError& error)
{
    return Bind(index, StoreValue::Text(std::string(value)), error);
}

bool IStatement::BindUuid(int index, const CUUID& value, StoreError& error)
{
    return Bind(index, StoreValue::Uuid(value), error);
}

bool IStatement::Run(StoreError& error)
{
    return ForEachRow(error, [](const IStatement&) { return true; });
}

CUUID IStatement::ColumnUuid(int index) const
{
    StoreValue value;
    // Dropped on return: a failed read shows only as a default CUUID.
    StoreError error;
    return Column(index, EValueKind::uuid, value, error) ? value.AsUuid() : CUUID();
}

} // namespace kez::engine
