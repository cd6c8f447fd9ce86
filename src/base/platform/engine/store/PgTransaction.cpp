#include "base/platform/engine/store/PgTransaction.h"

#include "base/platform/engine/store/PgStatement.h"

#include <algorithm>
#include <string>

namespace kez::engine {

namespace {

// A name pg_export_snapshot gives: hexadecimal numbers joined by '-', written into the text of
// SET TRANSACTION SNAPSHOT, which takes no parameter.
bool IsSnapshotName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
    });
}

} // namespace

std::unique_ptr<ITransaction> PgTransaction::Begin(const std::shared_ptr<PgConnectionPool>& pool, ETransactionKind kind,
                                                   StoreError& error, std::string_view snapshot)
{
    if (!snapshot.empty() && (IsWrite(kind) || !IsSnapshotName(snapshot))) {
        error.Set(EStoreCode::misuse, "not the name of a snapshot for a read to take");
        return nullptr;
    }
    // The object exists from the first step, so that whatever a failure leaves taken is handed
    // back by its destructor.
    std::unique_ptr<PgTransaction> transaction(new PgTransaction(pool, kind, std::this_thread::get_id()));
    if (!pool->EnterThread(transaction->m_thread, error))
        return nullptr;
    transaction->m_enteredThread = true;
    std::string begin;
    if (IsWrite(kind)) {
        begin = PgWriteBegin(pool->Schema(), pool->Settings().busyTimeout);
        if (kind == ETransactionKind::bulkWrite)
            begin += "; SET LOCAL synchronous_commit = off";
    } else {
        begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
        // Before any query, which would take a snapshot of its own.
        if (!snapshot.empty())
            begin += "; SET TRANSACTION SNAPSHOT '" + std::string(snapshot) + "'";
    }
    // An idle connection may have broken unseen (a restarted server, a killed backend): BEGIN
    // then fails without having done anything, and a new connection is tried once.
    bool begun = false;
    bool retried = false;
    for (int attempt = 0; attempt < 2 && !begun; ++attempt) {
        retried = attempt > 0;
        transaction->m_connection = pool->Acquire(error);
        if (!transaction->m_connection)
            return nullptr;
        begun = transaction->m_connection->Command(begin, "begin", error);
        if (!begun && transaction->m_connection->IsGood())
            break;
        if (!begun)
            transaction->m_connection.reset();
    }
    if (!begun) {
        if (error.code == EStoreCode::busy)
            error.message =
                "another writer held the server's write lock for longer than the busy timeout (" + error.message + ")";
        return nullptr;
    }
    // A broken connection tried first leaves nothing to report.
    if (retried)
        error.Clear();
    transaction->m_active = true;
    return transaction;
}

PgTransaction::PgTransaction(std::shared_ptr<PgConnectionPool> pool, ETransactionKind kind, std::thread::id thread)
    : m_pool(std::move(pool)), m_kind(kind), m_thread(thread)
{
}

PgTransaction::~PgTransaction()
{
    Rollback();
    End();
}

std::unique_ptr<IStatement> PgTransaction::Prepare(std::string_view sql, StoreError& error)
{
    if (!m_active) {
        error.Set(EStoreCode::misuse, "the transaction has ended");
        return nullptr;
    }
    const SPgStatementText* text = m_connection->StatementText(sql, error);
    if (text == nullptr || !CheckPgStatementKind(*text, !IsWrite(m_kind), error))
        return nullptr;
    auto statement = std::make_unique<PgStatement>(*this, *text);
    m_statements.push_back(statement.get());
    // Without parameters there is nothing to wait for: a fault in the text shows here.
    if (statement->ParameterCount() == 0 && !statement->PrepareNow(error))
        return nullptr;
    return statement;
}

bool PgTransaction::Commit(StoreError& error)
{
    if (!m_active)
        return error.Set(EStoreCode::misuse, "the transaction has ended");
    // A failure among rows still coming fails the commit as it would their next step.
    if (!m_connection->Settle(error)) {
        End();
        return false;
    }
    for (PgStatement* statement : m_statements)
        statement->Reset();
    if (!m_connection->IsGood()) {
        End();
        return error.Set(EStoreCode::io, "the connection to the database broke; the transaction is lost");
    }
    if (PQtransactionStatus(m_connection->Handle()) != PQTRANS_INTRANS) {
        End();
        return error.Set(EStoreCode::error, "the transaction was rolled back after an earlier failure");
    }
    std::string commit;
    if (IsWrite(m_kind))
        commit =
            "UPDATE kez_store SET version = version + 1; SELECT pg_notify('" + PgChannel(m_pool->Schema()) + "', ''); ";
    commit += "COMMIT";
    PgResult result = m_connection->Exec(commit, "commit", error);
    // COMMIT of a transaction the server aborted answers ROLLBACK without an error.
    const bool committed = result && std::string_view(PQcmdStatus(result.get())) == "COMMIT";
    if (result && !committed)
        error.Set(EStoreCode::error, "the transaction was rolled back by the server");
    if (committed && IsWrite(m_kind))
        m_pool->Committed();
    if (committed && m_changedRows >= PgConnectionPool::kAnalyzeRows && m_pool->TakeAnalyzeTurn())
        RefreshStatistics();
    End();
    return committed;
}

void PgTransaction::RefreshStatistics()
{
    // Tables filled by large writes would otherwise keep the statistics of their empty selves
    // until autovacuum comes round, and the planner would read a folder of a million rows
    // whole and sort it for every page of a listing. Statistics only guide the planner: a
    // failure here changes no result.
    StoreError ignored;
    PgResult tables = m_connection->Exec("SELECT string_agg(format('%I', tablename), ', ') FROM pg_catalog.pg_tables"
                                         " WHERE schemaname = current_schema()",
                                         "table list", ignored);
    if (!tables || PQntuples(tables.get()) != 1 || PQgetisnull(tables.get(), 0, 0))
        return;
    m_connection->Command(std::string("ANALYZE ") + PQgetvalue(tables.get(), 0, 0), "statistics", ignored);
}

void PgTransaction::Rollback()
{
    if (!m_active)
        return;
    // Rows still coming are passed over, not taken.
    for (PgStatement* statement : m_statements)
        statement->Reset();
    if (m_connection->IsGood() && m_connection->InTransaction()) {
        StoreError ignored;
        m_connection->Command("ROLLBACK", "rollback", ignored);
    }
    End();
}

void PgTransaction::Abort() noexcept
{
    Rollback();
}

void PgTransaction::Forget(PgStatement* statement) noexcept
{
    const auto found = std::find(m_statements.begin(), m_statements.end(), statement);
    if (found != m_statements.end())
        m_statements.erase(found);
}

void PgTransaction::End()
{
    m_active = false;
    std::vector<PgStatement*> statements;
    statements.swap(m_statements);
    for (PgStatement* statement : statements)
        statement->Detach();
    if (m_connection)
        m_pool->Release(std::move(m_connection));
    if (m_enteredThread) {
        m_pool->LeaveThread(m_thread);
        m_enteredThread = false;
    }
}

} // namespace kez::engine
