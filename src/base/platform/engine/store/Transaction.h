#pragma once

#include "base/platform/engine/store/Statement.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engineapi/StoreValue.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kez::engine {

enum class ETransactionKind
{
    // Sees one snapshot of the database for its whole life, runs beside other readers and
    // beside the writer; refuses any statement that would change the database.
    read,
    // At most one at a time per database, across threads and processes.
    write,
    // A write that stores many rows at once. As atomic as write, and a killed process leaves the
    // database as it was before it or after it; but its commit is not forced to the disk before
    // it returns, so a crash of the machine soon after may undo it (whole), and the backend may
    // gather its pages and those of the bulk writes after it before copying them into place.
    bulkWrite,
};

constexpr bool IsWrite(ETransactionKind kind) noexcept
{
    return kind != ETransactionKind::read;
}

// One transaction of a relational store, begun by IRelationalStore::Begin. Whatever it did is
// rolled back unless Commit succeeds, so an early return or a failure path needs no cleanup.
// A transaction, like its statements, is used by the thread that began it.
class ITransaction
{
public:
    // Rolls back unless committed.
    virtual ~ITransaction() = default;

    virtual ETransactionKind Kind() const = 0;
    // False once committed, rolled back, or ended by the backend after a failure.
    virtual bool IsActive() const = 0;

    // sql is one statement made by the engine's own code; see IRelationalStore for the rule
    // that no value is ever part of it.
    virtual std::unique_ptr<IStatement> Prepare(std::string_view sql, StoreError& error) = 0;
    // Prepares sql, binds parameters in order and runs it to the end.
    bool Execute(std::string_view sql, const std::vector<StoreValue>& parameters, StoreError& error);

    // Ends the transaction either way: false (with the cause) when the changes were not kept.
    virtual bool Commit(StoreError& error) = 0;
    virtual void Rollback() = 0;

    // The backend's row number of the last row inserted through this transaction.
    virtual std::int64_t LastInsertId() const = 0;
};

} // namespace kez::engine
