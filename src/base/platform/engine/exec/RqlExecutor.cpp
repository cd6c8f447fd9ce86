#include "base/platform/engine/exec/RqlExecutor.h"

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/exec/RqlError.h"
#include "base/platform/engine/rql/Parser.h"
#include "base/platform/win/Uuid.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

namespace kez::engine {

namespace {
using DBERROR = CVDBConstants::DBERROR;

bool StoreFailure(DBERROR& error, const StoreError& storeError)
{
    return RqlError::Fail(error, RqlError::errDatabaseError, RqlError::databaseFailure,
                          "database error: " + storeError.message);
}

bool AccessDenied(DBERROR& error, const CatalogueTable& table)
{
    return RqlError::Fail(error, RqlError::errAccessDenied, RqlError::accessDenied,
                          "access denied to table [" + table.name + "]");
}

std::unique_ptr<ITransaction> Begin(IRelationalStore& store, ETransactionKind kind, DBERROR& error)
{
    StoreError storeError;
    std::unique_ptr<ITransaction> transaction = store.Begin(kind, storeError);
    if (!transaction)
        StoreFailure(error, storeError);
    return transaction;
}

// Runs one single-row write that was already bound; anything but exactly one changed row means
// the row went away inside our own write transaction, which only a damaged database can do.
bool RunOneRow(IStatement& statement, DBERROR& error)
{
    StoreError storeError;
    if (!statement.Run(storeError))
        return StoreFailure(error, storeError);
    if (statement.ChangedRows() != 1)
        return RqlError::Fail(error, RqlError::errDatabaseError, RqlError::databaseFailure,
                              "database error: a row selected for the change could not be changed");
    statement.Reset();
    statement.ClearBindings();
    return true;
}
// The result column of RQL GET TVK CHECKSUM.
constexpr const char* kChecksumColumnUuid = "3C0E8F7A-5B21-4D6E-9A4F1E2D7C6B5A10";
constexpr const char* kChecksumColumnName = "Checksum";

void FeedNumber(CCRC64& crc, std::uint64_t number)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(number >> (8 * i));
    crc.calc(bytes, sizeof bytes);
}

void FeedText(CCRC64& crc, const std::string& text)
{
    FeedNumber(crc, text.size());
    crc.calc(text.data(), text.size());
}

// Each value as its kind and a payload of fixed byte order, so that the checksum depends on
// the values alone, not on the machine or the backend.
void FeedValue(CCRC64& crc, const StoreValue& value)
{
    const auto kind = static_cast<unsigned char>(value.Kind());
    crc.calc(&kind, 1);
    switch (value.Kind()) {
    case EValueKind::null:
        break;
    case EValueKind::int64:
    case EValueKind::time:
        FeedNumber(crc, static_cast<std::uint64_t>(value.AsInt64()));
        break;
    case EValueKind::real:
        FeedNumber(crc, std::bit_cast<std::uint64_t>(value.AsReal()));
        break;
    case EValueKind::text:
        FeedText(crc, value.AsText());
        break;
    case EValueKind::uuid:
        FeedText(crc, value.AsUuid().ToString());
        break;
    case EValueKind::blob:
        FeedNumber(crc, value.AsBlob().size());
        crc.calc(value.AsBlob().data(), value.AsBlob().size());
        break;
    }
}
} // namespace

RqlExecutor::RqlExecutor(IRelationalStore& store, const Catalogue& catalogue) noexcept
    : m_store(store), m_catalogue(catalogue), m_planner(catalogue), m_builder(store.GetDialect())
{
}

ERqlOutcome RqlExecutor::Execute(std::string_view statement, RqlResult& result, DBERROR& error,
                                 const RqlHooks& hooks) const
{
    result.Clear();
    const rql::ParseResult parsed = rql::Parser::Parse(statement);
    if (!parsed) {
        RqlError::Fail(error, rql::kSyntaxErrorCode, RqlError::syntax, parsed.error.ToText());
        return ERqlOutcome::failed;
    }
    return Execute(*parsed.statement, result, error, hooks);
}

ERqlOutcome RqlExecutor::Execute(const rql::Statement& statement, RqlResult& result, DBERROR& error,
                                 const RqlHooks& hooks) const
{
    result.Clear();
    RqlPlan plan;
    if (!m_planner.Plan(statement, plan, error))
        return ERqlOutcome::failed;
    return Run(plan, result, error, hooks);
}

ERqlOutcome RqlExecutor::Run(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const
{
    result.Clear();
    error.Clear();
    ERqlOutcome outcome = ERqlOutcome::failed;
    switch (plan.kind) {
    case RqlPlan::EKind::select:
        outcome = RunSelect(plan, result, error, hooks);
        break;
    case RqlPlan::EKind::getRow:
        outcome = RunGetRow(plan, result, error, hooks);
        break;
    case RqlPlan::EKind::insert:
        outcome = RunInsert(plan, result, error, hooks);
        break;
    case RqlPlan::EKind::update:
    case RqlPlan::EKind::remove:
        outcome = RunUpdateOrRemove(plan, result, error, hooks);
        break;
    case RqlPlan::EKind::tavikChecksum:
        outcome = RunTavikChecksum(plan, result, error, hooks);
        break;
    }
    if (outcome != ERqlOutcome::done)
        result.Clear();
    result.kind = plan.resultKind;
    return outcome;
}

ERqlOutcome RqlExecutor::RunSelect(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const
{
    for (const CatalogueTable* table : plan.tables) {
        if (hooks.rights != nullptr && !hooks.rights->MayRead(*table)) {
            AccessDenied(error, *table);
            return ERqlOutcome::failed;
        }
    }
    std::unique_ptr<ITransaction> transaction = Begin(m_store, ETransactionKind::read, error);
    if (!transaction || !ReadRows(*transaction, plan, result.rows, error))
        return ERqlOutcome::failed;
    FillColumns(plan, result);
    if (plan.row && result.rows.empty()) {
        RqlError::SetNoRow(error);
        return ERqlOutcome::noRow;
    }
    return ERqlOutcome::done;
}

ERqlOutcome RqlExecutor::RunGetRow(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const
{
    std::unique_ptr<ITransaction> transaction = Begin(m_store, ETransactionKind::read, error);
    if (!transaction)
        return ERqlOutcome::failed;
    for (const CatalogueTable& table : m_catalogue.Tables()) {
        const RqlPlan rowPlan = RqlPlanner::RowOf(table, *plan.row);
        if (!ReadRows(*transaction, rowPlan, result.rows, error))
            return ERqlOutcome::failed;
        if (result.rows.empty())
            continue;
        if (hooks.rights != nullptr && !hooks.rights->MayRead(table)) {
            AccessDenied(error, table);
            return ERqlOutcome::failed;
        }
        FillColumns(rowPlan, result);
        return ERqlOutcome::done;
    }
    RqlError::SetNoRow(error);
    return ERqlOutcome::noRow;
}

ERqlOutcome RqlExecutor::RunTavikChecksum(const RqlPlan& plan, RqlResult& result, DBERROR& error,
                                          const RqlHooks& hooks) const
{
    for (const CatalogueTable* table : plan.tables) {
        if (hooks.rights != nullptr && !hooks.rights->MayRead(*table)) {
            AccessDenied(error, *table);
            return ERqlOutcome::failed;
        }
    }
    std::unique_ptr<ITransaction> transaction = Begin(m_store, ETransactionKind::read, error);
    if (!transaction)
        return ERqlOutcome::failed;
    CCRC64 crc;
    for (const CatalogueTable* table : plan.tables) {
        FeedText(crc, table->name);
        RqlPlan all;
        all.kind = RqlPlan::EKind::select;
        all.tables.push_back(table);
        for (const CatalogueColumn& column : table->columns)
            all.output.push_back({0, &column});
        std::vector<RqlResult::SRow> rows;
        if (!ReadRows(*transaction, all, rows, error))
            return ERqlOutcome::failed;
        std::sort(rows.begin(), rows.end(), [](const RqlResult::SRow& a, const RqlResult::SRow& b) {
            return a.rowUuids.front() < b.rowUuids.front();
        });
        FeedNumber(crc, rows.size());
        for (const RqlResult::SRow& row : rows) {
            FeedText(crc, row.rowUuids.front().ToString());
            for (const StoreValue& value : row.values)
                FeedValue(crc, value);
        }
    }
    const std::uint64_t checksum = crc.ToUInt64() != 0 ? crc.ToUInt64() : 1;
    result.columns.push_back(
        {CUUID(kChecksumColumnUuid), KezDbDB::eDataTypeInt64, kChecksumColumnName, CUUID(), std::string(), 0});
    result.rows.push_back({{CUUID()}, {StoreValue::Int64(static_cast<std::int64_t>(checksum))}});
    return ERqlOutcome::done;
}

ERqlOutcome RqlExecutor::RunInsert(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const
{
    const CatalogueTable& table = *plan.tables.front();
    std::vector<StoreValue> values;
    values.reserve(plan.assignments.size());
    for (const auto& assignment : plan.assignments)
        values.push_back(assignment.value);

    CUUID row;
    if (plan.givenRowUuid) {
        row = *plan.givenRowUuid;
        if (plan.fillWithRowUuid)
            values.at(*plan.fillWithRowUuid) = StoreValue::Uuid(row);
    } else if (plan.rowUuidFrom) {
        row = values.at(*plan.rowUuidFrom).AsUuid();
    } else {
        UUID fresh{};
        if (UuidCreate(&fresh) != RPC_S_OK) {
            RqlError::Fail(error, RqlError::errDatabaseError, RqlError::databaseFailure,
                           "no UUID could be made for the new row");
            return ERqlOutcome::failed;
        }
        row = CUUID(fresh);
        if (plan.fillWithRowUuid)
            values.at(*plan.fillWithRowUuid) = StoreValue::Uuid(row);
    }

    std::unique_ptr<ITransaction> transaction = Begin(m_store, ETransactionKind::write, error);
    if (!transaction)
        return ERqlOutcome::failed;
    if (plan.givenRowUuid) {
        std::vector<RqlResult::SRow> existing;
        if (!ReadRows(*transaction, RqlPlanner::RowOf(table, row), existing, error))
            return ERqlOutcome::failed;
        if (!existing.empty())
            return RunReplace(*transaction, table, existing.front().values, values, row, result, error, hooks);
    }
    const IRqlRights::SRowWrite write{IRqlRights::EWrite::insert, &table, row, nullptr, &values};
    if (hooks.rights != nullptr && !hooks.rights->MayWrite(write)) {
        AccessDenied(error, table);
        return ERqlOutcome::failed;
    }
    if (hooks.rights != nullptr && !hooks.rights->CheckWrite(*transaction, write, error))
        return ERqlOutcome::failed;

    StoreError storeError;
    std::unique_ptr<IStatement> statement = transaction->Prepare(m_builder.InsertRow(table), storeError);
    if (!statement || !statement->Bind(1, StoreValue::Uuid(row), storeError)) {
        StoreFailure(error, storeError);
        return ERqlOutcome::failed;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!statement->Bind(static_cast<int>(i) + 2, values[i], storeError)) {
            StoreFailure(error, storeError);
            return ERqlOutcome::failed;
        }
    }
    if (!statement->Run(storeError)) {
        // Every other constraint was checked while planning; what is left is the row's UUID.
        if (storeError.code == EStoreCode::constraint)
            RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::duplicateRow,
                           "table [" + table.name + "] holds a row " + row.ToFullString() + " already");
        else
            StoreFailure(error, storeError);
        return ERqlOutcome::failed;
    }
    statement.reset();

    if (!Commit(*transaction, {{RowNotification::kRowNew, table.uuid, CUUID(), row}}, error, hooks))
        return ERqlOutcome::failed;
    result.changedRows.push_back(row);
    return ERqlOutcome::done;
}

ERqlOutcome RqlExecutor::RunReplace(ITransaction& transaction, const CatalogueTable& table,
                                    const std::vector<StoreValue>& before, const std::vector<StoreValue>& after,
                                    const CUUID& row, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const
{
    const IRqlRights::SRowWrite write{IRqlRights::EWrite::update, &table, row, &before, &after};
    if (hooks.rights != nullptr && !hooks.rights->MayWrite(write)) {
        AccessDenied(error, table);
        return ERqlOutcome::failed;
    }
    if (hooks.rights != nullptr && !hooks.rights->CheckWrite(transaction, write, error))
        return ERqlOutcome::failed;
    std::vector<const CatalogueColumn*> columns;
    std::vector<RowNotification> notifications;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        columns.push_back(&table.columns[i]);
        if (before.at(i) != after.at(i))
            notifications.push_back({RowNotification::kRowUpdate, table.uuid, table.columns[i].uuid, row});
    }
    if (!notifications.empty()) {
        StoreError storeError;
        std::unique_ptr<IStatement> statement = transaction.Prepare(m_builder.UpdateRow(table, columns), storeError);
        if (!statement) {
            StoreFailure(error, storeError);
            return ERqlOutcome::failed;
        }
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (!statement->Bind(static_cast<int>(i) + 1, after[i], storeError)) {
                StoreFailure(error, storeError);
                return ERqlOutcome::failed;
            }
        }
        if (!statement->Bind(static_cast<int>(after.size()) + 1, StoreValue::Uuid(row), storeError)) {
            StoreFailure(error, storeError);
            return ERqlOutcome::failed;
        }
        if (!RunOneRow(*statement, error))
            return ERqlOutcome::failed;
    }
    if (!Commit(transaction, notifications, error, hooks))
        return ERqlOutcome::failed;
    result.changedRows.push_back(row);
    return ERqlOutcome::done;
}

ERqlOutcome RqlExecutor::RunUpdateOrRemove(const RqlPlan& plan, RqlResult& result, DBERROR& error,
                                           const RqlHooks& hooks) const
{
    const CatalogueTable& table = *plan.tables.front();
    const bool isUpdate = plan.kind == RqlPlan::EKind::update;
    std::unique_ptr<ITransaction> transaction = Begin(m_store, ETransactionKind::write, error);
    if (!transaction)
        return ERqlOutcome::failed;
    std::vector<RqlResult::SRow> rows;
    if (!ReadRows(*transaction, plan, rows, error))
        return ERqlOutcome::failed;
    if (rows.empty()) {
        RqlError::SetNoRow(error);
        return ERqlOutcome::noRow;
    }

    // Every row is checked before the first is written, so a refusal leaves nothing half done.
    std::vector<std::vector<StoreValue>> after(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RqlResult::SRow& row = rows[r];
        IRqlRights::SRowWrite write{IRqlRights::EWrite::remove, &table, row.rowUuids.front(), &row.values, nullptr};
        if (isUpdate) {
            after[r] = row.values;
            for (const auto& assignment : plan.assignments)
                after[r].at(static_cast<std::size_t>(assignment.column->position - 1)) = assignment.value;
            write.kind = IRqlRights::EWrite::update;
            write.after = &after[r];
        }
        if (hooks.rights != nullptr && !hooks.rights->MayWrite(write)) {
            AccessDenied(error, table);
            return ERqlOutcome::failed;
        }
    }
    // Only then the checks of the row's content, which may write side rows.
    for (std::size_t r = 0; r < rows.size() && hooks.rights != nullptr; ++r) {
        const IRqlRights::SRowWrite write{isUpdate ? IRqlRights::EWrite::update : IRqlRights::EWrite::remove, &table,
                                          rows[r].rowUuids.front(), &rows[r].values, isUpdate ? &after[r] : nullptr};
        if (!hooks.rights->CheckWrite(*transaction, write, error))
            return ERqlOutcome::failed;
    }

    std::vector<const CatalogueColumn*> columns;
    for (const auto& assignment : plan.assignments)
        columns.push_back(assignment.column);
    StoreError storeError;
    std::unique_ptr<IStatement> statement =
        transaction->Prepare(isUpdate ? m_builder.UpdateRow(table, columns) : m_builder.DeleteRow(table), storeError);
    if (!statement) {
        StoreFailure(error, storeError);
        return ERqlOutcome::failed;
    }
    std::vector<RowNotification> notifications;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CUUID& row = rows[r].rowUuids.front();
        int index = 1;
        if (isUpdate) {
            for (const auto& assignment : plan.assignments) {
                if (!statement->Bind(index++, assignment.value, storeError)) {
                    StoreFailure(error, storeError);
                    return ERqlOutcome::failed;
                }
            }
        }
        if (!statement->Bind(index, StoreValue::Uuid(row), storeError)) {
            StoreFailure(error, storeError);
            return ERqlOutcome::failed;
        }
        if (!RunOneRow(*statement, error))
            return ERqlOutcome::failed;
        if (isUpdate) {
            for (const auto& assignment : plan.assignments) {
                const auto position = static_cast<std::size_t>(assignment.column->position - 1);
                if (rows[r].values.at(position) != after[r].at(position))
                    notifications.push_back({RowNotification::kRowUpdate, table.uuid, assignment.column->uuid, row});
            }
        } else {
            notifications.push_back({RowNotification::kRowDelete, table.uuid, CUUID(), row});
        }
        result.changedRows.push_back(row);
    }
    statement.reset();

    if (!Commit(*transaction, notifications, error, hooks))
        return ERqlOutcome::failed;
    return ERqlOutcome::done;
}

bool RqlExecutor::ReadRows(ITransaction& transaction, const RqlPlan& plan, std::vector<RqlResult::SRow>& rows,
                           DBERROR& error) const
{
    RqlSqlBuilder::SQuery query;
    std::string problem;
    if (!m_builder.Select(plan, query, problem))
        return RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::invalid, problem);
    StoreError storeError;
    std::unique_ptr<IStatement> statement = transaction.Prepare(query.sql, storeError);
    if (!statement || !statement->BindAll(query.parameters, storeError))
        return StoreFailure(error, storeError);
    const std::size_t sources = plan.tables.size();
    if (!statement->ForEachRow(storeError, [&](const IStatement& result) {
            RqlResult::SRow row;
            row.rowUuids.reserve(sources);
            row.values.reserve(plan.output.size());
            for (std::size_t source = 0; source < sources; ++source) {
                StoreValue value;
                if (!result.Column(static_cast<int>(source), EValueKind::uuid, value, storeError))
                    return false;
                row.rowUuids.push_back(value.AsUuid());
            }
            for (std::size_t i = 0; i < plan.output.size(); ++i) {
                StoreValue value;
                if (!result.Column(static_cast<int>(sources + i), plan.output[i].column->ValueKind(), value,
                                   storeError))
                    return false;
                row.values.push_back(std::move(value));
            }
            rows.push_back(std::move(row));
            return true;
        }))
        return StoreFailure(error, storeError);
    return true;
}

bool RqlExecutor::Commit(ITransaction& transaction, const std::vector<RowNotification>& notifications, DBERROR& error,
                         const RqlHooks& hooks) const
{
    StoreError storeError;
    const bool notify = hooks.notifications != nullptr && !notifications.empty();
    if (notify && !hooks.notifications->OnCommitting(transaction, notifications, storeError))
        return StoreFailure(error, storeError);
    if (!transaction.Commit(storeError))
        return StoreFailure(error, storeError);
    if (notify)
        hooks.notifications->OnCommitted(notifications);
    return true;
}

void RqlExecutor::FillColumns(const RqlPlan& plan, RqlResult& result)
{
    result.columns.clear();
    for (const auto& column : plan.output) {
        const CatalogueTable& table = *plan.tables[column.source];
        result.columns.push_back(
            {column.column->uuid, column.column->type, column.column->name, table.uuid, table.name, column.source});
    }
    result.isJoin = plan.tables.size() > 1;
}

} // namespace kez::engine
