/*
 * Opens and drives one libpq session for a store. Open connects and checks the database; after
 * that Exec, ExecParams and Prepared send a statement and collect its answer through Await, while
 * SendPrepared leaves its rows to a reader that pulls them with NextResult. libpq allows one
 * statement in flight, so these methods call Settle before they send, which has a pending reader
 * take its remaining rows. Server failures pass through Fail, which turns a SQLSTATE into the
 * engine's codes and may mark the prepared statements stale; AfterTransaction acts on that mark
 * once the transaction is over.
 */
#include "base/platform/engine/store/PgConnection.h"

#include "base/platform/engine/store/PgLibrary.h"
#include "base/platform/engine/store/PgStatement.h"

#include <openssl/rand.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kez::engine {

namespace {
constexpr const char* kApplicationName = "kez-engine";

// The message of a failure without its trailing newline.
std::string Trimmed(const char* text)
{
    std::string message = text != nullptr ? text : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// SQLSTATE as PostgreSQL packs it: six bits a character.
int PackSqlState(std::string_view state) noexcept
{
    // The first character takes the lowest six bits, each as its distance from '0'. "23505" gives
    // 2 + 3*64 + 5*4096 + 0 + 5*16777216 = 83906754.
    int packed = 0;
    for (std::size_t i = 0; i < state.size() && i < 5; ++i)
        packed |= ((state[i] - '0') & 0x3F) << (6 * i);
    return packed;
}

// Where the connection goes, for error texts: host and database, never the other values.
std::string Target(const PgConnectionValues& values)
{
    std::string host = values.Find("host");
    if (host.empty())
        host = values.Find("hostaddr");
    std::string text = "database \"" + values.Find("dbname") + "\"";
    if (!host.empty())
        text += " on \"" + host + "\"";
    return text;
}
} // namespace

std::uint32_t PgSchemaHash(std::string_view schema) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (const char c : schema) {
        // Through uint8_t, so that a byte above 0x7F is not sign-extended where char is signed;
        // otherwise two builds could take different locks and channels for one schema.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string PgWriteBegin(std::string_view schema, std::chrono::milliseconds busyTimeout)
{
    // One text of three statements, so a single Exec begins the transaction and waits for the
    // lock. The timeout is at least 1 ms because PostgreSQL reads a lock_timeout of 0 as no limit.
    // SET LOCAL ends with the transaction. The two-key lock function takes signed 32-bit keys,
    // hence the cast: a hash of 4294967295 is sent as -1.
    return "BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = '" +
           std::to_string(std::max<std::int64_t>(busyTimeout.count(), 1)) + "ms'; SELECT pg_advisory_xact_lock(" +
           std::to_string(kPgLockClass) + ", " + std::to_string(static_cast<std::int32_t>(PgSchemaHash(schema))) + ")";
}

std::string PgChannel(std::string_view schema)
{
    // Eight digits and the terminator; zero padding keeps the length fixed, so a hash of 0x1f
    // gives "kez_0000001f".
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", PgSchemaHash(schema));
    return std::string("kez_") + hex;
}

std::vector<std::uint8_t> PgRandomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // RAND_bytes returns 1 on success alone. Callers detect failure by the empty vector, so a
    // count of 0 cannot be told from a failure.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return {};
    return bytes;
}

std::string PgHex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

std::unique_ptr<PgConnection> PgConnection::Open(const PgStoreSettings& settings, const std::string& schema,
                                                 StoreError& error)
{
    // A copy, since defaults are filled in below. A caller's own application_name and
    // target_session_attrs win over them, but client_encoding is set regardless, because the
    // store's texts are UTF-8.
    PgConnectionValues values = settings.connection;
    if (values.Find("application_name").empty())
        values.Set("application_name", kApplicationName);
    // The store writes: a standby (or, of several hosts, any but the primary) is never its
    // database.
    if (values.Find("target_session_attrs").empty())
        values.Set("target_session_attrs", "read-write");
    values.Set("client_encoding", "UTF8");
    // Both arrays point into the strings of values, which must therefore stay unchanged until
    // PQconnectdbParams has returned.
    std::vector<const char*> keywords;
    std::vector<const char*> texts;
    for (const auto& [keyword, value] : values.keywords) {
        keywords.push_back(keyword.c_str());
        texts.push_back(value.c_str());
    }
    // libpq takes no count; it reads the arrays up to the null keyword.
    keywords.push_back(nullptr);
    texts.push_back(nullptr);
    std::string libraryMessage;
    if (!LoadPgLibrary(libraryMessage)) {
        error.Set(EStoreCode::cantOpen, "cannot connect to the " + Target(values) + ": " + libraryMessage);
        return nullptr;
    }
    // The final 0 has dbname taken literally as a name, not expanded as a connection string.
    PGconn* handle = PQconnectdbParams(keywords.data(), texts.data(), 0);
    // Null means only that libpq could not allocate the handle. A refused or failed connection
    // still gives a handle, whose status is checked below.
    if (handle == nullptr) {
        error.Set(EStoreCode::cantOpen, "cannot connect to the " + Target(values) + ": out of memory");
        return nullptr;
    }
    // From here the object owns the handle, so every early return below closes it through the
    // destructor, as libpq requires even for a connection that failed.
    std::unique_ptr<PgConnection> connection(new PgConnection(handle, schema, settings.maxCachedStatements));
    // The server's notices (a DROP that cascades, a terminated backend) are not for stderr.
    PQsetNoticeProcessor(
        handle, [](void*, const char*) {}, nullptr);
    if (PQstatus(handle) != CONNECTION_OK) {
        // libpq's message names the server and the cause, never the password.
        error.Set(EStoreCode::cantOpen,
                  "cannot connect to the " + Target(values) + ": " + Trimmed(PQerrorMessage(handle)));
        return nullptr;
    }
    // The settings the statements and their decoding rely on, whatever the server's defaults:
    // bytea read in hex, reals in their shortest exact form, backslashes plain in literals. No
    // JIT: the engine's statements are short, and one whose estimate runs high (a count per row
    // that is never run) would spend far longer compiling than running, at every page of a
    // listing.
    const std::string setup = "SET search_path TO " + QuoteSqlIdentifier(schema) +
                              "; SET bytea_output = 'hex'; SET extra_float_digits = 1;"
                              " SET standard_conforming_strings = on; SET jit = off; SELECT "
                              "current_setting('server_encoding'), datcollate FROM pg_database"
                              " WHERE datname = current_database()";
    // Exec keeps the last result, which is the row of the SELECT at the end of the setup text.
    PgResult result = connection->Exec(setup, "connection setup", error);
    if (!result) {
        // Exec has already written the message; only the code is replaced, so that a failed setup
        // counts as a failure to open.
        error.code = EStoreCode::cantOpen;
        return nullptr;
    }
    if (PQntuples(result.get()) != 1) {
        error.Set(EStoreCode::cantOpen, "the " + Target(values) + " is not in the server's list of databases");
        return nullptr;
    }
    const std::string encoding = PQgetvalue(result.get(), 0, 0);
    const std::string collation = PQgetvalue(result.get(), 0, 1);
    if (encoding != "UTF8") {
        error.Set(EStoreCode::cantOpen, "the " + Target(values) + " has encoding " + encoding +
                                            "; the store needs a database made with ENCODING 'UTF8'");
        return nullptr;
    }
    // Both names mean plain byte order. The comparison is exact, so a database made with "C.UTF-8"
    // is refused too.
    if (collation != "C" && collation != "POSIX") {
        error.Set(EStoreCode::cantOpen, "the " + Target(values) + " has collation \"" + collation +
                                            "\"; the store needs a database made with LC_COLLATE 'C'");
        return nullptr;
    }
    return connection;
}

PgConnection::PgConnection(PGconn* connection, std::string schema, std::size_t maxCached)
    : m_connection(connection), m_schema(std::move(schema)), m_maxCached(maxCached)
{
}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

// Reports what libpq last learned and sends nothing: a server that went away shows only after a
// read or a send has failed.
bool PgConnection::IsGood() const noexcept
{
    return PQstatus(m_connection) == CONNECTION_OK;
}

bool PgConnection::InTransaction() const noexcept
{
    // PQTRANS_ACTIVE counts as well, so this is also true while a statement's answer is still
    // coming outside any BEGIN. A broken connection has the status unknown and gives false.
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// Waits until PQgetResult would not block. Leaving early on an error is allowed, as PQgetResult
// then waits by itself or reports the failure.
void PgConnection::WaitReady()
{
    if (!PQisBusy(m_connection))
        return;
    const int socket = PQsocket(m_connection);
    auto heard = std::chrono::steady_clock::now();
    while (socket >= 0 && PQisBusy(m_connection)) {
        pollfd ready{socket, POLLIN, 0};
        // The poll timeout is 0, a mere look, until kAwaitSpin has passed since the last input,
        // then -1, which sleeps until input arrives. With a chunk every 40 microseconds the 100
        // are never used up, so the thread stays awake for the whole result.
        const bool waited = std::chrono::steady_clock::now() - heard > kAwaitSpin;
        const int events = ::poll(&ready, 1, waited ? -1 : 0);
        // A signal that interrupts poll only repeats the loop.
        if (events < 0 && errno != EINTR)
            break;
        if (events > 0) {
            // A broken connection leaves its failure for PQgetResult.
            if (PQconsumeInput(m_connection) == 0)
                break;
            heard = std::chrono::steady_clock::now();
        }
    }
}

PgResult PgConnection::Await()
{
    WaitReady();
    // As PQexec: the last result, which after a failure is the failure (the server skips what
    // follows it).
    PgResult kept;
    // PQgetResult must be called until it gives null before libpq accepts another statement. For
    // "BEGIN; SET ...; SELECT ..." three results pass and the third is kept, each reset freeing
    // the one before. A COPY state would be returned again and again, and so could a dead
    // connection, hence the break.
    while (PGresult* next = PQgetResult(m_connection)) {
        kept.reset(next);
        const ExecStatusType status = PQresultStatus(next);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
            PQstatus(m_connection) == CONNECTION_BAD)
            break;
    }
    return kept;
}

bool PgConnection::Settle(StoreError& error)
{
    // Cleared before TakeRest runs, so that a call back into the connection from there finds no
    // reader and does not settle again. When false comes back, the error belongs to the earlier
    // statement and the caller must not send its own.
    IRowReader* reader = std::exchange(m_reader, nullptr);
    return reader == nullptr || reader->TakeRest(error);
}

bool PgConnection::SendPrepared(const std::string& name, int count, const char* const* values, const int* lengths,
                                const int* formats, IRowReader& reader, StoreError& error)
{
    if (!Settle(error))
        return false;
    // The last 0 asks for the result columns in text form. A return of 0 means nothing was sent,
    // so there is no result and Fail takes the connection's message.
    if (PQsendQueryPrepared(m_connection, name.c_str(), count, values, lengths, formats, 0) == 0)
        return Fail(nullptr, "step", error);
    // Each row is read as it comes, while the server makes the next ones, rather than when all
    // have come (a listing's page would wait for its last row, then free thousands of blocks).
    PQsetSingleRowMode(m_connection);
    // Kept as a plain pointer: a reader must call EndRows before it is destroyed, unless Settle
    // has already released it.
    m_reader = &reader;
    return true;
}

PgResult PgConnection::NextResult()
{
    // The caller has to go on until null, or be settled, before the connection can send again.
    WaitReady();
    return PgResult(PQgetResult(m_connection));
}

void PgConnection::EndRows(const IRowReader& reader) noexcept
{
    // Compared by address, so a reader that was settled earlier cannot release the one that came
    // after it.
    if (m_reader == &reader)
        m_reader = nullptr;
}

PgResult PgConnection::Describe(const std::string& name, StoreError& error)
{
    if (!Settle(error))
        return nullptr;
    // error is filled only when settling fails. The result is handed over as it is, and the caller
    // has to check its status.
    return PgResult(PQdescribePrepared(m_connection, name.c_str()));
}

PgResult PgConnection::Exec(const std::string& sql, std::string_view what, StoreError& error)
{
    if (!Settle(error))
        return nullptr;
    // The simple query protocol, which accepts several statements in one text. If sending fails
    // the result is null, and PQresultStatus reports a null result as a fatal error.
    PgResult result(PQsendQuery(m_connection, sql.c_str()) != 0 ? Await() : nullptr);
    const ExecStatusType status = PQresultStatus(result.get());
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return result;
    Fail(result.get(), what, error);
    return nullptr;
}

PgResult PgConnection::ExecParams(const std::string& sql, const std::vector<Parameter>& parameters,
                                  std::string_view what, StoreError& error)
{
    if (!Settle(error))
        return nullptr;
    // The parallel arrays libpq wants. They hold the callers' pointers, not copies, so the data
    // must live until the call returns. Type 0 leaves the type to the server, and libpq ignores
    // the size of a text parameter.
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> sizes;
    std::vector<int> formats;
    for (const Parameter& parameter : parameters) {
        types.push_back(parameter.type);
        values.push_back(parameter.data);
        sizes.push_back(parameter.size);
        formats.push_back(parameter.binary ? 1 : 0);
    }
    PgResult result(PQsendQueryParams(m_connection, sql.c_str(), static_cast<int>(parameters.size()), types.data(),
                                      values.data(), sizes.data(), formats.data(), 0) != 0
                        ? Await()
                        : nullptr);
    const ExecStatusType status = PQresultStatus(result.get());
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return result;
    Fail(result.get(), what, error);
    return nullptr;
}

const SPgStatementText* PgConnection::StatementText(std::string_view sql, StoreError& error)
{
    if (const auto found = m_textIndex.find(sql); found != m_textIndex.end()) {
        // splice moves the node without copying it, so the iterator in the index and the view of
        // its key stay valid.
        m_texts.splice(m_texts.begin(), m_texts, found->second);
        return &found->second->text;
    }
    SPgStatementText text;
    if (!ReadPgStatementText(sql, text, error))
        return nullptr;
    // Reached only after the text was read successfully, so a text that fails pushes nothing out.
    if (m_texts.size() >= kMaxTexts) {
        // The index entry goes first: its key is a view into the string that pop_back destroys.
        m_textIndex.erase(m_texts.back().key);
        m_texts.pop_back();
    }
    m_texts.push_front(SCachedText{std::string(sql), std::move(text)});
    // The index must view the list's own copy of the key, as the storage behind sql belongs to the
    // caller.
    m_textIndex.emplace(m_texts.front().key, m_texts.begin());
    return &m_texts.front().text;
}

const std::string* PgConnection::Prepared(const std::string& sql, const std::vector<Oid>& types, StoreError& error)
{
    // The text, a zero byte and the type numbers: types 17 and 0 add "17,0,". One text with other
    // parameter types is thus a separate statement, and the zero byte keeps text and types apart.
    std::string key = sql;
    key += '\0';
    for (const Oid type : types) {
        key += std::to_string(type);
        key += ',';
    }
    if (const auto found = m_prepared.find(key); found != m_prepared.end()) {
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
        return &found->second.name;
    }
    // Settled here with the caller's error, since the DEALLOCATE below would otherwise settle into
    // the ignored one and lose a pending reader's failure.
    if (!Settle(error))
        return nullptr;
    // Makes room before preparing, so the limit holds afterwards too. A limit of 0 works as 1,
    // because the statement about to be returned needs a place.
    while (!m_uses.empty() && m_prepared.size() >= std::max<std::size_t>(m_maxCached, 1)) {
        const auto oldest = m_prepared.find(m_uses.back());
        StoreError ignored;
        Exec("DEALLOCATE " + oldest->second.name, "deallocate", ignored);
        m_prepared.erase(oldest);
        m_uses.pop_back();
        ++m_generation;
    }
    // The counter only grows, so a name is not reused even when the server kept a statement whose
    // DEALLOCATE failed.
    std::string name = "k" + std::to_string(m_nextName++);
    PgResult result(PQsendPrepare(m_connection, name.c_str(), sql.c_str(), static_cast<int>(types.size()),
                                  types.empty() ? nullptr : types.data()) != 0
                        ? Await()
                        : nullptr);
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        Fail(result.get(), "prepare", error);
        return nullptr;
    }
    // The list takes its copy before the key is moved into the map. The name returned lives in a
    // map node and stays valid until that entry is evicted or forgotten.
    m_uses.push_front(key);
    const auto inserted = m_prepared.emplace(std::move(key), CachedStatement{std::move(name), m_uses.begin()});
    return &inserted.first->second.name;
}

void PgConnection::ForgetPrepared()
{
    // With nothing prepared there is no round trip, and the generation stays as it is.
    if (m_prepared.empty())
        return;
    StoreError ignored;
    Exec("DEALLOCATE ALL", "deallocate", ignored);
    m_prepared.clear();
    m_uses.clear();
    ++m_generation;
}

void PgConnection::AfterTransaction(std::uint64_t tablesChanged)
{
    // Any difference counts, not only growth. A new connection starts at 0, and its first call
    // merely adopts the number, as it has nothing prepared.
    if (m_stalePlans || tablesChanged != m_tablesChanged)
        ForgetPrepared();
    m_stalePlans = false;
    m_tablesChanged = tablesChanged;
}

bool PgConnection::ReadOrigin(std::string& origin, StoreError& error)
{
    // Gives for example "16384/1", or "16384" where the timeline cannot be read. Call it outside a
    // transaction: a refused second query would abort one that is open.
    PgResult result = Exec("SELECT oid FROM pg_database WHERE datname = current_database()", "origin", error);
    if (!result)
        return false;
    if (PQntuples(result.get()) != 1)
        return error.Set(EStoreCode::error, "the database is not in the server's list of databases");
    origin = PQgetvalue(result.get(), 0, 0);
    // Only a superuser or a member of pg_read_all_settings may read the control file; other
    // roles see the database's oid alone.
    StoreError ignored;
    if (PgResult timeline = Exec("SELECT timeline_id FROM pg_control_checkpoint()", "timeline", ignored);
        timeline && PQntuples(timeline.get()) == 1 && !PQgetisnull(timeline.get(), 0, 0)) {
        origin += '/';
        origin += PQgetvalue(timeline.get(), 0, 0);
    } else if (!IsGood()) {
        // A lost connection must not pass for a missing privilege, or the shorter origin would
        // look like a change of database.
        return Fail(nullptr, "origin", error);
    }
    return true;
}

EStoreCode PgConnection::MapSqlState(std::string_view state) noexcept
{
    if (state.size() != 5)
        return EStoreCode::error;
    // The whole class of integrity violations, such as 23505 for a duplicate key.
    if (state.substr(0, 2) == "23")
        return EStoreCode::constraint;
    // Lock not available (what lock_timeout raises), serialization failure and deadlock: another
    // transaction was in the way.
    if (state == "55P03" || state == "40001" || state == "40P01")
        return EStoreCode::busy;
    // The database named does not exist.
    if (state == "3D000")
        return EStoreCode::notFound;
    // The schema exists already; a duplicate table has another code and stays a plain error.
    if (state == "42P06")
        return EStoreCode::alreadyExists;
    if (state == "25006")
        return EStoreCode::readOnly;
    // The server is shutting down, crashed or not yet accepting connections, or the code is one of
    // the connection exceptions of class 08.
    if (state == "57P01" || state == "57P02" || state == "57P03" || state.substr(0, 2) == "08")
        return EStoreCode::io;
    // The server's disk is full.
    if (state == "53100")
        return EStoreCode::io;
    return EStoreCode::error;
}

bool PgConnection::Fail(const PGresult* result, std::string_view what, StoreError& error) const
{
    // Only an answer from the server carries a SQLSTATE.
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) {
        // No answer from the server: the connection broke, or libpq itself failed.
        const std::string message = result != nullptr ? Trimmed(PQresultErrorMessage(result)) : std::string();
        return error.Set(IsGood() ? EStoreCode::error : EStoreCode::io,
                         std::string(what) + ": " +
                             (message.empty() ? Trimmed(PQerrorMessage(m_connection)) : message));
    }
    // "cached plan must not change result type": a prepared statement outlived its table.
    if (std::string_view(state) == "0A000")
        m_stalePlans = true;
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // Reads for example: prepare: relation "t" does not exist (SQLSTATE 42P01), with the server's
    // detail after it when there is one.
    std::string message =
        std::string(what) + ": " + (primary != nullptr ? primary : "failed") + " (SQLSTATE " + state + ")";
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
        message += std::string(": ") + detail;
    return error.Set(MapSqlState(state), std::move(message), PackSqlState(state));
}

} // namespace kez::engine
