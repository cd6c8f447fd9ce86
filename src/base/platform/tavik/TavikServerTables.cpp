/*
 * Turns rows of the Tavik tables into structs and back by building statement text and running it
 * on a borrowed session. Reads go through Select, which hands rows to a callback; ReadTable on top
 * of it indexes them by key and sets duplicates aside. Writes validate a row, collect its literals
 * in m_values and let Rep wrap them into a statement in m_statement, so those two buffers are
 * shared state and one object can't serve two threads at once. Failures end in Fail, which stores
 * the text in m_error. CheckTargetState combines the import and lock rows with session liveness to
 * decide whether an import may start.
 */
#include "base/platform/tavik/TavikServerTables.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/win/Text.h"
#include "base/platform/win/Uuid.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>

namespace kez::tavik {

namespace {

// Largest time a literal may hold, inclusive: 2^37 = 137438953472 seconds.
constexpr std::int64_t kMaxTableTime = std::int64_t{1} << 37;
// Compared with element 4 of the engine's last error: a negative result with this detail means an
// empty result and not a failure.
constexpr std::int32_t kNoRowDetail = 100;

// Keeps NULL apart from empty text: NULL gives nullopt, an empty field an empty string. SameRow
// therefore sees them as different, and Write puts back NULL or '' accordingly.
std::optional<std::string> OptionalText(const CVDBField& field)
{
    const char* text = field.IsNull() ? nullptr : field.GetString();
    if (text == nullptr)
        return std::nullopt;
    return std::string(text);
}

// For columns where NULL needs no distinction; the null check matters because building a
// std::string from a null pointer is undefined.
std::string Text(const CVDBField& field)
{
    const char* text = field.GetString();
    return text == nullptr ? std::string() : std::string(text);
}

bool ValidId(std::int32_t id)
{
    return id >= 1;
}

// The parsers take columns by position, so their indexes must follow the column order of the
// SELECT in the matching Read. A row that is too short is refused before a field is touched.
bool ParseKind(const CVDBRow& row, SElementKind& kind)
{
    if (row.size() < 3)
        return false;
    kind.id = row[0].GetLong();
    kind.name = Text(row[1]);
    kind.description = OptionalText(row[2]);
    return true;
}

bool ParseElement(const CVDBRow& row, SDataElement& element)
{
    if (row.size() < 7)
        return false;
    element.id = row[0].GetLong();
    element.kind = row[1].GetLong();
    element.name = Text(row[2]);
    element.library = row[3].GetShort() != 0;
    element.created = row[4].GetTime();
    element.modified = row[5].GetTime();
    element.content = OptionalText(row[6]);
    return true;
}

bool ParseLink(const CVDBRow& row, SElementLink& link)
{
    if (row.size() < 3)
        return false;
    link.parent = row[0].GetLong();
    link.child = row[1].GetLong();
    link.position = row[2].GetLong();
    return true;
}

bool ParseSequence(const CVDBRow& row, SSequence& sequence)
{
    if (row.size() < 2)
        return false;
    sequence.name = Text(row[0]);
    sequence.value = row[1].GetBigInt();
    return true;
}

// The row UUID of a field, as the engine delivers it.
CUUID RowOf(const CVDBRow& row)
{
    return row.empty() ? CUUID() : row[0].GetUUIDRow();
}

// Carries the caller's function through the engine's untyped data pointer. It points at the
// function instead of copying it, so it is valid only while that Select call runs.
struct SSelectContext
{
    const std::function<bool(const CVDBRow&)>* onRow;
};

// A null row is passed over with true; otherwise the caller's own result goes back to the engine.
bool OnSelectRow(const CVDBRow* row, void* data)
{
    const auto* context = static_cast<SSelectContext*>(data);
    return row == nullptr || (*context->onRow)(*row);
}

} // namespace

// Doubles quotes, so O'Neil becomes 'O''Neil'. NUL is refused because statements reach the engine
// as C strings and would end at that character. The check comes first, so out is unchanged when
// this returns false.
bool AppendTextLiteral(std::string& out, std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    out.push_back('\'');
    std::size_t start = 0;
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'', start)) {
        // Copies up to and including the quote, after which the second one is added; start then
        // moves past it so that the same quote isn't found again.
        out.append(text.substr(start, quote + 1 - start));
        out.push_back('\'');
        start = quote + 1;
    }
    out.append(text.substr(start));
    out.push_back('\'');
    return true;
}

// Writes whole seconds between number signs, 90 as #90#. A negative or too large value returns
// false and leaves out unchanged.
bool AppendTimeLiteral(std::string& out, std::int64_t seconds)
{
    if (seconds < 0 || seconds > kMaxTableTime)
        return false;
    out.push_back('#');
    AppendInteger(out, seconds);
    out.push_back('#');
    return true;
}

void AppendInteger(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, needs 20 characters, so the buffer can't overflow.
    // to_chars writes no terminator, hence the append by pointer range.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendUuidLiteral(std::string& out, const CUUID& uuid)
{
    out.push_back('{');
    out.append(uuid.ToString(CUUID::uuidFmt));
    out.push_back('}');
}

// The SameRow overloads compare column values; the UUID a row is stored under isn't part of them,
// so two copies of a row under different UUIDs are the same here.
bool SameRow(const SElementKind& a, const SElementKind& b)
{
    return a.id == b.id && a.name == b.name && a.description == b.description;
}

// Both times count too: an element whose modification time alone has changed is a different row.
bool SameRow(const SDataElement& a, const SDataElement& b)
{
    return a.id == b.id && a.kind == b.kind && a.name == b.name && a.library == b.library && a.created == b.created &&
           a.modified == b.modified && a.content == b.content;
}

bool SameRow(const SElementLink& a, const SElementLink& b)
{
    return a.parent == b.parent && a.child == b.child && a.position == b.position;
}

bool SameRow(const SSequence& a, const SSequence& b)
{
    return a.name == b.name && a.value == b.value;
}

// The session is borrowed and must outlive this object. The buffers are reserved once and reused
// by the writes, which saves an allocation per row when many are written.
CServerTables::CServerTables(CKezDbI& session) : m_session(session), m_engine(&session)
{
    m_statement.reserve(512);
    m_values.reserve(512);
}

// Returns false in all cases, so a caller can store the reason and leave with a single return
// statement.
bool CServerTables::Fail(const std::string& text)
{
    m_error = kez::win::Utf8ToWide(text);
    return false;
}

// Prefers the engine's own text and falls back to the session's last error when that is empty. It
// has to be called before another statement runs, or the text may belong to that one.
bool CServerTables::FailFromEngine()
{
    const std::string text = m_engine.ErrorToString();
    return Fail(text.empty() ? m_session.GetLastErrorStr() : text);
}

// An empty table is a success: the engine answers with a negative result, and the detail tells it
// from a real error. Callers see true and whatever onRow collected, possibly nothing.
bool CServerTables::Select(const std::string& statement, const std::function<bool(const CVDBRow&)>& onRow)
{
    SSelectContext context{&onRow};
    const int result = m_engine.ExecuteRQLStatementAndEnumDBRow(statement.c_str(), &OnSelectRow, &context);
    if (result >= 0)
        return true;
    if (m_engine.GetLastErrorLocal()[4] == kNoRowDetail)
        return true;
    return FailFromEngine();
}

bool CServerTables::Execute(const std::string& statement)
{
    if (m_engine.ExecuteRQLStatement(statement.c_str()) < 0)
        return FailFromEngine();
    // A pending result of a write is its "no row": nothing was there to change.
    return true;
}

// Files rows under their key and puts further rows with the same key into duplicates. The first
// row read is kept unless a later one sits under the UUID derived from the key. With UUIDs X,
// derived, Y read in that order for one key, X is kept first, then displaced into duplicates by
// the derived one, and Y follows X there. After a failure content may hold the rows read so far.
template <class Row>
bool CServerTables::ReadTable(const char* statement, STableContent<Row>& content, bool (*parse)(const CVDBRow&, Row&))
{
    content.rows.clear();
    content.duplicates.clear();
    bool malformed = false;
    const bool ok = Select(statement, [&](const CVDBRow& row) {
        SStored<Row> stored;
        if (!parse(row, stored.row)) {
            malformed = true;
            return false;
        }
        stored.uuid = RowOf(row);
        auto key = STableTraits<Row>::KeyOf(stored.row);
        auto found = content.rows.find(key);
        if (found == content.rows.end()) {
            content.rows.emplace(std::move(key), std::move(stored));
        } else if (stored.uuid == STableTraits<Row>::RowUuid(key) && found->second.uuid != stored.uuid) {
            // The row under the keyed UUID is the one to keep.
            content.duplicates.push_back(std::move(found->second));
            // The displaced row has to be moved into duplicates before this assignment overwrites
            // it.
            found->second = std::move(stored);
        } else {
            content.duplicates.push_back(std::move(stored));
        }
        return true;
    });
    // Stopping on a bad row need not make Select fail, so the flag is checked separately. If
    // Select did fail, its engine error is left in place.
    if (ok && malformed)
        return Fail(std::string("unexpected columns in ") + STableTraits<Row>::kTable);
    return ok;
}

bool CServerTables::Read(STableContent<SElementKind>& content)
{
    return ReadTable("SELECT [KindID],[Name],[Description] FROM [tvk_ElementKind]", content, &ParseKind);
}

bool CServerTables::Read(STableContent<SDataElement>& content)
{
    return ReadTable("SELECT [ElementID],[KindID],[Name],[IsLibrary],[Created],[Modified],[Content] FROM "
                     "[tvk_DataElement]",
                     content, &ParseElement);
}

bool CServerTables::Read(STableContent<SElementLink>& content)
{
    return ReadTable("SELECT [ParentID],[ChildID],[Position] FROM [tvk_ElementLink]", content, &ParseLink);
}

bool CServerTables::Read(STableContent<SSequence>& content)
{
    return ReadTable("SELECT [Name],[Value] FROM [tvk_Sequence]", content, &ParseSequence);
}

// Expects the caller to have filled m_values in the column order of columnsAndTable. A sequence
// named a with value 5 gives: RQL REP #0#, '', {uuid} $ INSERT [Name],[Value] INTO [tvk_Sequence]
// VALUES ('a',5).
bool CServerTables::Rep(const CUUID& uuid, const char* columnsAndTable)
{
    m_statement.assign("RQL REP #0#, '', ");
    AppendUuidLiteral(m_statement, uuid);
    m_statement.append(" $ INSERT ");
    m_statement.append(columnsAndTable);
    m_statement.append(" VALUES (");
    m_statement.append(m_values);
    m_statement.push_back(')');
    return Execute(m_statement);
}

// A null uuid selects the one derived from the id, so writing the same kind twice addresses the
// same row; a given uuid is used as it is. The checks run before Rep, so a refused row sends no
// statement, though m_values may be left half filled.
bool CServerTables::Write(const SElementKind& row, const CUUID& uuid)
{
    m_values.clear();
    if (!ValidId(row.id))
        return Fail("kind id out of range");
    AppendInteger(m_values, row.id);
    m_values.push_back(',');
    if (!AppendTextLiteral(m_values, row.name))
        return Fail("a kind's name holds a NUL character");
    m_values.push_back(',');
    if (!row.description)
        m_values.append("NULL");
    else if (!AppendTextLiteral(m_values, *row.description))
        return Fail("a kind's description holds a NUL character");
    return Rep(uuid.IsNull() ? RowUuidOfKind(row.id) : uuid, "[KindID],[Name],[Description] INTO [tvk_ElementKind]");
}

// Element 12 of kind 3, named A, in the library, created at 100, modified at 200 and without
// content gives 12,3,'A',1,#100#,#200#,NULL. The order must match the column list passed to Rep.
bool CServerTables::Write(const SDataElement& row, const CUUID& uuid)
{
    m_values.clear();
    if (!ValidId(row.id) || !ValidId(row.kind))
        return Fail("element or kind id out of range");
    AppendInteger(m_values, row.id);
    m_values.push_back(',');
    AppendInteger(m_values, row.kind);
    m_values.push_back(',');
    if (!AppendTextLiteral(m_values, row.name))
        return Fail("an element's name holds a NUL character");
    m_values.append(row.library ? ",1," : ",0,");
    if (!AppendTimeLiteral(m_values, row.created))
        return Fail("an element's creation time is out of range");
    m_values.push_back(',');
    if (!AppendTimeLiteral(m_values, row.modified))
        return Fail("an element's modification time is out of range");
    m_values.push_back(',');
    if (!row.content)
        m_values.append("NULL");
    else if (!AppendTextLiteral(m_values, *row.content))
        return Fail("an element's content holds a NUL character");
    return Rep(uuid.IsNull() ? RowUuidOfElement(row.id) : uuid,
               "[ElementID],[KindID],[Name],[IsLibrary],[Created],[Modified],[Content] INTO [tvk_DataElement]");
}

// The derived UUID depends on parent and child but not on position, so the same pair with a new
// position addresses the same row. Position itself isn't range checked.
bool CServerTables::Write(const SElementLink& row, const CUUID& uuid)
{
    m_values.clear();
    if (!ValidId(row.parent) || !ValidId(row.child))
        return Fail("link end out of range");
    AppendInteger(m_values, row.parent);
    m_values.push_back(',');
    AppendInteger(m_values, row.child);
    m_values.push_back(',');
    AppendInteger(m_values, row.position);
    return Rep(uuid.IsNull() ? RowUuidOfLink(row.parent, row.child) : uuid,
               "[ParentID],[ChildID],[Position] INTO [tvk_ElementLink]");
}

// The name is the key and yields the derived UUID; zero is an accepted value.
bool CServerTables::Write(const SSequence& row, const CUUID& uuid)
{
    m_values.clear();
    if (row.value < 0)
        return Fail("sequence value out of range");
    if (!AppendTextLiteral(m_values, row.name))
        return Fail("a sequence's name holds a NUL character");
    m_values.push_back(',');
    AppendInteger(m_values, row.value);
    return Rep(uuid.IsNull() ? RowUuidOfSequence(row.name) : uuid, "[Name],[Value] INTO [tvk_Sequence]");
}

// Addresses the row as {column UUID}.{row UUID}, so firstColumnUuid must belong to the table the
// row is in.
bool CServerTables::Delete(const char* firstColumnUuid, const CUUID& row)
{
    m_statement.assign("RQL DEL ");
    AppendUuidLiteral(m_statement, CUUID(firstColumnUuid));
    m_statement.push_back('.');
    AppendUuidLiteral(m_statement, row);
    return Execute(m_statement);
}

// Without a callback the engine's non-negative result is taken as the row count. Names are placed
// between the brackets unescaped, so callers must pass plain table and column names. Returns 0 for
// an empty table and -1 on failure, with the error stored.
std::int64_t CServerTables::CountRows(std::string_view table, const char* firstColumn)
{
    std::string statement = "SELECT [";
    statement.append(firstColumn);
    statement.append("] FROM [");
    statement.append(table);
    statement.push_back(']');
    const int result = m_engine.ExecuteRQLStatementAndEnumDBRow(statement.c_str(), nullptr, nullptr);
    if (result >= 0)
        return result;
    if (m_engine.GetLastErrorLocal()[4] == kNoRowDetail)
        return 0;
    FailFromEngine();
    return -1;
}

bool CServerTables::ReadImportStates(std::vector<SImportStateRow>& rows)
{
    rows.clear();
    return Select("SELECT [Status],[Started],[Updated],[SchemaVersion],[ServerVersion],[UserName],[Host],"
                  "[SessionID],[Elements],[Application] FROM [tvk_ImportState]",
                  [&](const CVDBRow& row) {
                      // A short row is skipped and reading goes on, unlike ReadTable, which fails
                      // on one.
                      if (row.size() < 10)
                          return true;
                      SImportStateRow state;
                      state.uuid = RowOf(row);
                      state.status = row[0].GetLong();
                      state.started = row[1].GetTime();
                      state.updated = row[2].GetTime();
                      state.schemaVersion = Text(row[3]);
                      state.serverVersion = Text(row[4]);
                      state.user = Text(row[5]);
                      state.host = Text(row[6]);
                      state.sessionId = row[7].GetLong();
                      // Elements stays unset for NULL, which is what InsertImportState writes, so
                      // an import without a count differs from one that counted 0.
                      if (!row[8].IsNull())
                          state.elements = row[8].GetLong();
                      state.application = Text(row[9]);
                      rows.push_back(std::move(state));
                      return true;
                  });
}

bool CServerTables::ReadLocks(std::vector<SLockRow>& rows)
{
    rows.clear();
    return Select("SELECT [SessionID] FROM [tvk_Lock]", [&](const CVDBRow& row) {
        if (!row.empty())
            rows.push_back({RowOf(row), row[0].GetLong()});
        return true;
    });
}

// Uses a freshly created UUID instead of a derived one, so each import gets its own row. uuid is
// set before the insert runs; the caller may rely on it only when this returns true.
bool CServerTables::InsertImportState(const SImportStateRow& row, CUUID& uuid)
{
    UUID raw{};
    if (UuidCreate(&raw) != RPC_S_OK)
        return Fail("no UUID for the import's row");
    uuid = CUUID(raw);
    m_values.clear();
    AppendInteger(m_values, row.status);
    m_values.push_back(',');
    if (!AppendTimeLiteral(m_values, row.started))
        return Fail("the import's start time is out of range");
    m_values.push_back(',');
    if (!AppendTimeLiteral(m_values, row.updated))
        return Fail("the import's time is out of range");
    // The order of this list has to follow the four text columns named in the Rep call below.
    for (const std::string* text : {&row.schemaVersion, &row.serverVersion, &row.user, &row.host}) {
        m_values.push_back(',');
        if (!AppendTextLiteral(m_values, *text))
            return Fail("an import's text holds a NUL character");
    }
    m_values.push_back(',');
    AppendInteger(m_values, row.sessionId);
    // Elements is written as NULL whatever row.elements holds; SetImportStatus fills it in later.
    m_values.append(",NULL,");
    if (!AppendTextLiteral(m_values, row.application))
        return Fail("the application's name holds a NUL character");
    return Rep(uuid, "[Status],[Started],[Updated],[SchemaVersion],[ServerVersion],[UserName],[Host],[SessionID],"
                     "[Elements],[Application] INTO [tvk_ImportState]");
}

// Runs up to three statements: status, update time, then the count. If one fails, the earlier ones
// have already been executed, and undoing them is up to the caller's transaction. Without elements
// the stored count stays as it is.
bool CServerTables::SetImportStatus(const CUUID& uuid, std::int32_t status, std::optional<std::int64_t> elements)
{
    std::string statement = "RQL SET ";
    AppendUuidLiteral(statement, CUUID(ImportState::kStatusUuid));
    statement.push_back('.');
    AppendUuidLiteral(statement, uuid);
    statement.append(" = ");
    AppendInteger(statement, status);
    if (!Execute(statement))
        return false;
    statement.assign("RQL SET ");
    AppendUuidLiteral(statement, CUUID(ImportState::kUpdatedUuid));
    statement.push_back('.');
    AppendUuidLiteral(statement, uuid);
    statement.append(" = ");
    AppendTimeLiteral(statement, std::time(nullptr));
    if (!Execute(statement))
        return false;
    if (!elements)
        return true;
    statement.assign("RQL SET ");
    AppendUuidLiteral(statement, CUUID(ImportState::kElementsUuid));
    statement.push_back('.');
    AppendUuidLiteral(statement, uuid);
    statement.append(" = ");
    // The count is read back as a 32-bit number, so larger ones are capped: 3000000000 is stored
    // as 2147483647.
    AppendInteger(statement, std::min<std::int64_t>(*elements, std::numeric_limits<std::int32_t>::max()));
    return Execute(statement);
}

// A plain INSERT without a row UUID, so repeated calls add further entries instead of replacing
// one. A null importRow is stored as NULL, for changes that belong to no import.
bool CServerTables::AddChangeLog(std::string_view table, std::int16_t action, std::int64_t rows, const CUUID& importRow)
{
    std::string statement = "INSERT [ChangedAt],[TableName],[Action],[Rows],[ImportRow] INTO [tvk_ChangeLog] VALUES (";
    AppendTimeLiteral(statement, std::time(nullptr));
    statement.push_back(',');
    if (!AppendTextLiteral(statement, table))
        return Fail("a table name holds a NUL character");
    statement.push_back(',');
    AppendInteger(statement, action);
    statement.push_back(',');
    AppendInteger(statement, std::min<std::int64_t>(rows, std::numeric_limits<std::int32_t>::max()));
    statement.push_back(',');
    if (importRow.IsNull())
        statement.append("NULL");
    else
        AppendUuidLiteral(statement, importRow);
    statement.push_back(')');
    return Execute(statement);
}

// Session 0 stands for none. A session whose transaction count can't be obtained is treated as
// ended; a count of 0 still means alive.
bool IsSessionAlive(CKezDbI& session, int sessionId)
{
    if (sessionId == 0)
        return false;
    CVDBAdmin admin(&session);
    bool failed = false;
    return admin.GetSessionTransactionCount(sessionId, &failed) >= 0 && !failed;
}

// Results rank as running import, then foreign lock, then stale import, then free. With own
// session 7 and running rows of sessions 7 and 9, where 9 is alive, stale receives the row of 7
// and the result is importRunning. A running row of the caller's own session counts as stale, so
// call this before registering an import on that session.
ETargetState CheckTargetState(CServerTables& tables, std::vector<CUUID>& stale)
{
    stale.clear();
    const int own = tables.Session().GetSessionID();
    std::vector<SImportStateRow> states;
    if (!tables.ReadImportStates(states))
        return ETargetState::unreadable;
    bool running = false;
    for (const SImportStateRow& state : states) {
        if (state.status != eImportStateRunning)
            continue;
        if (state.sessionId != own && IsSessionAlive(tables.Session(), state.sessionId))
            running = true;
        else
            stale.push_back(state.uuid);
    }
    if (running)
        return ETargetState::importRunning;
    std::vector<SLockRow> locks;
    if (!tables.ReadLocks(locks))
        return ETargetState::unreadable;
    // Locks of the caller's own session or of ended sessions don't block. stale keeps its entries
    // even when this returns locked.
    for (const SLockRow& lock : locks)
        if (lock.sessionId != own && IsSessionAlive(tables.Session(), lock.sessionId))
            return ETargetState::locked;
    return stale.empty() ? ETargetState::free : ETargetState::staleImport;
}

} // namespace kez::tavik
