#include "base/platform/engine/store/PgDialect.h"

#include "base/platform/engine/store/SqlText.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kez::engine {

namespace {
struct CodePointRange
{
    char32_t low;
    char32_t high;
};

// A regular expression that matches no text: nothing follows the end.
constexpr std::string_view kMatchesNothing = "$.";

// The code points a PostgreSQL text can hold: no NUL, no surrogate (a byte that is not
// well-formed UTF-8 reads as U+DC80..U+DCFF, and the database refuses such texts).
constexpr CodePointRange kStorable[] = {{0x1, 0xD7FF}, {0xE000, 0x10FFFF}};

bool IsStorable(char32_t ch)
{
    return std::any_of(std::begin(kStorable), std::end(kStorable),
                       [ch](const CodePointRange& r) { return ch >= r.low && ch <= r.high; });
}

bool IsAsciiAlnum(char32_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// ch (storable) as itself, in or outside a bracket expression: a backslash before any other
// ASCII punctuation makes it literal in either place, and control characters are written as
// character-entry escapes. Letters, digits and non-ASCII characters are never special.
void AppendRegexLiteral(std::string& regex, char32_t ch)
{
    if (ch >= 0x80 || IsAsciiAlnum(ch)) {
        kez::win::AppendUtf8(regex, ch);
    } else if (ch >= 0x20 && ch < 0x7F) {
        regex.push_back('\\');
        regex.push_back(static_cast<char>(ch));
    } else {
        static constexpr char digits[] = "0123456789ABCDEF";
        regex += "\\u00";
        regex.push_back(digits[(ch >> 4) & 0xF]);
        regex.push_back(digits[ch & 0xF]);
    }
}

// A set as a bracket expression; false when it holds no storable character and is not negated,
// so that it can match no text.
bool AppendRegexSet(std::string& regex, const std::vector<CodePointRange>& members, bool negated)
{
    std::vector<CodePointRange> ranges;
    for (const CodePointRange& member : members) {
        for (const CodePointRange& storable : kStorable) {
            const CodePointRange part{std::max(member.low, storable.low), std::min(member.high, storable.high)};
            if (part.low <= part.high)
                ranges.push_back(part);
        }
    }
    if (ranges.empty()) {
        if (!negated)
            return false;
        regex.push_back('.');
        return true;
    }
    regex += negated ? "[^" : "[";
    for (const CodePointRange& range : ranges) {
        AppendRegexLiteral(regex, range.low);
        if (range.high != range.low) {
            regex.push_back('-');
            AppendRegexLiteral(regex, range.high);
        }
    }
    regex.push_back(']');
    return true;
}
} // namespace

std::string PgDialect::QuoteIdentifier(std::string_view name) const
{
    return QuoteSqlIdentifier(name);
}

std::string PgDialect::Placeholder(int index) const
{
    return "$" + std::to_string(index);
}

std::string PgDialect::ColumnType(KezDbDB::EDataType type) const
{
    switch (type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
    case KezDbDB::eDataTypeTime:
        return "BIGINT";
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble:
        return "DOUBLE PRECISION";
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        return "TEXT";
    case KezDbDB::eDataTypeUUID:
        return "BYTEA";
    case KezDbDB::eDataTypeNull:
        break;
    }
    return {};
}

std::optional<std::string> PgDialect::DefaultLiteral(const StoreValue& value) const
{
    switch (value.Kind()) {
    case EValueKind::null:
        return std::string("NULL");
    case EValueKind::int64:
    case EValueKind::time:
        return std::to_string(value.AsInt64());
    case EValueKind::real: {
        // A bare literal with an exponent would be NUMERIC; the cast reads the shortest
        // round-trip form back as the same double.
        const double real = value.AsReal();
        if (!std::isfinite(real))
            return std::nullopt;
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
        return "CAST('" + std::string(buffer, result.ptr) + "' AS DOUBLE PRECISION)";
    }
    case EValueKind::text: {
        // Standard-conforming: only the quote is special. Texts cannot hold bytes that are
        // not UTF-8 either (the database refuses the statement then).
        return QuoteSqlText(value.AsText());
    }
    case EValueKind::uuid:
    case EValueKind::blob:
        break;
    }
    return std::nullopt;
}

std::string PgDialect::TableExistsQuery() const
{
    return "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
           "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND c.relname = $1";
}

std::string PgDialect::IndexExistsQuery() const
{
    return "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
           "WHERE n.nspname = current_schema() AND c.relkind = 'i' AND c.relname = $1";
}

std::string PgDialect::ColumnExistsQuery() const
{
    return "SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
           "AND c.relkind IN ('r', 'p') AND c.relname = $1 AND a.attname = $2 AND a.attnum > 0 AND NOT a.attisdropped";
}

std::optional<std::string> PgDialect::StoreSizeQuery() const
{
    return std::string("SELECT COALESCE(SUM(pg_catalog.pg_total_relation_size(c.oid)), 0) FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'm')");
}

std::optional<std::string> PgDialect::TranslatePattern(std::string_view rqlPattern) const
{
    // Read as rql::LikePattern reads it. An element that needs a character no PostgreSQL text
    // holds (NUL, or a byte that is not well-formed UTF-8) makes the whole pattern one that
    // matches nothing, as the engine's matcher would on every text the database can hold.
    // "." and "[^...]" take newlines too: "~" matches without newline sensitivity, and "$"
    // is the end of the text alone.
    std::string regex = "^";
    regex.reserve(rqlPattern.size() + 8);
    bool impossible = false;
    bool run = false;
    const std::size_t size = rqlPattern.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = rqlPattern[i];
        if (c == '*') {
            if (!run)
                regex += ".*";
            run = true;
            ++i;
            continue;
        }
        run = false;
        if (c == '?') {
            regex.push_back('.');
            ++i;
        } else if (c == '[') {
            std::size_t j = i + 1;
            const bool negated = j < size && rqlPattern[j] == '!';
            if (negated)
                ++j;
            std::vector<CodePointRange> ranges;
            const auto member = [&](char32_t& ch) {
                if (j < size && rqlPattern[j] == '\\')
                    ++j;
                if (j >= size)
                    return false;
                std::size_t length = 0;
                ch = kez::win::DecodeUtf8OrByte(rqlPattern, j, length);
                j += length;
                return true;
            };
            for (bool first = true;; first = false) {
                if (j >= size)
                    return std::nullopt;
                if (rqlPattern[j] == ']' && !first) {
                    ++j;
                    break;
                }
                char32_t low = 0;
                if (!member(low))
                    return std::nullopt;
                char32_t high = low;
                if (j + 1 < size && rqlPattern[j] == '-' && rqlPattern[j + 1] != ']') {
                    ++j;
                    if (!member(high))
                        return std::nullopt;
                }
                ranges.push_back({std::min(low, high), std::max(low, high)});
            }
            if (!AppendRegexSet(regex, ranges, negated))
                impossible = true;
            i = j;
        } else {
            if (c == '\\') {
                if (i + 1 >= size)
                    return std::nullopt;
                ++i;
            }
            std::size_t length = 0;
            const char32_t ch = kez::win::DecodeUtf8OrByte(rqlPattern, i, length);
            if (IsStorable(ch))
                AppendRegexLiteral(regex, ch);
            else
                impossible = true;
            i += length;
        }
    }
    if (impossible)
        return std::string(kMatchesNothing);
    regex.push_back('$');
    return regex;
}

std::string PgDialect::PatternMatch(std::string_view expression, std::string_view placeholder, bool negated) const
{
    std::string condition = negated ? "NOT (" : "(";
    condition += expression;
    condition += " ~ ";
    condition += placeholder;
    condition += ")";
    return condition;
}

std::string PgDialect::GroupConcat(std::string_view expression, std::string_view orderBy) const
{
    std::string sql = "string_agg(CAST(" + std::string(expression) + " AS TEXT), ','";
    if (!orderBy.empty())
        sql += " ORDER BY " + std::string(orderBy);
    return sql + ")";
}

} // namespace kez::engine
