/*
 * Reads the Tavik source database through ODBC and hands its rows, checked one by one, to
 * callbacks. Open connects, probes the expected tables and columns, and accepts one schema version
 * and two names of the UTF-8 character set; the count and read methods need that open connection.
 * Each read method binds its columns as text, and a fetched row either fills a reused row struct
 * for the callback or is added to the skipped list with a reason. Impl owns the ODBC handles and
 * the connection's passwords, which it uses to mask driver messages before they become error
 * texts.
 */
#include "base/platform/tavik/TavikSource.h"

#include "base/platform/tavik/OdbcLibrary.h"

#include "base/platform/win/Text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace kez::tavik {

using TalmoQZImporterWrapper::EImportTestError;

namespace {

// The value as it may follow "KEY=": in braces (with '}' doubled) when it holds ';', '{', '}',
// '=' or blanks at either end.
std::wstring QuoteOdbcValue(std::wstring_view value)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    // A value such as a;b} becomes {a;b}}}: the brace inside is doubled and one more closes the
    // value. An empty value needs no braces and stays empty.
    const bool needsBraces = value.find_first_of(L";{}=") != std::wstring_view::npos ||
                             (!value.empty() && (blank(value.front()) || blank(value.back())));
    if (!needsBraces)
        return std::wstring(value);
    std::wstring quoted = L"{";
    for (const wchar_t c : value) {
        quoted += c;
        if (c == L'}')
            quoted += L'}';
    }
    quoted += L'}';
    return quoted;
}

// The largest 32-bit signed integer, so an id or position that passed CheckInteger with this limit
// fits the std::int32_t fields of the row types.
constexpr std::int64_t kMaxId = 0x7FFFFFFF;
// The same upper bound that AppendTimeLiteral accepts, so a time read here can also be written as
// a literal.
constexpr std::int64_t kMaxTime = std::int64_t{1} << 37;
constexpr std::int64_t kMaxValue = 0x7FFFFFFFFFFFFFFF;
constexpr std::size_t kMaxKeyChars = 64;

// A table that Open requires, with the columns it probes one by one.
struct SSourceTable
{
    const char* name;
    std::vector<const char*> columns;
};

const std::vector<SSourceTable>& SourceTables()
{
    static const std::vector<SSourceTable> tables = {
        {"TVK_SCHEMA_INFO", {"INFO_KEY", "INFO_VALUE"}},
        {kSourceKindTable, {"KIND_ID", "NAME", "DESCRIPTION"}},
        {kSourceElementTable, {"ELEMENT_ID", "KIND_ID", "NAME", "IS_LIBRARY", "CREATED_AT", "MODIFIED_AT", "CONTENT"}},
        {kSourceLinkTable, {"PARENT_ID", "CHILD_ID", "POSITION"}},
        {kSourceSequenceTable, {"SEQUENCE_NAME", "LAST_VALUE"}},
    };
    return tables;
}

constexpr const char* kLibraryIds = "SELECT ELEMENT_ID FROM TVK_DATA_ELEMENT WHERE IS_LIBRARY = 1";

// Both ends of a link must be library elements; with only one tested, the result could hold links
// to elements that the library-only element query leaves out. CountTables and ReadLinks share this
// filter, so they cover the same rows.
std::string LibraryLinkFilter()
{
    return std::string(" WHERE PARENT_ID IN (") + kLibraryIds + ") AND CHILD_ID IN (" + kLibraryIds + ")";
}

// A key pair of the connection text: where its value starts and ends, whether it is a password.
struct SPair
{
    // Offsets into the parsed text: valueBegin is just after the '=', valueEnd is exclusive and
    // stands on the ';' or at the end of the text. Braces and blanks around the value are inside
    // the range.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    bool secret = false;
};

std::wstring Trimmed(std::wstring_view text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

// Blanks and case are dropped before comparing, so " Pwd " counts as a password key too.
bool IsSecretKey(std::wstring_view key)
{
    const std::wstring folded = win::CaseFold(Trimmed(key));
    return folded == L"pwd" || folded == L"password";
}

// Splits "KEY=VALUE;..." honouring braced values ("}}" inside braces is one '}'); an unclosed
// brace runs to the end.
std::vector<SPair> ParsePairs(std::wstring_view text)
{
    std::vector<SPair> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t stop = text.find_first_of(L";=", pos);
        if (stop == std::wstring_view::npos)
            break;
        // A part without '=' forms no pair and is passed over, so the parser can also run over
        // free text such as a driver message.
        if (text[stop] == L';') {
            pos = stop + 1;
            continue;
        }
        SPair pair;
        pair.secret = IsSecretKey(text.substr(pos, stop - pos));
        pair.valueBegin = stop + 1;
        std::size_t cursor = pair.valueBegin;
        // Blanks are skipped because a brace after them still opens a braced value; without this,
        // a ';' inside the braces would end the value early.
        while (cursor < text.size() && (text[cursor] == L' ' || text[cursor] == L'\t'))
            ++cursor;
        if (cursor < text.size() && text[cursor] == L'{') {
            ++cursor;
            while (cursor < text.size()) {
                if (text[cursor] == L'}') {
                    if (cursor + 1 < text.size() && text[cursor + 1] == L'}') {
                        cursor += 2;
                        continue;
                    }
                    ++cursor;
                    break;
                }
                ++cursor;
            }
        }
        // The search starts behind the closing brace. In "UID=a;PWD={x;y}" the second value begins
        // at 10 and ends at 15, the end of the text, although a ';' stands at 12.
        const std::size_t end = text.find(L';', cursor);
        pair.valueEnd = end == std::wstring_view::npos ? text.size() : end;
        pairs.push_back(pair);
        // May step one past the end of the text, which ends the loop.
        pos = pair.valueEnd + 1;
    }
    return pairs;
}

// The password values of the connection text, unbraced.
std::vector<std::wstring> SecretValues(std::wstring_view text)
{
    std::vector<std::wstring> values;
    for (const SPair& pair : ParsePairs(text)) {
        if (!pair.secret)
            continue;
        std::wstring value = Trimmed(text.substr(pair.valueBegin, pair.valueEnd - pair.valueBegin));
        if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}') {
            std::wstring inner;
            // Runs between the outer braces and keeps one of each doubled '}', so {a}}b} gives
            // a}b. This undoes QuoteOdbcValue, because a driver may repeat the password in its
            // plain form.
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                inner += value[i];
                if (value[i] == L'}' && value[i + 1] == L'}')
                    ++i;
            }
            value = std::move(inner);
        }
        // An empty secret must not get into the list: find matches an empty text at every
        // position, and the replacing loop in RedactDriverText would never end.
        if (!value.empty())
            values.push_back(std::move(value));
    }
    return values;
}

// A text the driver wrote, with the connection's passwords removed wherever they appear.
std::wstring RedactDriverText(std::wstring text, const std::vector<std::wstring>& secrets)
{
    // Whole "PWD=..." pairs are masked first, then the bare passwords wherever else they stand.
    text = RedactConnection(text);
    for (const std::wstring& secret : secrets) {
        // The search goes on behind the three asterisks just written; otherwise a password made of
        // '*' would be found again in its own replacement.
        for (std::size_t at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), L"***");
    }
    return text;
}

std::wstring Wide(std::string_view text)
{
    return win::Utf8ToWide(text);
}

// A read value as it can be shown: well-formed printable characters kept, other bytes as \xNN,
// at most kMaxKeyChars characters.
std::string Printable(std::string_view raw)
{
    std::string out;
    std::size_t pos = 0;
    std::size_t chars = 0;
    while (pos < raw.size()) {
        // Counts decoded characters, not output length: an escaped character is one of the 64,
        // although each of its bytes is written as four characters.
        if (chars == kMaxKeyChars) {
            out += "...";
            break;
        }
        const std::size_t start = pos;
        char32_t c = 0;
        // The loop relies on DecodeUtf8Char moving pos forward even when it answers false; the
        // bytes it passed are the ones escaped. The range from 0x7F to 0x9F holds DEL and the C1
        // controls, so U+0085 is shown as \xC2\x85.
        if (!win::DecodeUtf8Char(raw, pos, c) || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            for (std::size_t i = start; i < pos; ++i) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const auto byte = static_cast<unsigned char>(raw[i]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        } else {
            out.append(raw.substr(start, pos - start));
        }
        ++chars;
    }
    return out;
}

// Owns one ODBC statement handle for the length of a scope. It has to end before Impl::Close frees
// the connection it was made on.
class CStatement
{
public:
    explicit CStatement(SQLHDBC dbc)
    {
        // A failed allocation is not reported here: the handle stays null and Impl::Execute turns
        // that into an error text.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle)))
            m_handle = SQL_NULL_HSTMT;
    }
    ~CStatement()
    {
        if (m_handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    // A copy would free the same handle twice.
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    SQLHSTMT Handle() const { return m_handle; }

private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

// A column bound as text into a buffer that holds maxChars characters of UTF-8.
class CColumn
{
public:
    // UTF-8 takes at most four bytes a character, and the two extra bytes leave room for the
    // terminating NUL. For 64 characters the buffer has 258 bytes, so the longest valid text of
    // 256 bytes fits and a value of 258 bytes or more counts as truncated.
    explicit CColumn(std::size_t maxChars) : m_buffer(maxChars * 4 + 2) {}

    bool Bind(SQLHSTMT statement, SQLUSMALLINT number)
    {
        // The driver keeps both addresses and writes to them at every fetch, so the column must
        // not move or be destroyed while the statement is still fetching.
        return SQL_SUCCEEDED(SQLBindCol(statement, number, SQL_C_CHAR, m_buffer.data(),
                                        static_cast<SQLLEN>(m_buffer.size()), &m_indicator));
    }

    bool IsNull() const { return m_indicator == SQL_NULL_DATA; }
    // More bytes than the buffer holds: certainly longer than maxChars characters.
    bool IsTruncated() const
    {
        return m_indicator == SQL_NO_TOTAL ||
               (m_indicator >= 0 && static_cast<std::size_t>(m_indicator) >= m_buffer.size());
    }
    std::string_view Text() const
    {
        // Negative indicators are SQL_NULL_DATA and SQL_NO_TOTAL, neither of which is a length;
        // callers tell them apart with IsNull and IsTruncated.
        if (m_indicator < 0)
            return {};
        // The indicator holds the full length even when the driver cut the value, so the view is
        // limited to the buffer without its NUL. The next fetch overwrites what the view shows.
        return {m_buffer.data(), std::min(static_cast<std::size_t>(m_indicator), m_buffer.size() - 1)};
    }

private:
    std::vector<char> m_buffer;
    SQLLEN m_indicator = SQL_NULL_DATA;
};

// Ample for any 64-bit integer, whose longest decimal form has 20 characters with the sign.
constexpr std::size_t kIntegerChars = 32;

// Empty when the column holds an integer from low to high (then value gets it), else why not.
std::string CheckInteger(const CColumn& column, const char* name, std::int64_t low, std::int64_t high,
                         std::int64_t& value)
{
    if (column.IsNull())
        return std::string(name) + " is missing";
    const std::string_view text = column.Text();
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading '+' is stepped over.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12.0" and "12 " are refused because end stops before last.
    // A number too large for 64 bits passes this test, since its digits are all consumed, and is
    // caught next.
    if (column.IsTruncated() || first == last || end != last || ec == std::errc::invalid_argument)
        return std::string(name) + " is no integer";
    if (ec == std::errc::result_out_of_range || value < low || value > high) {
        std::string reason = std::string(name) + " ";
        // On overflow std::from_chars leaves value unchanged, so the text as read is shown
        // instead. Otherwise the number is shown: 0 in KIND_ID gives "KIND_ID 0 is out of range (1
        // to 2147483647)".
        reason += ec == std::errc::result_out_of_range ? Printable(text) : std::to_string(value);
        return reason + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    }
    return {};
}

// Empty when the column holds acceptable text, else why not.
std::string CheckText(const CColumn& column, const char* name, std::size_t maxChars, bool required)
{
    // Only NULL counts as missing. An empty text passes even when required, so a caller that needs
    // content tests for that itself, as ReadSequences does.
    if (column.IsNull())
        return required ? std::string(name) + " is missing" : std::string();
    const auto tooLong = [&] {
        return std::string(name) + " is longer than " + std::to_string(maxChars) + " characters";
    };
    if (column.IsTruncated())
        return tooLong();
    const std::string_view text = column.Text();
    std::size_t chars = 0;
    std::size_t pos = 0;
    bool control = false;
    while (pos < text.size()) {
        char32_t c = 0;
        if (!win::DecodeUtf8Char(text, pos, c))
            return std::string(name) + " is not well-formed UTF-8";
        // Only noted here, so the loop runs on and malformed UTF-8 further along is reported in
        // preference to the control character.
        if ((c < 0x20 && c != U'\t' && c != U'\r' && c != U'\n') || (c >= 0x7F && c < 0xA0))
            control = true;
        ++chars;
    }
    if (control)
        return std::string(name) + " holds a control character";
    // The buffer leaves room for four bytes a character, so a plain ASCII text over the limit can
    // arrive untruncated; only this count of decoded characters finds it.
    if (chars > maxChars)
        return tooLong();
    return {};
}

// Copies a checked text into the reused row, keeping its buffer.
void TakeText(const CColumn& column, std::string& value)
{
    value.assign(column.Text());
}

void TakeText(const CColumn& column, std::optional<std::string>& value)
{
    // NULL stays distinct from an empty text: it clears the optional, while an empty value gives
    // an empty string.
    if (column.IsNull())
        value.reset();
    else if (value)
        value->assign(column.Text());
    else
        value.emplace(column.Text());
}

// Gives the key as it was read rather than as a number, because a row may be skipped for the very
// reason that its key is no integer.
std::string IntegerKey(const CColumn& column)
{
    return column.IsNull() ? std::string("NULL") : Printable(column.Text());
}

} // namespace

// The handles and state behind one source. The struct can be closed and opened again, and its
// destructor closes whatever is still open.
struct CTavikSource::Impl
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    std::string schemaVersion;
    std::vector<std::wstring> secrets;

    ~Impl() { Close(); }

    void Close()
    {
        // ODBC wants this order: disconnect, free the connection, then free its environment. Each
        // handle is reset afterwards, so a second Close does nothing.
        if (connected)
            SQLDisconnect(dbc);
        connected = false;
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = SQL_NULL_HDBC;
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        env = SQL_NULL_HENV;
        schemaVersion.clear();
        // From here on passwords can no longer be masked, so a failing caller has to build its
        // error text with Diagnostics before it calls Close.
        secrets.clear();
    }

    // The driver's messages of the handle, redacted.
    std::wstring Diagnostics(SQLSMALLINT type, SQLHANDLE handle) const
    {
        std::wstring text;
        // Records are numbered from 1, and at most eight of them go into one message.
        for (SQLSMALLINT record = 1; record <= 8; ++record) {
            std::array<SQLCHAR, 6> state{};
            std::array<SQLCHAR, 1024> message{};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            const SQLRETURN rc = SQLGetDiagRec(type, handle, record, state.data(), &native, message.data(),
                                               static_cast<SQLSMALLINT>(message.size()), &length);
            if (!SQL_SUCCEEDED(rc))
                break;
            // The driver reports the full message length, which can exceed the buffer, so the size
            // is held between 0 and 1023, the bytes that fit before the NUL.
            const std::size_t size = std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0), message.size() - 1);
            std::string line(reinterpret_cast<const char*>(message.data()), size);
            std::replace_if(
                line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            if (!text.empty())
                text += L" ";
            text += L"[" + Wide(reinterpret_cast<const char*>(state.data())) + L"] " + Wide(line);
        }
        if (text.empty())
            text = L"no message from the driver";
        return RedactDriverText(std::move(text), secrets);
    }

    bool Execute(const CStatement& statement, const std::string& sql, std::wstring& error) const
    {
        if (statement.Handle() == SQL_NULL_HSTMT) {
            // Without a statement handle, the reason for the failure is recorded on the
            // connection.
            error = L"Cannot make an ODBC statement: " + Diagnostics(SQL_HANDLE_DBC, dbc);
            return false;
        }
        const SQLRETURN rc =
            SQLExecDirect(statement.Handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // SQL_NO_DATA is not treated as a failure of the statement.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            error = Diagnostics(SQL_HANDLE_STMT, statement.Handle());
            return false;
        }
        return true;
    }

    // Runs the query and calls onRow after each fetch with the columns filled; onRow answers
    // false to stop.
    bool Read(const std::string& sql, std::vector<CColumn>& columns, const std::function<bool()>& onRow,
              std::wstring& error) const
    {
        if (!connected) {
            error = L"The Tavik database is not open.";
            return false;
        }
        // Freed on every way out of Read, and so before the caller's columns, whose buffers are
        // bound to it.
        const CStatement statement(dbc);
        if (!Execute(statement, sql, error))
            return false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // ODBC numbers result columns from 1, so the vector must list its columns in the order
            // of the SELECT.
            if (!columns[i].Bind(statement.Handle(), static_cast<SQLUSMALLINT>(i + 1))) {
                error = Diagnostics(SQL_HANDLE_STMT, statement.Handle());
                return false;
            }
        }
        for (;;) {
            const SQLRETURN rc = SQLFetch(statement.Handle());
            if (rc == SQL_NO_DATA)
                return true;
            // SQL_SUCCESS_WITH_INFO, which a driver returns for a cut value, passes as success;
            // the column checks then find the truncation and only that row is affected.
            if (!SQL_SUCCEEDED(rc)) {
                error = Diagnostics(SQL_HANDLE_STMT, statement.Handle());
                return false;
            }
            // A stop asked for by the callback is a success too, so the caller cannot tell it from
            // the end of the rows by this result.
            if (!onRow())
                return true;
        }
    }

    bool Count(const std::string& sql, std::int64_t& count, std::wstring& error) const
    {
        std::vector<CColumn> columns;
        columns.emplace_back(kIntegerChars);
        bool read = false;
        if (!Read(
                sql, columns,
                [&] {
                    // One row is enough, so the callback stops the read at once. The flag stays
                    // false when no row came or its value was no count, and that gives the error
                    // below.
                    read = CheckInteger(columns[0], "COUNT", 0, kMaxValue, count).empty();
                    return false;
                },
                error))
            return false;
        if (!read)
            error = L"The driver answered no row count.";
        return read;
    }
};

CTavikSource::CTavikSource() : m_impl(std::make_unique<Impl>()) {}

CTavikSource::~CTavikSource() = default;

// Works in stages, each with its own answer: driver manager and connection (eNoSourceConnection),
// tables, columns and version (eWrongSourceSchema), character set (eWrongSourceEncoding). A
// failure at any stage leaves the source closed with error filled in.
EImportTestError CTavikSource::Open(const std::wstring& connection, std::wstring& error)
{
    using namespace TalmoQZImporterWrapper;
    Close();
    error.clear();
    std::string libraryMessage;
    if (!LoadOdbcLibrary(libraryMessage)) {
        error = L"Cannot start the ODBC driver manager: " + win::Utf8ToWide(libraryMessage) + L".";
        return eNoSourceConnection;
    }
    Impl& impl = *m_impl;
    // Has to follow the Close above, which clears the list, and precede the first call to
    // Diagnostics, which needs it for masking.
    impl.secrets = SecretValues(connection);
    // The order matters: ODBC requires the version to be set on the environment before a
    // connection is allocated from it, and the || chain stops at the first step that fails.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &impl.env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(impl.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, impl.env, &impl.dbc))) {
        error = L"Cannot start the ODBC driver manager.";
        Close();
        return eNoSourceConnection;
    }
    // The login timeout, in seconds, only takes effect when set before connecting. The result is
    // ignored, so a driver that does not support it can still connect.
    SQLSetConnectAttr(impl.dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    std::string text = win::WideToUtf8(connection);
    // The length is passed as an SQLSMALLINT, whose maximum is 32767; a longer text would not
    // survive the cast below.
    if (text.size() > 32767) {
        std::fill(text.begin(), text.end(), '\0');
        error = L"The connection text of the Tavik database is too long.";
        Close();
        return eNoSourceConnection;
    }
    std::array<SQLCHAR, 1024> completed{};
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = SQLDriverConnect(
        impl.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
        completed.data(), static_cast<SQLSMALLINT>(completed.size()), &completedLength, SQL_DRIVER_NOPROMPT);
    // Both buffers are zeroed before the result is looked at, so success and failure are covered
    // alike. The completed text that a driver writes back may repeat the password.
    std::fill(text.begin(), text.end(), '\0');
    completed.fill(0);
    if (!SQL_SUCCEEDED(rc)) {
        error = L"Cannot connect to the Tavik database: " + impl.Diagnostics(SQL_HANDLE_DBC, impl.dbc);
        Close();
        return eNoSourceConnection;
    }
    impl.connected = true;
    SQLSetConnectAttr(impl.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

    // WHERE 1 = 0 makes the database resolve the names without returning rows. Asking for one
    // column at a time costs more statements, but lets the error name the column that failed.
    for (const SSourceTable& table : SourceTables()) {
        std::wstring detail;
        if (!impl.Execute(CStatement(impl.dbc), std::string("SELECT 1 FROM ") + table.name + " WHERE 1 = 0", detail)) {
            error = L"The Tavik database has no table " + Wide(table.name) + L": " + detail;
            Close();
            return eWrongSourceSchema;
        }
        for (const char* column : table.columns) {
            if (!impl.Execute(CStatement(impl.dbc),
                              std::string("SELECT ") + column + " FROM " + table.name + " WHERE 1 = 0", detail)) {
                error = L"The table " + Wide(table.name) + L" of the Tavik database has no column " + Wide(column) +
                        L": " + detail;
                Close();
                return eWrongSourceSchema;
            }
        }
    }

    std::optional<std::string> version;
    std::optional<std::string> characterSet;
    std::vector<CColumn> columns;
    columns.emplace_back(64);
    columns.emplace_back(256);
    std::wstring readError;
    const bool read = impl.Read(
        "SELECT INFO_KEY, INFO_VALUE FROM TVK_SCHEMA_INFO WHERE INFO_KEY IN "
        "('SCHEMA_VERSION', 'CHARACTER_SET')",
        columns,
        [&] {
            // A NULL or overlong value is passed over as if its row were absent, so the checks
            // after the read report it.
            if (columns[1].IsNull() || columns[1].IsTruncated())
                return true;
            const std::string value(columns[1].Text());
            if (columns[0].Text() == "SCHEMA_VERSION")
                version = value;
            else if (columns[0].Text() == "CHARACTER_SET")
                characterSet = value;
            return true;
        },
        readError);
    if (!read) {
        error = L"Cannot read TVK_SCHEMA_INFO: " + readError;
        Close();
        return eWrongSourceSchema;
    }
    if (!version) {
        error = L"The Tavik database names no SCHEMA_VERSION.";
        Close();
        return eWrongSourceSchema;
    }
    if (*version != kSchemaVersion) {
        error = L"The Tavik database has the schema version \"" + Wide(Printable(*version)) + L"\", not \"" +
                Wide(kSchemaVersion) + L"\".";
        Close();
        return eWrongSourceSchema;
    }
    // The names are compared exactly, including case. A missing entry is refused as well and shown
    // as an empty name.
    if (!characterSet || (*characterSet != "UTF8" && *characterSet != "AL32UTF8")) {
        error = L"The Tavik database's character set is \"" + Wide(characterSet ? Printable(*characterSet) : "") +
                L"\", not UTF8 or AL32UTF8.";
        Close();
        return eWrongSourceEncoding;
    }
    // Set only after every check has passed, so a version is never kept for a database that was
    // refused.
    impl.schemaVersion = *version;
    return eImportReady;
}

void CTavikSource::Close()
{
    m_impl->Close();
}

bool CTavikSource::IsOpen() const
{
    return m_impl->connected;
}

std::string CTavikSource::GetSchemaVersion() const
{
    return m_impl->schemaVersion;
}

// Lists all four tables or none: a failing count empties the list again. The numbers come straight
// from COUNT(*), so they include rows that the read methods later skip.
bool CTavikSource::CountTables(bool onlyLibrary, TalmoQZImporterWrapper::TableList& tables, std::wstring& error)
{
    tables.clear();
    error.clear();
    const std::pair<const char*, std::string> queries[] = {
        {kSourceKindTable, ""},
        {kSourceElementTable, onlyLibrary ? " WHERE IS_LIBRARY = 1" : ""},
        {kSourceLinkTable, onlyLibrary ? LibraryLinkFilter() : ""},
        {kSourceSequenceTable, ""},
    };
    for (const auto& [table, filter] : queries) {
        std::int64_t count = 0;
        if (!m_impl->Count(std::string("SELECT COUNT(*) FROM ") + table + filter, count, error)) {
            const std::wstring detail = std::move(error);
            error = L"Cannot count the rows of ";
            error += Wide(table);
            error += L": ";
            error += detail;
            tables.clear();
            return false;
        }
        tables.emplace_back(Wide(table), count);
    }
    return true;
}

// Rows are checked and delivered one at a time. The same row object is reused for every call, so
// onRow has to copy what it wants to keep. New entries are appended to skipped, which is not
// cleared here, whereas error is.
bool CTavikSource::ReadKinds(const std::function<bool(const SElementKind&)>& onRow, std::vector<SSkippedRow>& skipped,
                             std::wstring& error)
{
    error.clear();
    std::vector<CColumn> columns;
    columns.emplace_back(kIntegerChars);
    columns.emplace_back(kMaxKindNameChars);
    columns.emplace_back(kMaxKindDescriptionChars);
    SElementKind row;
    std::optional<std::int64_t> previous;
    const auto next = [&] {
        std::int64_t id = 0;
        std::string reason = CheckInteger(columns[0], "KIND_ID", 1, kMaxId, id);
        // Comparing with one previous id is enough because ORDER BY puts equal ids next to each
        // other. Only accepted rows set previous, so if the first of two rows with id 4 is skipped
        // for its name, the second can still be taken.
        if (reason.empty() && previous == id)
            reason = "duplicate key";
        if (reason.empty())
            reason = CheckText(columns[1], "NAME", kMaxKindNameChars, true);
        if (reason.empty())
            reason = CheckText(columns[2], "DESCRIPTION", kMaxKindDescriptionChars, false);
        if (!reason.empty()) {
            skipped.push_back({kSourceKindTable, IntegerKey(columns[0]), std::move(reason)});
            // A bad row does not end the read; only onRow can stop it early.
            return true;
        }
        previous = id;
        row.id = static_cast<std::int32_t>(id);
        TakeText(columns[1], row.name);
        TakeText(columns[2], row.description);
        return onRow(row);
    };
    if (!m_impl->Read("SELECT KIND_ID, NAME, DESCRIPTION FROM TVK_ELEMENT_KIND ORDER BY KIND_ID", columns, next,
                      error)) {
        error = L"Cannot read " + Wide(kSourceKindTable) + L": " + error;
        return false;
    }
    return true;
}

// Follows the pattern of ReadKinds with seven columns, optionally limited to library elements in
// the query itself, so rows left out by that filter do not show up in skipped.
bool CTavikSource::ReadElements(bool onlyLibrary, const std::function<bool(const SDataElement&)>& onRow,
                                std::vector<SSkippedRow>& skipped, std::wstring& error)
{
    error.clear();
    std::vector<CColumn> columns;
    columns.reserve(7);
    // The columns are built in SELECT order: two integers (ELEMENT_ID, KIND_ID), the name, three
    // integers (IS_LIBRARY, CREATED_AT, MODIFIED_AT), then the content. The indexes in the
    // callback depend on it.
    for (int i = 0; i < 2; ++i)
        columns.emplace_back(kIntegerChars);
    columns.emplace_back(kMaxElementNameChars);
    for (int i = 0; i < 3; ++i)
        columns.emplace_back(kIntegerChars);
    columns.emplace_back(kMaxContentChars);
    SDataElement row;
    std::optional<std::int64_t> previous;
    const auto next = [&] {
        std::int64_t id = 0;
        std::int64_t kind = 0;
        std::int64_t library = 0;
        std::string reason = CheckInteger(columns[0], "ELEMENT_ID", 1, kMaxId, id);
        if (reason.empty() && previous == id)
            reason = "duplicate key";
        if (reason.empty())
            reason = CheckInteger(columns[1], "KIND_ID", 1, kMaxId, kind);
        if (reason.empty())
            reason = CheckText(columns[2], "NAME", kMaxElementNameChars, true);
        if (reason.empty()) {
            // The full 64-bit range is allowed first so that a 2 gets the clearer reason
            // "IS_LIBRARY 2 is neither 0 nor 1" instead of a range message.
            reason =
                CheckInteger(columns[3], "IS_LIBRARY", std::numeric_limits<std::int64_t>::min(), kMaxValue, library);
            if (reason.empty() && library != 0 && library != 1)
                reason = "IS_LIBRARY " + std::to_string(library) + " is neither 0 nor 1";
        }
        // The two times are parsed straight into the reused row. A row skipped after this point
        // leaves its values there, but onRow is reached only once both have been parsed again.
        if (reason.empty())
            reason = CheckInteger(columns[4], "CREATED_AT", 0, kMaxTime, row.created);
        if (reason.empty())
            reason = CheckInteger(columns[5], "MODIFIED_AT", 0, kMaxTime, row.modified);
        if (reason.empty())
            reason = CheckText(columns[6], "CONTENT", kMaxContentChars, false);
        if (!reason.empty()) {
            skipped.push_back({kSourceElementTable, IntegerKey(columns[0]), std::move(reason)});
            return true;
        }
        previous = id;
        row.id = static_cast<std::int32_t>(id);
        row.kind = static_cast<std::int32_t>(kind);
        TakeText(columns[2], row.name);
        row.library = library == 1;
        TakeText(columns[6], row.content);
        return onRow(row);
    };
    const std::string sql = std::string("SELECT ELEMENT_ID, KIND_ID, NAME, IS_LIBRARY, CREATED_AT, MODIFIED_AT, "
                                        "CONTENT FROM TVK_DATA_ELEMENT") +
                            (onlyLibrary ? " WHERE IS_LIBRARY = 1" : "") + " ORDER BY ELEMENT_ID";
    if (!m_impl->Read(sql, columns, next, error)) {
        error = L"Cannot read " + Wide(kSourceElementTable) + L": " + error;
        return false;
    }
    return true;
}

bool CTavikSource::ReadLinks(bool onlyLibrary, const std::function<bool(const SElementLink&)>& onRow,
                             std::vector<SSkippedRow>& skipped, std::wstring& error)
{
    error.clear();
    std::vector<CColumn> columns;
    columns.reserve(3);
    for (int i = 0; i < 3; ++i)
        columns.emplace_back(kIntegerChars);
    SElementLink row;
    // The key is the pair, so (1, 2) followed by (1, 3) is fine and a second (1, 2) is a
    // duplicate. This depends on the query sorting by both columns.
    std::optional<std::pair<std::int64_t, std::int64_t>> previous;
    const auto next = [&] {
        std::int64_t parent = 0;
        std::int64_t child = 0;
        std::int64_t position = 0;
        std::string reason = CheckInteger(columns[0], "PARENT_ID", 1, kMaxId, parent);
        if (reason.empty())
            reason = CheckInteger(columns[1], "CHILD_ID", 1, kMaxId, child);
        if (reason.empty() && previous == std::pair(parent, child))
            reason = "duplicate key";
        // Positions start at 0, while both ids start at 1.
        if (reason.empty())
            reason = CheckInteger(columns[2], "POSITION", 0, kMaxId, position);
        if (!reason.empty()) {
            // Both halves are shown as read, for example "(7, NULL)" when the child is missing.
            skipped.push_back({kSourceLinkTable, "(" + IntegerKey(columns[0]) + ", " + IntegerKey(columns[1]) + ")",
                               std::move(reason)});
            return true;
        }
        previous.emplace(parent, child);
        row.parent = static_cast<std::int32_t>(parent);
        row.child = static_cast<std::int32_t>(child);
        row.position = static_cast<std::int32_t>(position);
        return onRow(row);
    };
    const std::string sql = std::string("SELECT PARENT_ID, CHILD_ID, POSITION FROM TVK_ELEMENT_LINK") +
                            (onlyLibrary ? LibraryLinkFilter() : "") + " ORDER BY PARENT_ID, CHILD_ID";
    if (!m_impl->Read(sql, columns, next, error)) {
        error = L"Cannot read " + Wide(kSourceLinkTable) + L": " + error;
        return false;
    }
    return true;
}

bool CTavikSource::ReadSequences(const std::function<bool(const SSequence&)>& onRow, std::vector<SSkippedRow>& skipped,
                                 std::wstring& error)
{
    error.clear();
    std::vector<CColumn> columns;
    columns.emplace_back(kMaxSequenceNameChars);
    columns.emplace_back(kIntegerChars);
    SSequence row;
    std::optional<std::string> previous;
    const auto next = [&] {
        std::string reason = CheckText(columns[0], "SEQUENCE_NAME", kMaxSequenceNameChars, true);
        if (reason.empty() && columns[0].Text().empty())
            reason = "SEQUENCE_NAME is empty";
        // Names are compared byte for byte, so two that differ only in case are separate keys.
        if (reason.empty() && previous && *previous == columns[0].Text())
            reason = "duplicate key";
        if (reason.empty()) {
            // As with IS_LIBRARY, the wide range lets any 64-bit integer through, so that a
            // negative one gets its own reason.
            reason =
                CheckInteger(columns[1], "LAST_VALUE", std::numeric_limits<std::int64_t>::min(), kMaxValue, row.value);
            if (reason.empty() && row.value < 0)
                reason = "LAST_VALUE " + std::to_string(row.value) + " is negative";
        }
        if (!reason.empty()) {
            // The name may be the malformed part, so it is made printable first; a NULL name gives
            // an empty key.
            skipped.push_back({kSourceSequenceTable, Printable(columns[0].Text()), std::move(reason)});
            return true;
        }
        TakeText(columns[0], row.name);
        // A copy is kept because the next fetch overwrites the column's buffer.
        previous = row.name;
        return onRow(row);
    };
    if (!m_impl->Read("SELECT SEQUENCE_NAME, LAST_VALUE FROM TVK_SEQUENCE ORDER BY SEQUENCE_NAME", columns, next,
                      error)) {
        error = L"Cannot read " + Wide(kSourceSequenceTable) + L": " + error;
        return false;
    }
    return true;
}

// Copies the text and puts *** in place of each password value, braces included:
// "UID=a;PWD={x;y};DSN=d" becomes "UID=a;PWD=***;DSN=d". A text without a password pair comes back
// unchanged.
std::wstring RedactConnection(const std::wstring& connection)
{
    std::wstring redacted;
    std::size_t copied = 0;
    for (const SPair& pair : ParsePairs(connection)) {
        if (!pair.secret)
            continue;
        redacted.append(connection, copied, pair.valueBegin - copied);
        redacted += L"***";
        copied = pair.valueEnd;
    }
    // The rest after the last masked value. copied never exceeds the length of the text, as
    // valueEnd is at most its size, so substr does not throw.
    redacted += std::wstring_view(connection).substr(copied);
    return redacted;
}

// Every text value goes through QuoteOdbcValue, so a ';' in a password cannot start a new key. The
// port is a number and needs no quoting. SecretValues reads the same form back, so the password
// given here is the one masked in driver messages.
std::wstring BuildOdbcConnection(const std::wstring& driver, const std::wstring& host, std::uint32_t port,
                                 const std::wstring& service, const std::wstring& user, const std::wstring& password)
{
    return L"Driver=" + QuoteOdbcValue(driver) + L";Server=" + QuoteOdbcValue(host) + L";Port=" +
           std::to_wstring(port) + L";Database=" + QuoteOdbcValue(service) + L";UID=" + QuoteOdbcValue(user) +
           L";PWD=" + QuoteOdbcValue(password) + L";";
}

} // namespace kez::tavik
