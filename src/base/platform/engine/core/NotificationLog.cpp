/*
 * Stores notifications as numbered rows, hands them back in order and deletes old ones. AppendAll
 * draws sequence numbers from the counter in the server row and packs like updates into one row,
 * choosing them with RunLength and writing their identifiers with RunText; ReadAfter turns such a
 * row back into entries through ExpandRun. Both directions must agree on the packed form: the row
 * carries the sequence of its last entry, and its text holds 32 hex digits per entry. The methods
 * keep no state of their own between calls, so the counter and the rows change together within the
 * caller's transaction.
 */
#include "base/platform/engine/core/NotificationLog.h"

#include "base/platform/engine/core/HexCodec.h"

#include <array>

namespace kez::engine {

namespace {

// Hex digits of one 16-byte identifier, two per byte; the writer and the reader of run rows both
// count in this unit.
constexpr std::size_t kUuidHex = 32;

// Whether next can share a row with first: an update that differs only in its second identifier.
bool SameRun(const Notification& first, const Notification& next)
{
    // Everything the shared row stores once has to match the head. Text and sender must be empty
    // because the row's text column is taken by the identifiers and its sender column is written
    // from the head alone.
    return next.category == Notification::ECategory::update && next.kind == first.kind && next.id == first.id &&
           next.flags == first.flags && next.origin == first.origin && next.first == first.first &&
           next.third == first.third && next.text.empty() && next.sender.empty() && !next.second.IsNull();
}

// How many entries from begin share one row with the entry at begin (1 when it stands alone).
std::size_t RunLength(std::span<const Notification> notifications, std::size_t begin)
{
    const Notification& head = notifications[begin];
    // A head that fails these tests gets a row of its own, with its text, sender and second
    // identifier stored as they are.
    if (head.category != Notification::ECategory::update || !head.text.empty() || !head.sender.empty() ||
        head.second.IsNull())
        return 1;
    std::size_t end = begin + 1;
    // Entries are compared with the head, not with their neighbour, and the scan stops at the
    // first one that differs. Like updates separated by another entry therefore land in separate
    // rows, which keeps the sequences within a row consecutive.
    while (end < notifications.size() && end - begin < NotificationLog::kMaxRun && SameRun(head, notifications[end]))
        ++end;
    return end - begin;
}

std::string RunText(std::span<const Notification> run)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Sized up front and filled through a bare pointer, so the length has to be exact: three
    // entries give 96 characters, and a full run of 4096 gives 131072.
    std::string text(run.size() * kUuidHex, '\0');
    char* out = text.data();
    for (const Notification& entry : run) {
        // The high half of each byte comes first, so 0x3f is written as "3f".
        for (const std::uint8_t byte : entry.second.ToBytes()) {
            *out++ = kDigits[byte >> 4];
            *out++ = kDigits[byte & 0x0F];
        }
    }
    return text;
}

// The entries a row of an update run stands for, those after sequence; false when the row's
// text is no run of identifiers ending at its sequence.
bool ExpandRun(const Notification& row, std::int64_t sequence, std::vector<Notification>& entries)
{
    const std::string_view text = row.text;
    const std::size_t count = text.size() / kUuidHex;
    // A run has at least two entries, since a single one is stored unpacked. The sequence test
    // keeps the first entry's number at 1 or above: a row with sequence 2 cannot stand for three
    // entries.
    if (text.size() % kUuidHex != 0 || count < 2 || count > NotificationLog::kMaxRun ||
        row.sequence < static_cast<std::int64_t>(count))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!HexCodec::Decode(text, bytes))
        return false;
    // The row carries the last entry's number, so the first is found by counting back: sequence 12
    // with three identifiers gives 12 - 3 + 1 = 10, and the entries are 10, 11 and 12.
    const std::int64_t firstSequence = row.sequence - static_cast<std::int64_t>(count) + 1;
    // The copy supplies the fields all entries of the run share; the loop replaces just the
    // sequence and the second identifier. The packed text is cleared so that it does not show up
    // as an entry's own text.
    Notification entry = row;
    entry.text.clear();
    for (std::size_t i = 0; i < count; ++i) {
        entry.sequence = firstSequence + static_cast<std::int64_t>(i);
        // A reader may have stopped inside a run. With sequence 10 and a row for 10 to 12, the
        // query still finds the row by its 12, and this test drops 10 so that it is not delivered
        // twice.
        if (entry.sequence <= sequence)
            continue;
        std::array<std::uint8_t, 16> uuid{};
        // Identifier i occupies bytes i * 16 to i * 16 + 15 of the decoded text, so skipped
        // entries need no separate bookkeeping.
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * 16), 16, uuid.begin());
        entry.second = CUUID::FromBytes(uuid);
        entries.push_back(entry);
    }
    return true;
}

} // namespace

bool NotificationLog::Append(ITransaction& transaction, Notification& notification, std::int64_t nowMs,
                             StoreError& error) const
{
    // Passes the caller's object as a span of one, so the sequence is written straight into it.
    return AppendAll(transaction, std::span<Notification>(&notification, 1), nowMs, error);
}

bool NotificationLog::AppendAll(ITransaction& transaction, std::span<Notification> notifications, std::int64_t nowMs,
                                StoreError& error) const
{
    if (notifications.empty())
        return true;
    // The counter holds the number the next entry will get, not the last one used. It is read once
    // here, advanced in memory, and stored again after the last row.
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
    const std::span<const Notification> all(notifications.data(), notifications.size());
    // The step is count, not one: each pass writes one row and moves past all the entries it
    // covers.
    for (std::size_t index = 0; index < notifications.size();) {
        const std::size_t count = RunLength(all, index);
        const Notification& notification = notifications[index];
        // Every entry gets its own number even when it shares a row. If next is 10 and the run has
        // three entries, they get 10, 11 and 12, and next becomes 13. The numbers stay in the
        // caller's objects if a later insert fails, so they mean nothing after a false return.
        for (std::size_t i = 0; i < count; ++i)
            notifications[index + i].sequence = next++;
        const bool run = count > 1;
        // The one prepared insert is used again for each row and has to be reset before it takes
        // new values.
        insert->Reset();
        // After the loop above, next - 1 is the number of the last entry in the row, which
        // ExpandRun counts back from. Binds and Run form one condition, so the temporary text and
        // identifier passed to the binds still exist when Run executes. For a run the second
        // column is bound to a null identifier, as the real ones are in the text.
        if (!insert->BindInt64(1, next - 1, error) || !insert->BindInt64(2, nowMs, error) ||
            !insert->BindInt64(3, static_cast<int>(notification.category), error) ||
            !insert->BindInt64(4, notification.kind, error) || !insert->BindInt64(5, notification.id, error) ||
            !insert->BindInt64(6, notification.flags, error) || !insert->BindInt64(7, notification.origin, error) ||
            !insert->BindText(8, run ? RunText(all.subspan(index, count)) : notification.text, error) ||
            !insert->BindText(9, notification.sender, error) || !insert->BindUuid(10, notification.first, error) ||
            !insert->BindUuid(11, run ? CUUID() : notification.second, error) ||
            !insert->BindUuid(12, notification.third, error) || !insert->Run(error))
            return false;
        index += count;
    }
    // Stores the first unused number. This has to commit together with the rows, or a later call
    // would hand out the same numbers again.
    return m_sql.Run(transaction, "UPDATE engine_server SET next_notification = ?1 WHERE id = 1",
                     {StoreValue::Int64(next)}, error);
}

bool NotificationLog::ReadAfter(ITransaction& transaction, std::int64_t sequence, std::vector<Notification>& entries,
                                bool& more, StoreError& error) const
{
    entries.clear();
    more = false;
    // Counts rows, not entries, because the query's limit is in rows and a run row can add
    // thousands of entries or none.
    std::size_t rows = 0;
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT seq, category, kind, object_id, flags, origin, text, sender, first, second, third "
                    "FROM engine_notifications "
                    "WHERE seq > ?1 "
                    "ORDER BY seq LIMIT ?2",
                    {StoreValue::Int64(sequence), StoreValue::Int64(static_cast<std::int64_t>(kBatch))}, error);
    if (!statement)
        return false;
    const bool read = statement->ForEachRow(error, [&](const IStatement& row) {
        // A full batch is handed out before the next row is expanded.
        if (entries.size() >= kBatch) {
            // Reached when a row is left over after the batch filled up. Entries can exceed
            // kBatch, since a run is expanded whole: 511 entries followed by a run of 4096 give
            // 4607.
            more = true;
            return false;
        }
        ++rows;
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
        // A run's row stands for its entries; one whose text is damaged stands for none.
        if (entry.category == Notification::ECategory::update && !entry.text.empty())
            ExpandRun(entry, sequence, entries);
        else
            entries.push_back(entry);
        return true;
    });
    // Stopping early is a success here, so the result of ForEachRow is not consulted.
    if (more) {
        statement.reset();
        return true;
    }
    // All kBatch rows read: more may follow.
    more = rows == kBatch;
    return read;
}

bool NotificationLog::LastSequence(ITransaction& transaction, std::int64_t& sequence, StoreError& error) const
{
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_notification FROM engine_server WHERE id = 1", {}, sequence, found,
                       error))
        return false;
    if (!found)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    // The counter is one ahead of the newest entry: 13 means 12 was the last, and 1 means none was
    // written yet, giving 0.
    --sequence;
    return true;
}

// When no entry is as new as createdMs, the inner query finds nothing and the counter takes its
// place; it lies above every stored sequence, so the whole log goes.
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

bool NotificationLog::Prune(ITransaction& transaction, std::int64_t createdMs, std::int64_t cap,
                            StoreError& error) const
{
    // A run row is compared by its last sequence, so it stays until all its entries have been
    // read. With no session rows the minimum is null and the read test lets every row pass. The
    // second delete ignores read positions: with the counter at 1001 and a cap of 100 it removes
    // sequences below 901 and leaves 901 to 1000. A run that straddles this limit is kept whole.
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
