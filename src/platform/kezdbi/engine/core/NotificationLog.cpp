#include "platform/kezdbi/engine/core/NotificationLog.h"

namespace kez::engine {

bool NotificationLog::Append(ITransaction& transaction, Notification& notification, std::int64_t nowMs,
                             StoreError& error) const
{
    std::int64_t next = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_notification FROM engine_server WHERE id = 1", {}, next, found, error))
        return false;
    if (!found)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    if (!m_sql.Run(transaction, "UPDATE engine_server SET next_notification = ?1 WHERE id = 1",
                   {StoreValue::Int64(next + 1)}, error))
        return false;
    notification.sequence = next;
    return m_sql.Run(transaction,
                     "INSERT INTO engine_notifications (seq, created, category, kind, object_id, flags, origin, text, "
                     "sender, first, second, third) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                     {StoreValue::Int64(next), StoreValue::Int64(nowMs),
                      StoreValue::Int64(static_cast<int>(notification.category)), StoreValue::Int64(notification.kind),
                      StoreValue::Int64(notification.id), StoreValue::Int64(notification.flags),
                      StoreValue::Int64(notification.origin), StoreValue::Text(notification.text),
                      StoreValue::Text(notification.sender), StoreValue::Uuid(notification.first),
                      StoreValue::Uuid(notification.second), StoreValue::Uuid(notification.third)},
                     error);
}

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
    for (;;) {
        const EStepResult step = statement->Step(error);
        if (step == EStepResult::error)
            return false;
        if (step == EStepResult::done)
            return true;
        Notification entry;
        entry.sequence = EngineSql::Int(*statement, 0);
        entry.category = static_cast<Notification::ECategory>(EngineSql::Int(*statement, 1));
        entry.kind = static_cast<int>(EngineSql::Int(*statement, 2));
        entry.id = static_cast<int>(EngineSql::Int(*statement, 3));
        entry.flags = static_cast<std::uint32_t>(EngineSql::Int(*statement, 4));
        entry.origin = static_cast<SessionId>(EngineSql::Int(*statement, 5));
        entry.text = EngineSql::Text(*statement, 6);
        entry.sender = EngineSql::Text(*statement, 7);
        entry.first = EngineSql::Uuid(*statement, 8);
        entry.second = EngineSql::Uuid(*statement, 9);
        entry.third = EngineSql::Uuid(*statement, 10);
        entries.push_back(entry);
    }
}

bool NotificationLog::LastSequence(ITransaction& transaction, std::int64_t& sequence, StoreError& error) const
{
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_notification FROM engine_server WHERE id = 1", {}, sequence, found,
                       error))
        return false;
    if (!found)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    --sequence;
    return true;
}

bool NotificationLog::RemoveOlderThan(ITransaction& transaction, std::int64_t createdMs, StoreError& error) const
{
    return m_sql.Run(transaction, "DELETE FROM engine_notifications WHERE created < ?1", {StoreValue::Int64(createdMs)},
                     error);
}

} // namespace kez::engine
