/*
 * Runs a one-off statement through Prepare, BindAll and Run, stopping at the first that fails, its
 * cause in error.
 */
#include "base/platform/engine/store/Transaction.h"

namespace kez::engine {

bool ITransaction::Execute(std::string_view sql, const std::vector<StoreValue>& parameters, StoreError& error)
{
    std::unique_ptr<IStatement> statement = Prepare(sql, error);
    if (!statement)
        return false;
    return statement->BindAll(parameters, error) && statement->Run(error);
}

} // namespace kez::engine
