/*
 * Deletes expired Tavik rows inside the caller's transaction, as told by a task's XML command.
 * RunData removes old data elements and the links that hung on them, and RunChangeLog removes old
 * change-log entries. Both read the command first, collect the row ids, delete them in chunks with
 * a notification per row, and end with a journal entry. A command that cannot be used is
 * journalled as a warning and deletes nothing. Nothing is committed here, and a false return may
 * leave the work half done, so the caller must then drop both the transaction and the notes.
 */
#include "base/platform/engine/core/TavikCleanup.h"

#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/win/Uuid.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace kez::engine {

namespace {

namespace tvk = kez::tavik;

// A command is a small XML text; a longer one is refused unread.
constexpr std::size_t kMaxCleanupCommandSize = std::size_t{64} * 1024;
// Rows deleted by one statement at most.
constexpr std::size_t kDeleteChunk = 500;

// An integer as the command's readers take it: blanks, a sign, base 16 after "0x".
std::int64_t ReadInteger(const char* text)
{
    // This scan only chooses the base, and strtoll reads from the start again. "0x1" gives 1 and
    // "010" gives 10; an empty text or a word such as "true" gives 0, so flags in a command have
    // to be numbers.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    const int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    return std::strtoll(text, nullptr, base);
}

// The "ApplicationData" of the last matching "KEZApplication" of version 1.
pugi::xml_node FindData(const pugi::xml_document& document, const char* function)
{
    // The last match decides, even if it has no "ApplicationData"; the empty node then makes the
    // readers below return false.
    pugi::xml_node data;
    for (pugi::xml_node root : document.children("NKEZXML")) {
        if (ReadInteger(root.attribute("version").value()) != 1)
            continue;
        for (pugi::xml_node application : root.children("KEZApplication")) {
            if (std::strcmp(application.attribute("main").value(), "KezDbTerminal") == 0 &&
                std::strcmp(application.attribute("func").value(), function) == 0 &&
                ReadInteger(application.attribute("version").value()) == 1)
                data = application.child("ApplicationData");
        }
    }
    return data;
}

bool LoadCommand(const std::string& text, pugi::xml_document& document)
{
    // The size is tested before the parser sees the text, and the order of the conditions keeps it
    // so.
    return !text.empty() && text.size() <= kMaxCleanupCommandSize &&
           document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
}

// Decimal seconds; anything negative or beyond 32 bits is no interval.
std::int64_t ReadExpiration(const pugi::xml_node& data)
{
    const long long value = std::strtoll(data.child("ExpirationInterval").text().get(), nullptr, 10);
    // A value out of range is turned into 0 and not cut to the limit: "86400" stays 86400, while
    // "-1", "4294967296" and a missing element all give 0, on which the clean-ups refuse to run.
    return value < 0 || value > static_cast<long long>(UINT32_MAX) ? 0 : value;
}

std::string Quoted(const EngineSql& sql, const char* name)
{
    return sql.GetDialect().QuoteIdentifier(name);
}

bool DeleteRows(ITransaction& transaction, const EngineSql& sql, const char* table, const char* tableUuid,
                const std::vector<CUUID>& rows, std::vector<Notification>& notes, StoreError& error)
{
    const std::string head = "DELETE FROM " + Quoted(sql, table) + " WHERE " +
                             sql.GetDialect().QuoteIdentifier(Catalogue::kRowUuidColumn) + " IN (";
    // Chunks keep the number of bound parameters per statement limited: 1200 rows take three
    // statements of 500, 500 and 200. An empty list runs none.
    for (std::size_t start = 0; start < rows.size(); start += kDeleteChunk) {
        const std::size_t end = std::min(rows.size(), start + kDeleteChunk);
        std::string statement = head;
        std::vector<StoreValue> parameters;
        for (std::size_t i = start; i < end; ++i) {
            // The numbers start at ?1 in every chunk, matching the parameter list that is built
            // anew beside them.
            statement += (i == start ? "?" : ", ?") + std::to_string(i - start + 1);
            parameters.push_back(StoreValue::Uuid(rows[i]));
        }
        if (!sql.Run(transaction, statement + ")", parameters, error))
            return false;
    }
    // Notes are added only once every chunk has gone through, so a failed delete announces none of
    // these rows.
    for (const CUUID& row : rows)
        notes.push_back(Notification::Update(Notification::kRowDelete, CUUID(tableUuid), CUUID(), row, 0));
    return true;
}

// One "cleaned up" row of tvk_ChangeLog for a table that lost rows.
bool LogCleanup(ITransaction& transaction, const EngineSql& sql, const char* table, std::size_t rows, std::int64_t now,
                std::vector<Notification>& notes, StoreError& error)
{
    // A table that lost nothing gets no change-log row.
    if (rows == 0)
        return true;
    UUID fresh{};
    if (UuidCreate(&fresh) != RPC_S_OK)
        return error.Set(EStoreCode::error, "no UUID could be made for a change-log row");
    // The same id goes into the inserted row and into its notification, so a receiver can find the
    // row.
    const CUUID row(fresh);
    namespace log = tvk::ChangeLog;
    const std::string statement =
        "INSERT INTO " + Quoted(sql, log::kTable) + " (" + sql.GetDialect().QuoteIdentifier(Catalogue::kRowUuidColumn) +
        ", " + Quoted(sql, log::kChangedAt) + ", " + Quoted(sql, log::kTableName) + ", " + Quoted(sql, log::kAction) +
        ", " + Quoted(sql, log::kRows) + ", " + Quoted(sql, log::kImportRow) + ") VALUES (?1, ?2, ?3, ?4, ?5, NULL)";
    // The entry is dated now, so it is itself subject to RunChangeLog once it is older than that
    // task's interval.
    if (!sql.Run(transaction, statement,
                 {StoreValue::Uuid(row), StoreValue::Int64(now), StoreValue::Text(table),
                  StoreValue::Int64(tvk::eChangeCleanedUp), StoreValue::Int64(static_cast<std::int64_t>(rows))},
                 error))
        return false;
    notes.push_back(Notification::Update(Notification::kRowNew, CUUID(log::kTableUuid), CUUID(), row, 0));
    return true;
}

std::string Count(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

bool TavikCleanup::ReadDataCommand(const std::string& text, SDataCommand& command)
{
    // Reset first, so a command that is refused leaves the defaults and nothing of an earlier one.
    command = SDataCommand{};
    // The nodes found below are only handles into this document, so it has to live until the last
    // value is read.
    pugi::xml_document document;
    if (!LoadCommand(text, document))
        return false;
    const pugi::xml_node data = FindData(document, "razCleanupTavikDataelements");
    if (!data)
        return false;
    // True only says that the command has the right form. The interval may still be 0, and the
    // caller has to test for that.
    command.expiration = ReadExpiration(data);
    // A missing attribute reads as 0, so both options are off unless the command turns them on.
    command.libraryElements = ReadInteger(data.attribute("cleanuplibraryelements").value()) != 0;
    command.integrity = ReadInteger(data.attribute("integritycleanup").value()) != 0;
    return true;
}

bool TavikCleanup::ReadChangeLogCommand(const std::string& text, std::int64_t& expiration)
{
    // As with the data command, 0 can also come with a true return when the interval is missing or
    // out of range.
    expiration = 0;
    pugi::xml_document document;
    if (!LoadCommand(text, document))
        return false;
    const pugi::xml_node data = FindData(document, "razCleanupTavikChangelog");
    if (!data)
        return false;
    expiration = ReadExpiration(data);
    return true;
}

bool TavikCleanup::RunData(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                           const CUUID& taskId, const std::string& commandText, std::int64_t now, StoreError& error)
{
    // Returns the journal's own result: once the warning is written, the skip counts as success
    // and the caller sees no error.
    const auto skipped = [&](const char* reason) {
        return EngineJournal::Append(transaction, sql, notes, EngineJournal::kWarning, taskId,
                                     std::string("Tavik data clean-up skipped: ") + reason + ".", error);
    };
    SDataCommand command;
    if (!ReadDataCommand(commandText, command))
        return skipped("the task's command is no Tavik data clean-up command");
    // With an interval of 0 the cutoff would be now, and nearly every element would count as
    // expired.
    if (command.expiration == 0)
        return skipped("the task's command gives no expiration interval");

    namespace element = tvk::DataElement;
    namespace link = tvk::ElementLink;
    // Two views of the same elements: the row ids are what DeleteRows needs, the ElementIDs are
    // what the links refer to.
    std::vector<CUUID> elementRows;
    std::unordered_set<std::int64_t> deleted;
    {
        // The comparison is strict. With now 1000000 and an interval of 86400 the cutoff is
        // 913600: an element modified at 913599 goes, one modified at 913600 stays.
        std::string statement = "SELECT " + sql.GetDialect().QuoteIdentifier(Catalogue::kRowUuidColumn) + ", " +
                                Quoted(sql, element::kElementID) + " FROM " + Quoted(sql, element::kTable) + " WHERE " +
                                Quoted(sql, element::kModified) + " < ?1";
        if (!command.libraryElements)
            statement += " AND " + Quoted(sql, element::kIsLibrary) + " = 0";
        std::unique_ptr<IStatement> rows =
            sql.Query(transaction, statement, {StoreValue::Int64(now - command.expiration)}, error);
        if (!rows || !rows->ForEachRow(error, [&](const IStatement& row) {
                elementRows.push_back(EngineSql::Uuid(row, 0));
                deleted.insert(EngineSql::Int(row, 1));
                return true;
            }))
            return false;
    }
    if (!DeleteRows(transaction, sql, element::kTable, element::kTableUuid, elementRows, notes, error))
        return false;

    // With integrity, what counts is the elements that are left.
    std::unordered_set<std::int64_t> remaining;
    // This has to follow the delete: the query runs in the same transaction and so no longer sees
    // the elements just removed.
    if (command.integrity) {
        std::unique_ptr<IStatement> rows = sql.Query(
            transaction, "SELECT " + Quoted(sql, element::kElementID) + " FROM " + Quoted(sql, element::kTable), {},
            error);
        if (!rows || !rows->ForEachRow(error, [&](const IStatement& row) {
                remaining.insert(EngineSql::Int(row, 0));
                return true;
            }))
            return false;
    }
    std::vector<CUUID> linkRows;
    // With nothing deleted and no integrity clean-up, no link can qualify, and the link table is
    // not read at all.
    if (!deleted.empty() || command.integrity) {
        std::unique_ptr<IStatement> rows =
            sql.Query(transaction,
                      "SELECT " + sql.GetDialect().QuoteIdentifier(Catalogue::kRowUuidColumn) + ", " +
                          Quoted(sql, link::kParentID) + ", " + Quoted(sql, link::kChildID) + " FROM " +
                          Quoted(sql, link::kTable),
                      {}, error);
        // Without integrity only links to elements deleted in this run go; with it, so do links
        // that were already dangling. If elements 1 and 2 remain and 3 was deleted, link 2-3 goes
        // either way, but link 1-9 to an unknown element 9 goes only with integrity.
        const auto gone = [&](std::int64_t id) {
            return command.integrity ? !remaining.contains(id) : deleted.contains(id);
        };
        if (!rows || !rows->ForEachRow(error, [&](const IStatement& row) {
                // One missing end is enough, whether parent or child.
                if (gone(EngineSql::Int(row, 1)) || gone(EngineSql::Int(row, 2)))
                    linkRows.push_back(EngineSql::Uuid(row, 0));
                return true;
            }))
            return false;
    }
    // The links go in the same transaction as their elements, so a commit never shows one without
    // the other. The change-log rows come last, with the counts of both.
    if (!DeleteRows(transaction, sql, link::kTable, link::kTableUuid, linkRows, notes, error) ||
        !LogCleanup(transaction, sql, element::kTable, elementRows.size(), now, notes, error) ||
        !LogCleanup(transaction, sql, link::kTable, linkRows.size(), now, notes, error))
        return false;
    // Written even when nothing was deleted, so each completed run leaves a trace, such as "Tavik
    // data clean-up: 1 data element and 0 element links deleted (library elements kept)."
    std::string text = "Tavik data clean-up: " + Count(elementRows.size(), "data element", "data elements") + " and " +
                       Count(linkRows.size(), "element link", "element links") + " deleted";
    text += command.libraryElements ? " (library elements included" : " (library elements kept";
    text += command.integrity ? ", with integrity clean-up)." : ").";
    return EngineJournal::Append(transaction, sql, notes, EngineJournal::kInformation, taskId, text, error);
}

bool TavikCleanup::RunChangeLog(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                                const CUUID& taskId, const std::string& commandText, std::int64_t now,
                                StoreError& error)
{
    const auto skipped = [&](const char* reason) {
        return EngineJournal::Append(transaction, sql, notes, EngineJournal::kWarning, taskId,
                                     std::string("Tavik change log clean-up skipped: ") + reason + ".", error);
    };
    std::int64_t expiration = 0;
    if (!ReadChangeLogCommand(commandText, expiration))
        return skipped("the task's command is no Tavik change log clean-up command");
    // An interval of 0 would put the cutoff at now and empty nearly the whole change log.
    if (expiration == 0)
        return skipped("the task's command gives no expiration interval");
    namespace log = tvk::ChangeLog;
    // The ids are collected before deleting because each deleted row needs its own notification.
    std::vector<CUUID> rows;
    std::unique_ptr<IStatement> statement =
        sql.Query(transaction,
                  "SELECT " + sql.GetDialect().QuoteIdentifier(Catalogue::kRowUuidColumn) + " FROM " +
                      Quoted(sql, log::kTable) + " WHERE " + Quoted(sql, log::kChangedAt) + " < ?1",
                  {StoreValue::Int64(now - expiration)}, error);
    if (!statement || !statement->ForEachRow(error, [&](const IStatement& row) {
            rows.push_back(EngineSql::Uuid(row, 0));
            return true;
        }))
        return false;
    // Ends the select before rows are deleted from the very table it reads; in RunData the closing
    // scopes do the same.
    statement.reset();
    if (!DeleteRows(transaction, sql, log::kTable, log::kTableUuid, rows, notes, error))
        return false;
    // The journal is the only record of this clean-up: unlike RunData it adds no row to
    // tvk_ChangeLog, the table it has just cleared.
    return EngineJournal::Append(transaction, sql, notes, EngineJournal::kInformation, taskId,
                                 "Tavik change log clean-up: " + Count(rows.size(), "entry", "entries") + " deleted.",
                                 error);
}

} // namespace kez::engine
