/*
 * Keeps the notification log in engine_notifications, numbered by a counter in the single row of
 * engine_server. Appending takes numbers from that counter and moves it on in the caller's
 * transaction, so entries and counter are committed or undone together. Followers ask LastSequence
 * where the log ends and then call ReadAfter with the last number they have seen. RemoveOlderThan
 * and Prune delete from the low end and leave the counter alone, so numbers are not reused.
 */
#include "platform/kezdbi/engine/core/NotificationLog.h"

namespace kez::engine {

// Wraps the one notification in a span, so it is numbered in place just as in a batch.
bool NotificationLog::Append(ITransaction& transaction, Notification& notification, std::int64_t nowMs,
                             StoreError& error) const
{
    return AppendAll(transaction, std::span<Notification>(&notification, 1), nowMs, error);
}

// The notifications are changed: each receives its number in sequence. When a later insert fails,
// earlier ones already carry numbers although the counter has not moved, so the caller must undo
// the transaction and disregard those numbers.
bool NotificationLog::AppendAll(ITransaction& transaction, std::span<Notification> notifications, std::int64_t nowMs,
                                StoreError& error) const
{
    if (notifications.empty())
        return true;
    // The counter holds the next free number. If it is 8, two notifications get 8 and 9, and 10 is
    // written back at the end.
    std::int64_t next = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_notification FROM engine_server WHERE id = 1", {}, next, found, error))
        return false;
    if (!found)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    std::unique_ptr<IStatement> insert = transaction.Prepare(
        m_sql.Translate(
            "INSERT INTO engine_notifications (seq, created, category, kind, object_id, flags, origin, "
            "text, sender, first, second, third) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
        error);
    if (!insert)
        return false;
    // The whole batch shares one time. Removal by age relies on times not falling as numbers rise.
    const StoreValue created = StoreValue::Int64(nowMs);
    for (Notification& notification : notifications) {
        insert->Reset();
        if (!insert->Bind(1, StoreValue::Int64(next), error) || !insert->Bind(2, created, error) ||
            !insert->Bind(3, StoreValue::Int64(static_cast<int>(notification.category)), error) ||
            !insert->Bind(4, StoreValue::Int64(notification.kind), error) ||
            !insert->Bind(5, StoreValue::Int64(notification.id), error) ||
            !insert->Bind(6, StoreValue::Int64(notification.flags), error) ||
            !insert->Bind(7, StoreValue::Int64(notification.origin), error) ||
            !insert->Bind(8, StoreValue::Text(notification.text), error) ||
            !insert->Bind(9, StoreValue::Text(notification.sender), error) ||
            !insert->Bind(10, StoreValue::Uuid(notification.first), error) ||
            !insert->Bind(11, StoreValue::Uuid(notification.second), error) ||
            !insert->Bind(12, StoreValue::Uuid(notification.third), error) || !insert->Run(error))
            return false;
        notification.sequence = next++;
    }
    // One update after the loop is enough, since the numbers were counted up in memory.
    return m_sql.Run(transaction, "UPDATE engine_server SET next_notification = ?1 WHERE id = 1",
                     {StoreValue::Int64(next)}, error);
}

// Returns at most kBatch entries, so a full batch may have more behind it; the caller goes on with
// the sequence of the last entry received. The vector is cleared first, so earlier entries are
// gone even when the query fails.
bool NotificationLog::ReadAfter(ITransaction& transaction, std::int64_t sequence, std::vector<Notification>& entries,
                                StoreError& error) const
{
    entries.clear();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT seq, category, kind, object_id, flags, origin, text, sender, first, second, third "
                    "FROM engine_notifications "
                    "WHERE seq > ?1 "
                    "ORDER BY seq LIMIT ?2",
                    {StoreValue::Int64(sequence), StoreValue::Int64(static_cast<std::int64_t>(kBatch))}, error);
    if (!statement)
        return false;
    return statement->ForEachRow(error, [&](const IStatement& row) {
        Notification entry;
        entry.sequence = EngineSql::Int(row, 0);
        entry.category = static_cast<Notification::ECategory>(EngineSql::Int(row, 1));
        entry.kind = static_cast<int>(EngineSql::Int(row, 2));
        entry.id = static_cast<int>(EngineSql::Int(row, 3));
        entry.flags = static_cast<std::uint32_t>(EngineSql::Int(row, 4));
        entry.origin = static_cast<SessionId>(EngineSql::Int(row, 5));
        entry.text = EngineSql::Text(row, 6);
        entry.sender = EngineSql::Text(row, 7);
        entry.first = EngineSql::Uuid(row, 8);
        entry.second = EngineSql::Uuid(row, 9);
        entry.third = EngineSql::Uuid(row, 10);
        entries.push_back(entry);
        return true;
    });
}

bool NotificationLog::LastSequence(ITransaction& transaction, std::int64_t& sequence, StoreError& error) const
{
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_notification FROM engine_server WHERE id = 1", {}, sequence, found,
                       error))
        return false;
    if (!found)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    // The counter names the next number, so the last one given is one less: 10 means 9. The entry
    // with that number may already have been removed.
    --sequence;
    return true;
}

// With entries 5, 6 and 7 created at 100, 200 and 300 and a limit of 200, the first new entry is 6
// and just 5 is deleted. When no entry is new enough, the inner query gives NULL and the counter
// serves as the bound, which empties the log.
bool NotificationLog::RemoveOlderThan(ITransaction& transaction, std::int64_t createdMs, StoreError& error) const
{
    // Entries are appended in time order, so the old ones are those before the first new one:
    // found by walking the log from its start, with no index on the time to keep up per entry.
    return m_sql.Run(transaction,
                     "DELETE FROM engine_notifications WHERE seq < COALESCE("
                     "(SELECT seq FROM engine_notifications WHERE created >= ?1 ORDER BY seq LIMIT 1), "
                     "(SELECT next_notification FROM engine_server WHERE id = 1))",
                     {StoreValue::Int64(createdMs)}, error);
}

// Two deletes with different limits; the second runs only if the first succeeded. The first
// removes old entries, but none beyond the lowest read_position: with old entries 5 to 9 and a
// slowest session at 7, entries 8 and 9 stay. Without sessions the minimum is NULL and each seq is
// compared with itself, so age alone decides. The second enforces the cap regardless of age and
// read positions: with the counter at 1001 and a cap of 100, everything below 901 goes, leaving at
// most 100 entries.
bool NotificationLog::Prune(ITransaction& transaction, std::int64_t createdMs, std::int64_t cap,
                            StoreError& error) const
{
    return m_sql.Run(transaction,
                     "DELETE FROM engine_notifications WHERE seq < COALESCE("
                     "(SELECT seq FROM engine_notifications WHERE created >= ?1 ORDER BY seq LIMIT 1), "
                     "(SELECT next_notification FROM engine_server WHERE id = 1)) "
                     "AND seq <= COALESCE((SELECT MIN(read_position) FROM engine_sessions), seq)",
                     {StoreValue::Int64(createdMs)}, error) &&
           m_sql.Run(transaction,
                     "DELETE FROM engine_notifications WHERE seq < "
                     "(SELECT next_notification FROM engine_server WHERE id = 1) - ?1",
                     {StoreValue::Int64(cap)}, error);
}

} // namespace kez::engine
