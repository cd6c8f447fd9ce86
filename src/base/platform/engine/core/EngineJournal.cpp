/*
 * Writes journal rows through the caller's transaction and builds the short texts that describe
 * users and sessions in them. Append fills an entry with the current time and the server's
 * application id, then hands it to Insert, which makes the row id, runs the statement and queues
 * the notification. UserText and SessionText read through the same transaction and pass stored
 * names through Quote. No state is kept between calls; a false return means the step failed, with
 * the cause left to the error argument.
 */
#include "base/platform/engine/core/EngineJournal.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/Directory.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/win/Uuid.h"

#include <optional>

namespace kez::engine {

namespace {

std::string Quoted(const Dialect& d, std::string_view name)
{
    return d.QuoteIdentifier(name);
}

// Any status but RPC_S_OK gives a null id, even RPC_S_UUID_LOCAL_ONLY, where Windows did make a
// value. Insert relies on null to mean failure.
CUUID NewRowUuid()
{
    UUID fresh{};
    if (UuidCreate(&fresh) != RPC_S_OK)
        return CUUID();
    return CUUID(fresh);
}

} // namespace

bool EngineJournal::Insert(ITransaction& transaction, const EngineSql& sql, const SEntry& entry,
                           std::vector<Notification>* notes, StoreError& error)
{
    // Made here rather than by the database, because the same id goes into the row and its
    // notification.
    const CUUID row = NewRowUuid();
    if (row.IsNull())
        return error.Set(EStoreCode::error, "no UUID could be made for a journal entry");
    const Dialect& d = sql.GetDialect();
    const std::string insert = "INSERT INTO " + Quoted(d, kJournalTable) + " (" + Quoted(d, Catalogue::kRowUuidColumn) +
                               ", " + Quoted(d, "Date") + ", " + Quoted(d, "ApplicationID") + ", " +
                               Quoted(d, "AlertLevel") + ", " + Quoted(d, "SystemID") + ", " + Quoted(d, "Data") +
                               ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    // Values bind by position, so this list must keep the order of the columns and of ?1 to ?6
    // above. A null systemId is stored as SQL NULL, not as a null UUID.
    if (!sql.Run(transaction, insert,
                 {StoreValue::Uuid(row), StoreValue::Time(CTimeVQZA(entry.date)), StoreValue::Uuid(entry.applicationId),
                  StoreValue::Int64(entry.level),
                  entry.systemId.IsNull() ? StoreValue::Null() : StoreValue::Uuid(entry.systemId),
                  StoreValue::Text(entry.data)},
                 error))
        return false;
    // Reached only once the insert has succeeded, so a failed one adds nothing to notes.
    if (notes != nullptr)
        notes->push_back(Notification::Update(Notification::kRowNew, CUUID(kJournalTableId), CUUID(), row, 0));
    return true;
}

bool EngineJournal::Append(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                           std::int16_t level, const CUUID& systemId, const std::string& text, StoreError& error)
{
    SEntry entry;
    entry.date = CTimeVQZA::Now().GetTime();
    entry.applicationId = CUUID(kServerApplicationId);
    entry.level = level;
    entry.systemId = systemId;
    entry.data = text;
    return Insert(transaction, sql, entry, &notes, error);
}

std::string EngineJournal::Quote(std::string_view text)
{
    std::string quoted = "'";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes belong to the character before.
        if ((c & 0xC0) != 0x80) {
            // Tested only where a character starts, so a multi-byte one is never cut. 64
            // characters pass whole; a 65th is replaced by the dots. The limit is not in bytes: 64
            // four-byte characters take 256.
            if (characters == kMaxQuotedLength) {
                quoted += "...";
                break;
            }
            ++characters;
        }
        quoted += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
    return quoted + "'";
}

bool EngineJournal::UserText(ITransaction& transaction, const EngineSql& sql, int userId, std::string& text,
                             StoreError& error)
{
    std::optional<UserRecord> user;
    if (!Directory(sql).ReadUser(transaction, userId, user, error))
        return false;
    // A missing user is not an error: id 42 without a record gives "#42" and true.
    text = user ? Quote(user->name) : "#" + std::to_string(userId);
    return true;
}

bool EngineJournal::SessionText(ITransaction& transaction, const EngineSql& sql, std::int64_t session,
                                std::string& text, StoreError& error)
{
    // Set before the query, as the callback only appends: session 7 may become "session 7,
    // 'Console' from 'host1'", or "session 7 from 'host1'" when the program is empty.
    text = "session " + std::to_string(session);
    return sql.ReadRow(transaction, "SELECT app_name, address FROM engine_sessions WHERE id = ?1",
                       {StoreValue::Int64(session)}, error, [&text](const IStatement& row) {
                           const std::string program = EngineSql::Text(row, 0);
                           const std::string address = EngineSql::Text(row, 1);
                           if (!program.empty())
                               text += ", " + Quote(program);
                           if (!address.empty())
                               text += " from " + Quote(address);
                           return true;
                       });
}

} // namespace kez::engine
