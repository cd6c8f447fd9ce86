/*
 * Runs one SQL statement inside a PgTransaction and converts its results from the server's text
 * form. The SQL is first scanned to rewrite placeholders and to tell queries from changes; values
 * are then bound, and Step sends the prepared statement and hands out rows as they arrive.
 * TakeRest moves unread rows into memory so that the connection becomes free while this statement
 * is still being read. Step, PrepareNow and Describe end the whole transaction when the server or
 * connection fails, which also detaches the statement. After the last row the statement is back at
 * its start and can be stepped again with the same bindings.
 */
#include "base/platform/engine/store/PgStatement.h"

#include "base/platform/engine/store/PgTransaction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

namespace kez::engine {

namespace {
// Object ids of PostgreSQL's built-in types, which are fixed across databases and so can be
// compared without asking the catalogue.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

using EColumnClass = PgStatement::EColumnClass;

// Reduces a column's type to the few classes the readers below tell apart.
EColumnClass ClassOf(Oid type) noexcept
{
    switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
        return EColumnClass::integer;
    case kBoolOid:
        return EColumnClass::boolean;
    case kFloat4Oid:
    case kFloat8Oid:
        return EColumnClass::real;
    case kNumericOid:
        return EColumnClass::numeric;
    case kByteaOid:
        return EColumnClass::blob;
    // Types not listed, such as varchar or timestamps, are read as the text the server prints for
    // them.
    default:
        return EColumnClass::text;
    }
}

// PostgreSQL allows "$" and non-ASCII bytes inside names, so the "$1" in "a$1" is part of a name
// and not a parameter.
bool IsIdentifierChar(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The binary parameter format of int8 and float8 is eight bytes, highest first: 258 becomes six
// zero bytes, then 1 and 2. Filling from the end lets the low byte be cut off at each turn.
void PutBigEndian(std::string& out, std::uint64_t value)
{
    out.resize(8);
    for (int i = 7; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

// The whole text must be a number that fits: "12.5" stops at the point and fails, as do an empty
// text and one out of range.
bool ParseInt64(const char* text, int length, std::int64_t& value) noexcept
{
    const auto [end, ec] = std::from_chars(text, text + length, value);
    return ec == std::errc() && end == text + length;
}

// Also takes the server's "NaN", "Infinity" and "-Infinity". A number too large for a double
// fails, and the callers then fall back to text or report a mismatch.
bool ParseReal(const char* text, int length, double& value) noexcept
{
    const auto [end, ec] = std::from_chars(text, text + length, value);
    return ec == std::errc() && end == text + length;
}

// An integer's text as the server writes it ("-" and digits) up to its terminating NUL; false
// for anything else. Reading to the NUL spares asking libpq for the length; up to 18 digits
// cannot overflow, so only a longer one is checked.
bool ParseServerInt64(const char* text, std::int64_t& value) noexcept
{
    const bool negative = *text == '-';
    const char* const digits = negative ? text + 1 : text;
    std::uint64_t magnitude = 0;
    const char* p = digits;
    for (; p - digits < 18; ++p) {
        // Characters below '0', the NUL among them, wrap to a huge unsigned value, so one
        // comparison refuses everything that is not a digit.
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9)
            break;
        magnitude = magnitude * 10 + digit;
    }
    // No digit at all: the empty text that stands for a NULL, or a lone "-".
    if (p == digits)
        return false;
    if (*p == '\0') {
        value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }
    // Reached by a 19th digit, as in 9223372036854775807, or by a foreign character; ParseInt64
    // settles the range and refuses the rest.
    return ParseInt64(text, static_cast<int>(std::strlen(text)), value);
}

// The value of each hex digit, -1 for any other character.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> table{};
    // Zero is a valid digit value, so the other characters need a mark of their own; a negative
    // one can be tested by its sign.
    table.fill(-1);
    for (int c = 0; c < 10; ++c)
        table[static_cast<std::size_t>('0' + c)] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 6; ++c) {
        table[static_cast<std::size_t>('a' + c)] = static_cast<std::int8_t>(10 + c);
        table[static_cast<std::size_t>('A' + c)] = static_cast<std::int8_t>(10 + c);
    }
    return table;
}();

int HexDigit(char c) noexcept
{
    // Without the cast a byte from 0x80 up could become a negative index.
    return kHexDigits[static_cast<unsigned char>(c)];
}

// The bytes of a bytea in the hex output form ("\x" and two digits a byte).
StoreValue::Bytes DecodeBytea(const char* text, int length)
{
    // "\x0aff" gives the bytes 10 and 255. "\x" alone, an empty bytea, gives none, and so does a
    // text without that prefix.
    StoreValue::Bytes bytes;
    if (length < 2 || text[0] != '\\' || text[1] != 'x')
        return bytes;
    bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
    for (int i = 2; i + 1 < length; i += 2)
        bytes.push_back(static_cast<std::uint8_t>((HexDigit(text[i]) << 4) | HexDigit(text[i + 1])));
    return bytes;
}

// The size of a bytea in hex form, without decoding it.
int ByteaSize(int length) noexcept
{
    return length >= 2 ? (length - 2) / 2 : 0;
}

bool DecodeUuid(const char* text, int length, CUUID& uuid) noexcept
{
    // Sixteen bytes take 32 digits, plus two characters for the "\x". On failure uuid is left as
    // it was.
    if (length != 34 || text[0] != '\\' || text[1] != 'x')
        return false;
    StoreValue::UuidBytes bytes{};
    int invalid = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 + 2 * i]);
        const int low = HexDigit(text[3 + 2 * i]);
        // Any -1 sets the sign bit and later digits cannot clear it, so one test after the loop
        // covers all 32 digits.
        invalid |= high | low;
        bytes[i] = static_cast<std::uint8_t>((static_cast<unsigned>(high) << 4) | static_cast<unsigned>(low));
    }
    if (invalid < 0)
        return false;
    uuid = StoreValue::FromBytes(bytes);
    return true;
}

// A numeric is an integer when it has no fraction and fits 64 bits.
bool NumericIsInteger(const char* text, int length, std::int64_t& value) noexcept
{
    // PostgreSQL's SUM over BIGINT is a numeric, so whole numbers do arrive in this type. "42"
    // passes; "42.00" does not, because of its point, nor do "NaN" and a number beyond 64 bits.
    return std::find_if(text, text + length, [](char c) { return c == '.' || c == 'e' || c == 'E' || c == 'N'; }) ==
               text + length &&
           ParseInt64(text, length, value);
}

// PostgreSQL's texts cannot hold the NUL character; cutting the text there would store another.
bool NulInText(int index, StoreError& error)
{
    return error.Set(EStoreCode::error, "parameter " + std::to_string(index) +
                                            " is a text with a NUL character, which PostgreSQL cannot store");
}

// Words for the type mismatch message of Column. Booleans are called integers because they are
// read as 0 or 1.
const char* ClassName(EColumnClass kind) noexcept
{
    switch (kind) {
    case EColumnClass::integer:
    case EColumnClass::boolean:
        return "an integer";
    case EColumnClass::real:
    case EColumnClass::numeric:
        return "a number";
    case EColumnClass::blob:
        return "a blob";
    case EColumnClass::text:
        return "a text";
    }
    return "a value";
}
} // namespace

// Scans the text once and turns "?N" into "$N" outside quotes and comments; a "?" without a digit
// stays, as it can be an operator. parameterCount is the highest number used, not the number of
// uses: "?1, ?3, ?3" gives 3. If code is given, it receives the same text with literals, quoted
// names and comments blanked.
std::string RewritePgPlaceholders(std::string_view sql, int& parameterCount, std::string* code)
{
    parameterCount = 0;
    std::string out;
    // Each replacement is as long as what it replaces, so this never has to grow.
    out.reserve(sql.size());
    // Runs of out that are quoted literals, quoted identifiers or comments.
    std::vector<std::pair<std::size_t, std::size_t>> quoted;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    // Copies from i up to and including the quote that closes a run opened by quote; a doubled
    // quote stays inside it, and so does an escaped one where backslashes escape.
    const auto copyQuoted = [&](char quote, bool backslashes) {
        // The opening quote is copied before the loop, which would otherwise take it for the
        // closing one. A run that is never closed goes on to the end of the text.
        out += sql[i++];
        while (i < n) {
            const char c = sql[i];
            out += c;
            ++i;
            // The escaped character is copied unseen, so the quote in E'it\'s' does not end the
            // literal.
            if (backslashes && c == '\\' && i < n) {
                out += sql[i++];
            } else if (c == quote) {
                if (i < n && sql[i] == quote) {
                    out += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'') {
            // Backslashes escape only in E'...' literals. The E must stand alone: when a name
            // character precedes it, it is the end of a longer word.
            const bool escaped =
                i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !IsIdentifierChar(sql[i - 2]));
            const std::size_t start = out.size();
            copyQuoted('\'', escaped);
            quoted.emplace_back(start, out.size());
        } else if (c == '"') {
            const std::size_t start = out.size();
            // Quoted names have no backslash escapes; only a doubled quote stays inside.
            copyQuoted('"', false);
            quoted.emplace_back(start, out.size());
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The line break is left out of the run and so still separates the words on either
            // side.
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? n : end;
            quoted.emplace_back(out.size(), out.size() + (stop - i));
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t start = out.size();
            // Block comments nest in PostgreSQL.
            int depth = 0;
            // The first turn always sees the opening mark, so depth is at least 1 before a closing
            // mark is counted. A comment left open takes the rest of the text.
            while (i < n) {
                if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') {
                    ++depth;
                    out += "/*";
                    i += 2;
                } else if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
                    out += "*/";
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    out += sql[i++];
                }
            }
            quoted.emplace_back(start, out.size());
        } else if (c == '$' && i + 1 < n && IsDigit(sql[i + 1]) && (i == 0 || !IsIdentifierChar(sql[i - 1]))) {
            std::size_t end = i + 1;
            int number = 0;
            while (end < n && IsDigit(sql[end])) {
                // The cap keeps a long row of digits from overflowing int: the largest step is
                // 1048576 * 10 + 9. The digits themselves are still copied unchanged.
                number = std::min(number * 10 + (sql[end] - '0'), 1 << 20);
                ++end;
            }
            parameterCount = std::max(parameterCount, number);
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '$' && (i == 0 || !IsIdentifierChar(sql[i - 1])) && i + 1 < n && !IsDigit(sql[i + 1])) {
            // A dollar-quoted string: $tag$ ... $tag$.
            std::size_t tagEnd = i + 1;
            // "$" counts as a name character too, so it has to be tested first to end the tag.
            while (tagEnd < n && sql[tagEnd] != '$' && IsIdentifierChar(sql[tagEnd]))
                ++tagEnd;
            if (tagEnd < n && sql[tagEnd] == '$') {
                // The tag includes both dollar signs, "$$" when it has no name. Only the same tag
                // closes the string, so the search starts behind the opening one.
                const std::string_view tag = sql.substr(i, tagEnd - i + 1);
                const std::size_t close = sql.find(tag, tagEnd + 1);
                const std::size_t stop = close == std::string_view::npos ? n : close + tag.size();
                quoted.emplace_back(out.size(), out.size() + (stop - i));
                out.append(sql.substr(i, stop - i));
                i = stop;
            } else {
                // No tag follows, so this "$" is copied like any other character.
                out += sql[i++];
            }
        } else if (c == '?' && i + 1 < n && IsDigit(sql[i + 1])) {
            std::size_t end = i + 1;
            int number = 0;
            while (end < n && IsDigit(sql[end])) {
                number = std::min(number * 10 + (sql[end] - '0'), 1 << 20);
                ++end;
            }
            parameterCount = std::max(parameterCount, number);
            out += '$';
            out.append(sql.substr(i + 1, end - i - 1));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    if (code != nullptr) {
        *code = out;
        for (const auto& [start, end] : quoted)
            std::fill(code->begin() + static_cast<std::ptrdiff_t>(start),
                      code->begin() + static_cast<std::ptrdiff_t>(end), ' ');
    }
    return out;
}

// Rewrites the placeholders and decides from the words of the blanked text whether the statement
// only queries. "WITH d AS (DELETE FROM t RETURNING id) SELECT id FROM d" starts like a query, but
// its DELETE makes it a change.
bool ReadPgStatementText(std::string_view sql, SPgStatementText& text, StoreError& error)
{
    std::string code;
    text.sql = RewritePgPlaceholders(sql, text.parameterCount, &code);
    // Words of the code, upper-cased; a ";" ends the statement and only blanks may follow it.
    std::vector<std::string> words;
    bool ended = false;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == ';') {
            // Further semicolons, blanks and comments may follow, since comments are blanks here;
            // anything else is a second statement.
            ended = true;
            ++i;
        } else if (ended) {
            return error.Set(EStoreCode::misuse, "more than one statement in one text");
        } else if (IsIdentifierChar(c) && !IsDigit(c)) {
            std::string word;
            while (i < code.size() && IsIdentifierChar(code[i])) {
                const char w = code[i++];
                // Only ASCII letters are raised, without regard to the locale, which is enough for
                // the keywords compared below.
                word += (w >= 'a' && w <= 'z') ? static_cast<char>(w - 'a' + 'A') : w;
            }
            words.push_back(std::move(word));
        } else {
            // Anything else (an operator, a parenthesis, a number) belongs to the statement.
            if (words.empty() && c != '(')
                words.emplace_back();
            ++i;
        }
    }
    // The text held nothing but blanks, comments, semicolons or opening parentheses.
    if (words.empty())
        return error.Set(EStoreCode::misuse, "no statement in the text");
    // A query, none of whose parts changes rows. A read transaction is READ ONLY as well, so
    // the server refuses whatever passes here and still writes.
    static constexpr std::string_view kQueries[] = {"SELECT", "WITH", "VALUES", "TABLE", "SHOW", "EXPLAIN"};
    static constexpr std::string_view kChanges[] = {"INSERT", "UPDATE", "DELETE", "MERGE"};
    // An opening parenthesis adds no word, so "(SELECT 1)" still begins with SELECT. A text that
    // begins with another sign has an empty first word and counts as a change.
    const bool query = std::find(std::begin(kQueries), std::end(kQueries), words.front()) != std::end(kQueries);
    bool changes = !query;
    // Starts at the second word, so there is always a word before it to look at, and stops at the
    // first change found.
    for (std::size_t w = 1; !changes && w < words.size(); ++w) {
        // SELECT ... FOR UPDATE is a query the server refuses by itself.
        if (words[w] == "UPDATE" && words[w - 1] == "FOR")
            continue;
        changes = std::find(std::begin(kChanges), std::end(kChanges), words[w]) != std::end(kChanges);
    }
    text.queryOnly = !changes;
    return true;
}

// Works on a text already read, so that the SQL need not be scanned again.
bool CheckPgStatementKind(const SPgStatementText& text, bool readOnly, StoreError& error)
{
    if (readOnly && !text.queryOnly)
        return error.Set(EStoreCode::readOnly, "a change asked for in a read transaction");
    return true;
}

// Gives only the verdict and the error; the rewritten text is discarded.
bool CheckPgStatementText(std::string_view sql, bool readOnly, StoreError& error)
{
    SPgStatementText text;
    return ReadPgStatementText(sql, text, error) && CheckPgStatementKind(text, readOnly, error);
}

PgStatement::PgStatement(PgTransaction& transaction, const SPgStatementText& text)
    : m_transaction(&transaction), m_sql(text.sql), m_parameterCount(text.parameterCount)
{
    // One slot for each number up to the highest, even for numbers the text leaves out; parameter
    // N is at index N - 1.
    m_parameters.resize(static_cast<std::size_t>(m_parameterCount));
}

PgStatement::~PgStatement()
{
    // A null transaction means that it has ended and detached this statement, so there is nothing
    // left to take back.
    if (m_transaction != nullptr) {
        m_transaction->Forget(this);
        Detach();
    }
}

void PgStatement::Detach() noexcept
{
    // Drop has to come first: it reads the remaining rows through the transaction's connection.
    Drop();
    m_transaction = nullptr;
}

// Has the server parse the statement before any Step, so that faulty SQL shows here. The statement
// must still be attached, and a failure ends its transaction.
bool PgStatement::PrepareNow(StoreError& error)
{
    if (PreparedName(error) == nullptr) {
        Failed();
        return false;
    }
    return true;
}

bool PgStatement::CheckAttached(StoreError& error) const
{
    if (m_transaction == nullptr)
        return error.Set(EStoreCode::misuse, "the statement's transaction has ended");
    return true;
}

bool PgStatement::CheckParameter(int index, StoreError& error) const
{
    if (!CheckAttached(error))
        return false;
    if (index < 1 || index > m_parameterCount)
        return error.Set(EStoreCode::misuse, "no parameter " + std::to_string(index));
    return true;
}

// Copies the value into the parameter's own buffer, so the caller's value may go before the Step.
// Numbers and bytes travel in binary form, texts as text.
bool PgStatement::Bind(int index, const StoreValue& value, StoreError& error)
{
    if (!CheckParameter(index, error))
        return false;
    Parameter& parameter = m_parameters[static_cast<std::size_t>(index - 1)];
    parameter.null = false;
    parameter.binary = true;
    switch (value.Kind()) {
    case EValueKind::null:
        // Type 0 leaves the type for the server to infer, so a NULL fits whatever column it meets.
        parameter.type = 0;
        parameter.null = true;
        parameter.binary = false;
        parameter.data.clear();
        break;
    case EValueKind::int64:
    case EValueKind::time:
        parameter.type = kInt8Oid;
        PutBigEndian(parameter.data, static_cast<std::uint64_t>(value.AsInt64()));
        break;
    case EValueKind::real:
        parameter.type = kFloat8Oid;
        // The double's own bits are sent, so no digits are lost on the way through text.
        PutBigEndian(parameter.data, std::bit_cast<std::uint64_t>(value.AsReal()));
        break;
    case EValueKind::text:
        if (value.AsText().find('\0') != std::string::npos)
            return NulInText(index, error);
        // The type is left to the server here too, so a text can also stand where another type is
        // expected.
        parameter.type = 0;
        parameter.binary = false;
        parameter.data = value.AsText();
        break;
    case EValueKind::uuid: {
        const StoreValue::UuidBytes bytes = StoreValue::ToBytes(value.AsUuid());
        // UUIDs are kept in BYTEA columns, so the raw bytes are sent and not PostgreSQL's uuid
        // type.
        parameter.type = kByteaOid;
        parameter.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
    }
    case EValueKind::blob: {
        const StoreValue::Bytes& bytes = value.AsBlob();
        parameter.type = kByteaOid;
        parameter.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
    }
    }
    return true;
}

bool PgStatement::BindInt64(int index, std::int64_t value, StoreError& error)
{
    if (!CheckParameter(index, error))
        return false;
    Parameter& parameter = m_parameters[static_cast<std::size_t>(index - 1)];
    parameter.type = kInt8Oid;
    parameter.null = false;
    parameter.binary = true;
    PutBigEndian(parameter.data, static_cast<std::uint64_t>(value));
    return true;
}

bool PgStatement::BindText(int index, std::string_view value, StoreError& error)
{
    if (!CheckParameter(index, error))
        return false;
    // Tested before the slot is touched, so a refused text leaves the earlier binding in place.
    if (value.find('\0') != std::string_view::npos)
        return NulInText(index, error);
    Parameter& parameter = m_parameters[static_cast<std::size_t>(index - 1)];
    parameter.type = 0;
    parameter.null = false;
    parameter.binary = false;
    // A default-constructed string_view has a null data pointer, which is replaced by an empty
    // text here.
    parameter.data.assign(value.data() != nullptr ? value.data() : "", value.size());
    return true;
}

bool PgStatement::BindUuid(int index, const CUUID& value, StoreError& error)
{
    if (!CheckParameter(index, error))
        return false;
    Parameter& parameter = m_parameters[static_cast<std::size_t>(index - 1)];
    const StoreValue::UuidBytes bytes = StoreValue::ToBytes(value);
    parameter.type = kByteaOid;
    parameter.null = false;
    parameter.binary = true;
    parameter.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

// Gives the server-side name for this SQL with the present parameter types, asking the connection
// only when the remembered name no longer holds. Null means that error is set; the callers then
// end the transaction through Failed.
const std::string* PgStatement::PreparedName(StoreError& error) const
{
    PgConnection& connection = *m_transaction->Connection();
    // Run again with parameters of the same kinds, as a statement of a large write is, it needs
    // no look-up in the connection's cache.
    bool same = m_prepared && m_preparedGeneration == connection.Generation();
    // m_preparedTypes has its size only once a name has been prepared; testing "same" first keeps
    // it from being indexed before that.
    for (std::size_t i = 0; same && i < m_parameters.size(); ++i)
        same = m_parameters[i].type == m_preparedTypes[i];
    if (same)
        return &m_preparedName;
    m_preparedTypes.resize(m_parameters.size());
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        m_preparedTypes[i] = m_parameters[i].type;
    // Cleared before the call, so that a failure leaves no old name behind that looks valid for
    // the new types.
    m_prepared = false;
    const std::string* name = connection.Prepared(m_sql, m_preparedTypes, error);
    if (name == nullptr)
        return nullptr;
    m_preparedName = *name;
    // Read after the call, so that a generation that changed during it is the one remembered.
    m_preparedGeneration = connection.Generation();
    m_prepared = true;
    return &m_preparedName;
}

// Common way out of a failed run. The transaction pointer is kept in a local because detaching
// sets the member to null; Drop goes first, while the connection can still be drained.
EStepResult PgStatement::Failed() noexcept
{
    PgTransaction* transaction = m_transaction;
    Drop();
    // Ending the transaction detaches this statement too.
    transaction->Abort();
    return EStepResult::error;
}

// Brings the statement back to where it was before its first Step. Bindings, column names, the
// prepared name and the count of changed rows stay.
void PgStatement::Drop() noexcept
{
    if (m_reading && m_transaction != nullptr) {
        PgConnection& connection = *m_transaction->Connection();
        connection.EndRows(*this);
        // The results are read and discarded up to the null one, because libpq accepts no new
        // command before that.
        while (connection.NextResult()) {
        }
    }
    m_reading = false;
    m_running = false;
    m_result.reset();
    m_rest.reset();
    m_end.reset();
    m_restFailed = false;
    // No row is current, so the column readers refuse until the next Step yields one.
    m_row = -1;
    m_rows = 0;
}

// Lays the bindings out as the parallel arrays libpq takes and sends them. The arrays are members,
// so a statement run many times reuses their memory.
bool PgStatement::Start(StoreError& error)
{
    const std::string* name = PreparedName(error);
    if (name == nullptr)
        return false;
    const std::size_t count = m_parameters.size();
    m_values.resize(count);
    m_lengths.resize(count);
    m_formats.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& parameter = m_parameters[i];
        // A null pointer is how libpq is told of an SQL NULL.
        m_values[i] = parameter.null ? nullptr : parameter.data.c_str();
        // libpq needs the length for binary values only; a text ends at its NUL, which is why
        // texts holding one are refused when bound.
        m_lengths[i] = static_cast<int>(parameter.data.size());
        m_formats[i] = parameter.binary ? 1 : 0;
    }
    if (!m_transaction->Connection()->SendPrepared(*name, static_cast<int>(count), m_values.data(), m_lengths.data(),
                                                   m_formats.data(), *this, error))
        return false;
    // The two flags part ways later: m_running lasts until Drop, m_reading only while results of
    // this run are still on the connection.
    m_running = true;
    m_reading = true;
    // The columns are learned anew in each run, since a statement prepared again after a table
    // changed may return others.
    m_learned = false;
    return true;
}

// Takes names and classes from the first result of a run; later rows return at once. A query
// without rows is covered too, as its closing result carries the columns.
void PgStatement::Learn(const PGresult* result)
{
    if (m_learned)
        return;
    m_learned = true;
    const int columns = PQnfields(result);
    m_classes.resize(static_cast<std::size_t>(columns));
    m_names.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        m_classes[static_cast<std::size_t>(c)] = ClassOf(PQftype(result, c));
        m_names[static_cast<std::size_t>(c)] = PQfname(result, c);
    }
    // From here on Describe answers without a round trip.
    m_described = true;
}

// Fetches the next row, or the end of the run. True does not by itself mean a row: the caller
// looks at m_result. After two rows, the third call stores the closing result in m_end, meets the
// null result and returns true with m_result empty.
bool PgStatement::ReadNext(StoreError& error)
{
    PgConnection& connection = *m_transaction->Connection();
    for (;;) {
        PgResult next = connection.NextResult();
        if (!next) {
            m_reading = false;
            connection.EndRows(*this);
            // Without its end the run broke off: the connection failed.
            return m_end || connection.Fail(nullptr, "step", error);
        }
        const ExecStatusType status = PQresultStatus(next.get());
        if (status == PGRES_SINGLE_TUPLE) {
            Learn(next.get());
            m_result = std::move(next);
            m_row = 0;
            m_rows = 1;
            return true;
        }
        // m_reading stays true after an error, so that the Drop in Failed still reads what is left
        // of the run.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            connection.Fail(next.get(), "step", error);
            return false;
        }
        Learn(next.get());
        m_end = std::move(next);
    }
}

// Reads the rest of the run into m_rest, so that the connection can take another command. m_result
// is not touched, so the columns of the current row stay readable. The first failure is also kept
// in m_restError, for Step to report after the buffered rows.
bool PgStatement::TakeRest(StoreError& error)
{
    // The connection has forgotten this reader already.
    m_reading = false;
    PgConnection& connection = *m_transaction->Connection();
    PgResult rest;
    int rows = 0;
    while (PgResult next = connection.NextResult()) {
        const ExecStatusType status = PQresultStatus(next.get());
        if (status == PGRES_SINGLE_TUPLE) {
            if (!rest)
                rest.reset(PQcopyResult(next.get(), PG_COPYRES_ATTRS));
            // When memory runs out the loop still goes on, because the connection is not free
            // until the last result has been read.
            bool copied = rest != nullptr;
            for (int c = 0; copied && c < PQnfields(next.get()); ++c) {
                const bool null = PQgetisnull(next.get(), 0, c) != 0;
                // Row number "rows" is one past the last row stored, which makes PQsetvalue
                // append.
                copied = PQsetvalue(rest.get(), rows, c, null ? nullptr : PQgetvalue(next.get(), 0, c),
                                    null ? -1 : PQgetlength(next.get(), 0, c)) != 0;
            }
            ++rows;
            if (!copied && !m_restFailed) {
                m_restError.Set(EStoreCode::error, "step: no memory for the rows of a result");
                m_restFailed = true;
            }
        } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            Learn(next.get());
            m_end = std::move(next);
        } else if (!m_restFailed) {
            connection.Fail(next.get(), "step", m_restError);
            m_restFailed = true;
        }
    }
    // Neither a closing result nor an error came, so the connection broke off in the middle.
    if (!m_end && !m_restFailed) {
        connection.Fail(nullptr, "step", m_restError);
        m_restFailed = true;
    }
    // A rest without rows stays null, because Step treats any m_rest as having a first row to
    // give.
    if (rows > 0)
        m_rest = std::move(rest);
    if (m_restFailed) {
        error = m_restError;
        return false;
    }
    return true;
}

// Moves to the next row or finishes the run. Sources are tried in order: the rows of m_result, the
// rows set aside by TakeRest, then the connection. A Step after "done" runs the statement again.
EStepResult PgStatement::Step(StoreError& error)
{
    if (!CheckAttached(error))
        return EStepResult::error;
    if (!m_running && !Start(error))
        return Failed();
    // Matters for buffered rows: with three of them m_row goes 0, 1, 2 and the block ends at 3. A
    // result straight from the connection holds one row, so it ends at once.
    if (m_result && ++m_row < m_rows)
        return EStepResult::row;
    m_result.reset();
    if (m_rest) {
        m_result = std::move(m_rest);
        m_row = 0;
        m_rows = PQntuples(m_result.get());
        return EStepResult::row;
    }
    if (m_reading) {
        if (!ReadNext(error))
            return Failed();
        if (m_result)
            return EStepResult::row;
    }
    // Rows that were buffered before the failure have been given out by now; only then does the
    // run fail.
    if (m_restFailed) {
        error = m_restError;
        return Failed();
    }
    // m_end is set here: ReadNext and TakeRest both treat a run without it as failed.
    const std::string_view command = PQcmdStatus(m_end.get());
    m_changedRows = 0;
    // Statements prepared before the change may return other columns than the server planned for,
    // so this connection forgets its own at once and the pool makes the others follow.
    if (command.substr(0, 5) == "ALTER" || command.substr(0, 4) == "DROP") {
        m_transaction->Connection()->ForgetPrepared();
        m_transaction->Pool().TablesChanged();
    }
    // The number in a SELECT's tag counts rows read, not changed. For "INSERT 0 5" PQcmdTuples
    // gives "5"; for a command such as CREATE TABLE it gives an empty text and the count stays 0.
    if (command.substr(0, 6) != "SELECT") {
        const char* tuples = PQcmdTuples(m_end.get());
        std::int64_t changed = 0;
        if (tuples != nullptr && ParseInt64(tuples, static_cast<int>(std::strlen(tuples)), changed))
            m_changedRows = changed;
        m_transaction->CountChanged(m_changedRows);
    }
    Drop();
    return EStepResult::done;
}

void PgStatement::Reset()
{
    Drop();
}

// Separate from Reset, which keeps the bindings for another run. A run under way is not affected,
// as its values have been sent.
void PgStatement::ClearBindings()
{
    for (Parameter& parameter : m_parameters)
        parameter = Parameter();
}

// Gets the column names from the server when no run has shown them yet. Although const, it can end
// the transaction on failure, hence the casts.
void PgStatement::Describe() const
{
    if (m_described || m_transaction == nullptr)
        return;
    StoreError error;
    const std::string* name = PreparedName(error);
    if (name == nullptr) {
        const_cast<PgStatement*>(this)->Failed();
        return;
    }
    PgResult description = m_transaction->Connection()->Describe(*name, error);
    // Rows of another statement that ended in a failure have ended the transaction.
    if (!error.IsOk()) {
        const_cast<PgStatement*>(this)->Failed();
        return;
    }
    // Nothing is remembered in this case, so the next call asks again.
    if (!description || PQresultStatus(description.get()) != PGRES_COMMAND_OK)
        return;
    const int columns = PQnfields(description.get());
    // Only names are filled in. The classes come from Learn, so values can be read only once a row
    // has arrived.
    m_names.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        m_names[static_cast<std::size_t>(c)] = PQfname(description.get(), c);
    m_described = true;
}

// Can cost a round trip before the first Step. Once the transaction has ended it answers with the
// names known until then.
int PgStatement::ColumnCount() const
{
    Describe();
    return static_cast<int>(m_names.size());
}

std::string PgStatement::ColumnName(int index) const
{
    Describe();
    if (index < 0 || index >= static_cast<int>(m_names.size()))
        return {};
    return m_names[static_cast<std::size_t>(index)];
}

// The silent counterpart of CheckColumn, for the readers that answer an empty value instead of an
// error.
bool PgStatement::HasColumn(int index) const noexcept
{
    return m_result && m_row >= 0 && m_row < m_rows && index >= 0 && index < static_cast<int>(m_classes.size());
}

bool PgStatement::CheckColumn(int index, StoreError& error) const
{
    if (!CheckAttached(error))
        return false;
    if (!m_result || m_row < 0 || m_row >= m_rows)
        return error.Set(EStoreCode::misuse, "no current row");
    if (index < 0 || index >= static_cast<int>(m_classes.size()))
        return error.Set(EStoreCode::misuse, "no column " + std::to_string(index));
    return true;
}

// Gives the value in the kind that suits its column: booleans become 0 or 1, a numeric "42" an
// integer and "42.5" a real. What does not parse as a number is returned as its text.
StoreValue PgStatement::ColumnValue(int index) const
{
    if (!HasColumn(index) || PQgetisnull(m_result.get(), m_row, index))
        return {};
    const char* text = PQgetvalue(m_result.get(), m_row, index);
    const int length = PQgetlength(m_result.get(), m_row, index);
    std::int64_t integer = 0;
    double real = 0;
    switch (m_classes[static_cast<std::size_t>(index)]) {
    case EColumnClass::integer:
        return ParseInt64(text, length, integer) ? StoreValue::Int64(integer) : StoreValue::Text(text);
    case EColumnClass::boolean:
        return StoreValue::Int64(text[0] == 't' ? 1 : 0);
    case EColumnClass::real:
        return ParseReal(text, length, real) ? StoreValue::Real(real) : StoreValue::Text(text);
    case EColumnClass::numeric:
        if (NumericIsInteger(text, length, integer))
            return StoreValue::Int64(integer);
        return ParseReal(text, length, real) ? StoreValue::Real(real) : StoreValue::Text(text);
    case EColumnClass::blob:
        return StoreValue::Blob(DecodeBytea(text, length));
    case EColumnClass::text:
        return StoreValue::Text(std::string(text, static_cast<std::size_t>(length)));
    }
    return {};
}

// Answers 0 for a NULL, a missing column or row, and a value that is no 64-bit integer, reals
// included. Use Column where these must be told apart.
std::int64_t PgStatement::ColumnInt64(int index) const
{
    if (!HasColumn(index))
        return 0;
    const EColumnClass kind = m_classes[static_cast<std::size_t>(index)];
    // A NULL reads as the empty text, which no integer is.
    const char* text = PQgetvalue(m_result.get(), m_row, index);
    std::int64_t value = 0;
    // Integer columns go first and need a single libpq call, without asking for length or NULL.
    if (kind == EColumnClass::integer)
        return ParseServerInt64(text, value) ? value : 0;
    // Only an empty text can be a NULL, so libpq is asked about it in that case alone.
    if (*text == '\0' && PQgetisnull(m_result.get(), m_row, index))
        return 0;
    if (kind == EColumnClass::numeric)
        return ParseInt64(text, PQgetlength(m_result.get(), m_row, index), value) ? value : 0;
    if (kind == EColumnClass::boolean)
        return text[0] == 't' ? 1 : 0;
    return 0;
}

void PgStatement::ColumnText(int index, std::string& text) const
{
    // A NULL reads as the empty text; texts hold no NUL, so their length is their own.
    if (!HasColumn(index) || m_classes[static_cast<std::size_t>(index)] != EColumnClass::text) {
        text.clear();
        return;
    }
    // Assigning into the caller's string lets a loop over many rows reuse its memory.
    text.assign(PQgetvalue(m_result.get(), m_row, index));
}

// Gives a default CUUID for a NULL, for another column class and for bytes that are not exactly 16
// long.
CUUID PgStatement::ColumnUuid(int index) const
{
    CUUID uuid;
    if (!HasColumn(index) || m_classes[static_cast<std::size_t>(index)] != EColumnClass::blob ||
        PQgetisnull(m_result.get(), m_row, index) ||
        !DecodeUuid(PQgetvalue(m_result.get(), m_row, index), PQgetlength(m_result.get(), m_row, index), uuid))
        return CUUID();
    return uuid;
}

// The strict reader: a value that does not fit the wanted kind is an error and not a default. A
// NULL fits every kind.
bool PgStatement::Column(int index, EValueKind kind, StoreValue& value, StoreError& error) const
{
    if (!CheckColumn(index, error))
        return false;
    if (PQgetisnull(m_result.get(), m_row, index)) {
        value = StoreValue::Null();
        return true;
    }
    const EColumnClass type = m_classes[static_cast<std::size_t>(index)];
    const char* text = PQgetvalue(m_result.get(), m_row, index);
    const int length = PQgetlength(m_result.get(), m_row, index);
    std::int64_t integer = 0;
    double real = 0;
    // Parsed once for the three numeric kinds below. The comma in the boolean branch stores 0 or 1
    // and still yields true.
    const bool isInteger = ((type == EColumnClass::integer && ParseInt64(text, length, integer)) ||
                            (type == EColumnClass::numeric && NumericIsInteger(text, length, integer)) ||
                            (type == EColumnClass::boolean && ((integer = text[0] == 't' ? 1 : 0), true)));
    switch (kind) {
    case EValueKind::int64:
        if (isInteger) {
            value = StoreValue::Int64(integer);
            return true;
        }
        break;
    case EValueKind::time:
        if (isInteger) {
            value = StoreValue::Time(CTimeVQZA(integer));
            return true;
        }
        break;
    case EValueKind::real:
        if (isInteger) {
            // Exact up to 2^53 in size; beyond that the nearest double is taken, so
            // 9007199254740993 reads as 9007199254740992.
            value = StoreValue::Real(static_cast<double>(integer));
            return true;
        }
        // Numerics with a fraction, or too large for 64 bits, arrive here.
        if ((type == EColumnClass::real || type == EColumnClass::numeric) && ParseReal(text, length, real)) {
            value = StoreValue::Real(real);
            return true;
        }
        break;
    case EValueKind::text:
        if (type == EColumnClass::text) {
            value = StoreValue::Text(std::string(text, static_cast<std::size_t>(length)));
            return true;
        }
        break;
    case EValueKind::uuid: {
        CUUID uuid;
        // A blob of another length falls through to the mismatch message, which gives its size.
        if (type == EColumnClass::blob && DecodeUuid(text, length, uuid)) {
            value = StoreValue::Uuid(uuid);
            return true;
        }
        break;
    }
    case EValueKind::blob:
        if (type == EColumnClass::blob) {
            value = StoreValue::Blob(DecodeBytea(text, length));
            return true;
        }
        break;
    case EValueKind::null:
        break;
    }
    // The current row has already taught the names, so ColumnName asks nothing of the server here.
    std::string message = "column " + std::to_string(index) + " (" + ColumnName(index) + ") holds " + ClassName(type);
    if (type == EColumnClass::blob)
        message += " of " + std::to_string(ByteaSize(length)) + " bytes";
    message += ", not a value of kind ";
    message += ValueKindName(kind);
    return error.Set(EStoreCode::typeMismatch, std::move(message));
}

} // namespace kez::engine
