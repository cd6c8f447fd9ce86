/*
 * Supplies the SQLite wording for identifiers, column types, defaults, existence checks and
 * pattern conditions. The largest part is pattern translation: TranslatePattern reads an RQL
 * pattern once from left to right, collects each set as code point ranges, and AppendGlobSet
 * writes these in an order GLOB reads the same way. The result is meant as the value bound to the
 * placeholder in PatternMatch. Functions returning an optional give nullopt when the input has no
 * SQLite form here.
 */
#include "base/platform/engine/store/SqliteDialect.h"

#include "base/platform/engine/store/SqlText.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kez::engine {

namespace {
// Both ends belong to the range; a single character has low equal to high.
struct CodePointRange
{
    char32_t low;
    char32_t high;
};

// A byte that does not begin well-formed UTF-8 stands for itself as U+DC80..U+DCFF, as the
// RQL pattern reader takes it, and is written back as that byte.
using kez::win::DecodeUtf8OrByte;

void AppendCodePoint(std::string& out, char32_t ch)
{
    kez::win::AppendUtf8OrByte(out, ch);
}

// Outside a set only these three are special to GLOB, so '*' becomes "[*]" while a lone ']' or '-'
// is written plainly.
void AppendGlobLiteral(std::string& glob, char32_t ch)
{
    if (ch == '*' || ch == '?' || ch == '[') {
        glob.push_back('[');
        glob.push_back(static_cast<char>(ch));
        glob.push_back(']');
        return;
    }
    AppendCodePoint(glob, ch);
}

// GLOB reads ']' as a member only first, '-' only first or last, and '^' first as negation, so
// those three never end a range here and are written where GLOB takes them as themselves.
void AppendGlobSet(std::string& glob, const std::vector<CodePointRange>& members, bool negated)
{
    const auto special = [](char32_t ch) { return ch == ']' || ch == '-' || ch == '^'; };
    bool closing = false;
    bool dash = false;
    bool caret = false;
    std::vector<CodePointRange> ranges;
    std::vector<char32_t> singles;
    const auto addSingle = [&](char32_t ch) {
        if (ch == ']')
            closing = true;
        else if (ch == '-')
            dash = true;
        else if (ch == '^')
            caret = true;
        else
            singles.push_back(ch);
    };
    // Special characters are peeled off both ends until an ordinary one is reached. ']'..'a' gives
    // up ']' and '^' and leaves '_'..'a'; '+'..'-' gives up '-' and leaves '+'..','. A range made
    // up only of special characters ends with low above high and adds nothing more. One in the
    // middle of a range needs no care, as only the ends are written.
    for (CodePointRange range : members) {
        while (range.low <= range.high && special(range.low))
            addSingle(range.low++);
        while (range.low <= range.high && special(range.high))
            addSingle(range.high--);
        if (range.low == range.high)
            addSingle(range.low);
        else if (range.low < range.high)
            ranges.push_back(range);
    }
    if (caret && !negated && !closing && ranges.empty() && singles.empty()) {
        // Only '^' and perhaps '-': a '^' first would negate the set.
        glob += dash ? "[-^]" : "^";
        return;
    }
    // The order carries the meaning: negation, then ']', then ranges and singles, with '^' after
    // something else and '-' last. The RQL set "[-^a]" thus comes out as "[a^-]".
    glob.push_back('[');
    if (negated)
        glob.push_back('^');
    if (closing)
        glob.push_back(']');
    for (const CodePointRange& range : ranges) {
        AppendCodePoint(glob, range.low);
        glob.push_back('-');
        AppendCodePoint(glob, range.high);
    }
    for (const char32_t ch : singles)
        AppendCodePoint(glob, ch);
    if (caret)
        glob.push_back('^');
    if (dash)
        glob.push_back('-');
    glob.push_back(']');
}
} // namespace

std::string SqliteDialect::QuoteIdentifier(std::string_view name) const
{
    return QuoteSqlIdentifier(name);
}

// SQLite numbers these from 1, and a number used twice in one statement refers to the same bound
// value.
std::string SqliteDialect::Placeholder(int index) const
{
    return "?" + std::to_string(index);
}

// STRICT tables accept only a few type names, so these must stay among them. Times are integers
// here, matching DefaultLiteral. The null type has no column form and yields an empty string.
std::string SqliteDialect::ColumnType(KezDbDB::EDataType type) const
{
    switch (type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
    case KezDbDB::eDataTypeTime:
        return "INTEGER";
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble:
        return "REAL";
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        return "TEXT";
    case KezDbDB::eDataTypeUUID:
        return "BLOB";
    case KezDbDB::eDataTypeNull:
        break;
    }
    return {};
}

std::optional<std::string> SqliteDialect::DefaultLiteral(const StoreValue& value) const
{
    switch (value.Kind()) {
    case EValueKind::null:
        return std::string("NULL");
    case EValueKind::int64:
    case EValueKind::time:
        return std::to_string(value.AsInt64());
    case EValueKind::real: {
        const double real = value.AsReal();
        // Infinity and NaN have no numeric literal in SQL.
        if (!std::isfinite(real))
            return std::nullopt;
        char buffer[64];
        // Gives the shortest text that reads back as the same double, whatever the locale. The
        // exponent is always there, so 0.5 becomes "5e-01" and a whole number such as 2 is still
        // written as a real, "2e+00".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
        return std::string(buffer, result.ptr);
    }
    case EValueKind::text:
        return QuoteSqlText(value.AsText());
    case EValueKind::uuid:
    case EValueKind::blob:
        break;
    }
    return std::nullopt;
}

// Answers one row or none. The comparison is case-sensitive, so the name has to be spelled as it
// was created.
std::string SqliteDialect::TableExistsQuery() const
{
    return "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1";
}

std::string SqliteDialect::IndexExistsQuery() const
{
    return "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1";
}

std::string SqliteDialect::ColumnExistsQuery() const
{
    return "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2";
}

// Turns a\*b[!x-z]? into a[*]b[^x-z]?, for example. A backslash at the very end or a set that is
// not closed gives nullopt.
std::optional<std::string> SqliteDialect::TranslatePattern(std::string_view rqlPattern) const
{
    // GLOB has no escape: a '*', '?' or '[' that stands for itself becomes a set of one.
    // Sets are read as rql::LikePattern reads them and written again in GLOB's set syntax.
    std::string glob;
    glob.reserve(rqlPattern.size() + 8);
    const std::size_t size = rqlPattern.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = rqlPattern[i];
        if (c == '*' || c == '?') {
            glob.push_back(c);
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= size)
                return std::nullopt;
            std::size_t length = 0;
            AppendGlobLiteral(glob, DecodeUtf8OrByte(rqlPattern, i + 1, length));
            // One byte for the backslash plus the bytes of the character: an escaped two-byte
            // letter moves i by 3.
            i += 1 + length;
        } else if (c == '[') {
            std::size_t j = i + 1;
            // RQL negates with '!' and GLOB with '^', so a '^' read here is an ordinary member.
            const bool negated = j < size && rqlPattern[j] == '!';
            if (negated)
                ++j;
            std::vector<CodePointRange> ranges;
            // One member, escaped or not; false at the end of the pattern.
            const auto member = [&](char32_t& ch) {
                if (j < size && rqlPattern[j] == '\\')
                    ++j;
                if (j >= size)
                    return false;
                std::size_t length = 0;
                ch = DecodeUtf8OrByte(rqlPattern, j, length);
                j += length;
                return true;
            };
            for (bool first = true;; first = false) {
                if (j >= size)
                    return std::nullopt;
                // A ']' in first place, also after '!', is a member: "[]]" matches ']', while "[]"
                // runs to the end of the pattern and fails. An escaped one does not close the set
                // either, as the backslash is what stands at j.
                if (rqlPattern[j] == ']' && !first) {
                    ++j;
                    break;
                }
                char32_t low = 0;
                if (!member(low))
                    return std::nullopt;
                char32_t high = low;
                // A '-' just before the closing ']' is a member, as in "[a-]", and so is an
                // escaped one: [a\-z] holds three characters and becomes "[az-]".
                if (j + 1 < size && rqlPattern[j] == '-' && rqlPattern[j + 1] != ']') {
                    ++j;
                    if (!member(high))
                        return std::nullopt;
                }
                // Reversed ends are swapped, so "[c-a]" means "[a-c]"; AppendGlobSet relies on low
                // not being above high.
                ranges.push_back({std::min(low, high), std::max(low, high)});
            }
            AppendGlobSet(glob, ranges, negated);
            i = j;
        } else {
            // Copying byte by byte is enough, because the bytes of a multi-byte UTF-8 character
            // are all above 0x7F and cannot be taken for a special one.
            glob.push_back(c);
            ++i;
        }
    }
    return glob;
}

// The expression goes in without brackets, so one with a looser operator such as OR must bring its
// own. For a NULL operand both forms yield NULL, so neither selects the row.
std::string SqliteDialect::PatternMatch(std::string_view expression, std::string_view placeholder, bool negated) const
{
    std::string condition(expression);
    condition += negated ? " NOT GLOB " : " GLOB ";
    condition += placeholder;
    return condition;
}

// With one argument SQLite joins the values with a comma and leaves out NULLs.
std::string SqliteDialect::GroupConcat(std::string_view expression, std::string_view orderBy) const
{
    static_cast<void>(orderBy);
    return "group_concat(" + std::string(expression) + ")";
}

} // namespace kez::engine
