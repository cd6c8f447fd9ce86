#pragma once

// RQL access to a server's Tavik tables (engineapi/TavikTables.h) through the client library:
// whole tables read with one SELECT each, rows written with "RQL REP" under their keyed row
// UUID and deleted with "RQL DEL". Every literal is built here: texts quoted with single quotes
// doubled, numbers range-checked before they are written.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/tavik/TavikSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CKezDbI;
class CVDBRow;

namespace kez::tavik {

// Appends text as an RQL text literal ('O''Neil'); false (nothing appended) for a text holding
// a NUL byte, which no statement can carry.
bool AppendTextLiteral(std::string& out, std::string_view text);
// Appends "#seconds#"; false outside 0 to 2^37.
bool AppendTimeLiteral(std::string& out, std::int64_t seconds);
void AppendInteger(std::string& out, std::int64_t value);
void AppendUuidLiteral(std::string& out, const CUUID& uuid);

// A row as the server holds it, with the UUID it is stored under.
template <class Row> struct SStored
{
    Row row;
    CUUID uuid;
};

// What the four data tables' rows need for reading, writing and comparing. Row is one of the
// source's row types (TavikSource.h).
template <class Row> struct STableTraits;

template <> struct STableTraits<SElementKind>
{
    using Key = std::int32_t;
    static constexpr const char* kTable = ElementKind::kTable;
    static constexpr const char* kSourceTable = kSourceKindTable;
    static constexpr const char* kFirstColumnUuid = ElementKind::kKindIDUuid;
    static Key KeyOf(const SElementKind& row) { return row.id; }
    static CUUID RowUuid(const Key& key) { return RowUuidOfKind(key); }
    static std::string KeyText(const Key& key) { return std::to_string(key); }
};

template <> struct STableTraits<SDataElement>
{
    using Key = std::int32_t;
    static constexpr const char* kTable = DataElement::kTable;
    static constexpr const char* kSourceTable = kSourceElementTable;
    static constexpr const char* kFirstColumnUuid = DataElement::kElementIDUuid;
    static Key KeyOf(const SDataElement& row) { return row.id; }
    static CUUID RowUuid(const Key& key) { return RowUuidOfElement(key); }
    static std::string KeyText(const Key& key) { return std::to_string(key); }
};

template <> struct STableTraits<SElementLink>
{
    using Key = std::pair<std::int32_t, std::int32_t>;
    static constexpr const char* kTable = ElementLink::kTable;
    static constexpr const char* kSourceTable = kSourceLinkTable;
    static constexpr const char* kFirstColumnUuid = ElementLink::kParentIDUuid;
    static Key KeyOf(const SElementLink& row) { return {row.parent, row.child}; }
    static CUUID RowUuid(const Key& key) { return RowUuidOfLink(key.first, key.second); }
    static std::string KeyText(const Key& key) { return std::to_string(key.first) + "/" + std::to_string(key.second); }
};

template <> struct STableTraits<SSequence>
{
    using Key = std::string;
    static constexpr const char* kTable = Sequence::kTable;
    static constexpr const char* kSourceTable = kSourceSequenceTable;
    static constexpr const char* kFirstColumnUuid = Sequence::kNameUuid;
    static Key KeyOf(const SSequence& row) { return row.name; }
    static CUUID RowUuid(const Key& key) { return RowUuidOfSequence(key); }
    static std::string KeyText(const Key& key) { return key; }
};

bool SameRow(const SElementKind& a, const SElementKind& b);
bool SameRow(const SDataElement& a, const SDataElement& b);
bool SameRow(const SElementLink& a, const SElementLink& b);
bool SameRow(const SSequence& a, const SSequence& b);

// One table as read: by key, and the rows whose key another row already has (to be removed).
template <class Row> struct STableContent
{
    std::map<typename STableTraits<Row>::Key, SStored<Row>> rows;
    std::vector<SStored<Row>> duplicates;
};

struct SImportStateRow
{
    CUUID uuid;
    std::int32_t status = 0;
    std::int64_t started = 0;
    std::int64_t updated = 0;
    std::string schemaVersion;
    std::string serverVersion;
    std::string user;
    std::string host;
    std::int32_t sessionId = 0;
    std::optional<std::int64_t> elements;
    std::string application;
};

struct SLockRow
{
    CUUID uuid;
    std::int32_t sessionId = 0;
};

// The Tavik tables of the server of one session. Not thread-safe; one per operation.
class CServerTables
{
public:
    explicit CServerTables(CKezDbI& session);

    CKezDbI& Session() { return m_session; }
    // The last failure: the client library's text.
    const std::wstring& Error() const { return m_error; }

    bool Read(STableContent<SElementKind>& content);
    bool Read(STableContent<SDataElement>& content);
    bool Read(STableContent<SElementLink>& content);
    bool Read(STableContent<SSequence>& content);

    // "RQL REP" of the row under uuid (its keyed UUID when null).
    bool Write(const SElementKind& row, const CUUID& uuid = CUUID());
    bool Write(const SDataElement& row, const CUUID& uuid = CUUID());
    bool Write(const SElementLink& row, const CUUID& uuid = CUUID());
    bool Write(const SSequence& row, const CUUID& uuid = CUUID());
    // "RQL DEL" of a row of the table whose first column is given; a row that is already gone
    // counts as deleted.
    bool Delete(const char* firstColumnUuid, const CUUID& row);
    template <class Row> bool Delete(const SStored<Row>& stored)
    {
        return Delete(STableTraits<Row>::kFirstColumnUuid, stored.uuid);
    }

    // The rows of a table, through its first column.
    std::int64_t CountRows(std::string_view table, const char* firstColumn);
    // Runs a SELECT; onRow answers false to stop. An empty result is no failure.
    bool Select(const std::string& statement, const std::function<bool(const CVDBRow&)>& onRow);
    // Runs a write; a "no row" answer counts as success.
    bool Execute(const std::string& statement);

    bool ReadImportStates(std::vector<SImportStateRow>& rows);
    bool ReadLocks(std::vector<SLockRow>& rows);
    // Inserts a new import-state row (Status 0) and gives its UUID.
    bool InsertImportState(const SImportStateRow& row, CUUID& uuid);
    bool SetImportStatus(const CUUID& uuid, std::int32_t status, std::optional<std::int64_t> elements);
    bool AddChangeLog(std::string_view table, std::int16_t action, std::int64_t rows, const CUUID& importRow);

private:
    bool Fail(const std::string& text);
    bool FailFromEngine();
    bool Rep(const CUUID& uuid, const char* columnsAndTable);
    template <class Row>
    bool ReadTable(const char* statement, STableContent<Row>& content, bool (*parse)(const CVDBRow&, Row&));

    CKezDbI& m_session;
    CVDBEngine m_engine;
    std::string m_statement;
    std::string m_values;
    std::wstring m_error;
};

// Whether the session is still alive on the server.
bool IsSessionAlive(CKezDbI& session, int sessionId);

// Whether others keep the server's Tavik tables busy: a running import of a live session other
// than ours, a stale running import (its session ended; its rows in stale), a lock of a live
// session other than ours.
enum class ETargetState
{
    free,
    importRunning,
    staleImport,
    locked,
    unreadable,
};
ETargetState CheckTargetState(CServerTables& tables, std::vector<CUUID>& stale);

} // namespace kez::tavik
