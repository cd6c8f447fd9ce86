/*
 * Creates a SQLite file with the Tavik tables, fills it with generated rows and builds the ODBC
 * text that opens such a file. WriteSqliteSource checks the requested counts, removes what stands
 * at the path, then creates the schema and inserts the rows inside one transaction. The
 * connection, its prepared statements and the last error text live in one CDatabase, whose error
 * WriteSqliteSource puts into its own message. Rows are computed from ids and counts alone, so the
 * same input gives the same rows as long as newest is not 0.
 */
#include "base/platform/tavik/TavikSourceWriter.h"

#include "base/platform/tavik/TavikSource.h"
#include "base/platform/win/Text.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <system_error>

namespace kez::tavik {

namespace {

// One string of several statements, which sqlite3_exec runs in turn. Tables and columns must stay
// in step with the schema described in TavikSource.h. SQLite does not enforce the VARCHAR lengths,
// so an overlong text would be stored here and refused only on reading.
constexpr const char* kSchemaSql = "CREATE TABLE TVK_SCHEMA_INFO (INFO_KEY VARCHAR(64) PRIMARY KEY, "
                                   "INFO_VALUE VARCHAR(256) NOT NULL);"
                                   "CREATE TABLE TVK_ELEMENT_KIND (KIND_ID INTEGER PRIMARY KEY, "
                                   "NAME VARCHAR(128) NOT NULL, DESCRIPTION VARCHAR(512));"
                                   "CREATE TABLE TVK_DATA_ELEMENT (ELEMENT_ID INTEGER PRIMARY KEY, "
                                   "KIND_ID INTEGER NOT NULL, NAME VARCHAR(256) NOT NULL, "
                                   "IS_LIBRARY INTEGER NOT NULL, CREATED_AT INTEGER NOT NULL, "
                                   "MODIFIED_AT INTEGER NOT NULL, CONTENT VARCHAR(4000));"
                                   "CREATE TABLE TVK_ELEMENT_LINK (PARENT_ID INTEGER NOT NULL, "
                                   "CHILD_ID INTEGER NOT NULL, POSITION INTEGER NOT NULL, "
                                   "PRIMARY KEY (PARENT_ID, CHILD_ID));"
                                   "CREATE TABLE TVK_SEQUENCE (SEQUENCE_NAME VARCHAR(64) PRIMARY KEY, "
                                   "LAST_VALUE INTEGER NOT NULL);";

// In seconds, like the time columns: each element is created one day before it was modified.
constexpr std::int64_t kCreatedBeforeModified = 86400;

// Owns the connection and every statement prepared on it. The bool methods return false after
// storing a message for Error(), so calls can be chained with && and the first failure ends the
// chain.
class CDatabase
{
public:
    ~CDatabase()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones. Closing also rolls back a transaction that was never committed.
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        if (m_db != nullptr)
            sqlite3_close(m_db);
    }

    bool Open(const std::filesystem::path& file)
    {
        // NOFOLLOW makes SQLite refuse a path that is a symbolic link. A failed open can still set
        // m_db, which Fail reads for the message and the destructor closes.
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK)
            return Fail("cannot create the file");
        return true;
    }

    bool Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail("cannot write");
        return true;
    }

    // The statement stays owned by this object, so callers must not finalize it. The tables it
    // names must already exist, or preparing fails and the result is null.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            Fail("cannot prepare");
            return nullptr;
        }
        m_statements.push_back(statement);
        return statement;
    }

    // Runs the bound statement once and resets it for the next row.
    bool Step(sqlite3_stmt* statement)
    {
        // The result is kept because the statement is reset before it is judged. Bindings are
        // cleared too, so every parameter has to be bound again for each row; one left out would
        // be inserted as NULL.
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE)
            return Fail("cannot insert");
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const char* what)
    {
        m_error = what;
        if (m_db != nullptr) {
            m_error += ": ";
            m_error += sqlite3_errmsg(m_db);
        }
        return false;
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    std::string m_error;
};

// SQLITE_TRANSIENT has SQLite copy the text, which is needed because callers pass temporaries that
// are gone before Step runs. Parameter indexes start at 1.
void BindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Kinds 1 to 3 carry the names the element categories go by.
std::string KindName(std::int32_t id)
{
    switch (id) {
    case 1:
        return "Template";
    case 2:
        return "Concept";
    case 3:
        return "Variant";
    default:
        return "Kind " + std::to_string(id);
    }
}

bool WriteRows(CDatabase& db, const SSourceContent& content)
{
    sqlite3_stmt* info = db.Prepare("INSERT INTO TVK_SCHEMA_INFO (INFO_KEY, INFO_VALUE) VALUES (?, ?)");
    sqlite3_stmt* kind = db.Prepare("INSERT INTO TVK_ELEMENT_KIND (KIND_ID, NAME, DESCRIPTION) VALUES (?, ?, ?)");
    sqlite3_stmt* element = db.Prepare("INSERT INTO TVK_DATA_ELEMENT (ELEMENT_ID, KIND_ID, NAME, IS_LIBRARY, "
                                       "CREATED_AT, MODIFIED_AT, CONTENT) VALUES (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* link = db.Prepare("INSERT INTO TVK_ELEMENT_LINK (PARENT_ID, CHILD_ID, POSITION) VALUES (?, ?, ?)");
    sqlite3_stmt* sequence = db.Prepare("INSERT INTO TVK_SEQUENCE (SEQUENCE_NAME, LAST_VALUE) VALUES (?, ?)");
    // All five are prepared before this check, so if several fail the error is that of the last
    // one.
    if (info == nullptr || kind == nullptr || element == nullptr || link == nullptr || sequence == nullptr)
        return false;

    // Both values are written as given, without comparing them to what the reader accepts, so a
    // source with another version or character set can be produced.
    const std::pair<const char*, const std::string*> infos[] = {{"SCHEMA_VERSION", &content.schemaVersion},
                                                                {"CHARACTER_SET", &content.characterSet}};
    for (const auto& [key, value] : infos) {
        sqlite3_bind_text(info, 1, key, -1, SQLITE_STATIC);
        BindText(info, 2, *value);
        if (!db.Step(info))
            return false;
    }
    for (std::int32_t id = 1; id <= content.kinds; ++id) {
        sqlite3_bind_int(kind, 1, id);
        BindText(kind, 2, KindName(id));
        BindText(kind, 3, "Elements of kind " + std::to_string(id));
        if (!db.Step(kind))
            return false;
    }
    // A newest of 0 stands for the current time.
    const std::int64_t newest =
        content.newest != 0
            ? content.newest
            : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    for (std::int32_t id = 1; id <= content.elements; ++id) {
        const std::int32_t index = id - 1;
        // The first element is the newest and each later one is ageStep older, stopping at 0
        // because the reader refuses negative times. With newest 1000000 and ageStep 100, element
        // 3 is modified at 999800 and created at 913400.
        const std::int64_t modified = std::max<std::int64_t>(0, newest - index * content.ageStep);
        const std::int64_t created = std::max<std::int64_t>(0, modified - kCreatedBeforeModified);
        // With libraryEvery 4, elements 1, 5 and 9 are library elements; with 0 there are none,
        // and the test before the modulo avoids dividing by zero.
        const bool library = content.libraryEvery > 0 && index % content.libraryEvery == 0;
        sqlite3_bind_int(element, 1, id);
        // Kinds are handed out in rotation: with 3 kinds, elements 1 to 4 get kinds 1, 2, 3 and 1.
        sqlite3_bind_int(element, 2, (index % content.kinds) + 1);
        BindText(element, 3, "Element " + std::to_string(id));
        sqlite3_bind_int(element, 4, library ? 1 : 0);
        sqlite3_bind_int64(element, 5, created);
        sqlite3_bind_int64(element, 6, modified);
        BindText(element, 7, "Content of element " + std::to_string(id));
        if (!db.Step(element))
            return false;
    }
    for (std::int32_t parent = 1; parent <= content.elements; ++parent) {
        for (std::int32_t position = 1; position <= content.linksPerElement; ++position) {
            // Each element links to the ones right after it, so no pair repeats and no cycle
            // arises. With 5 elements and 2 links each, 3 links to 4 and 5, 4 only to 5, and 5 to
            // nothing. The sum is 64-bit so that it cannot overflow near the top of the id range.
            const std::int64_t child = std::int64_t{parent} + position;
            if (child > content.elements)
                break;
            sqlite3_bind_int(link, 1, parent);
            sqlite3_bind_int64(link, 2, child);
            sqlite3_bind_int(link, 3, position);
            if (!db.Step(link))
                return false;
        }
    }
    for (std::int32_t number = 1; number <= content.sequences; ++number) {
        BindText(sequence, 1, "SEQ_" + std::to_string(number));
        // Values lie above the highest element id: with 5 elements, SEQ_1 holds 6 and SEQ_2 holds
        // 7.
        sqlite3_bind_int64(sequence, 2, std::int64_t{content.elements} + number);
        if (!db.Step(sequence))
            return false;
    }
    return true;
}

} // namespace

bool WriteSqliteSource(const std::filesystem::path& file, const SSourceContent& content, std::wstring& error)
{
    error.clear();
    if (content.kinds < 0 || content.elements < 0 || content.libraryEvery < 0 || content.linksPerElement < 0 ||
        content.sequences < 0 || content.ageStep < 0 || content.newest < 0) {
        error = L"The source's counts and times must not be negative.";
        return false;
    }
    // WriteRows takes the element index modulo the number of kinds, so zero kinds would divide by
    // zero there.
    if (content.elements > 0 && content.kinds == 0) {
        error = L"Data elements need at least one element kind.";
        return false;
    }
    std::error_code ec;
    // The suffixes are those of SQLite's side files. A journal left from an earlier database could
    // otherwise be applied to the new one.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::path part = file;
        part += suffix;
        // The link test comes first because exists and is_regular_file follow links, and a
        // dangling link would look like a missing file.
        if (std::filesystem::is_symlink(part, ec) ||
            (std::filesystem::exists(part, ec) && !std::filesystem::is_regular_file(part, ec))) {
            error = L"\"" + win::Utf8ToWide(part.string()) + L"\" is no regular file.";
            return false;
        }
        // Removing a file that does not exist sets no error, so absent parts pass.
        std::filesystem::remove(part, ec);
        if (ec) {
            error = L"Cannot replace \"" + win::Utf8ToWide(part.string()) + L"\": " + win::Utf8ToWide(ec.message());
            return false;
        }
    }
    CDatabase db;
    // The order matters: the journal mode cannot be changed inside a transaction, and WriteRows
    // needs the tables to prepare its inserts. DELETE mode keeps the data in the one file, with no
    // write-ahead log beside it.
    const bool written = db.Open(file) && db.Exec("PRAGMA journal_mode=DELETE") && db.Exec("BEGIN") &&
                         db.Exec(kSchemaSql) && WriteRows(db, content) && db.Exec("COMMIT");
    if (!written) {
        error = L"Cannot write the Tavik source \"" + win::Utf8ToWide(file.string()) + L"\": " +
                win::Utf8ToWide(db.Error());
        return false;
    }
    return true;
}

std::wstring SqliteOdbcConnection(const std::filesystem::path& file)
{
    // The driver takes the value up to the next ';' as it is (no braces), so a path holding
    // what a connection text cannot carry goes as a file: URI with those bytes percent-encoded.
    const std::string path = file.string();
    // Blanks inside a path are harmless and stay plain; only those at either end force the URI
    // form.
    const bool plain = path.find_first_of(";{}=%?#") == std::string::npos && !path.empty() && path.front() != ' ' &&
                       path.back() != ' ';
    std::string value;
    if (plain) {
        value = path;
    } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        value = "file:";
        for (const char c : path) {
            // Without the cast, bytes from 0x80 up could be negative and pass the < 0x20 test; as
            // it is, UTF-8 bytes are copied unchanged. "/tmp/a;b.db" becomes "file:/tmp/a%3Bb.db",
            // as ';' is 0x3B.
            const auto byte = static_cast<unsigned char>(c);
            if (std::strchr(";{}=%?# \t", c) != nullptr || byte < 0x20) {
                value += '%';
                value += kHex[byte >> 4];
                value += kHex[byte & 0xF];
            } else {
                value += c;
            }
        }
    }
    // NoCreat: a missing file is a failed connection, not a new empty database.
    return L"Driver=SQLite3;Database=" + win::Utf8ToWide(value) + L";NoCreat=1;";
}

} // namespace kez::tavik
