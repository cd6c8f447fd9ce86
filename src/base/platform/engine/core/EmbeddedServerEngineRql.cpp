/*
 * Runs RQL statements for a session and describes catalogue tables to it. ExecuteRql first reads
 * who the caller is, then builds table checks, rights and a notification writer from that, and
 * hands them to the executor as hooks. Row changes thus reach the log before the commit, and the
 * hub is woken after it.
 */
#include "base/platform/engine/core/EmbeddedServerEngine.h"

#include "base/platform/engine/core/RqlSessionRights.h"
#include "base/platform/engine/exec/RqlError.h"

namespace kez::engine {

namespace {
// Writes the row changes of a statement into the notification log inside the statement's own
// transaction, so that every process that follows the log sees them exactly when the change
// is committed.
class RowNotificationWriter final : public IRowNotificationHook
{
public:
    // Keeps references to the log and the hub, so both must outlive the writer.
    RowNotificationWriter(const NotificationLog& log, NotificationHub& hub, SessionId session)
        : m_log(log), m_hub(hub), m_session(session)
    {
    }

    bool OnCommitting(ITransaction& transaction, const std::vector<RowNotification>& notifications,
                      StoreError& error) override
    {
        std::vector<Notification> notes;
        notes.reserve(notifications.size());
        for (const RowNotification& row : notifications)
            notes.push_back(
                Notification::Update(static_cast<int>(row.kind), row.table, row.column, row.row, m_session));
        // The result goes back to the executor, so a failed append is reported before the commit
        // and not lost.
        return m_log.AppendAll(transaction, notes, SessionManager::NowMs(), error);
    }

    // Waking any earlier could send readers to a log whose new rows are not committed yet.
    void OnCommitted(const std::vector<RowNotification>& notifications) override { m_hub.Wake(); }

private:
    const NotificationLog& m_log;
    NotificationHub& m_hub;
    const SessionId m_session;
};
} // namespace

bool EmbeddedServerEngine::ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error)
{
    // Cleared first, so a refused statement does not leave the rows of an earlier one.
    result.Clear();
    Rights::Caller caller;
    // The caller is read in a transaction of its own: the executor opens the statement's.
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            return ResolveCaller(transaction, session, caller, storeError, failure);
        }))
        return false;
    // Read succeeds for a session without a login too, so the login needs its own test.
    if (!caller.loggedIn)
        return RqlError::Fail(error, RqlError::errAccessDenied, RqlError::accessDenied,
                              "access denied: RQL needs a logged-in session");
    // The rights object gets the address of the checks, and the executor the addresses of rights
    // and writer, so these locals must stay alive until Execute returns.
    const RqlTableChecks checks(m_sql, m_catalogue, session, caller);
    RqlSessionRights rights(caller, &checks);
    RowNotificationWriter notifications(m_log, m_hub, session);
    return m_rql.Execute(statement, result, error, RqlHooks{&rights, &notifications}) == ERqlOutcome::done;
}

bool EmbeddedServerEngine::DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                                            DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    // The id is tried as a table first, then as a column, whose owning table is then described.
    const CatalogueTable* found = m_catalogue.FindTable(tableOrColumn);
    if (found == nullptr)
        found = m_catalogue.FindColumn(tableOrColumn).table;
    if (found == nullptr)
        return RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::unknownTable,
                              "there is no table or column " + tableOrColumn.ToString());
    table = *found;
    return true;
}

} // namespace kez::engine
